// From a whole battle into the win scene: a one-match versus battle run headless
// and won by player 1 leads to the win scene, which chooses the test's quote, and
// its menu answers.
#include <gtest/gtest.h>

#include "app/PlayerInput.h"
#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/RoundJudge.h"
#include "formats/story_script_writer.h"
#include "scenes/SceneManager.h"
#include "scenes/WinQuotes.h"
#include "scenes/WinResult.h"
#include "support/battle_harness.h"
#include "support/test_env.h"

namespace {

struct Answer {
  const char* name;
  int downs;
  SceneId next;
};

class WinAfterBattle : public ::testing::TestWithParam<Answer> {};

void Press(uint32_t button, int direction) {
  for (InputRecord& r : InputRecords) r = InputRecord{};
  if (button) InputRecords[0].buttons[0] = kInputPressed | kInputHeld;
  if (direction) InputRecords[0].menuDirection = static_cast<uint8_t>(0x80 | direction);
}

TEST_P(WinAfterBattle, AOneMatchVersusBattleWonByPlayerOneReachesTheMenu) {
  const Answer& a = GetParam();
  testsupport::BattleHarnessPlan plan;
  plan.mode = GameMode::VsPlayer;
  plan.damageLevel = 2;
  plan.inputs = testsupport::PressEvery(0, 0, 40, 0, 4000);
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  LoadedSettings->VsModeType = 1;  // one match
  // The harness runs in a folder of its own: the quote file of its first fighter.
  testsupport::MakeDirs("story/battle");
  testsupport::MakeDirs("data");
  ASSERT_TRUE(testsupport::WriteFile("story/battle/Kestrel_win.txt",
                                     testsupport::WriteWinQuoteText({{5, 0, 0, "v0", "だめ"}, {2, 0, 0, "v1", "よし"}})));
  while (h.nextScene() == 0 && h.frame() < 3000) h.Step();
  ASSERT_EQ(h.nextScene(), static_cast<int32_t>(SceneId::WinResult));
  EXPECT_EQ(Winner, 0);
  EXPECT_EQ(WinnerChara, 1);
  EXPECT_EQ(LoserChara, 2);
  h.RunUntilLeft(10);

  int frames = 0;
  while (CurrentScene == SceneId::WinResult && WinResult.subState != kWinMenu && frames < 1000) {
    Press(frames > 200 ? 1 : 0, 0);
    RunWinResultScene();
    ++frames;
  }
  // The loser is character 2: the quote meant for it.
  EXPECT_EQ(WinQuoteCount, 2);
  EXPECT_EQ(WinResult.quoteIndex, 1);
  EXPECT_EQ(WinResult.runEnds, 1);  // one match ends the series
  ASSERT_EQ(WinResult.subState, kWinMenu);
  for (int i = 0; i < a.downs; ++i) {
    Press(0, 2);
    RunWinResultScene();
  }
  Press(1, 0);
  RunWinResultScene();
  for (int i = 0; i < 40 && CurrentScene == SceneId::WinResult; ++i) {
    Press(0, 0);
    RunWinResultScene();
  }
  EXPECT_EQ(CurrentScene, a.next);
  EXPECT_EQ(SceneEnterFlag, 1);
  // A rematch enters the battle with the fighters still loaded; any other way on
  // releases them.
  const bool loaded = PlayerSlots[0].object.charaData != nullptr && PlayerSlots[1].object.charaData != nullptr;
  EXPECT_EQ(loaded, a.next == SceneId::Battle);
}

INSTANTIATE_TEST_SUITE_P(Menu, WinAfterBattle,
                         ::testing::Values(Answer{"OnceAgain", 1, SceneId::Battle},
                                           Answer{"ReturnTitle", 2, SceneId::Title}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
