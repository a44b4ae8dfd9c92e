// The character select commit's bookkeeping write on a simulated board: the play
// counts it adds reach both stored copies of the record (and come back after a
// restart), a failed write is remembered as the last backup error while the game
// goes on, and nothing is written while the backup library is down or no record is
// loaded.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arcade/Bookkeeping.h"
#include "arcade/backup/board_fixture.h"
#include "board/am_backup.h"
#include "battle/BattleScene.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/CharaSelect.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/SelectCursor.h"
#include "scenes/StoryPlayer.h"

namespace {

constexpr size_t kBookCopy1 = 0x4000, kBookCopy2 = 0x4600;
constexpr int kHero = 2, kRival = 9;

class CommitBookkeeping : public BoardFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(cwd_.entered()); }
  void TearDown() override {
    ResetStoryPlayer();
    InitArcadeProgress();
    ResetSceneState();
    GameMode = 0;
    TwoPlayerEntry = 0;
    HumanSide = 0;
    BoardFixture::TearDown();
  }
  // Both sides ready on their characters; side 1 is the arcade's computer side unless
  // a second player plays.
  void Ready(uint32_t mode, uint8_t entry) {
    GameMode = mode;
    TwoPlayerEntry = entry;
    HumanSide = 0;
    InitArcadeProgress();
    for (auto& s : PlayerSetups) s = PlayerSetup{};
    const int pad1 = mode == GameMode::Arcade ? kArcadeComputerPad : 1;
    SelectCursors[0] = SelectCursor{0, kCursorReady, 0, -1, -1, kHero, 0, 3, 0};
    SelectCursors[1] = SelectCursor{0, kCursorReady, pad1, -1, -1, kRival, 0, 4, 0};
  }
  // The stored times-chosen counter of a character in copy 1 or 2 of the record.
  int32_t StoredChosen(size_t copy, int character) {
    const auto at = copy + offsetof(BookkeepingRecord, body) + offsetof(Bookkeeping, charaPlayCounts) +
                    sizeof(CharaPlayCounts) * static_cast<size_t>(Entry(character)) + offsetof(CharaPlayCounts, chosen);
    return static_cast<int32_t>(testsupport::Get32(Sram(), at));
  }
  static int Entry(int character) {
    CharaPlayCounts* c = GetCharaPlayCounts(character);
    return c ? static_cast<int>(c - LoadedBookkeeping->charaPlayCounts) : 0;
  }

  testsupport::TempDir files_;
  testsupport::WorkingDir cwd_{files_.path()};
};

TEST_F(CommitBookkeeping, TheCountsReachBothStoredCopies) {
  const struct {
    const char* name;
    uint32_t mode;
    uint8_t entry;
    int heroAdded, rivalAdded;
  } cases[] = {
      {"arcade: the human side", GameMode::Arcade, 0, 1, 0},
      {"a challenger: both sides", GameMode::VsPlayer, 255, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PowerOn();
    LoadGameRecords();
    ASSERT_NE(LoadedBookkeeping, nullptr);
    GetCharaPlayCounts(kHero)->chosen = 6;
    GetCharaPlayCounts(kRival)->chosen = 2;
    ASSERT_EQ(WriteBookkeeping(), 0);
    const int writes = BookkeepingGoodWrites;
    Ready(c.mode, c.entry);
    CommitCharaSelect();
    EXPECT_EQ(BookkeepingGoodWrites, writes + 1);
    EXPECT_EQ(LastBackupError, 0);
    for (size_t copy : {kBookCopy1, kBookCopy2}) {
      EXPECT_EQ(StoredChosen(copy, kHero), 6 + c.heroAdded) << copy;
      EXPECT_EQ(StoredChosen(copy, kRival), 2 + c.rivalAdded) << copy;
    }
    // A new start reads the record back (its copies are sealed).
    Restart();
    LoadGameRecords();
    EXPECT_EQ(GetCharaPlayCounts(kHero)->chosen, 6 + c.heroAdded);
    EXPECT_EQ(GetCharaPlayCounts(kRival)->chosen, 2 + c.rivalAdded);
  }
}

TEST_F(CommitBookkeeping, AFailedWriteIsRememberedAndTheGameGoesOn) {
  PowerOn();
  LoadGameRecords();
  ASSERT_EQ(WriteBookkeeping(), 0);
  const int writes = BookkeepingGoodWrites;
  const int32_t before = StoredChosen(kBookCopy1, kHero);
  Ready(GameMode::VsPlayer, 0);
  board::SetBackupPowerLoss(0);  // the next write stops before its first byte
  CommitCharaSelect();
  EXPECT_EQ(LastBackupError, kAmBackupDeviceError);
  EXPECT_EQ(BookkeepingGoodWrites, writes);
  EXPECT_EQ(GetCharaPlayCounts(kHero)->chosen, before + 1);  // counted in memory
  EXPECT_EQ(StoredChosen(kBookCopy1, kHero), before);
  EXPECT_EQ(StoredChosen(kBookCopy2, kHero), before);
  EXPECT_EQ(CurrentScene, SceneId::VsLoading);
  EXPECT_EQ(SceneEnterFlag, 1);
}

TEST_F(CommitBookkeeping, NothingIsWrittenWithoutTheLibraryOrARecord) {
  const struct {
    const char* name;
    std::string ini;
    bool record;
  } cases[] = {
      {"the backup library down", "[Backup]\nInitResult=-7\n", true},
      {"no record loaded", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_ / "sram.bin").c_str());
    PowerOn(c.ini);
    LoadGameRecords();
    const std::vector<uint8_t> stored = Slice(Sram(), kBookCopy1, 2 * 0x600);
    if (!c.record) LoadedBookkeeping = nullptr;
    const int writes = BookkeepingGoodWrites, error = LastBackupError;
    Ready(GameMode::VsPlayer, 0);
    CommitCharaSelect();
    EXPECT_EQ(BookkeepingGoodWrites, writes);
    EXPECT_EQ(LastBackupError, error);
    EXPECT_EQ(Slice(Sram(), kBookCopy1, 2 * 0x600), stored);
    EXPECT_EQ(CurrentScene, SceneId::VsLoading);
    EXPECT_EQ(PlayerSetups[0].character, kHero);
  }
}

}  // namespace
