/*
 * Gives the board libraries shared access to board.ini values and a call log, and drives the panel
 * sampling of each frame and the reset of the whole board. The log file stays open between calls
 * and is guarded by one lock.
 */
#include "board/board_sim.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "board/board_config.h"
#include "board/board_internal.h"
#include "board/control_panel.h"

namespace board {
namespace {
std::mutex g_logLock;
FILE* g_log = nullptr;
std::string g_logPath;
}  // namespace

void LogCall(const char* name, int result) {
  std::string path = Config().run.callLog;
  if (path.empty()) return;
  std::string native = path[0] == '/' ? path : Config().dir + "/" + path;
  std::lock_guard<std::mutex> g(g_logLock);
  // The path is remembered even when opening fails, so a bad path is not tried again until it
  // changes or the board is reset.
  if (native != g_logPath) {
    if (g_log) std::fclose(g_log);
    g_logPath = native;
    g_log = std::fopen(native.c_str(), "a");
  }
  if (!g_log) return;
  std::fprintf(g_log, "%s %d\n", name, result);
  std::fflush(g_log);
}

long long IniInt(const char* section, const char* key, long long def) {
  return Config().ini.GetInt(section, key, def);
}

std::string IniString(const char* section, const char* key, const std::string& def) {
  return Config().ini.GetString(section, key, def);
}

void BeginFrame() { SamplePanels(); }

void ResetBoard() {
  {
    // The lock is held for this block only. It is not recursive, so a reset below that called
    // LogCall while it was held would deadlock.
    std::lock_guard<std::mutex> g(g_logLock);
    if (g_log) std::fclose(g_log);
    g_log = nullptr;
    g_logPath.clear();
  }
  ResetMaster();
  ResetInstall();
  ResetDipsw();
  ResetNvram();
  ResetJvs();
  ResetMonitor();
  ResetBackupLib();
  ResetCreditLib();
  ResetPanel();
}

}  // namespace board
