/*
 * Reads and writes whole files in binary mode, so CR LF line ends and packed data pass through
 * unchanged.
 */
#include "formats/file_io.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  std::error_code ec;
  // A failure here is not reported by itself: opening the file then fails too, and the stream
  // state returns false.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// An unreadable file and an empty one both give an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return !ec;
}

}  // namespace testsupport
