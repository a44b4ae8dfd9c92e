/*
 * Builds a text description of the machine from files under a root folder, uname and the current
 * SDL and OpenGL state. ReadSystemInfo fills the fields one source at a time, and a source that
 * can't be read leaves its field empty without stopping the others. The display and graphics parts
 * start nothing themselves: they answer only when SDL video is already up, and the graphics part
 * also needs a current OpenGL context on the calling thread.
 */
#include "host/system_info.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>

namespace host {
namespace {

std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  // With nothing but blanks b is npos, and substr would throw on it.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return Trim(line);
}

// The value after `key` and its separator on the first line starting with `key`.
std::string KeyValue(const std::string& path, const std::string& key, char separator) {
  std::ifstream in(path);
  std::string line;
  while (in && std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t at = line.find(separator, key.size());
    if (at == std::string::npos) continue;
    // Only blanks may stand between key and separator, so a longer name that merely begins with
    // the key is passed over.
    if (Trim(line.substr(key.size(), at - key.size())).size()) continue;
    std::string v = Trim(line.substr(at + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}

std::string OsText(const std::string& root) {
  std::string name = KeyValue(root + "/etc/os-release", "PRETTY_NAME", '=');
  utsname u{};
  if (uname(&u) == 0) {
    std::string kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    name = name.empty() ? kernel : name + " (" + kernel + ")";
  }
  return name;
}

std::string MemoryText(const std::string& root) {
  std::string total = KeyValue(root + "/proc/meminfo", "MemTotal", ':');
  long long kb = 0;
  if (total.empty() || std::sscanf(total.c_str(), "%lld", &kb) != 1) return {};
  // The kernel counts in kB, so "16384000 kB" is read as 16384000 and gives "16000MB RAM"; the
  // division drops any remainder.
  return std::to_string(kb / 1024) + "MB RAM";
}

std::string DisplayModeText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d (%d bit) (%dHz)", mode.w, mode.h,
                static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate);
  return text;
}

void ReadGraphics(SystemInfo* info) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GL_GetCurrentContext()) return;
  using GetString = const unsigned char* (*)(unsigned int);
  // Looked up at run time through SDL, so this code needs no link to an OpenGL library.
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return;
  auto text = [&](unsigned int name) {
    const unsigned char* s = get(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  constexpr unsigned int kVendor = 0x1F00, kRenderer = 0x1F01, kVersion = 0x1F02;
  std::string version = text(kVersion);
  if (!version.empty()) info->graphicsVersion = "OpenGL " + version;
  info->adapter = text(kRenderer);
  std::string vendor = text(kVendor);
  // With no vendor the version stands alone, and with neither the field stays empty.
  info->driverVersion = vendor.empty() ? version : vendor + " " + version;
}

}  // namespace

SystemInfo ReadSystemInfo(const std::string& root) {
  SystemInfo info;
  info.manufacturer = FirstLine(root + "/sys/class/dmi/id/sys_vendor");
  info.model = FirstLine(root + "/sys/class/dmi/id/product_name");
  info.os = OsText(root);
  info.processor = KeyValue(root + "/proc/cpuinfo", "model name", ':');
  info.memory = MemoryText(root);
  info.displayMode = DisplayModeText();
  ReadGraphics(&info);
  return info;
}

}  // namespace host
