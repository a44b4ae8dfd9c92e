// Editing through the main dialog: the mouse on the preview, the spin
// controls, the frame list and copy commands, and the small dialogs.
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "editor/ControlIds.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"
#include "editor/EditorTexts.h"
#include "editor/FrameFields.h"
#include "editor/MainDialog.h"
#include "editor/SmallDialogs.h"
#include "editor/chardata/editor_fixture.h"

namespace editortest {
namespace {

using namespace editor;
namespace m = editor::main101;
namespace c = editor::cell105;

// Acts on the main dialog's controls, its preview mouse and its nested dialogs, then compares the
// stored pattern with an expected copy, in many tests byte for byte. A typical test fills a
// pattern with MakePattern(), selects it with Show() so that store, frame list and fields agree,
// takes a copy with Saved(), edits that copy into the expected result, runs the command and
// compares with Same(). Nested dialogs run inside the click that opens them, so their script goes
// into onModal first, and ui_.answerYes settles confirmations in advance. Commands may store the
// fields before they act, which is why Show() has to follow direct writes to the store.
template <typename T>
void Randomise(T& record, std::mt19937& rng) {
  // Raw bytes are written, padding included, so this suits plain records and arrays of them.
  // Random content makes a copy that is too short or too long visible where zeros would hide it.
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(rng());
}

// Starts from an opened dialog with a few graphics loaded and confirmations answered Yes; a test
// that needs No or lacks graphics changes that itself.
class EditingTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    ResetEditorState(*state_);
    dialog_.Open(proc_);
    GiveGraphics(*store_);  // parts sets 0, 12; sprite-cut slots 0, 5
    ui_.answerYes = true;
  }
  // Pattern `n` with `frames` frames whose cells and waits tell them apart.
  Kvt4Pattern& MakePattern(int n, int frames) {
    // The returned reference is the live record in the store, so later writes through it need no
    // copying back. Only the count and three fields of each frame are set: anything else left by
    // an earlier use of the pattern stays.
    Kvt4Pattern& p = store_->patterns[n];
    p.frameCount = static_cast<uint8_t>(frames);
    for (int f = 0; f < frames; ++f) {
      p.anims[f].cell = 10000;
      // The wait serves as a frame's tag: frame 3 carries 103, so after an insertion or a copy the
      // waits reveal where each frame went.
      p.anims[f].wait = static_cast<uint16_t>(100 + f);
      p.anims[f].animeFlag = 1;
    }
    return p;
  }
  // Sets the selection directly instead of choosing it in the lists, so fields still on screen are
  // not stored into the frame being left. The list is filled before the fields are shown.
  void Show(int pattern, int frame) {
    store_->currentPattern = static_cast<uint8_t>(pattern);
    store_->currentFrame = static_cast<uint8_t>(frame);
    FillFrameList(dialog_, *store_);
    ShowFrameFields(dialog_, *store_, *state_);
  }
  Kvt4Pattern Copy(int pattern) const { return store_->patterns[pattern]; }
  // A copy of the record on the heap (they are large).
  std::unique_ptr<Kvt4Pattern> Saved(int pattern) const {
    return std::make_unique<Kvt4Pattern>(store_->patterns[pattern]);
  }
  // Compares whole records, including frame slots beyond the frame count, so a stray write
  // anywhere in the pattern is caught. It reports the first differing byte itself, and that offset
  // leads to the field concerned.
  static bool Same(const Kvt4Pattern& a, const Kvt4Pattern& b) {
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof a; ++i) {
      if (x[i] != y[i]) {
        ADD_FAILURE() << "first difference at byte " << i << ": " << int(x[i]) << " / " << int(y[i]);
        return false;
      }
    }
    return true;
  }
  // The cell-select dialog, played with `play` when it opens.
  void OnCellSelect(std::function<void(ControlTable&)> play) {
    // play is captured by value because the handler outlives this call. If a different dialog
    // opens, the ASSERT leaves the handler before the script can touch the wrong controls.
    dialog_.onModal = [play](int resource, ControlTable& sub) {
      ASSERT_EQ(resource, kCellSelectDialogResource);
      play(sub);
    };
  }

  std::unique_ptr<CharacterStore> store_ = NewStore();
  std::unique_ptr<EditorState> state_ = std::make_unique<EditorState>();
  MainDialog proc_{*store_, *state_};
  ControlTable dialog_;
};

// ---- Mouse ----

constexpr int kLeft = 354, kTop = 27;

TEST_F(EditingTest, PointerReadoutFollowsZoomAndScroll) {
  struct Case {
    float zoom;
    int16_t sx, sy;
    int px, py;  // preview pixel
    const char* x;
    const char* y;
  };
  // The readout is the pixel divided by the zoom, cut to a whole number, plus the scroll: 300 /
  // 0.5 - 10 = 590 and 200 / 0.5 + 5 = 405, while 100 / 3 gives 33. Column 0, column 640 and row
  // 480 already count as outside, and one coordinate outside blanks both fields.
  for (const Case& k : {Case{2.0f, 0, 0, 200, 100, "100", "50"}, Case{1.0f, 0, 0, 1, 1, "1", "1"},
                        Case{0.5f, -10, 5, 300, 200, "590", "405"}, Case{3.0f, 0, 0, 100, 1, "33", "0"},
                        Case{1.0f, 0, 0, 0, 100, "---", "---"}, Case{1.0f, 0, 0, 640, 100, "---", "---"},
                        Case{1.0f, 0, 0, 100, 480, "---", "---"}, Case{1.0f, 0, 0, 639, 479, "639", "479"}}) {
    state_->previewZoom = k.zoom;
    state_->previewScrollX = k.sx;
    state_->previewScrollY = k.sy;
    dialog_.Mouse(kMouseMove, kLeft + k.px, kTop + k.py);
    EXPECT_EQ(dialog_.Text(m::kMouseX), k.x) << k.zoom << " " << k.px;
    EXPECT_EQ(dialog_.Text(m::kMouseY), k.y) << k.zoom << " " << k.py;
  }
}

struct Drag {
  int kind, x, y;  // preview pixels
};

TEST_F(EditingTest, BoxDragsInClientPixels) {
  struct Case {
    const char* name;
    int editCheck;
    std::vector<Drag> drags;
    Kvt4Box box;  // the edited box afterwards
  };
  // Corners are ordered separately for x and y: the attack drag from 10,20 to 5,30 swaps only x
  // and gives 5,20,10,30. A drag of zero height, 40 to 40, clears the box to zeros. Once the
  // pointer has left the preview the second corner becomes -1,-1, and a release out there keeps it
  // so, neither ordered nor cleared.
  const std::vector<Case> cases = {
      {"right to left is ordered", m::kEditBoxes,
       {{kMouseMove, 300, 200}, {kMouseLeftDown, 300, 200}, {kMouseMove, 100, 50}, {kMouseLeftUp, 100, 50}},
       {100, 50, 300, 200}},
      {"no area is cleared", m::kEditBoxes,
       {{kMouseMove, 30, 40}, {kMouseLeftDown, 30, 40}, {kMouseMove, 60, 40}, {kMouseLeftUp, 60, 40}},
       {0, 0, 0, 0}},
      {"released outside", m::kEditBoxes,
       {{kMouseMove, 300, 200}, {kMouseLeftDown, 300, 200}, {kMouseMove, 100, 50}, {kMouseMove, 700, 50},
        {kMouseLeftUp, 700, 50}},
       {300, 200, -1, -1}},
      {"attack box", m::kEditAttackBoxes,
       {{kMouseMove, 10, 20}, {kMouseLeftDown, 10, 20}, {kMouseMove, 5, 30}, {kMouseLeftUp, 5, 30}},
       {5, 20, 10, 30}},
  };
  for (const Case& k : cases) {
    MakePattern(0, 2);
    store_->selectedBox = 3;
    store_->selectedAttackBox = 2;
    Show(0, 1);
    state_->previewScrollX = state_->previewScrollY = 0;
    // The two slots get different fillers, so a drag that writes to the wrong one can be
    // recognised.
    store_->patterns[0].boxes[1][3] = {9, 9, 9, 9};
    store_->patterns[0].boxes[1][42] = {8, 8, 8, 8};
    // The dialog is shared by all cases, so the tick of the previous case has to go before the new
    // one is set.
    dialog_.SetChecked(m::kEditBoxes, false);
    dialog_.SetChecked(m::kEditAttackBoxes, false);
    dialog_.SetChecked(k.editCheck, true);
    for (const Drag& d : k.drags) dialog_.Mouse(d.kind, kLeft + d.x, kTop + d.y);
    // The selected attack box counts from slot 40, so attack box 2 is slot 42; the selected box 3
    // is slot 3 itself.
    const int slot = k.editCheck == m::kEditBoxes ? 3 : 42;
    const int other = k.editCheck == m::kEditBoxes ? 42 : 3;
    const Kvt4Box& b = store_->patterns[0].boxes[1][slot];
    EXPECT_EQ(std::memcmp(&b, &k.box, sizeof b), 0)
        << k.name << ": " << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2;
    // The expected filler is 9 when the other slot is 3 and 8 when it is 42.
    EXPECT_EQ(store_->patterns[0].boxes[1][other].x1, 8 + (other == 3)) << k.name << ": the other box";
    EXPECT_EQ(dialog_.Text(k.editCheck == m::kEditBoxes ? m::kBoxCorners[2] : m::kAttackBoxCorners[2]),
              std::to_string(k.box.x2))
        << k.name;
    EXPECT_EQ(state_->dragMode, 0) << k.name;
  }
}

TEST_F(EditingTest, WithoutEditingAndReferenceModeZeroADragDoesNothing) {
  MakePattern(0, 1);
  Show(0, 0);
  auto before = Saved(0);
  // A copy, not a reference, so it still holds the position from before the drag.
  const ReferenceFrame ref = state_->reference;
  for (const Drag& d : {Drag{kMouseMove, 50, 50}, Drag{kMouseLeftDown, 50, 50}, Drag{kMouseMove, 90, 80},
                        Drag{kMouseLeftUp, 90, 80}}) {
    dialog_.Mouse(d.kind, kLeft + d.x, kTop + d.y);
  }
  EXPECT_TRUE(Same(*before, store_->patterns[0]));
  EXPECT_EQ(state_->reference.originX, ref.originX);
  EXPECT_EQ(state_->reference.originY, ref.originY);
}

TEST_F(EditingTest, ReferenceFollowsPixelForPixelAndRightDragScrollsTwice) {
  MakePattern(0, 1);
  Show(0, 0);
  state_->previewZoom = 2.0f;
  state_->reference.mode = 1;
  for (const Drag& d : {Drag{kMouseMove, 50, 50}, Drag{kMouseLeftDown, 50, 50}, Drag{kMouseMove, 60, 55},
                        Drag{kMouseMove, 57, 70}}) {
    dialog_.Mouse(d.kind, kLeft + d.x, kTop + d.y);
  }
  // The origin starts at 128,224 and moves by the pointer's net travel: 57 - 50 = 7 and 70 - 50 =
  // 20. The zoom of 2 plays no part, and the turn back from 60 to 57 is followed as well.
  EXPECT_EQ(state_->reference.originX, 128 + 7);
  EXPECT_EQ(state_->reference.originY, 224 + 20);
  EXPECT_EQ(dialog_.Text(m::kReferencePosition), "X:135 Y:244 0");
  dialog_.Mouse(kMouseLeftUp, kLeft + 57, kTop + 70);
  EXPECT_EQ(state_->dragMode, 0);

  state_->previewScrollX = 10;
  state_->previewScrollY = 20;
  for (const Drag& d : {Drag{kMouseMove, 100, 100}, Drag{kMouseRightDown, 100, 100}, Drag{kMouseMove, 103, 95},
                        Drag{kMouseRightUp, 103, 95}, Drag{kMouseMove, 200, 200}}) {
    dialog_.Mouse(d.kind, kLeft + d.x, kTop + d.y);
  }
  // A pointer travel of 3 and -5 scrolls by 6 and -10. The move to 200,200 comes after the button
  // is up and must add nothing.
  EXPECT_EQ(state_->previewScrollX, 10 + 6);
  EXPECT_EQ(state_->previewScrollY, 20 - 10);
  // A button outside the preview ends the drags.
  dialog_.Mouse(kMouseRightDown, kLeft + 10, kTop + 10);
  dialog_.Mouse(kMouseLeftDown, kLeft + 700, kTop + 10);
  EXPECT_FALSE(state_->scrollDrag);
}

TEST_F(EditingTest, SpinControls) {
  struct Case {
    int id, position;
    int32_t before, after;
  };
  // Position 0 steps up and position 1 steps down. Values wrap at the ends of their range: offsets
  // as signed 16-bit numbers, so -32768 steps down to 32767, the wait as an unsigned one, so 0
  // steps down to 65535, and the background index within 0 to 9.
  for (const Case& k : {Case{m::kSpinOffsetX, 0, 5, 6}, Case{m::kSpinOffsetX, 1, 5, 4},
                        Case{m::kSpinOffsetY, 0, -32768, -32767}, Case{m::kSpinOffsetY, 1, -32768, 32767},
                        Case{m::kSpinWait, 1, 0, 65535}, Case{m::kSpinWait, 0, 65535, 0},
                        Case{m::kSpinBackground, 1, 0, 9}, Case{m::kSpinBackground, 0, 9, 0},
                        Case{m::kSpinBackground, 0, 3, 4}}) {
    Kvt4Pattern& p = MakePattern(0, 2);
    Show(0, 1);
    Kvt4Anim& a = p.anims[1];
    if (k.id == m::kSpinBackground) {
      // The background index has no field to type into, so its starting value goes straight into
      // the state.
      state_->backgroundColourIndex = k.before;
    } else {
      // Typed into the field: the spin takes the value on screen.
      dialog_.SetText(k.id == m::kSpinOffsetX ? m::kOffsetX : k.id == m::kSpinOffsetY ? m::kOffsetY : m::kWait,
                      std::to_string(k.before));
    }
    dialog_.Spin(k.id, k.position);
    int32_t now = k.id == m::kSpinOffsetX   ? a.offsetX
                  : k.id == m::kSpinOffsetY ? a.offsetY
                  : k.id == m::kSpinWait    ? a.wait
                                            : state_->backgroundColourIndex;
    EXPECT_EQ(now, k.after) << k.id << " from " << k.before << " at " << k.position;
    // The control returns to 0 after a step, because its position serves only as a direction; the
    // value itself is kept elsewhere.
    EXPECT_EQ(dialog_.Text(k.id), "0");
  }
}

// ---- Paste commands ----

TEST_F(EditingTest, PasteCommandsCopyExactlyTheirBytes) {
  // Each case pairs a command with the question it must ask and a function that applies the
  // expected change to a saved copy. Whatever that function leaves alone must stay unchanged in
  // the store too.
  struct Case {
    int id;
    const char* question;
    std::function<void(Kvt4Pattern&, int, const FrameCopyBuffer&)> expect;
  };
  const std::vector<Case> cases = {
      {m::kAllPaste, kMsgPasteAll,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) {
         p.anims[f] = b.anim;
         p.statuses[f] = b.status;
         p.conditions[f] = b.conditions;
         p.attacks[f] = b.attack;
         std::memcpy(p.boxes[f], b.boxes, sizeof b.boxes);
       }},
      {m::kKelvotPaste, kMsgPasteBoxes,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) { std::memcpy(p.boxes[f], b.boxes, sizeof b.boxes); }},
      {m::kStatusPaste, kMsgPasteStatus,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) { p.statuses[f] = b.status; }},
      {m::kFlagPaste, kMsgPasteFlags,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) {
         // The flags paste takes the whole animation record except the cell, so the target's own
         // cell is put aside and restored.
         uint16_t cell = p.anims[f].cell;
         p.anims[f] = b.anim;
         p.anims[f].cell = cell;
       }},
      {m::kEffectPaste, kMsgPasteEffects,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) {
         // Effects and conditions sit in one record but are pasted by separate commands, so each
         // copies its own array and leaves the other.
         std::memcpy(p.conditions[f].effects, b.conditions.effects, sizeof b.conditions.effects);
       }},
      {m::kIfPaste, kMsgPasteConditions,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) {
         std::memcpy(p.conditions[f].conditions, b.conditions.conditions, sizeof b.conditions.conditions);
       }},
      {m::kAttackPaste, kMsgPasteAttack,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) {
         p.attacks[f] = b.attack;
         // The attack paste drops the two bits of 0x6000, so flags of 0x6001 arrive as 0x0001. The
         // paste of everything keeps them.
         p.attacks[f].attackFlags &= ~0x6000u;
       }},
      {m::kPatPaste, kMsgPastePattern,
       [](Kvt4Pattern& p, int f, const FrameCopyBuffer& b) { p.anims[f].cell = b.anim.cell; }},
  };
  // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  Randomise(state_->frameCopy, rng);
  // Both bits are forced on in the buffer; random data might leave them clear, and the attack case
  // would then not show that they are removed.
  state_->frameCopy.attack.attackFlags |= 0x6000u;
  for (const Case& k : cases) {
    for (bool yes : {false, true}) {
      // The second pattern shows that pasting leaves the buffer intact for further use.
      for (int pattern : {4, 9}) {  // one copy pasted into two patterns
        Kvt4Pattern& p = MakePattern(pattern, 3);
        Randomise(p.anims[2], rng);
        Randomise(p.statuses[2], rng);
        Randomise(p.conditions[2], rng);
        Randomise(p.attacks[2], rng);
        Randomise(p.boxes[2], rng);
        Show(pattern, 2);
        // Taken after Show() and before the click. With No as the answer this copy is already the
        // expected result.
        auto want = Saved(pattern);
        if (yes) k.expect(*want, 2, state_->frameCopy);
        ui_.answerYes = yes;
        ui_.messages.clear();
        dialog_.Click(k.id);
        ASSERT_EQ(ui_.messages.size(), 1u) << k.id;
        EXPECT_EQ(ui_.messages[0].text, k.question) << k.id;
        EXPECT_EQ(ui_.messages[0].caption, kCaptionConfirm) << k.id;
        EXPECT_TRUE(Same(*want, store_->patterns[pattern])) << "command " << k.id << " yes " << yes;
      }
    }
  }
}

TEST_F(EditingTest, CopyTakesTheStoredFrame) {
  Kvt4Pattern& p = MakePattern(3, 2);
  p.anims[1].wait = 7;
  // Slot 41 is an attack box. The buffer takes the boxes under the same slot numbers, so it is
  // found at 41 again.
  p.boxes[1][41] = {1, 2, 3, 4};
  p.attacks[1].power = 55;
  Show(3, 1);
  dialog_.SetText(m::kOffsetX, "-9");  // typed, stored by Copy
  dialog_.Click(m::kCopy);
  EXPECT_EQ(state_->frameCopy.anim.offsetX, -9);
  EXPECT_EQ(state_->frameCopy.anim.wait, 7);
  EXPECT_EQ(state_->frameCopy.boxes[41].x2, 3);
  EXPECT_EQ(state_->frameCopy.attack.power, 55);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(EditingTest, PatternCopyAndPaste) {
  // AniCopy / APaste: the whole record.
  Kvt4Pattern& a = MakePattern(1, 4);
  a.moveClass = 3;
  a.excludeFromRelease = 1;
  Show(1, 0);
  dialog_.Click(m::kAniCopy);
  Show(2, 0);
  dialog_.Click(m::kAniPaste);
  EXPECT_TRUE(Same(store_->patterns[1], store_->patterns[2]));
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 4);
  // The star is a two-byte character, so the entry's last byte is compared with the star's second
  // byte.
  EXPECT_EQ(dialog_.Entry(m::kPatternList, 2).back(), kPatternStar[1]);

  // AniCopy2 on the last frame copies one frame; slots after it keep theirs.
  Show(1, 3);
  dialog_.Click(m::kAniCopy2);
  // The copied range runs from the current frame to the last: 4 - 3 = 1 frame, placed at slot 0 of
  // the buffer. Older data stays in the slots behind it, so the buffer's frame count decides what
  // is valid.
  EXPECT_EQ(state_->patternCopy.frameCount, 1);
  EXPECT_EQ(state_->patternCopy.anims[0].wait, 103);
  EXPECT_EQ(state_->patternCopy.anims[1].wait, 101) << "kept from AniCopy";
  EXPECT_EQ(state_->patternCopy.moveClass, 3);

  // APaste2 into an empty pattern: frames 0 to n - 1.
  Show(5, 0);
  dialog_.Click(m::kAniPaste2);
  EXPECT_EQ(store_->patterns[5].frameCount, 1);
  EXPECT_EQ(store_->patterns[5].anims[0].wait, 103);
  EXPECT_EQ(store_->patterns[5].moveClass, 0) << "the buffer's class is not applied";

  // Into a pattern with frames: inserted at the current frame.
  Show(1, 3);
  dialog_.Click(m::kAniCopy2);  // frame 3 again
  Show(1, 1);
  dialog_.Click(m::kAniPaste2);
  // Frame 103 goes in at position 1 and the old frames 1 to 3 move up by one: 100, 101, 102, 103
  // becomes 100, 103, 101, 102, 103.
  const uint16_t waits[] = {100, 103, 101, 102, 103};
  ASSERT_EQ(store_->patterns[1].frameCount, 5);
  for (int f = 0; f < 5; ++f) EXPECT_EQ(store_->patterns[1].anims[f].wait, waits[f]) << f;

  // Past 100 frames: refused, nothing changes.
  Kvt4Pattern& full = MakePattern(6, 100);
  (void)full;
  Show(6, 10);
  auto before = Saved(6);
  ui_.messages.clear();
  dialog_.Click(m::kAniPaste2);
  // The confirmation comes first and the refusal second, as the limit is reported only after Yes:
  // 100 frames plus 1 do not fit.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, kMsgPasteTooMany);
  EXPECT_EQ(ui_.messages[1].caption, kCaptionConfirm);
  EXPECT_TRUE(Same(*before, store_->patterns[6]));

  // An empty buffer changes nothing but the frame list is filled again.
  state_->patternCopy.frameCount = 0;
  Show(1, 2);
  auto kept = Saved(1);
  // The list is emptied by hand; without this its five entries would still be there and a refill
  // could not be noticed.
  dialog_.ClearEntries(m::kFrameList);
  dialog_.Click(m::kAniPaste2);
  EXPECT_TRUE(Same(*kept, store_->patterns[1]));
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 5);
}

TEST_F(EditingTest, ReferenceGetAndPasteThroughTheFirstType4Effect) {
  Kvt4Pattern& p = MakePattern(0, 1);
  Kvt4Effect* effects = p.conditions[0].effects;
  // The effects are searched in slot order, so slot 1 is used and slot 3, also of type 4, must
  // stay untouched.
  effects[1].type = 4;
  effects[1].number = -3;
  effects[1].params[0] = 150;
  effects[1].params[1] = 260;
  // One number packs two values: the thousands digit is the transform and the last two digits are
  // the frame, so 12345 gives 2 and 45. The other digits, 1 and 3, belong to neither and must
  // survive a paste.
  effects[1].params[2] = 12345;
  effects[3].type = 4;  // not the first
  effects[3].params[2] = 999;
  Show(0, 0);
  dialog_.Click(m::kReferenceGet);
  EXPECT_EQ(state_->reference.pattern, -3);
  EXPECT_EQ(state_->reference.originX, 150);
  EXPECT_EQ(state_->reference.originY, 260);
  EXPECT_EQ(state_->reference.transform, 2);
  EXPECT_EQ(state_->reference.frame, 45);
  EXPECT_EQ(dialog_.Text(m::kReferencePattern), "-3");
  EXPECT_EQ(dialog_.Selection(m::kReferenceTransformList), 2);

  // The pattern and transform are changed in the controls but the frame and origin in the state,
  // so the paste has to gather its values from both places.
  dialog_.SetText(m::kReferencePattern, "77");
  dialog_.SetSelection(m::kReferenceTransformList, 5);
  state_->reference.frame = 7;
  state_->reference.originX = -20;
  dialog_.Click(m::kReferencePaste);
  EXPECT_EQ(effects[1].number, 77);
  EXPECT_EQ(effects[1].params[0], -20);
  EXPECT_EQ(effects[1].params[2], 15307) << "thousands digit 5, frame 07, the rest kept";
  EXPECT_EQ(effects[3].params[2], 999);

  // Without a type-4 effect nothing happens.
  Kvt4Pattern& q = MakePattern(2, 1);
  Show(2, 0);
  auto before = Saved(2);
  const ReferenceFrame ref = state_->reference;
  dialog_.Click(m::kReferenceGet);
  dialog_.Click(m::kReferencePaste);
  EXPECT_TRUE(Same(*before, q));
  EXPECT_EQ(state_->reference.originX, ref.originX);
  EXPECT_EQ(state_->reference.pattern, ref.pattern);
}

// ---- Frame list ----

TEST_F(EditingTest, CutMovesTheLaterFramesAndTheirTargets) {
  Kvt4Pattern& p = MakePattern(0, 5);
  p.anims[0].animeFlag = 2;
  p.anims[0].jumpFrame = 4;
  p.anims[4].animeFlag = 2;
  p.anims[4].jumpFrame = 3;
  p.anims[3].landingJumpFrame = 2;
  p.anims[3].loopEndJumpFrame = 0;   // 0 stays
  p.anims[4].loopEndJumpFrame = 1;   // before the cut: stays
  p.anims[3].animeFlag = 0;
  p.anims[3].jumpFrame = 4;          // anime flag 0: the jump stays
  Show(0, 2);
  auto want = Saved(0);
  Kvt4Pattern& w = *want;
  // Conditions, attacks and boxes are not filled in by this test, so only these two records need
  // shifting in the expected copy.
  for (int f = 2; f < 4; ++f) {
    w.anims[f] = p.anims[f + 1];
    w.statuses[f] = p.statuses[f + 1];
  }
  // In the frames that moved, a target at or past the cut frame drops by one. Old frame 3 is now
  // frame 2 and its landing target goes from 2 to 1; old frame 4 is now frame 3 and its jump goes
  // from 3 to 2.
  w.anims[2].landingJumpFrame = 1;
  w.anims[3].jumpFrame = 2;
  w.frameCount = 4;
  std::memset(static_cast<void*>(&w.anims[4]), 0, sizeof w.anims[4]);
  std::memset(static_cast<void*>(&w.statuses[4]), 0, sizeof w.statuses[4]);  // the old last frame
  dialog_.Click(m::kCut);
  EXPECT_TRUE(Same(w, store_->patterns[0]));
  EXPECT_EQ(store_->patterns[0].anims[0].jumpFrame, 4) << "frame 0 still jumps to 4";
  EXPECT_EQ(store_->currentFrame, 2);
  EXPECT_EQ(dialog_.EntryCount(m::kFrameList), 4);
  // Cutting the last frame selects the one before.
  Show(0, 3);
  dialog_.Click(m::kCut);
  EXPECT_EQ(store_->currentFrame, 2);
  EXPECT_EQ(store_->patterns[0].frameCount, 3);
  // An empty pattern: nothing.
  Show(8, 0);
  dialog_.Click(m::kCut);
  EXPECT_EQ(store_->patterns[8].frameCount, 0);
}

// Plays the cell-select dialog: types a number, sets a count and an action, OK.
std::function<void(ControlTable&)> Choose(int number, int count, int action) {
  // Captures the three values by copy, since the script runs later, when the dialog opens.
  return [=](ControlTable& sub) {
    // Typing makes the dialog pick the matching list entry; the count below can simply be set, as
    // it is read on OK.
    sub.Type(c::kNumber, std::to_string(number));
    sub.SetText(c::kCount, std::to_string(count));
    const int radio = action == kCellAdd ? c::kAdd : action == kCellInsert ? c::kInsert : c::kChange;
    // The dialog opens with Add ticked, so that tick is removed first; otherwise two of the three
    // choices would be on together.
    sub.SetChecked(c::kAdd, false);
    sub.SetChecked(radio, true);
    sub.Click(radio);
    sub.Click(kIdOk);
  };
}

TEST_F(EditingTest, AddWritesAfterTheLastFrameAndMissingCellsAreOverwritten) {
  MakePattern(0, 2);
  Show(0, 0);
  OnCellSelect(Choose(4, 3, kCellAdd));  // sprite-cut slots 4 (none), 5, 6 (none)
  dialog_.Click(m::kCg);
  const Kvt4Pattern& p = store_->patterns[0];
  // A cell goes into the slot after the last counted frame, and the count rises only if its
  // graphics exist. Slot 4 lands in frame 2 uncounted, slot 5 overwrites it and counts, and slot 6
  // lands in frame 3 uncounted.
  EXPECT_EQ(p.frameCount, 3);
  EXPECT_EQ(p.anims[2].cell, 10005);
  EXPECT_EQ(p.anims[3].cell, 10006) << "written but not counted";
  // Parts sets 11 (none), 12.
  OnCellSelect(Choose(11, 2, kCellAdd));
  dialog_.Click(m::kParts);
  EXPECT_EQ(p.frameCount, 4);
  // Parts cells hold the bare set number, without the 10000 of sprite-cut cells. Set 11 was
  // written here first and, having no graphics, was overwritten by set 12.
  EXPECT_EQ(p.anims[3].cell, 12);
  EXPECT_EQ(dialog_.Entry(m::kFrameList, 3), "003: Arm");
  // A pattern stops at 100 frames.
  MakePattern(1, 99);
  Show(1, 0);
  OnCellSelect(Choose(5, 3, kCellAdd));
  dialog_.Click(m::kCg);
  EXPECT_EQ(store_->patterns[1].frameCount, 100);
}

TEST_F(EditingTest, InsertMovesFramesAndSpriteCutTargets) {
  struct Case {
    bool cg;
    int at;
  };
  for (const Case& k : {Case{true, 1}, Case{true, 0}, Case{false, 1}}) {
    Kvt4Pattern& p = MakePattern(0, 4);
    for (int f = 0; f < 4; ++f) {
      // Jump targets rise and landing targets fall with the frame number, so there are targets
      // both before and after the insertion point.
      p.anims[f].jumpFrame = static_cast<uint8_t>(f);
      p.anims[f].landingJumpFrame = static_cast<uint8_t>(3 - f);
      p.anims[f].loopEndJumpFrame = 2;
      p.statuses[f].velX = static_cast<int16_t>(f + 1);
    }
    p.anims[2].animeFlag = 0;  // its jump stays
    Show(0, k.at);
    auto old = Saved(0);
    auto want = Saved(0);
    Kvt4Pattern& w = *want;
    // Frames from the insertion point on move up by three, with all five of their records. For a
    // start at 1, frames 1 to 3 become 4 to 6.
    for (int f = 3; f >= k.at; --f) {
      w.anims[f + 3] = old->anims[f];
      w.statuses[f + 3] = old->statuses[f];
      w.conditions[f + 3] = old->conditions[f];
      w.attacks[f + 3] = old->attacks[f];
      std::memcpy(w.boxes[f + 3], old->boxes[f], sizeof w.boxes[0]);
    }
    for (int i = 0; i < 3; ++i) {
      const int f = k.at + i;
      std::memset(static_cast<void*>(&w.anims[f]), 0, sizeof w.anims[f]);
      std::memset(static_cast<void*>(&w.statuses[f]), 0, sizeof w.statuses[f]);
      std::memset(static_cast<void*>(&w.conditions[f]), 0, sizeof w.conditions[f]);
      std::memset(static_cast<void*>(&w.attacks[f]), 0, sizeof w.attacks[f]);
      std::memset(static_cast<void*>(w.boxes[f]), 0, sizeof w.boxes[f]);
      // The new frames are blank except for their cells, numbered on from the chosen one. Unlike
      // Add, Insert counts cells without graphics as well: slots 1 and 2 have none, yet 4 + 3 = 7
      // frames result.
      w.anims[f].cell = static_cast<uint16_t>(k.cg ? 10000 + i : i);
    }
    w.frameCount = 7;
    if (k.cg) {
      // Only a sprite-cut insertion adjusts targets, and it does so in all seven frames, not just
      // the moved ones. Inserting at 1, old frame 2 has a landing target of 1, which becomes 4,
      // while the 0 of old frame 3 stays. A jump under anime flag 0 is left as it is.
      for (int f = 0; f < 7; ++f) {
        Kvt4Anim& a = w.anims[f];
        if (a.landingJumpFrame >= k.at) a.landingJumpFrame += 3;
        if (a.jumpFrame >= k.at && a.animeFlag != 0) a.jumpFrame += 3;
        if (a.loopEndJumpFrame >= k.at) a.loopEndJumpFrame += 3;
      }
    }
    OnCellSelect(Choose(0, 3, kCellInsert));
    dialog_.Click(k.cg ? m::kCg : m::kParts);
    EXPECT_TRUE(Same(w, store_->patterns[0])) << "cg " << k.cg << " at " << k.at;
    EXPECT_EQ(store_->currentFrame, k.at);
    if (k.cg && k.at == 0) {
      EXPECT_EQ(store_->patterns[0].anims[0].landingJumpFrame, 3) << "a landing target of 0 moves too";
    }
  }
}

TEST_F(EditingTest, InsertThatDoesNotFitAndChange) {
  MakePattern(0, 98);
  Show(0, 5);
  auto before = Saved(0);
  // 98 + 3 = 101 is over the limit, and the insertion is refused as a whole; Add would fill up to
  // 100 and stop.
  OnCellSelect(Choose(0, 3, kCellInsert));
  dialog_.Click(m::kCg);
  EXPECT_TRUE(Same(*before, store_->patterns[0]));
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages.back().text, kMsgPasteTooMany);
  // Change: frames from the current one, within the frame count, cells only.
  Kvt4Pattern& p = MakePattern(2, 4);
  Show(2, 2);
  auto want = Saved(2);
  want->anims[2].cell = 10;
  want->anims[3].cell = 11;
  // Five cells are asked for, but only frames 2 and 3 lie within the four-frame pattern. Sets 10
  // and 11 have no graphics and are written all the same.
  OnCellSelect(Choose(10, 5, kCellChange));
  dialog_.Click(m::kParts);
  EXPECT_TRUE(Same(*want, p));
  // Cells past set 999 are not written.
  Show(2, 0);
  OnCellSelect(Choose(998, 4, kCellChange));
  dialog_.Click(m::kParts);
  // The range 998 to 1001 ends early: 998 and 999 are written, and frame 2 keeps the 10 from the
  // previous change.
  EXPECT_EQ(p.anims[0].cell, 998);
  EXPECT_EQ(p.anims[1].cell, 999);
  EXPECT_EQ(p.anims[2].cell, 10);
  // Insert without a selected frame adds.
  Show(2, 1);
  // The store still names frame 1 as current, so the fallback to adding depends on the list's
  // selection.
  dialog_.SetSelection(m::kFrameList, -1);
  OnCellSelect(Choose(12, 1, kCellInsert));
  dialog_.Click(m::kParts);
  EXPECT_EQ(p.frameCount, 5);
  EXPECT_EQ(p.anims[4].cell, 12);
  EXPECT_EQ(p.anims[1].cell, 999) << "nothing moved";
  // Cancel chooses nothing.
  auto kept = Saved(2);
  OnCellSelect([](ControlTable& sub) { sub.Click(kIdCancel); });
  dialog_.Click(m::kParts);
  EXPECT_TRUE(Same(*kept, p));
}

TEST_F(EditingTest, CellsWithoutTheirGraphicsAreRefused) {
  store_->cgImage.Release();
  MakePattern(0, 1);
  Show(0, 0);
  bool opened = false;
  // The refusal has to come before the dialog opens, so this handler must not run.
  dialog_.onModal = [&](int, ControlTable&) { opened = true; };
  dialog_.Click(m::kCg);
  EXPECT_FALSE(opened);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgNoGraphics);
  EXPECT_EQ(ui_.messages[0].caption, kCaptionError);
}

// ---- The small dialogs ----

TEST_F(EditingTest, CellSelectDialog) {
  CellSelection sel;
  // Source 1 lists the sprite-cut slots; the default, used for the second selection below, lists
  // the parts sets.
  sel.source = 1;
  ControlTable t;
  CellSelectDialog dialog(*store_, sel);
  t.Open(dialog);
  // Slots without graphics are listed too, so an entry's index is its slot number.
  ASSERT_EQ(t.EntryCount(c::kList), 3000);
  EXPECT_EQ(t.Entry(c::kList, 5), "0005: kick.png");
  EXPECT_EQ(t.Entry(c::kList, 4), "0004: None");
  EXPECT_EQ(t.Text(c::kPageInfo), "1 Page / 2 Chara");
  EXPECT_EQ(t.Text(c::kCount), "1");
  EXPECT_TRUE(t.Checked(c::kAdd));
  // 3005 lies past the 3,000 slots and selects slot 5, whereas the parts list further down answers
  // 1500 with no choice.
  t.Type(c::kNumber, "3005");
  EXPECT_EQ(t.Selection(c::kList), 5);
  EXPECT_EQ(sel.chosen, 5);
  EXPECT_EQ(t.Text(c::kPreviewInfo), "----------------");
  struct Count {
    const char* typed;
    int count;
  };
  // The count is held within 1 to 99, and text that is not a number gives 1. The same open table
  // is used for all the cases, with OK clicked once for each.
  for (const Count& k : {Count{"0", 1}, Count{"-5", 1}, Count{"100", 99}, Count{"50", 50}, Count{"x", 1}}) {
    t.SetText(c::kCount, k.typed);
    t.Click(kIdOk);
    EXPECT_EQ(sel.count, k.count) << k.typed;
  }
  // Parts sets list 1,000 entries; a number beyond them chooses none.
  CellSelection parts;
  ControlTable u;
  CellSelectDialog partsDialog(*store_, parts);
  u.Open(partsDialog);
  EXPECT_EQ(u.Entry(c::kList, 12), "012: Arm");
  u.Type(c::kNumber, "1500");
  EXPECT_EQ(parts.chosen, kCellChoiceNone);
  u.Click(kIdOk);
  EXPECT_EQ(parts.chosen, kCellChoiceNone);
  // A double-click chooses and closes.
  u.DoubleClick(c::kList, 12);
  EXPECT_EQ(parts.chosen, 12);
  EXPECT_TRUE(u.ended());
}

TEST_F(EditingTest, CellSelectWithoutGraphicsAndClear) {
  store_->cgImage.Release();
  CellSelection sel;
  sel.source = 1;
  ControlTable t;
  CellSelectDialog dialog(*store_, sel);
  t.Open(dialog);
  EXPECT_EQ(t.EntryCount(c::kList), 0);
  t.Click(kIdOk);
  EXPECT_EQ(sel.chosen, kCellChoiceNone);
  // Clear with Yes: the parts file goes, the frames keep their cells.
  MakePattern(0, 1).anims[0].cell = 12;
  CellSelection parts;
  ControlTable u;
  CellSelectDialog partsDialog(*store_, parts);
  u.Open(partsDialog);
  u.Click(c::kClear);
  EXPECT_EQ(ui_.messages.back().text, kMsgClearGraphics);
  EXPECT_FALSE(store_->partsImage.loaded());
  EXPECT_EQ(parts.chosen, kCellChoiceNone);
  // Clear ends the dialog with result 1 although no cell is chosen, so the result alone does not
  // say whether there is a cell to use.
  EXPECT_EQ(u.result(), 1);
  EXPECT_EQ(store_->patterns[0].anims[0].cell, 12);
  // The list has to be filled again to show the effect: cell 12 is still stored, but its name went
  // with the parts file.
  Show(0, 0);
  EXPECT_EQ(dialog_.Entry(m::kFrameList, 0), "000: ");
}

TEST(FlagEditorTest, TicksShowTheValue) {
  struct Case {
    int radio;
    const char* shown;
  };
  for (const Case& k : {Case{flag109::kHex, "0x80000001"}, Case{flag109::kBinary, "2147483649"},
                        Case{flag109::kDecimal, "2147483649"}}) {
    FlagEditorDialog dialog;
    ControlTable t;
    t.Open(dialog);
    EXPECT_EQ(t.Text(flag109::kValue), "0");
    EXPECT_EQ(t.timers.at(flag109::kTimer), 200);
    // Bits 0 and 31 together are 1 + 2147483648 = 2147483649, or 0x80000001. The top bit shows
    // that the value is treated as unsigned.
    t.Toggle(flag109::kFirstBit + 0);
    t.Toggle(flag109::kFirstBit + 31);
    CheckRadioButton(t, flag109::kDecimal, flag109::kBinary, k.radio);
    t.Click(k.radio);
    // Runs the dialog's timer by hand, so the shown value can be read without waiting.
    t.FireTimers();
    EXPECT_EQ(t.Text(flag109::kValue), k.shown);
    t.Click(kIdCancel);
    EXPECT_TRUE(t.ended());
    EXPECT_EQ(t.result(), 0);
    // A closed dialog must leave no timer behind.
    EXPECT_TRUE(t.timers.empty());
  }
}

TEST_F(EditingTest, NameEditDialog) {
  store_->currentPattern = 22;
  SetPatternName(*store_, 22, "old");
  dialog_.onModal = [](int resource, ControlTable& sub) {
    ASSERT_EQ(resource, kNameEditDialogResource);
    EXPECT_EQ(sub.Text(name112::kName), "old");
    // Default empties the field only; the stored name changes with the OK that follows.
    sub.Click(name112::kDefault);
    EXPECT_EQ(sub.Text(name112::kName), "");
    sub.Click(kIdOk);
  };
  dialog_.Click(m::kNameEdit);
  EXPECT_STREQ(store_->patternNames[22], "");
  EXPECT_EQ(dialog_.Entry(m::kPatternList, 22), "022 : ");
  // 62 bytes are cut to 61; a two-byte character is never halved.
  struct Case {
    std::string typed;
    size_t kept;
  };
  // The limit is 61 bytes. 60 letters and a two-byte character make 62, and cutting at 61 would
  // split the character, so it goes entirely and 60 remain. 59 letters and the same character make
  // exactly 61 and fit.
  for (const Case& k : {Case{std::string(62, 'a'), 61}, Case{std::string(60, 'a') + "\x97\xa7", 60},
                        Case{std::string(59, 'a') + "\x97\xa7", 61}}) {
    // Capturing by reference works here because the handler runs inside the click of the same
    // round, while k still exists.
    dialog_.onModal = [&](int, ControlTable& sub) {
      sub.SetText(name112::kName, k.typed);
      sub.Click(kIdOk);
    };
    dialog_.Click(m::kNameEdit);
    EXPECT_EQ(std::strlen(store_->patternNames[22]), k.kept);
    EXPECT_EQ(dialog_.Entry(m::kPatternList, 22), "022 : " + k.typed.substr(0, k.kept));
  }
  // Cancel keeps the name.
  dialog_.onModal = [](int, ControlTable& sub) {
    sub.SetText(name112::kName, "zzz");
    sub.Click(kIdCancel);
  };
  dialog_.Click(m::kNameEdit);
  // The last case above left 61 bytes, so an accepted "zzz" would show up as a length of 3.
  EXPECT_EQ(std::strlen(store_->patternNames[22]), 61u);
}

}  // namespace
}  // namespace editortest
