#pragma once
// Runs the game program itself, headless, in a run folder over the sample data set
// (or any game folder): the board's [Run] options, an input script, extra files laid
// over the data, then the trace, the scene log and the captures it left.
//
// The run folder mirrors the data folder with real directories and linked files, so
// files the game creates stay in the run folder; `files` replace linked ones with
// real copies. The port's own files (data/, the effect files) are copied in, as the
// run script does. Test folders named tests/e2e_sample_* get the CTest fixture
// `sample_data`, which makes the set first (see tests/CMakeLists.txt).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_env.h"

namespace testsupport {

// <build>/sample-data, made by the `sample_data` fixture.
std::string SampleDataDir();

struct GameRunPlan {
  std::string dataDir;              // empty: SampleDataDir()
  int endAfterFrames = 600;         // 0: until the game leaves by itself
  bool fixedClock = true;
  // [Run] CalendarTime; fixed by default so the random seeds, and with them the
  // battles, repeat from run to run. Empty: the real calendar.
  std::string calendarTime = "1700000000";
  std::string inputScript;          // the script's text; empty: none
  std::string captureFrames;        // "120,360"; empty: none
  std::vector<std::string> runLines;  // more [Run] lines, "Key=value"
  std::string boardSections;        // more board.ini text after [Run]
  // Files written into the run folder (relative path, bytes), over the data's own.
  std::vector<std::pair<std::string, std::string>> files;
  // Files of the data taken out of the run folder (relative paths).
  std::vector<std::string> removeFiles;
  std::vector<std::string> args;    // command-line arguments
  std::vector<std::string> env;     // more environment entries
  int timeoutSeconds = 300;
};

struct SceneEntry {
  int frame = 0;
  int scene = 0;
  bool operator==(const SceneEntry& o) const { return frame == o.frame && scene == o.scene; }
};

struct GameRun {
  RunResult run;
  std::string folder;      // the run folder
  std::string trace;       // what $CVOS_TRACE_FILE received
  std::string captureDir;  // frame-NNNNNN.png
  bool ok() const { return run.exitCode == 0 && !run.timedOut; }
  // The scene log ("scene F S" lines) in order.
  std::vector<SceneEntry> scenes() const;
  // The scene numbers alone, in order.
  std::vector<int> sceneIds() const;
  // Trace lines starting with `prefix`, in order.
  std::vector<std::string> traceLines(const std::string& prefix) const;
  // A capture as ARGB pixels; false when it is missing or unreadable.
  bool capture(int frame, int* width, int* height, std::vector<uint32_t>* argb) const;
  // The capture's file path.
  std::string capturePath(int frame) const;
  // A file of the run folder (board/sram.bin, ...).
  std::string file(const std::string& relative) const;
};

// Builds the run folder inside `dir` and runs `cvos` there.
GameRun RunGame(const TempDir& dir, const GameRunPlan& plan);

// The EEPROM of a board booted once in `dir` with the operator settings `values`
// (the record's fifteen words) in both copies of the settings record; empty when
// the boot run failed.
std::string EepromWithSettings(const TempDir& dir, const int32_t (&values)[15]);

// Parses the scene log out of a trace.
std::vector<SceneEntry> ParseSceneLog(const std::string& trace);

}  // namespace testsupport
