#pragma once
// What the title and the boot scene reset and read of the battle, the match
// loading, the character select, the practice mode and the dummy recording.
// STAND-IN: replaced by the battle records, match loading, character select,
// practice settings and dummy recording; the resets clear only the words held here,
// the loaders hold nothing.
#include <cstdint>

// Whether a second human plays: 0 no, 1 a challenger approaches, 2 a challenger
// joined during a one-player battle, 255 both players entered together.
extern uint8_t TwoPlayerEntry;
// The special arcade course flag.
extern uint8_t SpecialArcade;
// The character select's four input switches.
extern uint8_t SelectInputEnabled[4];
// The practice input switch: bit 0 playback, bit 1 recording, bit 7 only the dummy's side.
extern uint8_t InputRecordFlags;
// The battle's paused flag.
extern int32_t BattlePaused;
// The battle camera's position and zoom.
extern float BattleCamera[3];
// The practice settings the title clears.
struct PracticeRecoverySettings {
  int32_t airrecover;
  int32_t downrecover;
};
extern PracticeRecoverySettings TrainingRecovery;

// Fighters and their data, sounds of one player, new-game and per-battle resets.
void ReleaseFighters();
void ReleasePlayerSounds(int player);
void ClearGameProgress();
void ResetBattleGlobals();
// Difficulty, damage, rounds to win and time speed of the coming battle.
void SetMatchRules();
// Parses a character list text (null: none) and frees it.
void LoadCharaList(const char* text);
void FreeCharaList();
// Reads the stage list.
void LoadStageList();
// Counts of the calls above since the last ResetBattleStandIns (tests).
struct BattleStandInCalls {
  int releaseFighters;
  int releasePlayerSounds;
  int clearGameProgress;
  int resetBattleGlobals;
  int setMatchRules;
  int loadCharaList;
  int loadStageList;
};
extern BattleStandInCalls BattleStandInCallCounts;
void ResetBattleStandIns();
