/*
 * Checks image files from their headers to their pixels, and the surface copies used between
 * formats. Most tests build a small picture, let the test writers turn it into BMP, PNG or DDS
 * bytes in memory, and hand those bytes to the reader. Pixels are then compared as ARGB numbers
 * through the two Argb helpers, one for decoded images and one for the source picture. Later tests
 * copy between surfaces directly and send images through the saver and back through the loader.
 */
#include "gfxx/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/image_writer.h"
#include "support/test_env.h"

namespace {

using gfxx::FileType;
using gfxx::Format;
using testsupport::BmpKind;
using testsupport::DdsKind;
using testsupport::PngKind;
using testsupport::Rgba;
using Bytes = std::vector<uint8_t>;

// Valid only for images with 4 bytes per pixel, stored blue, green, red, alpha. The top byte is
// widened to unsigned before its shift, because 0xFF shifted by 24 does not fit a signed int.
uint32_t Argb(const gfxx::Image& img, int x, int y) {
  const uint8_t* p = img.Row(y) + x * 4;
  return static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint32_t Argb(const Rgba& c) {
  return (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

struct InfoCase {
  const char* what;
  Bytes file;
  int w, h;
  Format format;
  FileType type;
};

TEST(ImageInfo, DescribesEachKindOfFile) {
  // A width of 5 is awkward on purpose for the layouts: a 24-bit BMP row has 15 bytes and is
  // padded to 16, and a block format needs 2 blocks across. The reported size must still be 5 x 3,
  // not the padded one.
  testsupport::Picture p = testsupport::PatternPicture(5, 3, 1);
  std::vector<InfoCase> cases = {
      {"bmp 24", WriteBmp(p, BmpKind::Rgb24), 5, 3, Format::R8G8B8, FileType::Bmp},
      {"bmp 24 top-down", WriteBmp(p, BmpKind::Rgb24, true), 5, 3, Format::R8G8B8, FileType::Bmp},
      {"bmp 32", WriteBmp(p, BmpKind::Rgb32), 5, 3, Format::X8R8G8B8, FileType::Bmp},
      {"bmp 8", WriteBmp(p, BmpKind::Palette8), 5, 3, Format::P8, FileType::Bmp},
      {"bmp 555", WriteBmp(p, BmpKind::Rgb555), 5, 3, Format::X1R5G5B5, FileType::Bmp},
      {"bmp 565", WriteBmp(p, BmpKind::Rgb565), 5, 3, Format::R5G6B5, FileType::Bmp},
      {"png rgba", WritePng(p, PngKind::Rgba), 5, 3, Format::A8R8G8B8, FileType::Png},
      {"png rgb", WritePng(p, PngKind::Rgb), 5, 3, Format::R8G8B8, FileType::Png},
      {"png grey", WritePng(p, PngKind::Grey), 5, 3, Format::L8, FileType::Png},
      {"dds argb", WriteDds(p, DdsKind::A8R8G8B8), 5, 3, Format::A8R8G8B8, FileType::Dds},
      {"dds xrgb", WriteDds(p, DdsKind::X8R8G8B8), 5, 3, Format::X8R8G8B8, FileType::Dds},
      {"dds rgb", WriteDds(p, DdsKind::R8G8B8), 5, 3, Format::R8G8B8, FileType::Dds},
      {"dds 565", WriteDds(p, DdsKind::R5G6B5), 5, 3, Format::R5G6B5, FileType::Dds},
      {"dds 1555", WriteDds(p, DdsKind::A1R5G5B5), 5, 3, Format::A1R5G5B5, FileType::Dds},
      {"dds x555", WriteDds(p, DdsKind::X1R5G5B5), 5, 3, Format::X1R5G5B5, FileType::Dds},
      {"dds 4444", WriteDds(p, DdsKind::A4R4G4B4), 5, 3, Format::A4R4G4B4, FileType::Dds},
      {"dds a8", WriteDds(p, DdsKind::A8), 5, 3, Format::A8, FileType::Dds},
      {"dds l8", WriteDds(p, DdsKind::L8), 5, 3, Format::L8, FileType::Dds},
      {"dds dxt1", WriteDds(p, DdsKind::Dxt1), 5, 3, Format::DXT1, FileType::Dds},
      {"dds dxt3", WriteDds(p, DdsKind::Dxt3), 5, 3, Format::DXT3, FileType::Dds},
      {"dds dxt5", WriteDds(p, DdsKind::Dxt5), 5, 3, Format::DXT5, FileType::Dds},
  };
  for (const InfoCase& c : cases) {
    gfxx::ImageInfo info;
    // The label is added to each check because the loop goes on to the next file after an EXPECT
    // failure, and the format number alone would not tell a BMP from a DDS.
    ASSERT_TRUE(gfxx::GetImageInfoFromMemory(c.file.data(), c.file.size(), &info)) << c.what;
    EXPECT_EQ(info.width, c.w) << c.what;
    EXPECT_EQ(info.height, c.h) << c.what;
    EXPECT_EQ(info.format, c.format) << c.what;
    EXPECT_EQ(info.fileType, c.type) << c.what;
    // Every kind decodes, and cut short it is refused.
    gfxx::Image img;
    EXPECT_TRUE(gfxx::LoadImageFromMemory(c.file.data(), c.file.size(), Format::A8R8G8B8, &img)) << c.what;
    // Only the last byte is missing. For a PNG that byte belongs to the checksum of the closing
    // chunk, so the reader must insist on the whole file and not just on enough pixel data.
    EXPECT_FALSE(gfxx::LoadImageFromMemory(c.file.data(), c.file.size() - 1, Format::A8R8G8B8, &img)) << c.what;
  }
}

TEST(ImageDecode, PixelsOfLosslessFiles) {
  testsupport::Picture p = testsupport::PatternPicture(7, 5, 2, true);
  // The flag says whether the alpha of the picture must come back. Where it is false, the loader
  // has to fill in 255, even for the 32-bit BMP, which has a fourth byte per pixel.
  struct Case {
    const char* what;
    Bytes file;
    bool alpha;
  };
  std::vector<Case> cases = {
      {"bmp 24", WriteBmp(p, BmpKind::Rgb24), false},
      {"bmp 24 top-down", WriteBmp(p, BmpKind::Rgb24, true), false},
      {"bmp 32 (alpha ignored)", WriteBmp(p, BmpKind::Rgb32), false},
      {"png rgba", WritePng(p, PngKind::Rgba), true},
      {"png rgb", WritePng(p, PngKind::Rgb), false},
      {"dds argb", WriteDds(p, DdsKind::A8R8G8B8), true},
      {"dds rgb", WriteDds(p, DdsKind::R8G8B8), false},
  };
  for (const Case& c : cases) {
    gfxx::Image img;
    gfxx::ImageInfo info;
    ASSERT_TRUE(gfxx::LoadImageFromMemory(c.file.data(), c.file.size(), Format::A8R8G8B8, &img, &info)) << c.what;
    ASSERT_EQ(img.width, 7);
    ASSERT_EQ(img.height, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        // One expected picture serves both BMP row orders, so a top-down file must come out with
        // the same first row as a bottom-up one.
        Rgba want = p.at(x, y);
        if (!c.alpha) want.a = 255;
        ASSERT_EQ(Argb(img, x, y), Argb(want)) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImageDecode, FileFormatsKeptAsTextureFormats) {
  testsupport::Picture p = testsupport::PatternPicture(4, 4, 3);
  struct Case {
    Bytes file;
    Format texture;
  };
  // The right-hand format is what the loader picks when it is asked for Unknown. The 24-bit and
  // palette files become X8R8G8B8 and the DXT5 file is expanded to A8R8G8B8, while the 16-bit and
  // alpha-only files keep their layout.
  std::vector<Case> cases = {
      {WriteBmp(p, BmpKind::Rgb24), Format::X8R8G8B8},   {WriteBmp(p, BmpKind::Palette8), Format::X8R8G8B8},
      {WriteBmp(p, BmpKind::Rgb565), Format::R5G6B5},    {WritePng(p, PngKind::Rgba), Format::A8R8G8B8},
      {WriteDds(p, DdsKind::A4R4G4B4), Format::A4R4G4B4}, {WriteDds(p, DdsKind::Dxt5), Format::A8R8G8B8},
      {WriteDds(p, DdsKind::A8), Format::A8},
  };
  for (const Case& c : cases) {
    gfxx::Image img;
    ASSERT_TRUE(gfxx::LoadImageFromMemory(c.file.data(), c.file.size(), Format::Unknown, &img));
    EXPECT_EQ(img.format, c.texture);
  }
}

TEST(ImageDecode, BlockCompressedFilesDecode) {
  // Flat 4 x 4 blocks survive block compression exactly.
  testsupport::Picture p(8, 6, Rgba{0xFF, 0, 0, 0xFF});
  // Blue fills exactly the top right block, so no block mixes two colours. The height of 6 leaves
  // the second row of blocks half used.
  for (int y = 0; y < 4; ++y) {
    for (int x = 4; x < 8; ++x) p.at(x, y) = Rgba{0, 0, 0xFF, 0xFF};
  }
  for (DdsKind k : {DdsKind::Dxt1, DdsKind::Dxt3, DdsKind::Dxt5}) {
    Bytes file = WriteDds(p, k);
    gfxx::Image img;
    ASSERT_TRUE(gfxx::LoadImageFromMemory(file.data(), file.size(), Format::A8R8G8B8, &img));
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 6);
    EXPECT_EQ(Argb(img, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Argb(img, 5, 1), 0xFF0000FFu);
    // This pixel lies in the bottom right block, of which only the upper two rows belong to the
    // picture.
    EXPECT_EQ(Argb(img, 7, 5), 0xFFFF0000u);
  }
}

TEST(ImageDecode, RefusesWhatIsNotThere) {
  testsupport::Picture p = testsupport::PatternPicture(16, 16, 4);
  Bytes bmp = WriteBmp(p, BmpKind::Rgb24);
  // The pixels alone need 16 * 16 * 3 = 768 bytes, so 200 bytes hold the header and a few rows.
  // Even the call that only asks for information refuses this.
  Bytes truncated(bmp.begin(), bmp.begin() + 200);
  gfxx::Image img;
  gfxx::ImageInfo info;
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(truncated.data(), truncated.size(), &info));
  EXPECT_FALSE(gfxx::LoadImageFromMemory(truncated.data(), truncated.size(), Format::Unknown, &img));
  // A header claiming a huge picture in a few bytes.
  Bytes huge = bmp;
  // Width and height are little-endian numbers at offsets 18 and 22. Writing 0x4000 into their low
  // halves claims 16384 x 16384 while the file keeps its 16 x 16 pixels.
  huge[18] = 0x00;
  huge[19] = 0x40;  // width 16384
  huge[22] = 0x00;
  huge[23] = 0x40;
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(huge.data(), huge.size(), &info));
  Bytes dds = WriteDds(p, DdsKind::A8R8G8B8);
  // Four bytes are one A8R8G8B8 pixel, so the file is short by just its last pixel.
  dds.resize(dds.size() - 4);
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(dds.data(), dds.size(), &info));
  // A PNG chunk whose length runs past the file.
  Bytes png = WritePng(p, PngKind::Rgb);
  Bytes longChunk = png;
  // Offset 33 is 8 bytes of signature plus a header chunk of 4 + 4 + 13 + 4 bytes. PNG lengths are
  // big-endian, so this changes the highest byte and the length becomes at least 0x7F000000.
  longChunk[33] = 0x7F;  // the length of the chunk after the 13-byte header chunk
  // The unchanged file is accepted first, which ties the refusals below to that one byte.
  EXPECT_TRUE(gfxx::GetImageInfoFromMemory(png.data(), png.size(), &info));
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(longChunk.data(), longChunk.size(), &info));
  EXPECT_FALSE(gfxx::LoadImageFromMemory(longChunk.data(), longChunk.size(), Format::Unknown, &img));
  // The two letters of a BMP are present, but far too few bytes follow for a header.
  Bytes junk = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(junk.data(), junk.size(), &info));
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory("hello", 5, &info));
  EXPECT_FALSE(gfxx::GetImageInfoFromMemory(nullptr, 0, &info));
}

TEST(ImageDecode, BmpFileSizeFromHeader) {
  testsupport::Picture p(2, 2);
  Bytes ok = WriteBmp(p);
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader(ok.data(), ok.size()), ok.size());
  // When more bytes are on offer than the header states, the header's figure is the answer.
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader(ok.data(), ok.size() + 100), ok.size());
  Bytes zero = WriteBmp(p, BmpKind::Rgb24, false, 0);
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader(zero.data(), zero.size()), 0u);
  Bytes more = WriteBmp(p, BmpKind::Rgb24, false, 1 << 20);
  // A stated size above the bytes on offer gives 0, the same answer as for a missing signature or
  // a header that is cut short.
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader(more.data(), more.size()), 0u);
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader("PNG...", 6), 0u);
  EXPECT_EQ(gfxx::BmpFileSizeFromHeader("BM", 2), 0u);
}

TEST(SurfaceCopy, ConvertsFormats) {
  struct Case {
    Format f;
    uint32_t in, out;  // A8R8G8B8 in, A8R8G8B8 back after the trip
  };
  // The expected values follow from cutting each channel to its bits and widening it by repeating
  // the top bits. Green 0x80 in 5 bits is 16, which widens to 128 + 4 = 0x84; in 6 bits it is 32,
  // which widens to 128 + 2 = 0x82. One bit of alpha turns 0x80 into 0xFF and 0x7F into 0, and
  // formats without alpha read back as 0xFF.
  const Case cases[] = {
      {Format::A8R8G8B8, 0x80FF8040u, 0x80FF8040u},
      {Format::X8R8G8B8, 0x80FF8040u, 0xFFFF8040u},
      {Format::R8G8B8, 0x12345678u, 0xFF345678u},
      {Format::A4R4G4B4, 0x80FF8040u, 0x88FF8844u},
      {Format::A1R5G5B5, 0x80FF8040u, 0xFFFF8442u},
      {Format::A1R5G5B5, 0x7FFF8040u, 0x00FF8442u},
      {Format::X1R5G5B5, 0x00FF8040u, 0xFFFF8442u},
      {Format::R5G6B5, 0x80FF8040u, 0xFFFF8242u},
      {Format::A8, 0x80FF8040u, 0x80000000u},
      {Format::L8, 0x80FFFFFFu, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    gfxx::Image src, mid, back;
    ASSERT_TRUE(src.Allocate(Format::A8R8G8B8, 1, 1));
    // Taking the lowest byte first stores blue, green, red and alpha in the order that Argb reads
    // them.
    for (int i = 0; i < 4; ++i) src.pixels[i] = static_cast<uint8_t>(c.in >> (8 * i));
    ASSERT_TRUE(mid.Allocate(c.f, 1, 1));
    ASSERT_TRUE(back.Allocate(Format::A8R8G8B8, 1, 1));
    ASSERT_TRUE(gfxx::CopySurface(src.View(), mid.View()));
    ASSERT_TRUE(gfxx::CopySurface(mid.View(), back.View()));
    EXPECT_EQ(Argb(back, 0, 0), c.out) << static_cast<int>(c.f) << std::hex << " " << c.in;
  }
  // Every 5- and 6-bit step survives the trip through 8 bits.
  gfxx::Image s565, wide, again;
  ASSERT_TRUE(s565.Allocate(Format::R5G6B5, 256, 256));
  // The 256 x 256 surface has room for each of the 65536 possible 16-bit values once, low byte
  // first. The final comparison therefore proves that widening and narrowing undo each other for
  // every colour, not for a sample.
  for (int i = 0; i < 65536; ++i) {
    s565.pixels[2 * i] = static_cast<uint8_t>(i);
    s565.pixels[2 * i + 1] = static_cast<uint8_t>(i >> 8);
  }
  ASSERT_TRUE(wide.Allocate(Format::A8R8G8B8, 256, 256));
  ASSERT_TRUE(again.Allocate(Format::R5G6B5, 256, 256));
  ASSERT_TRUE(gfxx::CopySurface(s565.View(), wide.View()));
  ASSERT_TRUE(gfxx::CopySurface(wide.View(), again.View()));
  EXPECT_EQ(s565.pixels, again.pixels);
}

TEST(SurfaceCopy, NoScalingOutsideIsTransparentBlack) {
  gfxx::Image small, big;
  ASSERT_TRUE(small.Allocate(Format::X8R8G8B8, 2, 2));
  // The unused fourth byte gets 0x7F as well. The copy has to ignore it, since the expected alpha
  // below is 0xFF.
  for (auto& b : small.pixels) b = 0x7F;
  ASSERT_TRUE(big.Allocate(Format::A8R8G8B8, 3, 3));
  // The filler makes the pixels outside the source tell apart being cleared, which is wanted, from
  // being left alone.
  for (auto& b : big.pixels) b = 0x55;
  ASSERT_TRUE(gfxx::CopySurface(small.View(), big.View()));
  EXPECT_EQ(Argb(big, 1, 1), 0xFF7F7F7Fu);
  EXPECT_EQ(Argb(big, 2, 0), 0u);
  EXPECT_EQ(Argb(big, 0, 2), 0u);
  // Into a smaller surface only the overlap is copied; a pitch wider than the row is kept.
  std::vector<uint8_t> mem(2 * 16, 0xAA);
  // Two pixels in a row of 16 bytes leave 14 bytes of padding. Index 2 is the first padding byte
  // and must keep 0xAA, while index 17 is the second pixel of row 1.
  gfxx::Surface dst{Format::A8, 2, 2, 16, mem.data()};
  ASSERT_TRUE(gfxx::CopySurface(big.View(), dst));
  EXPECT_EQ(mem[0], 0xFF);
  EXPECT_EQ(mem[2], 0xAA);
  EXPECT_EQ(mem[17], 0xFF);
  gfxx::Surface bad{Format::DXT1, 2, 2, 16, mem.data()};
  EXPECT_FALSE(gfxx::CopySurface(big.View(), bad));
}

TEST(ImageSave, BmpAndPngReadBackTheSame) {
  testsupport::Picture p = testsupport::PatternPicture(9, 4, 5, true);
  Bytes file = WritePng(p, PngKind::Rgba);
  gfxx::Image img;
  ASSERT_TRUE(gfxx::LoadImageFromMemory(file.data(), file.size(), Format::A8R8G8B8, &img));
  testsupport::TempDir dir;
  for (FileType t : {FileType::Bmp, FileType::Png}) {
    std::string path = dir / (t == FileType::Bmp ? "s.bmp" : "s.png");
    ASSERT_TRUE(gfxx::SaveImageToFile(path, t, img.View()));
    std::string bytes = testsupport::ReadFile(path);
    gfxx::ImageInfo info;
    gfxx::Image back;
    ASSERT_TRUE(gfxx::LoadImageFromMemory(bytes.data(), bytes.size(), Format::A8R8G8B8, &back, &info));
    EXPECT_EQ(info.fileType, t);
    // The comparison includes the alpha bytes, so a BMP saved from this image must be written in a
    // form whose alpha the loader reads, unlike the plain 32-bit kind tested above.
    EXPECT_EQ(back.pixels, img.pixels) << static_cast<int>(t);
  }
  // A surface without alpha becomes a 24-bit BMP.
  gfxx::Image x;
  ASSERT_TRUE(x.Allocate(Format::R5G6B5, 3, 2));
  Bytes out;
  ASSERT_TRUE(gfxx::SaveImageToMemory(FileType::Bmp, x.View(), &out));
  gfxx::ImageInfo info;
  ASSERT_TRUE(gfxx::GetImageInfoFromMemory(out.data(), out.size(), &info));
  EXPECT_EQ(info.format, Format::R8G8B8);
  // The loader reads DDS files, but the saver offers no such output and says so by returning
  // false.
  EXPECT_FALSE(gfxx::SaveImageToMemory(FileType::Dds, x.View(), &out));
}

}  // namespace
