#pragma once
// Loading a match's fighters on the battle loader thread (character projects,
// palettes, command files, computer-player data, sound lists, HUD pictures and the
// shared effect data) with its progress word, their release after the battle, the
// per-character sound lists, and the battle tables kept with the common data.
#include <atomic>
#include <cstdint>

// The loader's status word: the shared effect data adds 0x10000; each of the nine
// steps of fighter slot s adds 1 << (4 x s). The main thread only reads it while the
// loader runs; nothing else is shared with it.
extern std::atomic<uint32_t> LoadProgress;
constexpr uint32_t kProgressSharedData = 0x10000;
constexpr int kFighterLoadSteps = 9;

// One fighter slot as the loading screen sets it up.
struct MatchSlotSetup {
  int32_t controller;  // 1: the computer
  int32_t palette;
  int32_t chara;       // character list index; negative: slot unused
  int32_t style;       // 0 File1, 1 File2
  int32_t side;
  int32_t dataNumber;  // the "_<n>" of the data files
};

constexpr int kBattleSoundBase = 400;
constexpr int kBattleSoundsPerSlot = 250;

// Provisional placement of a loaded fighter; the battle start places it again.
constexpr int32_t kProvisionalX[2] = {-16384, 16384};

void LoadMatchFighters(const MatchSlotSetup setups[4]);
// The shared effect data (".\data\effect.txt") and its owner object; always 1.
int LoadSharedEffectData();
void ReleaseFighters();

// The sound list of entry's File1 (File2 when useFile2 is non-zero) into the slot's
// 250 battle sounds; always 1.
int LoadSeList(int entry, int slot, int useFile2);
void ReleasePlayerSounds(int slot);

// The vector and battle tables, loaded and freed with the common data (the
// character list is freed with them).
void LoadBattleCommonData();
void FreeBattleCommonData();
