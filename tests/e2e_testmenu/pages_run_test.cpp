// The test pages in `cvos /T` runs: a setting changed and stored, the backup clear
// of a board that has run games, and captures of the bookkeeping and input pages.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "arcade/ArcadeLink.h"
#include "arcade/Bookkeeping.h"
#include "arcade/BackupRecord.h"
#include "arcade/GameSettings.h"
#include "board/am_backup.h"
#include "board/am_sysdata.h"
#include "formats/backup_writer.h"
#include "support/gfx_images.h"
#include "support/golden.h"
#include "support/test_env.h"

namespace {

using testsupport::Get32;

class PagesE2e : public ::testing::Test {
 protected:
  PagesE2e() : board_(dir_ / "board") { testsupport::MakeDirs(board_); }

  // Runs cvos (with "/T" when `testMode`) with the input script for `frames` frames.
  testsupport::RunResult Run(bool testMode, const std::string& script, int frames, const std::string& ini = "") {
    testsupport::WriteFile(board_ + "/input.txt", script);
    testsupport::WriteFile(board_ + "/board.ini", "[Run]\nFixedClock=1\nWindowed=1\nInputScript=input.txt\n"
                                                  "EndAfterFrames=" + std::to_string(frames) + "\n" + ini);
    std::remove((board_ + "/master.log").c_str());
    std::vector<std::string> argv = {testsupport::BinaryDir() + "/cvos"};
    if (testMode) argv.push_back("/T");
    return testsupport::RunProgram(argv, {"CVOS_BOARD_DIR=" + board_, "SDL_VIDEODRIVER=offscreen",
                                          "SDL_AUDIODRIVER=dummy"},
                                   dir_.path(), 120);
  }
  std::vector<uint8_t> Eeprom() const {
    return testsupport::ReadStore(board_ + "/eeprom.bin", testsupport::kEepromSize, 0xFF);
  }
  std::vector<uint8_t> Sram() const { return testsupport::ReadStore(board_ + "/sram.bin", testsupport::kSramSize, 0); }
  static AmBackupRecordDesc SettingsDesc() {
    AmBackupRecordDesc d;
    InitBackupRecordDesc(&d, kGameSettingsStoredSize, "KTQW", kGameSettingsDevice, kGameSettingsAddress,
                         kGameSettingsStoredSize);
    return d;
  }
  static AmBackupRecordDesc BookkeepingDesc() {
    AmBackupRecordDesc d;
    InitBackupRecordDesc(&d, kBookkeepingStoredSize, "KTQW", kBookkeepingDevice, kBookkeepingAddress,
                         kBookkeepingStoredSize);
    return d;
  }
  static AmBackupRecordDesc CreditDesc() {
    AmBackupRecordDesc d{};
    amSysDataGetRecordDesc(7, &d);
    return d;
  }
  static std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
  }
  // The ARGB pixels of a capture of the last run.
  std::vector<uint32_t> Capture(int frame, int* w, int* h) const {
    std::vector<uint32_t> px;
    char name[32];
    std::snprintf(name, sizeof name, "/captures/frame-%06d.png", frame);
    EXPECT_TRUE(testsupport::GfxReadPng(board_ + name, w, h, &px)) << name;
    return px;
  }

  testsupport::TempDir dir_;
  std::string board_;
};

constexpr size_t kBody = sizeof(BackupRecordHeader);

TEST_F(PagesE2e, WinCountSetTo3IsStoredInBothCopiesOfTheSettings) {
  ASSERT_EQ(Run(true, "", 5).exitCode, 0);  // a fresh board gets its default records
  const std::vector<uint8_t> before = Eeprom();
  // SERVICE three times to GAME ASSIGNMENTS, TEST opens it (cursor on EXIT); up eight
  // times to WIN COUNT, TEST steps it to 3; up three times wraps to EXIT, TEST
  // leaves; up three times to EXIT of the main page, TEST ends.
  std::string script = "10 SERVICE 2\n20 SERVICE 2\n30 SERVICE 2\n40 TEST 2\n";
  int f = 50;
  for (int i = 0; i < 8; ++i, f += 6) script += std::to_string(f) + " P1_UP\n";
  script += std::to_string(f += 6) + " TEST 2\n";
  for (int i = 0; i < 3; ++i) script += std::to_string(f += 6) + " P1_UP\n";
  script += std::to_string(f += 6) + " TEST 2\n";
  for (int i = 0; i < 3; ++i) script += std::to_string(f += 10) + " P1_UP\n";
  script += std::to_string(f += 6) + " TEST 2\n";
  testsupport::RunResult r = Run(true, script, f + 60);
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(testsupport::ReadFile(board_ + "/master.log"), "next-process 3\n\n");
  const std::vector<uint8_t> after = Eeprom();
  const AmBackupRecordDesc d = SettingsDesc();
  const size_t winCount = kBody + offsetof(GameSettings, WinCount);
  for (const AmBackupCopyDesc& c : d.copy) {
    const size_t at = static_cast<size_t>(c.address);
    EXPECT_EQ(Get32(after, at + winCount), 3u) << c.address;
    EXPECT_EQ(Get32(before, at + winCount), 2u) << c.address;
    // The rest of the body as it was.
    std::vector<uint8_t> a = Slice(after, at + kBody, sizeof(GameSettings));
    std::vector<uint8_t> b = Slice(before, at + kBody, sizeof(GameSettings));
    a[winCount - kBody] = b[winCount - kBody];
    EXPECT_EQ(a, b) << c.address;
  }
}

TEST_F(PagesE2e, BackupClearOfABoardThatRanGames) {
  // A game-mode run with coins of both players; then a game booked in the record.
  testsupport::RunResult game = Run(false, "10 P1_COIN\n20 P1_COIN\n30 P2_COIN\n40 P1_SERVICE\n", 150);
  ASSERT_EQ(game.exitCode, 0) << game.output;
  std::vector<uint8_t> sram = Sram();
  const AmBackupRecordDesc credit = CreditDesc();
  const size_t counters = static_cast<size_t>(credit.copy[0].address) + kCreditRecordCountersOffset;
  ASSERT_EQ(Get32(sram, counters + 4 * 0), 2u);  // COIN1
  ASSERT_EQ(Get32(sram, counters + 4 * 4), 3u);  // TOTAL COINS
  const AmBackupRecordDesc book = BookkeepingDesc();
  for (const AmBackupCopyDesc& c : book.copy) {
    std::vector<uint8_t> copy = Slice(sram, static_cast<size_t>(c.address), kBookkeepingStoredSize);
    ASSERT_GT(Get32(copy, kBody + offsetof(Bookkeeping, TOTAL)), 0u);
    testsupport::Put32(&copy, kBody + offsetof(Bookkeeping, GAME_COUNT), 1);
    testsupport::Put32(&copy, kBody + offsetof(Bookkeeping, GAME_TIME), 95);
    testsupport::SealCopy(&copy, true, testsupport::kGameTag);
    std::copy(copy.begin(), copy.end(), sram.begin() + c.address);
  }
  ASSERT_TRUE(testsupport::WriteStore(board_ + "/sram.bin", sram));
  const std::vector<uint8_t> eepromBefore = Eeprom();

  // BOOKKEEPING 1/2 first (captured), then up to BACKUP DATA CLEAR: TEST opens it,
  // up to YES, TEST clears, TEST leaves; down to EXIT and TEST ends.
  testsupport::RunResult r = Run(true,
                                 "10 SERVICE 2\n20 TEST 2\n40 TEST 2\n60 TEST 2\n"
                                 "80 P1_UP\n90 P1_UP\n100 TEST 2\n110 P1_UP\n120 TEST 2\n130 TEST 2\n"
                                 "140 P1_DOWN\n150 TEST 2\n",
                                 220, "CaptureFrames=30\n");
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(testsupport::ReadFile(board_ + "/master.log"), "next-process 3\n\n");
  int w = 0, h = 0;
  std::vector<uint32_t> px = Capture(30, &w, &h);
  ASSERT_EQ(w, 640);
  testsupport::MatchGolden("testmenu_bookkeeping1_640x480.png", w, h, px);

  sram = Sram();
  for (const AmBackupCopyDesc& c : credit.copy) {
    const size_t at = static_cast<size_t>(c.address);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Get32(sram, at + kCreditRecordCountersOffset + 4 * i), 0u) << i;
    EXPECT_EQ(sram[at + kCreditRecordStateOffset], 0);      // player 1's credits
    EXPECT_EQ(sram[at + kCreditRecordStateOffset + 2], 0);  // player 2's
  }
  for (const AmBackupCopyDesc& c : book.copy) {
    const size_t at = static_cast<size_t>(c.address) + kBody;
    EXPECT_EQ(Get32(sram, at + offsetof(Bookkeeping, TOTAL)), 0u);
    EXPECT_EQ(Get32(sram, at + offsetof(Bookkeeping, GAME_COUNT)), 0u);
    EXPECT_EQ(Get32(sram, at + offsetof(Bookkeeping, GAME_TIME)), 0u);
  }
  const AmBackupRecordDesc settings = SettingsDesc();
  for (const AmBackupCopyDesc& c : settings.copy) {
    EXPECT_EQ(Slice(Eeprom(), static_cast<size_t>(c.address), kGameSettingsStoredSize),
              Slice(eepromBefore, static_cast<size_t>(c.address), kGameSettingsStoredSize));
  }
}

TEST_F(PagesE2e, InputTestCaptureWithInputsHeld) {
  // SERVICE twice to INPUT TEST, TEST opens it; then player 1 holds up-left and
  // player 2 button 3.
  testsupport::RunResult r = Run(true, "10 SERVICE 2\n20 SERVICE 2\n30 TEST 2\n40 P1_UP+P1_LEFT+P2_B3 20\n", 62,
                                 "CaptureFrames=55\n");
  ASSERT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  int w = 0, h = 0;
  std::vector<uint32_t> px = Capture(55, &w, &h);
  ASSERT_EQ(w, 640);
  testsupport::MatchGolden("testmenu_input_640x480.png", w, h, px);
}

}  // namespace
