// The game's settings and bookkeeping records in backup memory, and what a start
// of the game decides about them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "arcade/backup/board_fixture.h"
#include "board/am_backup.h"
#include "host/clock.h"

namespace {

using testsupport::Get32;
using testsupport::Get64;

// The two copies lie back to back: 0x10C0 - 0x1000 is 0xC0, the 192 bytes of one copy. A change of
// the size has to move the second address too.
constexpr size_t kSettings1 = 0x1000, kSettings2 = 0x10C0, kSettingsSize = 192;
// Here too the copies touch: 0x4600 - 0x4000 is 0x600, or 1536 bytes.
constexpr size_t kBook1 = 0x4000, kBook2 = 0x4600, kBookSize = 1536;

class Records : public BoardFixture {
 protected:
  void TearDown() override {
    // The fake counter is shared by the whole test program, so it is taken out here even when a
    // test stopped early at a failed ASSERT.
    host::SetCounterSource(nullptr, 0);
    BoardFixture::TearDown();
  }
  // A board on which the game has run once: settings with Difficulty 4, bookkeeping
  // with GAME_COUNT 5, two coins of player 1.
  void PlayedBoard() {
    // Erased files give each case of a loop the same start. A file that does not exist yet makes
    // std::remove fail, which does no harm here.
    std::remove((dir_ / "eeprom.bin").c_str());
    std::remove((dir_ / "sram.bin").c_str());
    PowerOn();
    LoadGameRecords();
    LoadedSettings->Difficulty = 4;
    // A failed ASSERT in this helper returns from the helper only; the test that called it runs
    // on.
    ASSERT_EQ(WriteGameSettings(), 0);
    LoadedBookkeeping->GAME_COUNT = 5;
    ASSERT_EQ(WriteBookkeeping(), 0);
    Coin(0);
    Coin(0);
    ASSERT_EQ(StoredCounter(0), 2);  // COIN1
    // The board is stopped so that a test can change the files before the next PowerOn reads them.
    Stop();
  }

 public:
  // Flips a bit of one byte of a store file.
  void Damage(const std::string& file, size_t size, uint8_t erased, size_t at) {
    // These members are public because the cases in WhatAStartResets call Damage through a Records
    // pointer, which a derived test class may not do with a protected member. Flipping a bit
    // instead of storing a fixed value makes sure the byte changes; a second call on the same byte
    // would undo the first.
    std::vector<uint8_t> store = testsupport::ReadStore(dir_ / file, size, erased);
    store[at] ^= 0x40;
    ASSERT_TRUE(testsupport::WriteStore(dir_ / file, store));
  }
};

TEST_F(Records, DefaultRecordsMatchTheStoredLayout) {
  PowerOn();
  // The image after a reset, before the library sealed it.
  ResetGameSettings();
  const auto* image = reinterpret_cast<const uint8_t*>(&GameSettingsImage);
  // Until a write seals the image, the CRC field holds this fixed pattern and the tag is 0. The
  // checks on the stored bytes below show both replaced.
  EXPECT_EQ(GameSettingsImage.header.crc, 0x5555AAAAu);
  EXPECT_EQ(GameSettingsImage.header.tag, 0u);
  // The filler falls by two from 0xFF: byte 1 is 0xFD and byte 127 is 1.
  for (int k = 0; k < 128; ++k) EXPECT_EQ(image[68 + k], static_cast<uint8_t>(0xFF - 2 * k)) << k;
  ASSERT_EQ(WriteGameSettings(), 0);
  ResetBookkeeping();
  ASSERT_EQ(WriteBookkeeping(), 0);

  std::vector<uint8_t> e = Eeprom();
  std::vector<uint8_t> s1 = Slice(e, kSettings1, kSettingsSize);
  EXPECT_EQ(Slice(e, kSettings2, kSettingsSize), s1);
  // The CRC covers all that follows it, the tag and the filler included, so one changed bit in any
  // of them makes the copy bad.
  EXPECT_EQ(Get32(s1, 0), testsupport::Crc32Bitwise(s1.data() + 4, kSettingsSize - 4));
  EXPECT_EQ(std::string(s1.begin() + 4, s1.begin() + 8), "WQTK");  // 'K' in the top byte
  // Field i lies at 8 + 4 * i, behind the CRC and the tag. Difficulty is field 1 and so sits at
  // offset 12, where later tests read it; the last field ends at 68, where the filler begins.
  const uint32_t fields[15] = {0xF0FF0010u, 2, 2, 2, 2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Get32(s1, 8 + 4 * i), fields[i]) << "field " << i;
  for (size_t k = 0; 68 + k < kSettingsSize; ++k) EXPECT_EQ(s1[68 + k], static_cast<uint8_t>(0xFF - 2 * k)) << k;

  std::vector<uint8_t> s = Sram();
  std::vector<uint8_t> b1 = Slice(s, kBook1, kBookSize);
  EXPECT_EQ(Slice(s, kBook2, kBookSize), b1);
  EXPECT_EQ(Get32(b1, 0), testsupport::Crc32Bitwise(b1.data() + 4, kBookSize - 4));
  EXPECT_EQ(Get32(b1, 4), testsupport::kGameTag);
  EXPECT_EQ(Get32(b1, 8), 0xF0FF0010u);
  for (size_t at = 12; at < 8 + 664; ++at) EXPECT_EQ(b1[at], 0) << at;  // totals and character counts
  // The ranking starts at 672. Its 8-byte head and ten rows of 32 bytes end at 672 + 8 + 320 =
  // 1000, which is where the filler check below begins.
  const size_t ranking = 8 + 664;
  EXPECT_EQ(Get32(b1, ranking), 0xFFF00002u);
  EXPECT_EQ(Get32(b1, ranking + 4), 0u);
  const int64_t scores[10] = {856000, 666600, 270000, 255000, 240000, 225000, 210000, 195000, 180000, 165000};
  for (int i = 0; i < 10; ++i) {
    size_t row = ranking + 8 + 32 * static_cast<size_t>(i);
    EXPECT_EQ(Get64(b1, row), scores[i]) << i;
    // The name takes four bytes with its closing zero. The expected string needs the explicit
    // length 4, or it would stop at the zero and be one character short.
    EXPECT_EQ(std::string(b1.begin() + static_cast<long>(row) + 8, b1.begin() + static_cast<long>(row) + 12),
              std::string("CVO\0", 4));
    EXPECT_EQ(Get32(b1, row + 12), 0u);
    EXPECT_EQ(Get32(b1, row + 16), static_cast<uint32_t>(i));
    EXPECT_EQ(Get32(b1, row + 20), static_cast<uint32_t>(i % 3));
    EXPECT_EQ(Get32(b1, row + 24), 0u);
    EXPECT_EQ(Get32(b1, row + 28), 0u);
  }
  // This filler is longer than 128 bytes, so the pattern wraps: k = 128 gives 0xFF - 256 = -1,
  // which the cast turns back into 0xFF.
  for (size_t k = 0; 1000 + k < kBookSize; ++k) EXPECT_EQ(b1[1000 + k], static_cast<uint8_t>(0xFF - 2 * k)) << k;
}

TEST_F(Records, ABadFirstCopyIsRepairedFromTheSecondAtTheNextStart) {
  struct Case {
    const char* name;
    bool eeprom;
    // The offsets hit different parts of a copy: 12 is Difficulty, 5 lies in the tag, 191 is the
    // last filler byte, 16 is GAME_COUNT and 0 is the CRC itself.
    size_t first, second, size, at;  // the byte broken in copy 1
  } cases[] = {
      {"settings body", true, kSettings1, kSettings2, kSettingsSize, 12},
      {"settings tag", true, kSettings1, kSettings2, kSettingsSize, 5},
      {"settings filler", true, kSettings1, kSettings2, kSettingsSize, 191},
      {"bookkeeping body", false, kBook1, kBook2, kBookSize, 16},
      {"bookkeeping CRC", false, kBook1, kBook2, kBookSize, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedBoard();
    if (c.eeprom) Damage("eeprom.bin", testsupport::kEepromSize, 0xFF, c.first + c.at);
    else Damage("sram.bin", testsupport::kSramSize, 0, c.first + c.at);
    PowerOn();
    LoadGameRecords();
    EXPECT_EQ(LoadedSettings->Difficulty, 4);
    EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 5);
    EXPECT_EQ(StoredCounter(0), 2);
    std::vector<uint8_t> store = c.eeprom ? Eeprom() : Sram();
    // Comparing the copies in the store shows that the good one was written back, not just used in
    // memory.
    EXPECT_EQ(Slice(store, c.first, c.size), Slice(store, c.second, c.size));
    // A repaired copy does not count as an error.
    EXPECT_EQ(LastBackupError, 0);
  }
}

// The losses are not symmetric. Lost settings take the bookkeeping with them but leave the coins,
// while lost bookkeeping takes the coins and leaves the settings. A new region resets both records
// and keeps the coins.
TEST_F(Records, WhatAStartResets) {
  struct Case {
    const char* name;
    std::function<void(Records*)> before;  // what happened to the board while it was off
    std::string ini;
    bool settingsKept, bookkeepingKept, coinsKept;
  };
  const std::vector<Case> cases = {
      {"nothing", nullptr, "", true, true, true},
      {"the region changed", nullptr, "[SysData]\nRegion=2\n", false, false, true},
      {"settings lost", [](Records* t) {
         // Both copies have to be broken, since a single bad one would be repaired from the other.
         t->Damage("eeprom.bin", testsupport::kEepromSize, 0xFF, kSettings1 + 20);
         t->Damage("eeprom.bin", testsupport::kEepromSize, 0xFF, kSettings2 + 20);
       }, "", false, false, true},
      {"bookkeeping lost", [](Records* t) {
         t->Damage("sram.bin", testsupport::kSramSize, 0, kBook1 + 20);
         t->Damage("sram.bin", testsupport::kSramSize, 0, kBook2 + 20);
       }, "", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayedBoard();
    // A case built with nullptr holds an empty std::function, and calling that would throw.
    if (c.before) c.before(this);
    PowerOn(c.ini);
    LoadGameRecords();
    EXPECT_EQ(LoadedSettings->Difficulty, c.settingsKept ? 4 : 2);
    EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, c.bookkeepingKept ? 5 : 0);
    // The store is read as well as the memory: a reset at the start also writes the defaults back.
    EXPECT_EQ(Get32(Eeprom(), kSettings1 + 12), c.settingsKept ? 4u : 2u);
    EXPECT_EQ(Get32(Sram(), kBook1 + 16), c.bookkeepingKept ? 5u : 0u);
    EXPECT_EQ(StoredCounter(0), c.coinsKept ? 2 : 0);
    EXPECT_EQ(static_cast<int32_t>(Get32(std::vector<uint8_t>(CreditRecord(), CreditRecord() + 64),
                                         kCreditRecordCountersOffset)),
              c.coinsKept ? 2 : 0);
    EXPECT_EQ(RecordCredits(0), c.coinsKept ? 2 : 0);  // player 1's credits went with the counters
    // The board's own copy of its region follows the region.
    EXPECT_EQ(PlatformRecord(&ctx_->platformRecords, 4, nullptr)[12], c.ini.empty() ? 1 : 2);
  }
}

TEST_F(Records, ADeviceFaultAtStartResetsAndOverwritesNothing) {
  PlayedBoard();
  std::vector<uint8_t> eeprom = Eeprom(), sram = Sram();
  // Every read fails for a while: the board is powered on while the memory is flaky.
  Stop();
  // The fault has to be set after the board's reset and before the start that reads the records,
  // so the steps are taken one by one instead of through PowerOn.
  board::LoadConfigText(dir_.path(), "");
  board::ResetBoard();
  board::FailBackupReads(1000);
  Restart();
  LoadGameRecords();
  // The game runs on defaults in memory...
  ASSERT_NE(LoadedSettings, nullptr);
  EXPECT_EQ(LoadedSettings->Difficulty, 2);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 0);
  EXPECT_EQ(LastBackupError, kAmBackupDeviceError);
  // ...and nothing it does replaces the stored records or the coin counters.
  EXPECT_EQ(WriteGameSettings(), kAmBackupDeviceError);
  EXPECT_EQ(SaveBookkeepingIfLoaded(), kAmBackupDeviceError);
  // The memory works again from here, but this run of the game still stores nothing. The coin and
  // the changed total would otherwise show up in the comparison below.
  board::FailBackupReads(0);
  Coin(0);
  LoadedBookkeeping->TOTAL = 99;
  UpdateTotalTime();
  EXPECT_EQ(Eeprom(), eeprom);
  EXPECT_EQ(Sram(), sram);
  // Once the memory reads again, everything is back.
  PowerOn();
  LoadGameRecords();
  EXPECT_EQ(LoadedSettings->Difficulty, 4);
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 5);
  EXPECT_EQ(StoredCounter(0), 2);
  // A short glitch is read through.
  PowerOn();
  // Set after PowerOn, the two failing reads fall to LoadGameRecords, which still gets the stored
  // values. The write that follows is accepted, so a passed glitch leaves no lock behind.
  board::FailBackupReads(2);
  LoadGameRecords();
  EXPECT_EQ(LoadedSettings->Difficulty, 4);
  EXPECT_EQ(WriteGameSettings(), 0);
}

TEST_F(Records, BuildingADescriptorKeepsTheImage) {
  PowerOn();
  // Descriptors not built yet, an image already filled in.
  ResetGameSettingsState();
  ResetBookkeepingState();
  // Without this state the writes below would not have to build a descriptor, and the test would
  // prove nothing.
  ASSERT_EQ(GameSettingsDescPending, 1);
  GameSettingsImage.body = DefaultGameSettings;
  // The value differs from the default 2, so an image reset while the descriptor is built would
  // show in the store.
  GameSettingsImage.body.Difficulty = 3;
  BookkeepingImage.body.marker = 0xF0FF0010u;
  BookkeepingImage.body.VS_GAME_COUNT = 9;
  ASSERT_EQ(WriteGameSettings(), 0);
  ASSERT_EQ(WriteBookkeeping(), 0);
  EXPECT_EQ(Get32(Eeprom(), kSettings1 + 12), 3u);
  EXPECT_EQ(Get32(Sram(), kBook1 + 24), 9u);
  EXPECT_EQ(Get32(Sram(), kBook2 + 24), 9u);
}

// A write fills copy 2 first and then copy 1, and a load prefers copy 1 while that is good. At
// whatever byte the power goes, one of the two is whole.
TEST_F(Records, APowerLossDuringAWriteLeavesOneGoodCopy) {
  struct Case {
    const char* name;
    size_t first, size;
  } cases[] = {{"settings", kSettings1, kSettingsSize}, {"bookkeeping", kBook1, kBookSize}};
  for (const Case& c : cases) {
    const long size = static_cast<long>(c.size);
    // For the settings these are 0, 1, 96, 191, 192, 193, 256, 383 and 384 bytes: both edges of
    // each copy and a point inside each.
    for (long budget : {0L, 1L, size / 2, size - 1, size, size + 1, size + size / 3, 2 * size - 1, 2 * size}) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(budget) + " bytes");
      PowerOn();
      LoadGameRecords();
      // Both records are first stored with 1, so an old value can be told from the new 3 whatever
      // the previous round left in the store.
      LoadedSettings->Difficulty = 1;
      LoadedBookkeeping->GAME_COUNT = 1;
      ASSERT_EQ(WriteGameSettings(), 0);
      ASSERT_EQ(WriteBookkeeping(), 0);
      LoadedSettings->Difficulty = 3;
      LoadedBookkeeping->GAME_COUNT = 3;
      board::SetBackupPowerLoss(budget);
      int r = c.first == kSettings1 ? WriteGameSettings() : WriteBookkeeping();
      // Success takes both copies. One byte short of that, the call reports an error although the
      // new record will be read back from copy 2.
      EXPECT_EQ(r, budget >= 2 * size ? 0 : kAmBackupDeviceError);
      PowerOn();
      LoadGameRecords();
      // Copy 2 whole and copy 1 not begun still reads as the old record.
      int expected = budget > size ? 3 : 1;
      EXPECT_EQ(c.first == kSettings1 ? LoadedSettings->Difficulty : LoadedBookkeeping->GAME_COUNT, expected);
      // The other record was changed in memory but not written, so it comes back as 1.
      EXPECT_EQ(c.first == kSettings1 ? LoadedBookkeeping->GAME_COUNT : LoadedSettings->Difficulty, 1);
    }
  }
}

TEST_F(Records, OutOfRangeValuesAreReplacedInMemoryOnly) {
  struct Case {
    const char* name;
    // The index counts the 15 stored 32-bit values, with the marker as 0.
    int field;
    int32_t value;
    bool valid;
  } cases[] = {
      {"TimeSpeed 0", 4, 0, false},        {"StageLimit 1", 14, 1, false},    {"marker", 0, 0x10, false},
      {"Difficulty 5", 1, 5, false},       {"WinCount 0", 2, 0, false},       {"WinCountVS 4", 3, 4, false},
      {"DamageLevel -1", 5, -1, false},    {"BgmVolume 16", 6, 16, false},    {"SeVolume -1", 7, -1, false},
      {"VsModeType 6", 8, 6, false},       {"DemoSound 2", 9, 2, false},      {"HiddenChara 2", 10, 2, false},
      {"CharaDataType 2", 11, 2, false},   {"GameSpeed 6", 12, 6, false},     {"CharaFilter 2", 13, 2, false},
      {"TimeSpeed 4", 4, 4, true},         {"GameSpeed 5", 12, 5, true},      {"SeVolume 15", 7, 15, true},
  };
  PowerOn();
  Stop();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t values[15];
    // The defaults are copied afresh for each case, so one bad value is tested at a time.
    std::memcpy(values, testsupport::kDefaultSettingsValues, sizeof values);
    values[c.field] = c.value;
    std::vector<uint8_t> copy = testsupport::SettingsCopy(values);
    std::vector<uint8_t> e = Eeprom();
    // Both copies get the same bytes, which leaves nothing to repair from one to the other.
    std::copy(copy.begin(), copy.end(), e.begin() + kSettings1);
    std::copy(copy.begin(), copy.end(), e.begin() + kSettings2);
    ASSERT_TRUE(testsupport::WriteStore(dir_ / "eeprom.bin", e));
    PowerOn();
    LoadGameRecords();
    // This view relies on GameSettings being a plain run of 32-bit fields in the stored order.
    const int32_t* loaded = reinterpret_cast<const int32_t*>(LoadedSettings);
    EXPECT_EQ(loaded[c.field], c.valid ? c.value : testsupport::kDefaultSettingsValues[c.field]);
    EXPECT_EQ(ValidateGameSettings(), 1);
    EXPECT_EQ(Slice(Eeprom(), kSettings1, kSettingsSize), copy);  // the stored record stays as it was
    Stop();
  }
  // The options screen's path: a change in memory that fails the check.
  PowerOn();
  LoadGameRecords();
  LoadedSettings->SeVolume = 15;
  LoadedSettings->GameSpeed = 9;
  // One bad field costs the whole record: SeVolume 15 is valid, yet it returns to 0 together with
  // GameSpeed 9.
  RepairGameSettings();
  EXPECT_EQ(LoadedSettings->GameSpeed, 0);
  EXPECT_EQ(LoadedSettings->SeVolume, 0);
  // Bookkeeping with a negative character counter comes up with defaults.
  LoadedBookkeeping->GAME_COUNT = 4;
  LoadedBookkeeping->charaPlayCounts[39].vsLosses = -1;
  // The write does not look at the ranges, so the negative count is stored. The load finds it and
  // drops the whole record, GAME_COUNT included.
  ASSERT_EQ(WriteBookkeeping(), 0);
  std::vector<uint8_t> stored = Slice(Sram(), kBook1, kBookSize);
  PowerOn();
  LoadGameRecords();
  EXPECT_EQ(LoadedBookkeeping->GAME_COUNT, 0);
  EXPECT_EQ(LoadedBookkeeping->ranking.rows[0].score, 856000);
  EXPECT_EQ(Slice(Sram(), kBook1, kBookSize), stored);
}

// The counter source is a plain function pointer without any context, so the fake time has to be a
// global.
int64_t g_counter = 0;
int64_t FakeCounter() { return g_counter; }

TEST_F(Records, PlayTimeIsWrittenAboutOnceASecond) {
  g_counter = 5'000'000 + 123;  // microseconds
  host::SetCounterSource(FakeCounter, 1'000'000);
  PowerOn();
  LoadGameRecords();
  LoadedBookkeeping->TOTAL = 100;
  ASSERT_EQ(WriteBookkeeping(), 0);
  PowerOn();
  LoadGameRecords();
  EXPECT_EQ(TotalTimeBase, 100);
  int before = BookkeepingGoodWrites;
  // 600 frames of 16,667 microseconds make 10,000,200, just over ten seconds. That gives ten
  // writes and a total of 100 + 10.
  for (int frame = 0; frame < 600; ++frame) {
    g_counter += 16'667;
    UpdateTotalTime();
  }
  host::SetCounterSource(nullptr, 0);
  EXPECT_EQ(BookkeepingGoodWrites - before, 10);
  EXPECT_EQ(LoadedBookkeeping->TOTAL, 110);
  EXPECT_EQ(static_cast<int32_t>(Get32(Sram(), kBook1 + 12)), 110);
}

TEST_F(Records, StopwatchesCountWholeSeconds) {
  host::SetCounterSource(FakeCounter, 1'000'000);
  PlayTimer t = {};
  g_counter = 10'000'000;
  EXPECT_EQ(GetPlayTimerSeconds(&t), 0);  // not running
  g_counter = 5'900'000;
  StartPlayTimer(&t);
  const struct {
    // Seconds come from the exact difference to the start at 5.9 s, rounded down: 6,899,999 is
    // still 0 and 12.95 s gives 7. A counter behind the start gives 0, not a negative time.
    int64_t now;
    int seconds;
  } cases[] = {{5'900'000, 0}, {6'500'000, 0}, {6'899'999, 0}, {6'900'000, 1}, {7'000'000, 1}, {12'950'000, 7},
               {5'000'000, 0}};
  for (const auto& c : cases) {
    g_counter = c.now;
    EXPECT_EQ(GetPlayTimerSeconds(&t), c.seconds) << c.now;
  }
  // A stopped timer reads 0, so the time has to be fetched before the stop.
  StopPlayTimer(&t);
  EXPECT_EQ(GetPlayTimerSeconds(&t), 0);
  host::SetCounterSource(nullptr, 0);
}

TEST_F(Records, LookupsOfTheLoadedRecords) {
  EXPECT_EQ(GetCharaPlayCounts(0), nullptr);  // nothing loaded
  EXPECT_EQ(GetVsWinLimit(), 0);
  EXPECT_EQ(IsEventMode(), 0);
  PowerOn();
  LoadGameRecords();
  const struct {
    // Characters without an entry leave no hole in the table: 19 has none, so 20 uses entry 19,
    // and after the gap at 21 character 22 uses entry 20. Numbers outside the range give a null
    // pointer, which callers must check.
    int character, entry;
  } charas[] = {{0, 0}, {18, 18}, {19, -1}, {20, 19}, {21, -1}, {22, 20}, {23, 21}, {24, -1}, {25, 22},
                {26, -1}, {27, -1}, {28, 23}, {29, 24}, {35, 30}, {36, -1}, {99, -1}, {100, -1}, {-1, -1}};
  for (const auto& c : charas) {
    CharaPlayCounts* p = GetCharaPlayCounts(c.character);
    if (c.entry < 0) EXPECT_EQ(p, nullptr) << c.character;
    else EXPECT_EQ(p, &LoadedBookkeeping->charaPlayCounts[c.entry]) << c.character;
  }
  const struct {
    // Type 1 is the event mode and has no win limit, just like type 0; the limits start at type 2.
    int type, limit, event;
  } modes[] = {{0, 0, 0}, {1, 0, 1}, {2, 3, 0}, {3, 5, 0}, {4, 8, 0}, {5, 10, 0}};
  for (const auto& m : modes) {
    LoadedSettings->VsModeType = m.type;
    EXPECT_EQ(GetVsWinLimit(), m.limit) << m.type;
    EXPECT_EQ(IsEventMode(), m.event) << m.type;
  }
}

TEST_F(Records, WithTheBackupLibraryDownDefaultsComeUpAndNothingIsStored) {
  PowerOn("[Backup]\nInitResult=-7\n");
  // The record calls answer with their own -26, not with the -7 the library's start gave.
  EXPECT_EQ(ReadGameSettings(), -26);
  EXPECT_EQ(WriteGameSettings(), -26);
  EXPECT_EQ(ReadBookkeeping(), -26);
  EXPECT_EQ(WriteBookkeeping(), -26);
  LoadGameRecords();
  // Even now both pointers are set, so the game can go on without stored records.
  ASSERT_NE(LoadedSettings, nullptr);
  ASSERT_NE(LoadedBookkeeping, nullptr);
  EXPECT_EQ(std::memcmp(LoadedSettings, &DefaultGameSettings, sizeof(GameSettings)), 0);
  EXPECT_EQ(LoadedBookkeeping->marker, 0xF0FF0010u);
  EXPECT_EQ(LoadedBookkeeping->ranking.magic, 0xFFF00002u);
  EXPECT_EQ(SaveBookkeepingIfLoaded(), -26);
  // The settings area still reads 0xFF, so the defaults stayed in memory.
  EXPECT_EQ(Slice(Eeprom(), kSettings1, kSettingsSize), std::vector<uint8_t>(kSettingsSize, 0xFF));
}

}  // namespace

namespace {

TEST_F(Records, TheBattleSpeedComesFromTheSettings) {
  GameSpeedIndex = 2;
  UpdateGameSpeed();  // no settings: nothing changes
  EXPECT_EQ(GameSpeedIndex, 2);
  PowerOn();
  LoadGameRecords();
  // Setting 5 passes the range check but maps to index 0, the same as setting 0.
  const int indexes[6] = {0, 1, 2, 3, 4, 0};
  for (int speed = 0; speed <= 5; ++speed) {
    LoadedSettings->GameSpeed = speed;
    UpdateGameSpeed();
    EXPECT_EQ(GameSpeedIndex, indexes[speed]) << speed;
  }
  // The fixture does not reset this global, so the test does it.
  GameSpeedIndex = 0;
}

}  // namespace
