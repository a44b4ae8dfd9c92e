#pragma once
// The platform link on a simulated board whose memory images live in a scratch
// folder, so a test can power the board off and on, restart the game on a powered
// board, and look at the images the game left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlayerInput.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Backup.h"
#include "arcade/Credits.h"
#include "board/board_config.h"
#include "board/board_sim.h"
#include "board/control_panel.h"
#include "formats/backup_writer.h"
#include "support/test_env.h"

class BoardFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    Stop();
    board::OverridePanel(nullptr);
    board::ResetBoard();
    board::LoadConfigText(dir_.path(), "");
    ResetBackupState();
    ResetCreditState();
  }

  // Powers the board on with `ini` as board.ini: every library back to its power-on
  // state, the memory files kept; then the game starts.
  void PowerOn(const std::string& ini = "") {
    Stop();
    ini_ = ini;
    board::LoadConfigText(dir_.path(), ini);
    board::ResetBoard();
    Boot();
  }
  // Ends the game and starts it again on the powered board.
  void Restart() {
    Stop();
    Boot();
  }
  void Stop() {
    if (!ctx_) return;
    ArcadeExit(ctx_);
    DestroyArcadeContext(ctx_);
    delete ctx_;
    ctx_ = nullptr;
    Arcade = nullptr;
  }

  // One frame as the application frame drives the link and the credit loop.
  void Frame() {
    ArcadePoll(ctx_);
    UpdateCreditState();
    SamplePads();
    ArcadeUpdate(ctx_);
  }
  // Player 1 (0) or 2 (1) drops a coin: pressed for a frame, released for a frame.
  void Coin(int player) {
    board::PanelState s;
    s.coin[player] = true;
    board::OverridePanel(&s);
    Frame();
    board::PanelState none;
    board::OverridePanel(&none);
    Frame();
  }

  std::vector<uint8_t> Eeprom() const {
    return testsupport::ReadStore(dir_ / "eeprom.bin", testsupport::kEepromSize, 0xFF);
  }
  std::vector<uint8_t> Sram() const { return testsupport::ReadStore(dir_ / "sram.bin", testsupport::kSramSize, 0); }
  static std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
  }
  uint8_t* CreditRecord() { return PlatformRecord(&ctx_->platformRecords, 7, nullptr); }
  // The counters of the stored credit record (copy 1).
  int32_t StoredCounter(int index) const {
    return static_cast<int32_t>(testsupport::Get32(Sram(), kCreditRecordCountersOffset + 4 * index));
  }
  // Player 0 or 1's credits in the context's credit record.
  int RecordCredits(int player) { return CreditRecord()[kCreditRecordStateOffset + 2 * player]; }

  testsupport::TempDir dir_;
  std::string ini_;
  ArcadeContext* ctx_ = nullptr;

 private:
  void Boot() {
    ResetBackupState();
    ResetCreditState();
    ClearArcadeFirstError();
    ctx_ = new ArcadeContext();
    InitArcadeContext(ctx_);
    Arcade = ctx_;
    ArcadeInit(ctx_);
    CoinSoundSkip = 1;
  }
};
