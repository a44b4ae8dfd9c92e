// The profile-string writer over arbitrary file contents.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every write is flushed to the disk; in memory (/dev/shm where there is one) that
  // costs nothing, so the run covers many inputs a second.
  static const std::string path = [] {
    struct stat st;
    const char* dir = (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/cvos-profile-fuzz-" + std::to_string(getpid()) + ".ini";
  }();
  size_t cut = size / 2;
  if (!host::WriteWholeFile(path, data, cut)) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + cut, size - cut);
  std::string section = rest.substr(0, rest.size() / 3);
  std::string key = rest.substr(rest.size() / 3, rest.size() / 3);
  std::string value = rest.substr(2 * (rest.size() / 3));
  host::WriteProfileString(section.c_str(), key.c_str(), value.c_str(), path);
  host::WriteProfileString(section.c_str(), key.c_str(), nullptr, path);
  host::WriteProfileString(section.c_str(), nullptr, nullptr, path);
  std::remove(path.c_str());
  return 0;
}
