/*
 * Plays the master process link with results from board.ini: it reports a start count and, on
 * exit, records the next-process code and text on standard error and in master.log. The calls
 * after init work only while the started flag is set, which exit clears.
 */
#include "board/am_master.h"

#include <cstdio>
#include <string>

#include "board/board_config.h"
#include "board/board_internal.h"
#include "host/files.h"

namespace {
bool g_started = false;
}

int amMasterInit() {
  int r = static_cast<int>(board::IniInt("Master", "InitResult", 0));
  g_started = r == 0 || r == kAmMasterAlreadyLinked;
  board::LogCall("amMasterInit", r);
  return r;
}

// Writes `count` only on success.
int amMasterGetFirstApplicationStart(int* count, int flags) {
  int r = 0;
  if (!g_started) r = kAmMasterNotStarted;
  else if (!count) r = -2;
  else *count = static_cast<int>(board::IniInt("Master", "StartCount", 1));
  board::LogCall("amMasterGetFirstApplicationStart", r);
  return r;
}

int amMasterExitA(int nextProcess, const char* text) {
  if (!g_started) {
    board::LogCall("amMasterExitA", kAmMasterNotStarted);
    return kAmMasterNotStarted;
  }
  std::string entry = "next-process " + std::to_string(nextProcess) + "\n";
  if (text && *text) {
    entry += text;
    // Ends the text's last line, so the newline added below forms the empty line between entries.
    if (entry.back() != '\n') entry += '\n';
  }
  entry += '\n';
  std::fputs(entry.c_str(), stderr);
  std::fflush(stderr);
  // The configured result is returned even when the log cannot be written.
  int r = static_cast<int>(board::IniInt("Master", "ExitResult", 0));
  const std::string dir = board::Config().dir;
  host::MakeDirectories(dir);
  if (FILE* f = std::fopen((dir + "/master.log").c_str(), "ab")) {
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
  } else if (r == 0) {
    std::fprintf(stderr, "master.log cannot be written in %s\n", dir.c_str());
  }
  g_started = false;
  board::LogCall("amMasterExitA", r);
  return r;
}

namespace board {
void ResetMaster() { g_started = false; }
}  // namespace board
