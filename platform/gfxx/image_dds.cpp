/*
 * Reads the header of a DDS file in memory and turns its first mip level into an Image.
 * ReadDdsLayout does the checking: it maps the pixel-format block to a Format and proves that
 * level 0 fits in the buffer. DecodeDds calls it first and relies on those checks, since neither
 * of its two copy paths looks at the buffer size again. Block formats are decompressed to
 * A8R8G8B8, while the others are copied row by row in their own format.
 */
#include "gfxx/image_dds.h"

#include <squish.h>

#include <cstring>
#include <utility>

namespace gfxx {
namespace {

// Offsets inside the 128 bytes that open the file (the magic and the header).
constexpr size_t kHeaderBytes = 128;
constexpr size_t kOffHeaderSize = 4;
constexpr size_t kOffHeight = 12;
constexpr size_t kOffWidth = 16;
constexpr size_t kOffMipCount = 28;
constexpr size_t kOffPixelFormat = 76;  // 32 bytes: size, flags, fourcc, bits, masks r g b a

constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlphaOnly = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One uncompressed layout: the bit count and channel masks must all be equal to the file's for the
// row to match. A file with its channels in another order matches no row and is refused.
struct MaskFormat {
  uint32_t bits, r, g, b, a;
  Format format;
};

constexpr MaskFormat kMaskFormats[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, Format::A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, Format::X8R8G8B8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, Format::R8G8B8},
    {16, 0xF800, 0x07E0, 0x001F, 0, Format::R5G6B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, Format::A1R5G5B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0, Format::X1R5G5B5},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, Format::A4R4G4B4},
};

Format FormatFromPixelFormat(const uint8_t* pf) {
  uint32_t flags = Le32(pf + 4);
  // A four-character code takes precedence, so the bit count and masks are not looked at when this
  // flag is set. The comparisons need the Format values of the DXT formats to equal the codes as
  // read little-endian.
  if (flags & kPfFourCC) {
    uint32_t cc = Le32(pf + 8);
    if (cc == static_cast<uint32_t>(Format::DXT1)) return Format::DXT1;
    if (cc == static_cast<uint32_t>(Format::DXT3)) return Format::DXT3;
    if (cc == static_cast<uint32_t>(Format::DXT5)) return Format::DXT5;
    return Format::Unknown;
  }
  uint32_t bits = Le32(pf + 12);
  uint32_t r = Le32(pf + 16), g = Le32(pf + 20), b = Le32(pf + 24), a = Le32(pf + 28);
  if ((flags & kPfAlphaOnly) && !(flags & (kPfRgb | kPfLuminance))) {
    return bits == 8 && a == 0xFF ? Format::A8 : Format::Unknown;
  }
  // Without the alpha flag the alpha mask is ignored. A 32-bit file with mask 0xFF000000 but no
  // flag thus matches X8R8G8B8 instead of A8R8G8B8.
  if (!(flags & kPfAlphaPixels)) a = 0;
  if (flags & kPfLuminance) {
    if (bits == 8 && r == 0xFF) return Format::L8;
    if (bits == 16 && r == 0xFF && a == 0xFF00) return Format::A8L8;
    return Format::Unknown;
  }
  if (flags & kPfRgb) {
    for (const MaskFormat& m : kMaskFormats) {
      if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
    }
  }
  return Format::Unknown;
}

size_t BlockBytes(Format f) { return f == Format::DXT1 ? 8 : 16; }
bool IsBlockFormat(Format f) { return f == Format::DXT1 || f == Format::DXT3 || f == Format::DXT5; }

}  // namespace

bool IsDdsFile(const void* data, size_t size) {
  return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

bool ReadDdsLayout(const void* data, size_t size, DdsLayout* layout) {
  if (!IsDdsFile(data, size) || size < kHeaderBytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (Le32(p + kOffHeaderSize) != 124) return false;
  uint32_t height = Le32(p + kOffHeight), width = Le32(p + kOffWidth);
  // The side limit also keeps the size arithmetic below in range: 16384 x 16384 at 4 bytes a pixel
  // is 2^30 bytes, which fits even a 32-bit size_t.
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  Format f = FormatFromPixelFormat(p + kOffPixelFormat);
  if (f == Format::Unknown) return false;
  size_t bytes;
  if (IsBlockFormat(f)) {
    // Blocks cover 4x4 pixels and partial ones are stored whole. A 5x5 DXT1 image takes 2 x 2
    // blocks of 8 bytes, 32 in all.
    bytes = static_cast<size_t>((width + 3) / 4) * ((height + 3) / 4) * BlockBytes(f);
  } else {
    bytes = static_cast<size_t>(width) * height * BytesPerPixel(f);
  }
  // The subtraction cannot wrap, because sizes under 128 bytes were refused at the top.
  if (bytes > size - kHeaderBytes) return false;
  uint32_t mips = Le32(p + kOffMipCount);
  layout->info.width = static_cast<int>(width);
  layout->info.height = static_cast<int>(height);
  layout->info.format = f;
  layout->info.fileType = FileType::Dds;
  // A count of 0 means just the one level; large counts are capped at 32 so the cast to int stays
  // positive.
  layout->info.mipLevels = mips == 0 ? 1 : static_cast<int>(mips > 32 ? 32 : mips);
  layout->dataOffset = kHeaderBytes;
  layout->levelBytes = bytes;
  return true;
}

bool DecodeDds(const void* data, size_t size, Image* out, ImageInfo* info) {
  DdsLayout layout;
  if (!ReadDdsLayout(data, size, &layout)) return false;
  const uint8_t* src = static_cast<const uint8_t*>(data) + layout.dataOffset;
  int w = layout.info.width, h = layout.info.height;
  Format f = layout.info.format;
  if (IsBlockFormat(f)) {
    int flags = f == Format::DXT1 ? squish::kDxt1 : f == Format::DXT3 ? squish::kDxt3 : squish::kDxt5;
    if (!out->Allocate(Format::A8R8G8B8, w, h)) return false;
    // The decoder writes R, G, B, A bytes; surfaces keep B, G, R, A.
    squish::DecompressImage(out->pixels.data(), w, h, out->pitch, src, flags);
    for (size_t i = 0; i + 3 < out->pixels.size(); i += 4) std::swap(out->pixels[i], out->pixels[i + 2]);
  } else {
    if (!out->Allocate(f, w, h)) return false;
    // File rows are taken as tightly packed: a 24-bit row 5 pixels wide is 15 bytes, with no
    // padding before the next.
    size_t row = static_cast<size_t>(w) * BytesPerPixel(f);
    for (int y = 0; y < h; ++y) std::memcpy(out->Row(y), src + row * y, row);
  }
  if (info) *info = layout.info;
  return true;
}

}  // namespace gfxx
