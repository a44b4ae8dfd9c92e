// The frame preview on llvmpipe: background, sprite-cut and parts frames with
// their transforms, the throw reference, the origin cross, box outlines, the
// composition onto the dialog and the view commands.
#include "editor/FramePreview.h"

#include <cstring>
#include <cstdlib>
#include <memory>

#include "editor/GraphicsUpload.h"
#include "editor/SpriteQuads.h"
#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"
#include "graphics_fixture.h"
#include "support/gfx_images.h"
#include "support/test_env.h"
#include "formats/file_io.h"

namespace editortest {
namespace {

using namespace editor;
using testsupport::TarnelCellPlan;
using testsupport::TarnelFilePlan;
using testsupport::TarnelImagePlan;

// Draws character frames into the 640 x 480 surface in slot 3 and checks single pixels, whole
// golden pictures and the copy in the window. Tests build small image files in memory, assign them
// to the CharacterStore and call UploadGraphics; they then describe a frame in the store's
// patterns, draw it and read it back with Pixels(3). The upload has to come before the draw, since
// a frame without its graphics draws nothing. Zoom, scroll, background and reference sit in
// View(), outside the store, so SetUp gives them known values. Colours are written as 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// A 32 x 32 block of 32-bit pixels whose quadrants are red, green (top), blue, white.
std::vector<uint8_t> QuadrantBlock() {
  std::vector<uint8_t> block(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint32_t col = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
      // The low byte goes first, so a pixel lies in memory as blue, green, red, alpha: kRed
      // becomes 00 00 FF FF.
      for (int k = 0; k < 4; ++k) block[4 * (y * 32 + x) + k] = static_cast<uint8_t>(col >> (8 * k));
    }
  return block;
}

class Preview : public GraphicsTest {
 protected:
  // View() is not part of the new store and keeps what an earlier test wrote, so the fields the
  // tests change are set again here.
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(SetUpAsTheDialog(), 1);
    MakePreviewSlots();
    store_ = std::make_unique<CharacterStore>();
    InitCharacterStore(*store_);
    PreviewView& v = View();
    v.zoom = 1.0f;
    v.scrollX = v.scrollY = 0;
    v.frameKind = 0;
    v.backgroundIndex = 1;  // black
    v.showTransparent = false;
    v.reference = {0, 0, 0, 0, 128, 224};
    v.drawCounter = 0;
  }

  // A sprite-cut image in slot 0: one 32 x 32 cell at image (112, 208) whose
  // quadrants are red, green (top), blue, white (bottom).
  void LoadCg() {
    TarnelFilePlan plan;
    TarnelImagePlan img;
    img.pixelType = 1;
    // The edges are inclusive: 255 makes the picture 256 wide, the size the cell-select counters
    // report later.
    img.right = 255;
    img.bottom = 255;
    TarnelCellPlan c;
    c.x = 112;
    c.y = 208;
    c.width = c.height = 32;
    img.cells.push_back(c);
    img.blocks.push_back(QuadrantBlock());
    plan.images.push_back(img);
    std::vector<uint8_t> bytes = testsupport::WriteTarnelFile(testsupport::CompleteTarnelPlan(plan));
    ASSERT_TRUE(store_->cgImage.Assign(bytes.data(), bytes.size()));
    ASSERT_EQ(UploadGraphics(*store_), 1);
  }
  // A parts set 0 of one 16 x 16 part of page 0 (solid `colour`), pivot at its
  // centre, placed on the parts origin.
  void LoadParts(uint32_t colour) {
    testsupport::PAniPlan plan;
    testsupport::PAniGraphicPlan g;
    g.number = 0;
    g.side = 16;
    // 256 pixels are the 16 x 16 page, four bytes each with the low byte of the colour first.
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 4; ++k) g.pixels.push_back(static_cast<uint8_t>(colour >> (8 * k)));
    plan.graphics.push_back(g);
    testsupport::PAniPartPlan part;
    part.number = 0;
    part.uv[2] = part.uv[3] = 16;
    part.size[0] = part.size[1] = 16;
    // With the pivot at 8 of 16 the part covers 8 pixels before its placement point and 7 after
    // it: 312 to 327 around x 320.
    part.pivot[0] = part.pivot[1] = 8;
    plan.parts.push_back(part);
    testsupport::PAniSetPlan set;
    set.number = 0;
    testsupport::PAniPlacementPlan pl;
    pl.part = 0;
    set.placements.push_back(pl);
    plan.sets.push_back(set);
    std::vector<uint8_t> bytes = testsupport::WritePAniLegacy(plan);
    ASSERT_TRUE(store_->partsImage.Assign(bytes.data(), bytes.size()));
    ASSERT_EQ(UploadGraphics(*store_), 1);
  }
  // Gives back the store's own record, cleared except for its cell, so a test can go on setting
  // fields in it. A second call for the same frame wipes what was set before. Cells below 10000
  // name a parts set; 10000 + n names the sprite-cut image in slot n.
  Kvt4Anim& Frame(int pattern, int frame, uint16_t cell) {
    Kvt4Pattern& p = store_->patterns[pattern];
    // The count grows to take in the frame and is not lowered, so frames can be filled in any
    // order.
    if (p.frameCount <= frame) p.frameCount = static_cast<uint8_t>(frame + 1);
    Kvt4Anim& a = p.anims[frame];
    std::memset(&a, 0, sizeof a);
    a.cell = cell;
    return a;
  }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[y * 640 + x]; }

  std::unique_ptr<CharacterStore> store_;
  PreviewControls controls_{false, false, true, false, true};
};

TEST(DrawTransforms, TheTableAndValuesOutsideIt) {
  // Rows are the stored transforms 0 to 9, columns the second argument. Rows 6, 8 and 9 give the
  // same result for both columns.
  const int want[10][2] = {{0, 1}, {1, 0}, {2, 3}, {4, 5}, {3, 2}, {5, 0}, {5, 5}, {5, 4}, {8, 8}, {9, 9}};
  for (int s = 0; s < 10; ++s)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(DrawTransformOfFlip(s, c), want[s][c]) << s << "," << c;
  // Numbers outside the table act like row 0: second argument 0 gives 0, and 1 gives 1.
  EXPECT_EQ(DrawTransformOfFlip(10, 0), 0);
  EXPECT_EQ(DrawTransformOfFlip(200, 1), 1);
  EXPECT_EQ(DrawTransformOfFlip(-1, 0), 0);
}

TEST_F(Preview, TheBackgroundFillsTheTarget) {
  View().backgroundIndex = 9;
  ClearPreviewTarget();
  for (uint32_t p : Pixels(3)) ASSERT_EQ(p, kBlue);
  View().backgroundIndex = 0;
  ClearPreviewTarget();
  EXPECT_EQ(Pixels(3)[1000], 0xFF008080u);
  // The clear fills slot 3 but must finish with slot 1 as the render target.
  EXPECT_EQ(Graphics().renderTargetSlot.load(), 1);
}

TEST_F(Preview, ASpriteCutFramePutsImagePoint128By224OnTheOrigin) {
  LoadCg();
  Kvt4Anim& a = Frame(0, 0, 10000);
  ClearPreviewTarget();
  // The origin passed is (128, 224), the very image point that is put on it, so image and target
  // coordinates agree: the cell covers x 112 to 143 and y 208 to 239, with its quadrants meeting
  // at (128, 224).
  DrawPreviewFrame(*store_, 0, 0, 0, false, 128, 224, false);
  std::vector<uint32_t> px = Pixels(3);
  EXPECT_EQ(At(px, 120, 216), kRed);
  EXPECT_EQ(At(px, 136, 216), kGreen);
  EXPECT_EQ(At(px, 120, 232), kBlue);
  EXPECT_EQ(At(px, 136, 232), kWhite);
  EXPECT_EQ(At(px, 112, 208), kRed);
  EXPECT_EQ(At(px, 143, 239), kWhite);
  EXPECT_EQ(At(px, 111, 208), 0xFF000000u);
  EXPECT_EQ(At(px, 144, 239), 0xFF000000u);
  // The frame zoom scales the offset image about the origin: x 112..144 is
  // -16..16 from it, moved 20 right (4..36) and doubled (136..200); y moved up 10.
  a.offsetX = 20;
  a.offsetY = -10;
  // 512 stands for a factor of 2. Only the width is zoomed here; the height stays at 32 rows.
  a.zoomX = 512;
  ClearPreviewTarget();
  DrawPreviewFrame(*store_, 0, 0, 0, false, 128, 224, false);
  px = Pixels(3);
  // Columns run from 136 to 199 and change colour at 168, which is 128 + (0 + 20) x 2. Rows run
  // from 198 to 229 and change at 214. The probes sit close to these borders.
  EXPECT_EQ(At(px, 137, 199), kRed);
  EXPECT_EQ(At(px, 167, 213), kRed);
  EXPECT_EQ(At(px, 169, 213), kGreen);
  EXPECT_EQ(At(px, 199, 199), kGreen);
  EXPECT_EQ(At(px, 150, 215), kBlue);
  EXPECT_EQ(At(px, 135, 205), 0xFF000000u);
  EXPECT_EQ(At(px, 201, 205), 0xFF000000u);
  EXPECT_EQ(At(px, 150, 197), 0xFF000000u);
}

TEST_F(Preview, StoredTransformSixTurns270Degrees) {
  LoadCg();
  Kvt4Anim& a = Frame(0, 0, 10000);
  a.transform = 6;
  ClearPreviewTarget();
  // The stored number is not the one drawn with: the table turns 6 into draw transform 5.
  DrawPreviewFrame(*store_, 0, 0, DrawTransformOfFlip(a.transform, 0), false, 128, 224, false);
  std::vector<uint32_t> px = Pixels(3);
  // Turned a quarter counter-clockwise about image point (128, 128).
  EXPECT_EQ(At(px, 216, 120), kGreen);
  // On the screen the turn takes (dx, dy) from the centre to (dy, -dx). White lies at (136, 232),
  // or (8, 104) from (128, 128), and so lands at (104, -8), which is (232, 120).
  EXPECT_EQ(At(px, 232, 120), kWhite);
  EXPECT_EQ(At(px, 216, 136), kRed);
  EXPECT_EQ(At(px, 232, 136), kBlue);
}

TEST_F(Preview, AThrowReferenceIsMirroredAboutItsOriginWithItsOffsetToTheLeft) {
  LoadCg();
  Kvt4Anim& ref = Frame(1, 0, 10000);
  ref.offsetX = 10;
  // The current frame has no picture, so the coloured pixels tested below come from the reference
  // alone.
  Frame(0, 0, kCellNone);
  SetReferenceMode(2, 1, 0, 0);
  View().reference.originX = 400;
  View().reference.originY = 300;
  int32_t shown = -1;
  // Before mirroring, the cell spans -16 to 16 from its origin, or -6 to 26 with the offset of 10.
  // Mirroring makes that -26 to 6, so around x 400 it covers columns 374 to 405.
  ASSERT_EQ(DrawPreview(*store_, controls_, &shown), 1);
  std::vector<uint32_t> px = Pixels(3);
  // Centred on x 390, mirrored: red on the right, green on the left.
  EXPECT_EQ(At(px, 398, 292), kRed);
  EXPECT_EQ(At(px, 382, 292), kGreen);
  EXPECT_EQ(At(px, 398, 308), kBlue);
  EXPECT_EQ(At(px, 373, 292), 0xFF000000u);
  EXPECT_EQ(At(px, 406, 292), 0xFF000000u);
}

TEST_F(Preview, TheTransparentColourShowsGreenUnderClearTexels) {
  LoadCg();
  Frame(0, 0, 10000);
  View().showTransparent = true;
  ClearPreviewTarget();
  DrawPreviewFrame(*store_, 0, 0, 0, true, 128, 224, false);
  EXPECT_EQ(At(Pixels(3), 120, 216), kRed);  // opaque texels cover the green
  // Half-transparent frame blend: alpha 128 of red over the green quad.
  Kvt4Anim& a = store_->patterns[0].anims[0];
  a.blend = 1;
  a.blendDepth = 128;
  ClearPreviewTarget();
  DrawPreviewFrame(*store_, 0, 0, 0, true, 128, 224, false);
  uint32_t p = At(Pixels(3), 120, 216);
  // Red contributes 255 x 128 / 255 = 128 and the green below keeps the remaining 127. The
  // tolerance of 2 leaves room for rounding in the blend.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 127, 2);
}

TEST_F(Preview, APartsFrameSitsOnThePartsOrigin) {
  LoadParts(0xFF20C040u);
  Frame(0, 0, 0);
  ClearPreviewTarget();
  DrawPreviewFrame(*store_, 0, 0, 0, false, 128, 224, false);
  std::vector<uint32_t> px = Pixels(3);
  // The parts origin is (320, 448), although (128, 224) is passed for the draw: that point places
  // sprite-cut frames.
  EXPECT_EQ(At(px, 320, 448), 0xFF20C040u);
  EXPECT_EQ(At(px, 312, 440), 0xFF20C040u);
  EXPECT_EQ(At(px, 327, 455), 0xFF20C040u);
  EXPECT_EQ(At(px, 311, 448), 0xFF000000u);
  EXPECT_EQ(At(px, 328, 448), 0xFF000000u);
  // While the cell-select dialog holds the target, parts frames are not drawn.
  Graphics().previewSuspended = 1;
  ClearPreviewTarget();
  DrawPreviewFrame(*store_, 0, 0, 0, false, 128, 224, false);
  EXPECT_EQ(At(Pixels(3), 320, 448), 0xFF000000u);
  Graphics().previewSuspended = 0;
  // The busy mark has to be down again after a draw, including one that was turned away by the
  // suspension.
  EXPECT_EQ(Pipeline().sceneBusy.load(), 0);
}

TEST_F(Preview, MissingGraphicsAndFramesDrawNothing) {
  Frame(0, 0, 10000);
  Frame(0, 1, 5);
  Frame(0, 2, 12999);
  ClearPreviewTarget();
  // No graphics are loaded for the cells of frames 0 to 2, and frames 3 and 150 lie past the frame
  // count of 3.
  for (int f : {0, 1, 2, 3, 150}) DrawPreviewFrame(*store_, 0, f, 0, false, 128, 224, false);
  DrawPreviewFrame(*store_, 300, 0, 0, false, 128, 224, false);
  DrawPreviewFrame(*store_, -1, 0, 0, false, 128, 224, false);
  for (uint32_t p : Pixels(3)) ASSERT_EQ(p, 0xFF000000u);
  // A draw that ends early must not leave the scene marked as busy.
  EXPECT_EQ(Pipeline().sceneBusy.load(), 0);
}

TEST_F(Preview, BoxesInTheirColoursAndOnlyWhenComplete) {
  Frame(0, 0, kCellNone);
  Kvt4Box* boxes = store_->patterns[0].boxes[0];
  // Coordinates are left, top, right, bottom, and the outline runs on those very pixels: row 20 is
  // the lower edge of box 1 and column 50 the left edge of box 9.
  boxes[0] = {10, 10, 20, 20};    // overlap
  boxes[1] = {30, 10, 40, 20};    // hurt
  boxes[9] = {50, 10, 60, 20};    // special
  boxes[2] = {0, 30, 40, 40};     // one coordinate 0: not drawn
  boxes[30] = {70, 10, 80, 20};   // slots 25-39 never
  boxes[40] = {90, 10, 100, 20};  // attack
  ClearPreviewTarget();
  DrawBoxOverlay(*store_, controls_, 3);
  std::vector<uint32_t> px = Pixels(3);
  EXPECT_EQ(At(px, 15, 10), 0xFFA0A0A0u);
  EXPECT_EQ(At(px, 35, 20), 0xFF0000A0u);
  EXPECT_EQ(At(px, 50, 15), 0xFF00A0A0u);
  // This point is on the top edge of box 2, so it would be coloured if the box were drawn.
  EXPECT_EQ(At(px, 20, 30), 0xFF000000u);
  EXPECT_EQ(At(px, 75, 10), 0xFF000000u);
  EXPECT_EQ(At(px, 95, 20), 0xFFA00000u);
  EXPECT_EQ(At(px, 15, 15), 0xFF000000u);  // an outline only
  // Editing: the selected box in its bright colour, even with a zero coordinate.
  store_->selectedBox = 2;
  // The attack selection counts from slot 40, so 0 means boxes[40], whereas selectedBox is the
  // slot number itself.
  store_->selectedAttackBox = 0;
  PreviewControls editing{false, true, false, true, false};
  ClearPreviewTarget();
  DrawBoxOverlay(*store_, editing, 3);
  px = Pixels(3);
  EXPECT_EQ(At(px, 20, 30), 0xFF0000FAu);
  EXPECT_EQ(At(px, 95, 20), 0xFFFA0000u);
  EXPECT_EQ(At(px, 15, 10), 0xFF000000u);  // shown boxes are off
}

TEST_F(Preview, ZoomTwoOnASpriteCutFrameScrollsAndKeepsTheCross) {
  Frame(0, 0, 10000);
  View().frameKind = 1;
  SetPreviewZoom(2.0f);
  // The cross stands at (origin - scroll) x zoom. For a sprite-cut frame at zoom 2, x is (128 +
  // 32) x 2 = 320 and y is 224 x 2 = 448, which needs no scroll.
  EXPECT_EQ(View().scrollX, -32);
  EXPECT_EQ(View().scrollY, 0);
  ClearPreviewTarget();
  // No image has been uploaded in this test; the cross does not depend on one.
  DrawOriginCross(*store_);
  std::vector<uint32_t> px = Pixels(3);
  EXPECT_EQ(At(px, 320, 10), 0xFFFFFF00u);
  EXPECT_EQ(At(px, 10, 448), 0xFFFFFF00u);
  EXPECT_EQ(At(px, 321, 10), 0xFF000000u);
  // A parts frame's origin at zoom 1 and scroll 0.
  Frame(0, 0, 3);
  View().frameKind = 0;
  SetPreviewZoom(1.0f);
  EXPECT_EQ(View().scrollX, 0);
  EXPECT_EQ(View().scrollY, 0);
  // CentrePreview receives no store and goes by frameKind alone: 1 is a sprite-cut frame even
  // though frame 0 now holds a parts cell. At zoom 1 the origin 128 needs a scroll of -192 to
  // reach 320.
  View().frameKind = 1;
  CentrePreview();
  EXPECT_EQ(View().scrollX, -192);
  View().frameKind = 0;
  CentrePreview();
  EXPECT_EQ(View().scrollX, 0);
}

TEST_F(Preview, TypedZoomsThatCannotServeAreRefused) {
  View().frameKind = 1;
  struct Case {
    const char* text;
    int ok;
  } cases[] = {{"2", 1}, {"0.5", 1}, {"0", 0}, {"-1", 0}, {"abc", 0}, {"nan", 0}, {"inf", 0}, {"0.001", 0}, {"", 0}};
  for (const Case& c : cases) {
    // None of the texts says 1.5, so a refused text that still changed the zoom would be noticed.
    // 1.5 has an exact float value, which allows the plain comparison.
    View().zoom = 1.5f;
    EXPECT_EQ(ZoomFromText(c.text), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(View().zoom, 1.5f) << c.text;
    }
  }
  EXPECT_EQ(ZoomFromText(nullptr), 0);
}

TEST_F(Preview, TheCompositionLandsOnTheDialogAndCounts) {
  LoadCg();
  Frame(0, 0, 10000);
  store_->patterns[0].boxes[0][1] = {100, 100, 150, 150};
  int32_t shown = -1;
  ASSERT_EQ(DrawPreview(*store_, controls_, &shown), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(View().drawCounter, 1);
  std::vector<uint32_t> image;
  int w = 0, h = 0;
  edgfx::CopyWindowImage(window_, &image, &w, &h);
  // The preview's top left corner lies at (354, 27) of the window image. Alpha is forced to full
  // so that only the colours are compared.
  auto at = [&](int x, int y) { return image[(27 + y) * w + 354 + x] | 0xFF000000u; };
  EXPECT_EQ(at(120, 216), kRed);
  EXPECT_EQ(at(128, 10), 0xFFFFFF00u);  // the cross
  EXPECT_EQ(at(125, 100), 0xFF0000A0u);  // the hurt box
  // "画面更新ＯＦＦ": nothing is drawn and the counter stands.
  PreviewControls off = controls_;
  off.screenUpdateOff = true;
  // Slot 3 is painted over first. If the switched-off call still copied the slot to the dialog,
  // the red pixel checked below would be lost.
  ASSERT_EQ(FillSurfaceSlot(3, nullptr, 0x00FFFFFFu), 1);
  EXPECT_EQ(DrawPreview(*store_, off, &shown), 0);
  EXPECT_EQ(View().drawCounter, 1);
  edgfx::CopyWindowImage(window_, &image, &w, &h);
  EXPECT_EQ(at(120, 216), kRed);
  ASSERT_EQ(DrawPreview(*store_, controls_, &shown), 1);
  // The switched-off call in between used up no number: shown goes from 0 straight to 1.
  EXPECT_EQ(shown, 1);
}

TEST_F(Preview, TheCellSelectPictureOnlyWhileThePreviewIsSuspended) {
  LoadCg();
  // 77 is a marker that no draw here produces, so finding it again proves the counters were not
  // touched.
  CellSelectCount().parts = 77;
  DrawCellSelectPreview(*store_, false, 0, false);
  EXPECT_EQ(CellSelectCount().parts, 77);  // not suspended: nothing
  SuspendPreview();
  DrawCellSelectPreview(*store_, false, 0, true);
  const CellSelectCounters& c = CellSelectCount();
  EXPECT_EQ(c.parts, 2);  // a 32-wide cell
  EXPECT_EQ(c.width, 256);
  EXPECT_EQ(c.height, 256);
  EXPECT_EQ(c.nodes[0], reinterpret_cast<uintptr_t>(&c.nodes[3]));
  std::vector<uint32_t> px = Pixels(3);
  // Centred across, standing on the bottom: (640 - 256) / 2 + 112, 480 - 256 + 208.
  EXPECT_EQ(At(px, 304, 432), kRed);
  EXPECT_EQ(At(px, 335, 463), kWhite);
  EXPECT_EQ(At(px, 303, 432), 0xFF000000u);
  DrawCellSelectPreview(*store_, false, 5, false);  // an empty slot
  // An empty slot must set the counters back to zero, not leave those of the picture drawn before.
  EXPECT_EQ(CellSelectCount().parts, 0);
  EXPECT_EQ(CellSelectCount().width, 0);
  ResumePreview();
}

TEST_F(Preview, TheCellSelectPictureOfAPartsSet) {
  LoadParts(0xFF20C040u);
  SuspendPreview();
  // The zoom moves the place of the set but does not scale it: the point becomes (320, 344), while
  // the part keeps its 16 pixels, 312 to 327.
  View().zoom = 0.5f;
  DrawCellSelectPreview(*store_, true, 0, false);
  EXPECT_EQ(CellSelectCount().parts, 1);
  std::vector<uint32_t> px = Pixels(3);
  // At (320 x 0.5 + 160, 448 x 0.5 + 120) with its own size: 16 x 16 about the pivot.
  EXPECT_EQ(At(px, 320, 344), 0xFF20C040u);
  EXPECT_EQ(At(px, 312, 336), 0xFF20C040u);
  EXPECT_EQ(At(px, 327, 351), 0xFF20C040u);
  EXPECT_EQ(At(px, 311, 344), 0xFF000000u);
  EXPECT_EQ(At(px, 328, 344), 0xFF000000u);
  View().zoom = 1.0f;
  ResumePreview();
}

}  // namespace
}  // namespace editortest

namespace editortest {
namespace {

// Golden pictures of whole compositions (CVOS_WRITE_GOLDEN=1 rewrites them).
void CompareWithGolden(const std::vector<uint32_t>& px, const char* name) {
  const std::string golden = testsupport::SourceDir() + "/tests/golden/" + name;
  // A value starting with 1 writes the picture and skips the comparison. GTEST_SKIP returns from
  // this helper only, so the calls to it stand last in their tests.
  if (const char* w = std::getenv("CVOS_WRITE_GOLDEN"); w && *w == '1') {
    ASSERT_TRUE(testsupport::WriteFile(golden, testsupport::GfxMakePng(640, 480, px)));
    GTEST_SKIP() << "wrote " << golden;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(testsupport::GfxReadPng(golden, &width, &height, &want))
      << golden << " is missing: run with CVOS_WRITE_GOLDEN=1 and review it";
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  int differ = 0;
  for (size_t i = 0; i < px.size(); ++i) {
    // Each channel may be off by up to 3, and alpha is left out by forcing it to full. The order
    // of the conditions matters: differ rises for each pixel that is off, but only the first five
    // are printed.
    if (!testsupport::GfxNear(px[i] | 0xFF000000u, want[i] | 0xFF000000u, 3) && differ++ < 5)
      ADD_FAILURE() << "pixel (" << i % 640 << ", " << i / 640 << "): " << testsupport::GfxHex(px[i]) << " vs "
                    << testsupport::GfxHex(want[i]);
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(Preview, GoldenSpriteCutFrameAtTwiceWithAThrowReference) {
  // Image 0: the quadrant cell; image 1: a 64 x 48 type-0 picture of two cells
  // whose index 0 (a checker) shows the transparent colour.
  TarnelFilePlan plan;
  for (int i = 0; i < 256; ++i) {
    plan.palette[4 * i] = static_cast<uint8_t>(255 - i);
    plan.palette[4 * i + 1] = static_cast<uint8_t>(i);
    plan.palette[4 * i + 2] = static_cast<uint8_t>(128 + i / 2);
  }
  TarnelImagePlan quad;
  quad.pixelType = 1;
  TarnelCellPlan qc;
  qc.x = 112, qc.y = 208, qc.width = qc.height = 32;
  qc.pageX = 0, qc.pageY = 0;
  quad.cells.push_back(qc);
  quad.blocks.push_back(QuadrantBlock());
  plan.images.push_back(quad);
  TarnelImagePlan pic;
  pic.slot = 1;
  pic.pixelType = 0;
  for (int c = 0; c < 2; ++c) {
    TarnelCellPlan cell;
    cell.x = 96 + 32 * c, cell.y = 176, cell.width = 32, cell.height = 48;
    // The two cells take columns 32 to 95 of the page, next to the quadrant cell in columns 0 to
    // 31.
    cell.pageX = 32 + 32 * c, cell.pageY = 0;
    pic.cells.push_back(cell);
    std::vector<uint8_t> block(32 * 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 32; ++x)
        block[y * 32 + x] = ((x / 4 + y / 4) % 2) ? static_cast<uint8_t>(8 * y + 2 * x + 64 * c + 1) : 0;
    pic.blocks.push_back(block);
  }
  plan.images.push_back(pic);
  std::vector<uint8_t> bytes = testsupport::WriteTarnelFile(testsupport::CompleteTarnelPlan(plan));
  ASSERT_TRUE(store_->cgImage.Assign(bytes.data(), bytes.size()));
  ASSERT_EQ(UploadGraphics(*store_), 1);
  // 10001 picks the image in slot 1, while the reference uses the quadrant cell of slot 0.
  Kvt4Anim& cur = Frame(0, 0, 10001);
  cur.offsetX = -12;
  Kvt4Anim& ref = Frame(1, 0, 10000);
  ref.offsetX = 24;
  ref.offsetY = -8;
  store_->patterns[0].boxes[0][1] = {100, 170, 150, 230};
  store_->patterns[0].boxes[0][40] = {130, 190, 170, 205};
  View().backgroundIndex = 9;
  View().showTransparent = true;
  View().frameKind = 1;
  // frameKind has to be set before this call, because the zoom works out the scroll from the
  // origin of that kind.
  SetPreviewZoom(2.0f);
  SetReferenceMode(2, 1, 0, 0);
  View().reference.originX = 250;
  View().reference.originY = 150;
  ASSERT_EQ(DrawPreview(*store_, controls_, nullptr), 1);
  CompareWithGolden(Pixels(3), "editor_preview_cg.png");
}

TEST_F(Preview, GoldenPartsFrame) {
  testsupport::PAniPlan plan;
  testsupport::PAniGraphicPlan g;
  g.number = 0;
  g.side = 256;
  g.pixels.resize(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &g.pixels[4 * (y * 256 + x)];
      // In blue, green, red order: blue rises to the right, green rises downwards and red falls to
      // the right, so a shifted or mirrored cut changes the colours.
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(255 - x);
      // Squares of 16 pixels whose column and row add up to a multiple of 4 are clear, which gives
      // diagonal gaps.
      p[3] = (x / 16 + y / 16) % 4 == 0 ? 0 : 255;
    }
  plan.graphics.push_back(g);
  for (int n = 0; n < 2; ++n) {
    testsupport::PAniPartPlan part;
    part.number = n;
    // The two parts are neighbouring cuts of the page, columns 0 to 63 and 64 to 127.
    part.uv[0] = 64 * n, part.uv[1] = 0, part.uv[2] = 64, part.uv[3] = 96;
    part.size[0] = 64, part.size[1] = 96;
    // The pivot is the middle of the lower edge, so an unturned part stands on its placement
    // point.
    part.pivot[0] = 32, part.pivot[1] = 96;
    plan.parts.push_back(part);
  }
  testsupport::PAniSetPlan set;
  set.number = 0;
  // One row per placement: a plain one, a turned one, a reversed one at alpha 0x80 and an additive
  // one with a tint. The priorities differ from the order of the slots, so the picture also fixes
  // which part covers which.
  struct P {
    int slot, part, x, y, angle, reverse, additive, priority;
    uint32_t colour;
  } places[] = {{0, 0, 0, 0, 0, 0, 0, 1, 0xFFFFFFFFu},
                {1, 1, -90, -20, 1250, 0, 0, 2, 0xFFFFFFFFu},
                {2, 0, 90, -10, 0, 1, 0, 0, 0x80FFFFFFu},
                {3, 1, 0, -110, 0, 0, 1, 0, 0xFFFF8040u}};
  for (const P& p : places) {
    testsupport::PAniPlacementPlan pl;
    pl.slot = p.slot, pl.part = p.part, pl.x = p.x, pl.y = p.y, pl.angle = p.angle, pl.reverse = p.reverse;
    pl.additive = p.additive, pl.priority = p.priority, pl.colour = p.colour;
    set.placements.push_back(pl);
  }
  plan.sets.push_back(set);
  std::vector<uint8_t> bytes = testsupport::WritePAniLegacy(plan);
  ASSERT_TRUE(store_->partsImage.Assign(bytes.data(), bytes.size()));
  ASSERT_EQ(UploadGraphics(*store_), 1);
  Kvt4Anim& cur = Frame(0, 0, 0);
  cur.offsetY = -40;
  store_->patterns[0].boxes[0][0] = {250, 300, 390, 440};
  View().backgroundIndex = 0;
  ASSERT_EQ(DrawPreview(*store_, controls_, nullptr), 1);
  CompareWithGolden(Pixels(3), "editor_preview_parts.png");
}

}  // namespace
}  // namespace editortest
