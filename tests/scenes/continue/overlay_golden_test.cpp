// The challenger and continue overlays on the OpenGL device, frame by frame as their
// callers run them, with generated pictures: reviewed pictures of the challenger at
// 2 s, the continue count-down 5.5 s in, and the game over 1 s in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/ContinueScreen.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

// A picture of one colour with a darker frame and `bars` light stripes across it,
// so each shows where it lands and how it is cut.
std::vector<uint8_t> Labelled(int w, int h, uint32_t colour, int bars = 0) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, colour);
  const uint32_t edge = (colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7Fu);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t& p = px[static_cast<size_t>(y) * w + x];
      if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) p = edge;
      if (bars > 0 && (y * (2 * bars + 1) / h) % 2 == 1 && x > w / 4 && x < 3 * w / 4) p = 0xFFFFFFFFu;
    }
  }
  return testsupport::GfxMakePng(w, h, px);
}

// The digit sheet: each 64 x 80 cell (and each 48 x 64 small cell of row 160) a hue
// of its own with as many stripes as its digit plus one.
std::vector<uint8_t> DigitSheet() {
  const int w = 512, h = 256;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  auto cell = [&](int cx, int cy, int cw, int ch, int digit) {
    const uint32_t hue = 0xFF000000u | static_cast<uint32_t>(40 + digit * 20) << 16 | 0x60u << 8 |
                         static_cast<uint32_t>(220 - digit * 20);
    const int bars = digit + 1;
    for (int y = 4; y < ch - 4; ++y) {
      for (int x = 8; x < cw - 8; ++x) {
        const bool stripe = (y - 4) * (2 * bars + 1) / (ch - 8) % 2 == 1;
        px[static_cast<size_t>(cy + y) * w + cx + x] = stripe ? 0xFFFFFFFFu : hue;
      }
    }
  };
  for (int d = 0; d < 10; ++d) cell(d % 8 * 64, d / 8 * 80, 64, 80, d);
  cell(128, 80, 64, 80, 10);  // the separator
  for (int d = 0; d < 8; ++d) cell(d * 48, 160, 48, 64, d);
  return testsupport::GfxMakePng(w, h, px);
}

std::vector<uint8_t> Noise(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  uint32_t s = 12345;
  for (uint32_t& p : px) {
    s = s * 1103515245u + 12345u;
    const uint32_t g = s >> 24;
    p = 0xFF000000u | g * 0x010101u;
  }
  return testsupport::GfxMakePng(w, h, px);
}

class OverlayPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene_.ok());
    SeedRandomStream(77, kGlobalRandomStream);
    const std::string c = "grp/challenger_OS/";
    for (int i = 0; i < 8; ++i) scene_.AddFile(c + "Emblem/cha_Emb0" + std::to_string(i) + ".png", Labelled(128, 256, 0xFFC08020u, i + 1));
    scene_.AddFile(c + "cha_Flare00.png", Labelled(128, 128, 0xFFFFE0A0u));
    scene_.AddFile(c + "cha_riple00.png", Labelled(256, 256, 0xFF80C0FFu));
    for (int i = 0; i < 24; ++i) {
      scene_.AddFile(c + "silhouette/cha_silh" + (i < 10 ? "0" : "") + std::to_string(i) + ".png",
                     Labelled(256, 512, 0xFF808080u, i % 5 + 1));
    }
    for (int i = 0; i < 4; ++i) {
      scene_.AddFile(c + "cha_Font0" + std::to_string(i) + ".png", Labelled(i % 2 ? 512 : 256, 16, 0xFFE0E0E0u));
      scene_.AddFile(c + "cha_Title0" + std::to_string(i) + ".png", Labelled(512, 64, i % 2 ? 0xFFE02020u : 0xFFFFFFFFu, 2));
    }
    for (int i = 0; i < 2; ++i) scene_.AddFile(c + "cha_Line0" + std::to_string(i) + ".png", Labelled(512, 32, 0xFFFFC000u));
    scene_.AddFile(c + "cha_noise00.png", Noise(512, 512));

    const std::string k = "grp/continue_OS/";
    scene_.AddFile(k + "continue_count00.png", DigitSheet());
    for (int i = 0; i < 6; ++i) scene_.AddFile(k + "continue_crack0" + std::to_string(i) + "_0.png", Labelled(640, 480, 0x40FFFFFFu, i + 1));
    scene_.AddFile(k + "continue_line00.png", Labelled(512, 8, 0xFFFF8000u));
    scene_.AddFile(k + "continue_logo00.png", Labelled(512, 128, 0xFF2040C0u, 3));
    scene_.AddFile(k + "continue_noise00.png", Noise(512, 512));
    for (int i = 0; i < 10; ++i) scene_.AddFile(k + "break/continue_break0" + std::to_string(i) + "_0.png", Labelled(320, 240, 0xFF602020u, i + 1));
    scene_.AddFile("grp/gameover_OS/gameover_blood00.png", Labelled(512, 128, 0xFF800000u, 1));
    scene_.AddFile("grp/gameover_OS/gameover_logo00.png", Labelled(640, 128, 0xFFE0E0E0u, 2));
    scene_.AddFile("grp/gameover_OS/gameover_Line00.png", Labelled(512, 8, 0xFFFFFFFFu));
    LoadShaderTechniques();
    LoadChallengerScreen();
    LoadContinueScreen();
  }
  void TearDown() override {
    FreeChallengerScreen();
    FreeContinueScreen();
    ClearEffectBindings();
  }
  // A grey battle behind the overlay, the frame's list drawn over it.
  void Render() {
    scene_.Bind(0xFF606060u);
    SubmitColourRect(nullptr, 40, 300, 200, 120, 0xFF3060A0u, 0xFF3060A0u, 0xFF203040u, 0xFF203040u, 100);
    scene_.Render();
  }
  // The screen part of the scene target (allocated at power-of-two sizes).
  std::vector<uint32_t> Screen() {
    std::vector<uint32_t> all = scene_.Read(0), px;
    const size_t pitch = all.size() / 512;
    for (size_t y = 0; y < 480 && pitch >= 640; ++y) px.insert(px.end(), all.begin() + y * pitch, all.begin() + y * pitch + 640);
    return px;
  }
  void Check(const std::string& golden, const std::vector<uint32_t>& px) {
    ASSERT_EQ(px.size(), 640u * 480u);
    std::string result = testsupport::GfxCompareGolden(golden, 640, 480, px, 6);
    if (result == "written") GTEST_SKIP() << "wrote tests/golden/" << golden;
    EXPECT_EQ(result, "");
  }

  testsupport::GfxTestGraphics g_{640, 480};
  testsupport::EffectScene scene_;
};

TEST_F(OverlayPictures, TheChallengerTwoSecondsInLooksAsReviewed) {
  StartChallengerScreen();
  for (int frame = 0; frame < 121; ++frame) {
    UpdateChallengerScreen();
    DrawChallengerScreen();
    Render();
  }
  Check("challenger_2s.png", Screen());
}

TEST_F(OverlayPictures, TheContinueCountAndTheGameOverLookAsReviewed) {
  ResetContinueScreen();
  // The count starts at clock 1 and shows 10.00 for 0.1333 s: 4.50 left after 5.5 s.
  while (ContinueRemaining > 450 || ContinueClock < 1.0f) {
    ContinueInput = 0;
    TickContinueScreen();
    DrawContinueScreen();
    Render();
    ASSERT_LT(ContinueClock, 20.0f);
  }
  Check("continue_count.png", Screen());
  StartGameOverScreen();
  while (GameOverClock < 1.0f) {
    TickContinueScreen();
    DrawContinueScreen();
    Render();
    ASSERT_LT(ContinueClock, 20.0f);
  }
  Check("continue_gameover.png", Screen());
}

}  // namespace
