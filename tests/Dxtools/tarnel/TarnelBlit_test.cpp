// The pixel conversion into locked surface memory, per format and source form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Dxtools/TarnelFiles.h"

namespace {

// Four entries in the order red, green, blue, fourth byte; the others stay 0. They mix 0, values
// too small to survive a plain shift to 4 or 5 bits, middle values and 255, so that each branch of
// the channel reduction is reached.
std::vector<uint8_t> Palette() {
  std::vector<uint8_t> p(1024, 0);
  auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b, uint8_t x) {
    p[4 * i] = r, p[4 * i + 1] = g, p[4 * i + 2] = b, p[4 * i + 3] = x;
  };
  set(0, 10, 20, 30, 40);
  set(1, 4, 200, 0, 128);
  set(2, 255, 15, 16, 255);
  set(3, 1, 0, 7, 8);
  return p;
}

// Copies just the bytes of one pixel into the low end of a zeroed number, which relies on a
// little-endian machine. The index counts pixels from the start of the surface, so it suits the
// one-row surfaces used here.
uint32_t At(const std::vector<uint8_t>& surface, int bpp, int i) {
  uint32_t v = 0;
  std::memcpy(&v, &surface[static_cast<size_t>(i) * bpp], bpp);
  return v;
}

}  // namespace

TEST(TarnelBlit, FormatsAndSourceForms) {
  const std::vector<uint8_t> palette = Palette();
  const std::vector<uint8_t> indices = {0, 1, 2, 3};
  // The same four colours as palette entries 0 to 3, in the byte order blue, green, red, alpha.
  // This is why the 32-bit form and the form with palette alpha expect identical results.
  const std::vector<uint8_t> direct = {30, 20, 10, 40, 0, 200, 4, 128, 16, 15, 255, 255, 7, 0, 1, 8};
  struct Case {
    const char* what;
    gfx::Format format;
    int form;
    uint32_t want[4];
  };
  // In the plain index form, index 0 gets alpha 0 and other indices get full alpha, whatever the
  // palette's fourth byte says. Example for index 1, colour (4, 200, 0): on A4R4G4B4 200 becomes
  // 12 and 4 is raised to 1, giving 0xF1C0; on A1R5G5B5 200 becomes 25 and 4 is again raised to 1.
  const Case cases[] = {
      {"32-bit on A8R8G8B8", gfx::Format::A8R8G8B8, kTarnelSource32,
       {0x280A141Eu, 0x8004C800u, 0xFFFF0F10u, 0x08010007u}},
      {"index on A8R8G8B8", gfx::Format::A8R8G8B8, kTarnelSourceIndex,
       {0x000A141Eu, 0xFF04C800u, 0xFFFF0F10u, 0xFF010007u}},
      {"index and palette alpha on A8R8G8B8", gfx::Format::A8R8G8B8, kTarnelSourceIndexAlpha,
       {0x280A141Eu, 0x8004C800u, 0xFFFF0F10u, 0x08010007u}},
      // Every channel that is not 0 stays at least 1.
      {"32-bit on A4R4G4B4", gfx::Format::A4R4G4B4, kTarnelSource32, {0x2111u, 0x81C0u, 0xFF11u, 0x1101u}},
      {"index on A4R4G4B4", gfx::Format::A4R4G4B4, kTarnelSourceIndex, {0x0111u, 0xF1C0u, 0xFF11u, 0xF101u}},
      {"index and palette alpha on A4R4G4B4", gfx::Format::A4R4G4B4, kTarnelSourceIndexAlpha,
       {0x2111u, 0x81C0u, 0xFF11u, 0x1101u}},
      {"index on A1R5G5B5", gfx::Format::A1R5G5B5, kTarnelSourceIndex,
       {(1u << 10) | (2u << 5) | 3u, 0x8000u | (1u << 10) | (25u << 5), 0x8000u | (31u << 10) | (1u << 5) | 2u,
        0x8000u | (1u << 10) | 1u}},
      {"32-bit on A1R5G5B5 writes nothing", gfx::Format::A1R5G5B5, kTarnelSource32, {0, 0, 0, 0}},
      {"palette alpha on A1R5G5B5 writes nothing", gfx::Format::A1R5G5B5, kTarnelSourceIndexAlpha, {0, 0, 0, 0}},
      {"index on A8 copies", gfx::Format::A8, kTarnelSourceIndex, {0, 1, 2, 3}},
      {"index on P8 copies", gfx::Format::P8, kTarnelSourceIndex, {0, 1, 2, 3}},
      {"32-bit on P8 writes nothing", gfx::Format::P8, kTarnelSource32, {0, 0, 0, 0}},
      {"32-bit on R5G6B5 writes nothing", gfx::Format::R5G6B5, kTarnelSource32, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int bpp = c.format == gfx::Format::A8R8G8B8 ? 4 : (c.format == gfx::Format::A8 || c.format == gfx::Format::P8) ? 1 : 2;
    // Starts at 0, so for the pairs of format and form that are not supported the expected zeros
    // mean an untouched surface.
    std::vector<uint8_t> surface(static_cast<size_t>(4) * bpp, 0);
    const std::vector<uint8_t>& src = c.form == kTarnelSource32 ? direct : indices;
    BlitPixels(c.format, surface.data(), 4 * bpp, 4, 1, palette.data(), src.data(), c.form, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(surface, bpp, i), c.want[i]) << "pixel " << i;
  }
}

TEST(TarnelBlit, BlocksByMode) {
  const std::vector<uint8_t> palette = Palette();
  // Shared by the three calls below; each of them overwrites the pixels that are checked after it.
  std::vector<uint8_t> out(4 * 4, 0);
  // Mode 1: the one colour with the pixel value as alpha.
  const std::vector<uint8_t> alphas = {0, 128, 255, 1};
  // The pointer is moved 8 bytes to palette entry 2, because in this mode the first entry passed
  // in is the one colour used: (255, 15, 16).
  BlitTarnelBlock(gfx::Format::A8R8G8B8, out.data(), 16, 4, 1, palette.data() + 8, alphas.data(), 4, 1, 1);
  EXPECT_EQ(At(out, 4, 0), 0x00FF0F10u);
  EXPECT_EQ(At(out, 4, 1), 0x80FF0F10u);
  EXPECT_EQ(At(out, 4, 3), 0x01FF0F10u);
  // Mode 2: colour from the index plane, alpha from the alpha plane.
  const std::vector<uint8_t> planes = {1, 0, 3, 2, 9, 0, 255, 77};
  BlitTarnelBlock(gfx::Format::A8R8G8B8, out.data(), 16, 4, 1, palette.data(), planes.data(), 4, 1, 2);
  EXPECT_EQ(At(out, 4, 0), 0x0904C800u);
  EXPECT_EQ(At(out, 4, 1), 0x000A141Eu) << "index 0 keeps its colour; the plane gives the alpha";
  EXPECT_EQ(At(out, 4, 2), 0xFF010007u);
  EXPECT_EQ(At(out, 4, 3), 0x4DFF0F10u);
  // No palette: the block is 32-bit.
  const std::vector<uint8_t> direct = {1, 2, 3, 4};
  BlitTarnelBlock(gfx::Format::A8R8G8B8, out.data(), 16, 4, 1, nullptr, direct.data(), 1, 1, 0);
  EXPECT_EQ(At(out, 4, 0), 0x04030201u);
}

TEST(TarnelBlit, ClippedToTheRoomGiven) {
  std::vector<uint8_t> src(8 * 8, 0);
  // Values 1 to 64 make each source pixel unique and never equal to the 0xEE that fills the
  // surface, so a wrong or stray write can be told apart.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i + 1);
  std::vector<uint8_t> surface(6 * 6, 0xEE);
  // Rows 6 bytes apart, 3 x 2 of room: everything else stays.
  BlitPixels(gfx::Format::P8, surface.data(), 6, 3, 2, src.data(), src.data(), kTarnelSourceIndex, 8, 8);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The source advances 8 bytes per row and the surface 6, so the second row must begin with
      // src[8]. Mixing up the two row lengths would shift it.
      uint8_t want = (x < 3 && y < 2) ? src[y * 8 + x] : 0xEE;
      EXPECT_EQ(surface[y * 6 + x], want) << x << "," << y;
    }
  }
}
