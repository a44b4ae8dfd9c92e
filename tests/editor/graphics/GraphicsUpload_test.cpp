// The graphics upload: parts pages and sprite-cut cells into page textures, each
// pixel type against a conversion written here, palettes, edges and bad images.
#include "editor/GraphicsUpload.h"

#include <cstring>
#include <memory>

#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"
#include "graphics_fixture.h"

namespace editortest {
namespace {

using editor::Graphics;
using editor::ReadLe32;
using editor::Uploads;
using testsupport::PAniGraphicPlan;
using testsupport::PAniPlan;
using testsupport::TarnelCellPlan;
using testsupport::TarnelFilePlan;
using testsupport::TarnelImagePlan;

// Uploads small image files built in memory and compares the texture pixels with a second
// conversion written here in Expected, Fixed and As4444. A test assigns bytes to the store's parts
// or sprite-cut image, calls UploadGraphics and then reads the counters in Uploads() and the
// pixels through Raw. Parts page n goes into slot 12 + n and sprite-cut pages follow from
// cgBaseSlot, behind the highest parts page. An upload clears out earlier textures up to slot 511.
// The texture format is picked at set-up, so tests that change it release the graphics and set
// them up again.
class Upload : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    store_ = std::make_unique<editor::CharacterStore>();
    store_->paletteIndex = 0;
  }
  void SetParts(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(store_->partsImage.Assign(bytes.data(), bytes.size())); }
  void SetCg(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(store_->cgImage.Assign(bytes.data(), bytes.size())); }

  // The texture's pixel (x, y) as raw bytes of its format.
  uint32_t Raw(int slot, int x, int y) {
    // A slot that cannot be locked gives a conspicuous marker, so the comparison in the test fails
    // with a value that is easy to recognise.
    if (!editor::LockSurfaceSlot(slot)) return 0xDEADBEEFu;
    const edgfx::SurfaceDesc& d = Graphics().table.slots[slot].desc;
    uint32_t v = 0;
    // Copies just the bytes of one pixel, two for a 16-bit format, and the rest of v stays 0.
    // Expected values can thus be written as plain numbers for either depth.
    std::memcpy(&v, PixelAt(slot, x, y), d.format.bitCount / 8);
    editor::UnlockSurfaceSlot(slot);
    return v;
  }

  std::unique_ptr<editor::CharacterStore> store_;
};

// The pixels are left unset. The tests expect the written file to hold the pattern that
// PAniPatternPixels gives for the same side and page number.
PAniPlan PagesPlan(const std::vector<int>& pages, int side) {
  PAniPlan plan;
  for (int p : pages) {
    PAniGraphicPlan g;
    g.number = p;
    g.side = side;
    plan.graphics.push_back(g);
  }
  return plan;
}

TarnelFilePlan OneCell(int type, int w, int h, int pageX, int pageY, int page) {
  TarnelFilePlan plan;
  for (int i = 0; i < 256; ++i) {
    plan.palette[4 * i] = static_cast<uint8_t>(i);
    plan.palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
    plan.palette[4 * i + 2] = static_cast<uint8_t>(i * 7);
    // The fourth palette byte is no alpha. With 0x55 here, a conversion that used it as one would
    // be caught.
    plan.palette[4 * i + 3] = 0x55;
  }
  TarnelImagePlan img;
  img.slot = 0;
  img.pixelType = type;
  // The edges are inclusive, so a cell of width 32 ends at 31.
  img.right = w - 1;
  img.bottom = h - 1;
  TarnelCellPlan c;
  c.width = w;
  c.height = h;
  c.pageX = pageX;
  c.pageY = pageY;
  c.page = page;
  img.cells.push_back(c);
  plan.images.push_back(img);
  // Completing the plan supplies the pixel block, which is why tests can change
  // images[0].blocks[0] right after this call.
  return testsupport::CompleteTarnelPlan(plan);
}

// The fix-up of one palette entry (entry 0 green, other blacks {1, 1, 1}).
void Fixed(int index, uint8_t* rgb) {
  // Entry 0 is tested first: it becomes green even when it is black, and only the other blacks
  // become {1, 1, 1}.
  if (index == 0) {
    rgb[0] = 0, rgb[1] = 255, rgb[2] = 0;
  } else if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) {
    rgb[0] = rgb[1] = rgb[2] = 1;
  }
}

// What a cell pixel becomes, as {r, g, b, a}: the table of conversions.
void Expected(const TarnelImagePlan& img, const std::vector<uint8_t>& block, const uint8_t* typePalette, int w,
              int h, int i, bool sixteen, uint8_t out[4]) {
  // In types 4 and 5 a plane of w x h index bytes comes first and a plane of alpha bytes follows,
  // so the alpha of pixel i is at plane + i.
  const size_t plane = static_cast<size_t>(w) * h;
  switch (img.pixelType) {
    case 1:
      // Type 1 holds whole pixels with blue first, so red and blue change places on the way to {r,
      // g, b, a}.
      out[0] = block[4 * i + 2], out[1] = block[4 * i + 1], out[2] = block[4 * i], out[3] = block[4 * i + 3];
      return;
    case 3:
      // Type 3 has a single colour, the image palette's entry 0, and the block supplies the alpha.
      out[0] = img.palette[0], out[1] = img.palette[1], out[2] = img.palette[2], out[3] = block[i];
      return;
    default:
      break;
  }
  int index = block[i];
  // Types 0 and 5 share the palette handed in, types 2 and 4 bring their own. The fix-up below is
  // applied to the shared one alone.
  const uint8_t* pal = (img.pixelType == 0 || img.pixelType == 5) ? typePalette : img.palette.data();
  out[0] = pal[4 * index], out[1] = pal[4 * index + 1], out[2] = pal[4 * index + 2];
  if (img.pixelType == 0 || img.pixelType == 5) Fixed(index, out);
  // Without an alpha plane, index 0 is clear on 32-bit textures but opaque on 16-bit ones.
  if (img.pixelType == 0 || img.pixelType == 2) out[3] = sixteen ? 255 : (index == 0 ? 0 : 255);
  else out[3] = block[plane + i];
}

// A4R4G4B4 as the tables make it: no non-zero intensity becomes 0.
uint16_t As4444(const uint8_t c[4]) {
  // A plain shift would turn 1 to 15 into 0. Here 5 gives 1, and 200 gives 200 >> 4 = 12.
  auto q = [](uint8_t v) -> uint16_t { return v == 0 ? 0 : std::max(1, v >> 4); };
  return static_cast<uint16_t>(q(c[3]) << 12 | q(c[0]) << 8 | q(c[1]) << 4 | q(c[2]));
}

TEST_F(Upload, PartsPagesThenSpriteCutPagesAfterThem) {
  PAniPlan parts = PagesPlan({0, 1, 2, 3, 4}, 64);
  SetParts(testsupport::WritePAniLegacy(parts));
  SetCg(testsupport::WriteTarnelFile(OneCell(1, 32, 32, 0, 0, 0)));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().partsPages, 5);
  EXPECT_EQ(Uploads().cgPages, 1);
  EXPECT_EQ(Uploads().cgBaseSlot, 17);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(editor::SurfaceSlotExists(12 + i), 1);
    EXPECT_EQ(Graphics().table.slots[12 + i].desc.width, 64);
    std::vector<uint8_t> px = testsupport::PAniPatternPixels(64, i);
    // The first pixel, the end of the first row and the very last pixel: a wrong row length would
    // show at the last one.
    for (int at : {0, 63, 64 * 64 - 1}) {
      uint32_t want;
      std::memcpy(&want, &px[4 * at], 4);
      EXPECT_EQ(Raw(12 + i, at % 64, at / 64), want) << "page " << i << " pixel " << at;
    }
  }
  for (int s = 18; s < 62; ++s) EXPECT_EQ(editor::SurfaceSlotExists(s), 0) << s;
  ASSERT_EQ(editor::SurfaceSlotExists(17), 1);
  EXPECT_EQ(Graphics().table.slots[17].desc.width, 256);
}

TEST_F(Upload, PagesWithGapsDoNotShareSlotsWithSpriteCutPages) {
  PAniPlan parts = PagesPlan({0, 3}, 32);
  SetParts(testsupport::WritePAniLegacy(parts));
  SetCg(testsupport::WriteTarnelFile(OneCell(1, 32, 32, 0, 0, 0)));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().partsPages, 2);
  // The base follows the highest page number, not the count of two: 12 + 3 + 1 = 16. Counting
  // would give 14, and a second sprite-cut page would then fall on parts page 3 in slot 15.
  EXPECT_EQ(Uploads().cgBaseSlot, 16);
  EXPECT_EQ(Graphics().table.slots[15].desc.width, 32);  // parts page 3 kept
  std::vector<uint8_t> px = testsupport::PAniPatternPixels(32, 3);
  uint32_t want;
  std::memcpy(&want, px.data(), 4);
  EXPECT_EQ(Raw(15, 0, 0), want);
  EXPECT_EQ(Graphics().table.slots[16].desc.width, 256);
}

TEST_F(Upload, APartsFileOfAnotherVersionUploadsNothing) {
  // A texture left from before: the failing upload must clear it away too, as the loop over slots
  // 12 to 511 checks.
  ASSERT_EQ(editor::CreateTextureSlot(40, 64, 64, 0), 1);
  std::vector<uint8_t> bytes = testsupport::WritePAniLegacy(PagesPlan({0}, 32));
  bytes[0] = 3;
  SetParts(bytes);
  SetCg(testsupport::WriteTarnelFile(OneCell(1, 32, 32, 0, 0, 0)));
  EXPECT_EQ(editor::UploadGraphics(*store_), 0);
  for (int s = 12; s < 512; ++s) ASSERT_EQ(editor::SurfaceSlotExists(s), 0) << s;
  // The refused parts file ends the upload before the sprite-cut image is looked at.
  EXPECT_EQ(Uploads().cgPages, 0);
}

TEST_F(Upload, EveryPixelTypeOnThirtyTwoAndSixteenBitTextures) {
  for (bool sixteen : {false, true}) {
    // Released first, so that the set-up below chooses its texture format anew from the formats
    // offered.
    editor::ReleaseEditorGraphics();
    if (sixteen) hooks::SetTextureFormats({edgfx::FormatA4R4G4B4()});
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    for (int type = 0; type < 6; ++type) {
      SCOPED_TRACE(testing::Message() << (sixteen ? "16-bit " : "32-bit ") << "type " << type);
      TarnelFilePlan plan = OneCell(type, 32, 16, 8, 4, 0);
      // Index 0 and a black entry are in every index block.
      plan.palette[4 * 9] = plan.palette[4 * 9 + 1] = plan.palette[4 * 9 + 2] = 0;
      std::vector<uint8_t>& block = plan.images[0].blocks[0];
      // Types 1 and 3 hold no indices, so planting index values in them would mean nothing.
      if (type != 1 && type != 3) {
        block[0] = 0;
        block[1] = 1;
        block[2] = 9;
      }
      SetCg(testsupport::WriteTarnelFile(plan));
      ASSERT_EQ(editor::UploadGraphics(*store_), 1);
      ASSERT_EQ(Uploads().cgPages, 1);
      ASSERT_EQ(Graphics().table.slots[12].desc.format.bitCount, sixteen ? 16u : 32u);
      for (int i = 0; i < 32 * 16; ++i) {
        uint8_t c[4];
        Expected(plan.images[0], block, plan.palette.data(), 32, 16, i, sixteen, c);
        uint32_t want = sixteen ? As4444(c)
                                : (static_cast<uint32_t>(c[3]) << 24 | c[0] << 16 | c[1] << 8 | c[2]);
        // The cell sits at (8, 4) on the page, so pixel i goes to column 8 + i % 32 and row 4 + i
        // / 32.
        ASSERT_EQ(Raw(12, 8 + i % 32, 4 + i / 32), want) << "pixel " << i;
      }
      EXPECT_EQ(Raw(12, 7, 4), 0u);  // outside the cell
    }
  }
}

TEST_F(Upload, IndexZeroIsClearOnThirtyTwoBitsAndGreenOnSixteen) {
  TarnelFilePlan plan = OneCell(0, 32, 1, 0, 0, 0);
  plan.images[0].blocks[0][0] = 0;
  plan.images[0].blocks[0][1] = 1;
  SetCg(testsupport::WriteTarnelFile(plan));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  // Alpha is 0 but the colour is still the green of the fixed entry 0.
  EXPECT_EQ(Raw(12, 0, 0), 0x0000FF00u);
  EXPECT_EQ(Raw(12, 1, 0) >> 24, 0xFFu);
  editor::ReleaseEditorGraphics();
  hooks::SetTextureFormats({edgfx::FormatA4R4G4B4()});
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  SetCg(testsupport::WriteTarnelFile(plan));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  // As A4R4G4B4 this is alpha F, red 0, green F, blue 0: opaque green.
  EXPECT_EQ(Raw(12, 0, 0), 0xF0F0u);
}

TEST_F(Upload, ThePalettesAreFixedInTheImageItself) {
  TarnelFilePlan plan = OneCell(1, 32, 32, 0, 0, 0);
  std::vector<uint8_t> bytes = testsupport::WriteTarnelFile(plan);
  // The second palette: entry 0 red, entry 5 black with a fourth byte, entry 6 dark.
  const size_t second = 20 + 1024;
  bytes[second] = 200, bytes[second + 3] = 0x77;
  // Entry 5 begins at 5 x 4 = 20 bytes into the palette. Its colour is black and only its fourth
  // byte is set.
  bytes[second + 20 + 3] = 0x44;
  bytes[second + 24] = 0, bytes[second + 25] = 0, bytes[second + 26] = 2;
  SetCg(bytes);
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  // Reads the store's copy, because the upload corrects the palettes there; the local bytes stay
  // as they were. Eight palettes of 1024 bytes begin at offset 20.
  const uint8_t* pal = store_->cgImage.data() + 20;
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(pal[p * 1024], 0);
    EXPECT_EQ(pal[p * 1024 + 1], 255);
    EXPECT_EQ(pal[p * 1024 + 2], 0);
  }
  EXPECT_EQ(pal[1024 + 3], 0x77);  // the fourth byte is kept
  EXPECT_EQ(pal[1024 + 20], 1);
  EXPECT_EQ(pal[1024 + 22], 1);
  EXPECT_EQ(pal[1024 + 23], 0x44);
  EXPECT_EQ(pal[1024 + 26], 2);
  // {0, 0, 2} is dark but not black, so its zeros must not be raised to 1.
  EXPECT_EQ(pal[1024 + 24], 0);
  EXPECT_EQ(pal[7 * 1024 + 4 * 200 + 1], 1);  // an unused palette's blacks too
}

TEST_F(Upload, APaletteSetReplacesThePaletteOfTypesZeroAndFiveOnly) {
  // A four-byte count followed by five palettes of 256 entries of four bytes.
  std::vector<uint8_t> set(4 + 5 * 1024, 0);
  set[0] = 5;
  for (int i = 0; i < 256; ++i) {
    set[4 + 3 * 1024 + 4 * i] = 10;  // the fourth palette: red 10
    set[4 + 3 * 1024 + 4 * i + 1] = static_cast<uint8_t>(i);
  }
  ASSERT_TRUE(store_->paletteSetImage.Assign(set.data(), set.size()));
  store_->paletteIndex = 3;
  for (int type : {0, 5, 2, 4}) {
    SCOPED_TRACE(type);
    TarnelFilePlan plan = OneCell(type, 32, 1, 0, 0, 0);
    plan.images[0].blocks[0][0] = 40;
    SetCg(testsupport::WriteTarnelFile(plan));
    ASSERT_EQ(editor::UploadGraphics(*store_), 1);
    uint32_t v = Raw(12, 0, 0);
    // Types 2 and 4 keep the red of their own palette's entry 40; types 0 and 5 must show the 10
    // of the set.
    uint8_t ownRed = type == 2 || type == 4 ? plan.images[0].palette[4 * 40] : 10;
    EXPECT_EQ((v >> 16) & 0xFF, ownRed);
    if (type == 0 || type == 5) {
      EXPECT_EQ((v >> 8) & 0xFF, 40u);
    }
  }
  // A set without the chosen palette: the file palette.
  store_->paletteIndex = 9;
  TarnelFilePlan plan = OneCell(0, 32, 1, 0, 0, 0);
  plan.images[0].blocks[0][0] = 40;
  SetCg(testsupport::WriteTarnelFile(plan));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ((Raw(12, 0, 0) >> 16) & 0xFF, 40u);
}

TEST_F(Upload, CellsAreCutAtThePageEdges) {
  // At page x 200 a 100-wide cell writes columns 200-255, rows 100 pixels apart.
  TarnelFilePlan plan = OneCell(1, 100, 2, 200, 0, 0);
  const std::vector<uint8_t>& block = plan.images[0].blocks[0];
  SetCg(testsupport::WriteTarnelFile(plan));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  auto src = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, &block[4 * (y * 100 + x)], 4);
    return v;
  };
  EXPECT_EQ(Raw(12, 200, 0), src(0, 0));
  // Column 255 is the 56th pixel of the row, source x 255 - 200 = 55. The remaining 44 are
  // dropped.
  EXPECT_EQ(Raw(12, 255, 0), src(55, 0));
  // The second row starts at source pixel 100, not 56: pixels cut off at the edge still count when
  // stepping to the next row.
  EXPECT_EQ(Raw(12, 200, 1), src(0, 1));
  EXPECT_EQ(Raw(12, 199, 0), 0u);
  // A 512-wide cell at (0, 0): its left half fills the page's width.
  TarnelFilePlan wide = OneCell(1, 512, 1, 0, 0, 0);
  SetCg(testsupport::WriteTarnelFile(wide));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  uint32_t v;
  std::memcpy(&v, &wide.images[0].blocks[0][4 * 255], 4);
  EXPECT_EQ(Raw(12, 255, 0), v);
  // The half that does not fit is dropped and does not open a second page.
  EXPECT_EQ(Uploads().cgPages, 1);
}

TEST_F(Upload, FourBitTablesKeepSmallIntensities) {
  ASSERT_EQ(editor::CreateTextureSlot(12, 16, 16, 0x10000000u), 1);
  editor::PixelTables t;
  ASSERT_EQ(editor::BuildPixelTables(&t, 12), 1);
  EXPECT_EQ(t.r[200], 0x0C00);
  // 5 >> 4 is 0, which the table raises to 1 before shifting it to bit 8. A true 0 stays 0.
  EXPECT_EQ(t.r[5], 0x0100);
  EXPECT_EQ(t.r[0], 0);
  EXPECT_EQ(t.a[255], 0xF000);
  EXPECT_EQ(t.red.shift, 8);
  EXPECT_EQ(t.red.width, 4);
  // Eight bits of intensity go into four, so the lower four are lost.
  EXPECT_EQ(t.red.lostBits, 4);
  EXPECT_EQ(t.red.normalisedMask, 0x0F);
  EXPECT_EQ(t.red.mask, 0x0F00);
  ASSERT_EQ(editor::CreateSurfaceSlot(12, 16, 16, 2), 1);
  // The tables serve 16-bit formats; for this surface the builder returns 0.
  EXPECT_EQ(editor::BuildPixelTables(&t, 12), 0);  // a 32-bit surface
  EXPECT_EQ(editor::BuildPixelTables(&t, 13), 0);  // an empty slot
}

// 5-6-5 without alpha: green keeps six bits, alpha is all zeros.
TEST_F(Upload, SixBitGreenAndNoAlpha) {
  editor::ReleaseEditorGraphics();
  hooks::SetDesktop(1024, 768, 16);
  ASSERT_EQ(SetUpAsTheDialog(), 1);
  ASSERT_EQ(editor::CreateSurfaceSlot(12, 16, 16, 2), 1);  // the desktop's 5-6-5
  editor::PixelTables t;
  ASSERT_EQ(editor::BuildPixelTables(&t, 12), 1);
  // 255 >> 2 = 63, and 63 << 5 = 0x07E0. Likewise 3 >> 2 is 0 and is raised to 1 << 5.
  EXPECT_EQ(t.g[255], 0x07E0);
  EXPECT_EQ(t.g[3], 1 << 5);
  EXPECT_EQ(t.alpha.width, 0);
  // Raising small values to 1 must not reach a channel of width 0, since there is no bit to put it
  // in.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t.a[i], 0);
}

TEST_F(Upload, PartRecords) {
  PAniPlan plan = PagesPlan({0}, 16);
  for (int n : {0, 7}) {
    testsupport::PAniPartPlan p;
    p.number = n;
    plan.parts.push_back(p);
  }
  SetParts(testsupport::WritePAniLegacy(plan));
  const uint8_t* parts = store_->partsImage.data();
  auto placement = [](int32_t number) {
    // A placement record of 104 bytes whose first four hold the part number; the rest does not
    // matter to the lookup.
    std::vector<uint8_t> rec(104, 0);
    std::memcpy(rec.data(), &number, 4);
    return rec;
  };
  int32_t offset7;
  // The table at 4040 has a four-byte offset for each part number, counted from the start of the
  // file.
  std::memcpy(&offset7, parts + 4040 + 4 * 7, 4);
  EXPECT_EQ(editor::GetPartRecord(store_->partsImage, placement(7).data()), parts + offset7);
  EXPECT_EQ(editor::GetPartRecord(store_->partsImage, placement(-1).data()), nullptr);
  EXPECT_EQ(editor::GetPartRecord(store_->partsImage, placement(3).data()), nullptr);  // no such part
  EXPECT_EQ(editor::GetPartRecord(store_->partsImage, placement(1000).data()), nullptr);
  EXPECT_EQ(editor::GetPartRecord(editor::HeapBlock(), placement(7).data()), nullptr);
  // An offset past the image's end.
  std::vector<uint8_t> bad(parts, parts + store_->partsImage.size());
  // The offset itself is still inside, ten bytes before the end, but a whole part record does not
  // fit there.
  testsupport::PokeLe32(bad, 4040 + 4 * 7, static_cast<uint32_t>(bad.size() - 10));
  SetParts(bad);
  EXPECT_EQ(editor::GetPartRecord(store_->partsImage, placement(7).data()), nullptr);
}

TEST_F(Upload, WhatDoesNotFitTheImagesIsSkipped) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l);
    int cgPages;
  } cases[] = {
      {"cut before the cell table",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l) { cg.resize(l.cellTable - 100); }, 0},
      {"a second cell larger than the image",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l) {
         // Cell records are 24 bytes long, so this hits the second cell; the first one still gives
         // its page.
         testsupport::PokeLe32(cg, l.cellTable + 24 + 12, 10000);
       },
       1},
      {"an image offset past the end",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout&) {
         testsupport::PokeLe32(cg, 8260, static_cast<uint32_t>(cg.size()));
       },
       0},
      {"a cell count past the table",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l) {
         // The count is far too high, yet the two real cells are still uploaded.
         testsupport::PokeLe16(cg, l.headOffsets[0] + 68, 60000);
       },
       2},
      {"a cell table past the end",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout&) {
         testsupport::PokeLe32(cg, 20260, 0x7FFFFFF0u);
       },
       0},
      {"a cell on page 3000",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l) {
         // The page number is at offset 20 of a cell record. The first cell is dropped and the
         // second still fills page 1.
         testsupport::PokeLe16(cg, l.cellTable + 20, 3000);
       },
       1},
      {"a cell on page -1",
       [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout& l) {
         // 0xFFFF has to be read as a signed 16-bit number, which makes it page -1.
         testsupport::PokeLe16(cg, l.cellTable + 20, 0xFFFF);
       },
       1},
      {"a header cut short", [](std::vector<uint8_t>& cg, const testsupport::TarnelFileLayout&) { cg.resize(20000); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarnelFilePlan plan = OneCell(2, 32, 32, 0, 0, 0);
    TarnelCellPlan second = plan.images[0].cells[0];
    second.page = 1;
    // With this second cell on page 1 an unspoilt file gives two pages, the figure to hold the
    // expected counts against.
    plan.images[0].cells.push_back(second);
    // Completed again because the added cell has no pixel block yet.
    plan = testsupport::CompleteTarnelPlan(plan);
    testsupport::TarnelFileLayout layout;
    std::vector<uint8_t> bytes = testsupport::WriteTarnelFile(plan, &layout);
    c.spoil(bytes, layout);
    SetCg(bytes);
    // Damage in the sprite-cut image costs cells or pages but the upload still reports success,
    // unlike a parts file of another version.
    EXPECT_EQ(editor::UploadGraphics(*store_), 1);
    EXPECT_EQ(Uploads().cgPages, c.cgPages);
  }
  // Parts pages whose pixels or block lie past the end get a texture and no pixels.
  std::vector<uint8_t> parts = testsupport::WritePAniLegacy(PagesPlan({0, 1}, 64));
  // The missing ten bytes belong to the last page: page 0 is still whole and counted, while page 1
  // keeps its slot 13 without being counted.
  parts.resize(parts.size() - 10);
  SetParts(parts);
  // Drops the last case's image, so that only the parts file takes part from here on.
  store_->cgImage.Release();
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().partsPages, 1);
  EXPECT_EQ(editor::SurfaceSlotExists(13), 1);
  std::vector<uint8_t> noBlock = testsupport::WritePAniLegacy(PagesPlan({0}, 64));
  testsupport::PokeLe32(noBlock, 40040, 0xFFFFFF00u);
  SetParts(noBlock);
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().partsPages, 0);
  // With no parts page counted, sprite-cut pages would start at slot 12 itself.
  EXPECT_EQ(Uploads().cgBaseSlot, 12);
}

TEST_F(Upload, SpoiltImagesNeverReadOutsideThemselves) {
  // Images of every type; then fields of the heads and cells and the lengths are
  // spoilt at random. The sanitizers catch any read or write outside a buffer.
  TarnelFilePlan plan;
  for (int type = 0; type < 6; ++type) {
    TarnelImagePlan img;
    img.slot = type;
    img.pixelType = type;
    for (int c = 0; c < 2; ++c) {
      TarnelCellPlan cell;
      // Row 250 plus a height of 8 runs two rows past the page's 256, so the cut at the edge is
      // exercised along with the damage.
      cell.width = 16, cell.height = 8, cell.pageX = 200 + 16 * c, cell.pageY = 250, cell.page = type;
      img.cells.push_back(cell);
    }
    plan.images.push_back(img);
  }
  testsupport::TarnelFileLayout layout;
  const std::vector<uint8_t> good = testsupport::WriteTarnelFile(testsupport::CompleteTarnelPlan(plan), &layout);
  std::vector<uint8_t> parts = testsupport::WritePAniLegacy(PagesPlan({0, 2}, 16));
  // A fixed start value gives the same damage in each run, so a failing round can be repeated.
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> cg = good;
    for (int k = 0; k < 6; ++k) {
      size_t head = layout.headOffsets[next() % layout.headOffsets.size()];
      // Hits either one of 40 bytes in an image head, from its offset 32, or one of the twelve
      // cell records of 24 bytes: six images with two cells each.
      size_t at = (next() % 2) ? head + 32 + (next() % 40) : layout.cellTable + (next() % (24 * 12));
      if (at < cg.size()) cg[at] = static_cast<uint8_t>(next() >> 24);
    }
    // Every third round also cuts the file somewhere before its cell table.
    if (round % 3 == 0) cg.resize(layout.cellTable - (next() % 3000));
    if (round % 5 == 0) testsupport::PokeLe32(cg, 20260, next());
    SetCg(cg);
    std::vector<uint8_t> p = parts;
    // Every fourth round gets a random block offset, the others keep the one in the file.
    testsupport::PokeLe32(p, 40040, round % 4 == 0 ? next() : static_cast<uint32_t>(ReadLe32(parts.data() + 40040)));
    if (round % 2) p.resize(p.size() - (next() % 2000));
    SetParts(p);
    // The first bytes of the parts file, with its version, are not touched, so the upload must
    // report success in each round.
    EXPECT_EQ(editor::UploadGraphics(*store_), 1) << round;
  }
}

TEST_F(Upload, PagesFromSlotFiveHundredTwelveStayAndAreReused) {
  SetCg(testsupport::WriteTarnelFile(OneCell(1, 32, 32, 0, 0, 600)));
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().cgPages, 1);
  // Page 600 goes to slot 12 + 600 = 612, above the range that an upload clears.
  ASSERT_EQ(editor::SurfaceSlotExists(612), 1);
  ASSERT_EQ(editor::UploadGraphics(*store_), 1);
  EXPECT_EQ(Uploads().cgPages, 0);  // the page texture was there already
  EXPECT_EQ(editor::SurfaceSlotExists(612), 1);
}

}  // namespace
}  // namespace editortest
