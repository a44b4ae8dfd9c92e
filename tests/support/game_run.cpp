/*
 * Builds a throwaway run folder for the game program, runs it there as a child process and gathers
 * what it left behind. RunGame lays the folder out in layers, writes the board configuration,
 * starts the program and returns its result with the trace text and the paths of the run folder
 * and captures. The GameRun accessors parse that stored trace again on every call and build file
 * paths from the stored folders. EepromWithSettings uses one short run to obtain a store image and
 * then patches it.
 */
#include "support/game_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "formats/backup_writer.h"
#include "support/gfx_images.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string SampleDataDir() { return BinaryDir() + "/sample-data"; }

namespace {

// Real directories, linked files: what the game creates stays in `to`.
void MirrorTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  // A failed link does not end the walk: the increment sets ec afresh before the loop tests it. A
  // second run in the same folder therefore leaves entries that already exist as they are.
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::path rel = fs::relative(it->path(), from, ec);
    fs::path target = to / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else {
      // The link target is absolute because a relative one would be resolved from the link's own
      // folder, not from the current directory.
      fs::create_symlink(fs::absolute(it->path()), target, ec);
    }
  }
}

void CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

void WriteOver(const fs::path& folder, const std::string& relative, const std::string& bytes) {
  fs::path target = folder / relative;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::remove(target, ec);  // a link to the shared data set must not be written through
  WriteFile(target.string(), bytes);
}

}  // namespace

std::vector<SceneEntry> ParseSceneLog(const std::string& trace) {
  std::vector<SceneEntry> log;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    // Both numbers must parse: "scene 120 3" gives frame 120, scene 3, while "scene 120" is
    // skipped.
    SceneEntry e;
    if (std::sscanf(line.c_str(), "scene %d %d", &e.frame, &e.scene) == 2) log.push_back(e);
  }
  return log;
}

std::vector<SceneEntry> GameRun::scenes() const { return ParseSceneLog(trace); }

std::vector<int> GameRun::sceneIds() const {
  std::vector<int> ids;
  for (const SceneEntry& e : scenes()) ids.push_back(e.scene);
  return ids;
}

std::vector<std::string> GameRun::traceLines(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    // A line shorter than the prefix compares unequal, and an empty prefix keeps every line.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

std::string GameRun::capturePath(int frame) const {
  char name[32];
  // Frame 120 gives /frame-000120.png.
  std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
  return captureDir + name;
}

bool GameRun::capture(int frame, int* width, int* height, std::vector<uint32_t>* argb) const {
  // The size check lets callers index y * width + x without leaving the vector.
  return GfxReadPng(capturePath(frame), width, height, argb) &&
         argb->size() == static_cast<size_t>(*width) * static_cast<size_t>(*height);
}

std::string GameRun::file(const std::string& relative) const { return folder + "/" + relative; }

GameRun RunGame(const TempDir& dir, const GameRunPlan& plan) {
  GameRun r;
  r.folder = dir / "run";
  r.captureDir = dir / "captures";
  MirrorTree(plan.dataDir.empty() ? SampleDataDir() : plan.dataDir, r.folder);
  CopyTree(SourceDir() + "/data", r.folder);
  for (const auto& [relative, bytes] : plan.files) WriteOver(r.folder, relative, bytes);
  // Removal follows the added files, so a path in both lists ends up absent. Only the link goes,
  // not the file it points to, and a missing path is ignored.
  for (const std::string& relative : plan.removeFiles) {
    std::error_code ec;
    fs::remove(fs::path(r.folder) / relative, ec);
  }

  std::string ini = "[Run]\r\nWindowed=1\r\n";
  ini += "EndAfterFrames=" + std::to_string(plan.endAfterFrames) + "\r\n";
  if (plan.fixedClock) ini += "FixedClock=1\r\n";
  if (!plan.calendarTime.empty()) ini += "CalendarTime=" + plan.calendarTime + "\r\n";
  if (!plan.captureFrames.empty()) {
    ini += "CaptureFrames=" + plan.captureFrames + "\r\nCaptureDir=" + r.captureDir + "\r\n";
  }
  if (!plan.inputScript.empty()) {
    WriteOver(r.folder, "board/input.txt", plan.inputScript);
    ini += "InputScript=input.txt\r\n";
  }
  // These lines must come before boardSections, whose first section header would end [Run].
  for (const std::string& line : plan.runLines) ini += line + "\r\n";
  ini += plan.boardSections;
  // Written after plan.files, so this text replaces a board/board.ini given there.
  WriteOver(r.folder, "board/board.ini", ini);

  std::string trace = dir / "trace.txt";
  std::vector<std::string> env = {
      "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "CVOS_TRACE_FILE=" + trace,
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0",
      "LSAN_OPTIONS=suppressions=" + SourceDir() + "/tests/lsan.supp:print_suppressions=0"};
  env.insert(env.end(), plan.env.begin(), plan.env.end());
  std::vector<std::string> argv = {BinaryDir() + "/cvos"};
  argv.insert(argv.end(), plan.args.begin(), plan.args.end());
  r.run = RunProgram(argv, env, r.folder, plan.timeoutSeconds);
  r.trace = ReadFile(trace);
  // CVOS_KEEP_TRACE=<prefix> keeps each run's trace as <prefix>.<pid>.<n> and its
  // captures in <prefix>.<pid>.<n>.captures/, to compare runs and look at pictures.
  if (const char* keep = std::getenv("CVOS_KEEP_TRACE")) {
    static int kept = 0;
    // The process id separates test programs and the counter separates runs within one: prefix t
    // and process 812 give t.812.0, then t.812.1.
    const std::string to = std::string(keep) + "." + std::to_string(::getpid()) + "." + std::to_string(kept++);
    std::error_code ec;
    fs::copy_file(trace, to, fs::copy_options::overwrite_existing, ec);
    if (fs::is_directory(r.captureDir, ec))
      fs::copy(r.captureDir, to + ".captures", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  }
  return r;
}

std::string EepromWithSettings(const TempDir& dir, const int32_t (&values)[15]) {
  GameRunPlan boot;
  boot.endAfterFrames = 10;
  const GameRun first = RunGame(dir, boot);
  if (!first.ok()) return {};
  const std::vector<uint8_t> settings = SettingsCopy(values);
  std::vector<uint8_t> e = ReadStore(first.file("board/eeprom.bin"), kEepromSize, 0xFF);
  // Both copies get the same bytes; everything outside them stays as read after the boot run.
  for (size_t at : {size_t{0x1000}, size_t{0x10C0}}) std::copy(settings.begin(), settings.end(), e.begin() + at);
  return std::string(e.begin(), e.end());
}

}  // namespace testsupport
