// The credit loop on a simulated board hands a finished run to the ranking name
// entry: the panel enters the initials, the entry lands in the table and the table
// survives a restart in backup memory.
#include <gtest/gtest.h>

#include <cstring>

#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/backup/board_fixture.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/NameEntry.h"

namespace {

constexpr uint16_t kPanelButton1 = 0x0200;
constexpr uint16_t kPanelRight = 0x0400;

class NameEntryRun : public BoardFixture {
 protected:
  void TearDown() override {
    FreeNameEntry();
    InitArcadeProgress();
    GameMode = 0;
    for (auto& p : PlayerCredits) p = {};
    BoardFixture::TearDown();
  }
  // One frame with player 1's switch word held, then one released.
  void Press(uint16_t word) {
    board::PanelState s;
    s.word[0] = word;
    board::OverridePanel(&s);
    Frame();
    board::PanelState none;
    board::OverridePanel(&none);
    Frame();
  }
};

TEST_F(NameEntryRun, ARunThatPlacesEntersInitialsFromThePanelAndKeepsThem) {
  PowerOn();
  LoadGameRecords();
  ASSERT_NE(LoadedBookkeeping, nullptr);
  RankingEntry* rows = LoadedBookkeeping->ranking.rows;
  for (int i = 0; i < kRankingRows; ++i) {
    rows[i] = RankingEntry{};
    rows[i].score = -1 - i;
    rows[i].initials[0] = static_cast<char>('K' + i);
    rows[i].character = i;
  }
  ASSERT_EQ(WriteBookkeeping(), 0);
  InitNameEntry();
  GameMode = GameMode::Arcade;
  SideArcadeProgress[0].storedCharacter = 3;
  SideArcadeProgress[0].storedStyle = 1;
  SideArcadeProgress[0].storedPalette = 2;

  // Player 1's continue runs out at the end of the game.
  PlayerCredits[0].playing = 1;
  SetPlayerEntry(0, 1, 1);
  PlayerCredits[0].continueFrames = 2;
  Frame();
  EXPECT_EQ(IsNameEntryIdle(0), 1);
  Frame();
  ASSERT_EQ(IsNameEntryIdle(0), 0) << "the run places: the entry starts";
  EXPECT_EQ(NameEntrySlots[0].place, 1);

  // "A", right, "B", right, "C": the third letter finishes the entry.
  for (uint16_t w : {kPanelButton1, kPanelRight, kPanelButton1, kPanelRight, kPanelButton1}) Press(w);
  int frames = 0;
  while (!IsNameEntryIdle(0) && frames < 300) {
    Frame();
    ++frames;
  }
  ASSERT_LT(frames, 300);
  EXPECT_GE(frames, 119) << "the confirmed initials blink for 120 frames";
  EXPECT_EQ(PlayerCredits[0].playing, 0);

  auto check = [](const RankingEntry* table) {
    EXPECT_STREQ(table[0].initials, "ABC");
    EXPECT_EQ(table[0].score, 0);
    EXPECT_EQ(table[0].character, 3);
    EXPECT_EQ(table[0].style, 1);
    EXPECT_EQ(table[0].palette, 2);
    for (int i = 1; i < kRankingRows; ++i) {
      EXPECT_EQ(table[i].score, -i) << "row " << i;
      EXPECT_EQ(table[i].initials[0], 'K' + i - 1) << "row " << i;
    }
  };
  check(rows);
  // The bookkeeping record was written: the table comes back after a restart.
  Restart();
  LoadGameRecords();
  ASSERT_NE(LoadedBookkeeping, nullptr);
  check(LoadedBookkeeping->ranking.rows);
}

}  // namespace
