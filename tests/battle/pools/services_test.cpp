// The screens' records the battle uses: hit messages and the practice recording.
#include <gtest/gtest.h>

#include "scenes/BattleServices.h"

namespace {

TEST(BattleServices, HitMessagesMoveDownAndDropTheOldest) {
  ResetHitMessages();
  // One push more than the queue has places, so that the last entry is pushed out.
  for (int id = 1; id <= 7; ++id) PushHitMessage(0, id);
  const HitMessageEntry* e = HitMessageQueue[0].entries;
  // Newest first; the first pushed fell off the end.
  const int ids[] = {7, 6, 5, 4, 3, 2};
  for (int i = 0; i < kHitMessages; ++i) {
    EXPECT_EQ(e[i].id, ids[i]) << i;
    EXPECT_EQ(e[i].state, 1) << i;
    // The newest entry starts with timer 0; a push sets 8 on those it moves down.
    EXPECT_EQ(e[i].moveTimer, i == 0 ? 0 : 8) << i;
  }
  EXPECT_EQ(HitMessageQueue[1].entries[0].state, 0);
  // There are only sides 0 and 1; a push for another number is dropped and must not land in a
  // neighbouring queue.
  PushHitMessage(2, 4);
  PushHitMessage(-1, 4);
  EXPECT_EQ(HitMessageQueue[1].entries[0].state, 0);
  HitMessageQueue[1].counters[0] = 2;
  ResetHitMessages();
  EXPECT_EQ(HitMessageQueue[0].entries[0].id, 0);
  EXPECT_EQ(HitMessageQueue[1].counters[0], 0);
}

TEST(BattleServices, DummyRecording) {
  // The recording is a global, so the test starts by dropping any earlier one. Freeing must work
  // with nothing allocated too.
  FreeDummyRecording();
  DummySample sample{6, 0x1001, 2};
  // Nothing to write into or read before a frame was recorded.
  RecordDummySample(&sample, 0);
  EXPECT_EQ(GetDummySample(0, 0), nullptr);
  CreateDummyRecording();
  // Samples go into the newest frame, so one has to be appended before anything is recorded.
  ASSERT_EQ(AppendDummyFrame(), 1);
  RecordDummySample(&sample, 2);
  ASSERT_EQ(AppendDummyFrame(), 1);
  sample.direction = 4;
  RecordDummySample(&sample, 2);
  RecordDummySample(&sample, 4);  // no such slot
  RecordDummySample(&sample, -1);
  EXPECT_EQ(DummyRecording.frameCount, 2);
  struct Case {
    int frame, slot;
    int direction;  // -1: no sample
  };
  // Slot 0 of frame 1 was never written and reads as a zeroed sample, not as null. Frame 2 is one
  // past the end.
  const Case cases[] = {{0, 2, 6}, {1, 2, 4}, {1, 0, 0}, {2, 2, -1}, {-1, 2, -1}, {0, 4, -1}, {0, -1, -1}};
  for (const Case& c : cases) {
    const DummySample* got = GetDummySample(c.frame, c.slot);
    if (c.direction < 0) {
      EXPECT_EQ(got, nullptr) << c.frame << " " << c.slot;
    } else {
      ASSERT_NE(got, nullptr) << c.frame << " " << c.slot;
      EXPECT_EQ(got->direction, c.direction);
    }
  }
  // The samples are stored by value: changing the local one to direction 4 left frame 0 with its 6
  // and its buttons.
  EXPECT_EQ(GetDummySample(0, 2)->buttonState, 0x1001u);
  FreeDummyRecording();
  EXPECT_EQ(DummyRecording.buffer, nullptr);
  EXPECT_EQ(DummyRecording.frameCount, 0);
  EXPECT_EQ(GetDummySample(0, 2), nullptr);
}

}  // namespace
