#pragma once
// The stage list (.\Bg\BgList.ini), the held stage's data file and its build into
// layer objects, pictures, lights and falling-object settings. One stage is held
// at a time. SelectStage runs on the battle loader thread while the main thread
// leaves the stage alone; everything else runs on the main thread.
#include <cstddef>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

constexpr int kStageListSize = 100;
constexpr int kStageDataFileChars = 32;
constexpr int kStagePathChars = 256;
constexpr int kStageLights = 10;
constexpr int kDropObjMax = 100;

struct StageListEntry {
  char DataFile[kStageDataFileChars + 1];
  int32_t InfoFile;
  int32_t IsSelectAble;
  int32_t IsGiantStage;
  float StageColorVal;
};

// Entry 0 is the random-stage choice; null entries are stages not in the list.
extern StageListEntry* StageList[kStageListSize];

extern int32_t CurrentStage;  // -1 when none
extern char HeldStagePath[kStagePathChars];
extern uint8_t* StageRaw;  // the .dat as read, until it is built
extern size_t StageRawSize;
extern bool StageBuilt;
// The layer-data part of the file (the file up to its first picture block).
extern uint8_t* StageLayerData;
extern size_t StageLayerDataSize;
extern int32_t StageImageSetStage;

// Lights of the stage: a light at x = LightPos - 512 pixels reaches LightPower pixels.
extern int32_t LightCount;
extern int32_t LightPos[kStageLights];
extern int32_t LightPower[kStageLights];
// Red, green and blue factors of the fighters' colours.
extern float FighterLightFactors[3];

// Falling-object settings of the info file.
extern int32_t DropObjOn;
extern int32_t DropObjType;  // 0 sprite sheet, 1 generated, -1 none
extern int32_t DropObjPatternCount;
extern int32_t DropObjFrameCount;
extern int32_t DropObjWait;
extern int32_t DropObjWidth;
extern int32_t DropObjHeight;
extern int32_t DropObjCount;
extern int32_t DropObjAlpha;
extern TextureHandle DropObjTexture;

void LoadStageList();
void FreeStageList();
// 1 when the stage is held (read again unless already held, or with force bit 0).
int SelectStage(int index, int force);
bool IsStageLoaded(int index);
int BuildStage();
// Frees the expanded stage; the held stage stays selected.
void FreeStageData();
// Frees the expanded stage and forgets the held one.
void FreeStage();
void LoadStageInfo(const char* path);
// Builds what StageRaw holds; false when nothing could be built.
bool ExpandStageData();
void SetUpStageLayers();
void ResetStageEffects();
// The held stage's list entry, or null.
const StageListEntry* CurrentStageEntry();
// Whether the held stage is one the cut-ins are drawn over at the high layer.
bool IsGiantStage();

// Little-endian words of the stage's files, and whether `count` bytes at `offset`
// lie within `size`.
inline int32_t StageLe32(const uint8_t* b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}
inline bool StageBytesInside(int64_t offset, int64_t count, size_t size) {
  return offset >= 0 && count >= 0 && offset <= static_cast<int64_t>(size) &&
         count <= static_cast<int64_t>(size) - offset;
}

// Views of StageLayerData, every offset checked against it (null when outside).
// A definition exists when its head and all its frames lie inside.
const uint8_t* StageDefinition(int definition);
uint32_t StageFrameCount(const uint8_t* definition);
const uint8_t* StageFrame(int definition, int frame);
// Condition (kind 0) or action (kind 1) record n of a definition.
const uint8_t* StageRecord(int definition, int kind, int n);
