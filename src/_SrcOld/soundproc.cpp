/*
 * Keeps the game's sound state in globals: one music stream, a table of sound slots, and one voice
 * that occupies a slot of its own. Scenes mark sounds through RequestSound, and FlushSoundRequests
 * starts the marked ones together and clears the marks. Music needs LoadBgmTable, then LoadBgm,
 * then PlayBgm, because PlayBgm does nothing until a track is prepared. Loading into a slot
 * deletes the sound it held. The volume setters consult the demo mute at the moment they are
 * called, so a change of mute reaches a sound only with the next volume call.
 */
#include "_SrcOld/soundproc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Dxtools/IniFile.h"
#include "app/FileAccess.h"

BgmEntry BgmTable[kBgmCount];
CDSoundBuffer* SeSlots[kSeSlotCount];
char* SeSlotNames[kSeSlotCount];
uint8_t SoundRequests[kSoundRequestCount];
uint8_t LastSoundRequests[kSoundRequestCount];

CDSoundStreamBuffer* BgmStream = nullptr;
int PreparedBgm = -1;
int BgmPrepared = 0;
int BgmPlaying = 0;
int BgmVolume = 0;
int SeVolume = 0;

int VoiceState = kVoiceNone;
uint8_t* VoiceData = nullptr;
uint32_t VoiceDataSize = 0;
char VoiceName[256];

namespace {
DemoMuteQuery g_demoMute = nullptr;

bool HaveSoundDevice() { return ActiveSoundDevice && ActiveSoundDevice->device; }
// For other kinds the music functions leave the stream alone but still update their state
// variables.
bool MusicKind() { return SoundFileKind >= 0 && SoundFileKind <= 2; }
bool ValidSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

// The index is not checked here, so callers pass a valid slot. An empty slot is fine, since
// deleting null does nothing.
void DeleteSlotSound(int slot) {
  delete SeSlots[slot];
  SeSlots[slot] = nullptr;
}
}  // namespace

void SetDemoMuteQuery(DemoMuteQuery query) { g_demoMute = query; }
int DemoMuteApplies() { return g_demoMute && g_demoMute() ? 1 : 0; }

// Step 0 gives 0, step 4 gives -1000 and step 14 gives -3500, each then clamped to the device
// range. Step 15 is handled first because the product, -3750, would not be the silent value.
int SettingsVolumeToCentibels(int step) {
  if (step == 15) return audio::kVolumeSilent;
  return std::clamp(step * -250, audio::kVolumeSilent, audio::kVolumeFull);
}

void ApplySoundVolumes(int bgmStep, int seStep) {
  SetBgmVolume(SettingsVolumeToCentibels(bgmStep));
  SetSeVolume(SettingsVolumeToCentibels(seStep));
}

// ---------------------------------------------------------------- requests

void ClearSoundRequests() {
  std::memset(SoundRequests, 0, sizeof SoundRequests);
  std::memset(LastSoundRequests, 0, sizeof LastSoundRequests);
}

void RequestSound(int number) {
  if (number < 0 || number >= kSoundRequestCount) return;
  SoundRequests[number] = 1;
}

// A sound requested several times in one frame starts once, because a request is a flag and not a
// count.
void FlushSoundRequests() {
  int count = 0;
  for (int i = 0; i < kSoundRequestCount; ++i) {
    if (SoundRequests[i] != 1) continue;
    if (SeSlots[i]) SeSlots[i]->Play();
    // Requests for empty slots count too, so they also reach LastSoundRequests.
    ++count;
  }
  // A frame without requests leaves the previous copy in place.
  if (count > 0) std::memcpy(LastSoundRequests, SoundRequests, sizeof SoundRequests);
  std::memset(SoundRequests, 0, sizeof SoundRequests);
}

// ---------------------------------------------------------------- music

void LoadBgmTable() {
  // Cleared up front so that a missing file or section leaves its entries with defined at 0.
  std::memset(BgmTable, 0, sizeof BgmTable);
  IniFile* ini = new (std::nothrow) IniFile;
  if (!ini) return;
  if (ini->Load(".\\bgm\\bgm.txt")) {
    for (int n = 0; n < kBgmCount; ++n) {
      BgmEntry& e = BgmTable[n];
      std::memset(&e, 0, sizeof e);
      char section[16];
      // Entry 7 reads section BGM_007.
      std::snprintf(section, sizeof section, "BGM_%03d", n);
      if (!ini->SelectSection(section)) continue;
      const char* v = ini->GetValue(section, "IsLoop");
      e.IsLoop = v ? IniValueInt(v) : 0;
      v = ini->GetValue(section, "LoopPos");
      e.LoopPos = v ? static_cast<double>(IniValueFloat(v)) : 0.0;
      v = ini->GetValue(section, "File");
      if (v) {
        // Cuts the name to 31 characters so the terminator always fits.
        int len = std::min(IniValueLength(v), static_cast<int>(sizeof e.File) - 1);
        std::memcpy(e.File, v, static_cast<size_t>(len));
        e.File[len] = 0;
      }
      e.defined = 1;
    }
  }
  DeleteIniFile(ini);
}

// The old stream is released before the number is checked, so an invalid number also ends the
// current music. PreparedBgm changes only on success.
int LoadBgm(int number) {
  BgmPlaying = 0;
  BgmPrepared = 0;
  StopBgm();
  FreeBgm();
  if (number < 0 || number >= kBgmCount) return 0;
  const BgmEntry& e = BgmTable[number];
  // Kind 0, like any kind other than 1 and 2, adds no extension.
  const char* ext = SoundFileKind == 1 ? ".wav" : SoundFileKind == 2 ? ".ogg" : "";
  std::string path = std::string(".\\bgm\\") + std::string(e.File, strnlen(e.File, sizeof e.File)) + ext;
  BgmStream = OpenSoundStream(path.c_str());
  if (!BgmStream) return 0;
  BgmStream->SetLoopPoint(e.LoopPos);
  BgmStream->SetLoop(e.IsLoop);
  PreparedBgm = number;
  BgmPrepared = 1;
  return 1;
}

void PlayBgm() {
  if (!BgmPrepared) return;
  EndBgmFade();
  if (MusicKind() && BgmStream) {
    // Starts silent, so nothing is heard at a wrong level before the stored volume is set below.
    BgmStream->SetVolume(audio::kVolumeSilent);
    BgmStream->Play();
    BgmPlaying = 1;
  }
  // Under the demo mute the track plays on silently.
  if (!DemoMuteApplies()) SetBgmVolume(BgmVolume);
}

namespace {
bool MusicStoppable() { return BgmStream && BgmStream->IsPlaying() && BgmPlaying && PreparedBgm != -1; }
}  // namespace

// The stream and BgmPrepared are kept, so PlayBgm can start the track again without another
// LoadBgm.
void StopBgm() {
  EndBgmFade();
  if (!MusicStoppable()) return;
  if (MusicKind()) BgmStream->Stop();
  BgmPlaying = 0;
  SetBgmVolume(BgmVolume);
}

// Unlike StopBgm, leaves BgmPlaying set and the volume untouched.
void HaltBgm() {
  if (MusicStoppable() && MusicKind()) BgmStream->Stop();
}

// No operation starts a fade, so there is none to end.
void EndBgmFade() {}

void FreeBgm() {
  delete BgmStream;
  BgmStream = nullptr;
}

int GetPlayingBgm() { return BgmStream && BgmStream->IsPlaying() && BgmPlaying ? PreparedBgm : -1; }

// Changes the stream only. BgmVolume keeps its value, so a later SetBgmVolume(BgmVolume) restores
// the level.
void ApplyBgmVolume(int volume) {
  if (DemoMuteApplies()) volume = audio::kVolumeSilent;
  if (MusicKind() && BgmStream) BgmStream->SetVolume(volume);
}

void SetBgmVolume(int volume) {
  if (DemoMuteApplies()) volume = audio::kVolumeSilent;
  if (MusicKind() && BgmStream) BgmStream->SetVolume(volume);
  BgmVolume = volume;
}

// ---------------------------------------------------------------- sound effects

int LoadSeFile(const char* path, int slot) {
  // Without a sound device this reports success and leaves the slot as it is, so callers that need
  // a sound must look at the slot itself.
  if (!HaveSoundDevice()) return 1;
  if (!path || !ValidSlot(slot)) return 0;
  DeleteSlotSound(slot);
  AsyncFileReader* reader = NewFileReader();
  if (!reader) return 0;
  std::string ogg = std::string(path) + ".ogg";
  CDSoundBuffer* sound = nullptr;
  // The .wav file is tried only when the .ogg cannot be opened; an .ogg that opens but fails to
  // decode leaves the slot empty.
  if (OpenFileReader(reader, ogg.c_str())) {
    if (OpenFileReaderMapped(ogg.c_str(), reader)) {
      SoundImage image{reader->buffer, 0, reader->fileSize};
      sound = CreateSoundFromOggImage(&image);
    }
  } else {
    size_t size = 0;
    if (uint8_t* bytes = LoadWholeFile((std::string(path) + ".wav").c_str(), &size)) {
      SoundImage image{bytes, 0, size};
      sound = CreateSoundFromWaveImage(&image);
      HeapFreeCounted(bytes);
    }
  }
  SeSlots[slot] = sound;
  // The reader must outlive the decoding above, which reads from its buffer.
  DeleteFileReader(reader);
  return sound ? 1 : 0;
}

int LoadSeBank() {
  int count = 0;
  for (int i = 0; i < kSoundRequestCount; ++i) {
    DeleteSlotSound(i);
    char name[16];
    std::snprintf(name, sizeof name, "SE%03d", i);
    std::string path = std::string(".\\se\\normal_se\\") + name;
    if (!LoadSeFile(path.c_str(), i)) continue;
    SetSeSlotName(i, name);
    SetSeSlotVolume(i, SeVolume, 0);
    ++count;
  }
  return count;
}

// Returns the sound's total size, or 0 when the slot ends up empty, which includes running without
// a device.
int LoadSe(const char* path, int slot) {
  if (!path || !ValidSlot(slot)) return 0;
  DeleteSlotSound(slot);
  LoadSeFile(path, slot);
  if (!SeSlots[slot]) return 0;
  // A path such as a\b\SE001 is stored as SE001; a path without a backslash is stored whole.
  const char* slash = std::strrchr(path, '\\');
  SetSeSlotName(slot, slash ? slash + 1 : path);
  SetSeSlotVolume(slot, SeVolume, 0);
  return static_cast<int>(SeSlots[slot]->totalSize);
}

// Stores its own copy, so the caller keeps ownership of name. Null just clears the slot's name.
// The old copy is freed first, so name must not point at it.
void SetSeSlotName(int slot, const char* name) {
  if (!ValidSlot(slot)) return;
  HeapFreeCounted(SeSlotNames[slot]);
  SeSlotNames[slot] = nullptr;
  if (!name) return;
  size_t n = std::strlen(name);
  char* copy = static_cast<char*>(HeapAllocCounted(n + 1));
  if (!copy) return;
  std::memcpy(copy, name, n + 1);
  SeSlotNames[slot] = copy;
}

void SetSeSlotVolume(int slot, int volume, int keepVolume) {
  if (!ValidSlot(slot)) return;
  // A nonzero keepVolume lets the given volume through despite the demo mute.
  if (!keepVolume && DemoMuteApplies()) volume = audio::kVolumeSilent;
  if (SeSlots[slot]) SeSlots[slot]->SetVolume(volume);
}

void SetSeVolume(int volume) {
  int applied = DemoMuteApplies() ? audio::kVolumeSilent : volume;
  // Stops short of the voice slot, 1500; a voice takes SeVolume when it starts.
  for (int i = 0; i < kSoundRequestCount; ++i) {
    if (SeSlots[i]) SeSlots[i]->SetVolume(applied);
  }
  // Stores the requested volume, not the muted one, so sounds loaded after the mute ends get the
  // right level.
  SeVolume = volume;
}

int IsSePlaying(int slot) { return ValidSlot(slot) && SeSlots[slot] && SeSlots[slot]->IsPlaying() ? 1 : 0; }

// ---------------------------------------------------------------- voice

int PlayVoice(const char* name) {
  StopVoice();
  if (!name) return 0;
  std::snprintf(VoiceName, sizeof VoiceName, "%s", name);
  VoiceState = kVoiceLoading;
  AsyncFileReader* reader = NewFileReader();
  bool opened = reader && (OpenFileReader(reader, (std::string(name) + ".ogg").c_str()) ||
                           OpenFileReader(reader, (std::string(name) + ".wav").c_str()));
  if (!opened || !ReadFileAndWait(reader, 0)) {
    DeleteFileReader(reader);
    VoiceState = kVoiceNone;
    return 0;
  }
  // The file data stays held until StopVoice.
  VoiceData = TakeFileReaderBuffer(reader);
  // The size is read before the reader is deleted, and is capped to fit 32 bits.
  VoiceDataSize = static_cast<uint32_t>(std::min<size_t>(reader->bytesRead, UINT32_MAX));
  DeleteFileReader(reader);
  VoiceState = kVoiceLoaded;
  PlayVoiceImage(VoiceData, VoiceDataSize);
  VoiceState = kVoicePlaying;
  return 1;
}

int PlayVoiceImage(const uint8_t* bytes, uint32_t size) {
  if (!HaveSoundDevice()) return 1;
  DeleteSlotSound(kVoiceSlot);
  if (!CreateVoiceBuffer(size, bytes)) return 0;
  SetSeSlotVolume(kVoiceSlot, SeVolume, 0);
  SeSlots[kVoiceSlot]->Play();
  return 1;
}

int CreateVoiceBuffer(uint32_t size, const uint8_t* bytes) {
  DeleteSlotSound(kVoiceSlot);
  SoundImage image{bytes, 0, size};
  CDSoundBuffer* sound = CreateSoundFromOggImage(&image);
  if (!sound) {
    // The Ogg attempt may have moved the read position, so the wave parser starts again from the
    // beginning.
    image.position = 0;
    sound = CreateSoundFromWaveImage(&image);
  }
  SeSlots[kVoiceSlot] = sound;
  return sound ? 1 : 0;
}

// The sound is stopped and deleted before the file data it was made from is freed. Calling it with
// no voice loaded is harmless.
void StopVoice() {
  if (SeSlots[kVoiceSlot]) {
    SeSlots[kVoiceSlot]->Stop();
    DeleteSlotSound(kVoiceSlot);
  }
  HeapFreeCounted(VoiceData);
  VoiceData = nullptr;
  VoiceDataSize = 0;
  VoiceState = kVoiceNone;
}

int IsVoiceLoading() { return VoiceState == kVoiceLoading || VoiceState == kVoiceLoaded ? 1 : 0; }

// ---------------------------------------------------------------- clean-up

void FreeAllSounds() {
  for (int i = 0; i < kSeSlotCount; ++i) {
    SetSeSlotName(i, nullptr);
    DeleteSlotSound(i);
  }
  FreeBgm();
}

// The string must be null or come from the counted heap, because it is freed and replaced. When
// memory runs out, the old string stays valid and unchanged.
int AppendHeapString(const char* text, char** string) {
  if (!text || !string) return 0;
  size_t add = std::strlen(text);
  if (!*string) {
    char* s = static_cast<char*>(HeapAllocCounted(add + 1));
    if (!s) return 0;
    std::memcpy(s, text, add);
    s[add] = 0;
    *string = s;
    return 1;
  }
  size_t old = std::strlen(*string);
  // Room for the terminator plus spare bytes: appending "cd" to "ab" allocates 2 + 2 + 10 = 14.
  // The zero fill below terminates the result.
  size_t bytes = old + add + 10;
  char* s = static_cast<char*>(HeapAllocCounted(bytes));
  if (!s) return 0;
  std::memset(s, 0, bytes);
  std::memcpy(s, *string, old);
  std::memcpy(s + old, text, add);
  // Freed only after both copies, so text may point into the old string.
  HeapFreeCounted(*string);
  *string = s;
  return 1;
}
