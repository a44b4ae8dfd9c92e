/*
 * Makes test pictures and encodes a Picture as BMP, PNG or DDS bytes in memory. The BMP and DDS
 * writers assemble headers and pixels by hand with the little-endian helpers; PNG goes through
 * libpng and the DXT kinds through squish. In both hand-written formats the header's bit layout
 * and the pixel loop must agree, so a new kind needs a change in both places.
 */
#include "formats/image_writer.h"

#include <png.h>
#include <squish.h>

#include <cstring>
#include <map>

namespace testsupport {
namespace {

void Le16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(static_cast<uint8_t>(x));
  v->push_back(static_cast<uint8_t>(x >> 8));
}
void Le32(std::vector<uint8_t>* v, uint32_t x) {
  Le16(v, x & 0xFFFF);
  Le16(v, x >> 16);
}
void SetLe32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) (*v)[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// These keep a channel's top bits, so 255 becomes 31, 63 or 15 and fits its field without masking.
uint32_t To5(uint8_t v) { return v >> 3; }
uint32_t To6(uint8_t v) { return v >> 2; }
uint32_t To4(uint8_t v) { return v >> 4; }

}  // namespace

Picture PatternPicture(int w, int h, uint32_t seed, bool randomAlpha) {
  Picture p(w, h);
  // The multiplier is odd, so different seeds give different starting states, and the same seed
  // repeats the same picture.
  uint32_t s = seed * 2654435761u + 1;
  for (auto& px : p.pixels) {
    // The state moves once per pixel whether or not alpha is random, so that switch leaves the
    // colours alone. Seed 0 starts at 1 and steps to 0x41C6AEA6, making the first pixel 0x41,
    // 0xC6, 0xAE.
    s = s * 1103515245u + 12345u;
    px.r = static_cast<uint8_t>(s >> 24);
    px.g = static_cast<uint8_t>(s >> 16);
    px.b = static_cast<uint8_t>(s >> 8);
    px.a = randomAlpha ? static_cast<uint8_t>(s) : 255;
  }
  return p;
}

std::vector<uint8_t> WriteBmp(const Picture& p, BmpKind kind, bool topDown, int64_t sizeField) {
  int bits = kind == BmpKind::Rgb24 ? 24 : kind == BmpKind::Rgb32 ? 32 : kind == BmpKind::Palette8 ? 8 : 16;
  std::vector<uint8_t> palette;
  std::map<uint32_t, uint8_t> index;
  // The palette must exist before the header, since its size moves the pixel offset. Colours are
  // numbered in order of first appearance, ignoring alpha.
  if (kind == BmpKind::Palette8) {
    for (const Rgba& c : p.pixels) {
      uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
      // Colours after the 256th get no entry; the lookup in the pixel loop then yields 0, the
      // first colour.
      if (!index.count(key) && index.size() < 256) {
        uint8_t i = static_cast<uint8_t>(index.size());
        index[key] = i;
      }
    }
    palette.assign(256 * 4, 0);
    for (auto& [key, i] : index) {
      palette[i * 4 + 0] = static_cast<uint8_t>(key);
      palette[i * 4 + 1] = static_cast<uint8_t>(key >> 8);
      palette[i * 4 + 2] = static_cast<uint8_t>(key >> 16);
    }
  }
  bool bitfields = kind == BmpKind::Rgb565;
  // BMP rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes, stored as
  // 12.
  size_t row = ((static_cast<size_t>(p.width) * bits + 31) / 32) * 4;
  // Gives 54 for the plain kinds, 66 with the three colour masks and 1078 with a palette.
  size_t headerEnd = 14 + 40 + (bitfields ? 12 : 0) + palette.size();
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The file size is unknown yet; this zero is overwritten at offset 2 once everything is written.
  Le32(&out, 0);
  Le32(&out, 0);
  Le32(&out, static_cast<uint32_t>(headerEnd));
  Le32(&out, 40);
  Le32(&out, static_cast<uint32_t>(p.width));
  // A negative height tells readers that the top row comes first, matching the row order chosen
  // below.
  Le32(&out, static_cast<uint32_t>(topDown ? -p.height : p.height));
  Le16(&out, 1);
  Le16(&out, static_cast<uint32_t>(bits));
  // Plain 16-bit BMP means 5-5-5, so 5-6-5 has to be declared as bitfields, with its masks
  // following the header.
  Le32(&out, bitfields ? 3 : 0);
  Le32(&out, static_cast<uint32_t>(row * p.height));
  Le32(&out, 2835);
  Le32(&out, 2835);
  Le32(&out, kind == BmpKind::Palette8 ? 256 : 0);
  Le32(&out, 0);
  if (bitfields) {
    Le32(&out, 0xF800);
    Le32(&out, 0x07E0);
    Le32(&out, 0x001F);
  }
  out.insert(out.end(), palette.begin(), palette.end());
  for (int i = 0; i < p.height; ++i) {
    // Without topDown the bottom row is written first: with height 4, i = 0 takes row 3.
    int y = topDown ? i : p.height - 1 - i;
    size_t start = out.size();
    for (int x = 0; x < p.width; ++x) {
      const Rgba& c = p.at(x, y);
      switch (kind) {
        case BmpKind::Rgb24:
          out.insert(out.end(), {c.b, c.g, c.r});
          break;
        case BmpKind::Rgb32:
          out.insert(out.end(), {c.b, c.g, c.r, c.a});
          break;
        case BmpKind::Palette8:
          out.push_back(index[(c.r << 16) | (c.g << 8) | c.b]);
          break;
        case BmpKind::Rgb555:
          Le16(&out, (To5(c.r) << 10) | (To5(c.g) << 5) | To5(c.b));
          break;
        case BmpKind::Rgb565:
          // Example: 200, 100, 50 reduces to 25, 25, 6 and packs to 0xCB26.
          Le16(&out, (To5(c.r) << 11) | (To6(c.g) << 5) | To5(c.b));
          break;
      }
    }
    while (out.size() - start < row) out.push_back(0);
  }
  // A sizeField of zero or more replaces the true size, which lets a caller state a different one.
  SetLe32(&out, 2, static_cast<uint32_t>(sizeField >= 0 ? sizeField : static_cast<int64_t>(out.size())));
  return out;
}

std::vector<uint8_t> WritePng(const Picture& p, PngKind kind) {
  png_image img;
  // libpng's simplified interface expects a cleared structure with the version set before use.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(p.width);
  img.height = static_cast<png_uint_32>(p.height);
  int comp = kind == PngKind::Rgba ? 4 : kind == PngKind::Rgb ? 3 : 1;
  img.format = kind == PngKind::Rgba ? PNG_FORMAT_RGBA : kind == PngKind::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  std::vector<uint8_t> raw(p.pixels.size() * static_cast<size_t>(comp));
  uint8_t* d = raw.data();
  for (const Rgba& c : p.pixels) {
    *d++ = c.r;
    // The grey kind stores only the red channel, so colour input is not averaged.
    if (comp == 1) continue;
    *d++ = c.g;
    *d++ = c.b;
    if (comp == 4) *d++ = c.a;
  }
  // One pass into a buffer of the largest size the image can take.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
  std::vector<uint8_t> out(size);
  // The call replaces size with the bytes really used, which the resize below relies on. A failure
  // returns an empty vector.
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, raw.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> WriteDds(const Picture& p, DdsKind kind) {
  struct Pf {
    uint32_t flags, fourcc, bits, r, g, b, a;
  };
  const uint32_t kRgb = 0x40, kAlphaPx = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kLum = 0x20000;
  // Puts the first letter in the lowest byte, so the code reads as plain text in the file.
  auto cc = [](const char* s) {
    return static_cast<uint32_t>(s[0]) | (static_cast<uint32_t>(s[1]) << 8) | (static_cast<uint32_t>(s[2]) << 16) |
           (static_cast<uint32_t>(s[3]) << 24);
  };
  Pf pf{};
  switch (kind) {
    // The masks describe a little-endian pixel value: red at 0xFF0000 means the bytes lie as blue,
    // green, red, alpha.
    case DdsKind::A8R8G8B8: pf = {kRgb | kAlphaPx, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}; break;
    case DdsKind::X8R8G8B8: pf = {kRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}; break;
    case DdsKind::R8G8B8: pf = {kRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; break;
    case DdsKind::R5G6B5: pf = {kRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0}; break;
    case DdsKind::A1R5G5B5: pf = {kRgb | kAlphaPx, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}; break;
    case DdsKind::X1R5G5B5: pf = {kRgb, 0, 16, 0x7C00, 0x03E0, 0x001F, 0}; break;
    case DdsKind::A4R4G4B4: pf = {kRgb | kAlphaPx, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; break;
    case DdsKind::A8: pf = {kAlphaOnly, 0, 8, 0, 0, 0, 0xFF}; break;
    case DdsKind::L8: pf = {kLum, 0, 8, 0xFF, 0, 0, 0}; break;
    case DdsKind::Dxt1: pf = {kFourCC, cc("DXT1"), 0, 0, 0, 0, 0}; break;
    case DdsKind::Dxt3: pf = {kFourCC, cc("DXT3"), 0, 0, 0, 0, 0}; break;
    case DdsKind::Dxt5: pf = {kFourCC, cc("DXT5"), 0, 0, 0, 0, 0}; break;
  }
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  // The header's own size, without the four magic bytes, so pixel data starts at byte 128.
  Le32(&out, 124);
  Le32(&out, 0x1 | 0x2 | 0x4 | 0x1000);
  Le32(&out, static_cast<uint32_t>(p.height));
  Le32(&out, static_cast<uint32_t>(p.width));
  Le32(&out, 0);  // pitch or linear size: readers compute it
  Le32(&out, 0);
  // One mip level: only the full-size picture follows.
  Le32(&out, 1);
  for (int i = 0; i < 11; ++i) Le32(&out, 0);
  Le32(&out, 32);
  Le32(&out, pf.flags);
  Le32(&out, pf.fourcc);
  Le32(&out, pf.bits);
  Le32(&out, pf.r);
  Le32(&out, pf.g);
  Le32(&out, pf.b);
  Le32(&out, pf.a);
  Le32(&out, 0x1000);
  for (int i = 0; i < 4; ++i) Le32(&out, 0);
  if (kind == DdsKind::Dxt1 || kind == DdsKind::Dxt3 || kind == DdsKind::Dxt5) {
    std::vector<uint8_t> rgba;
    // squish takes its input as red, green, blue, alpha, unlike the blue-first order of the
    // uncompressed kinds.
    for (const Rgba& c : p.pixels) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    int flags = kind == DdsKind::Dxt1 ? squish::kDxt1 : kind == DdsKind::Dxt3 ? squish::kDxt3 : squish::kDxt5;
    // Storage counts whole 4x4 blocks: a 5x5 picture needs four, 32 bytes in DXT1 and 64 in the
    // others.
    std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(p.width, p.height, flags)));
    squish::CompressImage(rgba.data(), p.width, p.height, blocks.data(), flags | squish::kColourRangeFit);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
  }
  // Uncompressed rows follow each other without padding, unlike in the BMP writer.
  for (const Rgba& c : p.pixels) {
    switch (kind) {
      case DdsKind::A8R8G8B8: out.insert(out.end(), {c.b, c.g, c.r, c.a}); break;
      case DdsKind::X8R8G8B8: out.insert(out.end(), {c.b, c.g, c.r, 0}); break;
      case DdsKind::R8G8B8: out.insert(out.end(), {c.b, c.g, c.r}); break;
      case DdsKind::R5G6B5: Le16(&out, (To5(c.r) << 11) | (To6(c.g) << 5) | To5(c.b)); break;
      // Alpha shrinks to one bit, set from 128 up, so 127 becomes fully transparent.
      case DdsKind::A1R5G5B5: Le16(&out, (c.a >= 128 ? 0x8000u : 0u) | (To5(c.r) << 10) | (To5(c.g) << 5) | To5(c.b)); break;
      case DdsKind::X1R5G5B5: Le16(&out, (To5(c.r) << 10) | (To5(c.g) << 5) | To5(c.b)); break;
      case DdsKind::A4R4G4B4: Le16(&out, (To4(c.a) << 12) | (To4(c.r) << 8) | (To4(c.g) << 4) | To4(c.b)); break;
      case DdsKind::A8: out.push_back(c.a); break;
      case DdsKind::L8: out.push_back(c.r); break;
      // The DXT kinds have already returned above and don't reach this switch.
      default: break;
    }
  }
  return out;
}

}  // namespace testsupport
