// The portrait slots: hand-over between the main thread and the loader, the
// preview animation and the drawing of the panels, on fixture characters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/TarnelFiles.h"
#include "battle/CharaList.h"
#include "formats/battle_tables_writer.h"
#include "formats/image_writer.h"
#include "formats/kvt6_writer.h"
#include "host/clock.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/CharaSelectLoader.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SelectCursor.h"
#include "support/cpu_texture_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace {

using testsupport::CharaSelectEntryPlan;
namespace kvt6 = testsupport::kvt6;

// The three fixture characters double as indices into the character list and as the numbers in the
// picture file names. SetUp writes pictures for 0, 1 and 99 but none for 2, which is how kBare
// comes to have a figure without a portrait or swatches.
constexpr int kAlpha = 0;  // one file, two palettes
constexpr int kDuo = 1;    // two files, TagType 3
constexpr int kBare = 2;   // a project without palettes, no pictures
// Works out to 446. The first figure of a preview is queued here and the second one, of a TagType
// 3 character, on the layer above, 447.
constexpr int kPreviewLayer = 190 + 256;
constexpr uint32_t kRed = 0xFF0000u;  // palette 0
constexpr uint32_t kGreen = 0x00FF00u;  // palette 1

// Tests take one of two routes. With OwnSlots the test plays both threads itself:
// UpdatePortraitSlots hands a slot over, LoaderPass fills it and the next update shows it, so
// every stage can be checked. With StartCharaSelectLoader the real thread does the filling and the
// slots belong to the loader. Both routes work on the global slots, cursors and draw list, which
// is why SetUp and TearDown reset them around each test.
class PortraitSlots_ : public ::testing::Test {
 protected:
  // The game opens its files by relative path, so the test must already stand in the temporary
  // directory before anything is written or loaded. A failed assertion here keeps the test body
  // from running.
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    testsupport::TestFighterPlan alpha;
    alpha.stem = "alpha";
    alpha.selectPreview = true;
    alpha.palettes = {{255, 0, 0}, {0, 255, 0}};
    testsupport::WriteTestFighter(dir_.path(), alpha);
    for (const char* stem : {"duoA", "duoB"}) {
      testsupport::TestFighterPlan duo = alpha;
      duo.stem = stem;
      testsupport::WriteTestFighter(dir_.path(), duo);
    }
    // The bare character keeps the preview of alpha but has an empty palette list, so its set
    // loads while its palettes pointer stays null.
    testsupport::TestFighterPlan bare = alpha;
    bare.stem = "bare";
    bare.palettes = {};
    testsupport::WriteTestFighter(dir_.path(), bare);
    // Number 99 is the picture that the RANDOM entry shows; it has no entry in the character list.
    for (int c : {0, 1, 99}) {
      char name[64];
      std::snprintf(name, sizeof name, ".\\grp\\c_sel_OS\\Chara\\csel_c%02d.bmp", c);
      testsupport::WriteGameFile(dir_.path(), name, testsupport::WriteBmp(testsupport::Picture(16, 16)));
      std::snprintf(name, sizeof name, ".\\grp\\c_sel_OS\\Palette\\color_c%02d.bmp", c);
      testsupport::WriteGameFile(dir_.path(), name, testsupport::WriteBmp(testsupport::Picture(8, 8)));
    }
    testsupport::CharaSelectPlan list;
    list.entries.push_back(CharaSelectEntryPlan::Of(kAlpha, "alpha", "alpha"));
    auto duo = CharaSelectEntryPlan::Of(kDuo, "duo", "duoA");
    duo.file2 = "duoB";
    duo.tagType = "3";
    list.entries.push_back(duo);
    list.entries.push_back(CharaSelectEntryPlan::Of(kBare, "bare", "bare"));
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    std::memset(SelectCursors, 0, sizeof SelectCursors);
    // Zero would name the first pad, so the clearing above is not enough to leave a cursor without
    // one. Aim later gives a pad to the sides a test uses.
    for (SelectCursor& c : SelectCursors) c.pad = -1;
    InitCellTextureCache();
    savedKeepPixels_ = KeepPixels;
    KeepPixels = 1;  // as the program sets it at start-up
    for (auto& s : PlayerSetups) s = PlayerSetup{};
    GridVisible = 1;
    ClearDrawList(&DefaultDrawList);
  }
  // The test's own slots are freed and the pointer cleared before StopCharaSelectLoader runs,
  // because stopping the loader also disposes of PortraitSlots. The texture cache and the
  // character list go after the slots that were loaded with them.
  void TearDown() override {
    if (ownSlots_) {
      for (int s = 0; s < 2; ++s) FreePreviewSets(&PortraitSlots[s], 0);
      delete[] PortraitSlots;
      PortraitSlots = nullptr;
    }
    StopCharaSelectLoader();
    FreeCellTextureCache();
    KeepPixels = savedKeepPixels_;
    FreeCharaList();
    GridVisible = 0;
    ClearDrawList(&DefaultDrawList);
  }
  // The slots without the thread: the test does the loader's part.
  void OwnSlots() {
    // Set before the allocation, so that TearDown knows the array is the test's to delete and not
    // the loader's.
    ownSlots_ = true;
    PortraitSlots = new PortraitSlot[2];
    for (int s = 0; s < 2; ++s) InitPortraitSlot(&PortraitSlots[s], s);
  }
  // Writes the cursor directly, without the grid or any pad input. Nothing happens to the slot
  // until the next UpdatePortraitSlots compares the cursor with what the slot shows.
  void Aim(int side, int character, int colour) {
    SelectCursors[side].pad = side;
    SelectCursors[side].shownCharacter = character;
    SelectCursors[side].colour = colour;
  }
  // Runs the loader's pass on the slots that were handed over.
  static void LoaderPass() {
    // A slot may be filled only while it is handed over: not shown, still in load state 0 and with
    // a real character. After a load the state is 2, so a further pass leaves the slot alone until
    // the main side has taken it back.
    for (int s = 0; s < 2; ++s) {
      PortraitSlot& slot = PortraitSlots[s];
      if (!slot.shown && slot.loadState == 0 && slot.character >= 0) LoadPortraitSlot(&slot, s);
    }
  }
  // Frames until the slot is shown with its character loaded.
  static void UntilLoaded(int side) {
    // A first load needs two updates with one pass between them: hand over, load, show. The
    // remaining rounds change nothing while the cursor stays put. The assertions below leave only
    // this helper when they fail, not the calling test.
    for (int i = 0; i < 4; ++i) {
      UpdatePortraitSlots();
      LoaderPass();
    }
    ASSERT_EQ(PortraitSlots[side].shown.load(), 1);
    ASSERT_EQ(PortraitSlots[side].portraitsLoaded, 1);
  }
  // Whether page 0 of a set holds a pixel of the colour (RGB).
  static bool PageHolds(const PreviewSet& set, uint32_t rgb) {
    // The alpha byte is masked off, so a pixel counts by its RGB value alone. For this the texture
    // must still have readable pixels, hence KeepPixels in SetUp.
    for (uint32_t p : testsupport::TextureArgb(GetTarnelPage(set.data.sprites, 0))) {
      if ((p & 0xFFFFFFu) == rgb) return true;
    }
    return false;
  }

  testsupport::TempDir dir_;
  // Must be declared after dir_, since its initialiser asks dir_ for the path. Members are
  // destroyed in reverse order, so this object goes before the directory it points to.
  testsupport::WorkingDir cwd_{dir_.path()};
  testsupport::CpuTextureGraphics graphics_;
  bool ownSlots_ = false;
  int savedKeepPixels_ = 0;
};

TEST(PortraitTables, PlatesPreviewFilesAndPaths) {
  const struct {
    int character, plate;
  } plates[] = {{0, 0}, {15, 15}, {16, 29}, {17, 16}, {20, 19}, {21, -1}, {22, 20}, {25, 22},
                {28, 23}, {29, 24}, {35, 30}, {36, -1}, {51, 1}, {99, -1}, {100, -1}, {101, -1}, {-1, -1}};
  // The plate number follows the character number up to 15 and then shifts: 16 has plate 29, so 17
  // takes plate 16 and 20 takes 19. Characters without a plate give -1, as do RANDOM's 99 and a
  // negative number.
  for (const auto& c : plates) EXPECT_EQ(GetNamePlateIndex(c.character), c.plate) << c.character;

  const struct {
    const char* file1;
    const char* file2;
    // A name counts as a file in these cases when it starts with a letter. "0", "1x" and an empty
    // name all mean that the character has no file in that place.
    int has1, has2;
  } files[] = {{"abc", "0", 1, 0}, {"abc", "1x", 1, 0}, {"0", "def", 0, 1}, {"", "", 0, 0}, {"abc", "def", 1, 1}};
  for (const auto& c : files) {
    CharaListEntry e{};
    std::strcpy(e.File1, c.file1);
    std::strcpy(e.File2, c.file2);
    EXPECT_EQ(HasPreviewFile(&e, 0), c.has1) << c.file1;
    EXPECT_EQ(HasPreviewFile(&e, 1), c.has2) << c.file2;
  }
  EXPECT_EQ(HasPreviewFile(nullptr, 0), 0);

  char path[48];
  EXPECT_EQ(FormatPreviewProjectPath(path, sizeof path, "alpha"), 1);
  EXPECT_STREQ(path, ".\\data\\_csel\\csel_alpha.txt");
  EXPECT_EQ(FormatPreviewPalettePath(path, sizeof path, "alpha"), 1);
  EXPECT_STREQ(path, ".\\data\\_csel\\alpha.pal");
  std::string longStem(40, 'x');
  // The folder takes 13 characters, the prefix 5, the stem 40 and the extension 4: 62 in all,
  // which cannot fit the 48 bytes of the buffer. The function reports 0 for this.
  EXPECT_EQ(FormatPreviewProjectPath(path, sizeof path, longStem.c_str()), 0);
}

TEST_F(PortraitSlots_, AFirstCharacterIsHandedOverLoadedAndShown) {
  OwnSlots();
  Aim(0, kAlpha, 1);
  UpdatePortraitSlots();
  PortraitSlot& slot = PortraitSlots[0];
  EXPECT_EQ(slot.shown.load(), 0);
  EXPECT_EQ(slot.character.load(), kAlpha);
  // The flags are a sum: 1 for a new colour, 2 for a new character and 0x10000 when no character
  // was shown before. A first character in colour 1 sets all three.
  EXPECT_EQ(slot.preview.changeFlags, 0x10003);
  EXPECT_EQ(SelectCursors[0].colour, 1);  // nothing shown before: the colour stays
  LoaderPass();
  EXPECT_EQ(slot.loadState.load(), 2);
  UpdatePortraitSlots();
  EXPECT_EQ(slot.shown.load(), 1);
  EXPECT_EQ(slot.loadCount, 1);
  EXPECT_NE(slot.portrait, nullptr);
  EXPECT_NE(slot.swatches, nullptr);
  ASSERT_NE(slot.preview.sets[0].data.data, nullptr);
  EXPECT_EQ(slot.preview.sets[1].data.data, nullptr);  // no second file
  EXPECT_EQ(slot.preview.sets[0].paletteCount, 2);
  // 255 is the ready value that StepPreviewAnimations and SetPreviewTarget wait for; with 0 both
  // leave the preview as it is.
  EXPECT_EQ(slot.preview.ready, 255);
  EXPECT_TRUE(PageHolds(slot.preview.sets[0], kGreen));
}

TEST_F(PortraitSlots_, AColourChangeReappliesThePalettesWithoutAReload) {
  OwnSlots();
  Aim(0, kAlpha, 1);
  UntilLoaded(0);
  PortraitSlot& slot = PortraitSlots[0];
  TextureHandle portrait = slot.portrait;
  slot.colourGrid.transition = 0.5f;  // a reset would put it back to 1
  SelectCursors[0].colour = 0;
  UpdatePortraitSlots();
  EXPECT_EQ(slot.preview.changeFlags, 1);
  EXPECT_EQ(slot.shown.load(), 1);
  EXPECT_EQ(slot.loadCount, 1);
  // The same handle as before shows that the pictures were not loaded again; only the pages of the
  // preview were recoloured.
  EXPECT_EQ(slot.portrait, portrait);
  EXPECT_EQ(slot.colourGrid.transition, 0.5f);
  EXPECT_TRUE(PageHolds(slot.preview.sets[0], kRed));
  EXPECT_FALSE(PageHolds(slot.preview.sets[0], kGreen));
  // A colour beyond the set's count wears palette 0.
  SelectCursors[0].colour = 1;
  // Puts green on the page first. Without this step the page would still be red from colour 0, and
  // finding red after colour 7 would prove nothing.
  UpdatePortraitSlots();
  SelectCursors[0].colour = 7;
  UpdatePortraitSlots();
  EXPECT_TRUE(PageHolds(slot.preview.sets[0], kRed));
}

TEST_F(PortraitSlots_, MovingWhileLoadingShowsTheOldCharacterOneFrame) {
  OwnSlots();
  Aim(0, kAlpha, 1);
  UpdatePortraitSlots();  // handed over for alpha
  PortraitSlot& slot = PortraitSlots[0];
  SelectCursors[0].shownCharacter = kDuo;  // the cursor moves on while alpha loads
  LoaderPass();
  UpdatePortraitSlots();
  EXPECT_EQ(slot.shown.load(), 1);
  EXPECT_EQ(slot.preview.shownCharacter, kAlpha);
  EXPECT_EQ(slot.loadCount, 1);
  // The update before this one had a finished load to take back, so it showed alpha although the
  // cursor was already elsewhere. Only now is the cursor compared with the shown character and the
  // slot handed over again.
  UpdatePortraitSlots();
  EXPECT_EQ(slot.shown.load(), 0);
  EXPECT_EQ(slot.character.load(), kDuo);
  EXPECT_EQ(slot.preview.changeFlags, 2);
  EXPECT_EQ(SelectCursors[0].colour, 0);  // a new character after one shown: colour 0
  // The old portrait is released at the hand-over, before the loader has the new one, so for these
  // frames the slot has no picture to draw.
  EXPECT_EQ(slot.portrait, nullptr);
  LoaderPass();
  UpdatePortraitSlots();
  EXPECT_EQ(slot.loadCount, 2);
  EXPECT_NE(slot.preview.sets[1].data.data, nullptr);
}

TEST_F(PortraitSlots_, RandomLoadsPortraitNinetyNineAndNoFigure) {
  OwnSlots();
  Aim(1, kPortraitRandom, 0);
  UntilLoaded(1);
  PortraitSlot& slot = PortraitSlots[1];
  EXPECT_NE(slot.portrait, nullptr);
  EXPECT_EQ(slot.preview.sets[0].data.data, nullptr);
  EXPECT_EQ(slot.preview.sets[1].data.data, nullptr);
  DrawPortraitPanels();
  EXPECT_TRUE(testsupport::QueuedOn(kPreviewLayer).empty());
  // Layer 306 carries the portraits. RANDOM has a portrait but no figure, so this layer is filled
  // while the preview layer stays empty.
  EXPECT_FALSE(testsupport::QueuedOn(306).empty());
}

TEST_F(PortraitSlots_, MissingFilesLeaveTheirElementsOut) {
  OwnSlots();
  Aim(0, kBare, 0);
  UntilLoaded(0);
  PortraitSlot& slot = PortraitSlots[0];
  EXPECT_EQ(slot.portrait, nullptr);
  EXPECT_EQ(slot.swatches, nullptr);
  // The figure's data loads although portrait, swatches and palettes are all absent: each missing
  // file costs just its own element.
  EXPECT_NE(slot.preview.sets[0].data.data, nullptr);
  EXPECT_EQ(slot.preview.sets[0].palettes, nullptr);
  DrawPortraitPanels();
  EXPECT_TRUE(testsupport::QueuedOn(306).empty());
}

TEST_F(PortraitSlots_, APaletteCountIsBoundedByTheFile) {
  testsupport::TestFighterPlan liar;
  liar.stem = "alpha";
  liar.selectPreview = true;
  // The header claims 100000 palettes while the file holds two. SetUp already wrote an honest
  // alpha, so this plan is written over it before any slot loads.
  liar.paletteCountField = 100000;
  liar.palettes = {{255, 0, 0}, {0, 255, 0}};
  testsupport::WriteTestFighter(dir_.path(), liar);
  OwnSlots();
  // Colour 36 lies below the claimed count but above the real one. If the claim were believed, the
  // palette would be read past the end of the file; with the count cut to 2 the colour falls back
  // to palette 0, red.
  Aim(0, kAlpha, 36);
  UntilLoaded(0);
  EXPECT_EQ(PortraitSlots[0].preview.sets[0].paletteCount, 2);
  EXPECT_TRUE(PageHolds(PortraitSlots[0].preview.sets[0], kRed));
}

TEST_F(PortraitSlots_, FiguresByTagType) {
  OwnSlots();
  Aim(0, kAlpha, 0);
  Aim(1, kDuo, 0);
  UntilLoaded(0);
  UntilLoaded(1);
  // One animation step sets the cursor's graphic before the figures are drawn.
  StepPreviewAnimations(&PortraitSlots[0].preview);
  ClearDrawList(&DefaultDrawList);
  // The fixture's images lie up-left of their point: x values that keep them on screen.
  DrawSelectPreview(400, &PortraitSlots[0].preview, 0);
  EXPECT_FALSE(testsupport::QueuedOn(kPreviewLayer).empty());
  EXPECT_TRUE(testsupport::QueuedOn(kPreviewLayer + 1).empty());
  ClearDrawList(&DefaultDrawList);
  DrawSelectPreview(200, &PortraitSlots[1].preview, 1);
  auto first = testsupport::QueuedOn(kPreviewLayer);
  auto second = testsupport::QueuedOn(kPreviewLayer + 1);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // Set 0 went to (character + 256 x colour) x 65536 in the cell-texture cache, set 1
  // with 0x40 added to the colour byte (image 0 of both): those keys give back the
  // drawn textures, other keys build new ones.
  auto cached = [](int key, const PreviewSet& set) {
    LockCellTextureCache();
    CellTextureRequest request{set.data.sprites, 0, key, 0, 0};
    TextureHandle t = GetCellTexture(&request);
    UnlockCellTextureCache();
    return t && *t ? (*t)->texture : nullptr;
  };
  const PreviewBlock& duo = PortraitSlots[1].preview;
  EXPECT_EQ(cached(kDuo * 65536, duo.sets[0]), first[0].texture);
  // With character 1 the key of set 0 is 1 x 65536 = 0x00010000, and that of set 1 is (1 + 256 x
  // 64) x 65536 = 0x40010000. The separate keys keep image 0 of the two sets from sharing one
  // cached texture.
  EXPECT_EQ(cached((kDuo + 256 * 0x40) * 65536, duo.sets[1]), second[0].texture);
  EXPECT_NE(cached((kDuo + 256) * 65536, duo.sets[0]), first[0].texture);
}

TEST_F(PortraitSlots_, SilhouetteAlphaRampsWhileTheColourIsUnset) {
  OwnSlots();
  Aim(0, kAlpha, 0);
  UntilLoaded(0);
  PreviewBlock& b = PortraitSlots[0].preview;
  // With the colour unset, alpha grows by 8 a frame and stops at 128: 4 frames give 32 and 16 give
  // 128. With a colour chosen it reaches 255 in 8 frames, so frame 4 gives 255 x 4 / 8 = 127.
  const struct {
    int colour, frames;
    uint32_t alpha;
  } cases[] = {{-1, 0, 0}, {-1, 4, 32}, {-1, 16, 128}, {-1, 40, 128}, {0, 4, 127}, {0, 8, 255}, {0, 30, 255}};
  for (const auto& c : cases) {
    b.shownColour = c.colour;
    b.framesSinceChange = c.frames;
    ClearDrawList(&DefaultDrawList);
    DrawSelectPreview(400, &b, 0);
    auto draws = testsupport::QueuedOn(kPreviewLayer);
    // A figure with alpha 0 is not queued at all, so there is no draw whose colour could be read.
    if (c.alpha == 0) {
      EXPECT_TRUE(draws.empty()) << c.frames;
      continue;
    }
    ASSERT_FALSE(draws.empty()) << c.colour << " " << c.frames;
    EXPECT_EQ(draws[0].colour >> 24, c.alpha) << c.colour << " " << c.frames;
  }
}

TEST_F(PortraitSlots_, PanelsAtHalfSlideDuringFlashAndShadow) {
  OwnSlots();
  Aim(0, kAlpha, 0);
  Aim(1, kAlpha, 1);
  UntilLoaded(0);
  UntilLoaded(1);
  NamePlateSheets[0][0] = CreateTexture(512, 512, gfx::Format::A8R8G8B8);
  NamePlateSheets[0][1] = CreateTexture(512, 512, gfx::Format::A8R8G8B8);
  for (int s = 0; s < 2; ++s) {
    PortraitSlots[s].slide = 0.5f;
    PortraitSlots[s].flash = 0.5f;
    PortraitSlots[s].shadow = 0.5f;
  }
  ClearDrawList(&DefaultDrawList);
  DrawPortraitPanels();
  // e = 0.5: side 0 at x -168, side 1 at 296; shadows 16 pixels further out, half
  // black; the portrait half transparent; the flash copy grown by 48 pixels.
  auto at = [](int layer, float x) {
    for (const auto& d : testsupport::QueuedOn(layer)) {
      if (d.x0 == x) return d.colour;
    }
    // A colour that none of the draws has, so a missing draw fails the comparison instead of
    // passing as transparent black.
    return 0x12345678u;
  };
  // Two portraits and their two shadows. The shadow of side 0 lies at -168 - 16 = -184 and that of
  // side 1 at 296 + 16 = 312, so x alone tells the four draws apart.
  EXPECT_EQ(testsupport::QueuedOn(306).size(), 4u);
  EXPECT_EQ(at(306, -184.0f), 0x80000000u);
  EXPECT_EQ(at(306, -168.0f), 0x7FFFFFFFu);
  EXPECT_EQ(at(306, 312.0f), 0x80000000u);
  EXPECT_EQ(at(306, 296.0f), 0x7FFFFFFFu);
  EXPECT_EQ(testsupport::QueuedOn(307).size(), 2u);
  // Growing by 48 pixels about its centre moves the left edge of the flash copy out by 24, to -192
  // on side 0 and 272 on side 1.
  EXPECT_EQ(at(307, -168.0f - 24.0f), 0x7F000000u);
  EXPECT_EQ(at(307, 296.0f - 24.0f), 0x7F000000u);
  auto plates = testsupport::QueuedOn(456);
  ASSERT_EQ(plates.size(), 2u);  // only side 0 has sheets
  EXPECT_EQ(plates[0].x0, 94.0f - 168.0f);
  // The sheets are globals that TearDown does not touch. Freed but not cleared, they would leave
  // later tests drawing from dead textures.
  FreeTexture(NamePlateSheets[0][0]);
  FreeTexture(NamePlateSheets[0][1]);
  NamePlateSheets[0][0] = NamePlateSheets[0][1] = nullptr;
}

TEST(PreviewTarget, ResultsOfTheChanges) {
  const struct {
    int ready, shownCharacter, shownColour, character, colour, result;
  } cases[] = {
      {255, 3, 2, 3, 2, 0},       {255, 3, 2, 3, 4, 1},       {255, 3, 2, 5, 2, 2},
      {255, -1, 2, 5, 2, 0x10002}, {255, -1, -1, 5, 0, 0x10003}, {0, 3, 2, 5, 4, 0},
  };
  for (const auto& c : cases) {
    PreviewBlock b{};
    b.ready = c.ready;
    b.shownCharacter = c.shownCharacter;
    b.shownColour = c.shownColour;
    // The nines are markers: a counter that still holds 9 after the call was left alone, and one
    // that holds 0 was reset.
    b.running = 9;
    b.frameCounter = 9;
    b.framesSinceChange = 9;
    b.cursors[0] = {4, 2, 1, 7};
    EXPECT_EQ(SetPreviewTarget(c.character, &b, c.colour), c.result) << c.character << " " << c.colour;
    EXPECT_EQ(b.running == 0, c.result != 0);
    // Any change stops the running counter, but only a change of character rewinds the cursors and
    // the fade. A new colour keeps the figure in the middle of its movement.
    EXPECT_EQ(b.cursors[0].pattern == 0 && b.framesSinceChange == 0, (c.result & 2) != 0);
    if (c.result) EXPECT_EQ(b.shownCharacter, c.character);
  }
}

// Patterns 0-2 of frames {duration, end mode, jump target}; graphic = 10 x pattern + frame.
Kvt6Data* AnimationData() {
  const struct {
    int pattern, duration, end, jump;
  } frames[] = {{0, 2, 1, 0}, {0, 3, 0, 2}, {1, 1, 1, 0}, {1, 2, 2, 0}, {2, 4, 2, 7}};
  kvt6::File file;
  for (int p = 0; p < 3; ++p) {
    kvt6::Pattern pattern;
    pattern.number = p;
    pattern.title = "p";
    for (const auto& f : frames) {
      if (f.pattern != p) continue;
      kvt6::Frame frame;
      frame.AFDL = static_cast<uint16_t>(f.duration);
      frame.AFFL = static_cast<uint8_t>(f.end);
      frame.AFJP = static_cast<int16_t>(f.jump);
      // The size is read before the frame is appended, so it is the frame's own index: the second
      // frame of pattern 1 gets graphic 11 and the first of pattern 2 gets 20. The graphic alone
      // then tells which frame the cursor stands on. The caller frees the returned data.
      frame.AFGP_number = static_cast<int16_t>(10 * p + static_cast<int>(pattern.frames.size()));
      pattern.frames.push_back(frame);
    }
    file.patterns.push_back(pattern);
  }
  std::vector<uint8_t> bytes = kvt6::WriteKvt6File(file, kvt6::Form::Pooled);
  Kvt6Data* data = NewKvt6Data();
  EXPECT_EQ(LoadKvt6DataBuffer(bytes.data(), bytes.size(), data), 1);
  return data;
}

TEST(PreviewAnimation, DurationsAndEndModesMoveTheCursor) {
  Kvt6Data* data = AnimationData();
  PreviewBlock b{};
  b.ready = 255;
  b.running = 1;
  b.sets[0].data.data = data;
  // After each step: pattern, frame, timer, graphic of set 0.
  const struct {
    int pattern, frame, timer, graphic;
  } steps[] = {
      {0, 0, 1, 0}, {0, 1, 0, 1},                // 2 frames, then mode 1: next frame
      {0, 1, 1, 1}, {0, 1, 2, 1}, {2, 0, 0, 20},  // 3 frames, then mode 0: frame 0 of pattern 2
      {2, 0, 1, 20}, {2, 0, 2, 20}, {2, 0, 3, 20}, {2, 0, 4, 20},  // mode 2 to a missing frame: stays
  };
  // Each step adds one to the timer and compares it with the duration. Pattern 0 starts at timer 0
  // with a duration of 2, so step 1 gives timer 1, and step 2 moves to frame 1 and restarts the
  // timer at 0.
  b.cursors[0] = {0, 0, 0, 0};
  int n = 0;
  for (const auto& s : steps) {
    StepPreviewAnimations(&b);
    ++n;
    EXPECT_EQ(b.cursors[0].pattern, s.pattern) << "step " << n;
    EXPECT_EQ(b.cursors[0].frame, s.frame) << "step " << n;
    EXPECT_EQ(b.cursors[0].timer, s.timer) << "step " << n;
    EXPECT_EQ(b.cursors[0].graphic, s.graphic) << "step " << n;
  }
  EXPECT_EQ(b.frameCounter, n);
  EXPECT_EQ(b.framesSinceChange, n);
  // The counter started at 1, not 0, because a zero would mean that the animation is stopped. Nine
  // steps later it stands at 10.
  EXPECT_EQ(b.running, n + 1);
  // Mode 2 inside the pattern: frame 1 of pattern 1 jumps to its frame 0.
  b.cursors[0] = {1, 1, 1, 11};
  // The timer goes from 1 to 2, the duration of this frame, so a single step is enough to cause
  // the jump.
  StepPreviewAnimations(&b);
  EXPECT_EQ(b.cursors[0].frame, 0);
  EXPECT_EQ(b.cursors[0].graphic, 10);
  // Stopped or not ready: the cursor stays, the counters still run.
  for (int ready : {0, 255}) {
    b.ready = ready;
    // Each round leaves one condition unmet: first not ready but running, then ready but stopped.
    // Timer 5 is already past the 2 frames of this pattern's first frame, so a step that did run
    // would move the cursor.
    b.running = ready ? 0 : 1;
    b.cursors[0] = {0, 0, 5, 0};
    StepPreviewAnimations(&b);
    EXPECT_EQ(b.cursors[0].timer, 5);
  }
  FreeKvt6Data(data);
}

TEST(PreviewAnimation, SetPreviewAnimationKeepsTheCursorOnAMissingFrame) {
  Kvt6Data* data = AnimationData();
  PreviewBlock b{};
  b.ready = 255;
  b.sets[0].data.data = data;
  b.cursors[0] = {0, 1, 2, 1};
  const struct {
    int pattern, frame, force, ready;
    PreviewCursor after;
  } cases[] = {
      {0, 1, 0, 255, {0, 1, 2, 1}},  // the same frame without force
      {0, 1, 1, 255, {0, 1, 0, 1}},  // forced: the timer restarts
      {1, 1, 0, 255, {1, 1, 0, 11}},
      {5, 0, 0, 255, {1, 1, 0, 11}},  // missing pattern
      {1, 4, 1, 255, {1, 1, 0, 11}},  // missing frame
      {2, 0, 1, 0, {1, 1, 0, 11}},    // not ready
  };
  // The rows build on each other, as the block is not reset between them. The third row moves the
  // cursor to pattern 1, frame 1, and the three refused requests after it must leave exactly that
  // position.
  for (const auto& c : cases) {
    b.ready = c.ready;
    SetPreviewAnimation(0, &b, c.pattern, c.frame, c.force);
    EXPECT_EQ(b.cursors[0].pattern, c.after.pattern) << c.pattern << "/" << c.frame;
    EXPECT_EQ(b.cursors[0].frame, c.after.frame) << c.pattern << "/" << c.frame;
    EXPECT_EQ(b.cursors[0].timer, c.after.timer) << c.pattern << "/" << c.frame;
    EXPECT_EQ(b.cursors[0].graphic, c.after.graphic) << c.pattern << "/" << c.frame;
  }
  b.ready = 255;
  SetPreviewAnimation(1, &b, 0, 0, 1);  // set 1 has no data
  EXPECT_EQ(b.cursors[1].graphic, 0);
  FreeKvt6Data(data);
}

}  // namespace

namespace {

// The real thread: slots stream in while the main loop keeps its frames.
TEST_F(PortraitSlots_, TheLoaderThreadFillsBothSlotsAndStops) {
  // Under both clocks the loader has to make progress; each round starts and stops its own thread.
  for (bool fixed : {true, false}) {
    host::SetFixedClock(fixed);
    StartCharaSelectLoader();
    ASSERT_EQ(CharaSelectLoaderRunning(), 1);
    ASSERT_NE(PortraitSlots, nullptr);
    Aim(0, kAlpha, 1);
    Aim(1, kDuo, 0);
    int frames = 0;
    // The limit uses the steady clock, which the fixed host clock does not affect. A loader that
    // hangs therefore fails the expectations after 20 seconds instead of blocking the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until &&
           !(PortraitSlots[0].loadCount == 1 && PortraitSlots[1].loadCount == 1)) {
      UpdatePortraitSlots();
      DrawPortraitPanels();
      // Nothing presents the queued draws here, so the list is emptied each frame to keep it from
      // growing.
      ClearDrawList(&DefaultDrawList);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(PortraitSlots[0].loadCount, 1) << fixed;
    EXPECT_EQ(PortraitSlots[1].loadCount, 1) << fixed;
    // Several frames have to pass before both slots are loaded, which shows that the main loop was
    // not held up until the files were read.
    EXPECT_GT(frames, 1);
    EXPECT_NE(PortraitSlots[1].preview.sets[1].data.data, nullptr);
    // A second start stops the first thread and begins with fresh slots.
    StartCharaSelectLoader();
    EXPECT_EQ(PortraitSlots[0].loadCount, 0);
    StopCharaSelectLoader();
    EXPECT_EQ(CharaSelectLoaderRunning(), 0);
    EXPECT_EQ(PortraitSlots, nullptr);
    EXPECT_EQ(CharaSelectLoaderRun.load(), 0);
  }
  host::SetFixedClock(false);
}

TEST_F(PortraitSlots_, AnIdleThreadUnderTheFixedClockStillWaitsBetweenPasses) {
  host::SetFixedClock(true);
  StartCharaSelectLoader();
  // The counter is read before and after the wait, so passes made while the thread was starting do
  // not count.
  int before = CharaSelectLoaderPasses.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int passes = CharaSelectLoaderPasses.load() - before;
  // The thread is stopped and the clock put back before the checks, so a failing expectation
  // leaves neither behind for the next test.
  StopCharaSelectLoader();
  host::SetFixedClock(false);
  // A spinning thread makes millions of passes in this time; one that yields a
  // millisecond each pass makes at most about fifty.
  EXPECT_GT(passes, 0);
  EXPECT_LT(passes, 1000);
}

}  // namespace
