// The arcade route map in a real run of the game program on the sample data set:
// coin, START and a character; without an opening story the map follows character
// select. Captures at 2 s and 5 s of the map: the map picture lies where the map's
// camera projects it, the screen is a picture and not a flat cover; a press after
// the first 0.2 s skips on to the loading, whose VS screen then ends by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenes/RouteMap.h"
#include "support/game_run.h"
#include "support/gfx_images.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kCharaSelect = 20, kNextStage = 10, kVsLoading = 8, kBattle = 1;

// A coin skips the logos, START on the title starts an arcade game, three presses
// confirm the first character, its style and its colour; the map then starts here.
constexpr int kMapStart = 972;
// The map's clock reads (n + 1) / 60 s n frames after its first: 2.0 s (the map
// centred, before the camera travels) and 5.0 s (at the next battle's place).
constexpr int kMapCentred = kMapStart + 119;
constexpr int kMapAtPlace = kMapStart + 299;
constexpr int kSkip = kMapStart + 310;

int EnteredAt(const GameRun& r, int scene) {
  for (const auto& e : r.scenes())
    if (e.scene == scene) return e.frame;
  return -1;
}

// The map picture's places, in its pixels (the yellow dots drawn on it).
constexpr int kPlaces[21][2] = {{346, 308}, {100, 352}, {99, 300},  {96, 274},  {247, 255}, {254, 405}, {269, 311},
                                {146, 196}, {189, 347}, {204, 293}, {163, 259}, {371, 162}, {305, 125}, {300, 175},
                                {306, 352}, {357, 218}, {308, 254}, {251, 202}, {204, 193}, {208, 147}, {434, 225}};

bool Yellow(uint32_t p) { return (p >> 16 & 255) > 200 && (p >> 8 & 255) > 160 && (p & 255) < 140; }

// Places whose dot shows, yellow, where the matrix projects it on the screen left of
// the right shutter (x 450).
int DotsWhereProjected(const Matrix4& m, const std::vector<uint32_t>& shot, int w, int h) {
  int shown = 0;
  for (const auto& place : kPlaces) {
    float sx = 0, sy = 0;
    ProjectMapPixel(m, static_cast<float>(place[0]), static_cast<float>(place[1]), &sx, &sy);
    const int x = static_cast<int>(std::lround(sx)), y = static_cast<int>(std::lround(sy));
    if (x >= 0 && x < 450 && y >= 0 && y < h && Yellow(shot[static_cast<size_t>(y) * w + x])) ++shown;
  }
  return shown;
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255));
  return d;
}

TEST(SampleRouteMapRun, TheMapShowsWhereItsCameraProjectsItAndAPressLeadsOn) {
  TempDir dir;
  GameRunPlan plan;
  plan.removeFiles = {"story/battle/Brakka_start.txt"};
  plan.inputScript =
      "680 P1_COIN\n720 P1_START\n900 P1_B1\n920 P1_B1\n940 P1_B1\n" + std::to_string(kSkip) + " P1_B1\n";
  plan.captureFrames = std::to_string(kMapCentred) + "," + std::to_string(kMapAtPlace);
  plan.endAfterFrames = kSkip + 600;
  const GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  ASSERT_EQ(EnteredAt(r, kNextStage), kMapStart) << r.trace.substr(0, 3000);
  EXPECT_LT(EnteredAt(r, kCharaSelect), kMapStart);

  // At 2 s the map lies centred: every picture pixel where the camera projects it,
  // up to the player's figure and the place labels lying over parts of it, and the
  // right shutter covering the screen from x 450.
  int w = 0, h = 0, mw = 0, mh = 0;
  std::vector<uint32_t> shot, map;
  ASSERT_TRUE(r.capture(kMapCentred, &w, &h, &shot));
  ASSERT_EQ(w, 640);
  ASSERT_TRUE(testsupport::GfxReadPng(testsupport::SampleDataDir() + "/grp/nextstage_OS/map_m00.png", &mw, &mh, &map));
  ASSERT_EQ(mw, 512);
  const Matrix4 m = RouteMapMatrix(-1, 0.0f, 0.0f);
  int inside = 0, matching = 0;
  for (int y = 8; y < mh; y += 16) {
    for (int x = 8; x < mw; x += 16) {
      float sx = 0, sy = 0;
      ProjectMapPixel(m, static_cast<float>(x), static_cast<float>(y), &sx, &sy);
      const int px = static_cast<int>(std::lround(sx)), py = static_cast<int>(std::lround(sy));
      if (px < 330 || px >= 445 || py < 0 || py >= h) continue;
      ++inside;
      if (Distance(shot[static_cast<size_t>(py) * w + px], map[static_cast<size_t>(y) * mw + x]) < 48) ++matching;
    }
  }
  ASSERT_GT(inside, 40);
  EXPECT_GT(matching * 10, inside * 4) << matching << " of " << inside << " map pixels where projected";
  EXPECT_GE(DotsWhereProjected(m, shot, w, h), 2);

  // At 5 s the camera stands over the next place: the map, the player, the route
  // and the next stage make a picture of many colours, no flat white.
  std::vector<uint32_t> place;
  ASSERT_TRUE(r.capture(kMapAtPlace, &w, &h, &place));
  EXPECT_GT(testsupport::GfxDistinctColours(place), 50);
  int white = 0;
  for (uint32_t p : place) white += (p & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_LT(white, w * h / 20) << "white over the map";

  // A press after 0.2 s leaves for the loading at once; its VS screen, with nobody
  // pressing, is done after its movie's 9.4 s and the battle starts.
  const int loading = EnteredAt(r, kVsLoading);
  EXPECT_EQ(loading, kSkip + 1);
  const int battle = EnteredAt(r, kBattle);
  ASSERT_GT(battle, 0) << r.trace.substr(0, 3000);
  EXPECT_NEAR(battle - loading, 565, 3);
}

}  // namespace
