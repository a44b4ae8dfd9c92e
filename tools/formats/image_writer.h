#pragma once
// Writes small picture files for the image and texture tests: BMP (24 and 32 bits,
// 8-bit palette, 16 bits 5-5-5 and 5-6-5), PNG (RGB, RGBA, grey) and DDS (plain
// formats and DXT1/3/5).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // rows top-down
  Picture() = default;
  Picture(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A picture whose every pixel differs from its neighbours (seeded).
Picture PatternPicture(int w, int h, uint32_t seed, bool randomAlpha = false);

enum class BmpKind { Rgb24, Rgb32, Palette8, Rgb555, Rgb565 };
// Rows bottom-up unless topDown. `sizeField` replaces the header's file size when
// not negative.
std::vector<uint8_t> WriteBmp(const Picture& p, BmpKind kind = BmpKind::Rgb24, bool topDown = false,
                              int64_t sizeField = -1);

enum class PngKind { Rgb, Rgba, Grey };
std::vector<uint8_t> WritePng(const Picture& p, PngKind kind = PngKind::Rgba);

enum class DdsKind { A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, A1R5G5B5, X1R5G5B5, A4R4G4B4, A8, L8, Dxt1, Dxt3, Dxt5 };
std::vector<uint8_t> WriteDds(const Picture& p, DdsKind kind);

}  // namespace testsupport
