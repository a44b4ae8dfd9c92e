// Reading sprite-cut files: header, images, cells, pools, and the checks that refuse
// a broken file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Dxtools/TarnelFiles.h"
#include "formats/tarnel_writer.h"
#include "support/test_env.h"

using namespace testsupport;

namespace {

// Frees the parsed set at the end of its scope, even when a failed ASSERT returns early. For a
// refused file the pointer is null and unique_ptr skips the call.
struct SetDeleter {
  void operator()(TarnelImageSet* s) const { FreeTarnelImageSet(s); }
};
using SetPtr = std::unique_ptr<TarnelImageSet, SetDeleter>;

// Some tests pass a temporary vector that is gone before the set is read, so the parser must copy
// what it keeps and not point into these bytes.
SetPtr Parse(const std::vector<uint8_t>& bytes, int keepPixels = 1) {
  return SetPtr(ParseTarnelImageSet(bytes.data(), bytes.size(), keepPixels));
}

// Three images of different types over two pages with 32-pixel cells.
TarnelFilePlan SamplePlan() {
  TarnelFilePlan plan;
  plan.pageCount = 3;
  plan.cellSize = 32;
  // The bytes of an entry follow different patterns (entry 10 is 10, 245, 5, 0x77), so swapped
  // channels or a rewritten fourth byte fail the 1024-byte compare in ImagesCellsAndPools.
  for (int i = 0; i < 256; ++i) {
    plan.palette[4 * i] = static_cast<uint8_t>(i);
    plan.palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
    plan.palette[4 * i + 2] = static_cast<uint8_t>(i / 2);
    plan.palette[4 * i + 3] = 0x77;
  }
  TarnelImagePlan a;
  a.slot = 5;
  a.name = "stand";
  a.pixelType = 0;
  a.left = 10;
  a.top = 20;
  a.right = 10 + 95;
  a.bottom = 20 + 31;
  // Each entry gives x, y, width, height, the corner on the page, the page and the skip flag. The
  // three shapes are a strip of 3 cells down, one of 3 across, and a single cell in the page's
  // last corner.
  a.cells = {{130, 240, 32, 96, 0, 0, 0, false}, {162, 240, 96, 32, 32, 64, 0, true}, {200, 300, 32, 32, 224, 224, 0, false}};
  TarnelImagePlan b;
  b.slot = 6;
  b.name = "glow";
  b.pixelType = 4;
  b.right = 31;
  b.bottom = 63;
  b.cells = {{0, 0, 32, 64, 64, 0, 2, false}};
  TarnelImagePlan c;
  c.slot = 2999;
  c.name = "tint";
  c.pixelType = 3;
  c.palette = {255, 0, 0, 9};
  c.cells = {{0, 0, 32, 32, 0, 128, 1, false}};
  plan.images = {a, b, c};
  return plan;
}

}  // namespace

TEST(TarnelParse, SignatureAloneMakesAFile) {
  TempDir dir;
  std::vector<uint8_t> file = WriteTarnelFile(SamplePlan());
  // The signature text ends at byte 10. Bytes 11 to 31 get junk to show that neither the check nor
  // the loader minds what they hold.
  for (int i = 11; i < 32; ++i) file[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(WriteFile(dir / "ok.bin", file));
  EXPECT_EQ(IsTarnelFile((dir / "ok.bin").c_str()), 1);
  SetPtr set(LoadTarnelFile((dir / "ok.bin").c_str(), 1));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->imageCount, 3);

  file[10] = '4';
  ASSERT_TRUE(WriteFile(dir / "other.bin", file));
  EXPECT_EQ(IsTarnelFile((dir / "other.bin").c_str()), 0);
  EXPECT_FALSE(SetPtr(LoadTarnelFile((dir / "other.bin").c_str(), 1)));
  // The signature is right here, but the file is only 20 bytes long, so a matching start is not
  // enough by itself.
  ASSERT_TRUE(WriteFile(dir / "short.bin", std::string("Tarnel Kit3 and less")));
  EXPECT_EQ(IsTarnelFile((dir / "short.bin").c_str()), 0);
  EXPECT_EQ(IsTarnelFile((dir / "missing.bin").c_str()), 0);
  EXPECT_FALSE(SetPtr(LoadTarnelFile((dir / "missing.bin").c_str(), 1)));
}

TEST(TarnelParse, ImagesCellsAndPools) {
  TarnelFilePlan plan = CompleteTarnelPlan(SamplePlan());
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  EXPECT_EQ(set->imageCount, 3);
  EXPECT_EQ(set->pageCount, 3);
  EXPECT_EQ(set->cellSize, 32);
  EXPECT_EQ(std::memcmp(set->palette, plan.palette.data(), 1024), 0);
  // A slot holds the image's index in file order, or -1 when unused. GetTarnelImage must also turn
  // away numbers outside the table, such as 3000, one past the last slot.
  EXPECT_EQ(set->slots[5], 0);
  EXPECT_EQ(set->slots[6], 1);
  EXPECT_EQ(set->slots[2999], 2);
  EXPECT_EQ(set->slots[0], -1);
  EXPECT_EQ(GetTarnelImage(set.get(), 7), nullptr);
  EXPECT_EQ(GetTarnelImage(set.get(), -1), nullptr);
  EXPECT_EQ(GetTarnelImage(set.get(), 3000), nullptr);
  // The lowest page holding a cell of types 1-5: the type-3 image's page 1.
  EXPECT_EQ(set->firstFullColourPage, 1u);

  const TarnelImage* a = GetTarnelImage(set.get(), 5);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->head.name, "stand");
  EXPECT_EQ(a->head.left, 10);
  EXPECT_EQ(a->head.bottom, 51);
  EXPECT_EQ(a->firstCell, 0);
  EXPECT_EQ(a->cellCount, 3);
  EXPECT_EQ(a->paletteIndex, -1);
  EXPECT_EQ(a->pixelOffset, 0);

  struct Expect {
    int cell, x, y, span, skip;
    TarnelBlock block;
  };
  // Parsed positions are relative to an origin at 128, 224: the planned 130, 240 becomes 2, 16,
  // and 0, 0 becomes -128, -224. The span is the strip's length in cells, positive down and
  // negative across, so 96 / 32 gives 3 or -3. TarnelCellPlace turns it back into a width and
  // height.
  const Expect expects[] = {
      {0, 2, 16, 3, 0, {0, 0, 0, 32, 96}},       // 32 x 96 runs down the page
      {1, 34, 16, -3, 1, {0, 32, 64, 96, 32}},   // 96 x 32 runs across
      {2, 72, 76, 1, 0, {0, 224, 224, 32, 32}},  // the page's last cell
      {3, -128, -224, 2, 0, {2, 64, 0, 32, 64}},
      {4, -128, -224, 1, 0, {1, 0, 128, 32, 32}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.cell);
    const TarnelCell& c = set->cells[e.cell];
    EXPECT_EQ(c.x, e.x);
    EXPECT_EQ(c.y, e.y);
    EXPECT_EQ(c.span, e.span);
    EXPECT_EQ(c.skip, e.skip);
    TarnelBlock b = TarnelCellPlace(set.get(), c);
    EXPECT_EQ(b.page, e.block.page);
    EXPECT_EQ(b.x, e.block.x);
    EXPECT_EQ(b.y, e.block.y);
    EXPECT_EQ(b.width, e.block.width);
    EXPECT_EQ(b.height, e.block.height);
  }

  // The pools hold the own palettes and every block (skipped ones too) in order.
  std::vector<uint8_t> pixels, palettes;
  for (const auto& img : plan.images) {
    palettes.insert(palettes.end(), img.palette.begin(), img.palette.end());
    for (const auto& block : img.blocks) pixels.insert(pixels.end(), block.begin(), block.end());
  }
  ASSERT_EQ(set->pixelBytes, pixels.size());
  EXPECT_EQ(std::memcmp(set->pixelPool, pixels.data(), pixels.size()), 0);
  ASSERT_EQ(set->paletteEntries * 4, static_cast<int>(palettes.size()));
  EXPECT_EQ(std::memcmp(set->palettePool, palettes.data(), palettes.size()), 0);
  const TarnelImage* b = GetTarnelImage(set.get(), 6);
  const TarnelImage* c = GetTarnelImage(set.get(), 2999);
  // Palette offsets count entries: image b takes 0 to 255, so the single entry of c is 256. Pixel
  // offsets count bytes, and type 4 needs two per pixel: b starts at 3072 + 3072 + 1024 = 7168 and
  // c 4096 later, at 11264.
  EXPECT_EQ(b->paletteIndex, 0);
  EXPECT_EQ(c->paletteIndex, 256);
  EXPECT_EQ(b->pixelOffset, 32 * 96 + 96 * 32 + 32 * 32);
  EXPECT_EQ(c->pixelOffset, b->pixelOffset + 32 * 64 * 2);
}

TEST(TarnelParse, WithoutPixelsOnlyRecordsAreKept) {
  SetPtr set = Parse(WriteTarnelFile(SamplePlan()), 0);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->pixelPool, nullptr);
  EXPECT_EQ(set->palettePool, nullptr);
  // The page search gives no result when pixels are dropped, although images of types 3 and 4 are
  // present.
  EXPECT_EQ(set->firstFullColourPage, 0xFFFFFFFFu);
  for (int i = 0; i < set->imageCount; ++i) {
    EXPECT_EQ(set->images[i].pixelOffset, -1);
    EXPECT_EQ(set->images[i].paletteIndex, -1);
  }
  EXPECT_EQ(set->cells[0].span, 3);
}

TEST(TarnelParse, ImageWithoutPixelsKeepsItsCells) {
  TarnelFilePlan plan = SamplePlan();
  plan.images[0].bitDepth = 0;  // no pixel data follows its head
  SetPtr set = Parse(WriteTarnelFile(plan));
  ASSERT_TRUE(set);
  const TarnelImage* a = GetTarnelImage(set.get(), 5);
  EXPECT_EQ(a->pixelOffset, -1);
  EXPECT_EQ(a->cellCount, 3);
  // The first image adds nothing to the pool, so the second one's blocks start at 0 instead of
  // 7168.
  EXPECT_EQ(GetTarnelImage(set.get(), 6)->pixelOffset, 0);
}

TEST(TarnelParse, BrokenFilesAreRefused) {
  TarnelFileLayout layout;
  const std::vector<uint8_t> good = WriteTarnelFile(SamplePlan(), &layout);
  // The unspoiled file must load, or the refusals below would prove nothing about the change each
  // case makes.
  ASSERT_TRUE(Parse(good));
  const size_t head0 = layout.headOffsets[0];
  const size_t cell0 = layout.cellTable;
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Cell records are 24 bytes, with width at 8, height at 12, page x at 0x10, page y at 0x12 and
  // page at 0x14. Pages are 256 pixels square, so a 96-pixel strip starting at 192 would end at
  // 288. Height 80 is two and a half cells of 32, and 64 x 96 is more than one cell both ways.
  // 0xFFE0 is -32 as a signed 16-bit number.
  const Case cases[] = {
      {"header cut short", [](auto& f) { f.resize(kTarnelHeaderSize - 1); }},
      {"no pages", [](auto& f) { PokeLe32(f, kTarnelPageCountOffset, 0xFFFFFFFFu); }},
      {"negative page count", [](auto& f) { PokeLe32(f, kTarnelPageCountOffset, 0xFFFFFFF0u); }},
      {"more pages than a set may have", [](auto& f) { PokeLe32(f, kTarnelPageCountOffset, kTarnelMaxPages); }},
      {"cell size 0", [](auto& f) { PokeLe32(f, kTarnelCellSizeOffset, 0); }},
      {"cell size 24", [](auto& f) { PokeLe32(f, kTarnelCellSizeOffset, 24); }},
      {"cell size 512", [](auto& f) { PokeLe32(f, kTarnelCellSizeOffset, 512); }},
      {"cell table beyond the file", [](auto& f) { PokeLe32(f, kTarnelCellTableOffset, 0x7FFFFFF0); }},
      {"cell table at a negative offset", [](auto& f) { PokeLe32(f, kTarnelCellTableOffset, 0x80000000u); }},
      {"head beyond the file", [](auto& f) { PokeLe32(f, kTarnelSlotsOffset + 4 * 5, 0x7FFFFFF0); }},
      {"head cut by the file's end", [&](auto& f) { PokeLe32(f, kTarnelSlotsOffset + 4 * 5, f.size() - 71); }},
      {"negative head offset", [](auto& f) { PokeLe32(f, kTarnelSlotsOffset + 4 * 5, 0xFFFFFFFEu); }},
      {"negative first cell", [&](auto& f) { PokeLe32(f, head0 + 0x40, 0xFFFFFFFFu); }},
      {"cells beyond the table", [&](auto& f) { PokeLe16(f, head0 + 0x44, 60000); }},
      {"two slots share an image", [&](auto& f) { PokeLe32(f, kTarnelSlotsOffset + 4 * 7, head0); }},
      {"cell of width 0", [&](auto& f) { PokeLe32(f, cell0 + 8, 0); }},
      {"cell not a whole number of cells high", [&](auto& f) { PokeLe32(f, cell0 + 12, 80); }},
      {"cell wider and higher than one cell", [&](auto& f) { PokeLe32(f, cell0 + 8, 64); }},
      {"cell on a page beyond the count", [&](auto& f) { PokeLe16(f, cell0 + 0x14, 3); }},
      {"cell on a negative page", [&](auto& f) { PokeLe16(f, cell0 + 0x14, 0xFFFF); }},
      {"cell left of the page", [&](auto& f) { PokeLe16(f, cell0 + 0x10, 0xFFE0); }},
      {"cell below the page", [&](auto& f) { PokeLe16(f, cell0 + 0x12, 256); }},
      {"block running off the page", [&](auto& f) { PokeLe16(f, cell0 + 0x12, 192); }},
      {"block running off the page's side", [&](auto& f) { PokeLe16(f, cell0 + 24 + 0x10, 192); }},
      {"cell table cut by the file's end", [&](auto& f) { f.resize(f.size() - 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(Parse(bad));
    // Dropping the pixels must not loosen the checks, and MeasureTarnelFile has to refuse the same
    // files as the parser.
    EXPECT_FALSE(Parse(bad, 0)) << "also without pixels";
    TarnelFileCounts counts{};
    EXPECT_EQ(MeasureTarnelFile(bad.data(), bad.size(), &counts), 0);
  }
}

TEST(TarnelParse, PixelsMustFollowTheirHead) {
  // The last image's blocks end where the cell table starts; moving the table
  // earlier leaves the pixels claimed by the heads partly outside the file.
  TarnelFilePlan plan = SamplePlan();
  plan.images.resize(1);
  TarnelFileLayout layout;
  std::vector<uint8_t> file = WriteTarnelFile(plan, &layout);
  std::vector<uint8_t> records(file.begin() + static_cast<long>(layout.cellTable), file.end());
  // After the start of the pixel data only 100 bytes and the three 24-byte records remain, 172 in
  // all, while the image claims 7168. The cell table stays whole at its new place, so the refusal
  // comes from the pixels.
  file.resize(layout.dataOffsets[0] + 100);
  size_t table = file.size();
  file.insert(file.end(), records.begin(), records.end());
  PokeLe32(file, kTarnelCellTableOffset, static_cast<uint32_t>(table));
  EXPECT_FALSE(Parse(file));
  // Without pixel data in the file the same records are sound.
  PokeLe32(file, layout.headOffsets[0] + 0x2C, 0);
  EXPECT_TRUE(Parse(file));
}

TEST(TarnelParse, ImagesWithoutCellsNameNoRecords) {
  TarnelFilePlan plan = SamplePlan();
  TarnelImagePlan empty;
  empty.slot = 100;
  plan.images.push_back(empty);
  TarnelFileLayout layout;
  std::vector<uint8_t> file = WriteTarnelFile(plan, &layout);
  // This index is far outside the table, but a count of 0 means no record is looked up, so the
  // file still loads.
  PokeLe32(file, layout.headOffsets[3] + 0x40, 0x7FFFFFFF);
  SetPtr set = Parse(file);
  ASSERT_TRUE(set);
  EXPECT_EQ(GetTarnelImage(set.get(), 100)->cellCount, 0);
}

TEST(TarnelParse, MeasureCountsEverySlot) {
  TarnelFileCounts counts{};
  std::vector<uint8_t> file = WriteTarnelFile(SamplePlan());
  ASSERT_EQ(MeasureTarnelFile(file.data(), file.size(), &counts), 1);
  // Cells are 3 + 1 + 1. Image b brings 256 palette entries and c one; a has no palette of its
  // own. The kept bytes include the skipped 96 x 32 cell: 6144 + 1024 + 4096 + 1024 = 12288.
  EXPECT_EQ(counts.images, 3);
  EXPECT_EQ(counts.cells, 5);
  EXPECT_EQ(counts.paletteEntries, 257);
  EXPECT_EQ(counts.keptPixelBytes, static_cast<size_t>(32 * 96 * 2 + 32 * 32 + 32 * 64 * 2 + 32 * 32));
}
