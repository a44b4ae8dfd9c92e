// Page textures built from sprite-cut pixels, read back from the pages' CPU side:
// every pixel type, the 16-bit reduction, the palette fix, skip flags, page masks,
// replacement palettes and pages that cannot be created.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Dxtools/TarnelFiles.h"
#include "support/cpu_texture_graphics.h"
#include "formats/tarnel_writer.h"

using namespace testsupport;

namespace {

// Frees the set through the module's own function, which also releases the page textures built for
// it.
struct SetDeleter {
  void operator()(TarnelImageSet* s) const { FreeTarnelImageSet(s); }
};
using SetPtr = std::unique_ptr<TarnelImageSet, SetDeleter>;

// The caller owns the set, and a file that cannot be parsed shows as a null pointer. The bytes
// passed in may be a temporary, as they are in most tests, since the set is used long after they
// are gone.
SetPtr Parse(const std::vector<uint8_t>& bytes) { return SetPtr(ParseTarnelImageSet(bytes.data(), bytes.size(), 1)); }

// The rule every reduced channel follows: 0 stays 0, nothing else becomes 0.
uint32_t Reduce(uint32_t v, int bits) {
  // The result is worked out here on its own instead of asking the tested code. With 4 bits 200
  // gives 12 and 1 to 15 give 1; with 5 bits 200 gives 25 and 4 gives 1.
  if (v == 0) return 0;
  if (v < (1u << (8 - bits))) return 1;
  return v >> (8 - bits);
}

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// What pixel i of a block of a type shows, as ARGB.
uint32_t ExpectedArgb(int type, const uint8_t* filePalette, const uint8_t* own, const std::vector<uint8_t>& block,
                      size_t i) {
  // The number of pixels, not bytes. Types 4 and 5 keep all indices first and the alphas behind
  // them, so this is also the distance from a pixel's index to its alpha.
  size_t count = block.size() / static_cast<size_t>(TarnelWriterBytesPerPixel(type));
  switch (type) {
    case 0: {
      const uint8_t* e = filePalette + 4 * block[i];
      // Index 0 is transparent but still brings its palette colour along, so the palette passed in
      // must already have had the fix applied, as the pages are built from the fixed one.
      return Argb(block[i] ? 255 : 0, e[0], e[1], e[2]);
    }
    case 1:
      return Argb(block[4 * i + 3], block[4 * i + 2], block[4 * i + 1], block[4 * i]);
    case 2: {
      // Type 2 works like type 0 but with the image's own palette.
      const uint8_t* e = own + 4 * block[i];
      return Argb(block[i] ? 255 : 0, e[0], e[1], e[2]);
    }
    case 3:
      // The block holds alphas only; the colour is the first entry of the image's own palette for
      // all its pixels.
      return Argb(block[i], own[0], own[1], own[2]);
    case 4: {
      const uint8_t* e = own + 4 * block[i];
      // The alpha plane alone decides about transparency here, so index 0 is an ordinary colour,
      // unlike in types 0 and 2.
      return Argb(block[count + i], e[0], e[1], e[2]);
    }
    case 5: {
      const uint8_t* e = filePalette + 4 * block[i];
      return Argb(block[count + i], e[0], e[1], e[2]);
    }
  }
  return 0;
}

// The page's stored value of an ARGB colour.
uint32_t Pack(gfx::Format f, uint32_t argb) {
  uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  switch (f) {
    case gfx::Format::A8R8G8B8:
      return argb;
    case gfx::Format::A4R4G4B4:
      return (Reduce(a, 4) << 12) | (Reduce(r, 4) << 8) | (Reduce(g, 4) << 4) | Reduce(b, 4);
    case gfx::Format::A1R5G5B5:
      // One bit of alpha: anything above 0 counts as opaque.
      return ((a ? 1u : 0u) << 15) | (Reduce(r, 5) << 10) | (Reduce(g, 5) << 5) | Reduce(b, 5);
    default:
      return 0;
  }
}

uint32_t PageValue(const std::vector<uint8_t>& bytes, int bytesPerPixel, int x, int y) {
  // Assumes pages 256 pixels wide whose rows follow each other without a gap.
  size_t at = (static_cast<size_t>(y) * 256 + x) * bytesPerPixel;
  uint32_t v = 0;
  std::memcpy(&v, &bytes[at], bytesPerPixel);
  return v;
}

// A page without a texture gives Unknown, so a comparison with a real format fails cleanly instead
// of reading through a null wrapper.
gfx::Format PageFormat(const TarnelImageSet* set, int page) {
  TextureWrapper* w = HandleWrapper(GetTarnelPage(set, page));
  return w ? w->desc.format : gfx::Format::Unknown;
}

// A file palette with distinct entries; entry 0 and entry 7 need the fix.
std::array<uint8_t, 1024> FilePalette() {
  std::array<uint8_t, 1024> p{};
  for (int i = 0; i < 256; ++i) {
    // The product wraps at 256, so entry 37 gets 3. Entries stay distinct all the same, because
    // green counts down without repeating.
    p[4 * i] = static_cast<uint8_t>(i * 7);
    p[4 * i + 1] = static_cast<uint8_t>(255 - i);
    // The first 16 entries have blue values from 0 to 15, where the rule for small channels
    // matters on 16-bit pages.
    p[4 * i + 2] = static_cast<uint8_t>(i < 16 ? i : i / 3);
    p[4 * i + 3] = 0x5A;
  }
  // Entry 0 starts as a visible colour and entry 7 as pure black, the two cases the palette fix
  // changes.
  p[0] = 255, p[1] = 0, p[2] = 255;
  p[28] = 0, p[29] = 0, p[30] = 0;
  return p;
}

// One image of each type, two cells each (one down the page, one across): type 0
// alone on page 0, the others on pages 1-5, and one more type-0 image on page 1.
TarnelFilePlan AllTypesPlan() {
  // Only the layout is set; the pixel blocks are left empty. CompleteTarnelPlan has to fill them
  // before ExpectPagesMatch can compare anything, because that function reads a block for each
  // cell.
  TarnelFilePlan plan;
  plan.palette = FilePalette();
  plan.pageCount = 6;
  plan.cellSize = 32;
  for (int type = 0; type <= 5; ++type) {
    TarnelImagePlan img;
    // Slots 10 to 15 follow the pixel types, and the test of stage images relies on slot 11 being
    // the second image.
    img.slot = 10 + type;
    img.pixelType = type;
    img.right = 95;
    img.bottom = 63;
    // The two cells lie side by side in the image, 32 and 64 pixels wide, which gives the right
    // edge of 95. On the page they are placed apart, so that mixing up page and image positions,
    // or width and height, shows.
    img.cells = {{128, 224, 32, 64, 0, 0, type, false}, {160, 224, 64, 32, 96, 128, type, false}};
    plan.images.push_back(img);
  }
  TarnelImagePlan extra;
  extra.slot = 30;
  extra.pixelType = 0;
  extra.right = 31;
  extra.bottom = 31;
  // Placed clear of the two cells already on page 1. It makes palette pixels with plain
  // transparency land on a page that has a full-colour format.
  extra.cells = {{128, 224, 32, 32, 192, 192, 1, false}};
  plan.images.push_back(extra);
  return plan;
}

// Checks every block of every image against the description, and that nothing else
// on the pages was written.
void ExpectPagesMatch(const TarnelImageSet* set, const TarnelFilePlan& plan, const uint8_t* filePalette) {
  std::vector<std::vector<uint8_t>> pages(set->pageCount);
  std::vector<std::vector<bool>> written(set->pageCount, std::vector<bool>(256 * 256, false));
  // Each page is read back once, since the loops below look at its pixels one at a time.
  for (int p = 0; p < set->pageCount; ++p) pages[p] = TextureBytes(GetTarnelPage(set, p));
  for (const TarnelImagePlan& img : plan.images) {
    for (size_t c = 0; c < img.cells.size(); ++c) {
      const TarnelCellPlan& cell = img.cells[c];
      SCOPED_TRACE(testing::Message() << "slot " << img.slot << " cell " << c);
      gfx::Format f = PageFormat(set, cell.page);
      int bpp = f == gfx::Format::A8R8G8B8 ? 4 : 2;
      // A fatal failure here leaves only this function; the calling test goes on.
      ASSERT_FALSE(pages[cell.page].empty());
      int mismatches = 0;
      for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
          size_t i = static_cast<size_t>(y) * cell.width + x;
          // Marked before the skip check, so the area of a skipped cell is left out of the search
          // for stray pixels as well. A test that cares whether it stayed empty must look for
          // itself.
          written[cell.page][(cell.pageY + y) * 256 + cell.pageX + x] = true;
          if (cell.skip) continue;
          uint32_t want = Pack(f, ExpectedArgb(img.pixelType, filePalette, img.palette.data(), img.blocks[c], i));
          uint32_t got = PageValue(pages[cell.page], bpp, cell.pageX + x, cell.pageY + y);
          // At most three pixels are reported per cell, which keeps a thoroughly wrong page from
          // flooding the output; the first one is enough to fail the test.
          if (want != got && ++mismatches <= 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": want " << std::hex << want << " got " << got;
          }
        }
      }
    }
  }
  for (int p = 0; p < set->pageCount; ++p) {
    int bpp = PageFormat(set, p) == gfx::Format::A8R8G8B8 ? 4 : 2;
    int stray = 0;
    for (int i = 0; i < 256 * 256; ++i) {
      // Counts on pages starting out as zeros: whatever no cell covers has to be 0.
      if (!written[p][i] && PageValue(pages[p], bpp, i % 256, i / 256) != 0) ++stray;
    }
    EXPECT_EQ(stray, 0) << "page " << p;
  }
}

}  // namespace

TEST(TarnelPages, EveryPixelTypeOnThirtyTwoBitPages) {
  CpuTextureGraphics g;
  TarnelFilePlan plan = CompleteTarnelPlan(AllTypesPlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  // Page 0 holds nothing but type 0 and can use the 16-bit format with one alpha bit. From page 1
  // on there are types that need more alpha, and the single type-0 image on page 1 does not change
  // that.
  EXPECT_EQ(set->firstFullColourPage, 1u);
  EXPECT_EQ(PageFormat(set.get(), 0), gfx::Format::A1R5G5B5);
  for (int p = 1; p < 6; ++p) EXPECT_EQ(PageFormat(set.get(), p), gfx::Format::A8R8G8B8);
  // The fix is applied to a copy, because the plan keeps the palette as it is in the file while
  // the pages show the fixed colours. What the fix itself does is checked with fixed numbers in
  // PaletteFixAndFiveBitColours.
  std::array<uint8_t, 1024> fixed = plan.palette;
  FixTarnelPalette(fixed.data());
  ExpectPagesMatch(set.get(), plan, fixed.data());
}

TEST(TarnelPages, EveryPixelTypeOnSixteenBitPages) {
  CpuTextureGraphics g;
  // Must come before the build. With a 16-bit display the pages from 1 on go to A4R4G4B4, while
  // page 0 keeps the format it has on a 32-bit display.
  g.UseDesktopFormat(gfx::Format::R5G6B5);
  TarnelFilePlan plan = CompleteTarnelPlan(AllTypesPlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  EXPECT_EQ(PageFormat(set.get(), 0), gfx::Format::A1R5G5B5);
  for (int p = 1; p < 6; ++p) EXPECT_EQ(PageFormat(set.get(), p), gfx::Format::A4R4G4B4);
  std::array<uint8_t, 1024> fixed = plan.palette;
  FixTarnelPalette(fixed.data());
  ExpectPagesMatch(set.get(), plan, fixed.data());
}

TEST(TarnelPages, PaletteFixAndFiveBitColours) {
  CpuTextureGraphics g;
  TarnelFilePlan plan;
  plan.palette = FilePalette();
  // Entry 9 becomes (4, 200, 0), which has one channel that is raised, one that is shifted and one
  // that stays 0.
  plan.palette[4 * 9] = 4, plan.palette[4 * 9 + 1] = 200, plan.palette[4 * 9 + 2] = 0;
  TarnelImagePlan img;
  img.slot = 0;
  img.right = img.bottom = 31;
  img.cells = {{0, 0, 32, 32, 0, 0, 0, false}};
  // Mostly index 9, with index 0 and index 7 as the first two pixels, so the checks at the end
  // find the three colours next to each other in the top row.
  std::vector<uint8_t> block(32 * 32, 9);
  block[0] = 0;
  block[1] = 7;
  img.blocks = {block};
  plan.images = {img};
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  const uint8_t* e0 = set->palette;
  const uint8_t* e7 = set->palette + 28;
  // Entry 0 was (255, 0, 255) in the file and is turned black.
  EXPECT_EQ(e0[0] | e0[1] | e0[2], 0);
  EXPECT_EQ(e0[3], 0x5A) << "the fourth byte stays";
  // Black at any entry other than 0 is raised to (1, 1, 1), so an opaque black pixel does not
  // share its colour with the transparent entry.
  EXPECT_EQ(e7[0], 1);
  EXPECT_EQ(e7[1], 1);
  EXPECT_EQ(e7[2], 1);
  std::vector<uint8_t> page = TextureBytes(GetTarnelPage(set.get(), 0));
  EXPECT_EQ(PageValue(page, 2, 0, 0), 0u) << "index 0 is transparent";
  EXPECT_EQ(PageValue(page, 2, 1, 0), 0x8000u | (1u << 10) | (1u << 5) | 1u) << "(1, 1, 1) stays visible";
  EXPECT_EQ(PageValue(page, 2, 2, 0), 0x8000u | (1u << 10) | (25u << 5)) << "(4, 200, 0)";
}

TEST(TarnelPages, OneColourImageTakesThePixelAsAlpha) {
  CpuTextureGraphics g;
  TarnelFilePlan plan;
  TarnelImagePlan img;
  img.slot = 3;
  img.pixelType = 3;
  img.right = img.bottom = 31;
  // Pure red; the fourth byte is 0 and must not be used as the alpha, which comes from the pixels:
  // 128 gives 0x80FF0000.
  img.palette = {255, 0, 0, 0};
  img.cells = {{0, 0, 32, 32, 0, 0, 0, false}};
  img.blocks = {std::vector<uint8_t>(32 * 32, 128)};
  plan.images = {img};
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  std::vector<uint8_t> page = TextureBytes(GetTarnelPage(set.get(), 0));
  EXPECT_EQ(PageValue(page, 4, 5, 5), 0x80FF0000u);
}

TEST(TarnelPages, SkippedCellsAreNotWrittenButKeepTheirPixels) {
  CpuTextureGraphics g;
  TarnelFilePlan plan;
  plan.palette = FilePalette();
  TarnelImagePlan img;
  img.slot = 1;
  img.right = 95;
  img.bottom = 31;
  // The skipped cell sits between two drawn ones. Its pixels are still in the file, and if the
  // build did not step over them the third cell would show the second cell's pixels.
  img.cells = {{128, 224, 32, 32, 0, 0, 0, false}, {160, 224, 32, 32, 32, 0, 0, true},
               {192, 224, 32, 32, 64, 0, 0, false}};
  plan.images = {img};
  plan = CompleteTarnelPlan(plan);
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  std::array<uint8_t, 1024> fixed = plan.palette;
  FixTarnelPalette(fixed.data());
  ExpectPagesMatch(set.get(), plan, fixed.data());
  std::vector<uint8_t> page = TextureBytes(GetTarnelPage(set.get(), 0));
  // Needed in addition to ExpectPagesMatch, which neither compares skipped cells nor counts them
  // as stray.
  int nonZero = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 32; x < 64; ++x) nonZero += PageValue(page, 2, x, y) != 0;
  EXPECT_EQ(nonZero, 0);
}

TEST(TarnelPages, MaskedPagesGetNoTexture) {
  CpuTextureGraphics g;
  TarnelFilePlan plan = CompleteTarnelPlan(AllTypesPlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  const uint8_t mask[6] = {1, 1, 0, 1, 1, 1};
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), mask, 6, 1), 1);
  EXPECT_EQ(GetTarnelPage(set.get(), 2), nullptr);
  EXPECT_NE(GetTarnelPage(set.get(), 3), nullptr);
  // A mask shorter than the page count builds no page past its end.
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), mask, 2, 1), 1);
  EXPECT_NE(GetTarnelPage(set.get(), 1), nullptr);
  for (int p = 2; p < 6; ++p) EXPECT_EQ(GetTarnelPage(set.get(), p), nullptr) << p;
}

TEST(TarnelPages, PagesThatCannotBeMadeStayEmpty) {
  CpuTextureGraphics g;
  TarnelFilePlan plan = CompleteTarnelPlan(AllTypesPlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  // Lets only the creation with index 1 fail. The build is still expected to report success, so
  // callers have to be ready for a null page after a result of 1.
  g.device.failWhen = [](int index, int, int, gfx::Format, gfx::Pool) { return index == 1; };
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  g.device.failWhen = nullptr;
  EXPECT_EQ(GetTarnelPage(set.get(), 1), nullptr);
  std::vector<uint8_t> page5 = TextureBytes(GetTarnelPage(set.get(), 5));
  ASSERT_FALSE(page5.empty());
  EXPECT_NE(PageValue(page5, 4, 1, 1), 0u) << "the other pages are still built";
}

TEST(TarnelPages, AnotherPaletteRebuildsThePages) {
  CpuTextureGraphics g;
  TarnelFilePlan plan = CompleteTarnelPlan(AllTypesPlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  // Taken after the first build, so an equal count after the second one means that six pages were
  // replaced by six others.
  int live = LiveTextureCount;
  // Blue is 0x40 throughout, so no entry is black and the fix changes only entry 0.
  std::array<uint8_t, 1024> other{};
  for (int i = 0; i < 256; ++i) {
    other[4 * i] = static_cast<uint8_t>(255 - i);
    other[4 * i + 1] = static_cast<uint8_t>(i);
    other[4 * i + 2] = 0x40;
  }
  ASSERT_EQ(BuildTarnelPages(other.data(), set.get(), nullptr, 0, 1), 1);
  EXPECT_EQ(LiveTextureCount, live) << "the old pages went";
  plan.palette = other;
  std::array<uint8_t, 1024> fixed = other;
  FixTarnelPalette(fixed.data());
  // Only types 0 and 5 take their colours from the replaced palette; the other images have to come
  // out as before.
  ExpectPagesMatch(set.get(), plan, fixed.data());

  // Without keeping the pixels the set builds once more, then no longer.
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 0), 1);
  EXPECT_EQ(set->pixelPool, nullptr);
  // Remembered so that the refused build can be shown to leave the very same texture in place, not
  // just some texture.
  TextureHandle page1 = GetTarnelPage(set.get(), 1);
  EXPECT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 0);
  EXPECT_EQ(GetTarnelPage(set.get(), 1), page1) << "a failed build changes nothing";
  EXPECT_EQ(BuildTarnelPages(nullptr, nullptr, nullptr, 0, 1), 0);
}

TEST(TarnelPages, FreeingASetFreesItsPages) {
  CpuTextureGraphics g;
  // Both counts are taken before parsing, so the memory of the set itself is covered as well as
  // its pages.
  int live = LiveTextureCount, blocks = LiveBlockCount;
  SetPtr set = Parse(WriteTarnelFile(AllTypesPlan()));
  ASSERT_TRUE(set);
  ASSERT_EQ(BuildTarnelPages(nullptr, set.get(), nullptr, 0, 1), 1);
  EXPECT_EQ(LiveTextureCount, live + 6);
  // Freed by hand so that the counts can be checked while the test is still running and the
  // graphics setup still exists.
  set.reset();
  EXPECT_EQ(LiveTextureCount, live);
  EXPECT_EQ(LiveBlockCount, blocks);
  FreeTarnelImageSet(nullptr);
}

TEST(TarnelPages, StageImagesByNumber) {
  // The set is a global that other tests in this program can see, so its old value is put back at
  // the end.
  TarnelImageSet* saved = StageImageSet;
  StageImageSet = nullptr;
  EXPECT_EQ(GetStageTarnelImage(10), nullptr);
  SetPtr set = Parse(WriteTarnelFile(AllTypesPlan()));
  // The global only borrows the set, which SetPtr still owns. It has to be put back before the set
  // is destroyed at the end of the test, or it would point at freed memory.
  StageImageSet = set.get();
  // Images are found by slot number and not by position: slot 11 is the second image in the list.
  // Numbers that no image uses give null.
  EXPECT_EQ(GetStageTarnelImage(11), &set->images[1]);
  EXPECT_EQ(GetStageTarnelImage(9), nullptr);
  EXPECT_EQ(GetStageTarnelImage(3000), nullptr);
  StageImageSet = saved;
}
