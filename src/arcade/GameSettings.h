#pragma once
// The operator's settings, kept in the EEPROM's game area.
#include <cstdint>

#include "arcade/BackupRecord.h"

struct GameSettings {
  uint32_t marker;        // 0xF0FF0010
  int32_t Difficulty;     // 0-4, computer difficulty
  int32_t WinCount;       // 1-3, rounds to win a match
  int32_t WinCountVS;     // 1-3, rounds to win a versus match
  int32_t TimeSpeed;      // 1-4, round-timer speed
  int32_t DamageLevel;    // 0-4
  int32_t BgmVolume;      // 0-15 (0 loudest, 15 silent)
  int32_t SeVolume;       // 0-15
  int32_t VsModeType;     // 0-5: 0 normal, 1 one match, 2-5 a session ends at 3, 5, 8, 10 wins
  int32_t DemoSound;      // 0-1
  int32_t HiddenChara;    // 0-1
  int32_t CharaDataType;  // 0-1
  int32_t GameSpeed;      // 0-5
  int32_t CharaFilter;    // 0-1
  int32_t StageLimit;     // 0 only
};
static_assert(sizeof(GameSettings) == 60, "the settings body is 60 bytes");

// The record image: header, body and filler; the first 192 bytes are stored.
struct GameSettingsRecord {
  BackupRecordHeader header;
  GameSettings body;
  uint8_t filler[128];
};
static_assert(sizeof(GameSettingsRecord) == 196, "the settings record buffer is 196 bytes");

constexpr int kGameSettingsStoredSize = 192;
constexpr int kGameSettingsDevice = 1;
constexpr int kGameSettingsAddress = 0x1000;

extern const GameSettings DefaultGameSettings;
extern GameSettingsRecord GameSettingsImage;
// The loaded settings (the image's body); null until LoadGameSettings.
extern GameSettings* LoadedSettings;
extern AmBackupRecordDesc GameSettingsDesc;
extern int GameSettingsDescPending;

// Default image (memory only); nothing while the backup library is down.
void ResetGameSettings();
// Backup-library results; -26 while it is down. A write is refused (with the read
// error) while the stored record could not be read at the last load, so a device
// fault never replaces good stored settings with defaults.
int ReadGameSettings();
int WriteGameSettings();
// 1 when nothing is loaded or every field lies in its range.
int ValidateGameSettings();
// Puts the defaults in (memory only) when loaded settings fail the check.
void RepairGameSettings();
// The start-up load; sets LoadedSettings.
void LoadGameSettings();
int IsEventMode();
// Wins that end a versus session (0: no limit).
int GetVsWinLimit();
// Forgets the loaded settings and the descriptor (a new run).
void ResetGameSettingsState();
