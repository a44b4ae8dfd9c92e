/*
 * Applies one dialog command to many frames of the character store at once. The command handler
 * reads the controls, picks the field to change and passes a small writer function to a shared
 * walk over the frame slots. Fading values go through a ramp built on the same walk, and pastes
 * copy from the frame copy buffer. Changes land in the store straight away, so closing the dialog
 * either way keeps them.
 */
#include "editor/BulkEdit.h"

#include <cstdint>
#include <cstring>
#include <functional>

#include "editor/ControlIds.h"
#include "editor/EditorTexts.h"
#include "editor/EditorUi.h"

namespace editor {

using namespace bulk110;

namespace {

template <size_t N>
void FillAndSelectFirst(DialogControls& d, int id, const char* const (&entries)[N]) {
  d.ClearEntries(id);
  for (const char* e : entries) d.AddEntry(id, e);
  d.SetSelection(id, 0);
}

// The frame slots a "GO" writes, in order: patterns ascending, slots ascending,
// always up to slot 99 (also beyond a pattern's frame count).
void ForEachSlot(CharacterStore& s, bool allPatterns, const std::function<void(Kvt4Pattern&, int)>& fn) {
  // With pattern 12 and frame 95 current, the walk visits slots 95 to 99 of pattern 12 only. With
  // all patterns chosen the current frame is ignored and each pattern starts at slot 0.
  const int firstPattern = allPatterns ? 0 : s.currentPattern;
  const int lastPattern = allPatterns ? kPatternCount - 1 : s.currentPattern;
  for (int p = firstPattern; p <= lastPattern; ++p) {
    for (int f = allPatterns ? 0 : s.currentFrame; f < kMaxFrames; ++f) fn(s.patterns[p], f);
  }
}

// A fading ramp: each slot gets v while v >= 0, v falling by `decay` a slot and
// running on across patterns. 64-bit steps never overflow over 25,600 slots.
void Ramp(CharacterStore& s, bool all, int32_t start, int32_t decay,
          const std::function<void(Kvt4Pattern&, int, int64_t)>& write) {
  // A start of 255 with a decay of 100 writes 255, 155 and 55; the next value, -45, ends the
  // writing, and the slots after it keep what they had. A decay of 0 writes the start value
  // everywhere, and a negative start writes nothing.
  int64_t v = start;
  ForEachSlot(s, all, [&](Kvt4Pattern& p, int f) {
    if (v < 0) return;
    write(p, f, v);
    v -= decay;
  });
}

}  // namespace

void BulkEditDialog::OnInit(DialogControls& d) {
  // The position in a list is the value later written into the frame, so the order of these name
  // tables must match the stored values.
  FillAndSelectFirst(d, kStanceList, kStanceNames);
  FillAndSelectFirst(d, kHurtStateList, kHurtBoxStateNames);
  FillAndSelectFirst(d, kAnimeFlagList, kAnimeFlagNames);
  FillAndSelectFirst(d, kBlendList, kBlendNames);
  FillAndSelectFirst(d, kPriorityList, kPriorityNames);
  FillAndSelectFirst(d, kTransformList, kDisplayTransformNames);
  for (int id : {kOffsetXPlus, kOffsetYPlus, kWaitPlus, kLandingJump, kBlendDepth, kBlendDecay, kZoomX,
                 kZoomXDecay, kZoomY, kZoomYDecay, kRotation}) {
    SetDialogInt(d, id, 0, true);
  }
  d.SetChecked(kAllPatterns, false);
}

void BulkEditDialog::OnCommand(DialogControls& d, int id, int) {
  CharacterStore& s = store_;
  // Read afresh for each command, so the range follows the check box as it stands when the button
  // is pressed.
  const bool all = d.Checked(kAllPatterns);
  auto number = [&](int edit) { return GetDialogInt(d, edit, true); };
  auto each = [&](const std::function<void(Kvt4Pattern&, int)>& fn) { ForEachSlot(s, all, fn); };
  // A list's choice; nothing is written without one.
  auto withChoice = [&](int list, const std::function<void(Kvt4Pattern&, int, uint8_t)>& fn) {
    const int sel = d.Selection(list);
    if (sel < 0) return;
    each([&](Kvt4Pattern& p, int f) { fn(p, f, static_cast<uint8_t>(sel)); });
  };
  const FrameCopyBuffer& copy = state_.frameCopy;
  // Slots are overwritten whether or not the buffer holds a box there, so an empty slot in the
  // buffer clears the one in the frame. The range is the same in source and target, and nothing is
  // written unless the question is answered with yes.
  auto paste = [&](int first, int count) {
    if (!AskYesNo(d.Window(), kMsgPasteBoxes)) return;
    each([&](Kvt4Pattern& p, int f) {
      std::memcpy(&p.boxes[f][first], &copy.boxes[first], sizeof(Kvt4Box) * count);
    });
  };

  switch (id) {
    case kGoOffsets: {
      const int32_t dx = number(kOffsetXPlus), dy = number(kOffsetYPlus), dw = number(kWaitPlus);
      each([&](Kvt4Pattern& p, int f) {
        Kvt4Anim& a = p.anims[f];
        // The sums are made on unsigned 16-bit values, so they wrap instead of overflowing a
        // signed type: 32767 plus 1 becomes -32768. Negative input subtracts in the same way: a
        // wait of 10 with -3 adds 65533 and wraps to 7.
        a.offsetX = static_cast<int16_t>(static_cast<uint16_t>(a.offsetX) + static_cast<uint16_t>(dx));
        a.offsetY = static_cast<int16_t>(static_cast<uint16_t>(a.offsetY) + static_cast<uint16_t>(dy));
        a.wait = static_cast<uint16_t>(a.wait + static_cast<uint16_t>(dw));
      });
      break;
    }
    case kGoStance:
      withChoice(kStanceList, [](Kvt4Pattern& p, int f, uint8_t v) { p.statuses[f].stance = v; });
      break;
    case kGoHurtState:
      withChoice(kHurtStateList, [](Kvt4Pattern& p, int f, uint8_t v) {
        uint32_t& flags = p.statuses[f].actionFlags;
        // Only the four bits at the shift are replaced; the other action flags in the word stay.
        flags = (flags & ~(0xFu << kActionHurtStateShift)) | (uint32_t{v & 0xFu} << kActionHurtStateShift);
      });
      break;
    case kGoAnimeFlag:
      withChoice(kAnimeFlagList, [](Kvt4Pattern& p, int f, uint8_t v) { p.anims[f].animeFlag = v; });
      break;
    case kGoLandingJump: {
      const uint8_t v = static_cast<uint8_t>(number(kLandingJump));
      each([&](Kvt4Pattern& p, int f) { p.anims[f].landingJumpFrame = v; });
      break;
    }
    case kGoBlend: {
      const int sel = d.Selection(kBlendList);
      if (sel < 0) break;
      // Mode and depth are written together, so slots the ramp does not reach keep both. A depth
      // of 255 with a decay of 50 changes six slots: 255, 205, 155, 105, 55 and 5.
      Ramp(s, all, number(kBlendDepth), number(kBlendDecay), [&](Kvt4Pattern& p, int f, int64_t v) {
        p.anims[f].blend = static_cast<uint8_t>(sel);
        p.anims[f].blendDepth = static_cast<uint8_t>(v);
      });
      break;
    }
    case kGoPriority:
      withChoice(kPriorityList, [](Kvt4Pattern& p, int f, uint8_t v) { p.anims[f].priority = v; });
      break;
    case kGoTransform: {
      // The angle goes in only along with a transform; with no list choice neither is written.
      const int16_t angle = static_cast<int16_t>(number(kRotation));
      withChoice(kTransformList, [&](Kvt4Pattern& p, int f, uint8_t v) {
        p.anims[f].transform = v;
        p.anims[f].rotation = angle;
      });
      break;
    }
    case kGoZoomX:
      Ramp(s, all, number(kZoomX), number(kZoomXDecay),
           [](Kvt4Pattern& p, int f, int64_t v) { p.anims[f].zoomX = static_cast<uint16_t>(v); });
      break;
    case kGoZoomY:
      Ramp(s, all, number(kZoomY), number(kZoomYDecay),
           [](Kvt4Pattern& p, int f, int64_t v) { p.anims[f].zoomY = static_cast<uint16_t>(v); });
      break;
    case kGoInterpolate: {
      // An unchecked box writes 0, so the same button also clears the field.
      const uint8_t v = d.Checked(kInterpolate) ? 1 : 0;
      each([&](Kvt4Pattern& p, int f) { p.anims[f].interpolate = v; });
      break;
    }
    case kGoCanAct: {
      const uint8_t v = d.Checked(kCanAct) ? 1 : 0;
      each([&](Kvt4Pattern& p, int f) { p.statuses[f].canAct = v; });
      break;
    }
    case kPasteBoxes:
      paste(0, kBoxSlots);
      break;
    case kPasteOverlapBox:
      paste(kOverlapBoxSlot, 1);
      break;
    case kPasteHurtBoxes:
      paste(kFirstHurtBoxSlot, kHurtBoxCount);
      break;
    case kPasteAttackBoxes:
      paste(kFirstAttackBoxSlot, kAttackBoxCount);
      break;
    case kPasteConditions:
      if (!AskYesNo(d.Window(), kMsgPasteBoxes)) break;
      each([&](Kvt4Pattern& p, int f) {
        // Copies the condition array alone; the effects kept beside it in the same structure are
        // left as they are.
        std::memcpy(p.conditions[f].conditions, copy.conditions.conditions, sizeof copy.conditions.conditions);
      });
      break;
    case kPatternDefaults:
      // Works on whole patterns, so the current frame plays no part here.
      if (all) {
        ApplyAllPatternDefaults(s.patterns);
      } else {
        ApplyPatternDefaults(s.patterns, s.currentPattern);
      }
      break;
    case kMoveInfoDefaults:
      // Runs over every pattern even when the all-patterns box is not checked.
      for (int p = 0; p < kPatternCount; ++p) ApplyMoveInfoDefaults(s.patterns, p);
      break;
    case kIdOk:
      d.EndDialog(1);
      break;
    case kIdCancel:
      d.EndDialog(0);
      break;
    default:
      break;
  }
}

}  // namespace editor
