// The scene manager with its scenes replaced by test functions: the battle release,
// the title's and the ranking's results, the attract cycle, the splash, unknown ids,
// the volumes and the common data's fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Dshowtool.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "arcade/CreditServices.h"
#include "arcade/GameSettings.h"
#include "formats/fnt_writer.h"
#include "scenes/SceneManager.h"
#include "support/test_env.h"

namespace {

// What the replaced scenes do this frame.
int g_result = 0;
int g_runs = 0;
SceneId g_next = SceneId::Battle;
// A one-shot request: TestScene clears it before changing the scene, so a single frame performs
// the change.
bool g_change = false;
int g_releases = 0;

// It stands in for all scenes. It can change the scene from inside its own call, as a real scene
// does, and then hands g_result to the dispatcher.
int TestScene() {
  ++g_runs;
  if (g_change) {
    g_change = false;
    ChangeScene(g_next);
  }
  return g_result;
}

void CountRelease() { ++g_releases; }

// The fixture fills ids 0 to 255 with TestScene, so a test drives the manager purely through
// results and scene changes. TearDown puts the real table back.
class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneState();
    for (int id = 0; id < 256; ++id) SetSceneFunction(static_cast<SceneId>(id), TestScene);
    BattleReleaseFunction = CountRelease;
    g_result = g_runs = g_releases = 0;
    g_change = false;
    // It starts at 0, unlike the 1 that TearDown restores, so a test can see the manager switch it
    // on.
    CreditLineCentred = 0;
  }
  void TearDown() override {
    ResetSceneTable();
    ResetSceneState();
    CreditLineCentred = 1;
  }

  static void Enter(SceneId scene) { ChangeScene(scene); }
  // One frame whose scene returns `result`.
  static int Frame(int result = 0) {
    g_result = result;
    // The value returned here is the dispatcher's own, 1 to go on and 0 to end. It is not the
    // scene's result.
    return DispatchScene();
  }
};

// The release waits for the frame after the change because the battle's function is still running
// when it asks for the next scene.
TEST_F(SceneManagerTest, LeavingTheBattleReleasesItOnceOnTheNextFrame) {
  Enter(SceneId::Battle);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), 1);
  EXPECT_EQ(g_releases, 0) << "staying in the battle never releases it";

  g_next = SceneId::WinResult;
  g_change = true;
  Frame();  // the battle leaves during this frame
  EXPECT_EQ(g_releases, 0);
  Frame();
  EXPECT_EQ(g_releases, 1);
  for (int i = 0; i < 5; ++i) Frame();
  // Five more frames in the next scene add no release, so it depends on the change and not on the
  // battle having run at some time.
  EXPECT_EQ(g_releases, 1);

  // Leaving any other scene releases nothing; the battle re-entered and left again
  // releases once more.
  g_next = SceneId::Battle;
  g_change = true;
  Frame();
  Frame();
  g_next = SceneId::Title;
  g_change = true;
  Frame();
  Frame();
  // Going from the win result back to the battle must not count. If it did, the total here would
  // be 3.
  EXPECT_EQ(g_releases, 2);
}

TEST_F(SceneManagerTest, TheTitleResultsChooseTheNextScene) {
  // Of the results listed, 240 and 250 to 255 leave the title, and the others keep it with the
  // enter flag untouched. Just 250 records that the ranking was opened from the title.
  const struct {
    int result;
    SceneId next;
    uint8_t flag;
    int rankingFromTitle;
  } cases[] = {
      {0, SceneId::Title, 0, 0},          {239, SceneId::Title, 0, 0},
      {240, SceneId::Quit, 101, 0},       {241, SceneId::Title, 0, 0},
      {245, SceneId::Title, 0, 0},        {249, SceneId::Title, 0, 0},
      {250, SceneId::Ranking, 1, 1},      {251, SceneId::ProcTest, 1, 0},
      {252, SceneId::Option, 1, 0},       {253, SceneId::AttractDemo, 1, 0},
      {254, SceneId::VsLoading, 1, 0},    {255, SceneId::CharaSelect, 1, 0},
  };
  for (const auto& c : cases) {
    ResetSceneState();
    // The scene is set directly instead of through ChangeScene, so the enter flag starts at 0 and
    // a later 1 must come from the title's result.
    CurrentScene = SceneId::Title;
    SceneEnterFlag = 0;
    EXPECT_EQ(Frame(c.result), 1) << c.result;
    EXPECT_EQ(CurrentScene, c.next) << c.result;
    EXPECT_EQ(SceneEnterFlag, c.flag) << c.result;
    EXPECT_EQ(RankingFromTitle, c.rankingFromTitle) << c.result;
  }
}

TEST_F(SceneManagerTest, ExitFromTheTitleEndsOnTheQuitFrame) {
  Enter(SceneId::Title);
  EXPECT_EQ(Frame(kTitleExit), 1);
  // The count is taken after the title's last frame, so any later increase would come from the
  // Quit frames.
  int runs = g_runs;
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(g_runs, runs) << "Quit runs no scene function";
  // Quit is stable: a further frame ends in the same way.
  EXPECT_EQ(Frame(), 0);
}

// The three cycles build on each other, so nothing is reset between them. The count goes 1, 2 and
// then back to 0, when the third ranking leads to Boot and also ends AttractBattle.
TEST_F(SceneManagerTest, ThreeAttractCyclesReturnToTheTitleTwiceThenBoot) {
  AttractBattle = 1;
  const struct {
    int result;
    SceneId next;
    int skipIntro, cycles, attract, bootRestart;
  } cycles[] = {
      {2, SceneId::Title, 1, 1, 1, 0},  // a coin or start ended the ranking
      {1, SceneId::Title, 0, 2, 1, 0},
      {1, SceneId::Boot, 0, 0, 0, 1},
  };
  for (const auto& c : cycles) {
    Enter(SceneId::Ranking);
    // The first cycle sets this flag, so it is cleared here to let the second show that a plain
    // end leaves it at 0.
    TitleSkipIntro = 0;
    EXPECT_EQ(Frame(0), 1);
    EXPECT_EQ(CurrentScene, SceneId::Ranking) << "0 keeps the ranking";
    Frame(c.result);
    EXPECT_EQ(CurrentScene, c.next);
    EXPECT_EQ(SceneEnterFlag, 1);
    EXPECT_EQ(TitleSkipIntro, c.skipIntro);
    EXPECT_EQ(AttractCycleCount, c.cycles);
    EXPECT_EQ(AttractBattle, c.attract);
    EXPECT_EQ(BootRestart, c.bootRestart);
  }
}

TEST_F(SceneManagerTest, ARankingOutsideTheAttractCycleGoesToBoot) {
  for (int result : {1, 2}) {
    // The reset leaves AttractBattle off, and then 1 and 2 act alike: even a ranking ended by a
    // coin goes to Boot without the intro flag.
    ResetSceneState();
    Enter(SceneId::Ranking);
    Frame(result);
    EXPECT_EQ(CurrentScene, SceneId::Boot);
    EXPECT_EQ(BootRestart, 1);
    EXPECT_EQ(AttractCycleCount, 0);
    EXPECT_EQ(TitleSkipIntro, 0);
  }
}

TEST_F(SceneManagerTest, MinusOneLeavesTheDemoTheDeveloperMenuAndTheSplash) {
  const struct {
    SceneId from, to;
  } cases[] = {
      {SceneId::AttractDemo, SceneId::Battle},
      {SceneId::ProcTest, SceneId::Title},
      {SceneId::Splash, SceneId::Ranking},
  };
  for (const auto& c : cases) {
    ResetSceneState();
    // It is raised before each case so the check after the loop can see it cleared. That check
    // concerns the splash, which therefore has to stay the last case.
    RankingFromTitle = 1;
    Enter(c.from);
    Frame(0);
    EXPECT_EQ(CurrentScene, c.from);
    Frame(-1);
    EXPECT_EQ(CurrentScene, c.to);
    EXPECT_EQ(SceneEnterFlag, 1);
  }
  EXPECT_EQ(RankingFromTitle, 0) << "the splash's ranking follows no title";
  EXPECT_EQ(CreditLineCentred, 1);
}

TEST_F(SceneManagerTest, ResultsOfOtherScenesChangeNothing) {
  for (SceneId s : {SceneId::Battle, SceneId::Boot, SceneId::WinResult, SceneId::CharaSelect}) {
    Enter(s);
    // Both values have a meaning elsewhere, -1 for the demo and 255 for the title, so this shows
    // that results are read per scene.
    Frame(-1);
    Frame(255);
    EXPECT_EQ(CurrentScene, s);
  }
}

TEST_F(SceneManagerTest, UnknownIdsRunNothingAndTheFrameCompletes) {
  // 256 and -5 lie outside the 256-entry table and must not be used as an index. The frame still
  // completes and counts.
  for (int id : {0, 6, 7, 14, 99, 254, 256, -5}) {
    ResetSceneState();
    CurrentScene = static_cast<SceneId>(id);
    EXPECT_EQ(Frame(), 1) << id;
    EXPECT_EQ(SceneFrameCounter, 1) << id;
  }
  // SetUp had put TestScene in all the slots, so empty entries can be checked only after the real
  // table is back.
  ResetSceneTable();
  for (int id : {0, 6, 7, 14, 99, 254}) {
    EXPECT_EQ(GetSceneFunction(static_cast<SceneId>(id)), nullptr) << id;
  }
  EXPECT_EQ(GetSceneFunction(SceneId::Quit), nullptr);
  EXPECT_NE(GetSceneFunction(SceneId::Boot), nullptr);
}

TEST_F(SceneManagerTest, TheFrameCounterAndTimeAdvanceEveryFrame) {
  Enter(SceneId::Boot);
  for (int i = 1; i <= 3; ++i) {
    Frame();
    EXPECT_EQ(SceneFrameCounter, i);
  }
  // After three frames in one scene, the previous scene is that same scene. It follows the last
  // frame run, not the last change.
  EXPECT_EQ(PreviousScene, static_cast<int32_t>(SceneId::Boot));
}

class SoundVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are a copy, so the steps written by the cases do not alter DefaultGameSettings.
    settings_ = DefaultGameSettings;
    LoadedSettings = &settings_;
    SetDemoMuteQuery(AttractSoundMuted);
    // One sound effect slot gets a buffer so that the applied volume can be read back. The test
    // owns it: TearDown deletes it and clears the slot so no stale pointer stays behind.
    SeSlots[3] = new CDSoundBuffer();
  }
  void TearDown() override {
    delete SeSlots[3];
    SeSlots[3] = nullptr;
    SetDemoMuteQuery(nullptr);
    LoadedSettings = nullptr;
    AttractSoundMode = 0;
    BgmVolume = SeVolume = 0;
  }
  GameSettings settings_{};
};

// Each step lowers the volume by 250: step 7 gives -1750 and step 14 gives -3500. Step 15 is full
// silence at -10000, not -3750. In attract mode with DemoSound 0 the result is -10000 at any step
// tested, while DemoSound 1 keeps the normal scale.
TEST_F(SoundVolumes, StepsBecomeHundredthsOfADecibelAndTheAttractRuleSilences) {
  const struct {
    int step, attract, demoSound, heard;
  } cases[] = {
      {0, 0, 0, 0},      {14, 0, 0, -3500},  {15, 0, 0, -10000}, {7, 0, 1, -1750},
      {0, 1, 0, -10000}, {14, 1, 0, -10000}, {0, 1, 1, 0},       {14, 1, 1, -3500},
  };
  for (const auto& c : cases) {
    settings_.BgmVolume = settings_.SeVolume = c.step;
    settings_.DemoSound = c.demoSound;
    AttractSoundMode = c.attract;
    ApplySoundVolumes();
    EXPECT_EQ(BgmVolume, c.heard) << c.step << " attract " << c.attract << " demo " << c.demoSound;
    EXPECT_EQ(SeSlots[3]->volume, c.heard) << c.step << " attract " << c.attract << " demo " << c.demoSound;
  }
  // Without settings the attract rule mutes too.
  LoadedSettings = nullptr;
  AttractSoundMode = 1;
  EXPECT_EQ(AttractSoundMuted(), 1);
  AttractSoundMode = 0;
  EXPECT_EQ(AttractSoundMuted(), 0);
}

// LoadCommonData and ReleaseCommonData in a scratch folder without a device.
class CommonData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    ResetSceneState();
    TestMode = 0;
  }
  void TearDown() override {
    TestMode = 0;
    ResetSceneState();
  }
  // The font goes into the scratch folder, which is also the working directory, so the loader's
  // relative file names find it.
  void WriteFont(const std::string& name, int width, int height) {
    testsupport::FntPlan plan;
    plan.width = width;
    plan.height = height;
    ASSERT_TRUE(testsupport::WriteFile(dir_ / name, testsupport::MakeFnt(plan)));
  }
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(CommonData, TheLargeFontGivesTheMetricsElseEighteen) {
  // The metrics are advance, line height, glyph width and glyph height. The advance is five sixths
  // of the width: 24 gives 20, 30 gives 25, and 20 gives 17 after rounding. The header stores
  // width and height as little-endian 16-bit values, so six bytes are enough, while five cut the
  // height short and fall back to 18.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;  // empty: no file
    FontMetrics metrics;
    bool loaded;
  } cases[] = {
      {"20 x 22", testsupport::MakeFnt({0, 20, 22, 1, 0, {}}), {17, 22, 20, 22}, true},
      {"24 x 24", testsupport::MakeFnt({0, 24, 24, 1, 0, {}}), {20, 24, 24, 24}, true},
      {"header only", {1, 0, 30, 0, 26, 0}, {25, 26, 30, 26}, true},
      {"five bytes", {1, 0, 30, 0, 26}, {18, 18, 18, 18}, false},
      {"empty", {0}, {18, 18, 18, 18}, false},
      {"missing", {}, {18, 18, 18, 18}, false},
  };
  WriteFont("fonts.fnt", 12, 12);
  WriteFont("font.fnt", 16, 16);
  for (const auto& c : cases) {
    // The file of the case before must go first, or the missing case would read it.
    std::remove((dir_ / "fontl.fnt").c_str());
    // The single byte in this case just keeps the vector from meaning "no file"; what is written
    // is a file of zero length. The std::string makes == compare the text and not the pointers.
    if (c.what == std::string("empty")) {
      ASSERT_TRUE(testsupport::WriteFile(dir_ / "fontl.fnt", std::string()));
    } else if (!c.bytes.empty()) {
      ASSERT_TRUE(testsupport::WriteFile(dir_ / "fontl.fnt", c.bytes));
    }
    // The count is taken before loading, so it can be compared after the release however many
    // blocks were already live.
    int live = LiveBlockCount.load();
    ASSERT_EQ(LoadCommonData(), 1);
    EXPECT_EQ(LargeFontMetrics.advance, c.metrics.advance) << c.what;
    EXPECT_EQ(LargeFontMetrics.lineHeight, c.metrics.lineHeight) << c.what;
    EXPECT_EQ(LargeFontMetrics.glyphWidth, c.metrics.glyphWidth) << c.what;
    EXPECT_EQ(LargeFontMetrics.glyphHeight, c.metrics.glyphHeight) << c.what;
    EXPECT_EQ(LargeFontFile != nullptr, c.loaded) << c.what;
    // A damaged or missing large font must not stop the other two from loading, nor make
    // LoadCommonData fail.
    EXPECT_NE(SmallFontFile, nullptr) << c.what;
    EXPECT_NE(NormalFontFile, nullptr) << c.what;
    EXPECT_EQ(CurrentScene, SceneId::Boot);
    EXPECT_EQ(SceneEnterFlag, 1);
    EXPECT_EQ(BootRestart, 1);
    EXPECT_EQ(StartVitality, 11400);
    ReleaseCommonData();
    EXPECT_EQ(LargeFontFile, nullptr);
    EXPECT_EQ(SmallFontFile, nullptr);
    EXPECT_EQ(NormalFontFile, nullptr);
    EXPECT_EQ(LiveBlockCount.load(), live) << c.what << ": every counted block is freed";
  }
}

TEST_F(CommonData, TestModeEntersNoSceneAndReleaseFreesOnlyWhatExists) {
  WriteFont("fontl.fnt", 20, 20);
  TestMode = 1;
  CurrentScene = SceneId::Title;
  // Scene and flag are set to values that loading would normally change to Boot and 1, so test
  // mode is seen to leave them alone.
  SceneEnterFlag = 0;
  int live = LiveBlockCount.load();
  ASSERT_EQ(LoadCommonData(), 1);
  EXPECT_EQ(CurrentScene, SceneId::Title);
  EXPECT_EQ(SceneEnterFlag, 0);
  EXPECT_EQ(LargeFontFile, nullptr) << "test mode loads no common data";
  ReleaseCommonData();
  EXPECT_EQ(LiveBlockCount.load(), live);
  // A release with nothing loaded at all (start-up failed before the game started).
  TestMode = 0;
  // The second call runs on state that has just been released, so a repeated release must find
  // nothing left to free.
  ReleaseCommonData();
  ReleaseCommonData();
  EXPECT_EQ(LiveBlockCount.load(), live);
}

// A loader thread's join, run by the release before anything is freed.
int g_joins = 0;
bool g_fontsHeldAtJoin = false;
// It notes whether the large font was still loaded when the join ran, which is how the test learns
// the order inside the release.
void FakeLoaderJoin() {
  ++g_joins;
  g_fontsHeldAtJoin = LargeFontFile != nullptr;
}

TEST_F(CommonData, ReleaseJoinsARegisteredLoaderFirstAndDestroysTheMovie) {
  WriteFont("fontl.fnt", 20, 20);
  ASSERT_EQ(LoadCommonData(), 1);
  ASSERT_EQ(CreateMovie(nullptr), 1);
  ASSERT_NE(CurrentMovie, nullptr);
  g_joins = 0;
  // Registering the same function twice must give one join, or the release would try to join a
  // single loader twice.
  RegisterLoaderJoin(FakeLoaderJoin);
  RegisterLoaderJoin(FakeLoaderJoin);  // once is enough
  ReleaseCommonData();
  EXPECT_EQ(g_joins, 1);
  // The join has to come before the freeing, because a loader thread that is still running could
  // be using the data.
  EXPECT_TRUE(g_fontsHeldAtJoin);
  EXPECT_EQ(CurrentMovie, nullptr);
  UnregisterLoaderJoin(FakeLoaderJoin);
  ReleaseCommonData();
  // The count stays at 1, so an unregistered function is not called by the second release.
  EXPECT_EQ(g_joins, 1);
}

}  // namespace
