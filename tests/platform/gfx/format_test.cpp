/*
 * Checks the conversion between packed pixel bytes and 32-bit ARGB values, and the pitch, row and
 * byte counts that go with each layout. A table of single pixels runs through the decoder and then
 * the encoder, hand-built rows and blocks check how memory is stepped through, and the last test
 * checks refusals. The tests share nothing but the constant table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/format.h"

namespace {

using gfx::Format;

// The bytes stand in memory order, low byte first, and their count serves as the pitch. For
// A4R4G4B4 the bytes 21 84 form 0x8421, and each digit is doubled on widening, which gives
// 0x88442211.
struct PixelCase {
  Format format;
  std::vector<uint8_t> bytes;
  uint32_t argb;
};

// One pixel in each direction: the bytes decode to the colour and the colour encodes
// to the bytes (all values are exactly representable).
const PixelCase kPixels[] = {
    {Format::A8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
    {Format::X8R8G8B8, {0x11, 0x22, 0x33, 0xFF}, 0xFF332211},
    {Format::R8G8B8, {0x11, 0x22, 0x33}, 0xFF332211},
    {Format::R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
    {Format::R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
    {Format::R5G6B5, {0x1F, 0x00}, 0xFF0000FF},
    {Format::A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
    {Format::A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
    {Format::X1R5G5B5, {0x00, 0xFC}, 0xFFFF0000},
    {Format::A4R4G4B4, {0x21, 0x84}, 0x88442211},
    {Format::A8, {0x80}, 0x80000000},
    {Format::L8, {0x40}, 0xFF404040},
    {Format::A8L8, {0x40, 0x80}, 0x80404040},
};

TEST(GfxFormat, PixelsDecodeAndEncodeBothWays) {
  for (const PixelCase& c : kPixels) {
    SCOPED_TRACE(static_cast<int>(c.format));
    uint32_t decoded = 0;
    ASSERT_TRUE(gfx::DecodeToArgb(c.format, c.bytes.data(), static_cast<int>(c.bytes.size()), 1, 1, &decoded));
    EXPECT_EQ(decoded, c.argb);
    // The filler value occurs in no expected row, so a byte the encoder leaves unwritten shows up
    // as a mismatch.
    std::vector<uint8_t> encoded(c.bytes.size(), 0xCD);
    ASSERT_TRUE(gfx::EncodeFromArgb(c.format, &c.argb, 1, 1, encoded.data(), static_cast<int>(encoded.size())));
    EXPECT_EQ(encoded, c.bytes);
  }
}

TEST(GfxFormat, RowsFollowThePitch) {
  // Two rows of 2 A4R4G4B4 pixels, 8 bytes apart.
  uint8_t src[16] = {0x0F, 0xF0, 0xF0, 0xF0, 0, 0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  uint32_t out[4] = {};
  // Each row uses 4 of its 8 bytes. Stepping by the packed width would take the zero padding for
  // row 1 and make out[2] 0 instead of red.
  ASSERT_TRUE(gfx::DecodeToArgb(Format::A4R4G4B4, src, 8, 2, 2, out));
  EXPECT_EQ(out[0], 0xFF0000FFu);
  EXPECT_EQ(out[1], 0xFF00FF00u);
  EXPECT_EQ(out[2], 0xFFFF0000u);
  EXPECT_EQ(out[3], 0xFFFFFFFFu);
}

TEST(GfxFormat, SizesAndPitches) {
  EXPECT_EQ(gfx::FormatRowPitch(Format::A8R8G8B8, 10), 40);
  EXPECT_EQ(gfx::FormatRowPitch(Format::R8G8B8, 10), 30);
  EXPECT_EQ(gfx::FormatRowPitch(Format::A8, 10), 10);
  EXPECT_EQ(gfx::FormatRowPitch(Format::DXT1, 10), 24);  // 3 blocks of 8 bytes
  EXPECT_EQ(gfx::FormatRowPitch(Format::DXT5, 10), 48);
  // Rows of blocks are counted, rounded up: 10 lines need 3 rows of 4.
  EXPECT_EQ(gfx::FormatRowCount(Format::DXT3, 10), 3);
  EXPECT_EQ(gfx::FormatRowCount(Format::A8R8G8B8, 10), 10);
  EXPECT_EQ(gfx::FormatImageBytes(Format::DXT1, 8, 8), 32u);
  EXPECT_EQ(gfx::FormatImageBytes(Format::P8, 8, 8), 0u);
  EXPECT_FALSE(gfx::IsTextureFormat(Format::P8));
  EXPECT_FALSE(gfx::IsTextureFormat(Format::D16));
  EXPECT_TRUE(gfx::IsTextureFormat(Format::DXT5));
  EXPECT_FALSE(gfx::IsRenderTargetFormat(Format::DXT1));
  EXPECT_FALSE(gfx::FormatHasAlpha(Format::X8R8G8B8));
}

TEST(GfxFormat, CompressedBlocksDecodeThroughTheBlockRules) {
  // DXT1 block: colour 0 pure red, colour 1 pure blue, index 1 for the first row.
  uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x00, 0x00, 0x00};
  uint32_t out[16];
  // The index byte 0x55 is the 2-bit value 01 four times, one per pixel of the top row. The zero
  // bytes after it pick colour 0 for the other twelve.
  ASSERT_TRUE(gfx::DecodeToArgb(Format::DXT1, block, 8, 4, 4, out));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out[x], 0xFF0000FFu) << x;
  for (int i = 4; i < 16; ++i) EXPECT_EQ(out[i], 0xFFFF0000u) << i;

  // A solid colour survives encoding and decoding in every block format.
  for (Format f : {Format::DXT1, Format::DXT3, Format::DXT5}) {
    std::vector<uint32_t> src(8 * 4, 0xFF00FF00u);
    std::vector<uint8_t> blocks(gfx::FormatImageBytes(f, 8, 4));
    // The pitch covers one row of blocks: at width 8 that is 16 bytes for DXT1 and 32 for DXT3 and
    // DXT5.
    ASSERT_TRUE(gfx::EncodeFromArgb(f, src.data(), 8, 4, blocks.data(), gfx::FormatRowPitch(f, 8)));
    std::vector<uint32_t> back(8 * 4);
    ASSERT_TRUE(gfx::DecodeToArgb(f, blocks.data(), gfx::FormatRowPitch(f, 8), 8, 4, back.data()));
    EXPECT_EQ(back, src) << static_cast<int>(f);
  }
}

TEST(GfxFormat, UnknownFormatsAreRefused) {
  uint8_t b[4] = {};
  uint32_t c = 0;
  EXPECT_FALSE(gfx::DecodeToArgb(Format::P8, b, 4, 1, 1, &c));
  EXPECT_FALSE(gfx::EncodeFromArgb(Format::D16, &c, 1, 1, b, 4));
}

}  // namespace
