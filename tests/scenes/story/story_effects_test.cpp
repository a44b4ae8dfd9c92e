// The timed effects by id (frames, overlays, shake offsets, cross-fades, window and
// band fades, music fade volumes) and the camera move, zoom and quakes over frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "_SrcOld/soundproc.h"
#include "story_fixture.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"

namespace {

using storytest::Advance;
using storytest::Fast;

// Start leaves the globals StoryEffect and StoryScene as they stand after an effect's first frame,
// and further Run calls step it on. The member order matters: the working folder and the story
// data are built from dir_, and data_, declared last, is destroyed first, so it resets the player
// while the device and the folder still exist.
class StoryEffects : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cwd_.entered()); }
  // Loads the command and runs the frame that reads it.
  void Start(const std::string& command) {
    // KW holds the cursor on its line because Run sends no next by default, so later frames
    // advance the effect without reading more commands.
    ASSERT_TRUE(data_.Load(command + "\r\nKW\r\n"));
    data_.Run(1);
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  storytest::StoryData data_{dir_.path()};
};

TEST_F(StoryEffects, FrameCountsById) {
  struct Case {
    const char* command;
    int id;      // while running, -1 when nothing started
    int frames;  // total
  };
  const Case cases[] = {
      {"EF 0 0 30 0 0 0", 0, 30},        {"EF 0 1 0 0 0 0", -1, 1},  // 0 becomes 1 and ends at once
      {"XY 1 4", 1, 4},                  {"EF 30000 0 0 0 0 0", 30002, 60},
      {"EF 30000 45 0 0 0 0", 30002, 45}, {"XH 102 0", 30012, 60},
      {"EF 30001 0 0 0 0 0", 30001, 30}, {"GF 0 0", 30010, 45},
      {"FD", 50000, 20},                 {"XW 1 12", 50001, 12},
      {"BS 1", 60000, 90},               {"FS 0 0 1", -1, 0},  // nothing shown: nothing requested
      {"EF 777 0 0 0 0 0", 777, 0},      // unknown: nothing starts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start(c.command);
    EXPECT_EQ(StoryEffect.id, c.id);
    EXPECT_EQ(StoryEffect.framesTotal, c.frames);
    // A 30-frame effect stands at 29 here. Totals of 0 have no first frame to take off, so they
    // are left out.
    if (c.frames > 1) EXPECT_EQ(StoryEffect.framesLeft, c.frames - 1) << "the first frame ran";
  }
}

// An effect whose count is 0 or negative runs no frames and divides by nothing.
TEST_F(StoryEffects, ACountOfZeroOrBelowRunsNoFrames) {
  // The count is the second number for XY, XW and EF 30000, but the third for EF 0.
  const char* commands[] = {"XY 0 0", "XY 1 -5", "XW 0 0", "XW 1 -1", "EF 0 2 -4 0 0 0", "EF 30000 -3 0 0 0 0",
                            "EF 50001 0 0 0 0 0", "EF 1 0 -9 0 0 0"};
  for (const char* c : commands) {
    SCOPED_TRACE(c);
    Start(c);
    EXPECT_EQ(StoryEffect.framesLeft, 0);
    EXPECT_EQ(StoryEffect.id, -1);
    EXPECT_EQ(StoryScene.overlayColour, 0u);
    data_.Run(1);
    EXPECT_EQ(data_.CursorLine(), "KW") << "reading goes on";
  }
}

TEST_F(StoryEffects, ColourFadesEndInTheirColours) {
  struct Case {
    const char* command;
    // The alpha sits in the top byte. Fading out with 29 of 30 frames left gives 29 * 255 / 30 =
    // 246 in whole numbers, and fading in takes 255 - 246 = 9.
    uint32_t first;  // after the first frame
    uint32_t last;
  };
  const Case cases[] = {
      {"EF 0 0 30 0 0 0", 246u << 24 | 0xFFFFFF, 0x00FFFFFF},  // white fading out
      {"EF 0 1 30 0 0 0", 9u << 24 | 0xFFFFFF, 0xFFFFFFFF},    // white fading in
      {"EF 0 2 30 0 0 0", 246u << 24, 0},                      // black fading out
      {"EF 0 3 30 0 0 0", 9u << 24, 0xFF000000},               // black fading in
      {"EF 0 3 1 0 0 0", 0xFF000000, 0xFF000000},              // at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A fade in leaves its full colour behind, which must not pass for the result of the next
    // case.
    StoryScene.overlayColour = 0;
    Start(c.command);
    EXPECT_EQ(StoryScene.overlayColour, c.first);
    data_.Run(40);
    EXPECT_EQ(StoryScene.overlayColour, c.last);
    // Run clears the draw list before each frame, so the queue below holds just this frame, drawn
    // well after the fade ended.
    data_.Run(1);
    std::vector<testsupport::QueuedDraw> overlay = testsupport::QueuedOn(726);
    // The alpha alone decides whether the overlay is drawn: 0x00FFFFFF is not zero but queues
    // nothing.
    EXPECT_EQ(overlay.size(), c.last >> 24 ? 1u : 0u);
  }
}

TEST_F(StoryEffects, ShakeOffsetsAlternateAndEndAtZero) {
  struct Case {
    const char* command;
    int x[4], y[4];  // frames left 3, 2, 1, 0
  };
  const Case cases[] = {
      {"XY 1 4", {-8, 8, -8, 0}, {0, 0, 0, 0}},  // horizontal: entry left mod 2
      {"XY 0 4", {0, 0, 0, 0}, {-8, 8, -8, 0}},  // vertical: entry 2 + left mod 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start(c.command);
    // Start has already run the first frame, so each pass checks before it runs the next one. At i
    // = 0 three frames are left, 3 mod 2 picks entry 1, and that is -8; with two left, entry 0
    // gives 8.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(StoryScene.shakeX, c.x[i]) << i;
      EXPECT_EQ(StoryScene.shakeY, c.y[i]) << i;
      data_.Run(1);
    }
  }
  Start("XY 2 40");
  // Thirty checks stay inside the 40 frames, so the closing zero is not met. Adding both axes
  // accepts either direction and sign, which keeps the test independent of the random choice.
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(std::abs(StoryScene.shakeX) + std::abs(StoryScene.shakeY), 8) << "a random entry of the four";
    data_.Run(1);
  }
}

TEST_F(StoryEffects, CrossFadesDrawTheOtherSlotFadingOut) {
  Start("EF 30000 0 0 0 0 0");
  std::vector<testsupport::QueuedDraw> d = testsupport::QueuedOn(256);
  ASSERT_EQ(d.size(), 1u) << "an empty slot fades as a black rectangle";
  EXPECT_EQ(d[0].texture, nullptr);
  // 59 of 60 frames are left, so the alpha is 250 after whole-number division, over black.
  EXPECT_EQ(d[0].colour, static_cast<uint32_t>(59 * 255 / 60) << 24);
  // The file must exist before XH 100 runs, since the command loads it into slot 0 in its first
  // frame.
  data_.Picture("Grp/Ending/ed_bg/ed_chaBG01_00.png", 64, 64, 0xFF808080u);
  Start("XH 100 0");
  EXPECT_EQ(StoryScene.endingToggle, 0);
  EXPECT_NE(StoryScene.endingBackgrounds[0], nullptr);
  d = testsupport::QueuedOn(257);
  ASSERT_EQ(d.size(), 2u) << "the new picture and the fading other slot";
  // 59 frames were left after Start. The sixtieth run shows a frame with the effect over, where
  // the new picture is drawn alone.
  data_.Run(60);
  EXPECT_EQ(StoryEffect.id, -1);
  EXPECT_EQ(testsupport::QueuedOn(257).size(), 1u);
}

TEST_F(StoryEffects, WindowAndBandFades) {
  struct Case {
    const char* command;
    int speakerDuring, speakerAfter, shownAfter, windowAlpha, bandAlpha;
  };
  const Case cases[] = {
      {"FD", -2, -1, 0, 0, 0},
      {"WD", -2, -2, 1, 255, 0},
      {"XW 1 10", -1, -1, 1, 255, 255},
      {"XW 0 10", -1, -1, 0, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start(c.command);
    EXPECT_EQ(StorySpeakerWindow, c.speakerDuring);
    // FD takes 20 frames and the XW cases 10, so 25 more frames reach the settled state.
    data_.Run(25);
    EXPECT_EQ(StorySpeakerWindow, c.speakerAfter);
    EXPECT_EQ(StoryScene.windowsShown, c.shownAfter);
    EXPECT_EQ(StoryScene.windowAlpha, c.windowAlpha);
    EXPECT_EQ(StoryScene.bandAlpha, c.bandAlpha);
  }
}

TEST_F(StoryEffects, TheMusicFadeLowersTheVolumeAndRestoresItAfterStopping) {
  // The fade spans 2200, from -1000 down to -3200. A start other than 0 lets the last check tell
  // the restored volume from a default.
  BgmVolume = -1000;
  Start("BS 1");
  EXPECT_EQ(BgmVolume, 89 * 2200 / 90 - 3200);
  // 89 frames are left after Start, so 44 more leave 45, half of the fade: 1100 - 3200 = -2100.
  // Another 44 leave one frame, which gives 24 - 3200 = -3176.
  data_.Run(44);
  EXPECT_EQ(BgmVolume, 45 * 2200 / 90 - 3200);
  data_.Run(44);
  EXPECT_EQ(BgmVolume, 1 * 2200 / 90 - 3200);
  data_.Run(1);
  EXPECT_EQ(BgmVolume, -1000) << "the saved volume is set again";
  EXPECT_EQ(StoryEffect.id, -1);
  Start("BS 0");
  EXPECT_EQ(StoryEffect.id, -1);
  EXPECT_EQ(data_.CursorLine(), "KW") << "BS 0 goes on";
  // The volume is a global that outlives this test.
  BgmVolume = 0;
}

TEST_F(StoryEffects, TheCameraMovesUpFromBelowOverFrames) {
  Start("CM 60");
  int last = -47552;
  int frames = 1;
  // The limit of 500 makes a stalled move fail instead of hanging. Holding the previous offset in
  // last demands that the camera never steps back down on its way to 0.
  while (StoryScene.cameraOffset != 0 && frames < 500) {
    EXPECT_GE(StoryScene.cameraOffset, last);
    EXPECT_EQ(CameraY, StoryScene.cameraOffset);
    last = StoryScene.cameraOffset;
    data_.Run(1);
    ++frames;
  }
  EXPECT_EQ(StoryScene.cameraOffset, 0);
  EXPECT_LT(frames, 500);
  EXPECT_EQ(StoryScene.cameraFrames, 0.0f);
  // Values other than 0 make it visible that CM 0 clears the camera's x.
  CameraX = CameraY = 5;
  Start("CM 0");
  EXPECT_EQ(CameraX, 0);
}

TEST_F(StoryEffects, TheZoomOutFollowsASineOverItsFrames) {
  struct Case {
    const char* command;
    int frames;
    // CZ 30 spreads 90 degrees over 30 frames, 3 degrees each: frame 1 uses sin 3, frame 15 uses
    // sin 45. From frame 30 the sine is 1, and the zoom holds at 1 - 0.16010499 = 0.839895.
    float zoom;
  };
  const Case cases[] = {
      {"CZ 30", 1, 1.0f - std::sin(3.0f * 3.14159265f / 180.0f) * 0.16010499f},
      {"CZ 30", 15, 1.0f - std::sin(45.0f * 3.14159265f / 180.0f) * 0.16010499f},
      {"CZ 30", 40, 0.839895f},
      {"CZ 0", 1, 0.839895f},  // no frames: at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    EventZoom = 1.0f;
    Start(c.command);
    // Start ran the first frame already, so a case of 1 frame runs none here.
    data_.Run(c.frames - 1);
    EXPECT_EQ(EventZoomActive, 1);
    EXPECT_NEAR(EventZoom, c.zoom, 1e-4f);
  }
  // The zoom stays after its frames are over; the reset is what returns it to 1.
  ResetStoryState();
  EXPECT_EQ(EventZoomActive, 0);
  EXPECT_EQ(EventZoom, 1.0f);
}

TEST_F(StoryEffects, AQuakeRisesAlternatesAndDiesDown) {
  // The KW in the middle keeps QE unread, so the quake can reach full strength before it is told
  // to end.
  Start("QS 10\r\nKW\r\nQE");
  EXPECT_EQ(StoryShake.active, 1);
  int biggest = 0, flips = 0, sign = 0;
  for (int i = 0; i < 150; ++i) {
    data_.Run(1);
    biggest = std::max(biggest, std::abs(StoryShake.offsetX));
    const int s = StoryShake.offsetX > 0 ? 1 : StoryShake.offsetX < 0 ? -1 : 0;
    // A frame with offset 0 keeps the last sign, so a swing through zero still counts as one flip.
    if (s && sign && s != sign) ++flips;
    if (s) sign = s;
  }
  EXPECT_EQ(biggest, 10);
  EXPECT_GT(flips, 20);
  EXPECT_EQ(StoryScene.quakeAngle, 90.0f);
  data_.Run(1, storytest::Next());  // past KW to QE
  for (int i = 0; i < 120; ++i) data_.Run(1);
  EXPECT_EQ(StoryScene.quakeState, 0);
  EXPECT_EQ(StoryShake.offsetX, 0);
  EXPECT_EQ(StoryShake.active, 0);

  Start("YS 6 0");
  // Unlike QS, this shake has its full 6 from the first frame. Frames 1 to 29 are checked here,
  // and by frame 32 it has ended by itself without QE.
  for (int i = 1; i < 30; ++i) {
    EXPECT_EQ(std::abs(StoryShake.offsetY), 6) << i;
    data_.Run(1);
  }
  data_.Run(2);
  EXPECT_EQ(StoryShake.offsetY, 0);
  EXPECT_EQ(StoryShake.active, 0);
}

}  // namespace
