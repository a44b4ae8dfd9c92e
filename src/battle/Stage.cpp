#include "battle/Stage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/IniFile.h"
#include "Dxtools/TarnelFiles.h"
#include "app/FileAccess.h"
#include "app/TextureFiles.h"
#include "battle/StageDraw.h"
#include "battle/StagePages.h"

StageListEntry* StageList[kStageListSize] = {};
int32_t CurrentStage = -1;
char HeldStagePath[kStagePathChars] = {};
uint8_t* StageRaw = nullptr;
size_t StageRawSize = 0;
bool StageBuilt = false;
uint8_t* StageLayerData = nullptr;
size_t StageLayerDataSize = 0;
int32_t StageImageSetStage = 0;

int32_t LightCount = 0;
int32_t LightPos[kStageLights] = {};
int32_t LightPower[kStageLights] = {};
float FighterLightFactors[3] = {1.0f, 1.0f, 1.0f};

int32_t DropObjOn = 0;
int32_t DropObjType = -1;
int32_t DropObjPatternCount = 0;
int32_t DropObjFrameCount = 0;
int32_t DropObjWait = 0;
int32_t DropObjWidth = 0;
int32_t DropObjHeight = 0;
int32_t DropObjCount = 0;
int32_t DropObjAlpha = 0;
TextureHandle DropObjTexture = nullptr;

namespace {

constexpr size_t kLayerOffsets = 84;
constexpr size_t kHeaderSize = kLayerOffsets + 256 * 4;
constexpr size_t kDefinitionHead = 60;
constexpr size_t kFrameSize = 132;
constexpr size_t kRecordSize = 52;

int32_t Le32(const uint8_t* b) { return StageLe32(b); }
bool Inside(int64_t offset, int64_t count, size_t size) { return StageBytesInside(offset, count, size); }

void FormatDataPath(const StageListEntry& e, char* out) {
  std::snprintf(out, kStagePathChars, "%s\\%s.dat", ".\\Bg", e.DataFile);
}

uint8_t* CopyBytes(const uint8_t* from, size_t n) {
  auto* out = static_cast<uint8_t*>(HeapAllocCounted(n));
  if (out) std::memcpy(out, from, n);
  return out;
}

void FreeRaw() {
  HeapFreeCounted(StageRaw);
  StageRaw = nullptr;
  StageRawSize = 0;
}

int IniInt(HeapIniFile& ini, const char* key, int otherwise) {
  const char* v = ini.GetValue("Data", key);
  return v ? IniValueInt(v) : otherwise;
}

}  // namespace

void LoadStageList() {
  HeapIniFile ini;
  if (!ini.Load(".\\Bg\\BgList.ini")) return;
  FreeStageList();
  StageList[0] = new StageListEntry{};
  StageList[0]->IsSelectAble = 1;
  for (int n = 1; n < kStageListSize; ++n) {
    char section[16];
    std::snprintf(section, sizeof section, "Bg_%03d", n);
    if (!ini.SelectSection(section)) continue;
    StageListEntry e{};
    ini.GetKeyString(section, "DataFile", e.DataFile, kStageDataFileChars);
    auto number = [&](const char* key) {
      const char* v = ini.GetValue(section, key);
      return v ? IniValueInt(v) : 0;
    };
    e.InfoFile = number("InfoFile");
    e.IsSelectAble = number("IsSelectAble");
    e.IsGiantStage = number("IsGiantStage");
    const char* colour = ini.GetValue(section, "StageColorVal");
    e.StageColorVal = colour ? IniValueFloat(colour) : 0.0f;
    if (e.DataFile[0] != '\0') {
      char path[kStagePathChars];
      FormatDataPath(e, path);
      if (GetFileSizeByName(path) == 0) continue;
    }
    StageList[n] = new StageListEntry(e);
  }
}

void FreeStageList() {
  for (StageListEntry*& e : StageList) {
    delete e;
    e = nullptr;
  }
}

int SelectStage(int index, int force) {
  if (index < 0 || index >= kStageListSize || !StageList[index]) return 0;
  char path[kStagePathChars];
  FormatDataPath(*StageList[index], path);
  if (std::strcmp(path, HeldStagePath) == 0 && (force & 1) == 0) return 1;
  FreeRaw();
  size_t size = 0;
  StageRaw = LoadWholeFile(path, &size);
  StageRawSize = StageRaw ? size : 0;
  std::memcpy(HeldStagePath, path, sizeof HeldStagePath);
  CurrentStage = index;
  StageBuilt = false;
  return 1;
}

bool IsStageLoaded(int index) {
  if (index < 0 || index >= kStageListSize || !StageList[index]) return false;
  char path[kStagePathChars];
  FormatDataPath(*StageList[index], path);
  return std::strcmp(path, HeldStagePath) == 0;
}

int BuildStage() {
  if (StageBuilt) return 1;
  FreeStageData();
  if (const StageListEntry* e = CurrentStageEntry()) {
    char path[kStagePathChars];
    std::snprintf(path, sizeof path, "%s\\%sInfo.txt", ".\\Bg", e->DataFile);
    LoadStageInfo(path);
  }
  ExpandStageData();
  FreeRaw();
  StageBuilt = true;
  return 1;
}

void FreeStageData() {
  FreeTexture(DropObjTexture);
  DropObjTexture = nullptr;
  DropObjOn = 0;
  HeapFreeCounted(StageLayerData);
  StageLayerData = nullptr;
  StageLayerDataSize = 0;
  FreeStagePageTextures();
  HeapFreeCounted(const_cast<uint8_t*>(StageParts.bytes));
  StageParts = {nullptr, 0};
  FreeTarnelImageSet(StageImageSet);
  StageImageSet = nullptr;
  for (StageLayer& o : StageLayers) o = StageLayer{};
}

void FreeStage() {
  FreeStageData();
  CurrentStage = -1;
  HeldStagePath[0] = '\0';
  FreeRaw();
  StageBuilt = false;
}

void LoadStageInfo(const char* path) {
  FreeTexture(DropObjTexture);
  DropObjTexture = nullptr;
  DropObjOn = 0;
  LightCount = 0;
  HeapIniFile ini;
  if (!path || !ini.Load(path)) return;
  // The tables hold 10 lights; further entries are not read.
  LightCount = std::clamp(IniInt(ini, "LightNum", 0), 0, kStageLights);
  for (int i = 0; i < LightCount; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "Light%02dPos", i);
    LightPos[i] = IniInt(ini, key, 0);
    std::snprintf(key, sizeof key, "Light%02dPower", i);
    LightPower[i] = IniInt(ini, key, 0);
  }
  DropObjCount = kDropObjMax;
  DropObjOn = IniInt(ini, "DropObj", 0);
  DropObjType = IniInt(ini, "DropObj_Type", -1);
  if (DropObjType == 0) {
    char file[kStagePathChars] = {};
    ini.GetKeyString("Data", "DropObjFile", file, kStagePathChars - 16);
    char picture[kStagePathChars];
    std::snprintf(picture, sizeof picture, ".\\bg\\%s.bmp", file);
    DropObjTexture = LoadTexturePair(nullptr, picture);
    DropObjPatternCount = IniInt(ini, "DropObj_PatNum", 0);
    DropObjFrameCount = IniInt(ini, "DropObj_FrameNum", 0);
    DropObjWait = IniInt(ini, "DropObj_Wait", 0);
    DropObjWidth = IniInt(ini, "DropObj_W", 0);
    DropObjHeight = IniInt(ini, "DropObj_H", 0);
  } else if (DropObjType == 1) {
    // The table holds 100 objects.
    DropObjCount = std::clamp(IniInt(ini, "DropObj_Max", 100), 0, kDropObjMax);
    DropObjAlpha = IniInt(ini, "DropObj_Alpha", 100);
    DropObjHeight = IniInt(ini, "DropObj_H", 150);
    DropObjWait = IniInt(ini, "DropObj_Wait", 50);
  } else if (DropObjType == -1) {
    ResetStageEffects();
  }
}

bool ExpandStageData() {
  bool built = false;
  if (StageRaw && StageRawSize >= 36) {
    const uint8_t* b = StageRaw;
    const int64_t partsAt = Le32(b + 20), partsSize = Le32(b + 24);
    const int64_t cutAt = Le32(b + 28), cutSize = Le32(b + 32);
    // A block is present when its size is non-zero and it lies in the file.
    const bool cut = cutSize != 0 && cutAt > 0 && Inside(cutAt, cutSize, StageRawSize);
    const bool parts = partsSize != 0 && partsAt > 0 && Inside(partsAt, partsSize, StageRawSize);
    uint8_t* cutCopy = cut ? CopyBytes(b + cutAt, static_cast<size_t>(cutSize)) : nullptr;
    if (parts) {
      uint8_t* copy = CopyBytes(b + partsAt, static_cast<size_t>(partsSize));
      if (copy) StageParts = {copy, static_cast<size_t>(partsSize)};
    }
    const int64_t length = cut ? cutAt : parts ? partsAt : 0;
    // The layer-data part holds at least the table of definition offsets.
    if (length >= static_cast<int64_t>(kHeaderSize)) {
      StageLayerData = CopyBytes(b, static_cast<size_t>(length));
      if (StageLayerData) {
        StageLayerDataSize = static_cast<size_t>(length);
        built = true;
      }
    }
    FreeStagePageTextures();
    FreeTarnelImageSet(StageImageSet);
    StageImageSet = nullptr;
    if (cutCopy) {
      StageImageSet = ParseTarnelImageSet(cutCopy, static_cast<size_t>(cutSize), 1);
      if (StageImageSet) BuildTarnelPages(nullptr, StageImageSet, nullptr, 0, 1);
      HeapFreeCounted(cutCopy);
      StageImageSetStage = CurrentStage;
      FlushCellTextureCache();
      if (StageImageSet) {
        PrecacheStageCellTextures((StageImageSetStage | 0x7000) << 16);
        built = true;
      }
    }
    if (StageParts.bytes && BuildStagePageTextures()) built = true;
  }
  SetUpStageLayers();
  ResetStageEffects();
  return built;
}

void SetUpStageLayers() {
  if (!StageLayerData) return;
  for (StageLayer& o : StageLayers) o = StageLayer{};
  for (int d = 0; d < kStageDefinitions; ++d) {
    const uint8_t* def = StageDefinition(d);
    if (!def || def[20] == 1) continue;
    SetUpLayerObject(&StageLayers[d], d);
  }
  InitDropObjects();
  ResetStageBlur();
}

void ResetStageEffects() {
  for (float& f : FighterLightFactors) f = 1.0f;
}

const StageListEntry* CurrentStageEntry() {
  return CurrentStage >= 0 && CurrentStage < kStageListSize ? StageList[CurrentStage] : nullptr;
}

bool IsGiantStage() {
  const StageListEntry* e = CurrentStageEntry();
  return e && e->IsGiantStage != 0;
}

const uint8_t* StageDefinition(int definition) {
  if (!StageLayerData || definition < 0 || definition >= kStageDefinitions) return nullptr;
  const int64_t at = Le32(StageLayerData + kLayerOffsets + 4 * static_cast<size_t>(definition));
  if (at == -1 || !Inside(at, kDefinitionHead, StageLayerDataSize)) return nullptr;
  const uint8_t* def = StageLayerData + at;
  const int64_t frames = static_cast<uint32_t>(Le32(def));
  if (!Inside(at + static_cast<int64_t>(kDefinitionHead), frames * static_cast<int64_t>(kFrameSize), StageLayerDataSize))
    return nullptr;
  return def;
}

uint32_t StageFrameCount(const uint8_t* definition) { return definition ? static_cast<uint32_t>(Le32(definition)) : 0; }

const uint8_t* StageFrame(int definition, int frame) {
  const uint8_t* def = StageDefinition(definition);
  if (!def || frame < 0 || static_cast<uint32_t>(frame) >= StageFrameCount(def)) return nullptr;
  return def + kDefinitionHead + kFrameSize * static_cast<size_t>(frame);
}

const uint8_t* StageRecord(int definition, int kind, int n) {
  const uint8_t* def = StageDefinition(definition);
  if (!def || n < 0) return nullptr;
  const int64_t at = (def - StageLayerData) + static_cast<int64_t>(Le32(def + (kind == 0 ? 12 : 16))) +
                     static_cast<int64_t>(kRecordSize) * n;
  return Inside(at, kRecordSize, StageLayerDataSize) ? StageLayerData + at : nullptr;
}
