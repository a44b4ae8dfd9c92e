#include "scenes/Ranking.h"

#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "scenes/SceneManager.h"

namespace {
int RankingFrames = 0;
}  // namespace

int RunRankingScene() {
  if (SceneEnterFlag) {
    SceneEnterFlag = 0;
    RankingFrames = 0;
  }
  ++RankingFrames;
  float t = RankingFrames / 60.0f;
  bool attract = RankingFromTitle == 0;
  if (attract && (CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1])) return 2;
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  if ((attract && t > 10.0f) || (t > 1.0f && pressed)) return 1;
  return 0;
}
