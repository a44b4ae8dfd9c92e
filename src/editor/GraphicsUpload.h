#pragma once
// The upload of the character's graphics into page textures: the parts file's
// square pages into slots 12-61, the sprite-cut file's cells into 256 x 256 pages
// after them, each pixel type converted into the texture's format with the chosen
// palette. Offsets and counts read from the images are checked against their
// sizes; what does not fit is skipped.
#include <cstdint>
#include <cstring>

#include "editor/CharacterStore.h"

namespace editor {

constexpr int kPartsPageSlot = 12;   // parts page i goes to slot 12 + i
constexpr int kPartsPageCount = 50;
constexpr int kUploadSlotsEnd = 512;  // slots 12-511 are emptied by every upload
constexpr int kCgPageSide = 256;

// Little-endian fields of the file images.
inline int32_t ReadLe32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline int16_t ReadLe16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

struct UploadCounters {
  int32_t partsPages;    // parts pages that held pixels in the last upload
  int32_t cgPages;       // sprite-cut page textures made
  int32_t cgBaseSlot;    // the slot of sprite-cut page 0: after the last parts page
};
UploadCounters& Uploads();

struct PixelChannel {
  uint8_t normalisedMask;  // the mask shifted down to bit 0 (low 8 bits)
  uint8_t lostBits;        // 8 minus the width
  uint8_t shift;           // position of the mask's lowest bit
  uint16_t mask;
  uint8_t width;
};

struct PixelTables {
  PixelChannel red, green, blue, alpha;
  uint16_t r[256], g[256], b[256], a[256];
};

// Uploads the store's parts and sprite-cut images (its palette set and index
// choose the palette of types 0 and 5). 0 when a parts image is given whose
// version is not 2; 1 otherwise. Fits the store's upload hook.
int UploadGraphics(CharacterStore& store);
// `pixels` holds size x size pixels {B, G, R, A}.
int ConvertPartsPage(int32_t slot, const uint8_t* pixels, int32_t size);
// mode 0: 8-bit indices; 1: 8-bit alpha of the one colour `palette` holds; 2: an
// index plane followed by an alpha plane. A null palette: 32-bit pixels {B, G, R, A}.
int ConvertCellToTexture(int32_t slot, const uint8_t* pixels, int32_t pageX, int32_t pageY, int32_t width,
                         int32_t height, const uint8_t* palette, int32_t mode);
// 0 unless the slot holds a 16-bit surface.
int BuildPixelTables(PixelTables* record, int32_t slot);
// The part record a placement record names (its part number at byte 0, -1 none);
// null when there is none or it lies outside the parts image.
const uint8_t* GetPartRecord(const HeapBlock& parts, const uint8_t* placement);

}  // namespace editor
