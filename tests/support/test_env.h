#pragma once
// Small helpers every test program shares: scratch folders, files, child processes.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/file_io.h"

namespace testsupport {

// A scratch folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs in another working folder while it lives.
class InFolder {
 public:
  explicit InFolder(const std::string& path);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string old_;
};

struct RunResult {
  int exitCode = -1;     // -1: did not start or did not exit normally
  std::string output;    // standard output and error together
  bool timedOut = false;
};
// Runs a program with extra environment entries ("NAME=value") in `cwd`,
// killing it after `timeoutSeconds`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd, int timeoutSeconds = 60);

// The build folder (where the programs are).
std::string BinaryDir();
std::string SourceDir();

}  // namespace testsupport
