/*
 * Turns a parts-animation file held whole in memory into a PAniData of part sets, parts and
 * graphics. A signature decides between two layouts: a stream of four-character tags, and a legacy
 * form built on fixed offset tables. The tagged reader hands one PAniStream down to nested chunk
 * readers, each of which reads up to its own end tag and leaves the position on the next chunk.
 * The legacy reader checks the blocks its tables name first and converts afterwards. New objects
 * are stored in the PAniData before their contents are read, so that on failure a single
 * FreePAniData releases everything.
 */
#include "Dxtools/PAniFiles.h"

#include <bit>
#include <cstring>
#include <new>

#include "Dxtools/TarnelFiles.h"
#include "app/FileAccess.h"

static_assert(std::endian::native == std::endian::little, "file words are read in place");

namespace {

// Packs the first character into the lowest byte, as a little-endian word read from the file has
// it: "_STR" is 5F 53 54 52 in the file and 0x5254535F here. The casts to uint8_t keep a character
// above 0x7F from spreading its sign, and the array type admits only four-character literals.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24);
}

constexpr char kSignature[] = "PAniDataFile";  // with its NUL: 13 bytes compared
constexpr size_t kSignatureBytes = sizeof kSignature;
constexpr size_t kTaggedHeader = 32;
// Past this side the tagged form still loads but gets no texture, while the legacy form is refused
// as a whole.
constexpr int kMaxGraphicSide = 8192;

// Legacy layout.
constexpr size_t kLegacyHeader = 40044;
// The tables follow one another with room for 1000 entries: 40 + 4 x 1000 = 4040, 4040 + 4 x 1000
// = 8040, and the 32-byte names end at 8040 + 32 x 1000 = 40040, where the page block's offset
// sits.
constexpr size_t kLegacySetOffsets = 40;
constexpr size_t kLegacyPartOffsets = 4040;
constexpr size_t kLegacySetNames = 8040;
constexpr size_t kLegacyPageBlock = 40040;
constexpr size_t kLegacySetBlock = 32 + kPAniPlacementSlots * 104;
constexpr size_t kLegacyPartRecord = 0x54;
// Room for 50 pages: offsets from 28, 64-byte names from 28 + 4 x 50 = 228, sides from 228 + 64 x
// 50 = 3428, ending at 3428 + 4 x 50 = 3628.
constexpr size_t kLegacyPageHeader = 3628;

uint32_t Le32(const uint8_t* p) {
  uint32_t v;
  // Copied rather than read through a cast pointer, since offsets in the file need not be aligned.
  std::memcpy(&v, p, 4);
  return v;
}
int32_t LeInt(const uint8_t* p) { return static_cast<int32_t>(Le32(p)); }

bool Read(PAniStream* s, void* out, size_t n) {
  // Comparing with what is left avoids the overflow `position + n` could have; it relies on the
  // position never passing the size. A short read moves to the end, so later reads fail as well.
  if (s->size - s->position < n) {
    s->position = s->size;
    return false;
  }
  std::memcpy(out, s->data + s->position, n);
  s->position += n;
  return true;
}
bool ReadWord(PAniStream* s, uint32_t* v) { return Read(s, v, 4); }
bool ReadInt(PAniStream* s, int32_t* v) { return Read(s, v, 4); }
bool ReadInts(PAniStream* s, int32_t* v, int n) { return Read(s, v, 4 * static_cast<size_t>(n)); }
bool ReadFloat(PAniStream* s, float* v) { return Read(s, v, 4); }

// A name field taken only when it is shorter than 32 characters.
void TakeShortName(char* dst, const uint8_t* src, size_t room) {
  size_t n = strnlen(reinterpret_cast<const char*>(src), room);
  // A field with no NUL in its room counts as full length and is dropped too, leaving the name as
  // it was. At most 31 characters are copied over 32 zeroed bytes, so the result always ends in a
  // NUL.
  if (n >= 32) return;
  std::memset(dst, 0, 32);
  std::memcpy(dst, src, n);
}

// Grows a pointer list to hold index n.
bool GrowTo(DynArray* list, int n) {
  // `n` must not be negative, as the cast would make it huge. The slots Resize adds have to come
  // out null, because the free and get functions read them before anything is stored there.
  if (static_cast<unsigned>(n) < list->count) return true;
  return host::Succeeded(list->Resize(static_cast<unsigned>(n) + 1));
}

void** Slots(const DynArray& list) { return static_cast<void**>(list.items); }

}  // namespace

// A texture for a graphic of width x height filled from `rows` (32-bit blue, green,
// red, alpha, `width` pixels a row): the pixels go into a system-memory texture that
// is copied into the managed one. The legacy form's pages follow the display's depth
// and are converted; the tagged form's rows are copied as they are.
TextureHandle MakeGraphicTexture(const uint8_t* rows, int width, int height, bool legacy) {
  gfx::Format format = legacy && TarnelDisplayIs16Bit() ? gfx::Format::A4R4G4B4 : gfx::Format::A8R8G8B8;
  EnterDeviceLock();
  gfx::Texture* managed = CreateD3DTexture(width, height, 0, format, gfx::Pool::Managed);
  TextureHandle result = managed ? WrapTexture(managed, width, height) : nullptr;
  gfx::Texture* staging = CreateD3DTexture(width, height, 0, format, gfx::Pool::SystemMem);
  TextureHandle stage = staging ? WrapTexture(staging, width, height) : nullptr;
  TextureWrapper* sw = HandleWrapper(stage);
  bool filled = false;
  // All the creation results are checked here together, with the lock tried last, so a failure at
  // any point skips to the common cleanup and UnlockTexture only runs after a successful lock.
  if (sw && HandleWrapper(result) && LockTexture(sw, nullptr)) {
    if (legacy) {
      BlitPixelsToTexture(nullptr, sw, rows, kTarnelSource32, width, height);
    } else {
      auto* bits = static_cast<uint8_t*>(sw->lockedBits);
      for (int y = 0; y < height; ++y) {
        // Copied row by row because the locked pitch can be larger than width x 4.
        std::memcpy(bits + static_cast<ptrdiff_t>(y) * sw->lockedPitch, rows + static_cast<size_t>(y) * width * 4,
                    static_cast<size_t>(width) * 4);
      }
    }
    UnlockTexture(sw);
    filled = CopyTextureSurface(sw, HandleWrapper(result)) != 0;
  }
  // The staging texture is only a carrier and goes whether or not the copy worked.
  FreeTexture(stage);
  // A texture whose pixels never arrived is not handed out; the caller gets null instead.
  if (!filled && result) {
    FreeTexture(result);
    result = nullptr;
  }
  LeaveDeviceLock();
  return result;
}

PAniPlacement* NewPAniPlacement() {
  auto* p = new (std::nothrow) PAniPlacement{};
  if (!p) return nullptr;
  // These values stand for tags the file leaves out: no part, zoom 1 and opaque white. The other
  // fields start at zero.
  p->PRID = -1;
  p->PRZM[0] = p->PRZM[1] = 1.0f;
  p->PRCL = 0xFFFFFFFFu;
  return p;
}

// Empties the set but keeps it usable: the slots are nulled, so clearing again or freeing
// afterwards deletes nothing twice.
void ClearPAniPartSet(PAniPartSet* set) {
  if (!set) return;
  for (auto& p : set->placements) {
    delete p;
    p = nullptr;
  }
  std::memset(set->name, 0, sizeof set->name);
}

void FreePAniPartSet(PAniPartSet* set) {
  if (!set) return;
  ClearPAniPartSet(set);
  delete set;
}

void FreePAniGraphic(PAniGraphic* graphic) {
  if (!graphic) return;
  if (graphic->texture) FreeTexture(graphic->texture);
  delete graphic;
}

int InitPAniData(PAniData* data) {
  if (!data) return 0;
  data->sets = DynArray{};
  // The list holds pointers and owns only its slots; the objects behind them are freed by hand in
  // FreePAniData.
  data->sets.pointerMode = 1;
  data->sets.elemSize = sizeof(void*);
  data->graphics = DynArray{};
  data->graphics.pointerMode = 1;
  data->graphics.elemSize = sizeof(void*);
  // Done before Resize can fail, because NewPAniData then calls FreePAniData, which deletes every
  // part pointer.
  for (auto& p : data->parts) p = nullptr;
  return host::Succeeded(data->sets.Resize(kPAniInitialSets)) ? 1 : 0;
}

PAniData* NewPAniData() {
  auto* data = new (std::nothrow) PAniData;
  if (!data) return nullptr;
  if (!InitPAniData(data)) {
    FreePAniData(data);
    return nullptr;
  }
  return data;
}

void FreePAniData(PAniData* data) {
  if (!data) return;
  // The objects go before the list's storage, which holds the only pointers to them.
  for (unsigned i = 0; i < data->sets.count; ++i) FreePAniPartSet(static_cast<PAniPartSet*>(Slots(data->sets)[i]));
  FreeDynArrayStorage(&data->sets);
  for (auto& p : data->parts) {
    delete p;
    p = nullptr;
  }
  for (unsigned i = 0; i < data->graphics.count; ++i) {
    FreePAniGraphic(static_cast<PAniGraphic*>(Slots(data->graphics)[i]));
  }
  FreeDynArrayStorage(&data->graphics);
  delete data;
}

PAniPartSet* GetPAniPartSet(const PAniData* data, int set) {
  // The negative test comes before the cast to unsigned. Null can also mean an empty slot inside
  // the range, so callers have to check even a valid number.
  if (!data || set < 0 || static_cast<unsigned>(set) >= data->sets.count) return nullptr;
  return static_cast<PAniPartSet*>(Slots(data->sets)[set]);
}

PAniPart* GetPAniPart(const PAniData* data, int part) {
  if (!data || part < 0 || part >= kPAniPartCount) return nullptr;
  return data->parts[part];
}

PAniGraphic* GetPAniGraphic(const PAniData* data, int graphic) {
  if (!data || graphic < 0 || static_cast<unsigned>(graphic) >= data->graphics.count) return nullptr;
  return static_cast<PAniGraphic*>(Slots(data->graphics)[graphic]);
}

PAniPlacement* GetPAniPlacement(const PAniData* data, int set, int slot) {
  if (slot < 0 || slot >= kPAniPlacementSlots) return nullptr;
  PAniPartSet* s = GetPAniPartSet(data, set);
  return s ? s->placements[slot] : nullptr;
}

namespace {

// The tags of one placement until PRED.
bool ReadPlacement(PAniStream* s, PAniPlacement* p) {
  // Tags may come in any order, and a repeated one overwrites the earlier value. A tag not listed
  // here uses up only its own four bytes, and reading goes on with the next word.
  for (;;) {
    uint32_t tag;
    if (!ReadWord(s, &tag)) return false;
    if (tag == Tag("PRED")) return true;
    bool ok = true;
    if (tag == Tag("PRID")) ok = ReadInt(s, &p->PRID);
    else if (tag == Tag("PRPR")) ok = ReadInt(s, &p->PRPR);
    else if (tag == Tag("PRXY")) ok = ReadInts(s, p->PRXY, 2);
    else if (tag == Tag("PRPA")) ok = ReadInt(s, &p->PRPA);
    else if (tag == Tag("PRZM")) ok = ReadFloat(s, &p->PRZM[0]) && ReadFloat(s, &p->PRZM[1]);
    else if (tag == Tag("PRAN")) ok = ReadFloat(s, &p->PRAN);
    else if (tag == Tag("PRCL")) ok = ReadWord(s, &p->PRCL);
    else if (tag == Tag("PRSP")) ok = ReadWord(s, &p->PRSP);
    else if (tag == Tag("PRRV")) ok = Read(s, &p->PRRV, 1);
    else if (tag == Tag("PRAL")) ok = Read(s, &p->PRAL, 1);
    else if (tag == Tag("PRFL")) ok = Read(s, &p->PRFL, 1);
    if (!ok) return false;
  }
}

}  // namespace

int ReadPAniPartSet(PAniStream* s, PAniData* data) {
  int32_t n;
  if (!ReadInt(s, &n) || n < 0 || n >= kPAniMaxSets) return 0;
  if (static_cast<unsigned>(n) < data->sets.count) {
    FreePAniPartSet(static_cast<PAniPartSet*>(Slots(data->sets)[n]));
    // Nulled at once: if the allocation below fails, FreePAniData would otherwise free the old set
    // a second time.
    Slots(data->sets)[n] = nullptr;
  } else if (!GrowTo(&data->sets, n)) {
    return 0;
  }
  auto* set = new (std::nothrow) PAniPartSet{};
  if (!set) return 0;
  // Stored before its tags are read, so a failure further down needs no cleanup here; the caller
  // frees the whole PAniData.
  Slots(data->sets)[n] = set;
  for (;;) {
    uint32_t tag;
    if (!ReadWord(s, &tag)) return 0;
    if (tag == Tag("P_ED")) return 1;
    if (tag == Tag("PANM")) {
      if (!Read(s, set->name, sizeof set->name)) return 0;
    } else if (tag == Tag("PRST")) {
      int32_t slot;
      if (!ReadInt(s, &slot) || slot < 0 || slot >= kPAniPlacementSlots) return 0;
      // A slot given twice keeps the later placement. The slot is assigned straight after the
      // delete, null included, so it never holds a freed pointer.
      delete set->placements[slot];
      set->placements[slot] = NewPAniPlacement();
      if (!set->placements[slot] || !ReadPlacement(s, set->placements[slot])) return 0;
    }
  }
}

int ReadPAniPart(PAniStream* s, PAniData* data) {
  int32_t n;
  if (!ReadInt(s, &n) || n < 0 || n >= kPAniPartCount) return 0;
  delete data->parts[n];
  // The slot takes the result even when it is null, which replaces the pointer just deleted. The
  // part table has a fixed size, so no growing is needed, unlike for sets and graphics.
  data->parts[n] = new (std::nothrow) PAniPart{};
  PAniPart* p = data->parts[n];
  if (!p) return 0;
  for (;;) {
    uint32_t tag;
    if (!ReadWord(s, &tag)) return 0;
    if (tag == Tag("PPED")) return 1;
    bool ok = true;
    if (tag == Tag("PPNM")) ok = Read(s, p->name, sizeof p->name);
    else if (tag == Tag("PPTP")) ok = ReadInt(s, &p->PPTP);
    else if (tag == Tag("PPTX")) ok = ReadInt(s, &p->PPTX);
    else if (tag == Tag("PPUV")) ok = ReadInts(s, p->PPUV, 4);
    else if (tag == Tag("PPSS")) ok = ReadInts(s, p->PPSS, 2);
    else if (tag == Tag("PPCC")) ok = ReadInts(s, p->PPCC, 2);
    else if (tag == Tag("PPJP")) ok = ReadInts(s, p->PPJP, 2);
    if (!ok) return 0;
  }
}

namespace {

// Width, height and bits per pixel of a pixel block, checked: 32 bits per pixel and
// every row inside the file.
bool ReadPixelHeader(PAniStream* s, int32_t* w, int32_t* h) {
  int32_t bpp;
  if (!ReadInt(s, w) || !ReadInt(s, h) || !ReadInt(s, &bpp)) return false;
  if (*w < 0 || *h < 0 || bpp != 32) return false;
  // Computed in 64 bits: the largest sides, 2147483647 each, give a product just under 2 to the
  // 64th, so it cannot wrap and pass the check below.
  uint64_t bytes = static_cast<uint64_t>(*w) * static_cast<uint64_t>(*h) * 4;
  // Both callers move the position by this amount without testing again.
  return bytes <= s->size - s->position;
}

}  // namespace

int ReadPAniGraphicPixels(PAniStream* s, PAniGraphic* graphic) {
  int32_t w, h;
  if (!ReadPixelHeader(s, &w, &h)) return 0;
  const uint8_t* rows = s->data + s->position;
  // The block counts as read before any texture is tried, so the stream stays in step even when
  // none is made.
  s->position += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  TextureHandle texture = nullptr;
  // A graphic with an empty or oversized side is no error: it loads with a null texture.
  if (w > 0 && h > 0 && w <= kMaxGraphicSide && h <= kMaxGraphicSide) {
    texture = MakeGraphicTexture(rows, w, h, false);
  }
  // A second pixel block in the same graphic replaces the first, even if it yields no texture.
  if (graphic->texture) FreeTexture(graphic->texture);
  graphic->texture = texture;
  return 1;
}

// Checks the header just as the loading path does, so a file with broken pixel sizes is refused
// whether or not pixels are kept.
int SkipPAniGraphicPixels(PAniStream* s) {
  int32_t w, h;
  if (!ReadPixelHeader(s, &w, &h)) return 0;
  s->position += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  return 1;
}

int ReadPAniGraphic(PAniStream* s, PAniData* data, int keepPixels) {
  int32_t n;
  if (!ReadInt(s, &n) || n < 0 || n >= kPAniMaxGraphics) return 0;
  if (static_cast<unsigned>(n) < data->graphics.count) {
    FreePAniGraphic(static_cast<PAniGraphic*>(Slots(data->graphics)[n]));
    // Cleared for the same reason as in ReadPAniPartSet: an allocation failure must not leave a
    // freed pointer in the list.
    Slots(data->graphics)[n] = nullptr;
  } else if (!GrowTo(&data->graphics, n)) {
    return 0;
  }
  auto* g = new (std::nothrow) PAniGraphic{};
  if (!g) return 0;
  Slots(data->graphics)[n] = g;
  for (;;) {
    uint32_t tag;
    if (!ReadWord(s, &tag)) return 0;
    if (tag == Tag("PGED")) return 1;
    bool ok = true;
    if (tag == Tag("PGNM")) ok = Read(s, g->name, sizeof g->name);
    else if (tag == Tag("PGTP")) ok = ReadInt(s, &g->PGTP);
    else if (tag == Tag("PGTX")) ok = keepPixels ? ReadPAniGraphicPixels(s, g) : SkipPAniGraphicPixels(s);
    if (!ok) return 0;
  }
}

PAniData* ReadPAniTagged(const void* image, size_t size, int keepPixels) {
  // The fixed head and the first tag need 32 + 4 = 36 bytes.
  if (!image || size < kTaggedHeader + 4) return nullptr;
  const auto* b = static_cast<const uint8_t*>(image);
  if (std::memcmp(b, kSignature, kSignatureBytes) != 0) return nullptr;
  PAniStream s{b, size, kTaggedHeader};
  uint32_t tag;
  if (!ReadWord(&s, &tag) || tag != Tag("_STR")) return nullptr;
  PAniData* data = NewPAniData();
  if (!data) return nullptr;
  for (;;) {
    // Data that ends before _END is refused, like any other broken chunk.
    int ok = ReadWord(&s, &tag) ? 1 : 0;
    // The only successful way out; bytes after _END are not looked at.
    if (ok && tag == Tag("_END")) return data;
    if (ok && tag == Tag("P_ST")) ok = ReadPAniPartSet(&s, data);
    else if (ok && tag == Tag("PPST")) ok = ReadPAniPart(&s, data);
    else if (ok && tag == Tag("PGST")) ok = ReadPAniGraphic(&s, data, keepPixels);
    if (!ok) {
      FreePAniData(data);
      return nullptr;
    }
  }
}

PAniData* ConvertLegacyPAni(const void* image, size_t size) {
  if (!image || size < kLegacyHeader) return nullptr;
  const auto* b = static_cast<const uint8_t*>(image);
  if (Le32(b) != 2 || Le32(b + 4) != kPAniLegacyMagic) return nullptr;
  // Every block the tables name must lie in the file.
  auto fits = [size](int64_t offset, uint64_t bytes) {
    // The offset is 64 bits wide, so adding the page block's position to a page offset does not
    // overflow, and a negative sum is refused.
    return offset >= 0 && static_cast<uint64_t>(offset) + bytes <= size;
  };
  int64_t pageBlock = LeInt(b + kLegacyPageBlock);
  if (!fits(pageBlock, kLegacyPageHeader)) return nullptr;
  const uint8_t* pages = b + pageBlock;
  int pageCount = 0;
  for (int j = 0; j < kPAniLegacyPages; ++j) {
    // Page offsets count from the page block, whereas set and part offsets count from the start of
    // the file. An offset of 0 marks an unused entry.
    int32_t offset = LeInt(pages + 28 + 4 * j);
    if (offset == 0) continue;
    int32_t side = LeInt(pages + 3428 + 4 * j);
    if (side < 0 || side > kMaxGraphicSide) return nullptr;
    // With sides held to 8192 a page is at most 8192 x 8192 x 4 = 268435456 bytes.
    if (!fits(pageBlock + offset, static_cast<uint64_t>(side) * static_cast<uint64_t>(side) * 4)) return nullptr;
    // One past the highest page in use, not the number in use: pages 0 and 4 give 5, and the slots
    // between stay null. Parts name pages by index, so the gaps have to be kept.
    pageCount = j + 1;
  }
  for (int i = 0; i < kPAniLegacySets; ++i) {
    int32_t offset = LeInt(b + kLegacySetOffsets + 4 * i);
    if (offset != 0 && !fits(offset, kLegacySetBlock)) return nullptr;
    offset = LeInt(b + kLegacyPartOffsets + 4 * i);
    if (offset != 0 && !fits(offset, kLegacyPartRecord)) return nullptr;
  }

  PAniData* data = NewPAniData();
  if (!data) return nullptr;
  // Used once `data` exists; frees everything converted so far.
  auto fail = [data]() -> PAniData* {
    FreePAniData(data);
    return nullptr;
  };
  for (int i = 0; i < kPAniLegacySets; ++i) {
    auto* set = new (std::nothrow) PAniPartSet{};
    if (!set) return fail();
    // The slot is reached without growing the list, so kPAniInitialSets must be at least
    // kPAniLegacySets. Every legacy number gets a set, even one with offset 0, which then has a
    // name but no placements.
    FreePAniPartSet(static_cast<PAniPartSet*>(Slots(data->sets)[i]));
    Slots(data->sets)[i] = set;
    TakeShortName(set->name, b + kLegacySetNames + 32 * static_cast<size_t>(i), 32);
    int32_t offset = LeInt(b + kLegacySetOffsets + 4 * i);
    if (offset == 0) continue;
    for (int k = 0; k < kPAniPlacementSlots; ++k) {
      // Records follow a 32-byte head: slot 2 starts at offset + 32 + 208 = offset + 240.
      const uint8_t* r = b + offset + 32 + 104 * static_cast<size_t>(k);
      int32_t part = LeInt(r);
      // A part number of -1 marks an unused slot, which stays null.
      if (part == -1) continue;
      PAniPlacement* p = NewPAniPlacement();
      if (!p) return fail();
      set->placements[k] = p;
      p->PRID = part;
      // Moves the origin from (320, 448) to (0, 0): a stored 300, 448 becomes -20, 0. Subtracting
      // as unsigned wraps on extreme values, where a signed subtraction would overflow.
      p->PRXY[0] = static_cast<int32_t>(Le32(r + 4) - 320u);
      p->PRXY[1] = static_cast<int32_t>(Le32(r + 8) - 448u);
      p->PRPA = LeInt(r + 0x0C);
      p->PRRV = r[0x10];
      p->PRAL = r[0x11];
      p->PRFL = r[0x12];
      // Zooms are stored in thousandths and the angle in ten-thousandths: 1500 becomes 1.5, and an
      // angle of 2500 becomes 0.25.
      p->PRZM[0] = static_cast<float>(LeInt(r + 0x14)) / 1000.0f;
      p->PRZM[1] = static_cast<float>(LeInt(r + 0x18)) / 1000.0f;
      p->PRAN = static_cast<float>(LeInt(r + 0x1C)) / 10000.0f;
      // The colour bytes run from the highest down, the reverse of Le32: FF 80 40 20 gives
      // 0xFF804020.
      p->PRCL = (static_cast<uint32_t>(r[0x20]) << 24) | (static_cast<uint32_t>(r[0x21]) << 16) |
                (static_cast<uint32_t>(r[0x22]) << 8) | r[0x23];
      // Three bytes only, so the top byte is 0: 12 34 56 gives 0x00123456.
      p->PRSP = (static_cast<uint32_t>(r[0x24]) << 16) | (static_cast<uint32_t>(r[0x25]) << 8) | r[0x26];
      p->PRPR = r[0x27];
    }
  }
  // The offsets were checked over kPAniLegacySets entries, so kPAniPartCount must not be larger.
  for (int i = 0; i < kPAniPartCount; ++i) {
    int32_t offset = LeInt(b + kLegacyPartOffsets + 4 * i);
    if (offset == 0) continue;
    const uint8_t* r = b + offset;
    auto* p = new (std::nothrow) PAniPart{};
    if (!p) return fail();
    data->parts[i] = p;
    p->PPTP = LeInt(r);
    p->PPTX = LeInt(r + 4);
    for (int k = 0; k < 4; ++k) p->PPUV[k] = LeInt(r + 8 + 4 * k);
    for (int k = 0; k < 2; ++k) p->PPSS[k] = LeInt(r + 0x18 + 4 * k);
    for (int k = 0; k < 2; ++k) p->PPCC[k] = LeInt(r + 0x20 + 4 * k);
    // The bytes between PPCC and the name are not read, and PPJP is not filled from this record.
    TakeShortName(p->name, r + 0x34, 32);
  }
  // Grown once to the highest page, so the loop can store by index.
  if (pageCount > 0 && !GrowTo(&data->graphics, pageCount - 1)) return fail();
  for (int j = 0; j < pageCount; ++j) {
    int32_t offset = LeInt(pages + 28 + 4 * j);
    if (offset == 0) continue;
    int32_t side = LeInt(pages + 3428 + 4 * j);
    auto* g = new (std::nothrow) PAniGraphic{};
    if (!g) return fail();
    Slots(data->graphics)[j] = g;
    // The field is 64 bytes wide, but a name of 32 characters or more is dropped, not cut.
    TakeShortName(g->name, pages + 228 + 64 * static_cast<size_t>(j), 64);
    g->PGTP = side;
    // Legacy pages are square. A side of 0 keeps the graphic and its name without a texture.
    if (side > 0) g->texture = MakeGraphicTexture(pages + offset, side, side, true);
  }
  return data;
}

PAniData* ReadPAniData(const void* image, size_t size, int keepPixels) {
  if (image && size >= kSignatureBytes && std::memcmp(image, kSignature, kSignatureBytes) == 0) {
    return ReadPAniTagged(image, size, keepPixels);
  }
  // The legacy reader takes no `keepPixels`: its pages become textures whatever the caller asked.
  return ConvertLegacyPAni(image, size);
}

int IsPAniFile(const char* path) {
  if (!path) return 0;
  ByteStream* stream = OpenByteStream(path, kStreamFile, 0);
  if (!stream) return 0;
  uint8_t head[kTaggedHeader];
  size_t n = ReadByteStream(sizeof head, stream, head);
  CloseByteStream(stream);
  // A file shorter than the 32-byte head is not taken as tagged, even if its signature matches.
  return n == sizeof head && std::memcmp(head, kSignature, kSignatureBytes) == 0 ? 1 : 0;
}

PAniData* LoadPAniFile(const char* path, int keepPixels) {
  if (!path) return nullptr;
  // Decided from the file's head before the whole file is read, so the file is opened separately
  // for the test. A failed test leads to the legacy reader, which makes its own checks.
  bool tagged = IsPAniFile(path) != 0;
  size_t size = 0;
  uint8_t* image = LoadWholeFile(path, &size);
  if (!image) return nullptr;
  // The tagged reader walks the image in memory: its reads are those of a stream
  // over the buffer, and the pixel rows are taken in place.
  PAniData* data = tagged ? ReadPAniTagged(image, size, keepPixels) : ConvertLegacyPAni(image, size);
  // The image can go now: names and numbers were copied and textures hold their own pixels, so
  // nothing in the result points into it.
  HeapFreeCounted(image);
  return data;
}
