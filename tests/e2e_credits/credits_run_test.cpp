// The whole program on a simulated board: coins through the I/O board become
// credits the board keeps, and the game records follow the board's region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/backup_writer.h"
#include "support/test_env.h"

namespace {

using testsupport::Get32;

class CreditsRun : public ::testing::Test {
 protected:
  struct Output {
    testsupport::RunResult result;
    std::string trace;
  };
  // Runs cvos headless on the board folder with `ini` and `script`, a fixed clock,
  // for `frames` frames.
  Output Cvos(const std::string& ini, const std::string& script, int frames) {
    testsupport::MakeDirs(board_);
    std::string run = "[Run]\nFixedClock=1\nEndAfterFrames=" + std::to_string(frames) + "\n";
    testsupport::WriteFile(board_ + "/input.txt", script);
    run += "InputScript=input.txt\n";
    testsupport::WriteFile(board_ + "/board.ini", run + ini);
    std::remove((dir_ / "trace.txt").c_str());
    Output out;
    out.result = testsupport::RunProgram(
        {testsupport::BinaryDir() + "/cvos"},
        {"CVOS_BOARD_DIR=" + board_, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
         "CVOS_TRACE_FILE=" + (dir_ / "trace.txt"),
         // The GL driver leaks inside a module it unloads, out of reach of the
         // suppressions; leaks of our own code are covered by the unit tests.
         "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
        dir_.path(), 120);
    out.trace = testsupport::ReadFile(dir_ / "trace.txt");
    return out;
  }
  static int Count(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }
  std::vector<uint8_t> Sram() { return testsupport::ReadStore(board_ + "/sram.bin", testsupport::kSramSize, 0); }
  std::vector<uint8_t> Eeprom() {
    return testsupport::ReadStore(board_ + "/eeprom.bin", testsupport::kEepromSize, 0xFF);
  }

  testsupport::TempDir dir_;
  std::string board_ = dir_ / "board";
};

TEST_F(CreditsRun, CoinsBecomeCreditsThatOutlastTheRun) {
  Output r = Cvos("", "30 P1_COIN\n40 P1_COIN\n50 P2_COIN\n", 120);
  ASSERT_FALSE(r.result.timedOut);
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_EQ(Count(r.trace, "CoinSound\n"), 3) << r.trace;
  // The credit record: copy 1 at the start of the SRAM system area, its CRC first.
  std::vector<uint8_t> s = Sram();
  std::vector<uint8_t> record(s.begin(), s.begin() + 512);
  EXPECT_EQ(Get32(record, 0), testsupport::Crc32Bitwise(record.data() + 4, 508));
  EXPECT_EQ(record[8], 2);   // player 1's credits
  EXPECT_EQ(record[10], 1);  // player 2's
  const uint32_t counters[8] = {2, 1, 0, 0, 3, 3, 0, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Get32(record, 24 + 4 * static_cast<size_t>(i)), counters[i]) << i;
  // The next run finds the credits on its first frame without a coin sound.
  r = Cvos("", "", 30);
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
  EXPECT_EQ(Count(r.trace, "CoinSound\n"), 0) << r.trace;
  EXPECT_EQ(Sram()[8], 2);
  r = Cvos("", "10 P2_COIN\n", 30);
  EXPECT_EQ(Count(r.trace, "CoinSound\n"), 1) << r.trace;
  EXPECT_EQ(Sram()[10], 2);
}

TEST_F(CreditsRun, ARegionChangeWipesBothGameRecords) {
  ASSERT_EQ(Cvos("", "20 P1_COIN\n", 30).result.exitCode, 0);
  // The operator's settings and a booked game, written as the game would.
  std::vector<uint8_t> e = Eeprom();
  int32_t values[15];
  std::copy(testsupport::kDefaultSettingsValues, testsupport::kDefaultSettingsValues + 15, values);
  values[1] = 4;  // Difficulty
  std::vector<uint8_t> settings = testsupport::SettingsCopy(values);
  std::copy(settings.begin(), settings.end(), e.begin() + 0x1000);
  std::copy(settings.begin(), settings.end(), e.begin() + 0x10C0);
  ASSERT_TRUE(testsupport::WriteStore(board_ + "/eeprom.bin", e));
  std::vector<uint8_t> s = Sram();
  std::vector<uint8_t> book(s.begin() + 0x4000, s.begin() + 0x4000 + 1536);
  testsupport::Put32(&book, 16, 5);  // GAME_COUNT
  testsupport::SealCopy(&book, true, testsupport::kGameTag);
  std::copy(book.begin(), book.end(), s.begin() + 0x4000);
  std::copy(book.begin(), book.end(), s.begin() + 0x4600);
  ASSERT_TRUE(testsupport::WriteStore(board_ + "/sram.bin", s));

  ASSERT_EQ(Cvos("", "", 10).result.exitCode, 0);
  EXPECT_EQ(Get32(Eeprom(), 0x1000 + 12), 4u);
  EXPECT_EQ(Get32(Sram(), 0x4000 + 16), 5u);
  ASSERT_EQ(Cvos("[SysData]\nRegion=2\n", "", 10).result.exitCode, 0);
  for (size_t copy : {0x1000, 0x10C0}) EXPECT_EQ(Get32(Eeprom(), copy + 12), 2u);
  for (size_t copy : {0x4000, 0x4600}) EXPECT_EQ(Get32(Sram(), copy + 16), 0u);
  EXPECT_EQ(Sram()[8], 1);  // the coins and credits stay
}

}  // namespace
