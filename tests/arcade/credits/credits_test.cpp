// The game's credit loop on a simulated board: credits from coins, the start and
// continue rules, payment, the booking of finished games, the coin sound and the
// credit texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Dxtools/DirectSoundApp.h"
#include "_SrcOld/soundproc.h"
#include "arcade/CreditServices.h"
#include "arcade/backup/board_fixture.h"
#include "battle/GameMode.h"
#include "board/am_credit.h"
#include "board/am_jvs.h"
#include "host/clock.h"

namespace {

// The two bits are kept apart because they act differently in the continue countdown: the button
// can shorten it and start cannot.
constexpr uint16_t kStart = 0x8000;
constexpr uint16_t kButton1 = 0x0200;

class CreditLoop : public BoardFixture {
 protected:
  void TearDown() override {
    // Only the volume test fills this slot; in the others the pointer is null and the delete does
    // nothing. Clearing it afterwards keeps later tests from using a freed buffer.
    delete SeSlots[kCoinSoundSlot];
    SeSlots[kCoinSoundSlot] = nullptr;
    SetDemoMuteQuery(nullptr);
    host::SetCounterSource(nullptr, 0);
    ClearSoundRequests();
    for (auto& p : PlayerCredits) p = {};
    HumanSide = 0;
    CreditLineCentred = 1;
    BoardFixture::TearDown();
  }
  // A frame with player 1's (and 2's) switch word held.
  void Hold(uint16_t p1, uint16_t p2 = 0) {
    board::PanelState s;
    s.word[0] = p1;
    s.word[1] = p2;
    board::OverridePanel(&s);
    Frame();
    // A default panel takes over after the frame, so the switches are held for exactly one frame.
    board::PanelState none;
    board::OverridePanel(&none);
  }
  // Wraps the formatters that take a player and a buffer. Those with a further argument, such as
  // FormatContinueText, are called directly.
  std::string Text(void (*format)(int, char*), int player) {
    char t[64];
    format(player, t);
    return t;
  }
};

TEST_F(CreditLoop, CoinsMakeCreditsAndTheCreditsOfTheFirstFrameMakeNoSound) {
  PowerOn();
  Frame();
  // The first frame uses up the skip, so coins from here on are heard.
  EXPECT_EQ(CoinSoundSkip, 0);
  board::PanelState s;
  s.coin[0] = true;
  board::OverridePanel(&s);
  Frame();  // the coin reaches the credit library after the frame
  EXPECT_EQ(PlayerCredits[0].credits, 0);
  board::OverridePanel(nullptr);
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 1);
  EXPECT_EQ(CreditAdded[0], 1);
  EXPECT_EQ(CreditAdded[1], 0);
  EXPECT_EQ(MayStart[0], 1);  // a credit that makes enough lets the player start
  EXPECT_EQ(CoinSoundCount, 1);
  EXPECT_EQ(SoundRequests[kCoinSoundSlot], 1);
  Frame();
  // The added mark and the leave to start last one frame; the credit itself stays.
  EXPECT_EQ(CreditAdded[0], 0);
  EXPECT_EQ(MayStart[0], 0);
  EXPECT_EQ(RecordCredits(0), 1);
  EXPECT_EQ(StoredCounter(0), 1);
  // The credit survives a restart; found on the first frame it makes no sound.
  Restart();
  // The coin's request from before the restart is dropped, so a sound seen below could only come
  // from the credit that was found.
  ClearSoundRequests();
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 1);
  EXPECT_EQ(CreditAdded[0], 1);
  EXPECT_EQ(CoinSoundCount, 0);
  EXPECT_EQ(SoundRequests[kCoinSoundSlot], 0);
  Coin(1);
  EXPECT_EQ(PlayerCredits[1].credits, 1);
  EXPECT_EQ(CoinSoundCount, 1);
  // A power cycle restarts the I/O board's counters: no coin is counted twice.
  PowerOn();
  Frame();
  // A coin reaches the credits one frame late, so a second frame is needed before a coin counted
  // twice could show.
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 1);
  EXPECT_EQ(PlayerCredits[1].credits, 1);
  EXPECT_EQ(StoredCounter(0), 1);
  EXPECT_EQ(StoredCounter(1), 1);
}

TEST_F(CreditLoop, TheCoinSoundTakesTheSettingsVolumeWhateverTheDemoMute) {
  PowerOn();
  LoadGameRecords();
  Frame();
  // The slot needs a buffer so that the volume set for the coin sound can be read back.
  SeSlots[kCoinSoundSlot] = new CDSoundBuffer();
  SetDemoMuteQuery([] { return 1; });
  const struct {
    // Each step takes off 250 hundredths of a decibel, so 3 gives -750 and 14 gives -3500. Step 15
    // breaks the line: it is not -3750 but -10000, DirectSound's silence.
    int step, volume;
  } cases[] = {{0, 0}, {3, -750}, {14, -3500}, {15, -10000}};
  for (const auto& c : cases) {
    // The setting is read when the coin sounds, so a change applies to the very next coin.
    LoadedSettings->SeVolume = c.step;
    Coin(0);
    EXPECT_EQ(SeSlots[kCoinSoundSlot]->volume, c.volume) << c.step;
  }
}

TEST_F(CreditLoop, AStartWithCreditsPaysAndTheRulesRefuse) {
  PowerOn();
  Frame();
  EXPECT_EQ(PayCredit(0), 0);  // nothing to pay with
  Coin(0);
  Coin(0);
  Coin(1);
  // This frame lets the start permission from the last coins run out, so that below it can come
  // from the button alone.
  Frame();
  // The press is seen through the input record built in the frame it happened.
  Hold(kStart);
  EXPECT_EQ(MayStart[0], 0);
  Frame();
  EXPECT_EQ(MayStart[0], 1);
  EXPECT_EQ(PayCredit(0), 1);
  // The payment shows in the credit count after the next frame: two coins less one payment leave
  // 1.
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 1);
  struct Case {
    const char* name;
    // The player who pays and the lead side are separate columns: in mode 2 player 2 is refused
    // while player 1 leads, and pays once the lead is player 2's.
    int mode, player, human, playing, paid;
  } cases[] = {
      {"please wait", 1, 0, 0, 0, 0},
      {"already playing", 0, 0, 0, 1, 0},
      {"lead player only, other side", 2, 1, 0, 0, 0},
      {"lead player only, lead side", 2, 1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int before = PlayerCredits[c.player].credits;
    PlayerCredits[0].creditMode = PlayerCredits[1].creditMode = c.mode;
    PlayerCredits[c.player].playing = c.playing;
    HumanSide = static_cast<uint8_t>(c.human);
    EXPECT_EQ(PayCredit(c.player), c.paid);
    Frame();
    EXPECT_EQ(PlayerCredits[c.player].credits, before - c.paid);
    PlayerCredits[c.player].playing = 0;
  }
}

TEST_F(CreditLoop, TheContinueCountdown) {
  PowerOn();
  Frame();
  struct Case {
    const char* name;
    // A button press drops the count to the end of the running second: 359 becomes 299. In the
    // last second it stops at 1, not 0, so the countdown still ends in a frame of its own. At 500
    // the press is ignored and the count just runs.
    int mode, entry, frames;
    uint16_t press;  // held on the frame before the one looked at
    bool coin;
    // A credit sets the count to 599 even in please-wait mode, where frames alone do not lower it.
    // That mode asks no continue price, hence the cost of 0.
    int left, cost;
  } cases[] = {
      {"runs down", 0, 1, 100, 0, false, 99, 1},
      {"a press at 359 ends the second", 0, 1, 359, kButton1, false, 299, 1},
      {"a press at 500 does nothing", 0, 1, 500, kButton1, false, 499, 1},
      {"a press in the last second", 0, 1, 31, kButton1, false, 1, 1},
      {"no cut without the offer", 0, 2, 360, kButton1, false, 359, 1},
      {"start is no cut", 0, 1, 360, kStart, false, 359, 1},
      {"a credit puts it back", 0, 1, 100, 0, true, 599, 1},
      {"lead-player mode runs it", 2, 1, 100, 0, false, 99, 1},
      {"please-wait mode holds it", 1, 1, 100, 0, false, 100, 0},
      {"please-wait mode and a credit", 1, 1, 100, 0, true, 599, 0},
      {"no text mode", 3, 1, 100, 0, false, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerCredits[0].creditMode = PlayerCredits[1].creditMode = c.mode;
    SetPlayerEntry(0, c.entry, 0);
    // The press or the coin happens in the frame before; the loop sees it in this one.
    board::PanelState s;
    s.word[0] = c.press;
    s.coin[0] = c.coin;
    board::OverridePanel(&s);
    Frame();
    board::OverridePanel(nullptr);
    // The count is set after the first frame, so that just the second one, which sees the press or
    // the coin, can change it.
    PlayerCredits[0].continueFrames = c.frames;
    int sounds = CoinSoundCount;
    Frame();
    EXPECT_EQ(PlayerCredits[0].continueFrames, c.left);
    EXPECT_EQ(ContinueCost[0], c.cost);
    EXPECT_EQ(GetContinueTimer(0), c.left);
    EXPECT_EQ(CoinSoundCount - sounds, c.coin ? 1 : 0);
    SetPlayerEntry(0, 0, 0);
  }
  EXPECT_EQ(GetContinueTimer(0), 0);
}

// The unnamed namespace gives this test program file its own counter, apart from the one of the
// same name in the records tests.
int64_t g_counter = 0;
int64_t FakeCounter() { return g_counter; }

TEST_F(CreditLoop, TheCountdownsEndBooksTheGame) {
  g_counter = 1'000'000;
  host::SetCounterSource(FakeCounter, 1'000'000);
  PowerOn("[Credit]\nContinuePrice=2\n");
  LoadGameRecords();
  Coin(0);
  StartPlayTimer(&GamePlayTimer);
  StartPlayTimer(&VsGamePlayTimer);
  StartPlayTimer(&PlayerPlayTimers[0]);
  // The timers then read 2.5 seconds, which are booked as 2.
  g_counter += 2'500'000;
  // The last argument marks the end of a game; without that mark the end of the countdown books
  // nothing, as the second half shows.
  SetPlayerEntry(0, 2, 1);
  PlayerCredits[0].continueFrames = 3;
  int writes = BookkeepingGoodWrites;
  Frame();
  // While the countdown runs, the continue price is asked.
  EXPECT_EQ(ContinueCost[0], 1);
  // One credit does not meet the continue price of 2, so the status is 1. When the countdown is
  // over the start price applies, the same credit is enough and the status becomes 2.
  EXPECT_EQ(GetCreditStatus(0), 1);
  Frame();
  Frame();
  EXPECT_EQ(PlayerCredits[0].entryState, 0);
  EXPECT_EQ(ContinueCost[0], 0);
  EXPECT_EQ(GetCreditStatus(0), 2);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 1);
  EXPECT_EQ(LoadedBookkeeping->GAME_TIME, 2);
  EXPECT_EQ(LoadedBookkeeping->VS_GAME_COUNT, 1);
  EXPECT_EQ(LoadedBookkeeping->VS_GAME_TIME, 2);
  EXPECT_EQ(GamePlayTimer.running, 1);  // restarted for the other player
  EXPECT_EQ(VsGamePlayTimer.running, 0);
  EXPECT_EQ(PlayerPlayTimers[0].running, 0);
  // All the totals of the finished game go to the backup memory in a single write.
  EXPECT_EQ(BookkeepingGoodWrites - writes, 1);
  // Without the end-of-game mark the countdown's end books nothing.
  SetPlayerEntry(1, 1, 0);
  PlayerCredits[1].continueFrames = 1;
  Frame();
  // The entry stays as it was too, although the count has run out.
  EXPECT_EQ(PlayerCredits[1].entryState, 1);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 1);
}

TEST_F(CreditLoop, SharedCreditsAreOneCount) {
  PowerOn("[SysData]\nPerPlayerCredits=0\n");
  Frame();
  Coin(1);
  EXPECT_EQ(PlayerCredits[0].credits, 1);
  EXPECT_EQ(PlayerCredits[1].credits, 1);
  EXPECT_EQ(CreditAdded[0], 1);
  EXPECT_EQ(CreditAdded[1], 1);
  EXPECT_EQ(GetCreditStatus(1), 2);
  // Player 2 pays, and player 1's count falls with it because both show the same credits.
  EXPECT_EQ(PayCredit(1), 1);
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 0);
  EXPECT_EQ(Text(FormatPleaseWaitText, 0), "PLEASE WAIT");  // shared credits: no alternation
}

TEST_F(CreditLoop, ADownCreditLibraryMeansFreePlayEverywhere) {
  // The library fails in two ways here, through a region and through a forced start result, and
  // the game has to treat them alike.
  for (const char* ini : {"[SysData]\nRegion=3\n", "[Credit]\nInitResult=-7\n"}) {
    SCOPED_TRACE(ini);
    PowerOn(ini);
    EXPECT_NE(ctx_->creditResult, 0);
    Frame();
    EXPECT_EQ(GetCreditStatus(0), 2);
    EXPECT_EQ(GetCreditStatus(1), 2);
    EXPECT_EQ(PayCredit(0), 1);
    Coin(0);
    // Coins make no credits in this state, and a payment succeeds without any.
    EXPECT_EQ(PlayerCredits[0].credits, 0);
    // In this phase the count would normally show; FREE PLAY takes its place.
    CreditBlinkCounter = 60;
    EXPECT_EQ(Text(FormatPressStartText, 0), "FREE PLAY");
    EXPECT_STREQ(ctx_->creditTexts.texts[0], "");
  }
}

TEST_F(CreditLoop, TheTextsFollowTheirPhases) {
  PowerOn("[Credit]\nCoinsPerCredit=2\n");
  Frame();
  struct Case {
    int coins, blink;
    // Start and insert texts alternate every 60 frames. Continue and wait texts run through four
    // phases, so 240 equals 0: their own text, the coin prompt, their own text again, then the
    // count. With a credit the prompt becomes PRESS START BUTTON and replaces the count as well,
    // while the wait text stays put.
    const char *start, *insert, *cont, *wait;
  } cases[] = {
      {0, 0, "PRESS START BUTTON", "INSERT COIN(S)", "CONTINUE? 5", "PLEASE WAIT"},
      {0, 60, "CREDIT(S) 0", "CREDIT(S) 0", "INSERT COIN(S)", "INSERT COIN(S)"},
      {0, 120, "PRESS START BUTTON", "INSERT COIN(S)", "CONTINUE? 5", "PLEASE WAIT"},
      {0, 180, "CREDIT(S) 0", "CREDIT(S) 0", "CREDIT(S) 0", "CREDIT(S) 0"},
      {1, 0, "PRESS START BUTTON", "INSERT MORE COIN(S)", "CONTINUE? 5", "PLEASE WAIT"},
      {1, 60, "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2", "INSERT MORE COIN(S)", "INSERT MORE COIN(S)"},
      {1, 180, "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2"},
      {1, 239, "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2", "CREDIT(S) 0 1/2"},
      {1, 240, "PRESS START BUTTON", "INSERT MORE COIN(S)", "CONTINUE? 5", "PLEASE WAIT"},
      {2, 60, "CREDIT(S) 1", "CREDIT(S) 1", "PRESS START BUTTON", "PLEASE WAIT"},
      {2, 120, "PRESS START BUTTON", "INSERT COIN(S)", "CONTINUE? 5", "PLEASE WAIT"},
      {2, 180, "CREDIT(S) 1", "CREDIT(S) 1", "PRESS START BUTTON", "PLEASE WAIT"},
  };
  // The coins add up over the cases, so the table has to be in rising order of coins. At two coins
  // per credit, one coin reads 0 1/2.
  int coins = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, blink " + std::to_string(c.blink));
    while (coins < c.coins) {
      Coin(0);
      ++coins;
    }
    CreditBlinkCounter = c.blink;
    char t[64];
    FormatPressStartText(0, t);
    EXPECT_STREQ(t, c.start);
    // This formatter gets the blink counter as an argument; the others here read the global one.
    FormatInsertCoinText(c.blink, 0, t);
    EXPECT_STREQ(t, c.insert);
    // 330 frames are five and a half seconds and show as 5.
    FormatContinueText(0, 330, t);
    EXPECT_STREQ(t, c.cont);
    FormatPleaseWaitText(0, t);
    EXPECT_STREQ(t, c.wait);
  }
  char t[64];
  FormatInsertCoinText(0, 1, t);
  EXPECT_STREQ(t, "INSERT COIN(S)");
  // A counter of -1 gives the count instead of the prompt.
  FormatInsertCoinText(-1, 1, t);
  EXPECT_STREQ(t, "CREDIT(S) 0");
}

TEST_F(CreditLoop, TheCreditTextsAndCoinEventsOfTheContext) {
  PowerOn();
  Frame();
  EXPECT_STREQ(ctx_->creditTexts.texts[0], "0");
  EXPECT_EQ(ctx_->creditTexts.flags, 0);
  board::PanelState s;
  s.coin[0] = true;
  board::OverridePanel(&s);
  Frame();
  board::OverridePanel(nullptr);
  // The text already counts the coin after its own frame, while PlayerCredits follows a frame
  // later. Bit 0x80 reports player 1's coin and 0x40 player 2's; 0x20 is gone again after one
  // frame.
  EXPECT_STREQ(ctx_->creditTexts.texts[0], "1");
  EXPECT_EQ(ctx_->creditTexts.flags, 0x80 | 0x20);
  Frame();
  EXPECT_EQ(ctx_->creditTexts.flags, 0x80);  // the coin event stays until the screens take it
  // Clearing the flags plays the part of the screens that take the event.
  ctx_->creditTexts.flags = 0;
  Coin(1);
  EXPECT_EQ(ctx_->creditTexts.flags, 0x40);
  EXPECT_STREQ(ctx_->creditTexts.texts[1], "1");
  // In test mode the coin events are dropped.
  ctx_->testMode = 1;
  ctx_->creditTexts.flags = 0;
  Frame();
  EXPECT_EQ(ctx_->creditTexts.flags & 0xC0, 0);
}

TEST_F(CreditLoop, TheIoBoardsCountIsTakenOffWithoutLosingCoins) {
  PowerOn("[SysData]\nRegion=2\n[Credit]\nDecrementAt=16\n");
  Frame();
  // At 16 coins the board's own counter is lowered by 16, so after 20 it stands at 4. The credits
  // and the stored counter must still hold all 20.
  for (int i = 0; i < 20; ++i) Coin(0);
  Frame();
  Frame();
  EXPECT_EQ(PlayerCredits[0].credits, 20);
  EXPECT_EQ(StoredCounter(0), 20);
  EXPECT_EQ(board::JvsCoinCounter(1, 1), 4);
}

}  // namespace
