/*
 * Gives tests scratch folders on disk and child processes whose output and exit status they can
 * check. A scratch folder takes a unique name from mkdtemp and goes with its contents in the
 * destructor. A child writes both output streams to a temporary file, which is read back and
 * deleted once the child has ended or been killed. The build and source folders come from
 * compile-time definitions, the former open to an environment override.
 */
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cvos-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

WorkingDir::WorkingDir(const std::string& path) {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return;
  previous_ = buf;
  entered_ = ::chdir(path.c_str()) == 0;
}

WorkingDir::~WorkingDir() {
  if (entered_ && ::chdir(previous_.c_str()) != 0) std::abort();
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& cwd, int timeoutSeconds) {
  RunResult r;
  std::string outPath = (std::filesystem::temp_directory_path() /
                         ("cvos-run-" + std::to_string(::getpid()) + "-" +
                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                            .string();
  pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    // A file takes the output without making the child wait, so the parent can poll without
    // draining a pipe.
    int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    for (const std::string& e : env) ::putenv(::strdup(e.c_str()));
    // execv searches no PATH and runs after the chdir, so a relative argv[0] is resolved against
    // cwd. _exit ends a failed child without flushing stdio buffers copied from the parent.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(::strdup(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal leaves exitCode at -1, as a timeout does.
  if (!r.timedOut && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.output = ReadFile(outPath);
  std::remove(outPath.c_str());
  return r;
}

std::string BinaryDir() {
  const char* env = std::getenv("CVOS_BINARY_DIR");
  return env && *env ? env : CVOS_BINARY_DIR;
}

std::string SourceDir() { return CVOS_SOURCE_DIR; }

}  // namespace testsupport
