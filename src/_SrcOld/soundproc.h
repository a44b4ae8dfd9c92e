#pragma once
// The game's sound service: the music table and its one music stream, the numbered
// sound slots with the per-frame request table, the voice, and the volumes. Main
// thread only.
#include <cstddef>
#include <cstdint>

#include "Dxtools/DirectSoundApp.h"

constexpr int kBgmCount = 150;
constexpr int kSeSlotCount = 1600;
constexpr int kSoundRequestCount = 1500;
constexpr int kVoiceSlot = 1500;

struct BgmEntry {
  int32_t defined;
  int32_t IsLoop;
  double LoopPos;  // seconds
  char File[32];   // name without folder and extension, at most 31 characters
};

extern BgmEntry BgmTable[kBgmCount];

// Sound slots: 0-1499 sound effects, 1500 the voice; each with the name it was
// loaded under (heap copies, null when none).
extern CDSoundBuffer* SeSlots[kSeSlotCount];
extern char* SeSlotNames[kSeSlotCount];

// One byte per sound slot 0-1499: 1 starts that sound at the end of the frame.
// Set it through RequestSound, which ignores numbers outside the table.
extern uint8_t SoundRequests[kSoundRequestCount];
// The last request set that asked for anything.
extern uint8_t LastSoundRequests[kSoundRequestCount];

// Music state.
extern CDSoundStreamBuffer* BgmStream;
extern int PreparedBgm;  // -1: none (the screens set it when they drop the music)
extern int BgmPrepared;
extern int BgmPlaying;
extern int BgmVolume;    // hundredths of a decibel, as last applied
extern int SeVolume;     // as last asked for

// Voice state: 0 none, 1 loading, 10 loaded, 100 playing.
constexpr int kVoiceNone = 0;
constexpr int kVoiceLoading = 1;
constexpr int kVoiceLoaded = 10;
constexpr int kVoicePlaying = 100;
extern int VoiceState;
extern uint8_t* VoiceData;  // the voice file (counted heap), held until StopVoice
extern uint32_t VoiceDataSize;
extern char VoiceName[256];

// The attract-demo mute: the query answers 1 while the attract demo runs and the
// settings are absent or have demo sound off. The screens install it; without one
// nothing is muted.
using DemoMuteQuery = int (*)();
void SetDemoMuteQuery(DemoMuteQuery query);
int DemoMuteApplies();

// Settings volume step (0-15) to hundredths of a decibel: step x -250, 15 silent.
int SettingsVolumeToCentibels(int step);
// Applies the settings' music and sound-effect steps.
void ApplySoundVolumes(int bgmStep, int seStep);

void ClearSoundRequests();
// Marks sound `number` to start at the end of this frame; numbers outside 0-1499
// are ignored.
void RequestSound(int number);
// Starts every requested sound once, keeps a copy of a non-empty request set and
// clears the requests. Once per frame, after the scene ran.
void FlushSoundRequests();

// Music.
void LoadBgmTable();
int LoadBgm(int number);
void PlayBgm();
void StopBgm();
void HaltBgm();
void EndBgmFade();
void FreeBgm();
int GetPlayingBgm();
void SetBgmVolume(int volume);
void ApplyBgmVolume(int volume);

// Sound effects.
int LoadSeBank();
int LoadSe(const char* path, int slot);
int LoadSeFile(const char* path, int slot);
void SetSeSlotName(int slot, const char* name);
void SetSeSlotVolume(int slot, int volume, int keepVolume);
void SetSeVolume(int volume);
int IsSePlaying(int slot);

// Voice.
int PlayVoice(const char* name);
int PlayVoiceImage(const uint8_t* bytes, uint32_t size);
int CreateVoiceBuffer(uint32_t size, const uint8_t* bytes);
void StopVoice();
int IsVoiceLoading();

// Deletes every slot's sound and name and the music stream.
void FreeAllSounds();

// Appends text to a string on the counted heap (allocating it when null); 0 when
// no memory.
int AppendHeapString(const char* text, char** string);
