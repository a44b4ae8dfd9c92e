// The camera operations of the battle: the zoom steps and the clamps of the camera
// target to the stage and to the top limit of the zoom.
#include <gtest/gtest.h>

#include "battle/BattleCamera.h"
#include "battle/BattleScene.h"

namespace {

class CameraOps : public ::testing::Test {
 protected:
  void SetUp() override { ResetCameraEffects(); }
  void TearDown() override { ResetCameraEffects(); }
};

TEST_F(CameraOps, ZoomStepsJumpOrHoldTheAutomaticZoom) {
  struct Case {
    int32_t step, left, snap;
    // Steps 0 and 1 jump straight to a zoom, with CameraSnap 1 and nothing left. The other steps
    // hold with CameraSnap 2 and return one less: 5 gives 4 and -1 gives -2.
    float zoom;
  } cases[] = {{0, 0, 1, 1.0f}, {1, 0, 1, kCameraZoomMin}, {5, 4, 2, 1.0f}, {-1, -2, 2, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ResetCameraEffects();
    EXPECT_EQ(SetCameraZoomStep(c.step), c.left);
    EXPECT_EQ(CameraSnap, c.snap);
    EXPECT_FLOAT_EQ(CameraZoom, c.zoom);
  }
}

TEST_F(CameraOps, TheTargetStaysInsideTheStageAtTheZoom) {
  // The limit is 67584 less an amount that grows as the camera zooms out: 67584 - 40960 = 26624 at
  // zoom 1.0, but 67584 - 48768 = 18816 at the minimum. Standing exactly on the limit already
  // reports the edge, 1 for left and 2 for right.
  struct Case {
    const char* what;
    float zoom;
    int32_t x, target;
    uint8_t edge;
  } cases[] = {
      {"inside", 1.0f, 1000, 1000, 0},
      {"past the left edge", 1.0f, -30000, -26624, 1},
      {"on the right edge", 1.0f, 26624, 26624, 2},
      {"past the right edge zoomed out", kCameraZoomMin, 30000, 67584 - 48768, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraZoom = c.zoom;
    ClampCameraX(c.x);
    EXPECT_NEAR(CameraTargetX, c.target, 1);
    EXPECT_EQ(CameraEdgeReached, c.edge);
  }
}

TEST_F(CameraOps, TheHeightStaysBetweenTheTopLimitAndTheGround) {
  // Up is negative and the ground is 0. Zooming out brings the top limit closer to the ground, so
  // -40000 is allowed at zoom 1.0 but becomes -31808 at the minimum.
  struct Case {
    const char* what;
    float zoom;
    int32_t y, target;
  } cases[] = {
      {"between", 1.0f, -1000, -1000},
      {"above the top", 1.0f, -50000, -43520},
      {"below the ground", 1.0f, 500, 0},
      {"above the top zoomed out", kCameraZoomMin, -40000, -31808},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraZoom = c.zoom;
    EXPECT_NEAR(ClampCameraY(c.y), c.target, 2);
    EXPECT_NEAR(CameraTargetY, c.target, 2);
  }
}

}  // namespace
