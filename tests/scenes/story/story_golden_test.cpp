// On the OpenGL device: the talk band's pieces for each style and side, and one
// reviewed story frame (band, two portraits, name plates, a two-line message with a
// ruby, the page cursor) drawn from fixture pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dxtools/Effects.h"
#include "story_fixture.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

using storytest::Next;
using testsupport::StoryScriptBuilder;

// A face: a filled ellipse with a darker rim on transparent.
std::vector<uint32_t> Face(int w, int h, uint32_t fill) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h * 0.55f) / (h * 0.45f);
      const float d = dx * dx + dy * dy;
      if (d < 1.0f) px[static_cast<size_t>(y * w + x)] = d > 0.8f ? 0xFF202020u : fill;
    }
  return px;
}

// The band picture: a vertical gradient with a decoration inside x 32 to 128 and the
// name-plate backing at (0, 204).
std::vector<uint32_t> Band() {
  std::vector<uint32_t> px(256 * 256, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint32_t b = static_cast<uint32_t>(60 + y * 120 / 256);
      uint32_t c = 0xC0000000u | (b / 3) << 16 | (b / 2) << 8 | b;
      if (x >= 36 && x < 124 && y < 204 && ((x / 8 + y / 8) % 2 == 0)) c = 0xE0C0A040u;
      if (y >= 204 && y < 236 && x < 128) c = 0xE0303030u | static_cast<uint32_t>(x) << 16;
      px[static_cast<size_t>(y * 256 + x)] = c;
    }
  return px;
}

class StoryPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene_.ok());
    scene_.AddFile("story/window/st_win00.png", testsupport::GfxMakePng(256, 256, Band()));
    scene_.AddFile("story/st_face/st_face01_00.png", testsupport::GfxMakePng(128, 200, Face(128, 200, 0xFFE0B090u)));
    scene_.AddFile("story/st_face/st_face02_00.png", testsupport::GfxMakePng(96, 160, Face(96, 160, 0xFF90B0E0u)));
    LoadShaderTechniques();
  }
  void TearDown() override { ClearEffectBindings(); }
  // The bloom quads on the band's layer, left to right, from their corners.
  static std::vector<std::pair<int, int>> BandPieces(int y) {
    std::vector<std::pair<int, int>> out;
    for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(716))
      if (static_cast<int>(d.y0 + 0.5f) == y) out.push_back({static_cast<int>(d.x0 + 0.5f), static_cast<int>(d.x1 - d.x0 + 0.5f)});
    std::sort(out.begin(), out.end());
    return out;
  }

  testsupport::GfxTestGraphics g_{640, 480};
  testsupport::EffectScene scene_;
  storytest::StoryData data_{scene_.dir()};
};

TEST_F(StoryPicture, TheBandTakesItsPiecesFromTheStyleAndSide) {
  using Pieces = std::vector<std::pair<int, int>>;
  struct Case {
    int window, style;
    Pieces pieces;  // x, width; the last is the full-width combine
  };
  const Case cases[] = {
      {0, 0, {{0, 640}, {0, 640}}},
      {0, 2, {{0, 64}, {0, 640}, {64, 96}, {160, 320}, {480, 96}, {576, 64}}},
      {0, 1, {{0, 64}, {0, 640}, {64, 96}, {160, 480}}},
      {1, 1, {{0, 480}, {0, 640}, {480, 96}, {576, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window * 10 + c.style);
    StoryScriptBuilder b;
    b.Message("MD", std::to_string(c.window) + " " + std::to_string(c.style), {"あ"});
    b.Command("KW");
    ASSERT_TRUE(data_.Load(b.Text()));
    data_.Run(2);
    EXPECT_EQ(BandPieces(32), c.pieces);
  }
  // While the band alpha of effect 50001 is set the lower band shows instead.
  ASSERT_TRUE(data_.Load("XW 1 4\r\nKW\r\n"));
  data_.Run(6);
  EXPECT_TRUE(BandPieces(32).empty());
  EXPECT_EQ(BandPieces(324), (Pieces{{0, 640}, {0, 640}}));
}

TEST_F(StoryPicture, AStoryFrameLooksAsReviewed) {
  StoryScriptBuilder b;
  b.Command("FC", "0 1 0");
  b.Command("FC", "1 2 0");
  b.Message("MD", "1 2", {"あい"});
  b.Message("MD", "0 1", {"あいう<る>い", "うあ"});
  b.Command("KW");
  ASSERT_TRUE(data_.Load(b.Text()));
  data_.Run(3);
  data_.Run(1, Next());
  data_.Run(1, Next());
  data_.Run(1);
  data_.Run(1, Next());
  for (int i = 0; i < 12; ++i) data_.Run(1);
  ASSERT_EQ(StorySpeakerWindow, 0);
  ASSERT_EQ(StoryWindows[0].revealed, StoryWindows[0].total);
  scene_.Bind(0xFF406080u);
  scene_.Render();
  std::vector<uint32_t> px = scene_.Read(0);
  ASSERT_EQ(px.size(), 1024u * 512u);
  std::vector<uint32_t> screen;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) screen.push_back(px[static_cast<size_t>(y) * 1024 + x]);
  std::string result = testsupport::GfxCompareGolden("story_frame.png", 640, 480, screen);
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/story_frame.png";
  EXPECT_EQ(result, "");
}

}  // namespace
