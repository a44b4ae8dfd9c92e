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

// Makes a folder the working directory for the object's life, then returns to the
// one before (the game opens its files relative to it).
class WorkingDir {
 public:
  explicit WorkingDir(const std::string& path);
  ~WorkingDir();
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;
  bool entered() const { return entered_; }

 private:
  std::string previous_;
  bool entered_ = false;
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
