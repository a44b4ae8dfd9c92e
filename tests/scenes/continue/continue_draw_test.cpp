// The continue and game-over drawing at chosen clocks, read back from the draw list,
// with generated pictures of distinct (power-of-two) sizes so each draw tells which
// it took.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/ContinueScreen.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

struct Quad {
  int layer;
  int width, height;  // of the picture, 0 for a plain rectangle
  float x, y;         // first vertex
  float u, v;         // first vertex, in pixels of the picture
  uint32_t colour;
};

std::vector<Quad> Queued() {
  std::vector<Quad> out;
  for (int b = 0; b < DefaultDrawList.bucketCount; ++b) {
    for (DrawLink* l = DefaultDrawList.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
         l = l->next) {
      auto* c = static_cast<DrawCommand*>(l);
      int w = c->texture ? static_cast<int>(c->texture->desc().width) : 0;
      int h = c->texture ? static_cast<int>(c->texture->desc().height) : 0;
      out.push_back({b, w, h, c->vertices[0].x, c->vertices[0].y, c->vertices[0].u * w, c->vertices[0].v * h,
                     c->vertices[0].diffuse});
    }
  }
  return out;
}

std::vector<Quad> OfSize(int layer, int w, int h) {
  std::vector<Quad> out;
  for (const Quad& q : Queued()) {
    if (q.layer == layer && q.width == w && q.height == h) out.push_back(q);
  }
  return out;
}

class ContinueDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    Picture("continue_OS/continue_count00", 512, 256);
    for (int i = 0; i < 6; ++i) Picture("continue_OS/continue_crack0" + std::to_string(i) + "_0", 1024, 16 << i);
    Picture("continue_OS/continue_line00", 512, 8);
    Picture("continue_OS/continue_logo00", 512, 128);
    Picture("continue_OS/continue_noise00", 512, 512);
    for (int i = 0; i < 10; ++i) Picture("continue_OS/break/continue_break0" + std::to_string(i) + "_0", 128, 2 << i);
    Picture("gameover_OS/gameover_blood00", 512, 64);
    Picture("gameover_OS/gameover_logo00", 1024, 128);
    Picture("gameover_OS/gameover_Line00", 512, 16);
    LoadContinueScreen();
    ResetContinueScreen();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    FreeContinueScreen();
  }
  void Picture(const std::string& name, int w, int h) {
    std::string dir = name.substr(0, name.rfind('/'));
    testsupport::MakeDirs(dir_ / ("grp/" + dir));
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/" + name + ".png"),
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, 0xFFFFFFFFu))));
  }
  // The screen as the win screen leaves it: counting, `remaining` hundredths left.
  void Counting(int remaining, float clock = 7.0f) {
    ContinueState = 1;
    ContinueRemaining = remaining;
    ContinueClock = clock;
    ClearDrawList(&DefaultDrawList);
    DrawContinueScreen();
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(ContinueDraw, TheTimeTakesItsDigitCells) {
  struct Case {
    int remaining;
    float u[5], v[5];
  };
  const Case cases[] = {
      {1000, {64, 0, 128, 0, 0}, {0, 0, 80, 160, 160}},
      {743, {0, 448, 128, 192, 144}, {0, 0, 80, 160, 160}},
      {98, {0, 0, 128, 48, 0}, {0, 0, 80, 160, 160}},  // the small row holds 8 cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    Counting(c.remaining);
    std::vector<Quad> cells = OfSize(805, 512, 256);
    ASSERT_EQ(cells.size(), 5u);
    std::sort(cells.begin(), cells.end(), [](const Quad& a, const Quad& b) { return a.x < b.x; });
    const float x[5] = {380, 428, 476, 500, 534};
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(cells[i].x, x[i]) << i;
      EXPECT_NEAR(cells[i].u, c.u[i], 0.5f) << i;  // texel centres
      EXPECT_NEAR(cells[i].v, c.v[i], 0.5f) << i;
    }
  }
}

TEST_F(ContinueDraw, CracksFromFiveSecondsAndTheShakeOfANoiseBurst) {
  struct Case {
    int remaining;
    int crackHeight;  // 0: no crack
    int noiseBands;
  };
  const Case cases[] = {
      {600, 0, 0},          // 4 s elapsed
      {500, 16, 0},   // 5 s: the first crack
      {480, 16, 15},  // 5.2 s: in the burst at 5 s
      {300, 64, 0},   // 7 s: the third
      {30, 256, 0},   // 9.7 s: the fifth (the last fades in over it)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remaining);
    Counting(c.remaining);
    int cracks = 0;
    for (const Quad& q : Queued()) {
      if (q.layer == 801 && q.width == 1024 && q.height == c.crackHeight && q.colour == 0xFFFFFFFFu) ++cracks;
    }
    EXPECT_EQ(cracks, c.crackHeight ? 1 : 0);
    EXPECT_EQ(static_cast<int>(OfSize(803, 512, 512).size()), c.noiseBands);
  }
  // In a burst the crack moves by the shake / 16, up when the shake is odd.
  Counting(495);  // 5.05 s: burst alpha truncate((1 - 0.05 / 0.2667) x 255) = 207
  std::vector<Quad> crack = OfSize(801, 1024, 16);
  ASSERT_EQ(crack.size(), 1u);
  EXPECT_FLOAT_EQ(crack[0].y, -12.0f);
}

TEST_F(ContinueDraw, TheGameOverShowsItsBreakFramesForHalfASecond) {
  StartGameOverScreen();
  struct Case {
    float clock;
    int breakFrame;  // -1: none
  };
  const Case cases[] = {{0.001f, 0}, {0.12f, 2}, {0.49f, 9}, {0.51f, -1}, {5.0f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    GameOverClock = c.clock;
    ClearDrawList(&DefaultDrawList);
    DrawContinueScreen();
    EXPECT_TRUE(OfSize(805, 512, 256).empty()) << "no count in the game over";
    int frame = -1;
    for (const Quad& q : Queued()) {
      if (q.layer == 805 && q.width == 128) frame = __builtin_ctz(static_cast<unsigned>(q.height)) - 1;
    }
    EXPECT_EQ(frame, c.breakFrame);
    ASSERT_EQ(OfSize(804, 1024, 128).size(), 1u);
  }
  // At rest the logo fills 640 x 128 in the middle, the line its full width.
  std::vector<Quad> logo = OfSize(804, 1024, 128);
  EXPECT_FLOAT_EQ(logo[0].x, 0.0f);
  EXPECT_FLOAT_EQ(logo[0].y, 176.0f);
  std::vector<Quad> line = OfSize(804, 512, 16);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_FLOAT_EQ(line[0].x, 0.0f);
  EXPECT_FLOAT_EQ(line[0].y, 280.0f);
}

TEST_F(ContinueDraw, MissingPicturesAreNotDrawn) {
  FreeContinueScreen();
  Counting(450);
  for (const Quad& q : Queued()) EXPECT_EQ(q.width, 0) << "layer " << q.layer;
}

}  // namespace
