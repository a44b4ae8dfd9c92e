/*
 * Checks texture loading at two levels: loaders that decode files into a gfxx::Image, and loaders
 * that return a TextureHandle on a recording graphics device. The fixture tests write small
 * pictures into a temporary folder, pass a path there to a loader and compare size, format and
 * pixels. Sizes and colours are chosen so that the result shows which file or channel was used.
 * Handles obtained here are freed by the test, and a live count taken beforehand shows a leak.
 */
#include "app/TextureFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/ex3_writer.h"
#include "support/gfx_test_graphics.h"
#include "formats/image_writer.h"
#include "support/test_env.h"

namespace {

using gfxx::Format;
using testsupport::BmpKind;
using testsupport::DdsKind;
using testsupport::Picture;
using testsupport::PngKind;
using testsupport::Rgba;

// Joins the four bytes of a pixel, stored blue first, into 0xAARRGGBB: bytes 03 02 01 FF give
// 0xFF010203. The x * 4 step holds only for 32-bit formats, so A8 and A4R4G4B4 images are read
// byte by byte in the tests instead.
uint32_t Argb(const gfxx::Image& img, int x, int y) {
  const uint8_t* p = img.Row(y) + x * 4;
  return static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Alpha is the fourth byte of a 32-bit pixel; the image must be in a four-byte format.
uint8_t AlphaAt(const gfxx::Image& img, int x, int y) { return img.Row(y)[x * 4 + 3]; }

// GoogleTest builds a new fixture object for each test, so each has a TempDir object of its own
// and writes the files it needs itself.
class TextureFilesTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  std::string Path(const std::string& name) { return dir / name; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A failed ASSERT in a void helper returns from the helper alone: the failure is recorded, but
    // the calling test runs on.
    ASSERT_TRUE(testsupport::WriteFile(Path(name), bytes));
  }
};

TEST_F(TextureFilesTest, SearchOrderDdsPngBmp) {
  // Each kind has its own size, so the image tells which file was taken.
  Write("pic.bmp", WriteBmp(Picture(3, 3, Rgba{1, 2, 3})));
  Write("pic.png", WritePng(Picture(5, 5, Rgba{4, 5, 6}), PngKind::Rgb));
  Write("pic.dds", WriteDds(Picture(7, 7, Rgba{7, 8, 9}), DdsKind::A8R8G8B8));
  std::string base = Path("pic");
  gfxx::Image img;
  ASSERT_EQ(LoadTextureFileImage(0, 0, base.c_str(), &img), 1);
  EXPECT_EQ(img.width, 7);
  EXPECT_EQ(img.format, Format::A8R8G8B8);
  // The base name has no extension, so deleting the file just found makes the same call fall
  // through to the next kind.
  std::remove(Path("pic.dds").c_str());
  ASSERT_EQ(LoadTextureFileImage(0, 0, base.c_str(), &img), 1);
  EXPECT_EQ(img.width, 5);
  EXPECT_EQ(img.format, Format::X8R8G8B8);
  std::remove(Path("pic.png").c_str());
  ASSERT_EQ(LoadTextureFileImage(0, 0, base.c_str(), &img), 1);
  EXPECT_EQ(img.width, 3);
  // A BMP pixel without alpha comes back opaque, hence 0xFF above the colour 1, 2, 3.
  EXPECT_EQ(Argb(img, 0, 0), 0xFF010203u);
  // A folder of a candidate's name is passed over.
  ASSERT_EQ(::mkdir(Path("pic.dds").c_str(), 0755), 0);
  ASSERT_EQ(LoadTextureFileImage(0, 0, base.c_str(), &img), 1);
  EXPECT_EQ(img.width, 3);
  std::remove(Path("pic.bmp").c_str());
  // Just the pic.dds folder is left, and a folder does not count as a picture.
  EXPECT_EQ(LoadTextureFileImage(0, 0, base.c_str(), &img), 0);
  // Names resolve without case, with backslashes.
  Write("Grp/Sys/Eff00.PNG", WritePng(Picture(2, 2)));
  // Folder, stem and extension all differ in case from what was written, and the separators differ
  // too.
  std::string winBase = dir.path() + "\\grp\\sys\\EFF00";
  EXPECT_EQ(LoadTextureFileImage(0, 0, winBase.c_str(), &img), 1);
}

TEST_F(TextureFilesTest, ChunkSizeAndSleepOfTheSearch) {
  Write("c.bmp", WriteBmp(testsupport::PatternPicture(40, 30, 9)));
  AsyncFileReader* r = nullptr;
  ASSERT_EQ(OpenTextureFile(Path("c").c_str(), &r, 100, 1), 1);
  // A requested chunk of 100 bytes comes out as 2048, while the sleep of 1 is kept as given.
  EXPECT_EQ(r->chunkSize, 2048u);
  EXPECT_EQ(r->sleepMs, 1u);
  // The whole file has been read by the time the call returns; the caller need not wait before
  // using the data.
  EXPECT_EQ(r->bytesRead, testsupport::ReadFile(Path("c.bmp")).size());
  DeleteFileReader(r);
  ASSERT_EQ(OpenTextureFile(Path("c").c_str(), &r, 0, 0), 1);
  // A chunk size of 0 selects the default.
  EXPECT_EQ(r->chunkSize, kDefaultChunkBytes);
  DeleteFileReader(r);
  EXPECT_EQ(OpenTextureFile(Path("none").c_str(), &r, 0, 0), 0);
  // A failed search leaves the output null, so a caller can test the pointer as well as the
  // result.
  EXPECT_EQ(r, nullptr);
}

TEST_F(TextureFilesTest, MaskAlphaComesFromTheBlueChannel) {
  Picture color = testsupport::PatternPicture(4, 3, 11);
  Picture mask(4, 3);
  for (int y = 0; y < 3; ++y) {
    // Red and green vary over the mask while blue stays at 0x80, so alpha taken from another
    // channel or from an average would not match.
    for (int x = 0; x < 4; ++x) mask.at(x, y) = Rgba{static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 90), 0x80};
  }
  // One odd pixel in the last corner shows up a mask applied with its rows or columns reversed.
  mask.at(3, 2).b = 0x10;
  Write("a.bmp", WriteBmp(color));
  Write("a_m.bmp", WriteBmp(mask));
  gfxx::Image img;
  ASSERT_EQ(LoadTextureWithMaskImage(Path("a.bmp").c_str(), 1, 32, &img), 1);
  EXPECT_EQ(img.format, Format::A8R8G8B8);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const Rgba& c = color.at(x, y);
      uint32_t rgb = (c.r << 16) | (c.g << 8) | c.b;
      uint32_t a = x == 3 && y == 2 ? 0x10 : 0x80;
      EXPECT_EQ(Argb(img, x, y), (a << 24) | rgb) << x << "," << y;
    }
  }
  // Without the flag the colour is opaque.
  ASSERT_EQ(LoadTextureWithMaskImage(Path("a.bmp").c_str(), 0, 32, &img), 1);
  EXPECT_EQ(AlphaAt(img, 0, 0), 0xFF);
  // On a 16-bit desktop the texture holds 4-bit channels.
  ASSERT_EQ(LoadTextureWithMaskImage(Path("a.bmp").c_str(), 1, 16, &img), 1);
  EXPECT_EQ(img.format, Format::A4R4G4B4);
  // In a little-endian A4R4G4B4 pixel the second byte holds alpha in its high half and red in its
  // low half; alpha 0x80 is reduced to 8.
  EXPECT_EQ(img.Row(0)[1] >> 4, 0x8);
  // The pair takes the mask's size from its BMP header: a mask of another kind
  // changes nothing.
  Write("b.bmp", WriteBmp(color));
  Write("b_m.png", WritePng(mask, PngKind::Rgb));
  ASSERT_EQ(LoadTexturePairImage(Path("b_m.png").c_str(), Path("b.bmp").c_str(), 32, &img), 1);
  EXPECT_EQ(AlphaAt(img, 1, 1), 0xFF);
}

TEST_F(TextureFilesTest, SmallerMaskChangesOnlyTheOverlap) {
  Write("c.bmp", WriteBmp(Picture(4, 4, Rgba{9, 9, 9})));
  Write("c_m.bmp", WriteBmp(Picture(2, 3, Rgba{0, 0, 0x40})));
  gfxx::Image img;
  ASSERT_EQ(LoadTextureWithMaskImage(Path("c.bmp").c_str(), 1, 32, &img), 1);
  EXPECT_EQ(img.width, 4);
  // The mask is 2 wide and 3 high: (1, 2) is the last pixel it covers, (2, 0) lies to its right
  // and (0, 3) below it. Pixels beyond the mask stay opaque.
  EXPECT_EQ(AlphaAt(img, 1, 2), 0x40);
  EXPECT_EQ(AlphaAt(img, 2, 0), 0xFF);
  EXPECT_EQ(AlphaAt(img, 0, 3), 0xFF);
}

TEST_F(TextureFilesTest, PairReadsPackedCopiesAndRulesOfThePair) {
  Picture color(2, 2, Rgba{0x10, 0x20, 0x30});
  // The loader is asked for p.bmp below and has to find the packed p.EX3 under the same stem.
  Write("p.EX3", testsupport::PackEx3(WriteBmp(color), "p.bmp"));
  Write("p_m.EX3", testsupport::PackEx3(WriteBmp(Picture(2, 2, Rgba{0, 0, 0x66})), "p_m.bmp"));
  gfxx::Image img;
  // Only the packed copies exist.
  ASSERT_EQ(LoadTextureWithMaskImage(Path("p.bmp").c_str(), 1, 32, &img), 1);
  EXPECT_EQ(Argb(img, 1, 1), 0x66102030u);
  // Mask only: a picture of the mask's size, transparent black with the mask's alpha.
  ASSERT_EQ(LoadTexturePairImage(Path("p_m.bmp").c_str(), Path("none.bmp").c_str(), 32, &img), 1);
  EXPECT_EQ(Argb(img, 0, 0), 0x66000000u);
  // Neither read: nothing.
  EXPECT_EQ(LoadTexturePairImage(Path("x_m.bmp").c_str(), Path("x.bmp").c_str(), 32, &img), 0);
  // The colour picture of a pair must be a BMP.
  Write("q.bmp", WritePng(color));
  EXPECT_EQ(LoadTexturePairImage(nullptr, Path("q.bmp").c_str(), 32, &img), 0);
}

TEST_F(TextureFilesTest, BmpHeaderSizeIsCheckedAgainstTheFile) {
  Picture color(8, 8, Rgba{1, 1, 1});
  std::vector<uint8_t> good = WriteBmp(color);
  Write("claims_more.bmp", WriteBmp(color, BmpKind::Rgb24, false, static_cast<int64_t>(good.size()) + 4096));
  Write("claims_zero.bmp", WriteBmp(color, BmpKind::Rgb24, false, 0));
  // The header still states the full size, but 8 rows of 24 bytes need 192 bytes of pixels, more
  // than the 100 kept.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
  Write("cut.bmp", cut);
  gfxx::Image img;
  EXPECT_EQ(LoadTexturePairImage(nullptr, Path("claims_more.bmp").c_str(), 32, &img), 0);
  EXPECT_EQ(LoadTexturePairImage(nullptr, Path("claims_zero.bmp").c_str(), 32, &img), 0);
  EXPECT_EQ(LoadTexturePairImage(nullptr, Path("cut.bmp").c_str(), 32, &img), 0);
  // A size field shorter than the pixels leaves them out as well.
  Write("claims_less.bmp", WriteBmp(color, BmpKind::Rgb24, false, 60));
  EXPECT_EQ(LoadTexturePairImage(nullptr, Path("claims_less.bmp").c_str(), 32, &img), 0);
}

TEST_F(TextureFilesTest, AlphaTextureFromTheBlueByte) {
  Picture p(3, 2, Rgba{0xAA, 0xBB, 0x5A});
  Write("alpha.png", WritePng(p, PngKind::Rgb));
  gfxx::Image img;
  ASSERT_EQ(LoadAlphaTextureImage(Path("alpha").c_str(), &img), 1);
  EXPECT_EQ(img.format, Format::A8);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  // An A8 image has one byte per pixel, so the whole buffer can be compared with the blue value
  // 0x5A.
  for (uint8_t a : img.pixels) EXPECT_EQ(a, 0x5A);
  Write("grey.dds", WriteDds(Picture(2, 2, Rgba{0x33, 0x33, 0x33}), DdsKind::L8));
  ASSERT_EQ(LoadAlphaTextureImage(Path("grey").c_str(), &img), 1);
  // A grey L8 level counts as blue too, so it becomes the alpha directly.
  EXPECT_EQ(img.pixels[0], 0x33);
}

TEST_F(TextureFilesTest, ComposeWithoutPictures) {
  gfxx::Image img;
  // Two empty sources still succeed and give a 2 x 2 picture of transparent black.
  ASSERT_EQ(ComposeTextureImage(ImageSource{}, ImageSource{}, Format::A8R8G8B8, &img), 1);
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(Argb(img, 1, 1), 0u);
  const uint8_t notBmp[] = {'P', 'N', 'G', 0};
  // A source that is present but no BMP makes the call fail; it is not treated like an empty one.
  EXPECT_EQ(ComposeTextureImage(ImageSource{notBmp, 0, sizeof notBmp}, ImageSource{}, Format::A8R8G8B8, &img), 0);
}

TEST(TextureNames, MaskFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The suffix goes before the extension, and .bmp is added where there is none. The dot in the
  // folder v1.0 must not be taken for the start of an extension.
  const Case cases[] = {
      {"a.bmp", "a_m.bmp"},
      {".\\Grp\\title\\logo.bmp", ".\\Grp\\title\\logo_m.bmp"},
      {".\\Grp\\title\\logo", ".\\Grp\\title\\logo_m.bmp"},
      {".\\v1.0\\logo", ".\\v1.0\\logo_m.bmp"},
      {"logo", "logo_m.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeMaskFileName(c.in), c.out) << c.in;
  EXPECT_EQ(PairTextureFormat(16), Format::A4R4G4B4);
  EXPECT_EQ(PairTextureFormat(32), Format::A8R8G8B8);
}

TEST_F(TextureFilesTest, TexturesHoldTheImages) {
  testsupport::GfxRecordingGraphics g;
  int live = LiveTextureCount;
  Picture color = testsupport::PatternPicture(20, 10, 5);
  Write("t.bmp", WriteBmp(color));
  Write("t_m.bmp", WriteBmp(Picture(20, 10, Rgba{0x11, 0x22, 0x80})));
  TextureHandle h = LoadTextureWithMask(Path("t.bmp").c_str(), 1);
  ASSERT_NE(h, nullptr);
  TextureWrapper* w = *h;
  EXPECT_EQ(w->usedWidth, 20);
  EXPECT_EQ(w->usedHeight, 10);
  // The texture sides are rounded up to powers of two, 20 x 10 to 32 x 16, while usedWidth and
  // usedHeight keep the picture's size.
  EXPECT_EQ(w->desc.width, 32);
  EXPECT_EQ(w->desc.height, 16);
  EXPECT_EQ(w->desc.format, gfx::Format::A8R8G8B8);
  EXPECT_EQ(w->desc.pool, gfx::Pool::Managed);
  std::vector<uint32_t> px;
  ASSERT_TRUE(gfx::Succeeded(D3DDevice->readSurface(w->surface, &px)));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const Rgba& c = color.at(x, y);
      // Rows of the surface are 32 pixels apart, the texture's width and not the picture's 20.
      ASSERT_EQ(px[static_cast<size_t>(y) * 32 + x], 0x80000000u | (c.r << 16) | (c.g << 8) | c.b) << x << "," << y;
    }
  }
  FreeTexture(h);

  // On a 16-bit desktop the pair is A4R4G4B4.
  AdapterInfo sixteen;
  sixteen.desktopFormat = gfx::Format::R5G6B5;
  AdapterInfo* saved = Adapter;
  Adapter = &sixteen;
  h = LoadTexturePair(Path("t_m.bmp").c_str(), Path("t.bmp").c_str());
  // Put back before the ASSERT, which may leave the test at once: the global would otherwise keep
  // pointing at the local sixteen.
  Adapter = saved;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((*h)->desc.format, gfx::Format::A4R4G4B4);
  FreeTexture(h);

  Write("d.dds", WriteDds(Picture(8, 4, Rgba{0, 0xFF, 0}), DdsKind::Dxt1));
  h = LoadTextureFile(0, 0, Path("d").c_str());
  ASSERT_NE(h, nullptr);
  // The DXT1 blocks are decoded on loading; the texture itself is uncompressed.
  EXPECT_EQ((*h)->desc.format, gfx::Format::A8R8G8B8);
  ASSERT_TRUE(gfx::Succeeded(D3DDevice->readSurface((*h)->surface, &px)));
  EXPECT_EQ(px[0], 0xFF00FF00u);
  FreeTexture(h);

  h = LoadAlphaTexture(Path("t_m").c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ((*h)->desc.format, gfx::Format::A8);
  FreeTexture(h);
  EXPECT_EQ(LiveTextureCount, live);
}

TEST_F(TextureFilesTest, LoadersGiveNoTextureWithoutPictures) {
  EXPECT_EQ(LoadTextureFile(0, 0, Path("none").c_str()), nullptr);
  EXPECT_EQ(LoadAlphaTexture(Path("none").c_str()), nullptr);
  EXPECT_EQ(LoadTexturePair(nullptr, Path("none.bmp").c_str()), nullptr);
  EXPECT_EQ(LoadTextureWithMask(Path("none.bmp").c_str(), 1), nullptr);
}

}  // namespace
