/*
 * Draws a wipe from black rectangles and the captured frame, with no state of its own: the caller
 * counts the steps and calls CaptureWipeScreen before the way out.
 */
#include "battle/BattleWipe.h"

#include <algorithm>

#include "Dxtools/GrpSprite.h"
#include "app/AppFrame.h"

namespace {

constexpr int kWipeStep = 64;
constexpr int kWipeLayer = 762;
constexpr int kScreenW = 640, kScreenH = 480;
constexpr uint32_t kBlack = 0xFF000000u;

void Black(int x, int w) {
  if (w > 0) SubmitColourRect(nullptr, x, 0, w, kScreenH, kBlack, kBlack, kBlack, kBlack, kWipeLayer);
}

}  // namespace

void CaptureWipeScreen() { FreezeRequest = 1; }

void DrawBattleWipe(int step, bool out) {
  // Step 10 reaches 640, and from there out is all black and in draws nothing.
  const int edge = std::clamp(step * kWipeStep, 0, kScreenW);
  if (!out) {
    Black(edge, kScreenW - edge);
    return;
  }
  Black(0, edge);
  const int rest = kScreenW - edge;
  if (rest <= 0) return;
  const TextureHandle screen = SceneRenderTargets[3];
  if (screen && *screen) {
    SubmitSprite(nullptr, screen, edge, 0, rest, kScreenH, 0, 0, rest, kScreenH, 0xFFFFFFFFu, 0, kWipeLayer);
  } else {
    Black(edge, rest);
  }
}
