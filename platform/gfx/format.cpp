/*
 * Describes how pixel formats lie in memory and converts whole images to and from 0xAARRGGBB
 * words. The two image converters take one of two paths: block-compressed formats go through
 * squish by way of an RGBA byte buffer, and the others go pixel by pixel through DecodePixel and
 * EncodePixel. The size functions serve both paths, and SquishFlags decides which one applies.
 * There is no shared state, so calls on separate buffers do not affect one another.
 */
#include "gfx/format.h"

#include <squish.h>

#include <cstring>
#include <vector>

namespace gfx {

namespace {

// Copies the top bits into the gap left below, so 0 stays 0 and 31 becomes 255; 16 becomes 128 | 4
// = 132.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
// Multiplying by 17 repeats the four bits: 10 becomes 170, or 0xAA.
inline uint32_t Expand4(uint32_t v) { return v * 17u; }
// Rounds to the nearest step of the narrower channel and undoes the Expand functions: 132 with max
// 31 gives (4092 + 127) / 255 = 16.
inline uint32_t Reduce(uint32_t v, uint32_t max) { return (v * max + 127u) / 255u; }

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Zero doubles as the answer "not compressed", which IsCompressedFormat and both image converters
// test for. DXT2 and DXT4 share the block layouts of DXT3 and DXT5; their premultiplied colours
// pass through unchanged.
int SquishFlags(Format f) {
  switch (f) {
    case Format::DXT1:
      return squish::kDxt1;
    case Format::DXT2:
    case Format::DXT3:
      return squish::kDxt3;
    case Format::DXT4:
    case Format::DXT5:
      return squish::kDxt5;
    default:
      return 0;
  }
}

uint32_t Word16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }

uint32_t DecodePixel(Format f, const uint8_t* p) {
  // The second byte is read for two-byte formats alone. For A8 or L8 it belongs to the next pixel,
  // and after the last pixel it would lie outside the image.
  uint32_t w16 = FormatPixelBytes(f) == 2 ? Word16(p) : 0;
  switch (f) {
    case Format::A8R8G8B8:
      return Argb(p[3], p[2], p[1], p[0]);
    case Format::X8R8G8B8:
      return Argb(255, p[2], p[1], p[0]);
    case Format::A8B8G8R8:
      return Argb(p[3], p[0], p[1], p[2]);
    case Format::X8B8G8R8:
      return Argb(255, p[0], p[1], p[2]);
    case Format::R8G8B8:
      return Argb(255, p[2], p[1], p[0]);
    case Format::R5G6B5:
      return Argb(255, Expand5(w16 >> 11), Expand6((w16 >> 5) & 63), Expand5(w16 & 31));
    case Format::X1R5G5B5:
      return Argb(255, Expand5((w16 >> 10) & 31), Expand5((w16 >> 5) & 31), Expand5(w16 & 31));
    case Format::A1R5G5B5:
      // One alpha bit becomes fully opaque or fully transparent.
      return Argb((w16 & 0x8000) ? 255 : 0, Expand5((w16 >> 10) & 31), Expand5((w16 >> 5) & 31), Expand5(w16 & 31));
    case Format::A4R4G4B4:
      return Argb(Expand4(w16 >> 12), Expand4((w16 >> 8) & 15), Expand4((w16 >> 4) & 15), Expand4(w16 & 15));
    case Format::X4R4G4B4:
      return Argb(255, Expand4((w16 >> 8) & 15), Expand4((w16 >> 4) & 15), Expand4(w16 & 15));
    case Format::A8:
      // An alpha-only pixel reads as black with that alpha, the same result the device gets from
      // its texture swizzle.
      return Argb(p[0], 0, 0, 0);
    case Format::L8:
      return Argb(255, p[0], p[0], p[0]);
    case Format::A8L8:
      return Argb(p[1], p[0], p[0], p[0]);
    default:
      return 0;
  }
}

void EncodePixel(Format f, uint32_t c, uint8_t* p) {
  uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  uint32_t w16 = 0;
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      // The unused byte is written as 255, so the pixel is opaque even if it is later read as
      // A8R8G8B8.
      p[3] = static_cast<uint8_t>(f == Format::X8R8G8B8 ? 255 : a);
      return;
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
      p[0] = static_cast<uint8_t>(r);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(b);
      p[3] = static_cast<uint8_t>(f == Format::X8B8G8R8 ? 255 : a);
      return;
    case Format::R8G8B8:
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
      return;
    case Format::A8:
      p[0] = static_cast<uint8_t>(a);
      return;
    case Format::L8:
      // Luminance weights add up to 256, so the shift divides exactly and white stays 255; the
      // added 128 rounds to nearest.
      p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
      return;
    case Format::A8L8:
      p[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
      p[1] = static_cast<uint8_t>(a);
      return;
    case Format::R5G6B5:
      w16 = (Reduce(r, 31) << 11) | (Reduce(g, 63) << 5) | Reduce(b, 31);
      break;
    case Format::X1R5G5B5:
      // The unused top bit is set, which makes the word opaque if it is read as A1R5G5B5.
      w16 = 0x8000 | (Reduce(r, 31) << 10) | (Reduce(g, 31) << 5) | Reduce(b, 31);
      break;
    case Format::A1R5G5B5:
      // One-bit alpha switches at half: 127 becomes transparent and 128 opaque.
      w16 = (a >= 128 ? 0x8000u : 0u) | (Reduce(r, 31) << 10) | (Reduce(g, 31) << 5) | Reduce(b, 31);
      break;
    case Format::A4R4G4B4:
      w16 = (Reduce(a, 15) << 12) | (Reduce(r, 15) << 8) | (Reduce(g, 15) << 4) | Reduce(b, 15);
      break;
    case Format::X4R4G4B4:
      w16 = 0xF000 | (Reduce(r, 15) << 8) | (Reduce(g, 15) << 4) | Reduce(b, 15);
      break;
    default:
      return;
  }
  // The 16-bit formats leave the switch with their word ready and are stored here low byte first,
  // matching Word16.
  p[0] = static_cast<uint8_t>(w16 & 255);
  p[1] = static_cast<uint8_t>(w16 >> 8);
}

}  // namespace

bool IsCompressedFormat(Format f) { return SquishFlags(f) != 0; }

bool IsDepthFormat(Format f) {
  switch (f) {
    case Format::D16:
    case Format::D16_LOCKABLE:
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
    case Format::D32:
    case Format::D15S1:
    case Format::D24FS8:
    case Format::D32F_LOCKABLE:
      return true;
    default:
      return false;
  }
}

int FormatBlockBytes(Format f) {
  if (f == Format::DXT1) return 8;
  return IsCompressedFormat(f) ? 16 : 0;
}

int FormatPixelBytes(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
    case Format::D32:
    case Format::D24S8:
    case Format::D24X8:
      return 4;
    case Format::R8G8B8:
      return 3;
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8L8:
    case Format::D16:
    case Format::D16_LOCKABLE:
      return 2;
    case Format::A8:
    case Format::L8:
      return 1;
    default:
      return 0;
  }
}

bool IsTextureFormat(Format f) {
  if (IsCompressedFormat(f)) return true;
  // Needs a known pixel size as well, so an unknown format is refused.
  return !IsDepthFormat(f) && FormatPixelBytes(f) != 0;
}

bool IsRenderTargetFormat(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
      return true;
    default:
      return false;
  }
}

bool FormatHasAlpha(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::A8B8G8R8:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::A8:
    case Format::A8L8:
    // DXT1 is listed because its blocks can mark single pixels as transparent.
    case Format::DXT1:
    case Format::DXT2:
    case Format::DXT3:
    case Format::DXT4:
    case Format::DXT5:
      return true;
    default:
      return false;
  }
}

int FormatRowPitch(Format f, int width) {
  if (width <= 0) return 0;
  // Partial blocks count as whole ones: a DXT1 row 5 pixels wide takes 2 blocks of 8 bytes, 16 in
  // all.
  if (IsCompressedFormat(f)) return ((width + 3) / 4) * FormatBlockBytes(f);
  return width * FormatPixelBytes(f);
}

int FormatRowCount(Format f, int height) {
  if (height <= 0) return 0;
  // Heights round up the same way, so 5 pixel rows need 2 rows of blocks.
  return IsCompressedFormat(f) ? (height + 3) / 4 : height;
}

size_t FormatImageBytes(Format f, int width, int height) {
  // The size limit keeps the row pitch within an int; at 65536 pixels of 4 bytes it is 262144.
  // Callers can treat 0 as "no image".
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
  return static_cast<size_t>(FormatRowPitch(f, width)) * static_cast<size_t>(FormatRowCount(f, height));
}

bool DecodeToArgb(Format f, const uint8_t* src, int pitch, int width, int height, uint32_t* dst) {
  // An empty image counts as converted, and neither buffer is touched.
  if (width <= 0 || height <= 0) return true;
  if (int flags = SquishFlags(f)) {
    // squish reads whole rows of blocks; copy them out when the pitch is not tight.
    int tight = FormatRowPitch(f, width);
    // Both sizes are in blocks here, so the copy below moves whole block rows and the caller's
    // padding between them is dropped.
    int rows = FormatRowCount(f, height);
    std::vector<uint8_t> blocks;
    const uint8_t* b = src;
    if (pitch != tight) {
      blocks.resize(static_cast<size_t>(tight) * rows);
      for (int r = 0; r < rows; ++r) std::memcpy(&blocks[static_cast<size_t>(r) * tight], src + static_cast<size_t>(r) * pitch, tight);
      b = blocks.data();
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    squish::DecompressImage(rgba.data(), width, height, b, flags);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
      const uint8_t* p = &rgba[i * 4];
      // squish delivers bytes in the order R, G, B, A, so the channels are put back into word
      // order.
      dst[i] = Argb(p[3], p[0], p[1], p[2]);
    }
    return true;
  }
  int bpp = FormatPixelBytes(f);
  // Depth formats may have a pixel size but hold no colour, so they are refused along with unknown
  // formats.
  if (bpp == 0 || IsDepthFormat(f)) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = src + static_cast<size_t>(y) * pitch;
    uint32_t* out = dst + static_cast<size_t>(y) * width;
    if (f == Format::A8R8G8B8) {
      // A little-endian ARGB word has the same bytes as an A8R8G8B8 pixel, so the row is copied
      // without conversion.
      std::memcpy(out, row, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int x = 0; x < width; ++x) out[x] = DecodePixel(f, row + static_cast<size_t>(x) * bpp);
  }
  return true;
}

bool EncodeFromArgb(Format f, const uint32_t* src, int width, int height, uint8_t* dst, int pitch) {
  if (width <= 0 || height <= 0) return true;
  if (int flags = SquishFlags(f)) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
      uint32_t c = src[i];
      // Words are split into the R, G, B, A byte order squish expects, the mirror of the unpacking
      // in DecodeToArgb.
      rgba[i * 4 + 0] = static_cast<uint8_t>(c >> 16);
      rgba[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
      rgba[i * 4 + 2] = static_cast<uint8_t>(c);
      rgba[i * 4 + 3] = static_cast<uint8_t>(c >> 24);
    }
    int tight = FormatRowPitch(f, width);
    int rows = FormatRowCount(f, height);
    std::vector<uint8_t> blocks(static_cast<size_t>(tight) * rows);
    squish::CompressImage(rgba.data(), width, height, blocks.data(), flags);
    // squish writes tight block rows, so they are spread out to the caller's pitch one at a time;
    // bytes between rows are left alone.
    for (int r = 0; r < rows; ++r) std::memcpy(dst + static_cast<size_t>(r) * pitch, &blocks[static_cast<size_t>(r) * tight], tight);
    return true;
  }
  int bpp = FormatPixelBytes(f);
  if (bpp == 0 || IsDepthFormat(f)) return false;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dst + static_cast<size_t>(y) * pitch;
    const uint32_t* in = src + static_cast<size_t>(y) * width;
    if (f == Format::A8R8G8B8) {
      std::memcpy(row, in, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int x = 0; x < width; ++x) EncodePixel(f, in[x], row + static_cast<size_t>(x) * bpp);
  }
  return true;
}

}  // namespace gfx
