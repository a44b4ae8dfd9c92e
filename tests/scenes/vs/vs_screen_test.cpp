// The VS screen's draw commands over a recording device: every picture has a size of
// its own, so a queued command tells which picture it took. A hidden side, the colour
// digits, the panels' timing, and the clock with and without a movie.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "formats/movie_writer.h"
#include "host/clock.h"
#include "scenes/SceneManager.h"
#include "scenes/VsScreen.h"
#include "support/sized_pictures.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using Size = std::pair<int, int>;

// One queued command reduced to what the tests compare. Position, texture coordinates and colour
// come from its first vertex, and the layer is the index of the bucket it was found in.
struct Drawn {
  std::string picture;  // "" for an untextured rectangle or an unknown texture
  int layer;
  float x, y, u, v;
  uint32_t colour;
};

// Runs the VS screen without the scene manager: SetUp writes the pictures and the two entries, a
// test calls InitVsScreen, and After ticks, draws and reads the queue back. The pictures have to
// exist before InitVsScreen, and their sizes must stay distinct, since NameOf identifies a texture
// by its picture's size.
class VsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    ResetSceneState();
    const char* shared[] = {"vs_ber00", "vs_style00", "vs_color00", "vs_black00", "vs_cutbg00", "vs_mask00",
                            "vs_mask01"};
    for (const char* name : shared) Picture(std::string("grp/vsdemo_OS/") + name);
    // 7 and 5 are the characters of the two sides; 99 is the set shown for a hidden side.
    for (int c : {7, 5, 99}) {
      char n[8];
      std::snprintf(n, sizeof n, "%02d", c);
      std::string s = n;
      Picture("grp/c_sel_OS/Chara/csel_c" + s);
      Picture("grp/vsdemo_OS/vs_flash/vs_fl" + s);
      Picture("grp/vsdemo_OS/vs_name00/vs_name00_" + s);
      Picture("grp/vsdemo_OS/vs_name01/vs_name01_" + s);
      Picture("grp/vsdemo_OS/vs_color/vs_chcolor" + s);
      Picture("grp/vsdemo_OS/vs_cut/vs_cut" + s);
      Picture("grp/vsdemo_OS/vs_command/vs_com" + s + "_0");
      Picture("grp/vsdemo_OS/vs_command/vs_com" + s + "_3");
    }
    VsScreenParams = {};
    VsScreenParams.entryCount = 2;
    // The closing 9 and 8 are palette and style, which the tests expect to see as colour number 10
    // and command row 3.
    VsScreenParams.entries[0] = {7, 0, "Seven", 0, 0, 9, 8};
    VsScreenParams.entries[1] = {5, 0, "Five", 1, 1, 0, 0};
  }
  void TearDown() override {
    FreeVsScreen();
    host::SetFixedClock(false);
    ResetSceneState();
  }
  // A picture of a size no other picture has (the name is the path without extension).
  void Picture(const std::string& path) { pictures_.Add(path); }
  // Runs `ticks` ticks, then draws one frame and reads the default list back.
  std::vector<Drawn> After(int ticks) {
    // Ticks add up over calls: After(61) followed by After(240) stands at tick 301. Clearing
    // before each draw leaves only the last frame in the list.
    for (int i = 0; i < ticks; ++i) {
      TickVsScreen();
      ClearDrawList(&DefaultDrawList);
      DrawVsScreen();
    }
    std::vector<Drawn> out;
    const DrawList& list = DefaultDrawList;
    for (int b = 0; b < list.bucketCount; ++b) {
      // A bucket's chain can run on into the next bucket, so the walk stops at a header as well as
      // at null or the end mark; otherwise commands would be counted under the wrong layer.
      for (DrawLink* l = list.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
        auto* c = static_cast<DrawCommand*>(l);
        Drawn d{"", b, c->vertices[0].x, c->vertices[0].y, c->vertices[0].u, c->vertices[0].v, c->vertices[0].diffuse};
        d.picture = pictures_.NameOf(c->texture);
        out.push_back(d);
      }
    }
    ClearDrawList(&DefaultDrawList);
    return out;
  }
  // A negative layer matches every layer.
  static std::vector<Drawn> Of(const std::vector<Drawn>& all, const std::string& picture, int layer = -1) {
    std::vector<Drawn> out;
    for (const Drawn& d : all)
      if (d.picture == picture && (layer < 0 || d.layer == layer)) out.push_back(d);
    return out;
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  testsupport::SizedPictures pictures_{dir_.path()};
};

TEST_F(VsScreen, AHiddenSideShowsThe99PicturesAndBlackPortraitFlashAndCutIn) {
  VsScreenParams.entries[1].hidden = 1;
  InitVsScreen();
  // 1.0 s: the flash, portraits and large names; 5 s: the cut-ins and the panels.
  std::vector<Drawn> early = After(61);
  ASSERT_EQ(Of(early, "vs_fl05", 50).size(), 1u);
  EXPECT_EQ(Of(early, "vs_fl05", 50)[0].colour, 0xFF000000u);
  EXPECT_NE(Of(early, "vs_fl07", 50)[0].colour, 0xFF000000u);
  ASSERT_EQ(Of(early, "csel_c05", 51).size(), 1u);
  EXPECT_EQ(Of(early, "csel_c05", 51)[0].colour, 0xFF000000u);
  EXPECT_EQ(Of(early, "csel_c07", 51)[0].colour & 0xFFFFFFu, 0xFFFFFFu) << "fading in, in white";
  EXPECT_EQ(Of(early, "vs_name00_99", 52).size(), 1u) << "the hidden side's large name";
  EXPECT_EQ(Of(early, "vs_name00_05").size(), 0u);
  EXPECT_EQ(Of(early, "vs_name00_07", 52).size(), 1u);

  // Forgets what the device drew during the first 61 ticks, so that the draws examined below come
  // from the later ones.
  g_.device.ClearRecord();
  std::vector<Drawn> late = After(240);
  EXPECT_EQ(Of(late, "vs_name01_99", 51).size(), 1u) << "the hidden side's panel name";
  EXPECT_EQ(Of(late, "vs_com99_0", 51).size(), 4u) << "its four command lines";
  EXPECT_EQ(Of(late, "vs_com07_3", 51).size(), 4u) << "style 8 reads row 3";
  EXPECT_EQ(Of(late, "vs_com05_0", 51).size(), 0u);
  // The cut-ins were composed into their targets: side 1's picture in black.
  std::map<std::string, uint32_t> cutColours;
  // Cut-in pictures are drawn into render targets, so they are looked for in the device's record
  // and not in the draw list. A picture drawn repeatedly keeps its last colour.
  for (const auto& d : g_.device.draws) {
    if (!d.texture || d.vertices.empty()) continue;
    std::string name = pictures_.NameOf(d.texture);
    if (name != "?") cutColours[name] = d.vertices[0].diffuse;
  }
  // Checked first because indexing the map with a missing name would insert a colour of 0.
  ASSERT_TRUE(cutColours.count("vs_cut05"));
  ASSERT_TRUE(cutColours.count("vs_cut07"));
  EXPECT_EQ(cutColours["vs_cut05"], 0xFF000000u);
  EXPECT_EQ(cutColours["vs_cut07"], 0xFFFFFFFFu);
  int targets = 0;
  for (const Drawn& d : late) targets += d.layer == 10;
  EXPECT_EQ(targets, 2) << "both cut-in targets on layer 10";
}

TEST_F(VsScreen, ColourNumbersArePaletteOneUpInTwoDigits) {
  InitVsScreen();
  std::vector<Drawn> d = After(241 + 40);  // 4.67 s: the first row at rest
  std::vector<Drawn> sheet = Of(d, "vs_color00", 51);
  ASSERT_EQ(sheet.size(), 6u) << "a label and two digits per side";
  // Side 0 (palette 9): label at N + 256, then digits 1 and 0; side 1 (palette 0): 0 and 1.
  auto digitAt = [&](float x, float y) {
    // Exact comparison works because the positions are small whole numbers, which floats hold
    // exactly.
    for (const Drawn& s : sheet)
      if (s.x == x && s.y == y) return s;
    return Drawn{"none", 0, 0, 0, -1, -1, 0};
  };
  const Size colourSize = pictures_.SizeOf("vs_color00");
  // Digits sit in 16-pixel cells, four to a row, starting one row down, and are sampled half a
  // pixel in: digit 1 is at (16.5, 16.5) and digit 5 at (16.5, 32.5) before dividing by the
  // sheet's size.
  auto cell = [&](int digit) {
    return std::make_pair(((digit % 4) * 16.0f + 0.5f) / colourSize.first,
                          ((digit / 4 + 1) * 16.0f + 0.5f) / colourSize.second);
  };
  // These come to N0 = -8, N1 = 296, Y0 = 334 and Y1 = 42; the second digit stands 14 pixels right
  // of the first.
  const float N0 = -128 + 120, N1 = 256 + 40, Y0 = 324 + 10, Y1 = 32 + 10;
  struct Want {
    float x, y;
    int digit;
  } wants[] = {{N0 + 300, Y0, 1}, {N0 + 314, Y0, 0}, {N1 + 300, Y1, 0}, {N1 + 314, Y1, 1}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.x);
    Drawn s = digitAt(w.x, w.y);
    ASSERT_NE(s.picture, "none");
    EXPECT_FLOAT_EQ(s.u, cell(w.digit).first);
    EXPECT_FLOAT_EQ(s.v, cell(w.digit).second);
  }
}

TEST_F(VsScreen, PanelsStartAt4SecondsRowByRowAndSlideOutLate) {
  InitVsScreen();
  // Tick 240 is exactly 4.0 s and still shows nothing; the single tick after it brings the bars.
  EXPECT_EQ(Of(After(240), "vs_ber00").size(), 0u) << "no panel before 4.0 s";
  EXPECT_EQ(Of(After(1), "vs_ber00").size(), 2u) << "both bars from 4.0 s";
  // Side 0 enters from -360 and leaves towards 360, side 1 the other way round. Lower rows start
  // later, row 3 at u = 0.03, and leave later: row 0 is gone at 0.95 while row 6 still rests at
  // 0.96. Outside its time a row has alpha 0.
  struct Case {
    int side, row;
    float u;
    int offset, alpha;
  } cases[] = {
      {0, 0, 0.0f, -360, 255},  {1, 0, 0.0f, 360, 255},   {0, 3, 0.029f, -360, 0}, {0, 3, 0.03f, -360, 255},
      {1, 6, 0.17f, 0, 255},    {0, 0, 0.5f, 0, 255},     {1, 0, 0.899f, 0, 255},  {1, 0, 0.95f, -360, 0},
      {0, 0, 0.95f, 360, 0},    {1, 6, 0.96f, 0, 255},    {1, 5, 1.0f, -360, 0},   {0, 2, -0.5f, -360, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << " row " << c.row << " u " << c.u);
    VsPanelSlide s = PanelSlide(c.side, c.row, c.u);
    EXPECT_EQ(s.offset, c.offset);
    EXPECT_EQ(s.alpha, c.alpha);
  }
  // Between rest at 0.899 and gone at 0.95 only the direction and a partial alpha are required, so
  // the curve of the slide may change freely.
  VsPanelSlide half = PanelSlide(1, 0, 0.925f);
  EXPECT_LT(half.offset, 0);
  EXPECT_GT(half.offset, -360);
  EXPECT_GT(half.alpha, 0);
  EXPECT_LT(half.alpha, 255);
}

// Styles 8 and 9 share row 3, and values without a row of their own, -1 and 255 included, fall
// back to row 0.
TEST_F(VsScreen, StyleRowsAndTheirBounds) {
  const int rows[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {8, 3}, {9, 3}, {10, 0}, {-1, 0}, {255, 0}};
  for (const auto& r : rows) EXPECT_EQ(VsStyleRow(r[0]), r[1]) << r[0];
}

// 564 ticks at 60 per second are 9.4 s; tick 563 must not finish the screen yet.
TEST_F(VsScreen, WithoutAMovieDoneAfter564Ticks) {
  InitVsScreen();
  for (int i = 0; i < 563; ++i) TickVsScreen();
  EXPECT_EQ(VsDone, 0);
  TickVsScreen();
  EXPECT_EQ(VsDone, 1);
  EXPECT_EQ(VsFrameCounter, 564);
}

TEST_F(VsScreen, AShortMovieEndsTheScreenAtOnce) {
  testsupport::MoviePlan plan;
  plan.width = 64;
  plan.height = 48;
  plan.frames = 2 * 30;
  plan.gopSize = 6;
  plan.withSound = false;
  std::string error;
  // Written before InitVsScreen so that the movie is there when the screen starts.
  ASSERT_TRUE(testsupport::WriteTestMovie(dir_ / "grp/vsdemo_OS/BGmove2(640_480).mpeg", plan, &error)) << error;
  host::SetFixedClock(true);
  InitVsScreen();
  int ticks = 0;
  while (!VsDone && ticks < 600) {
    TickVsScreen();
    // The movie follows the fixed clock, so without this step it would never reach its end and the
    // loop would not see the early finish.
    host::AdvanceFixedFrame();
    ++ticks;
  }
  EXPECT_EQ(VsDone, 1);
  EXPECT_NEAR(ticks, 120, 6) << "done when the 2 s movie stops, not at 9.4 s";
  // Ending early also moves the clock to the full duration, although only about 2 s have passed.
  EXPECT_FLOAT_EQ(VsClock, kVsDuration);
}

}  // namespace
