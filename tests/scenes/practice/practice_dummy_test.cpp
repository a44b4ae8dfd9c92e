// The training dummy: who controls each side for each stance, the recording's
// bounds, and in the headless practice battle a 900-frame recording that opens the
// menu and is then replayed in a loop.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/BattleObject.h"
#include "battle/BattleScene.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CpuPlayer.h"
#include "battle/GameMode.h"
#include "scenes/Practice.h"
#include "scenes/PracticeMenu.h"
#include "support/battle_harness.h"

namespace {

// Slots 0 and 1 are the two sides and 2 and 3 their partners, so all four are made active.
// LastDummyStance starts at -1, which equals no stance, so the first apply of a test is seen as a
// change.
class DummyStance : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 0; s < 4; ++s) PlayerSlots[s].active = 1;
    TrainingSettings = {};
    PracticeFlags = 0;
    LastDummyStance = -1;
  }
  void TearDown() override {
    for (int s = 0; s < 4; ++s) PlayerSlots[s] = {};
    TrainingSettings = {};
    PracticeFlags = 0;
    FreeDummyRecording();
  }
  // Also checks that the side's partner, two slots further on, has the same controller, so each
  // use covers both members.
  int Controller(int side) {
    EXPECT_EQ(PlayerSlots[side].object.controller, PlayerSlots[side + 2].object.controller) << "partner follows";
    return PlayerSlots[side].object.controller;
  }
};

TEST_F(DummyStance, WhoControlsEachSide) {
  struct Case {
    uint8_t flags;
    int stance;
    int human, dummy;  // controllers: 0 input, 1 computer
    uint8_t flagsAfter;
  };
  // With flags 0 the human has input, and the dummy gets the computer except for stances 4 and 5,
  // which give it input too. Flags 0x82 swap the two for stances 0, 2 and 3, while 4 and 5 leave
  // both on input. Only stance 5 with flags 0 changes the flags, to 0x81. Stance 7 behaves like
  // stance 0.
  const Case cases[] = {
      {0, 0, 0, 1, 0},        {0, 1, 0, 1, 0},        {0, 2, 0, 1, 0},        {0, 3, 0, 1, 0},
      {0, 4, 0, 0, 0},        {0, 5, 0, 0, 0x81},     {0x82, 0, 1, 0, 0x82},  {0x82, 2, 1, 0, 0x82},
      {0x82, 3, 1, 0, 0x82},  {0x82, 4, 0, 0, 0x82},  {0x82, 5, 0, 0, 0x82},  {0, 7, 0, 1, 0},
  };
  for (int human = 0; human < 2; ++human) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "human " << human << " flags " << int(c.flags) << " stance " << c.stance);
      PracticeFlags = c.flags;
      TrainingSettings.dummyStance = c.stance;
      TrainingSettings.airRecovery = 3;
      TrainingSettings.groundRecovery = 4;
      // 77 is a marker: the position must go to 0 when the stance turns the flags into 0x81 and
      // stay untouched otherwise, even for stance 5 with 0x82.
      DummyRecording.playPosition = 77;
      ApplyDummyStance(human, 1);
      EXPECT_EQ(Controller(human), c.human);
      EXPECT_EQ(Controller(human ^ 1), c.dummy);
      EXPECT_EQ(PracticeFlags, c.flagsAfter);
      EXPECT_EQ(DummyRecording.playPosition, c.flagsAfter == 0x81 ? 0u : 77u);
      EXPECT_EQ(AirRecoveryMode, 3);
      EXPECT_EQ(DownRecoveryMode, 4);
      // The case before the 0x82 ones leaves 5 here, so the expected -1 has to be written by
      // ApplyDummyStance itself. The next apply without those flags then counts as a change.
      EXPECT_EQ(LastDummyStance, c.flags == 0x82 ? -1 : c.stance);
    }
  }
}

TEST_F(DummyStance, AnUnchangedStanceIsLeftAloneUnlessForced) {
  TrainingSettings.dummyStance = 4;
  ApplyDummyStance(0, 1);
  // Changing the controller behind the stance's back shows whether an apply did anything: the
  // unforced call leaves the 1, the forced one restores 0.
  PlayerSlots[1].object.controller = 1;  // moved since
  ApplyDummyStance(0, 0);
  EXPECT_EQ(PlayerSlots[1].object.controller, 1);
  ApplyDummyStance(0, 1);
  EXPECT_EQ(PlayerSlots[1].object.controller, 0);
}

TEST_F(DummyStance, WithoutTheDummyProgramTheComputerSideHasNone) {
  // The working folder holds no data\deku.cpf.
  for (auto& block : CpuPatternBlocks) std::memset(block, 0x5A, sizeof block);
  TrainingSettings.dummyStance = 1;
  ApplyDummyStance(0, 1);
  // The blocks were filled with 0x5A above, so a block of zeros means it was cleared, not merely
  // left unloaded. The scan stops at the first non-zero byte.
  for (int b = 0; b < 4; ++b) {
    bool empty = true;
    for (size_t i = 0; i < kCpuBlockSize && empty; ++i) empty = CpuPatternBlocks[b][i] == 0;
    EXPECT_TRUE(empty) << "block " << b;
  }
}

TEST(DummyRecordingBounds, SlotsFramesAndTheCap) {
  CreateDummyRecording();
  ASSERT_NE(DummyRecording.buffer, nullptr);
  ASSERT_EQ(AppendDummyFrame(), 1);
  // A fresh recording holds zeros, not whatever the memory held.
  for (int s = 0; s < 4; ++s) {
    const DummySample* got = GetDummySample(0, s);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->direction, 0);
    EXPECT_EQ(got->buttonState, 0u);
  }
  DummySample sample{6, 0x1001, 2};
  struct Case {
    int slot;
    bool kept;
  };
  // The valid slots are 0 to 3, and -1 and 4 lie just outside. For those, RecordDummySample must
  // drop the sample and GetDummySample must return null.
  const Case cases[] = {{-1, false}, {0, true}, {3, true}, {4, false}, {1000, false}};
  for (const Case& c : cases) {
    RecordDummySample(&sample, c.slot);
    const DummySample* got = GetDummySample(0, c.slot);
    EXPECT_EQ(got != nullptr && got->direction == 6, c.kept) << c.slot;
  }
  // The cast gives the largest unsigned value, which must be refused like any frame past the end.
  // Frame 1 is the first one past the single frame appended so far.
  EXPECT_EQ(GetDummySample(static_cast<uint32_t>(-1), 0), nullptr);
  EXPECT_EQ(GetDummySample(1, 0), nullptr);
  // The control pass never records past 900 frames.
  PracticeFlags = kPracticeDummyRecord;
  // 1000 steps run into the cap of 900. The buffer holds 901 because one frame was appended by
  // hand before the steps began.
  for (int i = 0; i < 1000; ++i) StepDummyRecording();
  EXPECT_EQ(DummyRecording.frameCount, 900u);
  EXPECT_EQ(DummyRecording.buffer->count, 901u);
  // Recording without a recording keeps the play position; playback advances it.
  FreeDummyRecording();
  DummyRecording.playPosition = 5;
  StepDummyRecording();
  EXPECT_EQ(DummyRecording.playPosition, 5u);
  // Playback moves the position on from 5 to 6 even though the recording has been freed.
  PracticeFlags = kPracticeDummyPlayback;
  StepDummyRecording();
  EXPECT_EQ(DummyRecording.playPosition, 6u);
  PracticeFlags = 0;
}

TEST(DummyClock, FramesToClock) {
  struct Case {
    int frames, minutes, seconds, hundredths;
  };
  // 60 frames make a second and the hundredths are cut, not rounded: 59 * 100 / 60 is 98. 3661
  // frames are 3600 + 60 + 1, so 1:01 and 1 hundredth. 360000 frames would be 100 minutes and are
  // held at 99:59:99.
  const Case cases[] = {{0, 0, 0, 0}, {59, 0, 0, 98}, {900, 0, 15, 0}, {3661, 1, 1, 1}, {360000, 99, 59, 99}};
  for (const Case& c : cases) {
    PracticeClock k = FramesToClock(c.frames);
    EXPECT_EQ(k.minutes, c.minutes) << c.frames;
    EXPECT_EQ(k.seconds, c.seconds) << c.frames;
    EXPECT_EQ(k.hundredths, c.hundredths) << c.frames;
  }
}

testsupport::BattleHarnessPlan PracticePlan() {
  testsupport::BattleHarnessPlan plan;
  plan.mode = GameMode::Practice;
  plan.humanSide = 0;
  return plan;
}

// Runs a separate battle to find the first frame on which the fighters are free to act. The tests
// need that number before they build their own harness, because planned inputs carry absolute
// frame numbers, so they rely on an equal plan reaching the fight on the same frame. A return of
// 2000 means it was not reached.
int FightStart() {
  testsupport::BattleHarness h(PracticePlan());
  EXPECT_TRUE(h.loaded());
  while (h.frame() < 2000 && (BattlePhase != kPhaseFighting || PreFightLock != 0)) h.Step();
  return h.frame();
}

TEST(DummyHarness, NineHundredRecordedFramesOpenTheMenuAndThenLoop) {
  TrainingSettings = {};
  const int start = FightStart();
  ASSERT_LT(start, 2000);
  const int armed = start + 5;
  // The 900 recorded frames are followed by one more, on which the menu opens.
  const int menuFrame = armed + 901;
  testsupport::BattleHarnessPlan plan = PracticePlan();
  // The human's panel drives the dummy while recording: forward, then nothing, then up.
  plan.inputs.push_back({armed + 10, 0, testsupport::kHarnessNoButton, 6, 100});
  plan.inputs.push_back({armed + 300, 0, testsupport::kHarnessNoButton, 8, 50});
  plan.inputs.push_back({menuFrame + 20, 0, 1, 0, 1});  // B closes the menu
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  while (h.frame() < armed) h.Step();
  // The flag is set before ApplyDummyStance, which reads it to swap the controllers so that the
  // human's panel moves the dummy.
  PracticeFlags = kPracticeDummyRecord;
  CreateDummyRecording();
  ApplyDummyStance(HumanSide, 0);
  EXPECT_EQ(PlayerSlots[0].object.controller, 1) << "the human's own fighter runs the dummy program";
  EXPECT_EQ(PlayerSlots[1].object.controller, 0);
  while (h.frame() < menuFrame - 1) h.Step();
  EXPECT_EQ(DummyRecording.frameCount, 900u);
  EXPECT_EQ(Paused, 0);
  h.Step();
  EXPECT_EQ(Paused, 1) << "the frame after the 900th";
  ASSERT_NE(CurrentTrainingMenu, nullptr);
  EXPECT_EQ(PracticeFlags, 0);
  EXPECT_EQ(DummyRecordingDone, 1);
  // The dummy's slot holds the panel's input, the human's slot nothing.
  int moving = 0;
  for (uint32_t f = 0; f < 900; ++f) {
    const DummySample* dummy = GetDummySample(f, 1);
    const DummySample* human = GetDummySample(f, 0);
    ASSERT_NE(dummy, nullptr);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->direction, 0);
    if (dummy->direction) ++moving;
  }
  // 100 frames forward plus 50 frames up.
  EXPECT_EQ(moving, 150);
  // With DUMMY the closing menu arms the playback.
  TrainingSettings.dummyStance = 5;
  for (int i = 0; i < 60 && CurrentTrainingMenu; ++i) h.Step();
  ASSERT_EQ(CurrentTrainingMenu, nullptr);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(PracticeFlags, kPracticeDummyPlayback);
  int replayed = 0;
  // 1900 frames cover two full passes of 900 and 100 more, so the 150 moving frames come round at
  // least twice; the check allows two to be missed.
  for (int i = 0; i < 1900; ++i) {
    h.Step();
    ASSERT_LE(DummyRecording.playPosition, 900u);
    // The position has already moved past the frame just played, hence the - 1. At position 0 this
    // wraps to the largest unsigned value and GetDummySample returns null, which is why s is
    // tested.
    const DummySample* s = GetDummySample(DummyRecording.playPosition - 1, 1);
    if (s && s->direction) {
      ++replayed;
      EXPECT_EQ(PlayerSlots[1].object.lastDirection, s->direction);
    }
  }
  EXPECT_GE(replayed, 2 * 150 - 2) << "the recording loops";
  TrainingSettings = {};
  PracticeFlags = 0;
}


TEST(DummyHarness, OpeningTheMenuMidRecordingKeepsThePartOfTheCurrentMemberUnplayed) {
  TrainingSettings = {};
  const int start = FightStart();
  ASSERT_LT(start, 2000);
  const int armed = start + 5;
  testsupport::BattleHarnessPlan plan = PracticePlan();
  // Fills the partner slots as well, so slot 3 exists and its silence in the recording means
  // something.
  plan.secondMembers = true;
  plan.inputs.push_back({armed + 10, 0, testsupport::kHarnessNoButton, 6, 100});
  // Start is pressed well after the 100 frames of movement, so the shortened recording still
  // contains all of them.
  plan.inputs.push_back({armed + 200, 0, testsupport::kHarnessStart, 0, 1});
  plan.inputs.push_back({armed + 230, 0, 1, 0, 1});  // B closes the menu
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  while (h.frame() < armed) h.Step();
  ASSERT_EQ(PlayerSlots[3].active, 1);
  PracticeFlags = kPracticeDummyRecord;
  CreateDummyRecording();
  ApplyDummyStance(HumanSide, 0);
  while (h.frame() <= armed + 200) h.Step();
  EXPECT_EQ(Paused, 1);
  ASSERT_NE(CurrentTrainingMenu, nullptr);
  const uint32_t recorded = DummyRecording.frameCount;
  EXPECT_GT(recorded, 150u);
  EXPECT_LT(recorded, 900u);
  EXPECT_EQ(DummyRecordingDone, 1);
  int moving = 0;
  for (uint32_t f = 0; f < recorded; ++f) {
    // Every frame below frameCount has to exist, so the samples are read without a null check.
    if (GetDummySample(f, 1)->direction) ++moving;
    EXPECT_EQ(GetDummySample(f, 3)->direction, 0) << "the partner is not its side's current member";
  }
  EXPECT_EQ(moving, 100);
  // STAND keeps the recording but does not play it.
  for (int i = 0; i < 60 && CurrentTrainingMenu; ++i) h.Step();
  ASSERT_EQ(CurrentTrainingMenu, nullptr);
  EXPECT_EQ(PracticeFlags, 0);
  EXPECT_EQ(DummyRecording.frameCount, recorded);
  EXPECT_EQ(PlayerSlots[1].object.controller, 1) << "the dummy runs its own program";
  TrainingSettings = {};
}

}  // namespace
