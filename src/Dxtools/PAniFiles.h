#pragma once
// Parts-animation files: part sets of up to 40 placed parts, the parts (rectangles
// cut from graphics) and the graphics with their textures. The tagged form starts
// with "PAniDataFile"; anything else is read as the version-2 legacy binary form and
// converted while it is read. Both give a PAniData.
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"

constexpr int kPAniPlacementSlots = 40;
constexpr int kPAniPartCount = 1000;
constexpr int kPAniInitialSets = 1000;
// Set and graphic numbers a file may use: frames name sets by a 16-bit number, so
// no table grows beyond this.
constexpr int kPAniMaxSets = 32768;
constexpr int kPAniMaxGraphics = 32768;
// The legacy form's tables.
constexpr int kPAniLegacySets = 1000;
constexpr int kPAniLegacyPages = 50;
constexpr uint32_t kPAniLegacyMagic = 0x1234567;

struct PAniPlacement {
  int32_t PRID;   // part drawn
  int32_t PRPR;   // sort key
  int32_t PRXY[2];
  int32_t PRPA;
  float PRZM[2];
  float PRAN;     // turns
  uint32_t PRCL;  // ARGB
  uint32_t PRSP;  // second colour (low three bytes)
  uint8_t PRRV;   // bit 0 mirrors across, bit 1 up-down
  uint8_t PRAL;   // 1: additive
  uint8_t PRFL;   // 1: linear filter
};

struct PAniPart {
  char name[32];
  int32_t PPTP;  // graphic the part is cut from
  int32_t PPTX;
  int32_t PPUV[4];  // x, y, width, height on the graphic
  int32_t PPSS[2];  // size
  int32_t PPCC[2];  // pivot
  int32_t PPJP[2];
};

struct PAniGraphic {
  char name[32];
  int32_t PGTP;
  TextureHandle texture;  // null when the graphic has no pixels
};

struct PAniPartSet {
  char name[32];
  PAniPlacement* placements[kPAniPlacementSlots];
};

struct PAniData {
  DynArray sets;      // PAniPartSet pointers (pointer mode)
  PAniPart* parts[kPAniPartCount];
  DynArray graphics;  // PAniGraphic pointers (pointer mode)
};

// 1 when the file begins with "PAniDataFile" and a NUL.
int IsPAniFile(const char* path);
// Either form; null when the file cannot be read or is bad.
PAniData* LoadPAniFile(const char* path, int keepPixels);
// Either form from a whole file in memory.
PAniData* ReadPAniData(const void* image, size_t size, int keepPixels);
// The tagged form from a whole file in memory.
PAniData* ReadPAniTagged(const void* image, size_t size, int keepPixels);
// The legacy form; null when the version or magic differ or the file is bad.
PAniData* ConvertLegacyPAni(const void* image, size_t size);
void FreePAniData(PAniData* data);
// A managed texture of width x height filled from `rows` (32-bit blue, green, red,
// alpha) through a system-memory copy; a legacy page follows the display's depth
// (A4R4G4B4 on a 16-bit display) and is converted. Null when it cannot be made.
TextureHandle MakeGraphicTexture(const uint8_t* rows, int width, int height, bool legacy);
PAniPlacement* GetPAniPlacement(const PAniData* data, int set, int slot);

// The set, part or graphic of a number, or null.
PAniPartSet* GetPAniPartSet(const PAniData* data, int set);
PAniPart* GetPAniPart(const PAniData* data, int part);
PAniGraphic* GetPAniGraphic(const PAniData* data, int graphic);

PAniData* NewPAniData();
int InitPAniData(PAniData* data);
PAniPlacement* NewPAniPlacement();
void ClearPAniPartSet(PAniPartSet* set);
void FreePAniPartSet(PAniPartSet* set);
void FreePAniGraphic(PAniGraphic* graphic);

// A cursor over the file image; reads past its end fail and leave it at the end.
struct PAniStream {
  const uint8_t* data;
  size_t size;
  size_t position;
};
int ReadPAniPartSet(PAniStream* stream, PAniData* data);
int ReadPAniPart(PAniStream* stream, PAniData* data);
int ReadPAniGraphic(PAniStream* stream, PAniData* data, int keepPixels);
int ReadPAniGraphicPixels(PAniStream* stream, PAniGraphic* graphic);
int SkipPAniGraphicPixels(PAniStream* stream);
