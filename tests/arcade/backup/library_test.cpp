// The backup-record library on its own: result codes, the read order with its
// repair, the write order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/am_backup.h"
#include "board/am_eeprom.h"
#include "board/am_sram.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "formats/backup_writer.h"
#include "support/test_env.h"

namespace {

using testsupport::Get32;

constexpr uint32_t kTag = 0x41424344u;  // "ABCD"
constexpr int kAddress = 0x1800;
constexpr int kSize = 32;

class BackupLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    board::LoadConfigText(dir_.path(), "");
    board::ResetBoard();
    ASSERT_EQ(amEepromInit(), 0);
    ASSERT_EQ(amSramInit(), 0);
    ASSERT_EQ(amBackupInit(), 0);
    for (int c = 0; c < 2; ++c) desc_.copy[c] = {1, kAddress + c * kSize, kSize, 1, 1, kTag};
  }
  void TearDown() override {
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
  }

  std::vector<uint8_t> Record(uint8_t fill) { return std::vector<uint8_t>(kSize, fill); }
  std::vector<uint8_t> Stored(int copy) {
    std::vector<uint8_t> out(kSize);
    EXPECT_EQ(amEepromRead(static_cast<uint32_t>(kAddress + copy * kSize), out.data(), kSize), 0);
    return out;
  }
  void Store(int copy, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(amEepromWrite(static_cast<uint32_t>(kAddress + copy * kSize), bytes.data(), kSize), 0);
  }
  // A sealed copy of a body filled with `fill` (tag `tag`), or with a broken CRC.
  std::vector<uint8_t> Copy(uint8_t fill, uint32_t tag = kTag, bool goodCrc = true) {
    std::vector<uint8_t> c(kSize, fill);
    testsupport::SealCopy(&c, true, tag);
    if (!goodCrc) c[kSize - 1] ^= 0x01;
    return c;
  }

  testsupport::TempDir dir_;
  AmBackupRecordDesc desc_;
};

TEST_F(BackupLibrary, AWriteSealsBothCopiesCopy2First) {
  std::vector<uint8_t> r = Record(0x5A);
  // Power fails once exactly one copy's bytes have reached the store.
  board::SetBackupPowerLoss(kSize);
  EXPECT_EQ(amBackupRecordWrite(&desc_, r.data()), kAmBackupDeviceError);
  EXPECT_EQ(Stored(1), Copy(0x5A));
  EXPECT_EQ(Stored(0), std::vector<uint8_t>(kSize, 0xFF));  // copy 1 not touched yet
  board::SetBackupPowerLoss(-1);
  EXPECT_EQ(amBackupRecordWrite(&desc_, r.data()), 0);
  // The caller's buffer now holds the tag and the CRC the library computed.
  EXPECT_EQ(Get32(r, 4), kTag);
  EXPECT_EQ(Get32(r, 0), testsupport::Crc32Bitwise(r.data() + 4, kSize - 4));
  EXPECT_EQ(Stored(0), Copy(0x5A));
  EXPECT_EQ(Stored(1), Copy(0x5A));
}

TEST_F(BackupLibrary, AReadTakesTheFirstGoodCopyAndRepairsABadFirstCopy) {
  struct Case {
    const char* name;
    std::vector<uint8_t> first, second;
    int failReads, failAfter;  // injected device read failures
    int result;
    uint8_t body;                    // the body read (0 when the read fails)
    std::vector<uint8_t> firstAfter; // copy 1 after the read
  };
  std::vector<Case> cases = {
      {"copy 1 good", Copy(1), Copy(2), 0, 0, 0, 1, Copy(1)},
      {"copy 1 CRC bad", Copy(1, kTag, false), Copy(2), 0, 0, 0, 2, Copy(2)},
      {"copy 1 tag bad", Copy(1, 0x11111111u), Copy(2), 0, 0, 0, 2, Copy(2)},
      {"both CRC bad", Copy(1, kTag, false), Copy(2, kTag, false), 0, 0, kAmBackupCrcError, 0,
       Copy(1, kTag, false)},
      {"both tags bad", Copy(1, 7), Copy(2, 7), 0, 0, kAmBackupTagError, 0, Copy(1, 7)},
      // A copy that cannot be read says nothing about the record: no repair, and
      // without a good copy the result is the device's, not a record error.
      {"copy 1 unreadable", Copy(1), Copy(2), 1, 0, 0, 2, Copy(1)},
      {"copy 1 bad, copy 2 unreadable", Copy(1, kTag, false), Copy(2), 1, 1, kAmBackupDeviceError, 0,
       Copy(1, kTag, false)},
      {"copy 1 unreadable, copy 2 bad", Copy(1), Copy(2, kTag, false), 1, 0, kAmBackupDeviceError, 0, Copy(1)},
      {"both unreadable", Copy(1), Copy(2), 2, 0, kAmBackupDeviceError, 0, Copy(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(0, c.first);
    Store(1, c.second);
    board::FailBackupReads(c.failReads, c.failAfter);
    std::vector<uint8_t> buffer(kSize + 8, 0xEE);
    EXPECT_EQ(amBackupRecordRead(&desc_, buffer.data()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(buffer[8], c.body);
      EXPECT_EQ(buffer[kSize - 1], c.body);
    } else {
      EXPECT_EQ(buffer[8], 0xEE);  // a failed read leaves the buffer alone
    }
    EXPECT_EQ(buffer[kSize], 0xEE);  // nothing past the stored size
    EXPECT_EQ(Stored(0), c.firstAfter);
    board::FailBackupReads(0);
  }
}

TEST_F(BackupLibrary, BadDescriptorsAndAStoppedLibraryAreRefused) {
  struct Case {
    const char* name;
    AmBackupCopyDesc copy;
    int result;
  } cases[] = {
      {"no such device", {4, 0, 16, 1, 1, kTag}, kAmBackupNoDevice},
      {"negative device", {-1, 0, 16, 1, 1, kTag}, kAmBackupNoDevice},
      {"below the game area", {1, 0x0FF0, 16, 1, 1, kTag}, kAmBackupBadAddress},
      {"past the game area", {1, 0x1FF8, 16, 1, 1, kTag}, kAmBackupBadAddress},
      {"system area reaching the game area", {0, 0x0FF8, 16, 1, 0, 0}, kAmBackupBadAddress},
      {"SRAM game area below 0x4000", {3, 0x3E00, 512, 1, 1, kTag}, kAmBackupBadAddress},
      {"SRAM address not a multiple of 512", {3, 0x4100, 512, 1, 1, kTag}, kAmBackupBadArgument},
      {"SRAM size not a multiple of 512", {2, 0x0000, 100, 1, 0, 0}, kAmBackupBadArgument},
      {"empty", {1, 0x1000, 0, 1, 1, kTag}, kAmBackupBadArgument},
      {"too small for its tag", {1, 0x1000, 6, 1, 1, kTag}, kAmBackupBadArgument},
  };
  std::vector<uint8_t> buffer(1024, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AmBackupRecordDesc d = {{c.copy, c.copy}};
    EXPECT_EQ(amBackupRecordRead(&d, buffer.data()), c.result);
    EXPECT_EQ(amBackupRecordWrite(&d, buffer.data()), c.result);
  }
  EXPECT_EQ(amBackupRecordRead(nullptr, buffer.data()), kAmBackupBadArgument);
  EXPECT_EQ(amBackupRecordWrite(&desc_, nullptr), kAmBackupBadArgument);
  // The store behind the library not started: the device cannot be written.
  EXPECT_EQ(amEepromExit(), 0);
  EXPECT_EQ(amBackupRecordWrite(&desc_, buffer.data()), kAmBackupDeviceError);
  EXPECT_EQ(amBackupRecordRead(&desc_, buffer.data()), kAmBackupDeviceError);
  EXPECT_EQ(amBackupExit(), 0);
  EXPECT_EQ(amBackupRecordRead(&desc_, buffer.data()), kAmBackupNotStarted);
  EXPECT_EQ(amBackupRecordWrite(&desc_, buffer.data()), kAmBackupNotStarted);
}

TEST_F(BackupLibrary, RecordsWithoutATagKeepTheirBytesFrom4On) {
  AmBackupRecordDesc d;
  for (int c = 0; c < 2; ++c) d.copy[c] = {2, 0x200 * (c + 1), 512, 1, 0, 0};
  std::vector<uint8_t> r(512);
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> before = r;
  ASSERT_EQ(amBackupRecordWrite(&d, r.data()), 0);
  EXPECT_TRUE(std::equal(r.begin() + 4, r.end(), before.begin() + 4));
  std::vector<uint8_t> back(512, 0);
  ASSERT_EQ(amBackupRecordRead(&d, back.data()), 0);
  EXPECT_EQ(back, r);
}

}  // namespace
