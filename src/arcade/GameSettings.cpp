/*
 * Keeps the operator's settings in one memory image backed by a record in the EEPROM. Loading
 * reads the record, falls back to defaults when that fails, publishes the body through
 * LoadedSettings and replaces it if a field is out of range. Changes to the body reach the EEPROM
 * only through WriteGameSettings, which refuses while an unread record is being protected.
 */
#include "arcade/GameSettings.h"

#include <cstring>

// Each value must pass ValidateGameSettings, because RepairGameSettings copies this set without
// checking it again.
const GameSettings DefaultGameSettings = {kBackupBodyMarker, 2, 2, 2, 2, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0};
GameSettingsRecord GameSettingsImage = {};
GameSettings* LoadedSettings = nullptr;
AmBackupRecordDesc GameSettingsDesc = {};
int GameSettingsDescPending = 1;

namespace {
// The read error of the last load while the stored record could not be read.
int g_unreadError = 0;

// The second copy follows the first at 0x1000 + 192 = 0x10C0.
void BuildDesc() {
  if (!GameSettingsDescPending) return;
  InitBackupRecordDesc(&GameSettingsDesc, kGameSettingsStoredSize, "KTQW", kGameSettingsDevice,
                       kGameSettingsAddress, kGameSettingsStoredSize);
  GameSettingsDescPending = 0;
}

void ResetImage() {
  std::memset(&GameSettingsImage, 0, sizeof GameSettingsImage);
  GameSettingsImage.header.crc = kResetImageCrc;
  GameSettingsImage.header.tag = 0;
  GameSettingsImage.body = DefaultGameSettings;
  // The whole buffer is filled, though only 192 - 8 - 60 = 124 of its 128 filler bytes are stored.
  FillRecordFiller(GameSettingsImage.filler, sizeof GameSettingsImage.filler);
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
}  // namespace

void ResetGameSettings() {
  if (!BackupLibraryUp()) return;
  BuildDesc();
  ResetImage();
  g_unreadError = 0;
}

int ReadGameSettings() {
  if (!BackupLibraryUp()) return kBackupLibraryDown;
  BuildDesc();
  int r = ReadBackupRecord(&GameSettingsDesc, &GameSettingsImage);
  if (r != 0) LastBackupError = r;
  else g_unreadError = 0;
  return r;
}

int WriteGameSettings() {
  if (!BackupLibraryUp()) return kBackupLibraryDown;
  BuildDesc();
  // The image holds defaults at this point, so writing it would overwrite stored settings that may
  // still be good.
  if (g_unreadError != 0) {
    LastBackupError = g_unreadError;
    return g_unreadError;
  }
  int r = amBackupRecordWrite(&GameSettingsDesc, &GameSettingsImage);
  if (r != 0) LastBackupError = r;
  return r;
}

int ValidateGameSettings() {
  const GameSettings* s = LoadedSettings;
  if (!s) return 1;
  bool ok = s->marker == kBackupBodyMarker && InRange(s->Difficulty, 0, 4) && InRange(s->WinCount, 1, 3) &&
            InRange(s->WinCountVS, 1, 3) && InRange(s->TimeSpeed, 1, 4) && InRange(s->DamageLevel, 0, 4) &&
            InRange(s->BgmVolume, 0, 15) && InRange(s->SeVolume, 0, 15) && InRange(s->VsModeType, 0, 5) &&
            InRange(s->DemoSound, 0, 1) && InRange(s->HiddenChara, 0, 1) && InRange(s->CharaDataType, 0, 1) &&
            InRange(s->GameSpeed, 0, 5) && InRange(s->CharaFilter, 0, 1) && s->StageLimit == 0;
  return ok ? 1 : 0;
}

void RepairGameSettings() {
  // One bad field resets the whole set, not just that field.
  if (LoadedSettings && !ValidateGameSettings()) *LoadedSettings = DefaultGameSettings;
}

void LoadGameSettings() {
  if (!BackupLibraryUp()) {
    ResetGameSettings();
    WriteGameSettings();
  } else {
    BuildDesc();
    int r = ReadGameSettings();
    if (r != 0) {
      if (IsRecordInvalid(r)) {
        // The reset clears g_unreadError, without which the write after it could be refused.
        ResetGameSettings();
        WriteGameSettings();
      } else {
        // The device failed: run on defaults, keep the stored copies for the next start.
        ResetImage();
        g_unreadError = r;
      }
    }
  }
  LoadedSettings = &GameSettingsImage.body;
  // Must follow the assignment above, since the check passes when nothing is loaded. With the
  // library down it also turns a zeroed image into defaults.
  RepairGameSettings();
}

int IsEventMode() { return LoadedSettings && LoadedSettings->VsModeType == 1 ? 1 : 0; }

int GetVsWinLimit() {
  if (!LoadedSettings) return 0;
  switch (LoadedSettings->VsModeType) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 8;
    case 5: return 10;
    // Covers the normal and one-match modes, which have no win limit.
    default: return 0;
  }
}

void ResetGameSettingsState() {
  std::memset(&GameSettingsImage, 0, sizeof GameSettingsImage);
  LoadedSettings = nullptr;
  GameSettingsDesc = {};
  GameSettingsDescPending = 1;
  g_unreadError = 0;
}
