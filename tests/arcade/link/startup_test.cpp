// Start-up and shut-down of the board's libraries, their failures, the JVS nodes
// found at start-up, the screen size and the exit hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/AppFrame.h"
#include "board/am_dipsw.h"
#include "board/am_jvs.h"
#include "link_fixture.h"

namespace {

// Picks the library start and stop calls out of the whole call record, in the order they were
// made, so an exact list can be compared without the polling calls in between.
std::vector<std::string> InitAndExitCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    // The length check matters for short names: with three letters, size() - 4 wraps round to
    // npos, which is also what rfind returns when it finds nothing, so the name would pass as a
    // match.
    bool startStop = c.size() > 4 && (c.rfind("Init") == c.size() - 4 || c.rfind("Exit") == c.size() - 4 ||
                                      c.find("InitEx") != std::string::npos || c.find("ExitA") != std::string::npos);
    if (startStop) out.push_back(c);
  }
  return out;
}

// Stopping is not the plain reverse of starting: the hardware monitor starts after the backup
// library but stops between the EEPROM and DIP switch libraries. Comparing whole vectors also
// catches a library that is started or stopped twice.
TEST_F(LinkTest, LibrariesStartAndStopInTheirOrder) {
  Start("");
  Stop();
  std::vector<std::string> expected = {
      "amMasterInit", "amInstallInit", "amDipswInit", "amEepromInit", "amSramInit",
      "amJvsInitEx", "amBackupInit", "amHmInit", "amCreditInit",
      "amCreditExit", "amBackupExit", "amJvsExit", "amSramExit", "amEepromExit",
      "amHmExit", "amDipswExit", "amInstallExit", "amMasterExitA"};
  EXPECT_EQ(InitAndExitCalls(Calls()), expected);
  EXPECT_STREQ(ArcadeFirstError(), "");
  EXPECT_EQ(MasterLog(), "next-process 1\n\n");
}

TEST_F(LinkTest, ContextStartsWithItsDefaults) {
  ArcadeContext c;
  // The fill pattern makes a field that InitArcadeContext forgets show up as 0x5A bytes, where
  // zeroed memory would hide it, above all for the null node pointers.
  std::memset(&c, 0x5A, sizeof c);
  InitArcadeContext(&c);
  EXPECT_STREQ(c.gameId, "KTQW");
  // The result fields start out negative, while a started library leaves 0, so one that was never
  // reached does not read as running.
  EXPECT_EQ(c.switches.result, -5);
  EXPECT_EQ(c.screenWidth, 640);
  EXPECT_EQ(c.screenHeight, 480);
  EXPECT_EQ(c.masterResult, -1);
  EXPECT_EQ(c.creditResult, -1);
  EXPECT_EQ(c.backupResult, -26);
  EXPECT_EQ(c.temperatureUpper, 75);
  EXPECT_EQ(c.temperatureLower, 70);
  EXPECT_EQ(c.nodes, nullptr);
  EXPECT_EQ(c.playerNode[0], nullptr);
}

struct FailureCase {
  const char* name;
  const char* ini;               // makes one library fail
  // A pointer to member lets one loop read a different field of the context for each row.
  int ArcadeContext::*result;    // the result field that keeps the failure
  int expected;
  const char* message;           // the message that is kept
  const char* skipped[2];        // calls that never happen afterwards
};

// The texts are compared letter for letter, so their spelling is part of what is checked. JVS has
// three rows because it can fail at init, in set-up with a code, or by a set-up that never
// finishes. All three land in jvsResult, and after each of them neither the node calls nor
// amJvsExit may follow, even where init itself went well.
const FailureCase kFailures[] = {
    {"master", "[Master]\nInitResult=-7\n", &ArcadeContext::masterResult, -7,
     "Init: Faild to init MasterLib. (amMasterInit() Faild)\n", {"amMasterGet", "amMasterExitA"}},
    {"install", "[Install]\nInitResult=-7\n", &ArcadeContext::installResult, -7,
     "Init: Faild to init InstallLib. (amInstallInit() Faild)\n", {"amInstallExit", nullptr}},
    {"dipsw", "[Dipsw]\nInitResult=-7\n", &ArcadeContext::dipswResult, -7,
     "Init: Faild to init DipswLib. (amDipswInit() Faild)\n", {"amDipswGet", "amDipswRe"}},
    {"eeprom", "[Eeprom]\nInitResult=-7\n", &ArcadeContext::eepromResult, -7,
     "Init: Faild to init EEPROMLib. (amEepromInit() Faild)\n", {"amEepromExit", nullptr}},
    {"sram", "[Sram]\nInitResult=-7\n", &ArcadeContext::sramResult, -7,
     "Init: Failed to init SramLib. (amSramInit() Faild)\n", {"amSramExit", nullptr}},
    {"jvs init", "[Jvs]\nInitResult=-7\n", &ArcadeContext::jvsResult, -7,
     "Init: Faild to init JVSLib. (amJvsInit() Faild)\n", {"amJvsGetNode", "amJvsExit"}},
    {"jvs setup", "[Jvs]\nSetupResult=-9\n", &ArcadeContext::jvsResult, -9,
     "Init: Failed to init JVSLib. (amJvsSetupDevice() Faild)\n", {"amJvsGetNode", "amJvsExit"}},
    {"jvs setup never ends", "[Jvs]\nSetupCalls=-1\n", &ArcadeContext::jvsResult, kAmJvsErrTimeout,
     "Init: Failed to init JVSLib. (amJvsSetupDevice() Faild)\n", {"amJvsGetNode", "amJvsExit"}},
    {"backup", "[Backup]\nInitResult=-7\n", &ArcadeContext::backupResult, -7,
     "Init: Faild to init BackupLib. (amBackupInit() Faild)\n", {"amBackupExit", nullptr}},
    {"monitor", "[Monitor]\nInitResult=-7\n", &ArcadeContext::monitorResult, -7,
     "Init: Faild to init HardwareMonitorLib. (amHmInit() Faild)\n", {"amHmUpdate", "amHmExit"}},
    {"credit", "[Credit]\nInitResult=-7\n", &ArcadeContext::creditResult, -7,
     "Init: Faild to init CreditLib. (amCreditInit() Faild)\n", {"amCreditExit", nullptr}},
};

// In the install row the added exit failure plays no part, because amInstallExit is not called
// once amInstallInit has failed.
TEST_F(LinkTest, AFailedLibraryIsSkippedAndOnlyTheFirstMessageIsKept) {
  for (const FailureCase& f : kFailures) {
    SCOPED_TRACE(f.name);
    // A second failure after every library has started must not replace the message.
    Start(std::string(f.ini) + "[Install]\nExitResult=-3\n");
    EXPECT_EQ(ctx_->*f.result, f.expected);
    EXPECT_STREQ(ArcadeFirstError(), f.message);
    // Running some frames gives calls such as amHmUpdate a chance to show up if the frame work
    // touches a library that is down.
    for (int i = 0; i < 4; ++i) Frame();
    Stop();
    for (const char* skipped : f.skipped) {
      if (skipped) {
        EXPECT_TRUE(CallsWith(skipped).empty()) << skipped;
      }
    }
    EXPECT_STREQ(ArcadeFirstError(), f.message);
    std::string log = MasterLog();
    // With the master library down nothing is handed over at exit. Any other failure in the table
    // still ends with the normal code 1.
    if (std::string(f.name) == "master") {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(log, "next-process 1\n\n");
    }
    // Removed so that the next row reads only what its own run writes.
    std::remove((dir_ / "master.log").c_str());
  }
}

TEST_F(LinkTest, ExitFailureIsLoggedAndShutDownGoesOn) {
  Start("[Jvs]\nExitResult=-2\n");
  Stop();
  EXPECT_STREQ(ArcadeFirstError(), "Faild to amJvsExit()\n");
  auto calls = InitAndExitCalls(Calls());
  // The master library is the last to stop, so finding its exit shows that the JVS failure did not
  // cut the sequence short.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "amMasterExitA"), calls.end());
}

// Result -4 is turned into 0 and the start counters are read as usual, yet the failure message is
// still kept. The log at the end shows that the hand-over works too, unlike after -7.
TEST_F(LinkTest, MasterAlreadyLinkedCountsAsStarted) {
  Start("[Master]\nInitResult=-4\nStartCount=1\n");
  EXPECT_EQ(ctx_->masterResult, 0);
  EXPECT_EQ(ctx_->startCount, 1);
  EXPECT_EQ(ctx_->firstStart, 1);
  EXPECT_STREQ(ArcadeFirstError(), "Init: Faild to init MasterLib. (amMasterInit() Faild)\n");
  Stop();
  EXPECT_EQ(MasterLog(), "next-process 1\n\n");
}

// The limit on set-up calls must lie above 5,000: that many are waited for, while an endless
// set-up ends in a timeout with no nodes.
TEST_F(LinkTest, ANeverEndingJvsSetupIsBounded) {
  Start("[Jvs]\nSetupCalls=-1\n");
  EXPECT_EQ(ctx_->jvsResult, kAmJvsErrTimeout);
  EXPECT_EQ(ctx_->nodeCount, 0);
  // A set-up that finishes after some running calls is waited for.
  Start("[Jvs]\nSetupCalls=5000\n");
  EXPECT_EQ(ctx_->jvsResult, 0);
  EXPECT_EQ(ctx_->nodeCount, 1);
}

TEST_F(LinkTest, NodesGetAddressesFromTheTopAndTheFirstTwoAnsweringServeThePlayers) {
  Start("[Jvs]\nNodes=3\n");
  ASSERT_EQ(ctx_->nodeCount, 3);
  // Addresses count down from the number of nodes: with three, index i gets 3 - i.
  EXPECT_EQ(ctx_->nodes[0]->address, 3);
  EXPECT_EQ(ctx_->nodes[1]->address, 2);
  EXPECT_EQ(ctx_->nodes[2]->address, 1);
  EXPECT_EQ(ctx_->playerNode[0], ctx_->nodes[0]);
  EXPECT_EQ(ctx_->playerNode[1], ctx_->nodes[1]);

  // A node that does not answer its information request serves nobody.
  Start("[Jvs]\nNodes=3\n[JvsNode3]\nAnswers=0\n");
  // The silent node is the one at address 3, index 0, so both players move on by one index. The
  // failed request is also kept as the first error.
  EXPECT_EQ(ctx_->playerNode[0], ctx_->nodes[1]);
  EXPECT_EQ(ctx_->playerNode[1], ctx_->nodes[2]);
  EXPECT_STREQ(ArcadeFirstError(), "ArcadeInit: Faild to GetInfo JVSNode.\n");
}

TEST_F(LinkTest, AtMost256NodesAndAddressZeroIsSkipped) {
  Start("[Jvs]\nNodes=300\n");
  ASSERT_EQ(ctx_->nodeCount, 256);
  // With the count cut to 256, index i gets 256 - i kept in one byte: index 0 would be 256 and
  // becomes 0, index 1 gets 255 and index 255 gets 1. Address 0 cannot serve a player, so the
  // players start at index 1.
  EXPECT_EQ(ctx_->nodes[0]->address, 0);
  EXPECT_EQ(ctx_->nodes[1]->address, 255);
  EXPECT_EQ(ctx_->nodes[255]->address, 1);
  EXPECT_EQ(ctx_->playerNode[0], ctx_->nodes[1]);
  EXPECT_EQ(ctx_->playerNode[1], ctx_->nodes[2]);
  EXPECT_STREQ(ArcadeFirstError(),
               "ArcadeInit: Faild to GetInfo JVSNode. Invalid JVS address detected.)\n");
  // The players' inputs still come through the nodes at addresses 255 and 254.
  Hold(0x8000, 0x0200);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, 0x8000);
  EXPECT_EQ(ctx_->panel[1].current, 0x0200);
  // The message kept at start-up does not raise an error by itself, as both players have a node.
  EXPECT_EQ(ctx_->errorFlag, 0);
}

// The size index is (dip >> 4) & 7, so the other bits must not matter: 0xD5 gives 5, the same as
// 0x50, and 0x8F gives 0. The whole value is still kept in startDip.
TEST_F(LinkTest, ScreenSizeComesFromDipBits4To6) {
  struct Case {
    int dip, width, height;
  } cases[] = {{0x00, 640, 480},   {0x10, 640, 480},   {0x20, 1024, 600},  {0x30, 1024, 768},
               {0x40, 1280, 720},  {0x50, 1280, 1024}, {0x60, 1360, 768},  {0x70, 1920, 1080},
               {0x8F, 640, 480},   {0xD5, 1280, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dip);
    Start("[Dipsw]\nValue=" + std::to_string(c.dip) + "\n");
    EXPECT_EQ(ctx_->screenWidth, c.width);
    EXPECT_EQ(ctx_->screenHeight, c.height);
    EXPECT_EQ(ctx_->switches.startDip, c.dip);
    EXPECT_EQ(ctx_->switches.output, 10);
    EXPECT_EQ(board::DipswOutput(), 10);
  }
  // With the DIP library down the size stays 640 x 480.
  Start("[Dipsw]\nValue=112\nInitResult=-1\n");
  // 112 is 0x70, which would give 1920 x 1080 if the switches were read.
  EXPECT_EQ(ctx_->screenWidth, 640);
  EXPECT_EQ(ctx_->screenHeight, 480);
  EXPECT_EQ(ctx_->switches.result, -1);
}

// One short side replaces both: 1280 x 400 becomes 640 x 480, not 1280 x 480.
TEST(BackBufferSize, IsTheScreenSizeOr640x480WhenASideIsSmaller) {
  struct Case {
    int w, h, outW, outH;
  } cases[] = {{1024, 600, 1024, 600}, {1920, 1080, 1920, 1080}, {600, 800, 640, 480},
               {1280, 400, 640, 480},  {639, 479, 640, 480},     {640, 480, 640, 480}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ChooseBackBufferSize(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
  }
}

// The first line carries 1 for a normal end and 3 for a TEST request. An error adds its number,
// padded to four digits, and its text. A blank line closes the entry.
TEST_F(LinkTest, HandOverCodeAndText) {
  struct Case {
    int testRequest, errorCode;
    const char* log;
  } cases[] = {
      {0, 0, "next-process 1\n\n"},
      {0, 6401, "next-process 1\nERROR 6401\nJVS I/O board is not connected to main board\n\n"},
      {0, 910, "next-process 1\nERROR 0910\nWrong Resolution Setting\n\n"},
      {1, 90, "next-process 3\n\n"},  // a TEST request wins over an error
      {1, 0, "next-process 3\n\n"},
  };
  for (const Case& c : cases) {
    std::remove((dir_ / "master.log").c_str());
    Start("");
    // Set after Start and with no frame in between, so shut-down sees exactly these values.
    ctx_->testRequest = c.testRequest;
    if (c.errorCode) RaiseArcadeError(ctx_, c.errorCode);
    Stop();
    EXPECT_EQ(MasterLog(), c.log);
  }
}

// Code 0 is shown as number 1000, smaller codes are padded to four digits, and 951 and 959 give a
// text without a number line. Codes outside the known ones, negative ones included, give
// "reserved".
TEST(ErrorTexts, CoverThePlatformNumbering) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "ERROR 1000\nOK"},
               {91, "ERROR 0091\nToo High CPU Temperature"},
               {911, "ERROR 0911\nWrong Horizontal / Vertical Setting"},
               {950, "ERROR 0950\nPCI Device Not Found"},
               {951, "USB Device Not Found"},
               {959, "USB Device Not Found"},
               {6402, "ERROR 6402\nJVS I/O board does not fulfill the game plan"},
               {960, "reserved"},
               {-1, "reserved"}};
  for (const Case& c : cases) {
    ArcadeContext ctx;
    InitArcadeContext(&ctx);
    ctx.errorCode = c.code;
    EXPECT_STREQ(ErrorText(&ctx), c.text) << c.code;
  }
}

// The kept text is global, so it is cleared before and after to keep other tests apart. 500 bytes
// hold 499 characters and the terminator.
TEST(FirstErrorLog, KeepsTheFirstMessageTruncatedTo500Bytes) {
  ClearArcadeFirstError();
  std::string longText(800, 'x');
  LogFirstError("%s", longText.c_str());
  LogFirstError("second\n");
  EXPECT_EQ(std::string(ArcadeFirstError()), std::string(499, 'x'));
  ClearArcadeFirstError();
}

TEST_F(LinkTest, ProgramDirectoryIsTheExecutablesFolder) {
  Start("");
  EXPECT_EQ(ctx_->programDirectoryValid, 1);
  std::string dir = ctx_->programDirectory;
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  // Reading the running program under its own name proves that this is its folder and not just
  // some existing one. The name must follow the test executable's if that is ever renamed.
  EXPECT_TRUE(testsupport::ReadFile(dir + "/test_arcade_link").size() > 0);
}

}  // namespace
