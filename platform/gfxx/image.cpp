/*
 * Reads BMP, PNG and DDS images from memory, converts pixels between formats, and writes BMP or
 * PNG. A load first goes through GetImageInfoFromMemory, which picks the type by signature and
 * checks the headers; only then does a decoder run, and its result is brought to the wanted
 * format. CopySurface passes each pixel through one ARGB value, made by ReadPixel and stored by
 * WritePixel, and both encoders take their pixels from ReadPixel too, so a new pixel format needs
 * a case in each of the two. Failure is reported by the return value alone.
 */
#include "gfxx/image.h"

#include <cstring>

#include "gfx/format.h"
#include "gfxx/image_codecs.h"
#include "gfxx/image_dds.h"
#include "host/files.h"

namespace gfxx {
namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The caller
// must know that the bytes are there.
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

// n-bit channel value to 8 bits and back, rounding to the nearest step.
inline uint32_t Expand(uint32_t v, uint32_t max) { return (v * 255 + max / 2) / max; }
// Adding about half the divisor does the rounding. A 5-bit 16 expands to (16 * 255 + 15) / 31 =
// 132, and 132 reduces to (132 * 31 + 127) / 255 = 16 again.
inline uint32_t Reduce(uint32_t v, uint32_t max) { return (v * max + 127) / 255; }

// One pixel as 0xAARRGGBB.
uint32_t ReadPixel(Format f, const uint8_t* p) {
  switch (f) {
    case Format::A8R8G8B8:
      return Le32(p);
    case Format::X8R8G8B8:
      return Le32(p) | 0xFF000000u;
    case Format::R8G8B8:
      return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    case Format::R5G6B5: {
      uint32_t v = Le16(p);
      return 0xFF000000u | (Expand(v >> 11, 31) << 16) | (Expand((v >> 5) & 63, 63) << 8) | Expand(v & 31, 31);
    }
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
      uint32_t v = Le16(p);
      // The X format's top bit carries no meaning and is ignored; the A format's single bit
      // becomes 0 or 255.
      uint32_t a = f == Format::X1R5G5B5 || (v & 0x8000) ? 0xFFu : 0u;
      return (a << 24) | (Expand((v >> 10) & 31, 31) << 16) | (Expand((v >> 5) & 31, 31) << 8) | Expand(v & 31, 31);
    }
    case Format::A4R4G4B4: {
      uint32_t v = Le16(p);
      return (Expand(v >> 12, 15) << 24) | (Expand((v >> 8) & 15, 15) << 16) | (Expand((v >> 4) & 15, 15) << 8) |
             Expand(v & 15, 15);
    }
    case Format::A8:
      return static_cast<uint32_t>(p[0]) << 24;
    case Format::L8:
      // The multiplication copies the grey into all three channels: 0x80 gives 0x808080.
      return 0xFF000000u | (static_cast<uint32_t>(p[0]) * 0x010101u);
    case Format::A8L8:
      return (static_cast<uint32_t>(p[1]) << 24) | (static_cast<uint32_t>(p[0]) * 0x010101u);
    // A format without a case, P8 for example, reads as transparent black.
    default:
      return 0;
  }
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WritePixel(Format f, uint8_t* p, uint32_t argb) {
  uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: {
      uint32_t v = f == Format::X8R8G8B8 ? (argb | 0xFF000000u) : argb;
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      p[3] = static_cast<uint8_t>(v >> 24);
      break;
    }
    case Format::R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      break;
    case Format::R5G6B5:
      Put16(p, (Reduce(r, 31) << 11) | (Reduce(g, 63) << 5) | Reduce(b, 31));
      break;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: {
      // With one bit of alpha, 128 and above become opaque and 127 and below transparent. The X
      // format sets the bit whatever the alpha.
      uint32_t top = f == Format::X1R5G5B5 || a >= 128 ? 0x8000u : 0u;
      Put16(p, top | (Reduce(r, 31) << 10) | (Reduce(g, 31) << 5) | Reduce(b, 31));
      break;
    }
    case Format::A4R4G4B4:
      Put16(p, (Reduce(a, 15) << 12) | (Reduce(r, 15) << 8) | (Reduce(g, 15) << 4) | Reduce(b, 15));
      break;
    case Format::A8:
      p[0] = static_cast<uint8_t>(a);
      break;
    case Format::L8:
      // The luma weights add up to 256, so the shift divides by their sum and white stays white:
      // (255 * 256 + 128) >> 8 = 255.
      p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
      break;
    case Format::A8L8:
      p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
      p[1] = static_cast<uint8_t>(a);
      break;
    default:
      break;
  }
}

// Guards the pixel loops of CopySurface and the savers. The pitch may exceed the row's bytes, for
// padding, but may not be shorter or negative. The length of the buffer is not known here, so the
// caller answers for it.
bool ValidSurface(const Surface& s) {
  int bpp = BytesPerPixel(s.format);
  return bpp > 0 && s.bits && s.width > 0 && s.height > 0 && s.pitch >= s.width * bpp;
}

// --- BMP headers ---

struct BmpHeader {
  int width = 0;
  int height = 0;  // positive; rows may be stored top-down
  int bits = 0;
  // Stays 0 (plain RGB) for the 12-byte header, which has no such field.
  uint32_t compression = 0;
  // Counted from the start of the file.
  uint32_t pixelOffset = 0;
  uint32_t masks[4] = {};  // r g b a, when the file gives them
  Format format = Format::Unknown;
};

constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpBitFields = 3;

// Reads the 14-byte file header and the info header behind it, whose own length field selects the
// layout: 12 bytes with 16-bit sides, or 40 and more with 32-bit sides. Whether the rows exist is
// left to BmpPixelsPresent. After a false return h may be partly filled.
bool ParseBmpHeader(const uint8_t* p, size_t size, BmpHeader* h) {
  // 26 bytes are the file header plus the smallest info header, which covers each read of the
  // 12-byte branch.
  if (size < 26 || p[0] != 'B' || p[1] != 'M') return false;
  h->pixelOffset = Le32(p + 10);
  uint32_t hsz = Le32(p + 14);
  if (hsz == 12) {
    h->width = static_cast<int>(Le16(p + 18));
    h->height = static_cast<int>(Le16(p + 20));
    h->bits = static_cast<int>(Le16(p + 24));
  } else if (hsz >= 40 && size >= 14 + 40) {
    int32_t w = static_cast<int32_t>(Le32(p + 18));
    int32_t ht = static_cast<int32_t>(Le32(p + 22));
    h->width = w;
    // A negative height marks rows stored top-down, and only its size is kept. INT32_MIN has no
    // positive counterpart in 32 bits, so it becomes 0 and fails the range check below.
    h->height = ht == INT32_MIN ? 0 : (ht < 0 ? -ht : ht);
    h->bits = static_cast<int>(Le16(p + 28));
    h->compression = Le32(p + 30);
    if (h->compression == kBmpBitFields) {
      // The masks follow a 40-byte header, or sit inside a longer one.
      if (size < 14 + 40 + 12) return false;
      for (int i = 0; i < 3; ++i) h->masks[i] = Le32(p + 54 + 4 * i);
      // The alpha mask follows the other three at 54 + 12 = 66, but only a header of 56 bytes or
      // more contains it. After a 40-byte header those bytes already belong to what follows the
      // masks.
      if (hsz >= 56 && size >= 14 + 56) h->masks[3] = Le32(p + 66);
    } else if (hsz >= 108 && size >= 14 + 56) {
      // A long header has an alpha mask even without bit fields, and the mask decides between the
      // A and X formats below.
      h->masks[3] = Le32(p + 66);
    }
  } else {
    return false;
  }
  if (h->width <= 0 || h->height <= 0 || h->width > kMaxImageSide || h->height > kMaxImageSide) return false;
  if (h->compression != kBmpRgb && h->compression != kBmpBitFields) return false;
  switch (h->bits) {
    case 1:
    case 4:
    case 8:
      h->format = Format::P8;
      break;
    case 24:
      h->format = Format::R8G8B8;
      break;
    case 32:
      h->format = h->masks[3] ? Format::A8R8G8B8 : Format::X8R8G8B8;
      break;
    case 16:
      // Plain 16-bit files with a 40-byte header have all masks zero, so they drop through both
      // tests to X1R5G5B5.
      if (h->compression == kBmpBitFields && h->masks[0] == 0xF800 && h->masks[1] == 0x07E0) {
        h->format = Format::R5G6B5;
      } else if (h->masks[0] == 0x0F00 && h->masks[3] == 0xF000) {
        h->format = Format::A4R4G4B4;
      } else {
        h->format = h->masks[3] == 0x8000 ? Format::A1R5G5B5 : Format::X1R5G5B5;
      }
      break;
    default:
      return false;
  }
  return true;
}

// The pixel rows must all be in the file.
bool BmpPixelsPresent(const BmpHeader& h, size_t size) {
  // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes. The 64-bit arithmetic keeps a large offset or image from wrapping round to a small sum
  // that would pass.
  uint64_t row = ((static_cast<uint64_t>(h.width) * h.bits + 31) / 32) * 4;
  uint64_t need = static_cast<uint64_t>(h.pixelOffset) + row * static_cast<uint64_t>(h.height);
  return h.pixelOffset >= 26 && need <= size;
}

bool IsPng(const uint8_t* p, size_t size) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(p, kSig, 8) == 0;
}

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Every chunk up to the end chunk lies inside the data, so no chunk length read
// from the file can make the decoder reserve more than the file holds.
bool PngChunksIntact(const uint8_t* p, size_t size) {
  size_t at = 8;
  // The subtraction cannot wrap: the caller has checked the 8 signature bytes through IsPng, and
  // at only advances by chunks found to fit. The 12 bytes are a chunk's length, type and checksum.
  while (size - at >= 12) {
    uint32_t length = Be32(p + at);
    if (length > size - at - 12) return false;
    bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
    at += 12 + static_cast<size_t>(length);
    if (end) return true;
  }
  // Data that runs out before an end chunk is refused, even when each chunk seen was whole.
  return false;
}

// Converts an RGBA byte image from the codecs into `out`.
bool FromRgba(const uint8_t* rgba, int w, int h, bool keepAlpha, Format format, Image* out) {
  Image argb;
  if (!argb.Allocate(Format::A8R8G8B8, w, h)) return false;
  const uint8_t* s = rgba;
  uint8_t* d = argb.pixels.data();
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i, s += 4, d += 4) {
    // Red and blue change places, because A8R8G8B8 lies in memory as B, G, R, A.
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    d[3] = keepAlpha ? s[3] : 0xFF;
  }
  if (format == Format::A8R8G8B8) {
    *out = std::move(argb);
    return true;
  }
  // Converting into a separate image means that a failure leaves out untouched.
  Image conv;
  if (!conv.Allocate(format, w, h) || !CopySurface(argb.View(), conv.View())) return false;
  *out = std::move(conv);
  return true;
}

void PutLe16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(static_cast<uint8_t>(x));
  v->push_back(static_cast<uint8_t>(x >> 8));
}
void PutLe32(std::vector<uint8_t>* v, uint32_t x) {
  PutLe16(v, x & 0xFFFF);
  PutLe16(v, x >> 16);
}

// Expects a surface that passed ValidSurface. The headers go out in file order, so the sequence of
// Put calls is the layout itself.
bool EncodeBmp(const Surface& src, std::vector<uint8_t>* out) {
  // Formats with alpha are written as 32 bits with an alpha mask (a 108-byte header),
  // so the alpha reads back; the others as 24 bits.
  bool alpha = HasAlpha(src.format);
  int bpp = alpha ? 4 : 3;
  uint32_t infoBytes = alpha ? 108 : 40;
  uint32_t offset = 14 + infoBytes;
  // Rounds up to a multiple of four: 3 pixels of 3 bytes are 9 bytes, stored as 12.
  size_t row = (static_cast<size_t>(src.width) * bpp + 3) & ~static_cast<size_t>(3);
  size_t pixels = row * src.height;
  out->clear();
  out->reserve(offset + pixels);
  out->push_back('B');
  out->push_back('M');
  PutLe32(out, static_cast<uint32_t>(offset + pixels));
  PutLe32(out, 0);
  PutLe32(out, offset);
  PutLe32(out, infoBytes);
  PutLe32(out, static_cast<uint32_t>(src.width));
  PutLe32(out, static_cast<uint32_t>(src.height));
  PutLe16(out, 1);
  PutLe16(out, static_cast<uint32_t>(bpp * 8));
  PutLe32(out, alpha ? kBmpBitFields : kBmpRgb);
  PutLe32(out, static_cast<uint32_t>(pixels));
  // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);
  if (alpha) {
    // The order is red, green, blue, alpha, which puts the alpha mask at offset 66, where
    // ParseBmpHeader looks for it.
    PutLe32(out, 0x00FF0000);
    PutLe32(out, 0x0000FF00);
    PutLe32(out, 0x000000FF);
    PutLe32(out, 0xFF000000u);
    PutLe32(out, 0x73524742);  // colour space: sRGB
    // These 48 bytes complete the header: 40 + 16 for the masks + 4 for the colour space + 48 =
    // 108.
    for (int i = 0; i < 12; ++i) PutLe32(out, 0);  // end points and gamma, unused for sRGB
  }
  int spp = BytesPerPixel(src.format);
  // The height was written as positive, which means the bottom row comes first.
  for (int y = src.height - 1; y >= 0; --y) {
    const uint8_t* s = src.bits + static_cast<size_t>(y) * src.pitch;
    size_t start = out->size();
    for (int x = 0; x < src.width; ++x) {
      uint32_t v = ReadPixel(src.format, s + x * spp);
      out->push_back(static_cast<uint8_t>(v));
      out->push_back(static_cast<uint8_t>(v >> 8));
      out->push_back(static_cast<uint8_t>(v >> 16));
      if (alpha) out->push_back(static_cast<uint8_t>(v >> 24));
    }
    while (out->size() - start < row) out->push_back(0);
  }
  return true;
}

}  // namespace

int BytesPerPixel(Format f) { return gfx::FormatPixelBytes(f); }

bool HasAlpha(Format f) { return gfx::FormatHasAlpha(f); }

// Used when the caller names no format. The 16-bit and 32-bit colour formats and A8 stay as they
// are, grey with alpha and the DXT formats widen to A8R8G8B8, and the rest, such as R8G8B8, L8 and
// P8, become X8R8G8B8.
Format TextureFormatForFile(Format fileFormat) {
  switch (fileFormat) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::A8:
      return fileFormat;
    case Format::A8L8:
    case Format::DXT1:
    case Format::DXT3:
    case Format::DXT5:
      return Format::A8R8G8B8;
    default:
      return Format::X8R8G8B8;
  }
}

// All checks come before the first assignment, so a refused call leaves the image as it was. Rows
// are packed without padding and start out zeroed.
bool Image::Allocate(Format f, int w, int h) {
  int bpp = BytesPerPixel(f);
  if (bpp == 0 || w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
  format = f;
  width = w;
  height = h;
  pitch = w * bpp;
  pixels.assign(static_cast<size_t>(pitch) * h, 0);
  return true;
}

// The surface borrows the pixel buffer, so it must not be used after the image is allocated again
// or destroyed.
Surface Image::View() {
  Surface s;
  s.format = format;
  s.width = width;
  s.height = height;
  s.pitch = pitch;
  s.bits = pixels.empty() ? nullptr : pixels.data();
  return s;
}

// Returns the size stated at offset 2, or 0 when the signature is missing or the stated size
// exceeds what is available.
size_t BmpFileSizeFromHeader(const void* data, size_t available) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || available < 6 || p[0] != 'B' || p[1] != 'M') return 0;
  size_t size = Le32(p + 2);
  return size <= available ? size : 0;
}

// The first matching signature decides: data that fails the checks of its own type is refused, not
// tried as another. info must not be null and is written only on success.
bool GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size == 0) return false;
  if (IsDdsFile(p, size)) {
    DdsLayout layout;
    if (!ReadDdsLayout(p, size, &layout)) return false;
    *info = layout.info;
    return true;
  }
  if (size >= 2 && p[0] == 'B' && p[1] == 'M') {
    BmpHeader h;
    if (!ParseBmpHeader(p, size, &h) || !BmpPixelsPresent(h, size)) return false;
    info->width = h.width;
    info->height = h.height;
    info->format = h.format;
    info->fileType = FileType::Bmp;
    info->mipLevels = 1;
    return true;
  }
  if (IsPng(p, size)) {
    int w = 0, h = 0, comp = 0;
    // The chunk walk has to run first, so that PngInfo sees only data whose chunk lengths fit.
    if (!PngChunksIntact(p, size) || !PngInfo(p, size, &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    info->width = w;
    info->height = h;
    // The component count stands for RGBA, RGB, grey with alpha, or grey. LoadImageFromMemory
    // later asks this format whether the decoded alpha is to be kept.
    info->format = comp == 4 ? Format::A8R8G8B8 : comp == 3 ? Format::R8G8B8 : comp == 2 ? Format::A8L8 : Format::L8;
    info->fileType = FileType::Png;
    info->mipLevels = 1;
    return true;
  }
  return false;
}

// info receives the format stored in the file, not the one converted to, and out and info are both
// left alone on failure.
bool LoadImageFromMemory(const void* data, size_t size, Format format, Image* out, ImageInfo* info) {
  ImageInfo inf;
  if (!GetImageInfoFromMemory(data, size, &inf)) return false;
  if (format == Format::Unknown) format = TextureFormatForFile(inf.format);
  if (BytesPerPixel(format) == 0) return false;
  if (inf.fileType == FileType::Dds) {
    Image decoded;
    if (!DecodeDds(data, size, &decoded, nullptr)) return false;
    if (decoded.format == format) {
      *out = std::move(decoded);
    } else {
      Image conv;
      if (!conv.Allocate(format, decoded.width, decoded.height) || !CopySurface(decoded.View(), conv.View())) {
        return false;
      }
      *out = std::move(conv);
    }
  } else {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!DecodeRgba(static_cast<const uint8_t*>(data), size, &rgba, &w, &h)) return false;
    // The side limits were checked on the header's size, so they hold for the decoded pixels only
    // if both sizes agree.
    if (w != inf.width || h != inf.height) return false;
    // The file's format, not the target's, decides about alpha: a 32-bit BMP without an alpha mask
    // loads as opaque even into A8R8G8B8.
    if (!FromRgba(rgba.data(), w, h, HasAlpha(inf.format), format, out)) return false;
  }
  if (info) *info = inf;
  return true;
}

// Copies from the top-left corner without scaling. A larger source is cropped; in a larger
// destination the pixels beyond the source are written from the value 0, so a 4x4 source in an 8x8
// target leaves 48 of them black, and transparent where the format has alpha.
bool CopySurface(const Surface& src, const Surface& dst) {
  if (!ValidSurface(src) || !ValidSurface(dst)) return false;
  int sb = BytesPerPixel(src.format), db = BytesPerPixel(dst.format);
  for (int y = 0; y < dst.height; ++y) {
    uint8_t* d = dst.bits + static_cast<size_t>(y) * dst.pitch;
    const uint8_t* s = y < src.height ? src.bits + static_cast<size_t>(y) * src.pitch : nullptr;
    for (int x = 0; x < dst.width; ++x) {
      uint32_t v = s && x < src.width ? ReadPixel(src.format, s + x * sb) : 0;
      WritePixel(dst.format, d + x * db, v);
    }
  }
  return true;
}

// BMP has its own encoder; for PNG the pixels are first repacked as R, G, B and, with alpha, A
// bytes, top row first and without row padding.
bool SaveImageToMemory(FileType type, const Surface& src, std::vector<uint8_t>* out) {
  if (!ValidSurface(src)) return false;
  if (type == FileType::Bmp) return EncodeBmp(src, out);
  if (type != FileType::Png) return false;
  bool alpha = HasAlpha(src.format);
  int comp = alpha ? 4 : 3;
  std::vector<uint8_t> rgba(static_cast<size_t>(src.width) * src.height * comp);
  int spp = BytesPerPixel(src.format);
  uint8_t* d = rgba.data();
  for (int y = 0; y < src.height; ++y) {
    const uint8_t* s = src.bits + static_cast<size_t>(y) * src.pitch;
    for (int x = 0; x < src.width; ++x) {
      uint32_t v = ReadPixel(src.format, s + x * spp);
      *d++ = static_cast<uint8_t>(v >> 16);
      *d++ = static_cast<uint8_t>(v >> 8);
      *d++ = static_cast<uint8_t>(v);
      // This condition must match the choice of comp above, since the buffer holds exactly comp
      // bytes for each pixel.
      if (alpha) *d++ = static_cast<uint8_t>(v >> 24);
    }
  }
  return EncodePng(rgba.data(), src.width, src.height, comp, out);
}

// The image is encoded completely in memory first, so a surface that is refused or fails to encode
// never touches the file at path.
bool SaveImageToFile(std::string_view path, FileType type, const Surface& src) {
  std::vector<uint8_t> bytes;
  if (!SaveImageToMemory(type, src, &bytes)) return false;
  return host::WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace gfxx
