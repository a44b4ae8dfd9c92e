/*
 * Keeps the command line as one string and shows message boxes, counting them and remembering the
 * last text for tests. It also pins the loaded libraries in memory. The state is global and has no
 * lock.
 */
#include "host/process.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>

#include "host/sjis.h"

namespace host {
namespace {
std::string g_commandLine;
int g_boxCount = 0;
std::string g_lastBox;
}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string a = argv[i];
    // The arguments {"-a", "my file"} become: -a "my file".
    if (a.find(' ') != std::string::npos) line += "\"" + a + "\"";
    else line += a;
  }
  g_commandLine = line;
}

void SetCommandLine(const std::string& line) { g_commandLine = line; }
const char* GetCommandLine() { return g_commandLine.c_str(); }

void ShowMessageBox(WindowHandle owner, const std::string& textSjis, const std::string& captionSjis) {
  std::string text, caption;
  // The results are ignored: after a bad sequence, the part converted so far is shown.
  SjisToUtf8(textSjis, &text);
  SjisToUtf8(captionSjis, &caption);
  ++g_boxCount;
  // Recorded before the offscreen return below, so tests see boxes that were never displayed.
  g_lastBox = textSjis;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return;  // nobody to click it
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(),
                           owner ? GetSdlWindow(owner) : nullptr);
}

void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name and is skipped.
        if (info->dlpi_name && info->dlpi_name[0]) {
          // RTLD_NOLOAD only finds a library that is already loaded, and RTLD_NODELETE marks it to
          // stay. dlclose gives back the extra reference; the mark remains.
          if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
        }
        return 0;
      },
      nullptr);
}

int MessageBoxCount() { return g_boxCount; }
std::string LastMessageBoxText() { return g_lastBox; }

}  // namespace host
