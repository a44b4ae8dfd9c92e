// The simulated board's libraries as the platform link relies on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/am_dipsw.h"
#include "board/am_eeprom.h"
#include "board/am_hm.h"
#include "board/am_jvs.h"
#include "board/am_master.h"
#include "board/am_sram.h"
#include "board/am_sysdata.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "board/control_panel.h"
#include "support/test_env.h"

namespace {

// Board settings, panel input and library state are global, so each test loads its own ini text
// through Configure or StartJvs and TearDown puts the defaults back. The usual path is to
// configure, start a library, set the panel, then run calls and look at the answers.
class BoardTest : public ::testing::Test {
 protected:
  // The reset comes after the load, so the board starts afresh with the new settings and keeps
  // nothing from an earlier configuration.
  void Configure(const std::string& ini) {
    board::LoadConfigText(dir_.path(), ini);
    board::ResetBoard();
  }
  void TearDown() override {
    board::OverridePanel(nullptr);
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
  }
  // Starts the JVS library and runs its set-up to the end.
  void StartJvs(const std::string& ini) {
    Configure(ini);
    // A failed ASSERT in a helper returns from the helper only; the test body that called it goes
    // on.
    ASSERT_EQ(amJvsInitEx(2), 0);
    int r;
    // Set-up is polled: kAmJvsRunning means call again. The loop has no limit of its own, so an
    // ini that never finishes set-up would hang the test.
    while ((r = amJvsSetupDevice()) == kAmJvsRunning) {
    }
    ASSERT_EQ(r, 0);
  }
  // Sets the switch words of both players and begins a frame, so that the board takes up the new
  // state before the next exchange.
  void Panel(uint16_t p1, uint16_t p2 = 0) {
    board::PanelState s;
    s.word[0] = p1;
    s.word[1] = p2;
    board::OverridePanel(&s);
    board::BeginFrame();
  }

  testsupport::TempDir dir_;
};

// One request and its exchange states, call after call, until it ends.
struct Exchange {
  uint8_t request[kAmJvsRequestSize];
  uint8_t reply[kAmJvsReplySize];
  uint8_t status[kAmJvsStatusSize];

  // A count of zero leaves that command out of the packet. Finish is separate so that a test can
  // append more commands first, as the coin decrease test does.
  void Build(uint8_t address, int players, int bytes, int slots, int channels = 0) {
    ASSERT_EQ(amJvspRequestStart(request, address), 0);
    if (players) {
      ASSERT_EQ(amJvspAddSwInput(request, players, bytes), 0);
    }
    if (channels) {
      ASSERT_EQ(amJvspAddAnalogInput(request, channels), 0);
    }
    if (slots) {
      ASSERT_EQ(amJvspAddCoinInput(request, slots), 0);
    }
  }
  void Finish() { ASSERT_EQ(amJvspRequestFinish(request), 0); }
  // Repeats the same request and records the state of each call, stopping at the first that is not
  // kAmJvsRunning. The cap keeps a node that never answers from looping forever; such a run gives
  // a list of 20 ones.
  std::vector<int> Run(int maxCalls = 20) {
    std::vector<int> states;
    for (int i = 0; i < maxCalls; ++i) {
      // Starts at a value that no test expects, so an update that fails to write the state shows
      // up in the list.
      int state = 99;
      int first = amJvsUpdate(reply, status, request, &state);
      // The call that starts an exchange returns 0; calls that carry on with it return 1.
      EXPECT_EQ(first, i == 0 ? 0 : 1);
      states.push_back(state);
      if (state != kAmJvsRunning) break;
    }
    return states;
  }
};

TEST_F(BoardTest, SetupRunsSeveralCallsAndThenReportsTheNodes) {
  Configure("[Jvs]\nNodes=2\nSetupCalls=2\n");
  EXPECT_EQ(amJvsSetupDevice(), kAmJvsErrNotInit);
  ASSERT_EQ(amJvsInitEx(2), 0);
  EXPECT_EQ(amJvsGetNodeCount(), 0);
  // SetupCalls=2 gives two running answers before the third call succeeds. Until then the library
  // reports no nodes.
  EXPECT_EQ(amJvsSetupDevice(), kAmJvsRunning);
  EXPECT_EQ(amJvsSetupDevice(), kAmJvsRunning);
  EXPECT_EQ(amJvsIsSetupFinished(), 0);
  EXPECT_EQ(amJvsSetupDevice(), 0);
  EXPECT_EQ(amJvsIsSetupFinished(), 1);
  EXPECT_EQ(amJvsGetNodeCount(), 2);
  uint8_t info[kAmJvsNodeInfoSize];
  EXPECT_EQ(amJvsGetNodeInfo(2, info), 0);
  EXPECT_EQ(info[kAmJvsInfoPlayers], 2);
  EXPECT_EQ(info[kAmJvsInfoSwitches], 13);
  EXPECT_EQ(info[kAmJvsInfoCoins], 2);
  EXPECT_EQ(info[kAmJvsInfoAnalog], 0);
  // Node addresses start at 1, so 0 is a bad argument, while 3 is a possible address that has no
  // node when Nodes=2.
  EXPECT_EQ(amJvsGetNodeInfo(0, info), kAmJvsErrParam);
  EXPECT_EQ(amJvsGetNodeInfo(3, info), kAmJvsErrNoNode);
  EXPECT_EQ(amJvsExit(), 0);
  EXPECT_EQ(amJvsIsSetupFinished(), 0);
}

TEST_F(BoardTest, AnExchangeCarriesSwitchesCoinsAndAnalogValues) {
  StartJvs("[JvsNode]\nAnalog=4\n");
  // Each 16-bit word is reported high byte first: 0x8200 arrives as 0x82 then 0x00.
  Panel(0x8200, 0x2020);
  Exchange x;
  x.Build(1, 2, 2, 2, 4);
  x.Finish();
  EXPECT_EQ(x.Run(), std::vector<int>({0}));
  // Filled with a pattern so that the zero checked below must have come from the reply.
  uint8_t sys[2] = {0xAA, 0xAA};
  EXPECT_EQ(amJvspAckSwInput(x.reply, x.status, kAmJvsSystemSwitches, 2, sys), 0);
  EXPECT_EQ(sys[0], 0);
  uint8_t p[2] = {};
  EXPECT_EQ(amJvspAckSwInput(x.reply, x.status, 0, 2, p), 0);
  EXPECT_EQ(p[0], 0x82);
  EXPECT_EQ(p[1], 0x00);
  EXPECT_EQ(amJvspAckSwInput(x.reply, x.status, 1, 2, p), 0);
  EXPECT_EQ(p[0], 0x20);
  EXPECT_EQ(p[1], 0x20);
  // Players and analog channels count from 0 but coin slots from 1. With two players, two slots
  // and four channels, the first values out of range are 2, 3 and 4.
  EXPECT_EQ(amJvspAckSwInput(x.reply, x.status, 2, 2, p), kAmJvsErrParam);
  uint16_t v = 7;
  EXPECT_EQ(amJvspAckCoinInput(x.reply, x.status, 1, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(amJvspAckCoinInput(x.reply, x.status, 3, &v), kAmJvsErrParam);
  EXPECT_EQ(amJvspAckAnalogInput(x.reply, x.status, 3, &v), 0);
  EXPECT_EQ(amJvspAckAnalogInput(x.reply, x.status, 4, &v), kAmJvsErrParam);
  // The reply is a JVS frame to the main board.
  EXPECT_EQ(x.reply[0], 0xE0);
  EXPECT_EQ(x.reply[1], 0x00);
  // A finished exchange is not run again.
  int state = 0;
  // Another exchange needs a newly built request; calling with the finished one reports an error
  // through the state as well.
  EXPECT_NE(amJvsUpdate(x.reply, x.status, x.request, &state), 0);
  EXPECT_EQ(state, kAmJvsErrParam);
}

TEST_F(BoardTest, AddressesThatNeedEscapingStillReachTheirNode) {
  StartJvs("[Jvs]\nNodes=230\n");
  // 0xE0 and 0xD0 are the JVS sync and escape bytes, so inside a packet they are sent as 0xD0
  // followed by the value less one: 0xE0 becomes D0 DF. 0xDF is that second byte, and on its own
  // must pass unchanged. Nodes=230 makes all three addresses exist.
  for (uint8_t address : {uint8_t{0xE0}, uint8_t{0xD0}, uint8_t{0xDF}}) {
    Exchange x;
    x.Build(address, 2, 2, 2);
    x.Finish();
    EXPECT_EQ(x.Run(), std::vector<int>({0})) << int(address);
    EXPECT_EQ(board::JvsExchanges(address), 1);
  }
}

TEST_F(BoardTest, ASingleByteReadLeavesTheRestOfTheBufferAlone) {
  StartJvs("[JvsNode]\nSwitches=8\n");
  Panel(0xFFFF);
  Exchange x;
  x.Build(1, 2, 1, 2);
  x.Finish();
  ASSERT_EQ(x.Run(), std::vector<int>({0}));
  uint8_t p[3] = {0x11, 0x22, 0x33};
  // The caller has room for 2 bytes but the request asked for 1, so only p[0] is written and the
  // marker values behind it stay.
  EXPECT_EQ(amJvspAckSwInput(x.reply, x.status, 0, 2, p), 0);
  EXPECT_EQ(p[0], 0xFF);
  EXPECT_EQ(p[1], 0x22);
  EXPECT_EQ(p[2], 0x33);
  // Asking the node for more bytes than its switches fill is a parameter error.
  Exchange y;
  y.Build(1, 2, 2, 2);
  y.Finish();
  ASSERT_EQ(y.Run(), std::vector<int>({0}));
  // The exchange itself ends well; the refusal belongs to the switch command alone and is seen
  // only when its answer is read.
  EXPECT_EQ(amJvspAckSwInput(y.reply, y.status, 0, 2, p), kAmJvsErrReport);
}

TEST_F(BoardTest, ExchangeStatesOfSlowSilentAndFailingNodes) {
  struct Case {
    const char* name;
    const char* ini;
    // The states of two requests in a row. The second is needed for faults that depend on a count,
    // such as LoseAfter=1, which answers once and then falls silent.
    std::vector<int> first, second;
  } cases[] = {
      {"latency", "[JvsNode]\nLatency=2\n", {1, 1, 0}, {1, 1, 0}},
      {"lost then timing out", "[JvsNode]\nLoseAfter=1\nTimeoutCalls=3\n", {0}, {1, 1, kAmJvsErrTimeout}},
      {"silent for good", "[JvsNode]\nAnswers=0\nTimeoutCalls=0\n",
       std::vector<int>(20, 1), std::vector<int>(20, 1)},
      {"bad sum on every 2nd", "[JvsNode]\nFailEvery=2\n", {0}, {kAmJvsErrChecksum}},
      {"no such node", "[Jvs]\nNodes=0\n", {1, 1, kAmJvsErrTimeout}, {1, 1, kAmJvsErrTimeout}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads the new settings and resets the board, so exchange counts from one case do not shift
    // the faults of the next.
    StartJvs(c.ini);
    Exchange a;
    a.Build(1, 2, 2, 2);
    a.Finish();
    EXPECT_EQ(a.Run(), c.first);
    Exchange b;
    b.Build(1, 2, 2, 2);
    b.Finish();
    EXPECT_EQ(b.Run(), c.second);
  }
}

TEST_F(BoardTest, RequestsMustBeStartedAndFinished) {
  StartJvs("");
  Exchange x;
  int state = 0;
  ASSERT_EQ(amJvspRequestStart(x.request, 1), 0);
  EXPECT_EQ(amJvsUpdate(x.reply, x.status, x.request, &state), kAmJvsErrParam);
  EXPECT_EQ(state, kAmJvsErrParam);
  ASSERT_EQ(amJvspRequestFinish(x.request), 0);
  // Finishing closes the request: no command can be added and it cannot be finished twice.
  EXPECT_EQ(amJvspAddCoinInput(x.request, 2), kAmJvsErrParam);
  EXPECT_EQ(amJvspRequestFinish(x.request), kAmJvsErrParam);
  // A request too long for one packet is refused.
  ASSERT_EQ(amJvspRequestStart(x.request, 1), 0);
  int r = 0;
  // Stops at the first refusal; the limit of 200 only keeps the loop finite if none comes.
  for (int i = 0; i < 200 && r == 0; ++i) r = amJvspAddCoinDecrease(x.request, 1, 1);
  EXPECT_EQ(r, kAmJvsErrOverflow);
}

TEST_F(BoardTest, CoinsCountAndTheDecreaseCommandTakesThemBack) {
  StartJvs("");
  board::PanelState s;
  // A coin counts when its switch goes from off to on. Each round holds it for two frames and
  // releases it for one, so three rounds make three coins, not six.
  for (int i = 0; i < 3; ++i) {
    s.coin[0] = true;
    board::OverridePanel(&s);
    board::BeginFrame();
    board::BeginFrame();  // held: still one coin
    s.coin[0] = false;
    board::OverridePanel(&s);
    board::BeginFrame();
  }
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 3);
  EXPECT_EQ(board::JvsCoinCounter(1, 2), 0);
  Exchange x;
  // No switches are requested, and the coin read goes in ahead of the decrease. Commands run in
  // packet order, so the reply says 3 while the counter ends at 3 - 2 = 1.
  x.Build(1, 0, 0, 2);
  ASSERT_EQ(amJvspAddCoinDecrease(x.request, 1, 2), 0);
  x.Finish();
  ASSERT_EQ(x.Run(), std::vector<int>({0}));
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 1);
  uint16_t v = 0;
  // The counters were read before the decrease in the same packet.
  EXPECT_EQ(amJvspAckCoinInput(x.reply, x.status, 1, &v), 0);
  EXPECT_EQ(v, 3);
}

TEST_F(BoardTest, StoresKeepTheirBytesInTheBoardFolder) {
  Configure("");
  uint8_t b[4] = {};
  EXPECT_EQ(amEepromRead(0, b, 4), kAmEepromNotStarted);
  ASSERT_EQ(amEepromInit(), 0);
  ASSERT_EQ(amSramInit(), 0);
  EXPECT_EQ(amEepromRead(kAmEepromSize - 4, b, 4), 0);
  EXPECT_EQ(b[0], 0xFF);  // erased
  EXPECT_EQ(amSramRead(0, b, 4), 0);
  EXPECT_EQ(b[0], 0x00);
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(amEepromWrite(0x1000, data, 4), 0);
  EXPECT_EQ(amSramWrite(0x4000, data, 4), 0);
  // Only two of the four bytes would fit, and the write is refused as a whole.
  EXPECT_EQ(amEepromWrite(kAmEepromSize - 2, data, 4), kAmEepromBadArgument);
  // In 32 bits this offset plus 4 wraps round to 3, so a range check on the plain sum would let it
  // through.
  EXPECT_EQ(amSramRead(0xFFFFFFFFu, b, 4), kAmSramBadArgument);
  // The file has the full size of the store although only four bytes were written.
  EXPECT_EQ(testsupport::ReadFile(dir_ / "eeprom.bin").size(), kAmEepromSize);
  EXPECT_EQ(testsupport::ReadFile(dir_ / "sram.bin").size(), kAmSramSize);
  EXPECT_EQ(amEepromExit(), 0);
  EXPECT_EQ(amSramExit(), 0);

  // Starting again after the exit shows that the data comes back from the file.
  ASSERT_EQ(amEepromInit(), 0);
  EXPECT_EQ(amEepromRead(0x1000, b, 4), 0);
  EXPECT_EQ(std::memcmp(b, data, 4), 0);
  amEepromExit();
  // A short file fills what it has; the rest reads as erased.
  testsupport::WriteFile(dir_ / "sram.bin", std::string("\x09\x08", 2));
  ASSERT_EQ(amSramInit(), 0);
  EXPECT_EQ(amSramRead(0, b, 4), 0);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b[1], 8);
  EXPECT_EQ(b[2], 0);
  amSramExit();
}

TEST_F(BoardTest, AFailedStoreWriteKeepsTheOldContents) {
  // The board folder is a file: nothing can be written there.
  testsupport::WriteFile(dir_ / "notadir", "x");
  board::LoadConfigText(dir_ / "notadir", "");
  board::ResetBoard();
  // Starting works even though the folder cannot hold a file; the trouble appears only at the
  // first write.
  ASSERT_EQ(amSramInit(), 0);
  const uint8_t data[2] = {5, 6};
  EXPECT_EQ(amSramWrite(0, data, 2), kAmSramWriteFailed);
  uint8_t b[2] = {1, 1};
  EXPECT_EQ(amSramRead(0, b, 2), 0);
  // The refused bytes must not stay in memory either: the read gives the old 0, not 5. The buffer
  // begins as ones to show that the read did fill it.
  EXPECT_EQ(b[0], 0);
  amSramExit();
}

TEST_F(BoardTest, MasterHandOverGoesToItsLog) {
  Configure("[Master]\nStartCount=4\n");
  EXPECT_EQ(amMasterExitA(1, nullptr), kAmMasterNotStarted);
  ASSERT_EQ(amMasterInit(), 0);
  int count = 0;
  EXPECT_EQ(amMasterGetFirstApplicationStart(&count, 0), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(amMasterExitA(1, "ERROR 0090\nHigh CPU Temperature"), 0);
  // The library is started again before the second hand-over, and the log then holds both entries,
  // so entries are appended.
  ASSERT_EQ(amMasterInit(), 0);
  EXPECT_EQ(amMasterExitA(3, nullptr), 0);
  // An entry is the process number, the message if there is one, and an empty line. A null message
  // adds no line of its own.
  EXPECT_EQ(testsupport::ReadFile(dir_ / "master.log"),
            "next-process 1\nERROR 0090\nHigh CPU Temperature\n\nnext-process 3\n\n");
}

TEST_F(BoardTest, PushSwitchReadsAreRequestedAndAnswered) {
  Configure("[Dipsw]\nValue=0x35\n");
  ASSERT_EQ(amDipswInit(), 0);
  uint8_t v = 0;
  EXPECT_EQ(amDipswGetData(&v), 0);
  EXPECT_EQ(v, 0x35);
  board::PanelState s;
  s.service = true;
  board::OverridePanel(&s);
  board::BeginFrame();
  EXPECT_EQ(amDipswResponseGetPushsw(&v, 0), kAmDipswNoRequest);
  EXPECT_EQ(amDipswRequestGetPushsw(), 0);
  // One request can be open at a time. The response uses it up, so a second response finds no
  // request.
  EXPECT_EQ(amDipswRequestGetPushsw(), kAmDipswBusy);
  EXPECT_EQ(amDipswResponseGetPushsw(&v, 0), 0);
  EXPECT_EQ(v, kAmPushswService);
  EXPECT_EQ(amDipswResponseGetPushsw(&v, 0), kAmDipswNoRequest);
  EXPECT_EQ(amDipswExit(), 0);
  EXPECT_EQ(amDipswGetData(&v), kAmDipswNotStarted);
}

TEST_F(BoardTest, MonitorThresholdsAndOverTemperature) {
  Configure("[Monitor]\nTemperature=72\n");
  ASSERT_EQ(amHmInit(), 0);
  EXPECT_EQ(amHmUpdate(0), kAmHmNotEnabled);
  // The first threshold must lie above the second, so 70 and 75 are refused and 75 and 70
  // accepted.
  EXPECT_EQ(amHmSetThreshold(70, 75), kAmHmBadThreshold);
  EXPECT_EQ(amHmSetThreshold(75, 70), 0);
  ASSERT_EQ(amHmSetEnable(), 0);
  EXPECT_EQ(amHmUpdate(0), 0);
  // At 72 degrees the limit of 75 was not reached, but 71 is. The new limit counts from the next
  // update, without enabling the monitor again.
  EXPECT_EQ(amHmSetThreshold(71, 70), 0);
  EXPECT_EQ(amHmUpdate(0), kAmHmOverTemperature);
  uint8_t fans[8] = {};
  EXPECT_EQ(amHmGetFanSpeed(fans), 0);
  // The speed is stored low byte first: 3000 is 0x0BB8, so fans[0] is 0xB8 and fans[1] is 0x0B.
  EXPECT_EQ(fans[0] | fans[1] << 8, 3000);
  EXPECT_EQ(amHmExit(), 0);
}

TEST(SysData, ResolutionTableAndRecords) {
  const int expected[8][2] = {{640, 480},  {640, 480},   {1024, 600}, {1024, 768},
                              {1280, 720}, {1280, 1024}, {1360, 768}, {1920, 1080}};
  for (int i = 0; i < 8; ++i) {
    int w = 0, h = 0;
    EXPECT_EQ(amSysDataGetResolution(i, &w, &h), 0);
    EXPECT_EQ(w, expected[i][0]);
    EXPECT_EQ(h, expected[i][1]);
  }
  int w = 1, h = 1;
  EXPECT_EQ(amSysDataGetResolution(8, &w, &h), kAmSysDataBadArgument);
  // A bad index leaves the outputs untouched.
  EXPECT_EQ(w, 1);

  AmBackupRecordDesc d;
  // Number 6 has no record, which is why the loop below skips descriptors that fail.
  EXPECT_EQ(amSysDataGetRecordDesc(6, &d), kAmSysDataBadArgument);
  ASSERT_EQ(amSysDataGetRecordDesc(7, &d), 0);
  EXPECT_EQ(d.copy[0].device, 2);
  EXPECT_EQ(d.copy[0].size, 512);
  EXPECT_EQ(d.copy[1].address, d.copy[0].address + 512);
  ASSERT_EQ(amSysDataGetRecordDesc(4, &d), 0);
  EXPECT_EQ(d.copy[0].size, 16);
  EXPECT_EQ(d.copy[0].device, 0);
  // No record overlaps another or reaches the game areas.
  std::vector<std::pair<int, int>> spans[4];
  for (int r = 0; r < kAmSysDataRecordCount; ++r) {
    if (amSysDataGetRecordDesc(r, &d) != 0) continue;
    for (auto& c : d.copy) {
      // Spans are half open: two are apart when one ends at or before the start of the other.
      // Spans are kept per device, and the copies of one record are compared with each other as
      // well.
      for (auto& s : spans[c.device]) EXPECT_TRUE(c.address + c.size <= s.first || s.second <= c.address) << r;
      spans[c.device].push_back({c.address, c.address + c.size});
      EXPECT_LE(c.address + c.size, c.device == 0 ? 0x1000 : 0x4000);
    }
  }
  uint8_t rec[32];
  board::LoadConfigText("/nonexistent", "[SysData]\nRegion=8\n");
  ASSERT_EQ(amSysDataGetDefaultRecord(0, rec, 32), 0);
  EXPECT_EQ(rec[12], 8);
  // This test has no fixture to clean up after it, so it puts the default settings back itself.
  board::LoadConfigText("/nonexistent", "");
}

TEST(InputScript, LinesCommentsAndDurations) {
  std::string errors;
  auto events = board::ParseInputScript(
      "# a demo\n"
      "120 P1_COIN\n"
      "180 P1_START+P2_B5 2   # two frames\n"
      "  \n"
      "x P1_UP\n"
      "10 P3_UP\n"
      "10 P1_UP 0\n"
      "10 P1_UP 2 3\n"
      "200 TEST 4\n"
      "7\n",
      &errors);
  // The lines for frames 120, 180 and 200 are valid. The five others fail for a bad frame, an
  // unknown name, a zero duration, an extra field and a missing input, and each adds one line to
  // errors.
  ASSERT_EQ(events.size(), 3u);
  int lines = 0;
  for (char ch : errors) lines += ch == '\n';
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(board::ScriptInputsAt(events, 119), 0u);
  // Inputs are a 64-bit set with one bit per input id, hence the 1ull in the shift.
  EXPECT_EQ(board::ScriptInputsAt(events, 120), 1ull << board::InputIdFromName("P1_COIN"));
  EXPECT_EQ(board::ScriptInputsAt(events, 121), 0u);
  uint64_t both = (1ull << board::InputIdFromName("P1_START")) | (1ull << board::InputIdFromName("P2_B5"));
  // A duration of 2 from frame 180 covers 180 and 181; the end frame 182 is already released.
  // Without a duration an input lasts one frame.
  EXPECT_EQ(board::ScriptInputsAt(events, 181), both);
  EXPECT_EQ(board::ScriptInputsAt(events, 182), 0u);
  // Frame 203 is the last of the four that start at 200.
  board::PanelState s = board::PanelFromInputs(board::ScriptInputsAt(events, 203));
  EXPECT_TRUE(s.test);
  s = board::PanelFromInputs(both);
  EXPECT_EQ(s.word[0], 0x8000);
  EXPECT_EQ(s.word[1], 0x0020);
}

TEST(InputScript, NamesOfEveryInput) {
  for (int id = 0; id < board::kInputCount; ++id) {
    EXPECT_EQ(board::InputIdFromName(board::InputName(id)), id);
  }
  EXPECT_STREQ(board::InputName(0), "P1_UP");
  // Ids run player by player, so adding kPlayerInputs to a first player's id gives the same input
  // of the second.
  EXPECT_STREQ(board::InputName(board::kPlayerInputs + board::kInCoin), "P2_COIN");
  // Names are matched by exact case, and an unknown one gives -1, so callers must check before
  // using the result as a shift count.
  EXPECT_EQ(board::InputIdFromName("p1_up"), -1);
}

}  // namespace
