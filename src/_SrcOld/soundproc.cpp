#include "_SrcOld/soundproc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"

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
bool MusicKind() { return SoundFileKind >= 0 && SoundFileKind <= 2; }
bool ValidSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

void DeleteSlotSound(int slot) {
  delete SeSlots[slot];
  SeSlots[slot] = nullptr;
}

// STAND-IN for the ini reader: finds a key's value in one section of the music
// table, keeping the ini rules the table is written to (lines end at CR, blanks and
// "//" comments skipped before a line, the key before the first TAB, '=' or "//",
// the value after '=' up to a "//" comment, surrounding blanks dropped). Replace
// with IniFile::SelectSection / IniFile::GetValue and IniValueLength.
class BgmTableScan {
 public:
  BgmTableScan(const char* text, size_t size) : text_(text ? text : "", text ? size : 0) {
    // Lines end at CR (CR LF counting as one end); a bare LF does not end a line.
    size_t start = 0;
    for (;;) {
      size_t end = start;
      while (end < text_.size() && text_[end] != '\r' && text_[end] != '\0') ++end;
      lines_.push_back(text_.substr(start, end - start));
      if (end >= text_.size() || text_[end] == '\0') break;
      start = end + 1;
      if (start < text_.size() && text_[start] == '\n') ++start;
    }
  }

  // The value of `key` in section `section`; false when the section or a key line
  // with '=' is missing.
  bool Find(const std::string& section, const std::string& key, std::string* value) const {
    bool inSection = false;
    bool seenSection = false;
    for (const std::string& raw : lines_) {
      std::string line = SkipBlanks(raw);
      if (line.empty()) continue;
      if (line[0] == '[') {
        if (inSection) return false;  // the section ended without the key
        size_t close = line.find(']');
        std::string name = close == std::string::npos ? std::string() : line.substr(1, close - 1);
        if (!seenSection && name == section) {
          inSection = true;
          seenSection = true;
        }
        continue;
      }
      if (!inSection) continue;
      size_t delim = line.find_first_of("\t=");
      size_t comment = line.find("//");
      size_t keyEnd = std::min(delim, comment);
      if (keyEnd == std::string::npos || keyEnd == 0) continue;
      std::string k = line.substr(0, keyEnd);
      while (!k.empty() && k.back() == ' ') k.pop_back();
      if (k.size() > 64) k.resize(64);
      if (k != key) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos || (comment != std::string::npos && comment < eq)) return false;
      size_t v = eq + 1;
      while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
      size_t end = line.find("//", v);
      std::string val = line.substr(v, end == std::string::npos ? std::string::npos : end - v);
      while (!val.empty() && (val.back() == ' ' || val.back() == '\t')) val.pop_back();
      *value = val;
      return true;
    }
    return false;
  }

  bool HasSection(const std::string& section) const {
    for (const std::string& raw : lines_) {
      std::string line = SkipBlanks(raw);
      if (line.size() > section.size() + 1 && line[0] == '[' && line.compare(1, section.size(), section) == 0 &&
          line[section.size() + 1] == ']') {
        return true;
      }
    }
    return false;
  }

 private:
  static std::string SkipBlanks(const std::string& line) {
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == '\n' || line[i] == '\t' || line[i] == ' ') {
        ++i;
      } else if (line.compare(i, 2, "//") == 0) {
        return std::string();
      } else {
        break;
      }
    }
    return line.substr(i);
  }

  std::string text_;
  std::vector<std::string> lines_;
};
}  // namespace

void SetDemoMuteQuery(DemoMuteQuery query) { g_demoMute = query; }
int DemoMuteApplies() { return g_demoMute && g_demoMute() ? 1 : 0; }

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

void FlushSoundRequests() {
  int count = 0;
  for (int i = 0; i < kSoundRequestCount; ++i) {
    if (SoundRequests[i] != 1) continue;
    if (SeSlots[i]) SeSlots[i]->Play();
    ++count;
  }
  if (count > 0) std::memcpy(LastSoundRequests, SoundRequests, sizeof SoundRequests);
  std::memset(SoundRequests, 0, sizeof SoundRequests);
}

// ---------------------------------------------------------------- music

void LoadBgmTable() {
  std::memset(BgmTable, 0, sizeof BgmTable);
  // Read whole here; moves onto IniFile::Load when the ini reader is in.
  std::vector<uint8_t> text;
  if (!host::ReadWholeFile(".\\bgm\\bgm.txt", &text)) return;
  ParseBgmTable(reinterpret_cast<const char*>(text.data()), text.size());
}

void ParseBgmTable(const char* text, size_t size) {
  std::memset(BgmTable, 0, sizeof BgmTable);
  BgmTableScan ini(text, size);
  for (int n = 0; n < kBgmCount; ++n) {
    BgmEntry& e = BgmTable[n];
    std::memset(&e, 0, sizeof e);
    char section[16];
    std::snprintf(section, sizeof section, "BGM_%03d", n);
    if (!ini.HasSection(section)) continue;
    std::string value;
    e.IsLoop = ini.Find(section, "IsLoop", &value) ? std::atoi(value.c_str()) : 0;
    e.LoopPos = ini.Find(section, "LoopPos", &value) ? static_cast<double>(static_cast<float>(std::atof(value.c_str())))
                                                     : 0.0;
    if (ini.Find(section, "File", &value)) {
      size_t n31 = std::min<size_t>(value.size(), sizeof e.File - 1);
      std::memcpy(e.File, value.data(), n31);
      e.File[n31] = 0;
    }
    e.defined = 1;
  }
}

int LoadBgm(int number) {
  BgmPlaying = 0;
  BgmPrepared = 0;
  StopBgm();
  FreeBgm();
  if (number < 0 || number >= kBgmCount) return 0;
  const BgmEntry& e = BgmTable[number];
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

void StopBgm() {
  EndBgmFade();
  if (!MusicStoppable()) return;
  if (MusicKind()) BgmStream->Stop();
  BgmPlaying = 0;
  SetBgmVolume(BgmVolume);
}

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
  if (!HaveSoundDevice()) return 1;
  if (!path || !ValidSlot(slot)) return 0;
  DeleteSlotSound(slot);
  std::string ogg = std::string(path) + ".ogg";
  CDSoundBuffer* sound = nullptr;
  if (FILE* f = host::OpenFile(ogg, "rb")) {
    std::fclose(f);
    host::MappedFile map;
    if (map.Open(ogg)) {
      SoundImage image{map.data(), 0, map.size()};
      sound = CreateSoundFromOggImage(&image);
    }
  } else {
    std::vector<uint8_t> bytes;
    if (host::ReadWholeFile(std::string(path) + ".wav", &bytes)) {
      SoundImage image{bytes.data(), 0, bytes.size()};
      sound = CreateSoundFromWaveImage(&image);
    }
  }
  SeSlots[slot] = sound;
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

int LoadSe(const char* path, int slot) {
  if (!path || !ValidSlot(slot)) return 0;
  DeleteSlotSound(slot);
  LoadSeFile(path, slot);
  if (!SeSlots[slot]) return 0;
  const char* slash = std::strrchr(path, '\\');
  SetSeSlotName(slot, slash ? slash + 1 : path);
  SetSeSlotVolume(slot, SeVolume, 0);
  return static_cast<int>(SeSlots[slot]->totalSize);
}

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
  if (!keepVolume && DemoMuteApplies()) volume = audio::kVolumeSilent;
  if (SeSlots[slot]) SeSlots[slot]->SetVolume(volume);
}

void SetSeVolume(int volume) {
  int applied = DemoMuteApplies() ? audio::kVolumeSilent : volume;
  for (int i = 0; i < kSoundRequestCount; ++i) {
    if (SeSlots[i]) SeSlots[i]->SetVolume(applied);
  }
  SeVolume = volume;
}

int IsSePlaying(int slot) { return ValidSlot(slot) && SeSlots[slot] && SeSlots[slot]->IsPlaying() ? 1 : 0; }

// ---------------------------------------------------------------- voice

int PlayVoice(const char* name) {
  StopVoice();
  if (!name) return 0;
  std::snprintf(VoiceName, sizeof VoiceName, "%s", name);
  VoiceState = kVoiceLoading;
  // Read whole here; moves onto the file reader when it is in.
  std::string path = std::string(name) + ".ogg";
  FILE* f = host::OpenFile(path, "rb");
  if (!f) {
    path = std::string(name) + ".wav";
    f = host::OpenFile(path, "rb");
  }
  if (!f) {
    VoiceState = kVoiceNone;
    return 0;
  }
  std::fclose(f);
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(path, &bytes)) {
    VoiceState = kVoiceNone;
    return 0;
  }
  if (!bytes.empty()) {
    VoiceData = static_cast<uint8_t*>(HeapAllocCounted(bytes.size()));
    if (VoiceData) {
      std::memcpy(VoiceData, bytes.data(), bytes.size());
      VoiceDataSize = static_cast<uint32_t>(bytes.size());
    }
  }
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
    image.position = 0;
    sound = CreateSoundFromWaveImage(&image);
  }
  SeSlots[kVoiceSlot] = sound;
  return sound ? 1 : 0;
}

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
  size_t bytes = old + add + 10;
  char* s = static_cast<char*>(HeapAllocCounted(bytes));
  if (!s) return 0;
  std::memset(s, 0, bytes);
  std::memcpy(s, *string, old);
  std::memcpy(s + old, text, add);
  HeapFreeCounted(*string);
  *string = s;
  return 1;
}
