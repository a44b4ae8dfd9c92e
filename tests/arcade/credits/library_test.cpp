// The credit library on its own: coins into credits, prices, texts, events and
// the counting rules for the I/O boards' coin counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/am_credit.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "formats/backup_writer.h"
#include "support/test_env.h"

namespace {

class CreditLibrary : public ::testing::Test {
 protected:
  void TearDown() override {
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
  }
  // Starts the library with `ini` ([Credit] keys), per-player or shared credits and
  // a ceiling, one node with both chutes (slots 1 and 2).
  void Start(const std::string& ini = "", bool perPlayer = true, int ceiling = 9) {
    board::LoadConfigText(dir_.path(), ini);
    board::ResetBoard();
    config_[0] = perPlayer ? 1 : 0;
    ASSERT_EQ(amCreditInit(config_, state_, counters_, ceiling, 9, 2), 0);
    ASSERT_EQ(amCreditSetCoinChute(32, 0), 0);
  }
  // The node reports its two coin counters (and service bits).
  void Report(uint16_t slot1, uint16_t slot2 = 0, int service = 0, int node = 1) {
    uint16_t c[2] = {slot1, slot2};
    ASSERT_EQ(amCreditSetNodeCoins(node, 2, c, service), 0);
  }
  int Counter(int index) {
    uint8_t area[32];
    amCreditCopyCounters(area);
    std::vector<uint8_t> v(area, area + 32);
    return static_cast<int32_t>(testsupport::Get32(v, 4 * static_cast<size_t>(index)));
  }
  std::string Text(int player) {
    const char* t = amCreditGetText(player);
    return t ? t : "(none)";
  }
  int Credits(int player) {
    uint8_t s[16];
    amCreditCopyState(s);
    return s[2 * player];
  }

  testsupport::TempDir dir_;
  uint8_t config_[8] = {};
  uint8_t state_[16] = {};
  uint8_t counters_[32] = {};
};

enum { kCoin1, kCoin2, kCoin3, kCoin4, kTotalCoins, kCoinCredits, kServiceCredits, kTotalCredits };

TEST_F(CreditLibrary, CoinsBecomeCreditsUpToTheCeiling) {
  struct Case {
    const char* ini;
    int ceiling, coins;
    const char* text;
    int credits, coinCredits;
  } cases[] = {
      {"", 9, 3, "3", 3, 3},
      {"[Credit]\nCoinsPerCredit=2\n", 9, 3, "1 1/2", 1, 1},
      {"[Credit]\nCoinsPerCredit=3\n", 9, 2, "0 2/3", 0, 0},
      {"[Credit]\nCoinsPerCredit=12\n", 9, 10, "1 1/9", 1, 1},  // above the region's largest setting
      {"", 9, 12, "9", 9, 9},                                    // coins past the ceiling give nothing
      {"[Credit]\nCoinsPerCredit=2\n", 9, 21, "9", 9, 9},        // and keep no coin part
      {"", 24, 12, "12", 12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + " coins " + std::to_string(c.coins));
    Start(c.ini, true, c.ceiling);
    for (int i = 1; i <= c.coins; ++i) Report(static_cast<uint16_t>(i));
    EXPECT_EQ(Text(0), c.text);
    EXPECT_EQ(Text(1), "0");
    EXPECT_EQ(Credits(0), c.credits);
    EXPECT_EQ(Counter(kCoin1), c.coins);
    EXPECT_EQ(Counter(kTotalCoins), c.coins);
    EXPECT_EQ(Counter(kCoinCredits), c.coinCredits);
    EXPECT_EQ(Counter(kTotalCredits), c.coinCredits);
  }
}

TEST_F(CreditLibrary, ChutesFeedTheirPlayerOrTheSharedCount) {
  Start();
  Report(0, 2);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Credits(1), 2);
  EXPECT_EQ(Counter(kCoin2), 2);
  EXPECT_EQ(amCreditCheck(0, 0), 0);
  EXPECT_EQ(amCreditCheck(1, 0), 2);
  Start("", false);
  Report(1, 2);
  EXPECT_EQ(Credits(0), 3);
  EXPECT_EQ(Credits(1), 0);
  EXPECT_EQ(Text(0), "3");
  EXPECT_EQ(Text(1), "3");
  EXPECT_EQ(amCreditCheck(1, 0), 2);
  EXPECT_EQ(amCreditPay(1, 0), 1);
  EXPECT_EQ(Text(0), "2");
  // Two nodes: chute 2 is slot 1 of node 2.
  Start();
  ASSERT_EQ(amCreditSetCoinChute(16, 17), 0);
  Report(0, 5, 0, 1);  // slot 2 of node 1 is no chute now
  Report(1, 0, 0, 2);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Credits(1), 1);
}

TEST_F(CreditLibrary, ChecksAndPaymentsUseThePrices) {
  Start("[Credit]\nStartPrice=2\nContinuePrice=1\nCoinsPerCredit=2\n");
  EXPECT_EQ(amCreditCheck(0, 0), 0);
  Report(1);  // half a credit
  EXPECT_EQ(amCreditCheck(0, 0), 1);
  EXPECT_EQ(amCreditCheck(0, 1), 1);
  Report(2);  // one credit
  EXPECT_EQ(amCreditCheck(0, 0), 1);
  EXPECT_EQ(amCreditCheck(0, 1), 2);
  EXPECT_EQ(amCreditPay(0, 0), 0);
  EXPECT_EQ(Credits(0), 1);
  EXPECT_EQ(amCreditPay(0, 1), 1);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(amCreditCheck(0, 1), 0);
  EXPECT_EQ(amCreditCheck(2, 0), kAmCreditBadArgument);
  // Free play: always enough, nothing taken, no text.
  Start("[Credit]\nFreePlay=1\n");
  Report(1);
  EXPECT_EQ(amCreditCheck(0, 0), 2);
  EXPECT_EQ(amCreditCheck(1, 1), 2);
  EXPECT_EQ(amCreditPay(1, 0), 1);
  EXPECT_EQ(Credits(0), 1);
  EXPECT_EQ(amCreditGetText(0), nullptr);
  EXPECT_EQ(Counter(kCoin1), 1);  // coins are still booked
}

TEST_F(CreditLibrary, CounterRules) {
  // From a fresh state every coin on the counter counts; a counter that falls
  // means the board restarted, its whole count is new.
  Start();
  Report(3);
  EXPECT_EQ(Credits(0), 3);
  Report(3);
  EXPECT_EQ(Credits(0), 3);
  Report(1);
  EXPECT_EQ(Credits(0), 4);
  // The test mode's marked counters are not counted; the next real value is taken
  // as it stands.
  Report(0x8000, 0x8000);
  Report(0x8000, 0x8000);
  Report(5);
  EXPECT_EQ(Credits(0), 4);
  Report(6);
  EXPECT_EQ(Credits(0), 5);
  // The state restores credits and the counters as last taken.
  uint8_t saved[16];
  ASSERT_EQ(amCreditCopyState(saved), 0);
  EXPECT_EQ(amCreditIsStateChanged(), 1);
  EXPECT_EQ(amCreditIsStateChanged(), 0);  // the question clears the mark
  std::memcpy(state_, saved, 16);
  ASSERT_EQ(amCreditCopyCounters(counters_), 0);
  ASSERT_EQ(amCreditInit(config_, state_, counters_, 9, 9, 2), 0);
  ASSERT_EQ(amCreditSetCoinChute(32, 0), 0);
  EXPECT_EQ(Credits(0), 5);
  EXPECT_EQ(Counter(kCoin1), 5);
  Report(6);  // the same board: nothing new
  EXPECT_EQ(Credits(0), 5);
  Report(7);
  EXPECT_EQ(Credits(0), 6);
  Report(2);  // restarted meanwhile with two coins
  EXPECT_EQ(Credits(0), 8);
}

TEST_F(CreditLibrary, ALargeCountIsTakenOffTheBoardWithoutLosingCoins) {
  Start("[Credit]\nDecrementAt=16\n", true, 24);
  EXPECT_EQ(amCreditGetDecrementEvent(), nullptr);
  for (int i = 1; i <= 16; ++i) Report(static_cast<uint16_t>(i));
  const AmCreditDecrementEvent* e = amCreditGetDecrementEvent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->valid, 1);
  EXPECT_EQ(e->node, 1);
  EXPECT_EQ(e->slot, 1);
  EXPECT_EQ(e->amount, 16);
  EXPECT_EQ(amCreditGetDecrementEvent(), nullptr);
  Report(18);  // two more coins before the node took the decrement
  EXPECT_EQ(Credits(0), 18);
  Report(3);  // 18 - 16 + one more coin at the same time
  EXPECT_EQ(Credits(0), 19);
  Report(3);
  EXPECT_EQ(Credits(0), 19);
  // A hook event goes first.
  board::QueueCreditDecrement(2, 1, 5);
  e = amCreditGetDecrementEvent();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->node, 2);
  EXPECT_EQ(e->amount, 5);
}

TEST_F(CreditLibrary, ServiceCreditsAndCoinEvents) {
  Start();
  Report(0, 0, 0x20);  // player 2's service button goes down
  Report(0, 0, 0x20);  // held: nothing more
  Report(0, 0, 0);
  Report(0, 0, 0x30);
  EXPECT_EQ(Credits(0), 1);
  EXPECT_EQ(Credits(1), 2);
  ASSERT_EQ(amCreditSetServiceInput(16), 0);  // the board's SERVICE switch: player 1
  ASSERT_EQ(amCreditSetServiceInput(16), 0);
  ASSERT_EQ(amCreditSetServiceInput(0), 0);
  EXPECT_EQ(Credits(0), 2);
  EXPECT_EQ(Counter(kServiceCredits), 4);
  EXPECT_EQ(Counter(kTotalCredits), 4);
  EXPECT_EQ(Counter(kTotalCoins), 0);
  Report(2, 1);
  const int expected[] = {2, 1, 2, 1, 1, 1, 2, 0};
  for (int want : expected) EXPECT_EQ(amCreditGetCoinEvent(), want);
  // At most 16 wait.
  for (int i = 1; i <= 20; ++i) Report(static_cast<uint16_t>(2 + i), 1);
  int events = 0;
  while (amCreditGetCoinEvent() > 0) ++events;
  EXPECT_EQ(events, 16);
}

TEST_F(CreditLibrary, TheBookkeepingClearKeepsTheBoardsCounters) {
  Start();
  Report(4, 2);
  amCreditIsStateChanged();
  amCreditIsCounterChanged();
  ASSERT_EQ(amCreditClearBookkeeping(), 0);
  EXPECT_EQ(amCreditIsStateChanged(), 1);
  EXPECT_EQ(amCreditIsCounterChanged(), 1);
  EXPECT_EQ(amCreditIsCounterChanged(), 0);
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Credits(1), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Counter(i), 0) << i;
  Report(4, 2);  // the boards still show their coins: not counted again
  EXPECT_EQ(Credits(0), 0);
  EXPECT_EQ(Counter(kTotalCoins), 0);
}

TEST_F(CreditLibrary, NothingAnswersBeforeTheStart) {
  board::LoadConfigText(dir_.path(), "");
  board::ResetBoard();
  uint16_t c[2] = {1, 1};
  uint8_t area[32];
  EXPECT_EQ(amCreditSetNodeCoins(1, 2, c, 0), kAmCreditNotStarted);
  EXPECT_EQ(amCreditSetServiceInput(16), kAmCreditNotStarted);
  EXPECT_EQ(amCreditSetCoinChute(32, 0), kAmCreditNotStarted);
  EXPECT_EQ(amCreditCheck(0, 0), kAmCreditNotStarted);
  EXPECT_EQ(amCreditPay(0, 0), kAmCreditNotStarted);
  EXPECT_EQ(amCreditGetText(0), nullptr);
  EXPECT_EQ(amCreditGetCoinEvent(), kAmCreditNotStarted);
  EXPECT_EQ(amCreditCopyState(area), kAmCreditNotStarted);
  EXPECT_EQ(amCreditCopyCounters(area), kAmCreditNotStarted);
  EXPECT_EQ(amCreditIsStateChanged(), 0);
  EXPECT_EQ(amCreditClearBookkeeping(), kAmCreditNotStarted);
  EXPECT_EQ(amCreditGetDecrementEvent(), nullptr);
  EXPECT_EQ(amCreditExit(), kAmCreditNotStarted);
  board::LoadConfigText(dir_.path(), "[Credit]\nInitResult=-9\n");
  EXPECT_EQ(amCreditInit(nullptr, nullptr, nullptr, 9, 9, 2), -9);
  EXPECT_EQ(amCreditCheck(0, 0), kAmCreditNotStarted);
}

}  // namespace
