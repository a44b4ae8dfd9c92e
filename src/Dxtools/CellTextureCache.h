#pragma once
// The cell-texture cache: a texture of a sprite-cut image's own size, assembled from
// the image's cells on the set's pages the first time the image is drawn, kept
// under the caller's key. Character textures not drawn for 300 frames leave it, the
// evictable textures are trimmed when they pass a byte budget, and stage images are
// built in advance as pinned entries that only a flush removes.
//
// The main thread draws and ages through the cache while a loader thread may flush
// it and precache a stage, so every operation takes the cache's own lock. The lock
// is never held while waiting for the device lock by the loader's texture building,
// and a drawer that keeps a texture past GetCellTexture holds LockCellTextureCache
// around its use.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/TarnelFiles.h"

struct CellTextureEntry {
  char name[32];
  int key;
  TextureHandle texture;
  int age;             // frames since last used
  int evictableBytes;  // not 0: may age and be trimmed
  int pinnedBytes;     // not 0: only a flush removes it
};

struct CellTextureRequest {
  TarnelImageSet* sprites;
  int image;
  int key;
  int pinned;
  uint32_t format;  // 0, or DXT5 (honoured for pinned requests only)
};

constexpr uint32_t kCellTextureDxt5 = static_cast<uint32_t>(gfx::Format::DXT5);
constexpr int kCellTextureMaxAge = 300;
constexpr int64_t kCellTextureBudget = 0x3000000;     // evictable bytes that start a trim
constexpr int64_t kCellTextureTrimTarget = 40265320;  // a trim pass stops below this
constexpr int kCellTextureTrimStartAge = 20;
constexpr int64_t kStageCompressKib = 30000;          // stage estimates above this use DXT5

void InitCellTextureCache();
// The cached texture of the key, or a new one built from the set's pages; null for
// an empty slot or a texture that cannot be made.
TextureHandle GetCellTexture(const CellTextureRequest* request);
// Once per frame.
void AgeCellTextures();
// Frees every entry, pinned ones included, and asks the device to evict its managed
// resources. Commands already queued keep drawing their textures: the draw lists
// hold their own references until they are rendered.
void FlushCellTextureCache();
void FreeCellTextureCache();
// Pinned textures for every image of StageImageSet, under keys keyBase | n.
void PrecacheStageCellTextures(int keyBase);

// Keeps the cache (and the textures it hands out) unchanged by other threads while
// held; recursive.
void LockCellTextureCache();
void UnlockCellTextureCache();

// Steps.
TextureHandle FindCellTexture(int key);
// Adds an entry with the byte count given; 0 when it cannot be added (the caller
// keeps the texture then).
int AddCellTexture(const char* name, int key, TextureHandle texture, int bytes, int pinned);
void RemoveCellTexture(int index);
void TrimCellTextures();
// The texture of an image of the set, in the format given, with its cells copied
// from the pages; null when it cannot be made.
TextureHandle BuildCellTexture(const TarnelImageSet* set, const TarnelImage* image, gfx::Format format);
// The stage's size estimate in KiB: the images whose bit depth is not 8, each side
// rounded up to a power of two of at least 64, four bytes a pixel.
int64_t StageTextureEstimateKib(const TarnelImageSet* set);

// Figures of the cache.
int CellTextureCount();
int64_t CellTextureEvictableBytes();
int64_t CellTexturePinnedBytes();
// A copy of entry i; 0 when there is none.
int GetCellTextureEntry(int index, CellTextureEntry* out);
