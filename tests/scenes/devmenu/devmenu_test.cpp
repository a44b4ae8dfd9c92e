// Scene 50: the menu's rows and cursor, the choice and Exit, each test's exit rule and
// what it frees, the normal-map test's modes and passes, the staff roll's skip.
#include <cmath>
#include <map>

#include "devmenu_fixture.h"
#include "Dxtools/Effects.h"
#include "scenes/Banners.h"
#include "scenes/RouteMap.h"
#include "scenes/StaffRoll.h"
#include "scenes/VsScreen.h"

namespace {

using devmenu::PointerX;
using devmenu::PointerY;
using Menu = devmenu::SceneFixture<testsupport::GfxRecordingGraphics>;

// The first glyph of each text line on the menu's layer (2 + 256), by y.
std::map<float, float> RowStarts() {
  std::map<float, float> rows;
  for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(258)) {
    auto it = rows.find(d.y0);
    if (it == rows.end() || d.x0 < it->second) rows[d.y0] = d.x0;
  }
  return rows;
}

TEST_F(Menu, RowsStandAtX64FromY100WithExit32LowerAndTheCursorRowFurtherLeft) {
  Frame();
  std::map<float, float> rows = RowStarts();
  ASSERT_EQ(rows.size(), 12u);
  int i = 0;
  for (const auto& [y, x] : rows) {
    SCOPED_TRACE(i);
    const float wantY = i < 11 ? 100.0f + 24.0f * static_cast<float>(i) : 100.0f + 24.0f * 10.0f + 32.0f;
    EXPECT_NEAR(y, wantY, 0.51f);
    EXPECT_NEAR(x, i == 0 ? 40.0f : 64.0f, 0.51f);
    ++i;
  }
  // The teal background over the whole screen at layer 0.
  std::vector<testsupport::QueuedDraw> bg = testsupport::QueuedOn(0);
  ASSERT_EQ(bg.size(), 1u);
  EXPECT_EQ(bg[0].colour, 0xFF008080u);
  EXPECT_EQ(bg[0].texture, nullptr);
}

TEST_F(Menu, TheCursorWrapsBothWays) {
  Frame();
  Frame(8);
  EXPECT_EQ(DebugSceneCursor, 11);  // up from the first row: Exit
  Frame(2);
  EXPECT_EQ(DebugSceneCursor, 0);  // down from Exit: StaffRoll
  Frame(2);
  Frame(2);
  EXPECT_EQ(DebugSceneCursor, 2);
}

TEST_F(Menu, AChoosesTheRowsIdAndExitLeaves) {
  Frame();
  Frame(2);
  DebugSceneInit = 0;
  EXPECT_EQ(Frame(0, kDebugA), 2);
  EXPECT_EQ(DebugSceneSelected, 2);
  EXPECT_EQ(DebugSceneInit, 1);
  Frame(0, kDebugB);  // back from NextStage
  EXPECT_EQ(DebugSceneSelected, 0);
  Frame(8);
  Frame(8);
  ASSERT_EQ(DebugSceneCursor, 11);
  EXPECT_EQ(Frame(0, kDebugA), -1);
  // Entering the scene again starts at the first row of the menu.
  ChangeScene(SceneId::ProcTest);
  DebugSceneSelected = 9;
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(DebugSceneCursor, 0);
  EXPECT_EQ(DebugSceneSelected, 0);
}

TEST_F(Menu, AnIdNotInTheTableReturnsToTheMenu) {
  Frame();
  DebugSceneSelected = 77;
  DebugSceneInit = 0;
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(DebugSceneSelected, 0);
  EXPECT_EQ(DebugSceneInit, 1);
}

TEST_F(Menu, EachTestsExitRuleAndWhatItFrees) {
  struct Case {
    int32_t id;
    uint32_t back;     // the button that hands back
    bool freesAll;     // the live texture count comes back
  };
  const Case cases[] = {
      {1, kDebugB, true},  {2, kDebugB, true}, {3, kDebugA, true}, {4, kDebugA, false}, {9, kDebugB, true},
      {8, kDebugB, true},  {5, kDebugB, true}, {7, kDebugB, true}, {6, kDebugB, true},  {10, kDebugB, true},
      {11, kDebugB, true},
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int before = LiveTextureCount.load();
    Choose(RowOf(c.id));
    ASSERT_EQ(DebugSceneSelected, c.id);
    EXPECT_EQ(DebugSceneInit, 0);
    const int running = LiveTextureCount.load();
    // The other of A and B does not hand back.
    Frame(0, c.back == kDebugB ? 0u : kDebugB);
    EXPECT_EQ(DebugSceneSelected, c.id);
    // C restarts: the test frees now and initialises on the next frame.
    Frame(0, kDebugC);
    EXPECT_EQ(DebugSceneSelected, c.id);
    EXPECT_NE(DebugSceneInit, 0);
    if (c.freesAll) EXPECT_EQ(LiveTextureCount.load(), before);
    Frame();
    EXPECT_EQ(DebugSceneInit, 0);
    EXPECT_EQ(LiveTextureCount.load(), running);
    Frame(0, c.back);
    EXPECT_EQ(DebugSceneSelected, 0);
    EXPECT_EQ(DebugSceneInit, 1);
    if (c.freesAll) EXPECT_EQ(LiveTextureCount.load(), before);
    else EXPECT_EQ(LiveTextureCount.load(), running);  // the banner pictures stay
  }
  FreeWinnerBannerTextures();
}

TEST_F(Menu, TheStaffRollReachesItsLogoOnlyThroughA) {
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/ending/staffroll.txt",
                                     "[Data]\r\nSpeed=480\r\n[L0]\r\nTPage=0\r\nTexH=8\r\nNextYPos=8\r\n"));
  Frame();
  Choose(RowOf(1));
  for (int i = 0; i < 900; ++i) Frame(0, 0, kDebugD);  // D held runs the roll fast
  EXPECT_NE(StaffRoll.state, kStaffRollLogo);
  EXPECT_EQ(StaffRoll.logoShown, 0);
  Frame(0, kDebugA);
  Frame();
  EXPECT_EQ(StaffRoll.state, kStaffRollLogo);
}

TEST_F(Menu, TheRouteMapAndVsScreenTestsSetUpTheirScreens) {
  Frame();
  Route = RouteRecord{};
  NextStageTime.frames = 99;
  Choose(RowOf(2));
  EXPECT_EQ(Route.count, 11);
  EXPECT_GE(Route.current, 0);
  EXPECT_LT(Route.current, 11);
  EXPECT_LT(Route.character, 10);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_LT(Route.entries[i].stage, 10);
    EXPECT_LT(Route.entries[i].opponent, 10);
    EXPECT_EQ(Route.entries[i].mark, 0);
  }
  EXPECT_EQ(Route.name[0], 0);
  EXPECT_EQ(NextStageTime.frames, 1);  // reset, then one tick
  Frame(0, kDebugB);
  Choose(RowOf(3));
  EXPECT_EQ(VsScreenParams.entryCount, 2);
  EXPECT_EQ(VsScreenParams.entries[0].character, 0);
  EXPECT_EQ(VsScreenParams.entries[0].recordIndex, 0);
  EXPECT_EQ(VsScreenParams.entries[1].character, 1);
  EXPECT_EQ(VsScreenParams.entries[1].recordIndex, 1);
  EXPECT_EQ(VsScreenParams.entries[1].name[0], 0);
  EXPECT_GT(VsFrameCounter, 0);
  Frame(0, kDebugA);
  EXPECT_EQ(DebugSceneSelected, 0);
}

// The normal-map test's passes as the recording device sees them: one effect quad
// per pass on layer 1.
class NormalMap : public Menu {
 protected:
  static int Passes() {
    int n = 0;
    for (const testsupport::QueuedDraw& d : testsupport::QueuedOn(1)) n += d.texture ? 0 : 1;
    return n;
  }
};

TEST_F(NormalMap, ParticleCountsPerModeAndHowTheModeMoves) {
  Frame();
  Choose(RowOf(8));
  const int counts[] = {1, 1, 10, 100, 256};
  for (int step = 0; step < 6; ++step) {
    const int mode = step % 5;
    SCOPED_TRACE(step);
    ASSERT_EQ(NormalTestMode, mode);
    EXPECT_EQ(NormalTestRun.count, counts[mode]);
    // A restarts in the same mode.
    Frame(0, kDebugA);
    EXPECT_EQ(NormalTestMode, mode);
    EXPECT_EQ(DebugSceneInit, 2);
    Frame();
    EXPECT_EQ(NormalTestRun.count, counts[mode]);
    if (step % 2 == 0) {
      Frame(0, kDebugC);  // C: the next mode
    } else {
      Frame(0, kDebugB);  // B: back to the menu, and the next mode when coming back
      EXPECT_EQ(DebugSceneSelected, 0);
      EXPECT_EQ(NormalTestRun.particles, nullptr);
      ASSERT_EQ(Frame(0, kDebugA), 8);
    }
    Frame();
  }
}

TEST(NormalMapPass, CentreSizePowerAndAnglePerMode) {
  SeedRandomStream(99, kGlobalRandomStream);
  struct Case {
    int mode;
    NormalTestParticle p;
    int frame;
    int cx, cy, size;
    float power, angle;
    float ageAfter;
  };
  const Case cases[] = {
      {0, {10, 20, 4.0f, 3.0f, 2.0f, 0.5f, 45.0f}, 750, 300, 200, 256, 24.0f, 0.25f, 0.5f},
      {1, {10, 20, 4.0f, 3.0f, 2.0f, 0.5f, 45.0f}, 0, 300, 200, 7, 18.0f, 45.0f, 0.5f + 0.016666668f},
      {2, {10, 20, 4.0f, 3.0f, 2.0f, 1.0f, 45.0f}, 0, 10, 20, 7, 12.0f, 45.0f, 1.0f + 0.016666668f},
      {4, {10, 20, 4.0f, 3.0f, 2.0f, 0.0f, 90.0f}, 0, 10, 20, 7, 24.0f, 90.0f, 0.016666668f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    NormalTestParticle p = c.p;
    NormalAnglePassParams n{};
    ASSERT_EQ(NormalTestPass(c.mode, &p, 300, 200, c.frame, &n), 1);
    EXPECT_EQ(n.centreX, c.cx);
    EXPECT_EQ(n.centreY, c.cy);
    EXPECT_EQ(n.width, c.size);
    EXPECT_EQ(n.height, c.size);
    EXPECT_FLOAT_EQ(n.power, c.power);
    EXPECT_FLOAT_EQ(n.angle, c.angle);
    EXPECT_FLOAT_EQ(p.age, c.ageAfter);
    EXPECT_EQ(n.layer, 1);
    EXPECT_EQ(n.argb, 0xFFFFFFFFu);
  }
  // A particle reaching its life is respawned and drawn at size 0 from its new place.
  NormalTestParticle p{10, 20, 4.0f, 3.0f, 1.0f, 0.99f, 45.0f};
  NormalAnglePassParams n{};
  ASSERT_EQ(NormalTestPass(3, &p, 300, 200, 0, &n), 1);
  EXPECT_FLOAT_EQ(n.power, (1.0f - 0.99f) * 24.0f);
  EXPECT_EQ(n.width, 0);
  EXPECT_EQ(p.age, 0.0f);
  EXPECT_GE(p.life, 0.2f);
  EXPECT_LT(p.life, 1.2f);
  EXPECT_EQ(n.centreX, p.x);
  EXPECT_EQ(n.centreY, p.y);
  // A particle without a life draws no pass.
  p.life = 0.0f;
  EXPECT_EQ(NormalTestPass(2, &p, 0, 0, 0, &n), 0);
}

}  // namespace
