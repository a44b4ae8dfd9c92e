// The game program itself, headless on the fixed clock, through its boot and
// attract sequence with the fixture pictures and movies: the scene log, captures of
// the first logo, the opening movie and the title, and a coin during the logos.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/movie_writer.h"
#include "support/attract_fixture.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

using testsupport::AttractFixture;
using testsupport::TempDir;

struct GameRun {
  testsupport::RunResult run;
  std::string trace;
  std::string captures;
};

GameRun RunGame(const TempDir& dir, int frames, const std::string& captures, const std::string& script = "") {
  std::string error;
  EXPECT_TRUE(testsupport::WriteAttractFixture(dir.path(), &error)) << error;
  std::string ini = "[Run]\r\nEndAfterFrames=" + std::to_string(frames) + "\r\nFixedClock=1\r\nWindowed=1\r\n";
  if (!captures.empty()) ini += "CaptureFrames=" + captures + "\r\nCaptureDir=" + dir.path() + "/caps\r\n";
  if (!script.empty()) {
    testsupport::WriteFile(dir / "board/input.txt", script);
    ini += "InputScript=input.txt\r\n";
  }
  testsupport::WriteFile(dir / "board/board.ini", ini);
  GameRun r;
  std::string trace = dir / "trace.txt";
  r.run = testsupport::RunProgram(
      {testsupport::BinaryDir() + "/cvos"},
      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "CVOS_TRACE_FILE=" + trace,
       "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0",
       "LSAN_OPTIONS=suppressions=" + testsupport::SourceDir() + "/tests/lsan.supp:print_suppressions=0"},
      dir.path(), 240);
  r.trace = testsupport::ReadFile(trace);
  r.captures = dir.path() + "/caps";
  return r;
}

// The scene log: frame -> scene, in order.
std::vector<std::pair<int, int>> SceneLog(const std::string& trace) {
  std::vector<std::pair<int, int>> log;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    int f = 0, s = 0;
    if (std::sscanf(line.c_str(), "scene %d %d", &f, &s) == 2) log.emplace_back(f, s);
  }
  return log;
}

struct Capture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  // The movie bars' number and whether the picture is upright.
  int number(bool* upright) const {
    std::vector<uint8_t> bgra(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
      bgra[4 * i] = px[i] & 0xFF;
      bgra[4 * i + 1] = (px[i] >> 8) & 0xFF;
      bgra[4 * i + 2] = (px[i] >> 16) & 0xFF;
      bgra[4 * i + 3] = 0xFF;
    }
    *upright = testsupport::IsRedPixel(bgra.data(), w * 4, w / 2, 8) &&
               testsupport::IsBluePixel(bgra.data(), w * 4, w / 2, h - 8);
    return testsupport::ReadFrameNumber(bgra.data(), w * 4, w, h);
  }
  // The number of the bars read on row 300 (under the title's logos), -1 when a
  // bar is neither white nor black.
  int barsBelowLogos() const {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
      int g = testsupport::GfxChannel(at(bit * w / 8 + w / 16, 300), 8);
      if (g > 48 && g < 208) return -1;
      n = n << 1 | (g >= 208 ? 1 : 0);
    }
    return n;
  }
};

Capture ReadCapture(const GameRun& r, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
  Capture c;
  EXPECT_TRUE(testsupport::GfxReadPng(r.captures + name, &c.w, &c.h, &c.px)) << name;
  if (c.px.size() != static_cast<size_t>(c.w) * c.h || c.w != 640 || c.h != 480) c = Capture{};
  return c;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int d = testsupport::GfxChannel(a, shift) - testsupport::GfxChannel(b, shift);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// Warning 661 frames, logos 420 + 240 + 240, then the 3 s movie.
constexpr int kLogoStart = 661;
constexpr int kMovieStart = kLogoStart + 900;

TEST(AttractRun, BootTitleAndAttractDemoWithTheirPictures) {
  TempDir dir;
  const int kFirstLogoShot = kLogoStart + 200;
  const int kMovieShot = kMovieStart + 60;
  const int kTitleShot = 1742 + 546 + 2;  // 9.1 s into the title
  GameRun r = RunGame(dir, 3120,
                      std::to_string(kFirstLogoShot) + "," + std::to_string(kMovieShot) + "," +
                          std::to_string(kTitleShot));
  ASSERT_FALSE(r.run.timedOut) << r.run.output;
  ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
  std::vector<std::pair<int, int>> log = SceneLog(r.trace);
  ASSERT_EQ(log.size(), 3u) << r.trace;
  EXPECT_EQ(log[0], (std::pair<int, int>{0, 3}));
  // The movie's 180 frames after the logos, then the title.
  EXPECT_EQ(log[1].second, 2);
  EXPECT_NEAR(log[1].first, kMovieStart + 180, 3);
  // The title movie's 14 s, 481 idle frames, the 30-frame fade.
  EXPECT_EQ(log[2].second, 13);
  EXPECT_NEAR(log[2].first, log[1].first + 840 + 481 + 31, 4);
  ASSERT_EQ(log[1].first, 1742) << "the capture of the title is planned for this frame";

  Capture logo = ReadCapture(r, kFirstLogoShot);
  ASSERT_FALSE(logo.px.empty());
  EXPECT_TRUE(Near(logo.at(100, 100), AttractFixture::kLogoColours[0]));
  EXPECT_TRUE(Near(logo.at(320, 470), AttractFixture::kLogoColours[0]));
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool isDark = testsupport::GfxChannel(logo.at(x, y), 8) < 60;
      if (!isDark) continue;
      if (y >= 412 && y < 430 && x >= 195 && x < 445) ++dark;
      else if (y > 30) ++darkOutside;  // the credit line lies at the top
    }
  EXPECT_GT(dark, 100) << "the MAIN ID line";
  EXPECT_EQ(darkOutside, 0);

  Capture movie = ReadCapture(r, kMovieShot);
  ASSERT_FALSE(movie.px.empty());
  bool upright = false;
  int number = movie.number(&upright);
  EXPECT_TRUE(upright);
  EXPECT_NEAR(number, 30, 3) << "one second into the movie";

  Capture title = ReadCapture(r, kTitleShot);
  ASSERT_FALSE(title.px.empty());
  EXPECT_TRUE(Near(title.at(160, 128), AttractFixture::kTitleLogoColours[0]));
  EXPECT_TRUE(Near(title.at(480, 128), AttractFixture::kTitleLogoColours[1]));
  EXPECT_TRUE(Near(title.at(320, 470), 0xFF0000FFu, 60)) << "the movie's blue band below the logos";
}

TEST(AttractRun, ACoinDuringTheSecondLogoEntersTheTitlePastItsIntro) {
  TempDir dir;
  const int kCoin = kLogoStart + 500;
  GameRun r = RunGame(dir, kCoin + 12, std::to_string(kCoin + 8), std::to_string(kCoin) + " P1_COIN 2\n");
  ASSERT_FALSE(r.run.timedOut) << r.run.output;
  ASSERT_EQ(r.run.exitCode, 0) << r.run.output;
  std::vector<std::pair<int, int>> log = SceneLog(r.trace);
  ASSERT_EQ(log.size(), 2u) << r.trace;
  EXPECT_EQ(log[1].second, 2);
  EXPECT_GT(log[1].first, kCoin);
  EXPECT_LE(log[1].first, kCoin + 3) << "the frame after the coin reached the credits";
  Capture title = ReadCapture(r, kCoin + 8);
  ASSERT_FALSE(title.px.empty());
  // The logos cover the movie's top band; the bars show below them.
  int number = title.barsBelowLogos();
  EXPECT_TRUE(Near(title.at(320, 470), 0xFF0000FFu, 60)) << "upright: blue at the bottom";
  // Frame 405 (13.5 s at 30 fps) and on shows 405 - 256 = 149 and on in 8 bars.
  EXPECT_GE(number, 149);
  EXPECT_LE(number, 149 + 10);
  EXPECT_TRUE(Near(title.at(160, 128), AttractFixture::kTitleLogoColours[0]));
  EXPECT_TRUE(Near(title.at(480, 128), AttractFixture::kTitleLogoColours[1]));
}

}  // namespace
