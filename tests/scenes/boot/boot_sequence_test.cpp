// The boot scene run frame by frame over CPU textures: the warning's timing, the
// logos' holds and fades, a missing logo, the second boot, coins and starts, the
// opening movie's ends and its volume, the splash and the arcade ending.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/Dshowtool.h"
#include "app/AppFrame.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "audio/audio.h"
#include "formats/movie_writer.h"
#include "host/clock.h"
#include "scenes/BattleResets.h"
#include "scenes/BootScene.h"
#include "scenes/SceneManager.h"
#include "support/cpu_texture_graphics.h"
#include "support/gfx_images.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

using testsupport::QueuedOn;

// The logo pictures get sizes of their own, so a draw tells which one it shows.
struct LogoFile {
  const char* name;
  int width, height;
  // Each side rounded up to a power of two: 640 x 480 becomes 1024 x 512. The three widths 1024,
  // 512 and 256 differ, so the width alone identifies a logo.
  int allocatedWidth, allocatedHeight;
};
constexpr LogoFile kLogos[3] = {
    {"vane_logo00", 640, 480, 1024, 512}, {"logo00", 320, 240, 512, 256}, {"logo01", 160, 120, 256, 128}};

// Boots from the very start with the three logo files in place but no movie file, so the movie
// step ends at once. Tests step the scene with Frame and then read the queued draws by layer: 256
// for the picture, 257 for the warning and 266 for the logo fade.
class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    testsupport::MakeDirs(dir_ / "grp/logo");
    for (const LogoFile& l : kLogos) WriteLogo(l);
    ResetSceneState();
    ResetBootState();
    ResetCreditState();
    ResetSharedBattleWords();
    ClearFlags();
    // Set after ResetBootState and together with the scene change, so that the first frame begins
    // the boot sequence anew.
    BootRestart = 1;
    ChangeScene(SceneId::Boot);
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    ResetBootState();
    ResetSceneState();
    ClearFlags();
  }
  void WriteLogo(const LogoFile& l) {
    // A failed ASSERT leaves only this helper; SetUp would go on with the next logo.
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/logo/" + std::string(l.name) + ".png"),
                                       testsupport::GfxMakePng(l.width, l.height,
                                                               std::vector<uint32_t>(l.width * l.height, 0xFFFFFFFFu))));
  }
  static void ClearFlags() {
    for (int p = 0; p < 2; ++p) CreditAdded[p] = MayStart[p] = 0;
  }
  // One boot frame on a fresh draw list.
  void Frame() {
    ClearDrawList(&DefaultDrawList);
    RunBootScene();
  }
  // The allocated width of the picture drawn full screen on layer 256, 0 for none.
  static int PictureOn256() {
    std::vector<testsupport::QueuedDraw> d = QueuedOn(256);
    // Draws without a texture are passed over, because the warning's black rectangle lies on this
    // layer too.
    for (const auto& q : d)
      if (q.texture) return q.texture->desc().width;
    return 0;
  }
  // The alpha of the black overlay on layer 266, -1 when none is drawn.
  static int OverlayAlpha() {
    std::vector<testsupport::QueuedDraw> d = QueuedOn(266);
    // -1 keeps a missing overlay apart from one that is drawn with alpha 0.
    if (d.empty()) return -1;
    EXPECT_EQ(d[0].colour & 0xFFFFFFu, 0u);
    return static_cast<int>(d[0].colour >> 24);
  }
  // Starts at the logos, as every boot after the first does.
  void StartAtLogos() { WarningShown = 1; }

  testsupport::CpuTextureGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(BootTest, TheWarningLasts661FramesAndShowsFromItsThirdFrameOverBlack) {
  // Frames 0 and 1 draw nothing, and frames 2 to 660 draw the picture over black. In frame 660 the
  // step has already moved on while the warning is still queued.
  for (int f = 0; f <= 660; ++f) {
    Frame();
    SCOPED_TRACE(f);
    std::vector<testsupport::QueuedDraw> picture = QueuedOn(257);
    std::vector<testsupport::QueuedDraw> black = QueuedOn(256);
    if (f < 2) {
      EXPECT_TRUE(picture.empty());
      EXPECT_TRUE(black.empty());
    } else {
      ASSERT_EQ(picture.size(), 1u);
      EXPECT_TRUE(picture[0].texture);
      EXPECT_EQ(picture[0].colour, 0xFFFFFFFFu);
      EXPECT_EQ(picture[0].x1, 640.0f);
      EXPECT_EQ(picture[0].y1, 480.0f);
      ASSERT_EQ(black.size(), 1u);
      EXPECT_EQ(black[0].texture, nullptr);
      EXPECT_EQ(black[0].colour, 0xFF000000u);
    }
    // Credit mode 3 holds through the whole warning and goes back to 0 with the first logo.
    EXPECT_EQ(PlayerCredits[0].creditMode, 3);
    EXPECT_EQ(PlayerCredits[1].creditMode, 3);
    EXPECT_EQ(BootStep, f < 660 ? 0 : 1);
  }
  EXPECT_EQ(BootPicture, nullptr) << "freed when the warning ends";
  Frame();
  EXPECT_EQ(PictureOn256(), 1024) << "the first logo follows at once";
  EXPECT_EQ(PlayerCredits[0].creditMode, 0);
}

TEST_F(BootTest, AFailedWarningTextureLeavesTheScreenBlackForTheWarningsFrames) {
  // The warning picture is the 1024 x 512 target of the screen's 640 x 480.
  g_.device.failWhen = [](int, int w, int h, gfx::Format, gfx::Pool) { return w == 1024 && h == 512; };
  // The first logo's texture is also 1024 x 512, so the loop stops at frame 660, before that logo
  // would load and fail as well.
  for (int f = 0; f <= 660; ++f) {
    Frame();
    ASSERT_TRUE(QueuedOn(257).empty()) << f;
    if (f >= 2) {
      ASSERT_EQ(QueuedOn(256).size(), 1u) << f << ": the black rectangle";
    }
  }
  EXPECT_EQ(BootStep, 1);
  g_.device.failWhen = nullptr;
}

TEST(LogoFade, OverlayAlphaOverEachPicture) {
  // Fading in gives 255 - n * 255 / 60 in whole numbers: n = 1 gives 255 - 4 = 251 and n = 59
  // gives 255 - 250 = 5. Fading out covers the last 60 frames: with a hold of 420, n = 361 gives 1
  // * 255 / 60 = 4. Past the hold the value stays at 255, as for n = 130 with a hold of 100.
  const struct {
    int hold, n, alpha;
  } cases[] = {
      {420, 1, 251}, {420, 59, 5}, {420, 60, 0}, {420, 360, 0}, {420, 361, 4}, {420, 420, 255},
      {240, 1, 251}, {240, 59, 5}, {240, 60, 0}, {240, 180, 0}, {240, 181, 4}, {240, 240, 255},
      {240, 0, 255}, {50, 55, 22} /* fading in comes first */, {100, 130, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(LogoOverlayAlpha(c.n, c.hold), c.alpha) << c.hold << " " << c.n;
}

// Each logo's frames: n = 1 is the frame it loads.
struct LogoCheck {
  int logo;  // 0, 1, 2
  int n;
  int alpha;  // -1: no overlay drawn
};
// The first frame of each logo, summed from the holds before it: 420, then 420 + 240 = 660. The
// last 240 bring the run to 900 frames.
constexpr int kLogoStart[3] = {0, 420, 660};
// Entries must be in frame order, because RunLogoChecks walks the table once. Where the computed
// alpha is 0, as at n = 60, no overlay is queued at all, hence -1.
constexpr LogoCheck kLogoChecks[] = {
    {0, 1, 251}, {0, 59, 5}, {0, 60, -1}, {0, 360, -1}, {0, 361, 4}, {0, 420, 255},
    {1, 1, 251}, {1, 59, 5}, {1, 60, -1}, {1, 180, -1}, {1, 181, 4}, {1, 240, 255},
    {2, 1, 251}, {2, 60, -1}, {2, 240, 255},
};

class LogoRun : public BootTest {
 protected:
  void DoFrame() { Frame(); }
  // Runs the 900 logo frames, checking the table; `missing` is a logo without a file.
  void RunLogoChecks(int missing) {
    size_t next = 0;
    for (int f = 0; f < 900; ++f) {
      DoFrame();
      ASSERT_EQ(CurrentScene, SceneId::Boot) << f;
      // n counts from 1 and f from 0, hence the - 1: logo 1 at n = 181 is checked in frame 420 +
      // 181 - 1 = 600.
      if (next < std::size(kLogoChecks) && kLogoStart[kLogoChecks[next].logo] + kLogoChecks[next].n - 1 == f) {
        const LogoCheck& c = kLogoChecks[next++];
        SCOPED_TRACE("logo " + std::to_string(c.logo) + " n " + std::to_string(c.n));
        EXPECT_EQ(OverlayAlpha(), c.alpha);
        EXPECT_EQ(PictureOn256(), c.logo == missing ? 0 : kLogos[c.logo].allocatedWidth);
      }
    }
    // Proves that each table entry was reached; one out of order would hold up all those after it
    // without any other failure.
    EXPECT_EQ(next, std::size(kLogoChecks));
    EXPECT_EQ(BootStep, 5) << "the movie step follows the last logo";
  }
};

TEST_F(LogoRun, TheLogosHold420240And240FramesWithFadesAtEachEnd) {
  StartAtLogos();
  RunLogoChecks(-1);
  EXPECT_EQ(PlayerCredits[0].creditMode, 0);
  // No movie: the next frame enters the title with its intro.
  DoFrame();
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(TitleSkipIntro, 0);
  EXPECT_EQ(SceneEnterFlag, 1);
}

TEST_F(LogoRun, AMissingLogoKeepsTheTimingAndDrawsOnlyTheFades) {
  // The removal is asserted, so the test can't pass with the logo still there.
  ASSERT_EQ(std::remove((dir_ / "grp/logo/logo00.png").c_str()), 0);
  StartAtLogos();
  RunLogoChecks(1);
}

TEST_F(LogoRun, AMissingFirstLogoMakesNoMainIdCanvas) {
  ASSERT_EQ(std::remove((dir_ / "grp/logo/vane_logo00.png").c_str()), 0);
  StartAtLogos();
  // The device's running count of created textures; only its growth over one frame matters, as the
  // set-up may have created some already.
  int before = g_.device.created.load();
  DoFrame();
  EXPECT_EQ(BootPicture, nullptr);
  EXPECT_EQ(g_.device.created.load(), before) << "no canvas target for a picture that is not there";
  EXPECT_EQ(PictureOn256(), 0);
  EXPECT_EQ(OverlayAlpha(), 251);
}

TEST_F(LogoRun, TheFirstLogoCarriesTheMainIdLineWhenItLoads) {
  StartAtLogos();
  int before = g_.device.created.load();
  DoFrame();
  EXPECT_EQ(PictureOn256(), 1024);
  // A lower bound, because glyph textures may be created in the same frame.
  EXPECT_GE(g_.device.created.load() - before, 2) << "the picture and the canvas target (and glyphs)";
}

TEST_F(LogoRun, ASecondBootSkipsTheWarningAndRestartsLogosAndMovie) {
  // 661 warning frames, 900 logo frames and one frame in which the absent movie leads to the
  // title.
  for (int f = 0; f < 661 + 900 + 1; ++f) DoFrame();
  ASSERT_EQ(CurrentScene, SceneId::Title);
  // The attract cycle returns to the boot scene.
  BootRestart = 1;
  ChangeScene(SceneId::Boot);
  DoFrame();
  EXPECT_EQ(BootStep, 1);
  EXPECT_EQ(PictureOn256(), 1024) << "the first logo at once";
  EXPECT_EQ(OverlayAlpha(), 251);
  EXPECT_EQ(PlayerCredits[0].creditMode, 0);
  EXPECT_TRUE(QueuedOn(257).empty()) << "no warning";
  // Starts at 1 because the first logo frame has already run above.
  for (int f = 1; f < 900; ++f) DoFrame();
  EXPECT_EQ(BootStep, 5);
}

TEST_F(LogoRun, ACoinOrAStartCutsTheLogosButNotTheWarning) {
  // The logos take frames 661 to 1560. The cutting cases hit the first logo's first frame, the
  // same logo at n = 240, the second logo at n = 120 and the last frame of the third.
  const struct {
    int atFrame;  // counted from the first boot frame
    int player;
    bool start;  // may start rather than credit added
    bool cuts;
  } cases[] = {
      {100, 0, false, false}, {659, 1, true, false},  // during the warning
      {661, 0, false, true},  {900, 1, false, true},  {1200, 0, true, true}, {1560, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atFrame);
    // Forgets that the warning was shown, so each case goes through it again and its frame numbers
    // hold.
    ResetBootState();
    ResetSceneState();
    BootRestart = 1;
    ChangeScene(SceneId::Boot);
    for (int f = 0; f <= c.atFrame; ++f) {
      ASSERT_EQ(CurrentScene, SceneId::Boot) << f;
      // The flag is raised just before the chosen frame and cleared right after, so exactly one
      // frame sees it.
      if (f == c.atFrame) (c.start ? MayStart : CreditAdded)[c.player] = 1;
      DoFrame();
      ClearFlags();
    }
    if (c.cuts) {
      EXPECT_EQ(CurrentScene, SceneId::Title);
      EXPECT_EQ(SceneEnterFlag, 1);
      EXPECT_EQ(TitleSkipIntro, 1);
      EXPECT_EQ(BootPicture, nullptr);
    } else {
      EXPECT_EQ(CurrentScene, SceneId::Boot);
      EXPECT_EQ(BootStep, 0);
    }
    // A cut leaves this at 1, which would carry over into the next case.
    TitleSkipIntro = 0;
  }
}

TEST(BootSplash, FadesInHoldsTenSecondsFadesOutThenEnds) {
  // Fading in gives (60 - n) * 255 / 60, so n = 59 gives 4, one less than the logo fade's 5,
  // because the division comes after the subtraction. Phase 100 fades out with n * 255 / 60: n =
  // 30 gives 127 and n = 59 gives 250.
  const struct {
    int phase, n, alpha;
  } alphas[] = {{0, 0, 255}, {0, 30, 127}, {0, 59, 4}, {10, 5, 0}, {100, 0, 0}, {100, 30, 127}, {100, 59, 250},
                {255, 0, 255}};
  for (const auto& a : alphas) EXPECT_EQ(SplashOverlayAlpha(a.phase, a.n), a.alpha) << a.phase << " " << a.n;

  testsupport::CpuTextureGraphics g;
  ResetBootState();
  ChangeScene(SceneId::Splash);
  int frames = 0;
  int result = 1;
  // The splash returns 1 while it runs; the limit keeps a splash that never ends from hanging the
  // test.
  while (result == 1 && frames < 2000) {
    ClearDrawList(&DefaultDrawList);
    result = RunShowSplash();
    ++frames;
    if (frames == 100) {
      EXPECT_TRUE(QueuedOn(257).empty()) << "no overlay while held";
    }
    if (frames == 721) {
      ASSERT_EQ(QueuedOn(257).size(), 1u);
      EXPECT_EQ(QueuedOn(257)[0].colour, 0xFF000000u) << "the last frame is black";
    }
  }
  EXPECT_EQ(result, -1);
  // 60 frames in, 600 held, 60 out and one last black frame make 721.
  EXPECT_EQ(frames, 60 + 600 + 60 + 1);
  ClearDrawList(&DefaultDrawList);
  ResetSceneState();
}

TEST(BootArcadeEnding, EntersTheStoryWithItsEntryFlagLeftSet) {
  testsupport::CpuTextureGraphics g;
  ResetSceneState();
  ChangeScene(SceneId::ArcadeEnding);
  // A single call hands over to the story. The entry flag must still be 1 afterwards, so that the
  // story's first frame sees itself as newly entered.
  EXPECT_EQ(RunArcadeEndingScene(), 1);
  EXPECT_EQ(CurrentScene, SceneId::Story);
  EXPECT_EQ(SceneEnterFlag, 1);
  std::vector<testsupport::QueuedDraw> white = QueuedOn(257);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(white[0].texture, nullptr);
  ClearDrawList(&DefaultDrawList);
  ResetSceneState();
}

TEST(BootMainId, TheBoardIdentifierIsReadWithinItsRecordAndTerminated) {
  const struct {
    std::string stored;  // bytes 8..23 of the record
    const char* shown;
  } cases[] = {
      {std::string("SIMBOARD-0001") + std::string(3, '\0'), "SIMBOARD-0001"},
      {std::string(16, 'A'), "AAAAAAAAAAAAAAA"},  // no terminator in the record: cut at 15
      {std::string(16, '\0'), ""},
  };
  auto ctx = std::make_unique<ArcadeContext>();
  std::memset(ctx.get(), 0, sizeof(ArcadeContext));
  for (const auto& c : cases) {
    std::memcpy(&ctx->platformRecords.records0to3[2][8], c.stored.data(), 16);
    // The Z bytes lie right behind the 16 identifier bytes, so reading on past a missing
    // terminator would show up in the text.
    std::memset(&ctx->platformRecords.records0to3[2][24], 'Z', 8);
    Arcade = ctx.get();
    char out[32];
    MainBoardIdText(out, sizeof out);
    EXPECT_STREQ(out, c.shown);
    // Five bytes hold four characters and the terminator, so SIMBOARD-0001 is cut to SIMB.
    char small[5];
    MainBoardIdText(small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(c.shown).substr(0, 4));
  }
  Arcade = nullptr;
  // Filled beforehand, so an empty result proves that the call wrote the terminator even without a
  // context.
  char out[32] = "x";
  MainBoardIdText(out, sizeof out);
  EXPECT_STREQ(out, "") << "no platform link";
}

}  // namespace
