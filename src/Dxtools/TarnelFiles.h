#pragma once
// Sprite-cut files: pictures ("images") cut into cells packed onto 256 x 256 pages.
// A file becomes a TarnelImageSet holding the image records, the cells, the images'
// own palettes and the pixel blocks; BuildTarnelPages makes the page textures from
// the pixels, optionally with another palette.
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"

constexpr int kTarnelSlotCount = 3000;
constexpr int kTarnelPageSide = 256;
constexpr size_t kTarnelHeaderSize = 20272;
constexpr size_t kTarnelImageHeadSize = 72;
constexpr size_t kTarnelCellRecordSize = 24;
// Pages a set may have (the page-usage map of a character has room for this many).
constexpr int kTarnelMaxPages = 2048;

// Header fields.
constexpr size_t kTarnelPaletteOffset = 0x14;
constexpr size_t kTarnelPageCountOffset = 0x2014;
constexpr size_t kTarnelCellSizeOffset = 0x2024;
constexpr size_t kTarnelSlotsOffset = 0x2044;
constexpr size_t kTarnelCellTableOffset = 0x4F24;

enum TarnelPixelType {
  kTarnelIndexed = 0,        // 8-bit index on the file palette
  kTarnelDirect = 1,         // 32-bit blue, green, red, alpha
  kTarnelOwnPalette = 2,     // 8-bit index on the image's own 256 entries
  kTarnelOneColour = 3,      // 8-bit alpha of the image's one colour
  kTarnelOwnPaletteAlpha = 4,  // index plane then alpha plane, own palette
  kTarnelFilePaletteAlpha = 5, // index plane then alpha plane, file palette
};

// Bytes per pixel of a pixel type; 0 for types that have no pixels.
int TarnelBytesPerPixel(int pixelType);
// Own palette entries that follow the head of an image of the type.
int TarnelOwnPaletteEntries(int pixelType);

// The 72-byte image head as the file stores it.
struct TarnelImageHead {
  char name[32];
  int32_t pixelType;
  uint8_t unread0[8];
  int32_t bitDepth;  // 0: no pixels
  int32_t left;
  int32_t top;
  int32_t right;   // inclusive
  int32_t bottom;  // inclusive
  int32_t firstCell;  // in the file's cell table
  uint16_t cellCount;
  uint16_t unread1;
};
static_assert(sizeof(TarnelImageHead) == kTarnelImageHeadSize, "the image head is 72 bytes");

struct TarnelImage {
  TarnelImageHead head;
  int paletteIndex;  // first entry of its own palette in the palette pool, -1 for none
  int firstCell;     // index into the set's cells
  int cellCount;
  int pixelOffset;   // start of its blocks in the pixel pool, -1 when none are kept
};

struct TarnelCell {
  int16_t x;           // the file's x minus 128
  int16_t y;           // the file's y minus 224
  uint32_t pageCell;   // page, column and row of the block (see TarnelCellPlace)
  int8_t span;         // > 0: size x (span x size) down the page; else (-span x size) x size
  uint8_t skip;        // the block is not written to the page
};

struct TarnelImageSet {
  int imageCount;
  int pageCount;
  uint32_t firstFullColourPage;  // lowest page with a cell of types 1-5; 0xFFFFFFFF for none
  uint8_t palette[1024];         // working palette {red, green, blue, fourth byte}
  int slots[kTarnelSlotCount];   // image index of slot n, or -1
  int cellSize;
  TarnelImage* images;
  TarnelCell* cells;
  uint8_t* palettePool;  // 4-byte entries; null when pixels are not kept
  uint8_t* pixelPool;    // null when pixels are not kept or were dropped
  DynArray pageTextures; // TextureHandle per page (pointer mode); an entry may be null
  // Sizes of the arrays above, so every index into them can be checked.
  int cellTotal;
  int paletteEntries;
  size_t pixelBytes;
};

// Where a cell's block lies: page, top-left corner on the page, width and height.
struct TarnelBlock {
  int page;
  int x;
  int y;
  int width;
  int height;
};
TarnelBlock TarnelCellPlace(const TarnelImageSet* set, const TarnelCell& cell);

// What MeasureTarnelFile counts over the non-empty slots.
struct TarnelFileCounts {
  int images;
  int cells;
  int paletteEntries;
  // What the pools hold: the own palettes and blocks of images with pixels.
  int keptPaletteEntries;
  size_t keptPixelBytes;
};

// 1 when the file starts with "Tarnel Kit3"; 0 otherwise or when it cannot be read.
int IsTarnelFile(const char* path);
// Reads and parses a whole file; null when it cannot be read or is no sprite-cut file.
TarnelImageSet* LoadTarnelFile(const char* path, int keepPixels);
// Builds a set from a file image in memory; null for a bad image.
TarnelImageSet* ParseTarnelImageSet(const void* image, size_t size, int keepPixels);
// Checks the signature and every offset, count, cell size and page number, and
// counts what the set needs; 0 for a bad image.
int MeasureTarnelFile(const void* image, size_t size, TarnelFileCounts* counts);
void InitTarnelImageSet(TarnelImageSet* set);
void FreeTarnelImageSet(TarnelImageSet* set);
// Entry 0 becomes (0, 0, 0); every other black entry (1, 1, 1).
void FixTarnelPalette(uint8_t* palette);
// The image in slot n of a set, or null.
TarnelImage* GetTarnelImage(TarnelImageSet* set, int n);

// Source forms of the pixel conversion.
enum TarnelSourceForm {
  kTarnelSource32 = 0,          // blue, green, red, alpha
  kTarnelSourceIndex = 1,       // index on a palette; index 0 transparent
  kTarnelSourceIndexAlpha = 2,  // index on a palette whose fourth byte is the alpha
};

// Converts width x height source pixels into locked surface memory of the given
// format (bits at the first pixel, rows pitch bytes apart), writing at most
// clipWidth x clipHeight of them. Formats other than A8R8G8B8, A4R4G4B4, A1R5G5B5,
// A8 and P8, and sources a format does not take, are not written.
void BlitPixels(gfx::Format format, uint8_t* bits, int pitch, int clipWidth, int clipHeight,
                const uint8_t* palette, const uint8_t* pixels, int form, int width, int height);
// One cell block: mode 0 index on the palette, 1 the palette's one colour with the
// pixel as alpha, 2 index plane and alpha plane; no palette: 32-bit pixels.
void BlitTarnelBlock(gfx::Format format, uint8_t* bits, int pitch, int clipWidth, int clipHeight,
                     const uint8_t* palette, const uint8_t* pixels, int width, int height, int mode);
// BlitPixels into a texture locked as a whole, clipped to its allocated size.
void BlitPixelsToTexture(const uint8_t* palette, TextureWrapper* texture, const uint8_t* pixels, int form, int width,
                         int height);
// BlitTarnelBlock into a page locked at the block's rectangle.
void BlitTarnelCell(const uint8_t* palette, TextureWrapper* page, const uint8_t* pixels, int width, int height,
                    int mode);

// (Re)builds the set's page textures from its pixel pool: a given palette (1024
// bytes) replaces the working palette first; with a page mask only the pages whose
// byte is not 0 get a texture (pages at or beyond maskSize get none). Unless
// keepPixels is set the pixel pool is freed afterwards. 0 for a null set or one
// without pixels, else 1.
int BuildTarnelPages(const uint8_t* palette, TarnelImageSet* set, const uint8_t* pageMask, int maskSize,
                     int keepPixels);
// The page texture of page p, or null.
TextureHandle GetTarnelPage(const TarnelImageSet* set, int page);
// 1 when textures take 16-bit formats (the desktop format has 16 bits per pixel).
int TarnelDisplayIs16Bit();

// The stage background's set (made by the stage loading), and its image n or null.
extern TarnelImageSet* StageImageSet;
TarnelImage* GetStageTarnelImage(int n);
