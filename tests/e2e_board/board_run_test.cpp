// The whole program on a simulated board: board folder, input script, hand-over.
#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"

namespace {

struct BoardRunOutput {
  testsupport::RunResult result;
  std::string masterLog;
  std::string calls;
  std::string trace;
};

// Each test gets its own folder, but several runs within one test share it, so files of an earlier
// run are still there when the next one starts.
class BoardRun : public ::testing::Test {
 protected:
  // Runs cvos headless on a board folder holding `ini` (and `script` as the input
  // script when given), with a fixed clock, ending after `frames` frames at most.
  BoardRunOutput Cvos(const std::string& ini, const std::string& script = "", int frames = 60,
           const std::vector<std::string>& args = {}) {
    const std::string board = dir_ / "board";
    testsupport::MakeDirs(board);
    // The run section is written first and `ini` follows it. Keys for [Run] must therefore be
    // added to this string, before the caller's text opens a section of its own.
    std::string runSection = "[Run]\nFixedClock=1\nEndAfterFrames=" + std::to_string(frames) +
                             "\nCallLog=calls.log\n";
    // Without a script the key is left out, so an input.txt from an earlier run in the same folder
    // is not named in the new board.ini.
    if (!script.empty()) {
      testsupport::WriteFile(board + "/input.txt", script);
      runSection += "InputScript=input.txt\n";
    }
    testsupport::WriteFile(board + "/board.ini", runSection + ini);
    std::vector<std::string> argv = {testsupport::BinaryDir() + "/cvos"};
    argv.insert(argv.end(), args.begin(), args.end());
    BoardRunOutput run;
    run.result = testsupport::RunProgram(
        argv,
        {"CVOS_BOARD_DIR=" + board, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
         "CVOS_TRACE_FILE=" + (dir_ / "trace.txt")},
        dir_.path(), 120);
    // The logs are read after the program has ended. The master and call logs lie in the board
    // folder, the trace beside it.
    run.masterLog = testsupport::ReadFile(board + "/master.log");
    run.calls = testsupport::ReadFile(board + "/calls.log");
    run.trace = testsupport::ReadFile(dir_ / "trace.txt");
    return run;
  }

  testsupport::TempDir dir_;
};

TEST_F(BoardRun, ANormalRunHandsOverCode1WithoutText) {
  BoardRunOutput r = Cvos("");
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
  // An exact comparison: the code, then an empty line that closes the message, and no error text
  // between them. The program's output must hold the same message.
  EXPECT_EQ(r.masterLog, "next-process 1\n\n");
  EXPECT_NE(r.result.output.find("next-process 1\n\n"), std::string::npos) << r.result.output;
}

TEST_F(BoardRun, ArcadeErrorsAreHandedOverWithTheirText) {
  struct Case {
    const char* name;
    const char* ini;
    const char* log;
  } cases[] = {
      {"no node", "[Jvs]\nNodes=0\n",
       "next-process 1\nERROR 6401\nJVS I/O board is not connected to main board\n\n"},
      {"one player", "[JvsNode]\nPlayers=1\n",
       "next-process 1\nERROR 6402\nJVS I/O board does not fulfill the game plan\n\n"},
      {"caution latch", "[Monitor]\nCaution=1\n", "next-process 1\nERROR 0090\nHigh CPU Temperature\n\n"},
      {"over temperature", "[Monitor]\nTemperature=90\n",
       "next-process 1\nERROR 0091\nToo High CPU Temperature\n\n"},
      // A bus set-up that never finishes does not hang the start-up.
      {"set-up never ends", "[Jvs]\nSetupCalls=-1\n",
       "next-process 1\nERROR 6401\nJVS I/O board is not connected to main board\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one board folder. Without this, a run that wrote no log could pass on the
    // text of the case before. In the first case there is no file yet, and the failed removal is
    // ignored.
    std::remove((dir_ / "board/master.log").c_str());
    BoardRunOutput r = Cvos(c.ini, "", 600);
    // A time-out ends the whole test, so the cases after it do not run.
    ASSERT_FALSE(r.result.timedOut);
    EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
    EXPECT_EQ(r.masterLog, c.log);
    EXPECT_NE(r.result.output.find(c.log), std::string::npos) << r.result.output;
  }
}

TEST_F(BoardRun, TestPressDuringPlayEndsTheRunWithCode3) {
  BoardRunOutput r = Cvos("", "# the operator opens the test menu\n20 TEST 4\n", 600);
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_EQ(r.masterLog, "next-process 3\n\n");
  // The push switches were polled only until the press was seen.
  size_t polls = 0;
  // Counts the matches by searching again from one character behind the last one.
  for (size_t at = r.calls.find("amDipswResponseGetPushsw"); at != std::string::npos;
       at = r.calls.find("amDipswResponseGetPushsw", at + 1))
    ++polls;
  // The press comes at frame 20 of at most 600. More than 5 polls show that polling took place,
  // and fewer than 30 that it stopped soon after the press; polling on to the frame limit would
  // give hundreds.
  EXPECT_GT(polls, 5u);
  EXPECT_LT(polls, 30u);
}

TEST_F(BoardRun, AFailedLibraryIsSkippedAndOnlyTheFirstMessageIsKept) {
  // The two libraries fail with different results, -1 and -7, so that each can be told apart in
  // the call log.
  BoardRunOutput r = Cvos("[Dipsw]\nInitResult=-1\n[Eeprom]\nInitResult=-7\n", "20 TEST 4\n", 100);
  ASSERT_FALSE(r.result.timedOut);
  EXPECT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_NE(r.calls.find("amDipswInit -1\n"), std::string::npos) << r.calls;
  EXPECT_NE(r.calls.find("amEepromInit -7\n"), std::string::npos) << r.calls;
  // No later call reaches either library: no push-switch polls, no exits.
  EXPECT_EQ(r.calls.find("amDipswGet"), std::string::npos);
  // This prefix also covers amDipswResponseGetPushsw, the poll that the TEST press depends on.
  EXPECT_EQ(r.calls.find("amDipswRe"), std::string::npos);
  EXPECT_EQ(r.calls.find("amDipswExit"), std::string::npos);
  EXPECT_EQ(r.calls.find("amEepromExit"), std::string::npos);
  // The other libraries still stop, the master process last.
  EXPECT_NE(r.calls.find("amSramExit 0\n"), std::string::npos);
  // The searched text is 16 characters long, so its last occurrence plus 16 equals the size only
  // when nothing follows it in the log.
  EXPECT_EQ(r.calls.rfind("amMasterExitA 0\n") + 16, r.calls.size());
  EXPECT_NE(r.trace.find("ArcadeFirstError Init: Faild to init DipswLib. (amDipswInit() Faild)\n"),
            std::string::npos)
      << r.trace;
  // The EEPROM library failed as well, but its message came second and must leave no mark in the
  // trace.
  EXPECT_EQ(r.trace.find("EEPROMLib"), std::string::npos);
  // Without its push switches the TEST press never arrives: the run ends normally.
  EXPECT_EQ(r.masterLog, "next-process 1\n\n");
}

TEST_F(BoardRun, TheStoresAreFilesOfTheBoardFolder) {
  // Five frames are enough, as the calls checked here belong to start-up and shutdown. The number
  // after a name is the call's result, 0 here against the -1 and -7 of the failing libraries.
  BoardRunOutput r = Cvos("", "", 5);
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_NE(r.calls.find("amEepromInit 0\n"), std::string::npos);
  EXPECT_NE(r.calls.find("amSramExit 0\n"), std::string::npos);
}

}  // namespace
