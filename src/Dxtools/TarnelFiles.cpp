/*
 * Reads Tarnel image files into memory and draws their cells into page textures.
 * ParseTarnelImageSet first runs MeasureTarnelFile, which checks the file's offsets and counts
 * what the set will hold, then allocates from those counts and copies heads, cells, palettes and
 * pixel blocks out of the file image. BuildTarnelPages later makes the textures and puts the
 * blocks into them by way of TarnelCellPlace, BlitTarnelCell and BlitPixels. The TarnelImageSet
 * owns the copied arrays and the textures until FreeTarnelImageSet. Pages can be built only while
 * the set still holds the pixels kept at parse time.
 */
#include "Dxtools/TarnelFiles.h"

#include <bit>
#include <cstring>

#include "app/FileAccess.h"

// Le32, Put16 and the copied image heads take bytes in the machine's own order, so a big-endian
// build would read swapped numbers.
static_assert(std::endian::native == std::endian::little, "file records are read in place");

namespace {

constexpr char kSignature[] = "Tarnel Kit3";
// Counts the characters without the closing NUL, so the byte after the signature in the file is
// not compared.
constexpr size_t kSignatureLength = 11;


// Copies through memcpy because offsets in the file need not be aligned for a 32-bit read.
uint32_t Le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int32_t LeInt(const uint8_t* p) { return static_cast<int32_t>(Le32(p)); }

// A channel reduced to `bits` bits; no channel that is not 0 becomes 0.
inline uint32_t Reduce(uint32_t v, int bits) {
  if (v == 0) return 0;
  uint32_t shift = 8 - bits;
  // Small values are lifted to 1 rather than shifted away: with 4 bits the shift is 4, so 12 gives
  // 1, 128 gives 8 and 255 gives 15.
  if (v < (1u << shift)) return 1;
  return v >> shift;
}

inline void Put16(uint8_t* p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}

// The block size of a cell record, or false when the record breaks the cell shape:
// one cell size wide and a whole number of cell sizes high, or the other way round.
bool CellSpan(int32_t w, int32_t h, int size, int* span) {
  if (w <= 0 || h <= 0) return false;
  int n;
  // The sign carries the direction. With cells of 16, a 16x48 record gives 3 and a 48x16 record
  // gives -3. A square 16x16 record takes this branch and gives 1, so the result is never 0 or -1.
  if (h >= w) {
    if (w != size || h % size != 0) return false;
    n = h / size;
  } else {
    if (h != size || w % size != 0) return false;
    n = -(w / size);
  }
  // The span is stored as an int8_t in TarnelCell, so longer runs are refused here instead of
  // being cut.
  if (n > 127 || n < -127) return false;
  *span = n;
  return true;
}

// Checked header values beside a borrowed pointer to the caller's file image; valid only as long
// as that image. cellTable is 64 bits wide so that record offsets are computed without overflow.
struct HeaderView {
  const uint8_t* bytes;
  size_t size;
  int pageCount;
  int cellSize;
  int64_t cellTable;
};

bool ReadHeader(const uint8_t* b, size_t size, HeaderView* h) {
  // The size test comes first because the reads below use fixed offsets inside the header.
  if (!b || size < kTarnelHeaderSize) return false;
  if (std::memcmp(b, kSignature, kSignatureLength) != 0) return false;
  // Offsets are int32 values; a larger image cannot be addressed by them.
  if (size > 0x7FFFFFFFu) return false;
  // The file stores one less than the number of pages. Widening before the addition keeps a stored
  // 0x7FFFFFFF from overflowing; the range test then refuses it.
  int64_t pages = static_cast<int64_t>(LeInt(b + kTarnelPageCountOffset)) + 1;
  if (pages < 1 || pages > kTarnelMaxPages) return false;
  int32_t cell = LeInt(b + kTarnelCellSizeOffset);
  // The cell size must divide the page side exactly, since the cell numbering in ReadCell and
  // TarnelCellPlace counts whole cells per page and divides by these values.
  if (cell <= 0 || cell > kTarnelPageSide || kTarnelPageSide % cell != 0) return false;
  int32_t table = LeInt(b + kTarnelCellTableOffset);
  // A table that starts exactly at the end of the file is accepted; it simply holds no records.
  if (table < 0 || static_cast<size_t>(table) > size) return false;
  h->bytes = b;
  h->size = size;
  h->pageCount = static_cast<int>(pages);
  h->cellSize = cell;
  h->cellTable = table;
  return true;
}

// The file's cell record `index`; the caller has checked that it lies in the file.
const uint8_t* CellRecord(const HeaderView& h, int64_t index) {
  return h.bytes + h.cellTable + index * static_cast<int64_t>(kTarnelCellRecordSize);
}

// Checks one cell record against the page grid; fills the in-memory cell (x and y
// still as the file gives them).
bool ReadCell(const HeaderView& h, const uint8_t* r, TarnelCell* out) {
  int32_t w = LeInt(r + 8), ht = LeInt(r + 0x0C);
  int16_t px, py, page;
  std::memcpy(&px, r + 0x10, 2);
  std::memcpy(&py, r + 0x12, 2);
  std::memcpy(&page, r + 0x14, 2);
  int size = h.cellSize;
  int span = 0;
  if (!CellSpan(w, ht, size, &span)) return false;
  if (page < 0 || page >= h.pageCount) return false;
  if (px < 0 || py < 0 || px >= kTarnelPageSide || py >= kTarnelPageSide) return false;
  // Positions are rounded down to the cell grid: with cells of 16, px 37 falls in column 2, the
  // same as 32.
  int column = px / size, row = py / size;
  int bw = span > 0 ? size : -span * size;
  int bh = span > 0 ? span * size : size;
  // The start position alone is not enough: a block of several cells may begin on the page and run
  // over its right or lower edge.
  if (column * size + bw > kTarnelPageSide || row * size + bh > kTarnelPageSide) return false;
  uint32_t perColumn = static_cast<uint32_t>(kTarnelPageSide / size);
  uint32_t perPage = static_cast<uint32_t>(65536 / (size * size));
  out->x = static_cast<int16_t>(Le32(r) & 0xFFFF);
  out->y = static_cast<int16_t>(Le32(r + 4) & 0xFFFF);
  // Cells are numbered down each column, then across, then page by page. With a page side of 256
  // and cells of 16 there are 16 per column and 256 per page, so px 32, py 48 on page 1 gives 2 *
  // 16 + 3 + 256 = 291. TarnelCellPlace undoes this and must use the same formula.
  out->pageCell = static_cast<uint32_t>(column) * perColumn + static_cast<uint32_t>(row) +
                  static_cast<uint32_t>(page) * perPage;
  out->span = static_cast<int8_t>(span);
  out->skip = r[0x16];
  return true;
}

// The span's sign does not matter for the size: cells of 16 with span -3 at 2 bytes per pixel take
// 16 * 16 * 3 * 2 = 1536 bytes. A type with 0 bytes per pixel gives 0.
size_t BlockBytes(int size, int span, int bytesPerPixel) {
  size_t n = span < 0 ? static_cast<size_t>(-span) : static_cast<size_t>(span);
  return static_cast<size_t>(size) * static_cast<size_t>(size) * n * static_cast<size_t>(bytesPerPixel);
}

}  // namespace

// The two-byte types hold two planes, not 16-bit pixels: a block's indexes come first and its
// alpha bytes after them. An unknown type gives 0, so its blocks count as empty and
// BuildTarnelPages passes the image over.
int TarnelBytesPerPixel(int pixelType) {
  switch (pixelType) {
    case kTarnelIndexed:
    case kTarnelOwnPalette:
    case kTarnelOneColour:
      return 1;
    case kTarnelDirect:
      return 4;
    case kTarnelOwnPaletteAlpha:
    case kTarnelFilePaletteAlpha:
      return 2;
    default:
      return 0;
  }
}

// Entries are 4 bytes each and stand between the image head and its blocks. Measuring, parsing and
// building rely on this same count to find where the pixels begin.
int TarnelOwnPaletteEntries(int pixelType) {
  if (pixelType == kTarnelOwnPalette || pixelType == kTarnelOwnPaletteAlpha) return 256;
  if (pixelType == kTarnelOneColour) return 1;
  return 0;
}

// Splits pageCell back into page, column and row. With a page side of 256 and cells of 16, 291 is
// page 1 with 35 left over: 35 / 16 = 2 gives x 32, and 35 % 16 = 3 gives y 48.
TarnelBlock TarnelCellPlace(const TarnelImageSet* set, const TarnelCell& cell) {
  TarnelBlock b{};
  int size = set->cellSize;
  uint32_t perColumn = static_cast<uint32_t>(kTarnelPageSide / size);
  uint32_t perPage = static_cast<uint32_t>(65536 / (size * size));
  uint32_t within = cell.pageCell % perPage;
  b.page = static_cast<int>(cell.pageCell / perPage);
  b.x = static_cast<int>(within / perColumn) * size;
  b.y = static_cast<int>(within % perColumn) * size;
  if (cell.span > 0) {
    b.width = size;
    b.height = cell.span * size;
  } else {
    b.width = -cell.span * size;
    b.height = size;
  }
  return b;
}

// Walks the slots without allocating and returns 0 at the first record that breaks a rule.
// `counts` may be null when only the check is wanted, and it is written only on success.
// ParseTarnelImageSet sizes its arrays from these numbers, so a change to what is counted here
// must be matched there.
int MeasureTarnelFile(const void* image, size_t size, TarnelFileCounts* counts) {
  HeaderView h;
  if (!ReadHeader(static_cast<const uint8_t*>(image), size, &h)) return 0;
  const uint8_t* b = h.bytes;
  int64_t images = 0, cells = 0, paletteEntries = 0, keptEntries = 0;
  uint64_t keptBlocks = 0;
  // Rounds down, so a partial record at the end of the file is not counted.
  int64_t recordsInFile = (static_cast<int64_t>(size) - h.cellTable) / static_cast<int64_t>(kTarnelCellRecordSize);
  for (int slot = 0; slot < kTarnelSlotCount; ++slot) {
    int32_t offset = LeInt(b + kTarnelSlotsOffset + 4 * slot);
    // -1 marks an empty slot; other negative offsets are an error.
    if (offset == -1) continue;
    if (offset < 0 || static_cast<uint64_t>(offset) + kTarnelImageHeadSize > size) return 0;
    TarnelImageHead head;
    std::memcpy(&head, b + offset, sizeof head);
    // An image without cells names no records, whatever its first-cell index.
    int64_t last = static_cast<int64_t>(head.firstCell) + head.cellCount;
    if (head.cellCount > 0 && (head.firstCell < 0 || last > recordsInFile)) return 0;
    int bpp = TarnelBytesPerPixel(head.pixelType);
    int own = TarnelOwnPaletteEntries(head.pixelType);
    uint64_t blocks = 0;
    for (int64_t i = head.firstCell; i < last; ++i) {
      TarnelCell cell;
      if (!ReadCell(h, CellRecord(h, i), &cell)) return 0;
      blocks += BlockBytes(h.cellSize, cell.span, bpp);
    }
    ++images;
    cells += head.cellCount;
    paletteEntries += own;
    // Only images with a bit depth have pixel data that is kept. The others still add their cells
    // and palette entries to the plain totals.
    if (head.bitDepth != 0) {
      // The palette and the blocks follow the head and must lie in the file.
      uint64_t data = static_cast<uint64_t>(own) * 4 + blocks;
      if (static_cast<uint64_t>(offset) + kTarnelImageHeadSize + data > size) return 0;
      keptEntries += own;
      keptBlocks += blocks;
    }
  }
  // In a well-formed file the images' cell ranges and pixel data do not overlap, so
  // neither adds up to more than the file holds.
  if (cells > recordsInFile || keptBlocks + static_cast<uint64_t>(keptEntries) * 4 > size) return 0;
  if (counts) {
    counts->images = static_cast<int>(images);
    counts->cells = static_cast<int>(cells);
    counts->paletteEntries = static_cast<int>(paletteEntries);
    counts->keptPaletteEntries = static_cast<int>(keptEntries);
    counts->keptPixelBytes = static_cast<size_t>(keptBlocks);
  }
  return 1;
}

void InitTarnelImageSet(TarnelImageSet* set) {
  if (!set) return;
  std::memset(static_cast<void*>(set), 0, sizeof *set);
  // Empty slots need -1 because 0 is a valid index into the images array.
  for (int& s : set->slots) s = -1;
  // The largest value stands for no full-colour page, so that the parser can lower it to the
  // smallest page number it meets.
  set->firstFullColourPage = 0xFFFFFFFFu;
  set->pageTextures.pointerMode = 1;
  set->pageTextures.elemSize = sizeof(void*);
}

// The textures go first, while the array still holds their handles, and the set itself last,
// because the other pointers are read from it.
void FreeTarnelImageSet(TarnelImageSet* set) {
  if (!set) return;
  for (unsigned i = 0; i < set->pageTextures.count; ++i) {
    auto handle = static_cast<TextureHandle>(set->pageTextures.PointerAt(i));
    if (handle) FreeTexture(handle);
  }
  FreeDynArrayStorage(&set->pageTextures);
  HeapFreeCounted(set->images);
  HeapFreeCounted(set->cells);
  HeapFreeCounted(set->palettePool);
  HeapFreeCounted(set->pixelPool);
  HeapFreeCounted(set);
}

// Returns a set that the caller must release with FreeTarnelImageSet, or null. It keeps no pointer
// into `image`, which may be freed afterwards.
TarnelImageSet* ParseTarnelImageSet(const void* image, size_t size, int keepPixels) {
  auto* set = static_cast<TarnelImageSet*>(HeapAllocCounted(sizeof(TarnelImageSet)));
  if (!set) return nullptr;
  // Must come before the first failure exit, since FreeTarnelImageSet reads the pointers and the
  // texture count.
  InitTarnelImageSet(set);
  TarnelFileCounts counts{};
  HeaderView h;
  if (!MeasureTarnelFile(image, size, &counts) || !ReadHeader(static_cast<const uint8_t*>(image), size, &h)) {
    FreeTarnelImageSet(set);
    return nullptr;
  }
  const uint8_t* b = h.bytes;
  bool failed = false;
  if (counts.images > 0) {
    set->images = static_cast<TarnelImage*>(HeapAllocCounted(sizeof(TarnelImage) * counts.images));
    failed |= !set->images;
  }
  if (counts.cells > 0) {
    set->cells = static_cast<TarnelCell*>(HeapAllocCounted(sizeof(TarnelCell) * counts.cells));
    failed |= !set->cells;
  }
  // Without keepPixels the pools stay null and the images get pixelOffset -1; BuildTarnelPages
  // then returns 0 for this set.
  if (keepPixels) {
    if (counts.keptPaletteEntries > 0) {
      set->palettePool = static_cast<uint8_t*>(HeapAllocCounted(static_cast<size_t>(counts.keptPaletteEntries) * 4));
      failed |= !set->palettePool;
    }
    if (counts.keptPixelBytes > 0) {
      set->pixelPool = static_cast<uint8_t*>(HeapAllocCounted(counts.keptPixelBytes));
      failed |= !set->pixelPool;
    }
    set->paletteEntries = counts.keptPaletteEntries;
    set->pixelBytes = counts.keptPixelBytes;
  }
  if (failed) {
    FreeTarnelImageSet(set);
    return nullptr;
  }

  set->pageCount = h.pageCount;
  set->cellSize = h.cellSize;
  std::memcpy(set->palette, b + kTarnelPaletteOffset, sizeof set->palette);
  set->firstFullColourPage = 0xFFFFFFFFu;
  set->cellTotal = counts.cells;
  uint32_t perPage = static_cast<uint32_t>(65536 / (h.cellSize * h.cellSize));

  int imageIndex = 0, cellIndex = 0, paletteIndex = 0;
  size_t pixelOffset = 0;
  for (int slot = 0; slot < kTarnelSlotCount; ++slot) {
    int32_t offset = LeInt(b + kTarnelSlotsOffset + 4 * slot);
    if (offset == -1) continue;
    TarnelImage& img = set->images[imageIndex];
    // Used slots are packed: if only slots 3 and 7 are filled, they map to images 0 and 1.
    set->slots[slot] = imageIndex++;
    std::memcpy(&img.head, b + offset, sizeof img.head);
    // Cells are packed in slot order too, so this index differs from head.firstCell, which still
    // counts in the file's own table.
    img.firstCell = cellIndex;
    img.cellCount = img.head.cellCount;
    img.paletteIndex = -1;
    img.pixelOffset = -1;
    for (int i = 0; i < img.cellCount; ++i) {
      // The result is not tested because MeasureTarnelFile has already run the same check on these
      // records.
      ReadCell(h, CellRecord(h, static_cast<int64_t>(img.head.firstCell) + i), &set->cells[cellIndex + i]);
    }
    if (keepPixels && img.head.bitDepth != 0) {
      const uint8_t* src = b + offset + kTarnelImageHeadSize;
      int own = TarnelOwnPaletteEntries(img.head.pixelType);
      if (own > 0) {
        img.paletteIndex = paletteIndex;
        std::memcpy(set->palettePool + static_cast<size_t>(paletteIndex) * 4, src, static_cast<size_t>(own) * 4);
        paletteIndex += own;
        src += static_cast<size_t>(own) * 4;
      }
      img.pixelOffset = static_cast<int>(pixelOffset);
      int bpp = TarnelBytesPerPixel(img.head.pixelType);
      // Finds the lowest page used by types 1 to 5. BuildTarnelPages makes the pages before it
      // A1R5G5B5, a format that BlitPixels fills only from plain indexes.
      bool fullColour = img.head.pixelType >= 1 && img.head.pixelType <= 5;
      for (int i = 0; i < img.cellCount; ++i) {
        const TarnelCell& cell = set->cells[cellIndex + i];
        size_t n = BlockBytes(h.cellSize, cell.span, bpp);
        if (n > 0) std::memcpy(set->pixelPool + pixelOffset, src, n);
        src += n;
        pixelOffset += n;
        if (fullColour) {
          uint32_t page = cell.pageCell / perPage;
          if (page < set->firstFullColourPage) set->firstFullColourPage = page;
        }
      }
    }
    for (int i = 0; i < img.cellCount; ++i) {
      TarnelCell& cell = set->cells[cellIndex + i];
      // Moves the origin: a stored x of 128 becomes 0 and 100 becomes -28, and a stored y of 224
      // becomes 0. The subtraction is done unsigned so that it wraps instead of overflowing before
      // the cast.
      cell.x = static_cast<int16_t>(static_cast<uint16_t>(cell.x) - 128u);
      cell.y = static_cast<int16_t>(static_cast<uint16_t>(cell.y) - 224u);
    }
    cellIndex += img.cellCount;
  }
  set->imageCount = imageIndex;
  return set;
}

int IsTarnelFile(const char* path) {
  if (!path) return 0;
  ByteStream* stream = OpenByteStream(path, kStreamFile, 0);
  if (!stream) return 0;
  uint8_t head[32];
  size_t n = ReadByteStream(sizeof head, stream, head);
  CloseByteStream(stream);
  // A file shorter than 32 bytes is refused even when its first 11 bytes match.
  return n == sizeof head && std::memcmp(head, kSignature, kSignatureLength) == 0 ? 1 : 0;
}

// Checks the signature first, so a file of another kind is not read whole. The file image belongs
// to this function and is freed once the set has its copies.
TarnelImageSet* LoadTarnelFile(const char* path, int keepPixels) {
  if (!IsTarnelFile(path)) return nullptr;
  size_t size = 0;
  uint8_t* image = LoadWholeFile(path, &size);
  if (!image) return nullptr;
  TarnelImageSet* set = ParseTarnelImageSet(image, size, keepPixels);
  HeapFreeCounted(image);
  return set;
}

// Leaves index 0 as the only pure black entry; other black entries become 1, 1, 1, which Reduce
// keeps above 0 on 16-bit pages. The fourth byte is left alone, and running it twice changes
// nothing more.
void FixTarnelPalette(uint8_t* palette) {
  if (!palette) return;
  palette[0] = palette[1] = palette[2] = 0;
  for (int i = 1; i < 256; ++i) {
    uint8_t* e = palette + 4 * i;
    if (e[0] == 0 && e[1] == 0 && e[2] == 0) e[0] = e[1] = e[2] = 1;
  }
}

// Takes a slot number, not an index into the images array. Null means that the slot is empty or
// the number is out of range.
TarnelImage* GetTarnelImage(TarnelImageSet* set, int n) {
  if (!set || n < 0 || n >= kTarnelSlotCount) return nullptr;
  int index = set->slots[n];
  if (index < 0 || index >= set->imageCount) return nullptr;
  return &set->images[index];
}

// Copies the top-left part that fits the clip size. Palette entries are red, green, blue, alpha,
// while 32-bit sources are blue, green, red, alpha. A pair of format and form that is not handled
// writes nothing.
void BlitPixels(gfx::Format format, uint8_t* bits, int pitch, int clipWidth, int clipHeight, const uint8_t* palette,
                const uint8_t* pixels, int form, int width, int height) {
  if (!bits || !pixels || width <= 0 || height <= 0) return;
  if (form != kTarnelSource32 && !palette) return;
  int w = width < clipWidth ? width : clipWidth;
  int h = height < clipHeight ? height : clipHeight;
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
    // Steps by the full source width, not the clipped one, so that a clipped row does not shift
    // the rows below it.
    const uint8_t* src = pixels + static_cast<size_t>(y) * width * (form == kTarnelSource32 ? 4 : 1);
    switch (format) {
      case gfx::Format::A8R8G8B8:
        if (form == kTarnelSource32) {
          std::memcpy(row, src, static_cast<size_t>(w) * 4);
        } else {
          for (int x = 0; x < w; ++x) {
            const uint8_t* e = palette + 4 * src[x];
            uint8_t* d = row + 4 * x;
            d[0] = e[2];
            d[1] = e[1];
            d[2] = e[0];
            // In the plain index form, index 0 is transparent and other indexes are opaque,
            // whatever the palette's fourth byte says; the other palette form takes that byte as
            // alpha.
            d[3] = form == kTarnelSourceIndex ? (src[x] == 0 ? 0 : 255) : e[3];
          }
        }
        break;
      case gfx::Format::A4R4G4B4:
        for (int x = 0; x < w; ++x) {
          uint32_t r, g, bl, a;
          if (form == kTarnelSource32) {
            bl = src[4 * x];
            g = src[4 * x + 1];
            r = src[4 * x + 2];
            a = Reduce(src[4 * x + 3], 4);
          } else {
            const uint8_t* e = palette + 4 * src[x];
            r = e[0];
            g = e[1];
            bl = e[2];
            a = form == kTarnelSourceIndex ? (src[x] == 0 ? 0 : 15) : Reduce(e[3], 4);
          }
          // For example alpha 15, red 255, green 128 and blue 5 give 15, 15, 8 and 1, packed as
          // 0xFF81.
          Put16(row + 2 * x, (a << 12) | (Reduce(r, 4) << 8) | (Reduce(g, 4) << 4) | Reduce(bl, 4));
        }
        break;
      case gfx::Format::A1R5G5B5:
        // One alpha bit cannot hold a range of alpha, so only the plain index form is drawn here.
        if (form != kTarnelSourceIndex) return;
        for (int x = 0; x < w; ++x) {
          const uint8_t* e = palette + 4 * src[x];
          uint32_t a = src[x] == 0 ? 0 : 1;
          Put16(row + 2 * x, (a << 15) | (Reduce(e[0], 5) << 10) | (Reduce(e[1], 5) << 5) | Reduce(e[2], 5));
        }
        break;
      case gfx::Format::A8:
      case gfx::Format::P8:
        if (form != kTarnelSourceIndex) return;
        // Stores the indexes themselves; the palette must be given but its colours are not used.
        std::memcpy(row, src, static_cast<size_t>(w));
        break;
      default:
        return;
    }
  }
}

// Turns the block's mode into a form that BlitPixels knows. A null palette means 32-bit pixels
// whatever the mode; a mode other than 0, 1 or 2 draws nothing.
void BlitTarnelBlock(gfx::Format format, uint8_t* bits, int pitch, int clipWidth, int clipHeight,
                     const uint8_t* palette, const uint8_t* pixels, int width, int height, int mode) {
  if (!palette) {
    BlitPixels(format, bits, pitch, clipWidth, clipHeight, nullptr, pixels, kTarnelSource32, width, height);
    return;
  }
  if (mode == 0) {
    BlitPixels(format, bits, pitch, clipWidth, clipHeight, palette, pixels, kTarnelSourceIndex, width, height);
  } else if (mode == 1) {
    // Mode 1 has one colour and uses the pixel byte as alpha. The ramp repeats the colour 256
    // times with alpha 0 to 255, so a pixel of 200 gets the colour with alpha 200. Only the first
    // palette entry is read, as such images own just one.
    uint8_t ramp[1024];
    for (int i = 0; i < 256; ++i) {
      std::memcpy(ramp + 4 * i, palette, 3);
      ramp[4 * i + 3] = static_cast<uint8_t>(i);
    }
    BlitPixels(format, bits, pitch, clipWidth, clipHeight, ramp, pixels, kTarnelSourceIndexAlpha, width, height);
  } else if (mode == 2) {
    // Mode 2 joins the two planes into 32-bit pixels. In a 16x16 block the indexes fill bytes 0 to
    // 255 and the alpha of pixel 0 is byte 256. If the temporary buffer cannot be had, the block
    // is left undrawn.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* composed = static_cast<uint8_t*>(HeapAllocCounted(count * 4));
    if (!composed) return;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = palette + 4 * pixels[i];
      composed[4 * i] = e[2];
      composed[4 * i + 1] = e[1];
      composed[4 * i + 2] = e[0];
      composed[4 * i + 3] = pixels[count + i];
    }
    BlitPixels(format, bits, pitch, clipWidth, clipHeight, nullptr, composed, kTarnelSource32, width, height);
    HeapFreeCounted(composed);
  }
}

// The caller must hold the texture locked, otherwise nothing happens. The clip limits are the
// whole texture's size, which suits a lock that starts at its top-left corner.
void BlitPixelsToTexture(const uint8_t* palette, TextureWrapper* texture, const uint8_t* pixels, int form, int width,
                         int height) {
  if (!texture || !texture->locked || !texture->lockedBits) return;
  BlitPixels(texture->desc.format, static_cast<uint8_t*>(texture->lockedBits), texture->lockedPitch,
             texture->desc.width, texture->desc.height, palette, pixels, form, width, height);
}

// Writes from lockedBits without adding a position, so the lock must cover the cell's own
// rectangle, as in BuildTarnelPages. For the same reason the clip size is the block's size, not
// the page's.
void BlitTarnelCell(const uint8_t* palette, TextureWrapper* page, const uint8_t* pixels, int width, int height,
                    int mode) {
  if (!page || !page->locked || !page->lockedBits) return;
  BlitTarnelBlock(page->desc.format, static_cast<uint8_t*>(page->lockedBits), page->lockedPitch, width, height,
                  palette, pixels, width, height, mode);
}

// Gives 0 when there is no Adapter yet, which makes BuildTarnelPages choose 32-bit pages.
int TarnelDisplayIs16Bit() { return Adapter && FormatBitsPerPixel(Adapter->desktopFormat) == 16 ? 1 : 0; }

TextureHandle GetTarnelPage(const TarnelImageSet* set, int page) {
  if (!set || page < 0 || static_cast<unsigned>(page) >= set->pageTextures.count) return nullptr;
  return static_cast<TextureHandle>(set->pageTextures.PointerAt(static_cast<unsigned>(page)));
}

// Rebuilds the page textures from the kept pixels. A given palette replaces the set's own for
// good. A null `pageMask` builds the whole range of pages; with a mask, pages at or past maskSize
// count as not wanted.
int BuildTarnelPages(const uint8_t* palette, TarnelImageSet* set, const uint8_t* pageMask, int maskSize,
                     int keepPixels) {
  if (!set || !set->pixelPool) return 0;
  if (palette) std::memcpy(set->palette, palette, sizeof set->palette);
  FixTarnelPalette(set->palette);

  DynArray& pages = set->pageTextures;
  // Fetches the array's address anew at each use, because Resize may move the storage.
  auto slots = [&pages]() { return static_cast<TextureHandle*>(pages.items); };
  EnterDeviceLock();
  // Old textures are released even for pages the mask leaves out, and their slots cleared so that
  // no freed handle stays behind.
  for (unsigned i = 0; i < pages.count; ++i) {
    if (slots()[i]) FreeTexture(slots()[i]);
    slots()[i] = nullptr;
  }
  bool grown = pages.count >= static_cast<unsigned>(set->pageCount) ||
               host::Succeeded(pages.Resize(static_cast<unsigned>(set->pageCount)));
  LeaveDeviceLock();
  if (!grown) return 0;

  bool sixteen = TarnelDisplayIs16Bit() != 0;
  for (int p = 0; p < set->pageCount; ++p) {
    if (pageMask && (p >= maskSize || pageMask[p] == 0)) continue;
    gfx::Format format = static_cast<uint32_t>(p) < set->firstFullColourPage ? gfx::Format::A1R5G5B5
                         : sixteen                                           ? gfx::Format::A4R4G4B4
                                                                             : gfx::Format::A8R8G8B8;
    // The device lock is taken for one page, and further down for one image, at a time, so another
    // thread waiting for it can get in between.
    EnterDeviceLock();
    gfx::Texture* t = CreateD3DTexture(kTarnelPageSide, kTarnelPageSide, 0, format, gfx::Pool::SystemMem);
    if (t) slots()[p] = WrapTexture(t, kTarnelPageSide, kTarnelPageSide);
    LeaveDeviceLock();
  }

  for (int slot = 0; slot < kTarnelSlotCount; ++slot) {
    TarnelImage* img = GetTarnelImage(set, slot);
    if (!img || img->pixelOffset < 0) continue;
    int type = img->head.pixelType;
    int bpp = TarnelBytesPerPixel(type);
    const uint8_t* own = img->paletteIndex >= 0 ? set->palettePool + static_cast<size_t>(img->paletteIndex) * 4
                                                : nullptr;
    const uint8_t* blockPalette = nullptr;
    int mode = 0;
    switch (type) {
      case kTarnelIndexed:
        blockPalette = set->palette;
        break;
      // The palette stays null, which BlitTarnelBlock takes as the sign of 32-bit pixels.
      case kTarnelDirect:
        break;
      case kTarnelOwnPalette:
        blockPalette = own;
        break;
      case kTarnelOneColour:
        blockPalette = own;
        mode = 1;
        break;
      case kTarnelOwnPaletteAlpha:
        blockPalette = own;
        mode = 2;
        break;
      case kTarnelFilePaletteAlpha:
        blockPalette = set->palette;
        mode = 2;
        break;
      default:
        continue;  // no pixels
    }
    // Types with an own palette always have one once their pixels are kept.
    if (TarnelOwnPaletteEntries(type) > 0 && !own) continue;
    const uint8_t* src = set->pixelPool + img->pixelOffset;
    EnterDeviceLock();
    for (int i = 0; i < img->cellCount; ++i) {
      const TarnelCell& cell = set->cells[img->firstCell + i];
      TarnelBlock b = TarnelCellPlace(set, cell);
      size_t bytes = static_cast<size_t>(b.width) * static_cast<size_t>(b.height) * static_cast<size_t>(bpp);
      TextureWrapper* page = HandleWrapper(GetTarnelPage(set, b.page));
      // Cells marked to skip and cells on a page without a texture are passed over without an
      // error.
      if (cell.skip == 0 && page) {
        gfx::Rect rect{b.x, b.y, b.x + b.width, b.y + b.height};
        if (LockTexture(page, &rect)) {
          BlitTarnelCell(blockPalette, page, src, b.width, b.height, mode);
          UnlockTexture(page);
        }
      }
      // Advances for undrawn cells as well, since the blocks lie one after another in cell order
      // and the next one would otherwise be read from the wrong place.
      src += bytes;
    }
    LeaveDeviceLock();
  }

  // Once the pixels are dropped, another call returns 0 and leaves the existing pages as they are,
  // so keep them if the palette or the mask will change.
  if (!keepPixels) {
    HeapFreeCounted(set->pixelPool);
    set->pixelPool = nullptr;
    set->pixelBytes = 0;
  }
  return 1;
}

// While this is null, GetStageTarnelImage returns null for any number.
TarnelImageSet* StageImageSet = nullptr;

TarnelImage* GetStageTarnelImage(int n) { return GetTarnelImage(StageImageSet, n); }
