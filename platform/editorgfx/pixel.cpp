// Pixel formats and the conversion of one pixel to and from 0xAARRGGBB.
#include <bit>
#include <cstring>

#include "editorgfx/internal.h"

namespace edgfx {

// Formats with the same colour layout but a different alpha mask, such as FormatArgb8888 and
// FormatXrgb8888, compare unequal.
bool operator==(const PixelFormat& a, const PixelFormat& b) {
  return a.flags == b.flags && a.bitCount == b.bitCount && a.redMask == b.redMask &&
         a.greenMask == b.greenMask && a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

namespace {
PixelFormat Rgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  PixelFormat f;
  // The alpha flag follows the mask, so a format built here claims alpha exactly when it has alpha
  // bits.
  f.flags = kPfRgb | (a ? static_cast<uint32_t>(kPfAlphaPixels) : 0u);
  f.bitCount = bits;
  f.redMask = r;
  f.greenMask = g;
  f.blueMask = b;
  f.alphaMask = a;
  return f;
}

// Scales one masked field to 0..255, rounding to nearest. With mask 0x001F and field 16, max is 31
// and (16 * 255 + 15) / 31 gives 132. A zero mask must return early: it would make max zero and
// the division invalid.
uint32_t Extract(uint32_t value, uint32_t mask) {
  if (!mask) return 0;
  uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  uint32_t max = mask >> shift;
  uint32_t c = (value & mask) >> shift;
  return (c * 255 + max / 2) / max;
}

// The reverse of Extract, also rounded: 132 into mask 0x001F gives (132 * 31 + 127) / 255 = 16, so
// a five-bit value survives the round trip. A missing channel adds no bits.
uint32_t Insert(uint32_t c8, uint32_t mask) {
  if (!mask) return 0;
  uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  uint32_t max = mask >> shift;
  return (((c8 * max + 127) / 255) << shift) & mask;
}
}  // namespace

PixelFormat FormatArgb8888() { return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u); }
PixelFormat FormatXrgb8888() { return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0); }
PixelFormat FormatRgb888() { return Rgb(24, 0xFF0000, 0xFF00, 0xFF, 0); }
PixelFormat FormatR5G6B5() { return Rgb(16, 0xF800, 0x07E0, 0x001F, 0); }
PixelFormat FormatX1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0); }
PixelFormat FormatA1R5G5B5() { return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }
PixelFormat FormatA4R4G4B4() { return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000); }
PixelFormat FormatPalette8() {
  PixelFormat f;
  f.flags = kPfPaletteIndexed8 | kPfRgb;
  f.bitCount = 8;
  return f;
}
PixelFormat FormatDepth(uint32_t bits) {
  PixelFormat f;
  f.flags = kPfZBuffer;
  f.bitCount = bits;
  // A 32-bit depth needs its own case because shifting a 32-bit value by 32 is undefined; 16 gives
  // 0xFFFF.
  f.redMask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return f;
}

int BytesPerPixel(const PixelFormat& format) {
  switch (format.bitCount) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

PixelFormat ModeFormat(int bitDepth) {
  switch (bitDepth) {
    case 16: return FormatR5G6B5();
    case 24: return FormatRgb888();
    case 8: return FormatPalette8();
    default: return FormatXrgb8888();
  }
}

uint32_t DecodePixel(const PixelFormat& format, const uint8_t* pixel) {
  // Palette indices and depths carry no colour of their own here, so they read as opaque black.
  if (format.flags & (kPfPaletteIndexed8 | kPfZBuffer)) return 0xFF000000u;
  int bytes = BytesPerPixel(format);
  uint32_t v = 0;
  // Bytes are joined lowest first, whatever the host's byte order; EncodePixel writes them in the
  // same order. An unsupported bit count has zero bytes and touches no memory.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(pixel[i]) << (8 * i);
  uint32_t a = format.alphaMask ? Extract(v, format.alphaMask) : 255;
  return (a << 24) | (Extract(v, format.redMask) << 16) | (Extract(v, format.greenMask) << 8) |
         Extract(v, format.blueMask);
}

void EncodePixel(const PixelFormat& format, uint32_t argb, uint8_t* pixel) {
  int bytes = BytesPerPixel(format);
  if (format.flags & (kPfPaletteIndexed8 | kPfZBuffer)) {
    std::memset(pixel, 0, static_cast<size_t>(bytes));
    return;
  }
  uint32_t v = Insert(argb >> 24, format.alphaMask) | Insert((argb >> 16) & 0xFF, format.redMask) |
               Insert((argb >> 8) & 0xFF, format.greenMask) | Insert(argb & 0xFF, format.blueMask);
  for (int i = 0; i < bytes; ++i) pixel[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace edgfx
