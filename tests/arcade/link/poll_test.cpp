// Per-frame polling: switch words, node requirements and loss, requests in flight,
// the hardware monitor and the push switches.
#include <gtest/gtest.h>

#include "board/am_credit.h"
#include "board/am_hm.h"
#include "board/am_jvs.h"
#include "link_fixture.h"

namespace {

constexpr uint16_t kStart = 0x8000, kService = 0x4000, kUp = 0x2000, kB1 = 0x0200, kB2 = 0x0100,
                   kB3 = 0x0080, kB5 = 0x0020;

TEST_F(LinkTest, SwitchBytesPerPlayerFollowTheNodesSwitchCount) {
  struct Case {
    int switches, bytes;
    uint16_t held, word;
  } cases[] = {
      // 8 switches: one byte comes back and the low half of the word is zero.
      {8, 1, 0xFFFF, 0xFF00},
      {13, 2, 0xFFFF, 0xFFF8},
      {16, 2, 0xFFFF, 0xFFFF},
      // More than 16 switches ask for more bytes; the word takes the first two.
      {24, 3, 0xFFFF, 0xFFFF},
      {13, 2, kStart | kB3, kStart | kB3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    Start("[JvsNode]\nSwitches=" + std::to_string(c.switches) + "\n");
    ASSERT_NE(ctx_->playerNode[0], nullptr);
    EXPECT_EQ(JvsBytesPerPlayer(ctx_->playerNode[0]), c.bytes);
    Hold(c.held, c.held);
    Frame();
    EXPECT_EQ(ctx_->panel[0].current, c.word);
    EXPECT_EQ(ctx_->panel[1].current, c.word);
    EXPECT_EQ(ctx_->panel[0].on, c.word);
    EXPECT_EQ(ctx_->errorFlag, 0);
  }
}

TEST_F(LinkTest, AnEightSwitchWordNeverKeepsAStaleLowByte) {
  Start("[JvsNode]\nSwitches=8\n");
  JvsNode* node = ctx_->playerNode[0];
  node->playerSwitches[0].current = 0x00FF;  // left over from anything before
  Hold(kStart);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, kStart);
  EXPECT_EQ(ctx_->panel[0].off, 0x00FF);
}

TEST_F(LinkTest, EdgesOfTheSwitchWords) {
  Start("");
  Hold(kUp | kB1);
  Frame();
  Hold(kUp | kB2);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, kUp | kB2);
  EXPECT_EQ(ctx_->panel[0].previous, kUp | kB1);
  EXPECT_EQ(ctx_->panel[0].on, kB2);
  EXPECT_EQ(ctx_->panel[0].off, kB1);
}

TEST_F(LinkTest, OneNodeWithTwoPlayersOrTwoNodesFillBothPlayers) {
  Start("");
  Hold(kB1, kB5);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, kB1);
  EXPECT_EQ(ctx_->panel[1].current, kB5);

  // With two nodes player 2 is the first player of the second node.
  Start("[Jvs]\nNodes=2\n");
  ASSERT_NE(ctx_->playerNode[1], nullptr);
  Hold(kB1, kB5 | kService);
  Frame();
  EXPECT_EQ(ctx_->panel[0].current, kB1);
  EXPECT_EQ(ctx_->panel[1].current, kB5 | kService);
  EXPECT_EQ(ctx_->playerNode[1]->playerSwitches[0].current, kB5 | kService);
}

TEST_F(LinkTest, ANodeBelowTheGamesNeedsRaises6402OutsideTestMode) {
  const char* cases[] = {"Players=1", "Switches=7", "Coins=0"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    Start(std::string("[JvsNode]\n") + c + "\n");
    Frame();
    EXPECT_EQ(ctx_->errorFlag, 1);
    EXPECT_EQ(ctx_->errorCode, kErrorJvsPlan);
    Start(std::string("[JvsNode]\n") + c + "\n", 1);
    Frame();
    EXPECT_EQ(ctx_->errorFlag, 0);
  }
}

TEST_F(LinkTest, NoNodeRaises6401) {
  Start("[Jvs]\nNodes=0\n");
  EXPECT_EQ(ctx_->nodeCount, 0);
  Frame();
  EXPECT_EQ(ctx_->errorCode, kErrorNoJvsNode);
  EXPECT_EQ(ctx_->errorFlag, 1);
}

TEST_F(LinkTest, ANodeIsLostAfterMoreThan16ExchangesThatNeverComplete) {
  struct Case {
    const char* name;
    const char* ini;
  } cases[] = {
      // The node goes silent and every exchange stays running.
      {"running", "[JvsNode]\nLoseAfter=3\nTimeoutCalls=0\n"},
      // The node goes silent and every exchange times out on its first call.
      {"failing", "[JvsNode]\nLoseAfter=3\nTimeoutCalls=1\n"},
      // Every exchange runs three calls and then fails.
      {"slow failing", "[JvsNode]\nLoseAfter=3\nTimeoutCalls=3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int testMode = 0; testMode < 2; ++testMode) {
      Start(c.ini, testMode);
      Hold(kB1);
      for (int i = 0; i < 3; ++i) Frame();
      EXPECT_EQ(ctx_->panel[0].current, kB1);
      for (int i = 1; i <= 16; ++i) Frame();
      EXPECT_EQ(ctx_->playerNode[0]->failures, 16);
      EXPECT_EQ(ctx_->errorFlag, 0);
      Frame();  // the 17th call without a decoded reply
      EXPECT_EQ(ctx_->playerNode[0]->failures, 17);
      if (testMode) {
        EXPECT_EQ(ctx_->errorFlag, 0);
      } else {
        EXPECT_EQ(ctx_->errorFlag, 1);
        EXPECT_EQ(ctx_->errorCode, kErrorNoJvsNode);
      }
      // A lost node keeps its last word, edges cleared.
      EXPECT_EQ(ctx_->panel[0].current, kB1);
      EXPECT_EQ(ctx_->panel[0].on, 0);
    }
  }
}

TEST_F(LinkTest, ALostNodeCountsAgainOnItsFirstReply) {
  Start("[JvsNode]\nLoseAfter=0\nLostFor=20\nTimeoutCalls=1\n", 1);
  Hold(kB2);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(ctx_->playerNode[0]->failures, 20);
  EXPECT_EQ(ctx_->panel[0].current, 0);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->failures, 0);
  EXPECT_EQ(ctx_->panel[0].current, kB2);
}

TEST_F(LinkTest, ARequestInFlightIsNeitherRestartedNorOverwritten) {
  // Each exchange runs two more calls before its reply.
  Start("[JvsNode]\nLatency=2\n");
  Hold(kB1);
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(board::JvsExchanges(1), 3);
  EXPECT_EQ(ctx_->panel[0].current, kB1);
  EXPECT_EQ(ctx_->errorFlag, 0);
  // The replies come every third frame; the frames between clear the edges.
  EXPECT_EQ(ctx_->playerNode[0]->lastResult, 0);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->lastResult, kAmJvsRunning);
  EXPECT_EQ(ctx_->playerNode[0]->sent, 1);
  // A node that stays silent sees one exchange only, however many frames pass.
  Start("[JvsNode]\nLoseAfter=0\nTimeoutCalls=0\n", 1);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(board::JvsExchanges(1), 1);
}

TEST_F(LinkTest, FailedExchangesCountAndADecodedReplyResetsThem) {
  Start("[JvsNode]\nFailEvery=2\n");
  Hold(kB3);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->failures, 0);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->failures, 1);
  EXPECT_EQ(ctx_->playerNode[0]->lastFailure, kAmJvsErrChecksum);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->failures, 0);
  EXPECT_EQ(ctx_->panel[0].current, kB3);
}

TEST_F(LinkTest, CoinCountersArriveWithTheReplies) {
  Start("");
  board::PanelState s;
  s.coin[0] = true;
  board::OverridePanel(&s);
  Frame();
  s.coin[0] = false;
  s.coin[1] = true;
  board::OverridePanel(&s);
  Frame();
  JvsNode* node = ctx_->playerNode[0];
  EXPECT_EQ(node->coins[0], 1);
  EXPECT_EQ(node->coins[1], 1);
  EXPECT_EQ(node->coinsReceived, 1);
  EXPECT_EQ(FeedNodeCoins(0, 1, node), 0);
  EXPECT_EQ(FeedNodeCoins(0, 2, nullptr), -1);
}

TEST_F(LinkTest, CautionLatchRaises90OnTheFirstFrame) {
  Start("[Monitor]\nCaution=1\n");
  EXPECT_EQ(ctx_->hardwareMonitor.caution, 1);
  EXPECT_EQ(ctx_->hardwareMonitor.enabled, 1);
  Frame();
  EXPECT_EQ(ctx_->errorCode, kErrorHighTemperature);
  EXPECT_EQ(ctx_->errorFlag, 1);
  // The board's latch was cleared at start-up; the game's copy stays set.
  int latch = 1;
  EXPECT_EQ(amHmGetCautionFlag(&latch), 0);
  EXPECT_EQ(latch, 0);
  Frame();
  EXPECT_EQ(ctx_->errorCode, kErrorHighTemperature);
}

TEST_F(LinkTest, OverTemperatureRaises91AlsoInTestMode) {
  Start("[Monitor]\nTemperature=80\n", 1);
  Frame();
  EXPECT_EQ(ctx_->hardwareMonitor.overTemperature, 1);
  EXPECT_EQ(ctx_->errorCode, kErrorTooHighTemperature);
  EXPECT_STREQ(ArcadeFirstError(), "Warning HwMonitor m_bOverErrorTemp \n");
}

TEST_F(LinkTest, TheMonitorIsDisabledAtExit) {
  Start("");
  Stop();
  auto calls = CallsWith("amHmSetDisable");
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LinkTest, PushSwitchesRefreshEverySecondUpdate) {
  Start("");
  Hold(0, 0, true);
  Frame();  // no request was waiting: one starts
  EXPECT_EQ(ctx_->switches.push[kSwCurrent], 0);
  EXPECT_EQ(ctx_->testMode, 0);
  Frame();
  EXPECT_EQ(ctx_->switches.push[kSwCurrent], 1);
  EXPECT_EQ(ctx_->switches.push[kSwOn], 1);
  EXPECT_EQ(ctx_->testMode, 1);
}

TEST_F(LinkTest, ATestRequestOutsideTestModeEntersIt) {
  Start("");
  ctx_->testRequest = 1;
  ArcadeUpdate(ctx_);
  EXPECT_EQ(ctx_->testMode, 1);
  EXPECT_EQ(ctx_->testRequest, 0);
}

}  // namespace

namespace {

TEST_F(LinkTest, NodeCoinsReachTheCreditLibrary) {
  Start("");
  board::PanelState s;
  s.coin[1] = true;
  s.word[1] = kService;
  board::OverridePanel(&s);
  Frame();
  uint16_t counters[2] = {};
  int service = 0;
  ASSERT_TRUE(board::CreditLastNodeCoins(1, counters, &service));
  EXPECT_EQ(counters[0], 0);
  EXPECT_EQ(counters[1], 1);
  EXPECT_EQ(service, 0x20);
  EXPECT_FALSE(board::CreditLastNodeCoins(2, counters, &service));
  // In test mode the counters reach it as 0x8000 and no service bits.
  Start("", 1);
  board::OverridePanel(&s);
  Frame();
  ASSERT_TRUE(board::CreditLastNodeCoins(1, counters, &service));
  EXPECT_EQ(counters[0], 0x8000);
  EXPECT_EQ(counters[1], 0x8000);
  EXPECT_EQ(service, 0);
}

TEST_F(LinkTest, DecrementEventsGoToTheirNodeWithTheNextRequest) {
  Start("");
  board::PanelState s;
  for (int i = 0; i < 3; ++i) {
    s.coin[0] = i % 2 == 0;
    board::OverridePanel(&s);
    Frame();
  }
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 2);
  board::QueueCreditDecrement(1, 1, 1);
  Frame();  // the update of this frame takes the event
  EXPECT_EQ(ctx_->playerNode[0]->decrementPending, 1);
  Frame();  // the next request carries it
  EXPECT_EQ(ctx_->playerNode[0]->decrementPending, 0);
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 1);
  // An event for node 2 without a second player node is dropped.
  board::QueueCreditDecrement(2, 1, 1);
  Frame();
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->decrementPending, 0);
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 1);
}

TEST_F(LinkTest, TheIoBoardsTestInputIsTheSystemSwitchTestBit) {
  Start("");
  board::PanelState s;
  s.ioTest = true;
  board::OverridePanel(&s);
  Frame();
  EXPECT_EQ(ctx_->playerNode[0]->system[kSwCurrent], 0x80);
  EXPECT_EQ(ctx_->playerNode[0]->system[kSwOn], 0x80);
}

}  // namespace
