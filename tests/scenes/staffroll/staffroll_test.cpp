// The staff roll: its line table from staffroll.txt, the scroll, the veil, the end
// request, skip and fast-forward, the logo and the final flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "scenes/StaffRoll.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

// A file: "[Data]" with the speed, then one section per {page, texV, texH, nextY}.
struct Line {
  int page, texV, texH, nextY;
};
// Each strip gets its own numbered section. The text has CRLF ends, a comment line, a fixed XShift
// of 77 and blanks and a TAB around TexV, so a test that reads the values back also shows that the
// parser copes with these.
std::string RollText(const std::string& speed, const std::vector<Line>& lines) {
  std::string s = "[Data]\r\nSpeed=" + speed + "\r\n\r\n";
  int n = 0;
  for (const Line& l : lines) {
    s += "[Line" + std::to_string(n++) + "]\r\n// a strip\r\nTPage=" + std::to_string(l.page) +
         "\r\nXShift=77\r\n  TexV\t= " + std::to_string(l.texV) + "\r\nTexH=" + std::to_string(l.texH) +
         "\r\nNextYPos=" + std::to_string(l.nextY) + "\r\n";
  }
  return s;
}

class StaffRollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    for (int i = 0; i < kStaffRollPages; ++i) Picture("ed_staff0" + std::to_string(i), 512, 512);
    Picture("ed_stafflogo", 512, 512);
    ClearDrawList(&DefaultDrawList);
  }
  // The queued draws go first, so no command is left in the list when the roll's textures are
  // released; the state is reset only after that.
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    FreeStaffRoll();
    ResetStaffRoll();
  }
  void Picture(const std::string& name, int w, int h) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/ending/" + name + ".png"),
                                       testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, 0xFFFFFFFFu))));
  }
  // The file must be on disk before the load. An empty text still writes a file, an empty one. Set
  // StaffRoll fields such as endRequested after this call, because it resets the roll.
  void Start(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/ending/staffroll.txt", text));
    ResetStaffRoll();
    LoadStaffRoll();
  }
  // One frame as a host runs it; the strips queued (textured quads on layer 512).
  static std::vector<testsupport::QueuedDraw> Frame(uint32_t input = 0) {
    ClearDrawList(&DefaultDrawList);
    // A step clears the input, so a held button has to be passed again on each frame.
    StaffRoll.input |= input;
    StepStaffRoll();
    DrawStaffRoll();
    std::vector<testsupport::QueuedDraw> strips;
    // The veil shares layer 512 but has no texture, which is how it is told from the strips. The
    // draw list stays filled on return, so a test can still look at other layers of the same
    // frame.
    for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(512))
      if (d.texture) strips.push_back(d);
    return strips;
  }
  // Frames until the state is `state` (at most `limit`); the count.
  static int FramesUntil(int32_t state, int limit, uint32_t input = 0) {
    // The state is checked after each frame, so the smallest count is 1, even for a state that
    // already held before the call; -1 means the limit ran out.
    for (int i = 1; i <= limit; ++i) {
      Frame(input);
      if (StaffRoll.state == state) return i;
    }
    return -1;
  }

  testsupport::GfxRecordingGraphics g_;
  // cwd_ is built from dir_'s path, so dir_ must stay declared above it; destruction runs the
  // other way round.
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(StaffRollTest, TheFileFillsTheLineTable) {
  Start(RollText("30", {{0, 64, 32, 100}, {3, 0, 16, 40}}) + "[Gap]\r\nTexH=8\r\n[After]\r\nTPage=1\r\n");
  EXPECT_EQ(StaffRoll.speed, 30.0f);
  // The Gap section sets no TPage and keeps page -1 but still takes a row with its TexH. The last
  // row is the terminator after the four sections.
  const StaffRollLine want[] = {{0, 77, 64, 32, 100}, {3, 77, 0, 16, 40}, {-1, 0, 0, 8, 0}, {1, 0, 0, 0, 0},
                                {-1, 0, 0, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(StaffRoll.lines[i].page, want[i].page);
    EXPECT_EQ(StaffRoll.lines[i].xShift, want[i].xShift);
    EXPECT_EQ(StaffRoll.lines[i].texV, want[i].texV);
    EXPECT_EQ(StaffRoll.lines[i].texH, want[i].texH);
    EXPECT_EQ(StaffRoll.lines[i].nextYPos, want[i].nextYPos);
  }
  // The lines name only pages 0, 3 and 1, yet the whole set of page pictures is loaded.
  for (TextureHandle t : StaffRoll.pages) EXPECT_NE(t, nullptr);
  EXPECT_NE(StaffRoll.logo, nullptr);

  struct Case {
    const char* text;
    float speed;
    int firstPage;
  };
  const Case cases[] = {
      {"[Data]\r\n[L]\r\nTPage=2\r\n", 1.0f, 2},                  // no Speed
      {"[Data]\r\nSpeed\t\r\n[L]\r\nTPage\t\r\n", 1.0f, -1},      // no "=": the defaults
      {"[Data]\r\nSpeed=5\r\n[L]\r\nTPage=2\r\nTPage\r\n", 5.0f, 2},  // neither TAB nor "=": nothing set
      {"[Other]\r\nSpeed=5\r\n[L]\r\nTPage=2\r\n", 1.0f, -1},     // no Data section
      {"", 1.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Start(c.text);
    EXPECT_EQ(StaffRoll.speed, c.speed);
    EXPECT_EQ(StaffRoll.lines[0].page, c.firstPage);
  }
}

TEST_F(StaffRollTest, ReadingStopsAt199LinesSoTheTerminatorStaysInTheTable) {
  std::vector<Line> many(250, {0, 0, 8, 8});
  // 250 sections are more than the table holds. At 480 pixels a second the roll moves 8 pixels a
  // frame, one strip's height.
  Start(RollText("480", many));
  for (int i = 0; i < kStaffRollLines - 1; ++i) ASSERT_EQ(StaffRoll.lines[i].page, 0) << i;
  EXPECT_EQ(StaffRoll.lines[kStaffRollLines - 1].page, -1);
  // One second later the first strip stands at the top: 480 / 8 strips on screen.
  for (int i = 0; i < 59; ++i) Frame();
  // This call is the 60th frame, so the scroll is 480: strips stand at 0, 8, ... 472, and the next
  // one at 480 is still below the screen.
  EXPECT_EQ(Frame().size(), 60u);
}

TEST_F(StaffRollTest, TheSecondStripEntersOneHundredThirtiethsOfASecondAfterTheFirst) {
  Start(RollText("30", {{0, 0, 20, 100}, {1, 32, 20, 100}}));
  EXPECT_EQ(Frame().size(), 1u);
  int frame = 1;
  while (Frame().size() < 2 && frame < 1000) ++frame;
  // The call that ended the loop did not reach the loop's own increment, so it is counted here.
  // The expected entry is near frame 200: 100 pixels at half a pixel a frame.
  ++frame;
  EXPECT_NEAR(frame / 60.0, 100.0 / 30.0, 2.0 / 60.0);
  std::vector<testsupport::QueuedDraw> strips = Frame();
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_FLOAT_EQ(strips[0].x0, 224.0f);
}

TEST_F(StaffRollTest, APageBeyondTheTenDrawsNoStripButKeepsItsSpacing) {
  Start(RollText("60", {{0, 0, 20, 100}, {12, 0, 20, 100}, {1, 0, 20, 100}}));
  for (int i = 0; i < 300; ++i) Frame();  // 300 pixels up
  // After this 301st frame the first strip is at 480 - 301 = 179 and the third at 379, both on
  // screen; the 200 between them is the spacing of line one plus that of the undrawn line.
  std::vector<testsupport::QueuedDraw> strips = Frame();
  ASSERT_EQ(strips.size(), 2u);
  float y[2] = {strips[0].y0, strips[1].y0};
  // Sorted by height, so the check does not depend on the order of the queue.
  if (y[0] > y[1]) std::swap(y[0], y[1]);
  EXPECT_NEAR(y[1] - y[0], 200.0f, 0.01f);
}

TEST_F(StaffRollTest, TheRollEndsOnlyWhenAskedOrSkipped) {
  struct Case {
    const char* name;
    bool file;
    bool endRequested;
    uint32_t input;        // held every frame
    int32_t state;         // after 2000 frames
    bool finished;
  };
  const Case cases[] = {
      {"no end request", true, false, 0, kStaffRollScrolling, false},
      {"end requested", true, true, 0, kStaffRollLogo, true},
      {"no file, no end request", false, false, 0, kStaffRollScrolling, false},
      {"no file, end requested", false, true, 0, kStaffRollLogo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.file ? RollText("60", {{0, 0, 20, 48}, {1, 0, 20, 48}}) : "");
    StaffRoll.endRequested = c.endRequested ? 1 : 0;
    // 2000 frames are enough for the whole sequence: the two lines are done at scroll 480 + 96 +
    // 128 = 704, the logo comes 480 frames later and the flash ends 420 after that, near frame
    // 1604.
    for (int i = 0; i < 2000; ++i) Frame(c.input);
    EXPECT_EQ(StaffRoll.state, c.state);
    EXPECT_EQ(StaffRoll.finished, c.finished ? 1 : 0);
    EXPECT_TRUE(Frame().empty()) << "every strip has gone";
    // Only the veil is left on the strips' layer.
    EXPECT_EQ(testsupport::QueuedOn(512).size(), 1u);
  }
  // Without lines the end request takes effect at once, and the logo follows 8 s later.
  Start("");
  StaffRoll.endRequested = 1;
  EXPECT_EQ(FramesUntil(kStaffRollCreditsDone, 5), 1);
  EXPECT_EQ(StaffRoll.dimTarget, 0.0f);
  EXPECT_EQ(FramesUntil(kStaffRollLogo, 1000), 480);
  EXPECT_EQ(StaffRoll.logoShown, 1);
  int flash = 0;
  // The limit keeps a flash that never completes from hanging the test.
  while (!StaffRoll.finished && flash < 1000) {
    Frame();
    ++flash;
  }
  EXPECT_EQ(flash, 7 * 60) << "the white flash completes 7 s into the logo";
}

TEST_F(StaffRollTest, AnEndRequestWhileStripsShowWaitsForTheLastLineToPass128AboveTheTop) {
  Start(RollText("60", {{0, 0, 32, 100}}));
  for (int i = 0; i < 100; ++i) Frame();
  ASSERT_EQ(Frame().size(), 1u);
  // 101 frames have run by now, the one in the check above included, which is where the count
  // below starts.
  StaffRoll.endRequested = 1;
  // Its top plus 100 at -128: 480 - scroll + 100 <= -128, scroll 708 (one pixel a frame).
  int frames = 101;
  while (StaffRoll.state == kStaffRollScrolling && frames < 2000) {
    Frame();
    ++frames;
  }
  // The 32-pixel strip itself is off the screen from scroll 512, so the roll goes on for about 196
  // frames with nothing to show.
  EXPECT_NEAR(frames, 708, 1);
  EXPECT_EQ(StaffRoll.state, kStaffRollCreditsDone);
}

TEST_F(StaffRollTest, SkipJumpsToTheLogoAndASecondSkipStartsTheFlash) {
  struct Case {
    uint32_t hold;  // held every frame
    // The flash takes 60 frames at normal speed; with the clock 16 times as fast that is 60 / 16 =
    // 3.75, so 4.
    int flashFrames;
  };
  const Case cases[] = {{0, 60}, {kStaffRollFast, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hold);
    Start(RollText("30", {{0, 0, 20, 100}}));
    for (int i = 0; i < 30; ++i) Frame(c.hold);
    // Even in fast-forward the strip is still visible here: 31 frames of 16 steps at half a pixel
    // make 248, which puts it at 232. The skip therefore really removes a strip.
    ASSERT_FALSE(Frame(c.hold).empty());
    Frame(c.hold | kStaffRollSkip);
    EXPECT_EQ(StaffRoll.state, kStaffRollLogo);
    EXPECT_EQ(StaffRoll.logoStart, StaffRoll.time) << "the logo phase from its start";
    EXPECT_TRUE(Frame(c.hold).empty()) << "the strips vanish at once";
    // Logo pieces on 612, the half veil under them on 611.
    EXPECT_EQ(testsupport::QueuedOn(612).size(), 2u);
    EXPECT_EQ(testsupport::QueuedOn(611).size(), 1u);
    // Second skip, now in the logo phase; the count starts with the frame after it.
    Frame(c.hold | kStaffRollSkip);
    int frames = 0;
    while (!StaffRoll.finished && frames < 1000) {
      Frame(c.hold);
      ++frames;
    }
    EXPECT_NEAR(frames, c.flashFrames, 1);
    EXPECT_EQ(testsupport::QueuedOn(613).size(), 1u) << "the white flash";
  }
}

TEST_F(StaffRollTest, TheVeilDarkensToHalfAndFastForwardRunsTheClock16TimesAsFast) {
  Start(RollText("30", {{0, 0, 20, 100}}));
  for (int i = 0; i < 25; ++i) Frame();
  // The veil gains 0.01 a frame, so 25 frames give 0.25.
  EXPECT_NEAR(StaffRoll.dim, 0.25f, 1e-4f);
  for (int i = 0; i < 40; ++i) Frame();
  // 65 frames would give 0.65 without the limit; the value stops at exactly one half.
  EXPECT_EQ(StaffRoll.dim, 0.5f);
  int veils = 0;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(512)) {
    if (d.texture) continue;
    ++veils;
    // Half of 255 is 127.5, cut down to 127 in the alpha byte.
    EXPECT_EQ(d.colour >> 24, 127u);
  }
  EXPECT_EQ(veils, 1);
  const int before = StaffRoll.frameCounter;
  Frame(kStaffRollFast);
  EXPECT_EQ(StaffRoll.frameCounter, before + 16);
  EXPECT_EQ(StaffRoll.input, 0u) << "each step clears the input";
}

}  // namespace
