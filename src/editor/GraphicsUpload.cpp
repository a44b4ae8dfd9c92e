/*
 * Turns the loaded parts and sprite-cut images into textures in a range of surface slots and
 * converts their pixels to each surface's 16 or 32 bit format. UploadGraphics drives it: old
 * surfaces are released, parts pages are uploaded, and sprite-cut pages follow in the slots after
 * them. The order matters, because the base slot for sprite-cut pages is known only once the parts
 * pages are placed. Offsets and sizes read from the images are checked against the block size
 * before pixels are read. The counters and base slot are shared through Uploads().
 */
#include "editor/GraphicsUpload.h"

#include <bit>
#include <cstring>

#include "editor/FileUtil.h"
#include "editor/SurfaceSlots.h"

namespace editor {

namespace {

constexpr uint32_t kPartsVersion = 2;
constexpr uint32_t kPartsPartOffsets = 4040;
// Position of a 32-bit offset to the page block, not of the block itself; the page offsets stored
// in that block count from its start.
constexpr uint32_t kPartsPageBlock = 40040;
constexpr uint32_t kPageOffsets = 28;    // in the page block
constexpr uint32_t kPageSizes = 3428;
constexpr uint32_t kPartRecordSize = 0x54;
constexpr int kPartCount = 1000;
constexpr int kCgPalettes = 8;
constexpr int kCgImages = 3000;
constexpr int kPaletteBytes = 1024;

int32_t Le32(const uint8_t* p) { return ReadLe32(p); }
int16_t Le16(const uint8_t* p) { return ReadLe16(p); }

// True when [offset, offset + length) lies inside a block of `size` bytes.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// A plain OR is enough because each table has already shifted its channel into that channel's own
// mask bits.
uint16_t Px(const PixelTables& t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint16_t>(t.r[r] | t.g[g] | t.b[b] | t.a[a]);
}

// Builds the lookup from an 8-bit value to the channel's bits in place. Mask 0xF800 gives shift
// 11, width 5 and lostBits 3, so 255 becomes 31 << 11 = 0xF800. An absent channel (mask 0) gets a
// table of zeros and adds nothing to the pixel.
void BuildChannel(uint32_t mask, PixelChannel* c, uint16_t* table) {
  *c = PixelChannel();
  table[0] = 0;
  if (mask == 0) {
    for (int i = 1; i < 256; ++i) table[i] = 0;
    return;
  }
  c->shift = static_cast<uint8_t>(std::countr_zero(mask));
  uint32_t normalised = mask >> c->shift;
  c->width = static_cast<uint8_t>(std::bit_width(normalised));
  c->lostBits = static_cast<uint8_t>(c->width >= 8 ? 0 : 8 - c->width);
  c->normalisedMask = static_cast<uint8_t>(normalised);
  c->mask = static_cast<uint16_t>(mask);
  for (int i = 1; i < 256; ++i) {
    int v = i >> c->lostBits;
    // Keeps a nonzero input nonzero: with 3 lost bits, 7 would shift down to 0 but becomes 1. With
    // a one-bit alpha, each value from 1 to 255 therefore counts as set.
    if (v < 1) v = 1;
    table[i] = static_cast<uint16_t>((static_cast<uint32_t>(v) << c->shift) & 0xFFFFu);
  }
}

// The palette of types 0 and 5: the set's chosen one when the set holds it,
// else the file palette.
const uint8_t* TypePalette(const CharacterStore& store, const uint8_t* cg) {
  const HeapBlock& set = store.paletteSetImage;
  if (set.loaded() && store.paletteIndex >= 0) {
    // The set has 4 bytes ahead of its palettes, so palette 2 starts at 4 + 2 x 1024 = 2052.
    uint64_t at = 4 + static_cast<uint64_t>(store.paletteIndex) * kPaletteBytes;
    if (Fits(at, kPaletteBytes, set.size())) return set.data() + at;
  }
  return cg + kCgPaletteOffset;
}

// Entry 0 of each palette pure green, other pure blacks {1, 1, 1}.
void FixPalettes(uint8_t* cg) {
  // Edits the loaded image in place; a second run changes nothing. The fourth byte of each entry
  // is left alone, and so are palettes stored with single images.
  for (int p = 0; p < kCgPalettes; ++p) {
    uint8_t* pal = cg + kCgPaletteOffset + p * kPaletteBytes;
    pal[0] = 0;
    pal[1] = 255;
    pal[2] = 0;
    for (int i = 1; i < 256; ++i) {
      uint8_t* e = pal + 4 * i;
      if (e[0] == 0 && e[1] == 0 && e[2] == 0) e[0] = e[1] = e[2] = 1;
    }
  }
}

// Returns 0 only when the block is too short for a version or has another one. A truncated image
// still returns 1, with the pages that fit. lastSlot moves on for each texture created, even one
// left without pixels.
int UploadParts(HeapBlock& parts, int* lastSlot) {
  UploadCounters& u = Uploads();
  if (parts.size() < 4 || static_cast<uint32_t>(Le32(parts.data())) != kPartsVersion) return 0;
  if (parts.size() < kPartsHeaderSize) return 1;
  const uint8_t* p = parts.data();
  uint32_t block = static_cast<uint32_t>(Le32(p + kPartsPageBlock));
  if (!Fits(block, kPageSizes + 4 * kPartsPageCount, parts.size())) return 1;
  for (int i = 0; i < kPartsPageCount; ++i) {
    int32_t slot = kPartsPageSlot + i;
    int32_t size = Le32(p + block + kPageSizes + 4 * i);
    uint32_t offset = static_cast<uint32_t>(Le32(p + block + kPageOffsets + 4 * i));
    if (!CreateTextureSlot(slot, size, size, 0x20000000u) && !CreateTextureSlot(slot, size, size, 0)) continue;
    *lastSlot = slot;
    // Offset 0 means the page has no pixels; its texture still occupies the slot.
    if (offset == 0) continue;
    uint64_t bytes = static_cast<uint64_t>(size) * static_cast<uint64_t>(size) * 4;
    if (!Fits(static_cast<uint64_t>(block) + offset, bytes, parts.size())) continue;
    ConvertPartsPage(slot, p + block + offset, size);
    ++u.partsPages;
  }
  return 1;
}

// How the cells of one image type are stored. Mode 0 is one palette index per pixel, mode 1 one
// alpha byte per pixel with a single colour, and mode 2 a plane of indices followed by a plane of
// alphas.
struct CellSource {
  uint32_t extra;       // bytes before the pixels (the image's own palette)
  uint32_t perPixel;    // cursor advance per pixel
  uint32_t ownPalette;  // bytes of the own palette at the data start
  int mode;
  bool typePalette;     // the palette of types 0 and 5
};

bool SourceOf(int32_t type, CellSource* s) {
  switch (type) {
    case 0: *s = {0, 1, 0, 0, true}; return true;
    case 1: *s = {0, 4, 0, 0, false}; return true;
    case 2: *s = {kPaletteBytes, 1, kPaletteBytes, 0, false}; return true;
    case 3: *s = {4, 1, 4, 1, false}; return true;
    case 4: *s = {kPaletteBytes, 2, kPaletteBytes, 2, false}; return true;
    case 5: *s = {0, 2, 0, 2, true}; return true;
    default: return false;
  }
}

void UploadCg(CharacterStore& store) {
  HeapBlock& cg = store.cgImage;
  UploadCounters& u = Uploads();
  uint8_t* header = GetCgHeader(cg);
  if (!header) return;
  // Without a usable palette set this points into the file's own palettes, so the changes
  // FixPalettes makes next show through it.
  const uint8_t* typePalette = TypePalette(store, header);
  FixPalettes(header);
  const uint64_t size = cg.size();
  for (int image = 0; image < kCgImages; ++image) {
    const uint8_t* head = GetCgImageHead(cg, image);
    if (!head || Le32(head + 44) == 0) continue;
    CellSource src;
    if (!SourceOf(Le32(head + 32), &src)) continue;
    const uint64_t data = static_cast<uint64_t>(head - cg.data()) + kCgImageHeadSize;
    if (!Fits(data, src.ownPalette, size)) continue;
    const uint8_t* own = cg.data() + data;
    const int32_t first = Le32(head + 64);
    // Read as unsigned, so counts above 32767 stay positive.
    const int count = static_cast<uint16_t>(Le16(head + 68));
    uint64_t cursor = data;
    for (int k = 0; k < count; ++k) {
      const uint8_t* cell = first >= 0 ? GetCgCellRecord(cg, first + k) : nullptr;
      if (!cell) break;
      int32_t w = Le32(cell + 8), h = Le32(cell + 12);
      if (w <= 0 || h <= 0) continue;
      // A 16 x 8 cell of type 5 takes 16 x 8 x 2 = 256 bytes: 128 indices, then 128 alphas.
      uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * src.perPixel;
      if (!Fits(cursor + src.extra, bytes, size)) break;  // the rest of the image is cut off
      const uint8_t* pixels = cg.data() + cursor + src.extra;
      // Advances before the slot checks, so a cell that is skipped for its page does not shift the
      // pixels of later cells. The cursor leaves out src.extra, which is added again for each
      // cell.
      cursor += bytes;
      int32_t slot = u.cgBaseSlot + Le16(cell + 20);
      if (slot < u.cgBaseSlot || slot >= kWorkTextureSmallSlot) continue;
      // Several cells can share a page, so the texture is created for the first of them and reused
      // by the rest.
      if (!SurfaceSlotExists(slot)) {
        if (!CreateTextureSlot(slot, kCgPageSide, kCgPageSide, 0x20000000u) &&
            !CreateTextureSlot(slot, kCgPageSide, kCgPageSide, 0x10000000u))
          continue;
        ++u.cgPages;
      }
      const uint8_t* palette = src.typePalette ? typePalette : (src.ownPalette ? own : nullptr);
      ConvertCellToTexture(slot, pixels, Le16(cell + 16), Le16(cell + 18), w, h, palette, src.mode);
    }
  }
}

}  // namespace

// One instance for the whole program. UploadGraphics resets it at the start of each upload, and
// UploadCg reads cgBaseSlot from it.
UploadCounters& Uploads() {
  static UploadCounters counters{0, 0, kPartsPageSlot};
  return counters;
}

// Returns 0 when the parts image is refused; the old surfaces are gone by then and the sprite-cut
// image is not uploaded.
int UploadGraphics(CharacterStore& store) {
  UploadCounters& u = Uploads();
  u.partsPages = 0;
  u.cgPages = 0;
  u.cgBaseSlot = kPartsPageSlot;
  GraphicsState& g = Graphics();
  // Must come before the uploads: UploadCg keeps a slot that already exists, so an old page would
  // be drawn over instead of replaced.
  for (int slot = kPartsPageSlot; slot < kUploadSlotsEnd && slot < g.table.count; ++slot) {
    edgfx::Release(g.table.slots[slot].surface);
    g.table.slots[slot].surface = nullptr;
  }
  if (store.partsImage.loaded()) {
    // Starts one below the range, so if no parts page gets a texture the sprite-cut pages begin at
    // kPartsPageSlot itself.
    int lastSlot = kPartsPageSlot - 1;
    if (!UploadParts(store.partsImage, &lastSlot)) return 0;
    // Sprite-cut pages start after the last slot a parts page took.
    u.cgBaseSlot = lastSlot + 1;
  }
  if (store.cgImage.loaded()) UploadCg(store);
  return 1;
}

// Fails without touching the tables unless the slot exists and its surface has 16 bits per pixel.
int BuildPixelTables(PixelTables* t, int32_t slot) {
  if (!t || !SurfaceSlotExists(slot)) return 0;
  const edgfx::SurfaceDesc& d = Graphics().table.slots[slot].desc;
  if (d.format.bitCount != 16) return 0;
  BuildChannel(d.format.redMask, &t->red, t->r);
  BuildChannel(d.format.greenMask, &t->green, t->g);
  BuildChannel(d.format.blueMask, &t->blue, t->b);
  BuildChannel(d.format.alphaMask, &t->alpha, t->a);
  return 1;
}

int ConvertPartsPage(int32_t slot, const uint8_t* pixels, int32_t size) {
  uint8_t* out = static_cast<uint8_t*>(LockSurfaceSlot(slot));
  if (!out) return 1;
  const edgfx::SurfaceDesc& d = Graphics().table.slots[slot].desc;
  // Copies only the area common to page and surface, while source rows still step by the full page
  // size.
  int w = d.width < size ? d.width : size;
  int h = d.height < size ? d.height : size;
  PixelTables t;
  bool sixteen = d.format.bitCount == 16 && BuildPixelTables(&t, slot);
  for (int y = 0; y < h && (sixteen || d.format.bitCount == 32); ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(size) * 4;
    uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
    for (int x = 0; x < w; ++x, src += 4) {
      if (sixteen) {
        // Source pixels are stored blue, green, red, alpha, hence the swapped indices.
        uint16_t v = Px(t, src[2], src[1], src[0], src[3]);
        std::memcpy(row + 2 * x, &v, 2);
      } else {
        std::memcpy(row + 4 * x, src, 4);
      }
    }
  }
  UnlockSurfaceSlot(slot);
  return 1;
}

// Draws one cell at (pageX, pageY) of the page, clipped to the surface. Without a palette the
// pixels are 4-byte blue, green, red, alpha and the mode is ignored; palette entries are in red,
// green, blue order. Returns 1 even when the lock fails and nothing is written.
int ConvertCellToTexture(int32_t slot, const uint8_t* pixels, int32_t pageX, int32_t pageY, int32_t width,
                         int32_t height, const uint8_t* palette, int32_t mode) {
  uint8_t* out = static_cast<uint8_t*>(LockSurfaceSlot(slot));
  if (!out) return 1;
  const edgfx::SurfaceDesc& d = Graphics().table.slots[slot].desc;
  PixelTables t;
  bool sixteen = d.format.bitCount == 16 && BuildPixelTables(&t, slot);
  bool thirtyTwo = d.format.bitCount == 32;
  const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (int y = 0; y < height && (sixteen || thirtyTwo); ++y) {
    int ty = pageY + y;
    if (ty < 0) continue;
    if (ty >= d.height) break;
    uint8_t* row = out + static_cast<size_t>(ty) * static_cast<size_t>(d.pitch);
    for (int x = 0; x < width; ++x) {
      int tx = pageX + x;
      if (tx < 0) continue;
      if (tx >= d.width) break;
      // Counted from the cell's own corner, so clipped rows and columns do not shift the rest.
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      uint8_t r, g, b, a;
      if (!palette) {
        const uint8_t* s = pixels + 4 * i;
        b = s[0];
        g = s[1];
        r = s[2];
        a = s[3];
      } else {
        const uint8_t* e = palette;
        uint8_t index = 0;
        if (mode != 1) {
          index = pixels[i];
          e = palette + 4 * index;
        }
        r = e[0];
        g = e[1];
        b = e[2];
        // Index 0 is transparent on 32-bit surfaces; on 16-bit ones it stays opaque and is told
        // apart only by its colour.
        if (mode == 0) a = sixteen ? 255 : (index == 0 ? 0 : 255);
        else if (mode == 1) a = pixels[i];
        else a = pixels[plane + i];
      }
      if (sixteen) {
        uint16_t v = Px(t, r, g, b, a);
        std::memcpy(row + 2 * tx, &v, 2);
      } else {
        uint8_t* p = row + 4 * tx;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
      }
    }
  }
  UnlockSurfaceSlot(slot);
  return 1;
}

// Looks up the part whose number opens the placement: number 3 reads its offset at 4040 + 12 =
// 4052. Returns null for numbers outside 0-999, an offset of 0 or a record that would run past the
// block. The result points into the parts block and lives no longer than it.
const uint8_t* GetPartRecord(const HeapBlock& parts, const uint8_t* placement) {
  if (!placement || !parts.loaded() || parts.size() < kPartsHeaderSize) return nullptr;
  int32_t number = Le32(placement);
  if (number < 0 || number >= kPartCount) return nullptr;
  uint32_t offset = static_cast<uint32_t>(Le32(parts.data() + kPartsPartOffsets + 4 * number));
  if (offset == 0 || !Fits(offset, kPartRecordSize, parts.size())) return nullptr;
  return parts.data() + offset;
}

}  // namespace editor
