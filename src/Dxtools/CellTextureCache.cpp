/*
 * Keeps finished textures of sprite-cut images in one shared list, found by key. A request
 * searches the list first; on a miss the image's cells are copied from the page textures into a
 * picture in memory, which is written to a new managed texture and added as evictable or pinned.
 * Ageing and a byte budget remove evictable entries one by one, while a flush empties the list.
 * One lock guards the list, its byte totals and the pending eviction, and it must be recursive
 * because locked functions call each other.
 */
#include "Dxtools/CellTextureCache.h"

#include <cstring>
#include <memory>
#include <new>

#include <squish.h>

#include "gfx/texture.h"
#include "host/sync.h"

namespace {

constexpr unsigned kInitialRoom = 2048;
constexpr int kMaxSide = 8192;

struct Cache {
  host::CriticalSection lock;
  int depth = 0;              // nested holders of the lock (one thread at a time)
  bool evictPending = false;  // a flush asked for the device's eviction
  bool exists = false;
  DynArray entries;           // CellTextureEntry pointers
  int64_t evictable = 0;
  int64_t pinned = 0;
};

// A function-local static is built on the first call, and C++ runs that initialisation once even
// when two threads arrive together.
Cache& TheCache() {
  static Cache cache;
  return cache;
}

void EvictManaged() {
  EnterDeviceLock();
  if (D3DDevice) D3DDevice->evictManagedResources();
  LeaveDeviceLock();
}

// The depth changes only after the lock is taken, so it counts the nested holds of the one thread
// inside.
void Enter() {
  Cache& c = TheCache();
  c.lock.Enter();
  ++c.depth;
}

// The last holder lets go of the lock before the device is asked to evict, so the
// cache lock is never held while that call waits for the device lock.
void Leave() {
  Cache& c = TheCache();
  // Both fields are read while the lock is still held. With a flush pending and depth 2, the first
  // Leave brings the depth to 1 and evicts nothing; the second reaches 0, clears the request and
  // evicts.
  bool evict = --c.depth == 0 && c.evictPending;
  if (evict) c.evictPending = false;
  c.lock.Leave();
  if (evict) EvictManaged();
}

// Holds the lock for a scope, so early returns release it too. Copying is deleted because a copy
// would call Leave without a matching Enter.
struct Access {
  Access() { Enter(); }
  ~Access() { Leave(); }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
};

// Needs the lock held and i below entries.count; the next removal may shift the slots or delete
// the entry.
CellTextureEntry* At(unsigned i) { return static_cast<CellTextureEntry*>(TheCache().entries.PointerAt(i)); }

// Callers may already hold the cache lock, so the order here is cache lock, then device lock.
// Taking them the other way round elsewhere could deadlock.
void FreeCached(TextureHandle t) {
  if (!t) return;
  EnterDeviceLock();
  FreeTexture(t);
  LeaveDeviceLock();
}

// With the lock held.
void EnsureCache() {
  Cache& c = TheCache();
  if (c.exists) return;
  // Overwrites the old array without freeing it, which relies on FreeCellTextureCache having
  // released the storage before it cleared exists. If reserving room fails, the cache still counts
  // as existing and starts with an empty array.
  c.entries = DynArray{};
  c.entries.pointerMode = 1;
  c.entries.elemSize = sizeof(void*);
  // Room for the usual number of entries up front.
  if (host::Succeeded(c.entries.Resize(kInitialRoom))) c.entries.count = 0;
  c.evictable = c.pinned = 0;
  c.exists = true;
}

// A linear search that also marks the entry as used: setting the age to 0 is what keeps a drawn
// texture from ageing out. If a key were added twice, the earlier entry would be found.
TextureHandle FindLocked(int key) {
  Cache& c = TheCache();
  if (!c.exists) return nullptr;
  for (unsigned i = 0; i < c.entries.count; ++i) {
    CellTextureEntry* e = At(i);
    if (e->key == key) {
      e->age = 0;
      return e->texture;
    }
  }
  return nullptr;
}

void FlushLocked() {
  Cache& c = TheCache();
  if (c.exists) {
    for (unsigned i = 0; i < c.entries.count; ++i) {
      CellTextureEntry* e = At(i);
      FreeCached(e->texture);
      delete e;
    }
    // The pointer array itself stays allocated for the next entries; only FreeCellTextureCache
    // gives it back.
    c.entries.count = 0;
  }
  c.evictable = c.pinned = 0;
  // Only a request: the eviction happens in the outermost Leave, so a caller holding
  // LockCellTextureCache delays it until its last unlock.
  c.evictPending = true;
}

// Compresses an ARGB picture of the texture's allocated size into the locked DXT5
// texture, one 4 x 4 block at a time (the whole-image call runs threads of its own)
// with the range fit: a large stage is compressed while it loads, and the cluster
// fit takes some thirty times longer.
bool WriteDxt5(TextureWrapper* texture, const uint32_t* picture) {
  const int w = texture->desc.width, h = texture->desc.height;
  auto* bits = static_cast<uint8_t*>(LockTexture(texture, nullptr));
  if (!bits) return false;
  const int pitch = texture->lockedPitch;
  uint8_t rgba[64];
  for (int by = 0; by < h; by += 4) {
    for (int bx = 0; bx < w; bx += 4) {
      // One bit per pixel, set for those inside the picture, so the zeroed filler of an edge block
      // does not influence the colour fit. Pixel x = 1, y = 2 is bit 9.
      int mask = 0;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          uint8_t* p = rgba + 4 * (4 * y + x);
          if (bx + x >= w || by + y >= h) {
            std::memset(p, 0, 4);
            continue;
          }
          uint32_t c = picture[static_cast<size_t>(by + y) * w + bx + x];
          // squish takes bytes in the order red, green, blue, alpha: the word 0x80FF4020 becomes
          // FF, 40, 20, 80.
          p[0] = static_cast<uint8_t>(c >> 16);
          p[1] = static_cast<uint8_t>(c >> 8);
          p[2] = static_cast<uint8_t>(c);
          p[3] = static_cast<uint8_t>(c >> 24);
          mask |= 1 << (4 * y + x);
        }
      }
      // The pitch spans one row of blocks, not of pixels, and a DXT5 block has 16 bytes: the block
      // at bx = 4, by = 8 starts at 2 * pitch + 16.
      squish::CompressMasked(rgba, mask, bits + static_cast<ptrdiff_t>(by / 4) * pitch + (bx / 4) * 16,
                             squish::kDxt5 | squish::kColourRangeFit);
    }
  }
  UnlockTexture(texture);
  return true;
}

// Doubles from 64 until the side fits: 100 gives 128, and 64 or less gives 64. The cap of 2^30
// keeps the product of two sides and four bytes within 64 bits.
int64_t RoundedSide(int64_t side) {
  int64_t p = 64;
  while (p < side && p < (int64_t{1} << 30)) p <<= 1;
  return p;
}

}  // namespace

void InitCellTextureCache() {
  Access a;
  EnsureCache();
}

void LockCellTextureCache() { Enter(); }
void UnlockCellTextureCache() { Leave(); }

TextureHandle FindCellTexture(int key) {
  Access a;
  return FindLocked(key);
}

int AddCellTexture(const char* name, int key, TextureHandle texture, int bytes, int pinned) {
  Access a;
  EnsureCache();
  Cache& c = TheCache();
  auto* e = new (std::nothrow) CellTextureEntry{};
  if (!e) return 0;
  // The entry starts zeroed, so a shorter name is terminated; one of 32 characters or more fills
  // the field with no zero at the end.
  if (name) std::memcpy(e->name, name, strnlen(name, sizeof e->name));
  e->key = key;
  e->texture = texture;
  e->age = 0;
  if (pinned) e->pinnedBytes = bytes;
  else e->evictableBytes = bytes;
  if (host::Failed(c.entries.Push(e))) {
    delete e;
    return 0;
  }
  c.pinned += e->pinnedBytes;
  c.evictable += e->evictableBytes;
  return 1;
}

void RemoveCellTexture(int index) {
  Access a;
  Cache& c = TheCache();
  if (!c.exists || index < 0 || static_cast<unsigned>(index) >= c.entries.count) return;
  CellTextureEntry* e = At(static_cast<unsigned>(index));
  FreeCached(e->texture);
  c.evictable -= e->evictableBytes;
  c.pinned -= e->pinnedBytes;
  delete e;
  auto** slots = static_cast<CellTextureEntry**>(c.entries.items);
  // Closes the gap and keeps the order: removing index 2 of 5 moves two pointers. Later entries
  // move down by one, so a loop that removes must look at the same index again.
  std::memmove(slots + index, slots + index + 1, (c.entries.count - static_cast<unsigned>(index) - 1) * sizeof(void*));
  --c.entries.count;
}

void TrimCellTextures() {
  Access a;
  Cache& c = TheCache();
  if (!c.exists || c.evictable < kCellTextureBudget) return;
  // Each pass lowers the age limit by one, so the longest unused textures go first: an entry aged
  // 25 goes in the first pass, one aged 19 not before the second.
  int threshold = kCellTextureTrimStartAge;
  while (c.evictable >= kCellTextureBudget) {
    for (unsigned i = 0; i < c.entries.count;) {
      CellTextureEntry* e = At(i);
      if (e->evictableBytes != 0 && e->age >= threshold) {
        RemoveCellTexture(static_cast<int>(i));
        // Stopping well below the budget leaves room for new textures before the next trim.
        if (c.evictable < kCellTextureTrimTarget) break;
        continue;
      }
      ++i;
    }
    // Reached after the pass with limit 0, which accepts entries of every age; the flush then
    // drops the pinned ones as well.
    if (--threshold < 0) {
      FlushLocked();
      break;
    }
  }
}

void AgeCellTextures() {
  Access a;
  Cache& c = TheCache();
  if (!c.exists) return;
  for (unsigned i = 0; i < c.entries.count;) {
    CellTextureEntry* e = At(i);
    // The zero test comes first, so pinned entries do not age. An evictable entry last found at
    // age 0 is removed by the 300th call without another use.
    if (e->evictableBytes != 0 && ++e->age >= kCellTextureMaxAge) {
      RemoveCellTexture(static_cast<int>(i));
      continue;
    }
    ++i;
  }
}

void FlushCellTextureCache() {
  Access a;
  FlushLocked();
}

void FreeCellTextureCache() {
  Access a;
  Cache& c = TheCache();
  FlushLocked();
  if (c.exists) FreeDynArrayStorage(&c.entries);
  c.exists = false;
}

TextureHandle BuildCellTexture(const TarnelImageSet* set, const TarnelImage* image, gfx::Format format) {
  if (!set || !image) return nullptr;
  // The bounds are inclusive, so left = -10 and right = 53 make 64 pixels. The 64-bit sums keep
  // extreme bounds from overflowing before the range check.
  int64_t w = static_cast<int64_t>(image->head.right) - image->head.left + 1;
  int64_t h = static_cast<int64_t>(image->head.bottom) - image->head.top + 1;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return nullptr;
  EnterDeviceLock();
  gfx::Texture* created = CreateD3DTexture(static_cast<int>(w), static_cast<int>(h), 0, format, gfx::Pool::Managed);
  TextureHandle handle = created ? WrapTexture(created, static_cast<int>(w), static_cast<int>(h)) : nullptr;
  TextureWrapper* wrapper = HandleWrapper(handle);
  bool ok = wrapper && wrapper->surface;
  if (ok) {
    const int aw = wrapper->desc.width, ah = wrapper->desc.height;
    // Zero-filled, so places no cell covers stay fully transparent. It has the texture's allocated
    // size, which can differ from the image's.
    std::unique_ptr<uint32_t[]> picture(new (std::nothrow) uint32_t[static_cast<size_t>(aw) * ah]());
    // Each page the image uses is read once, as ARGB words.
    struct PageRead {
      int page = -1;
      std::unique_ptr<uint32_t[]> argb;
      int width = 0;
    };
    // Four pages are remembered and replaced in turn, which bounds the memory while neighbouring
    // cells on the same page share one read.
    PageRead pages[4];
    int nextPage = 0;
    ok = picture != nullptr;
    for (int i = 0; ok && i < image->cellCount; ++i) {
      const TarnelCell& cell = set->cells[image->firstCell + i];
      TarnelBlock b = TarnelCellPlace(set, cell);
      TextureWrapper* page = HandleWrapper(GetTarnelPage(set, b.page));
      if (!page || !page->surface) continue;
      // Moves the cell from its own origin to the image's corner: cell.x = -100 with left = 20
      // gives dx = 8.
      int64_t dx = static_cast<int64_t>(cell.x) + 128 - image->head.left;
      int64_t dy = static_cast<int64_t>(cell.y) + 224 - image->head.top;
      // A block that would land outside the texture is not copied.
      if (dx < 0 || dy < 0 || dx + b.width > aw || dy + b.height > ah) continue;
      PageRead* read = nullptr;
      for (PageRead& p : pages) {
        if (p.page == b.page) read = &p;
      }
      if (!read) {
        read = &pages[nextPage];
        nextPage = (nextPage + 1) % 4;
        const gfx::SurfaceDesc& pd = page->desc;
        read->argb.reset(new (std::nothrow) uint32_t[static_cast<size_t>(pd.width) * pd.height]);
        read->width = pd.width;
        // The slot stays unmatched until its pixels have arrived, so a failed read skips this cell
        // and a later cell tries the page again.
        read->page = -1;
        if (!read->argb || gfx::Failed(gfx::ReadSurfacePixels(page->surface, read->argb.get()))) continue;
        read->page = b.page;
      }
      for (int y = 0; y < b.height; ++y) {
        std::memcpy(&picture[static_cast<size_t>(dy + y) * aw + static_cast<size_t>(dx)],
                    &read->argb[static_cast<size_t>(b.y + y) * read->width + static_cast<size_t>(b.x)],
                    static_cast<size_t>(b.width) * 4);
      }
    }
    if (ok && format == gfx::Format::DXT5) ok = WriteDxt5(wrapper, picture.get());
    else ok = ok && gfx::Succeeded(gfx::WriteSurfacePixels(wrapper->surface, picture.get()));
  }
  if (!ok && handle) {
    FreeTexture(handle);
    handle = nullptr;
  }
  LeaveDeviceLock();
  return handle;
}

TextureHandle GetCellTexture(const CellTextureRequest* request) {
  if (!request) return nullptr;
  const TarnelImage* image = GetTarnelImage(request->sprites, request->image);
  if (!image) return nullptr;
  {
    Access a;
    if (TextureHandle t = FindLocked(request->key)) return t;
  }
  // The order of the tests matters: an 8-bit image gets A1R5G5B5 even when DXT5 was asked for.
  bool eightBit = image->head.bitDepth == 8;
  gfx::Format format = eightBit                                                     ? gfx::Format::A1R5G5B5
                       : request->pinned && request->format == kCellTextureDxt5 ? gfx::Format::DXT5
                       : TarnelDisplayIs16Bit()                                     ? gfx::Format::A4R4G4B4
                                                                                    : gfx::Format::A8R8G8B8;
  // Built without the cache lock: the building waits for the device lock.
  TextureHandle texture = BuildCellTexture(request->sprites, image, format);
  if (!texture) return nullptr;
  Access a;
  // Another thread may have built the same key meanwhile; the first one stays.
  if (TextureHandle t = FindLocked(request->key)) {
    FreeCached(texture);
    return t;
  }
  // Trimming before the add means that neither the trim nor its flush can free the texture about
  // to be returned.
  TrimCellTextures();
  const gfx::SurfaceDesc& d = (*texture)->desc;
  // Counted by the image's depth, not the chosen format: 256 x 128 counts 65536 bytes for an 8-bit
  // image and 131072 otherwise.
  int bytes = d.width * d.height * 2 * (eightBit ? 1 : 2);
  if (!AddCellTexture(image->head.name, request->key, texture, bytes, request->pinned)) {
    FreeCached(texture);
    return nullptr;
  }
  return texture;
}

int64_t StageTextureEstimateKib(const TarnelImageSet* set) {
  if (!set) return 0;
  int64_t kib = 0;
  for (int i = 0; i < set->imageCount; ++i) {
    const TarnelImageHead& h = set->images[i].head;
    if (h.bitDepth == 8) continue;
    int64_t w = RoundedSide(static_cast<int64_t>(h.right) - h.left + 1);
    int64_t ht = RoundedSide(static_cast<int64_t>(h.bottom) - h.top + 1);
    // A 300 x 200 image counts as 512 x 256, which is 512 KiB.
    kib += w * ht * 4 / 1024;
  }
  return kib;
}

void PrecacheStageCellTextures(int keyBase) {
  TarnelImageSet* set = StageImageSet;
  if (!set) return;
  uint32_t format = StageTextureEstimateKib(set) > kStageCompressKib ? kCellTextureDxt5 : 0;
  for (int n = 0; n < kTarnelSlotCount; ++n) {
    // keyBase must leave the slot number's bits clear, or two slots could share a key and the
    // second would get the first one's texture. A slot that yields no texture is passed over.
    CellTextureRequest r{set, n, keyBase | n, 1, format};
    GetCellTexture(&r);
  }
}

int CellTextureCount() {
  Access a;
  return TheCache().exists ? static_cast<int>(TheCache().entries.count) : 0;
}

int64_t CellTextureEvictableBytes() {
  Access a;
  return TheCache().evictable;
}

int64_t CellTexturePinnedBytes() {
  Access a;
  return TheCache().pinned;
}

// The copied texture handle adds no ownership, so hold LockCellTextureCache while using it.
int GetCellTextureEntry(int index, CellTextureEntry* out) {
  Access a;
  Cache& c = TheCache();
  if (!c.exists || index < 0 || static_cast<unsigned>(index) >= c.entries.count || !out) return 0;
  *out = *At(static_cast<unsigned>(index));
  return 1;
}
