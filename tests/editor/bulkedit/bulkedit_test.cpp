// The bulk edit dialog: every "GO" over both ranges, the ramps, the pastes and
// the pattern resets.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "editor/BulkEdit.h"
#include "editor/ControlIds.h"
#include "editor/EditorState.h"
#include "editor/EditorTexts.h"
#include "editor/chardata/editor_fixture.h"

namespace {

using namespace editor;
using namespace editor::bulk110;

// The cursor sits on frame 2, not 0, so frames 0 and 1 of pattern 3 lie before the current range.
// A GO that starts too early would show up in them.
constexpr int kPattern = 3;
constexpr int kFrame = 2;

// Puts a filled store and copy buffer behind an open dialog. The dialog is built on the store and
// the state, so it is declared after both: members are destroyed in reverse order, and it must go
// before what it works on.
class BulkEditTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    store_ = NewStore();
    InitCharacterStore(*store_);
    state_ = std::make_unique<EditorState>();
    ResetEditorState(*state_);
    // Pattern 3 holds 5 frames with values of their own; pattern 7 two frames.
    for (int p : {kPattern, 7}) {
      Kvt4Pattern& pat = store_->patterns[p];
      pat.frameCount = p == kPattern ? 5 : 2;
      // The fill runs over all 100 slots and not just up to the frame count, because a GO also
      // writes the slots past the count. With 5 frames, the range from frame 2 still runs to slot
      // 99.
      for (int f = 0; f < kMaxFrames; ++f) {
        pat.anims[f].offsetX = static_cast<int16_t>(f - 3);
        pat.anims[f].wait = static_cast<uint16_t>(f);
        pat.anims[f].zoomX = 77;
        // Bits 16-19 hold hurt state 2. Bit 31 and bits 0 and 2 are set as well, to show that a
        // change of state leaves its neighbours alone.
        pat.statuses[f].actionFlags = 0x80020005u;
        pat.boxes[f][0] = {1, 1, 5, 5};
      }
    }
    // The range is taken from these two fields when a GO is clicked, not when the dialog opens:
    // other tests move currentFrame after this setup and expect the new range.
    store_->currentPattern = kPattern;
    store_->currentFrame = kFrame;
    FrameCopyBuffer& c = state_->frameCopy;
    // The left edge names the slot: slot 0 gets 10, slot 47 gets 57. A box pasted into the wrong
    // slot therefore compares unequal.
    for (int i = 0; i < kBoxSlots; ++i) c.boxes[i] = {int16_t(i + 10), 2, 3, 4};
    c.conditions.conditions[0].type = 12;
    c.conditions.effects[0].type = 9;
    dialog_ = std::make_unique<BulkEditDialog>(*store_, *state_);
    table_.Open(*dialog_);
  }

  // True when slot (p, f) lies in the range a "GO" covers.
  bool InRange(bool all, int p, int f) const { return all || (p == kPattern && f >= kFrame); }

  std::unique_ptr<CharacterStore> store_;
  std::unique_ptr<EditorState> state_;
  std::unique_ptr<BulkEditDialog> dialog_;
  ControlTable table_;
};

// The entry counts matter to the other tests, which choose by index: priority 26 is the last of 27
// entries, and transform 7 lies within 10.
TEST_F(BulkEditTest, OpensWithFirstEntriesAndZeroes) {
  EXPECT_EQ(table_.EntryCount(kStanceList), 3);
  EXPECT_EQ(table_.EntryCount(kHurtStateList), 5);
  EXPECT_EQ(table_.EntryCount(kAnimeFlagList), 6);
  EXPECT_EQ(table_.EntryCount(kBlendList), 4);
  EXPECT_EQ(table_.EntryCount(kPriorityList), 27);
  EXPECT_EQ(table_.EntryCount(kTransformList), 10);
  for (int id : {kStanceList, kHurtStateList, kAnimeFlagList, kBlendList, kPriorityList, kTransformList}) {
    EXPECT_EQ(table_.Selection(id), 0) << id;
  }
  for (int id : {1153, 1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1254}) {
    EXPECT_EQ(table_.Text(id), "0") << id;
  }
  EXPECT_FALSE(table_.Checked(kAllPatterns));
}

// One row of the GO table. `set` may be null, as it is for the pastes, which take their input from
// the copy buffer instead of from controls.
struct GoCase {
  const char* name;
  int go;
  std::function<void(ControlTable&)> set;
  // Whether slot f of `after` holds what the GO writes, given the slot before.
  std::function<bool(const Kvt4Pattern& before, const Kvt4Pattern& after, int f)> written;
};

TEST_F(BulkEditTest, EveryGoWritesItsFieldOverBothRanges) {
  auto anim = [](const Kvt4Pattern& p, int f) -> const Kvt4Anim& { return p.anims[f]; };
  // The rows run in this order on one store, so later rows see what earlier ones wrote. Landing
  // jump 300 is expected as 44, because a byte keeps 300 - 256.
  const GoCase cases[] = {
      {"offsets", kGoOffsets,
       [](ControlTable& t) { t.Type(kOffsetXPlus, "5"); t.Type(kOffsetYPlus, "-3"); t.Type(kWaitPlus, "2"); },
       [&](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         // The additions are relative to the slot before the click, so the second round adds to
         // the first: wait 99 in pattern 3 becomes 101, then 103.
         return anim(a, f).offsetX == anim(b, f).offsetX + 5 && anim(a, f).offsetY == anim(b, f).offsetY - 3 &&
                anim(a, f).wait == anim(b, f).wait + 2;
       }},
      {"stance", kGoStance, [](ControlTable& t) { t.Choose(kStanceList, 2); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.statuses[f].stance == 2; }},
      {"hurt state", kGoHurtState, [](ControlTable& t) { t.Choose(kHurtStateList, 3); },
       [](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         // Clears the four state bits, then sets the chosen state: 0x80020005 becomes 0x80030005.
         return a.statuses[f].actionFlags == ((b.statuses[f].actionFlags & ~0xF0000u) | 0x30000u);
       }},
      {"anime flag", kGoAnimeFlag, [](ControlTable& t) { t.Choose(kAnimeFlagList, 4); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].animeFlag == 4; }},
      {"landing jump", kGoLandingJump, [](ControlTable& t) { t.Type(kLandingJump, "300"); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].landingJumpFrame == 44; }},
      {"blend", kGoBlend,
       [](ControlTable& t) { t.Choose(kBlendList, 2); t.Type(kBlendDepth, "200"); t.Type(kBlendDecay, "0"); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) {
         // A decay of 0 holds the depth at 200 through the whole range, so one fixed value can be
         // checked in each slot.
         return a.anims[f].blend == 2 && a.anims[f].blendDepth == 200;
       }},
      {"priority", kGoPriority, [](ControlTable& t) { t.Choose(kPriorityList, 26); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].priority == 26; }},
      {"transform", kGoTransform, [](ControlTable& t) { t.Choose(kTransformList, 7); t.Type(kRotation, "-1234"); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) {
         return a.anims[f].transform == 7 && a.anims[f].rotation == -1234;
       }},
      {"zoom x", kGoZoomX, [](ControlTable& t) { t.Type(kZoomX, "300"); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].zoomX == 300; }},
      {"zoom y", kGoZoomY, [](ControlTable& t) { t.Type(kZoomY, "512"); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].zoomY == 512; }},
      {"interpolate", kGoInterpolate, [](ControlTable& t) { t.SetChecked(kInterpolate, true); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.anims[f].interpolate == 1; }},
      {"can act", kGoCanAct, [](ControlTable& t) { t.SetChecked(kCanAct, true); },
       [](const Kvt4Pattern&, const Kvt4Pattern& a, int f) { return a.statuses[f].canAct == 1; }},
      {"boxes", kPasteBoxes, nullptr,
       [this](const Kvt4Pattern&, const Kvt4Pattern& a, int f) {
         return std::memcmp(a.boxes[f], state_->frameCopy.boxes, sizeof a.boxes[f]) == 0;
       }},
      {"overlap box", kPasteOverlapBox, nullptr,
       [this](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         // A box takes 8 bytes, so 47 * 8 covers slots 1-47, which this paste must leave as they
         // were.
         return a.boxes[f][0].x1 == 10 && std::memcmp(&a.boxes[f][1], &b.boxes[f][1], 47 * 8) == 0;
       }},
      {"hurt boxes", kPasteHurtBoxes, nullptr,
       [this](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         // The paste covers slots 1-8. Slots 0 and 9 on either side are checked against the state
         // before, to catch a copy that is one slot too long.
         return std::memcmp(&a.boxes[f][1], &state_->frameCopy.boxes[1], 8 * 8) == 0 &&
                a.boxes[f][0].x1 == b.boxes[f][0].x1 && a.boxes[f][9].x1 == b.boxes[f][9].x1;
       }},
      {"attack boxes", kPasteAttackBoxes, nullptr,
       [this](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         return std::memcmp(&a.boxes[f][40], &state_->frameCopy.boxes[40], 8 * 8) == 0 &&
                std::memcmp(a.boxes[f], b.boxes[f], 40 * 8) == 0;
       }},
      {"conditions", kPasteConditions, nullptr,
       [](const Kvt4Pattern& b, const Kvt4Pattern& a, int f) {
         // The copy buffer also holds an effect of type 9. It must not arrive, since this paste
         // takes the conditions alone.
         return a.conditions[f].conditions[0].type == 12 &&
                a.conditions[f].effects[0].type == b.conditions[f].effects[0].type;
       }},
  };
  // The pastes ask for confirmation first and would change nothing without a Yes.
  ui_.answerYes = true;
  auto before = NewStore();
  for (bool all : {false, true}) {
    for (const GoCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (all ? " (all patterns)" : " (current pattern)"));
      // A fresh snapshot before each row keeps the comparison to what this one click changed.
      std::memcpy(before->patterns, store_->patterns, sizeof store_->patterns);
      table_.SetChecked(kAllPatterns, all);
      if (c.set) c.set(table_);
      table_.Click(c.go);
      int wrong = 0;
      for (int p = 0; p < kPatternCount; ++p) {
        const Kvt4Pattern& b = before->patterns[p];
        const Kvt4Pattern& a = store_->patterns[p];
        // Writing slots past the frame count must not raise the count.
        EXPECT_EQ(a.frameCount, b.frameCount);
        for (int f = 0; f < kMaxFrames; ++f) {
          const bool same = std::memcmp(&a.anims[f], &b.anims[f], sizeof a.anims[f]) == 0 &&
                            std::memcmp(&a.statuses[f], &b.statuses[f], sizeof a.statuses[f]) == 0 &&
                            std::memcmp(&a.conditions[f], &b.conditions[f], sizeof a.conditions[f]) == 0 &&
                            std::memcmp(a.boxes[f], b.boxes[f], sizeof a.boxes[f]) == 0;
          // Slots in the range must hold the new value; the others must match the snapshot byte
          // for byte. Misses are counted, so that a broken row gives one failure and not up to
          // 25600.
          if (InRange(all, p, f) ? !c.written(b, a, f) : !same) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_FALSE(table_.ended());
}

TEST_F(BulkEditTest, WaitMinusOneOnZeroWraps) {
  store_->currentFrame = 0;
  table_.Type(kWaitPlus, "-1");
  table_.Click(kGoOffsets);
  // The addition wraps in 16 bits: frame 0 goes from 0 to 65535, while frame 1 goes from 1 to 0.
  EXPECT_EQ(store_->patterns[kPattern].anims[0].wait, 65535);
  EXPECT_EQ(store_->patterns[kPattern].anims[1].wait, 0);
}

TEST_F(BulkEditTest, HurtStateZeroResetsAnotherStateAndKeepsTheOtherBits) {
  table_.Choose(kHurtStateList, 0);
  table_.Click(kGoHurtState);
  // Entry 0 clears bits 16-19, turning 0x80020005 into 0x80000005. Frame 1 lies before the range
  // and keeps its state.
  EXPECT_EQ(store_->patterns[kPattern].statuses[kFrame].actionFlags, 0x80000005u);
  EXPECT_EQ(store_->patterns[kPattern].statuses[kFrame - 1].actionFlags, 0x80020005u);
}

TEST_F(BulkEditTest, RampsFadeAndRunOnAcrossPatterns) {
  store_->currentFrame = 0;
  table_.Type(kZoomX, "256");
  table_.Type(kZoomXDecay, "64");
  table_.Click(kGoZoomX);
  // Each slot gets the start less 64 per step. After 0 the next value would be -64, which ends the
  // ramp, so slots 5 and 6 keep their 77.
  const uint16_t expected[] = {256, 192, 128, 64, 0, 77, 77};
  for (int f = 0; f < 7; ++f) EXPECT_EQ(store_->patterns[kPattern].anims[f].zoomX, expected[f]) << f;
  EXPECT_EQ(store_->patterns[kPattern].anims[99].zoomX, 77);

  // Over all patterns the ramp does not restart: 250 slots of pattern 0-1 and
  // pattern 2 take it down to 0 before pattern 3 begins.
  table_.SetChecked(kAllPatterns, true);
  // Counting 299 down to 0 takes 300 values, which is three patterns of 100 slots. The last 0
  // falls on slot 99 of pattern 2.
  table_.Type(kBlendDepth, "299");
  table_.Type(kBlendDecay, "1");
  table_.Choose(kBlendList, 1);
  table_.Click(kGoBlend);
  EXPECT_EQ(store_->patterns[0].anims[0].blendDepth, 299 & 0xFF);
  EXPECT_EQ(store_->patterns[2].anims[99].blendDepth, 0);
  EXPECT_EQ(store_->patterns[2].anims[99].blend, 1);
  // The end of the ramp also ends the writing of the blend kind, so pattern 3 keeps 0.
  EXPECT_EQ(store_->patterns[kPattern].anims[0].blend, 0);

  // A negative start writes nothing; the largest numbers step without overflow.
  table_.Type(kZoomY, "-1");
  table_.Click(kGoZoomY);
  EXPECT_EQ(store_->patterns[0].anims[0].zoomY, 0);
  // Taking away -2147483648 makes the ramp grow by 2^31 per slot. That leaves the low 16 bits
  // alone, so the last slot still gets 0xFFFF from 0x7FFFFFFF.
  table_.Type(kZoomY, "2147483647");
  table_.Type(kZoomYDecay, "-2147483648");
  table_.Click(kGoZoomY);
  EXPECT_EQ(store_->patterns[255].anims[99].zoomY, 0xFFFF);
  // Here the second slot is exactly 0 and the third would be negative, so the ramp stops after two
  // slots.
  table_.Type(kZoomY, "2147483647");
  table_.Type(kZoomYDecay, "2147483647");
  table_.Click(kGoZoomY);
  EXPECT_EQ(store_->patterns[0].anims[0].zoomY, 0xFFFF);
  EXPECT_EQ(store_->patterns[0].anims[1].zoomY, 0);
  EXPECT_EQ(store_->patterns[0].anims[2].zoomY, 0xFFFF);  // left as the run before wrote it
}

TEST_F(BulkEditTest, PastesAskFirstAndNoChangesNothing) {
  auto before = NewStore();
  std::memcpy(before->patterns, store_->patterns, sizeof store_->patterns);
  for (int id : {kPasteBoxes, kPasteOverlapBox, kPasteHurtBoxes, kPasteAttackBoxes, kPasteConditions}) {
    // Cleared for each button, so that the count of one proves a single question per click.
    ui_.messages.clear();
    table_.Click(id);
    ASSERT_EQ(ui_.messages.size(), 1u) << id;
    EXPECT_EQ(ui_.messages[0].text, kMsgPasteBoxes);
    EXPECT_EQ(ui_.messages[0].caption, kCaptionConfirm);
    EXPECT_EQ(std::memcmp(before->patterns, store_->patterns, sizeof store_->patterns), 0) << id;
  }
}

TEST_F(BulkEditTest, DefaultsAndMoveInfoResetWhateverTheRange) {
  auto expected = NewStore();
  for (bool all : {false, true}) {
    // The expected store is built with the shared default functions. What is tested is which
    // patterns the button applies them to, not the default values.
    std::memcpy(expected->patterns, store_->patterns, sizeof store_->patterns);
    if (all) {
      ApplyAllPatternDefaults(expected->patterns);
    } else {
      ApplyPatternDefaults(expected->patterns, kPattern);  // all 100 frames, not only from frame 2
    }
    table_.SetChecked(kAllPatterns, all);
    table_.Click(kPatternDefaults);
    EXPECT_EQ(std::memcmp(expected->patterns, store_->patterns, sizeof store_->patterns), 0) << all;
  }
  for (bool all : {false, true}) {
    // Pattern 9 is not the current one, so this value shows whether the reset reaches beyond the
    // current pattern with the box unchecked. It is set again in each round because the round
    // before has reset the store.
    store_->patterns[9].moveClass = 0xAB;
    std::memcpy(expected->patterns, store_->patterns, sizeof store_->patterns);
    for (int p = 0; p < kPatternCount; ++p) ApplyMoveInfoDefaults(expected->patterns, p);
    table_.SetChecked(kAllPatterns, all);
    table_.Click(kMoveInfoDefaults);
    EXPECT_EQ(std::memcmp(expected->patterns, store_->patterns, sizeof store_->patterns), 0) << all;
  }
}

TEST_F(BulkEditTest, NothingFromFrame100AndOkCancelEnd) {
  // Slots end at 99, so a cursor on 100 gives an empty range and the GO must write nothing.
  store_->currentFrame = 100;
  auto before = NewStore();
  std::memcpy(before->patterns, store_->patterns, sizeof store_->patterns);
  table_.Choose(kStanceList, 1);
  table_.Click(kGoStance);
  EXPECT_EQ(std::memcmp(before->patterns, store_->patterns, sizeof store_->patterns), 0);
  table_.Click(kIdOk);
  EXPECT_TRUE(table_.ended());
  EXPECT_EQ(table_.result(), 1);
}

}  // namespace
