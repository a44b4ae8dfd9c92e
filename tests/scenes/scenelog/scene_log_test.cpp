// The scene log in the trace file: a line when a scene is entered or differs from
// the last frame's, and one when the battle is released.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scenes/SceneManager.h"
#include "support/test_env.h"

extern std::string g_tracePath;

namespace {

SceneId g_next = SceneId::Boot;
bool g_change = false;

int TestScene() {
  SceneEnterFlag = 0;
  if (g_change) {
    g_change = false;
    ChangeScene(g_next);
  }
  return 0;
}

void NoRelease() {}

// The trace lines that begin with one of `words`.
std::vector<std::string> TraceLines(std::vector<std::string> words = {"scene ", "release-battle "}) {
  std::istringstream in(testsupport::ReadFile(g_tracePath));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    for (const std::string& w : words) {
      if (line.rfind(w, 0) == 0) lines.push_back(line);
    }
  }
  return lines;
}

TEST(SceneLog, EnteredOrChangedScenesAndTheBattleReleaseAreLogged) {
  ResetSceneState();
  for (SceneId s : {SceneId::Boot, SceneId::Battle, SceneId::Title}) SetSceneFunction(s, TestScene);
  BattleReleaseFunction = NoRelease;
  ChangeScene(SceneId::Boot);
  auto frame = [](SceneId next, bool change) {
    g_next = next;
    g_change = change;
    DispatchScene();
  };
  frame(SceneId::Boot, false);    // 0: boot entered
  frame(SceneId::Battle, true);   // 1: boot, leaves for the battle
  frame(SceneId::Battle, false);  // 2: battle entered
  frame(SceneId::Battle, true);   // 3: battle again (next round)
  frame(SceneId::Title, false);   // 4: battle re-entered
  frame(SceneId::Title, true);    // 5: battle leaves
  frame(SceneId::Title, false);   // 6: release, title entered
  frame(SceneId::Title, false);   // 7
  // A scene changed without the entry flag is logged too.
  CurrentScene = SceneId::Boot;
  frame(SceneId::Boot, false);    // 8
  const std::vector<std::string> expected = {"scene 0 3", "scene 2 1",        "scene 4 1",
                                             "release-battle 6", "scene 6 2", "scene 8 3"};
  EXPECT_EQ(TraceLines(), expected);
  // The title's entry frame, and only that one, counts what is alive.
  const std::vector<std::string> counters = TraceLines({"title-counters "});
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(counters[0].rfind("title-counters 6 blocks=", 0), 0u) << counters[0];
  ResetSceneTable();
  ResetSceneState();
}

}  // namespace
