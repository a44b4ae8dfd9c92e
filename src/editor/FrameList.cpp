// The main dialog's frame list commands: cells chosen for new or existing
// frames, a frame cut, frames, parts of frames and whole patterns copied and
// pasted through the editor's two copy buffers, and the reference frame moved
// between the view and a frame's effect list.
#include <cstring>
#include <utility>

#include "editor/ControlIds.h"
#include "editor/EditorCommands.h"
#include "editor/EditorTexts.h"
#include "editor/EditorUi.h"
#include "editor/FileUtil.h"
#include "editor/FrameFields.h"
#include "editor/SmallDialogs.h"

namespace editor {
namespace {

using namespace main101;

// The five records of one frame.
void CopyFrame(Kvt4Pattern& to, int t, const Kvt4Pattern& from, int f) {
  // Both patterns may be the same one, and frameCount is left to the caller. The boxes are an
  // array per frame, so they need memcpy instead of an assignment.
  to.anims[t] = from.anims[f];
  to.statuses[t] = from.statuses[f];
  to.conditions[t] = from.conditions[f];
  to.attacks[t] = from.attacks[f];
  std::memcpy(to.boxes[t], from.boxes[f], sizeof to.boxes[t]);
}

// The slot keeps its place and frameCount is not touched. A zeroed frame names cell 0, a parts
// set, until another cell is written.
void ClearFrame(Kvt4Pattern& p, int f) {
  std::memset(static_cast<void*>(&p.anims[f]), 0, sizeof p.anims[f]);
  std::memset(static_cast<void*>(&p.statuses[f]), 0, sizeof p.statuses[f]);
  std::memset(static_cast<void*>(&p.conditions[f]), 0, sizeof p.conditions[f]);
  std::memset(static_cast<void*>(&p.attacks[f]), 0, sizeof p.attacks[f]);
  std::memset(static_cast<void*>(p.boxes[f]), 0, sizeof p.boxes[f]);
}

// Frames `first` to count - 1 move `by` places up (from the last down).
void MoveFramesUp(Kvt4Pattern& p, int first, int by) {
  // Copying from the top keeps a frame from being overwritten before it has moved: with 5 frames,
  // first 2 and by 3, frames 4, 3, 2 go to 7, 6, 5. The caller must have checked that the result
  // fits in kMaxFrames, and must fill the vacated slots and raise frameCount.
  for (int f = p.frameCount - 1; f >= first; --f) CopyFrame(p, f + by, p, f);
}

void Reselect(DialogControls& d, const CharacterStore& s) {
  d.SetSelection(kPatternList, s.currentPattern);
  d.SetSelection(kFrameList, s.currentFrame);
}

bool CellExists(CharacterStore& s, bool cg, int n) {
  return cg ? GetCgImageHead(s.cgImage, n) != nullptr : GetPartsSetName(s.partsImage, n) != nullptr;
}

void TooMany(DialogControls& d) {
  Ui().ShowMessage(d.Window(), kMsgPasteTooMany, kCaptionConfirm, MessageButtons::kOk);
}

// Runs the cell-select dialog and turns its choice into frames: added at the end, inserted before
// the selected one, or written over existing frames. The lists are refilled at the end because the
// frame count and the cell names in them may have changed.
void ChooseCells(DialogControls& d, CharacterStore& s, EditorState& st, bool cg) {
  if (!(cg ? s.cgImage.loaded() : s.partsImage.loaded())) {
    ShowError(d.Window(), kMsgNoGraphics);
    return;
  }
  int p = d.Selection(kFrameList);
  CellSelection choice;
  choice.source = cg ? 1 : 0;
  CellSelectDialog dialog(s, choice);
  // The cell-select picture is drawn only while the preview is suspended, so the suspension must
  // enclose the whole modal run and be lifted before the cancel test returns.
  SuspendPreview();
  d.RunModal(kCellSelectDialogResource, dialog);
  ResumePreview();
  if (choice.chosen == kCellChoiceNone) return;
  Kvt4Pattern& pat = s.patterns[s.currentPattern];
  int action = choice.action;
  // An empty pattern has nothing to insert before or replace, and an insert without a selected
  // frame has no position, so both become an add.
  if (pat.frameCount == 0 && action != kCellAdd) action = kCellAdd;
  if (action == kCellInsert && p < 0) action = kCellAdd;
  if (p > pat.frameCount) p = pat.frameCount;
  // Cells past the last set or slot are not written.
  const int limit = cg ? kCgSlotCount : kPartsSetCount;
  int k = choice.count;
  // Five parts sets chosen from 998 on, with a limit of 1000, are cut to two.
  if (choice.chosen + k > limit) k = limit - choice.chosen;
  const int base = cg ? kCgCellBase : 0;
  if (action == kCellAdd) {
    for (int i = 0; i < k && pat.frameCount < kMaxFrames; ++i) {
      // The number goes into the slot behind the last frame and counts as a frame only if its cell
      // exists. A missing one is overwritten by the next, so gaps in the graphics make no frames.
      pat.anims[pat.frameCount].cell = static_cast<uint16_t>(base + choice.chosen + i);
      if (CellExists(s, cg, choice.chosen + i)) ++pat.frameCount;
    }
  } else if (action == kCellInsert) {
    if (pat.frameCount + k > kMaxFrames) {
      TooMany(d);
      return;
    }
    // The later frames must move before the new slots are cleared, or their records would be lost.
    // Unlike an add, an insert makes a frame for each number without asking whether the cell
    // exists.
    MoveFramesUp(pat, p, k);
    for (int i = 0; i < k; ++i) {
      ClearFrame(pat, p + i);
      pat.anims[p + i].cell = static_cast<uint16_t>(base + choice.chosen + i);
      ++pat.frameCount;
    }
    if (cg) {
      for (int f = 0; f < pat.frameCount; ++f) {
        Kvt4Anim& a = pat.anims[f];
        // Targets at or after the insertion point follow the frames that moved: with 2 cells
        // inserted at 3, a target of 5 becomes 7 and one of 2 stays. jumpFrame is adjusted only
        // when animeFlag is not 0.
        if (a.landingJumpFrame >= p) a.landingJumpFrame = static_cast<uint8_t>(a.landingJumpFrame + k);
        if (a.jumpFrame >= p && a.animeFlag != 0) a.jumpFrame = static_cast<uint8_t>(a.jumpFrame + k);
        if (a.loopEndJumpFrame >= p) a.loopEndJumpFrame = static_cast<uint8_t>(a.loopEndJumpFrame + k);
      }
    }
    s.currentFrame = static_cast<uint8_t>(p);
    ShowFrameFields(d, s, st);
  } else {
    for (int i = 0; i < k; ++i) {
      // Replacing starts at the current frame, not at the list selection, and numbers that would
      // fall behind the last frame are dropped, so the frame count stays the same.
      int f = s.currentFrame + i;
      if (f < pat.frameCount) pat.anims[f].cell = static_cast<uint16_t>(base + choice.chosen + i);
    }
  }
  FillFrameList(d, s);
  UpdatePatternComboEntry(d, s, s.currentPattern);
  Reselect(d, s);
}

void Cut(DialogControls& d, CharacterStore& s, EditorState& st) {
  Kvt4Pattern& p = s.patterns[s.currentPattern];
  const int sel = d.Selection(kFrameList);
  if (p.frameCount == 0 || sel < 0 || sel >= p.frameCount) return;
  for (int f = sel; f <= p.frameCount - 2; ++f) {
    CopyFrame(p, f, p, f + 1);
    Kvt4Anim& a = p.anims[f];
    // In the frames that move down, a target of 5 becomes 4 when frame 3 is cut. A 0 is left
    // alone, as there is no frame number below it.
    if (a.landingJumpFrame != 0 && a.landingJumpFrame >= sel) --a.landingJumpFrame;
    if (a.jumpFrame != 0 && a.jumpFrame >= sel && a.animeFlag != 0) --a.jumpFrame;
    if (a.loopEndJumpFrame != 0 && a.loopEndJumpFrame >= sel) --a.loopEndJumpFrame;
  }
  --p.frameCount;
  // The lowered count now indexes the former last slot. It is zeroed so that the blended
  // sprite-cut draw, which reads the slot after the last frame, finds no leftovers there.
  ClearFrame(p, p.frameCount);
  // The same position now holds the following frame; the selection steps back only when the last
  // one was cut. Cutting the only frame gives -1, which the next test keeps out of currentFrame.
  const int next = sel < p.frameCount ? sel : sel - 1;
  if (p.frameCount > 0) {
    s.currentFrame = static_cast<uint8_t>(next);
    d.SetSelection(kFrameList, next);
  }
  FillFrameList(d, s);
  ShowFrameFields(d, s, st);
  d.Repaint();
  UpdatePatternComboEntry(d, s, s.currentPattern);
  d.SetSelection(kPatternList, s.currentPattern);
}

// The first of the frame's effects of type 4 (the reference frame), or null.
Kvt4Effect* ReferenceEffect(CharacterStore& s) {
  int f = s.currentFrame < kMaxFrames ? s.currentFrame : 0;
  for (Kvt4Effect& e : s.patterns[s.currentPattern].conditions[f].effects) {
    if (e.type == 4) return &e;
  }
  return nullptr;
}

}  // namespace

// Single-frame copies go through st.frameCopy, whole patterns and runs of frames through
// st.patternCopy. A copy first stores the controls into the record, so that edits still standing
// in them are included. A paste from either buffer asks first, changes the record and then
// refreshes the controls, which would otherwise keep the old values.
void FrameListCommand(DialogControls& d, CharacterStore& s, EditorState& st, int id) {
  Kvt4Pattern& p = s.patterns[s.currentPattern];
  const int f = s.currentFrame < kMaxFrames ? s.currentFrame : 0;
  FrameCopyBuffer& buf = st.frameCopy;
  auto ask = [&](const char* text) { return AskYesNo(d.Window(), text); };
  switch (id) {
    case kCopy:
      StoreFrameFields(d, s, st);
      buf.anim = p.anims[f];
      buf.status = p.statuses[f];
      buf.conditions = p.conditions[f];
      buf.attack = p.attacks[f];
      std::memcpy(buf.boxes, p.boxes[f], sizeof buf.boxes);
      break;
    case kAllPaste:
      if (!ask(kMsgPasteAll)) break;
      p.anims[f] = buf.anim;
      p.statuses[f] = buf.status;
      p.conditions[f] = buf.conditions;
      p.attacks[f] = buf.attack;
      std::memcpy(p.boxes[f], buf.boxes, sizeof buf.boxes);
      FillFrameList(d, s);
      ShowFrameFields(d, s, st);
      d.Repaint();
      break;
    case kKelvotPaste:
      if (!ask(kMsgPasteBoxes)) break;
      std::memcpy(p.boxes[f], buf.boxes, sizeof buf.boxes);
      ShowFrameFields(d, s, st);
      d.Repaint();
      break;
    case kStatusPaste:
      if (!ask(kMsgPasteStatus)) break;
      p.statuses[f] = buf.status;
      ShowFrameFields(d, s, st);
      break;
    case kFlagPaste: {
      if (!ask(kMsgPasteFlags)) break;
      // Everything in the animation record is pasted except the cell, so the frame keeps its own
      // picture. kPatPaste is the counterpart that takes only the cell.
      uint16_t cell = p.anims[f].cell;
      p.anims[f] = buf.anim;
      p.anims[f].cell = cell;
      ShowFrameFields(d, s, st);
      d.Repaint();
      break;
    }
    case kEffectPaste:
      if (!ask(kMsgPasteEffects)) break;
      std::memcpy(p.conditions[f].effects, buf.conditions.effects, sizeof buf.conditions.effects);
      ShowFrameFields(d, s, st);
      break;
    case kIfPaste:
      if (!ask(kMsgPasteConditions)) break;
      std::memcpy(p.conditions[f].conditions, buf.conditions.conditions,
                  sizeof buf.conditions.conditions);
      ShowFrameFields(d, s, st);
      break;
    case kAttackPaste:
      if (!ask(kMsgPasteAttack)) break;
      p.attacks[f] = buf.attack;
      // Bits 13 and 14 are not carried over: pasting 0x6001 leaves 0x0001. The copy buffer keeps
      // them.
      p.attacks[f].attackFlags &= ~((1u << 13) | (1u << 14));
      ShowFrameFields(d, s, st);
      break;
    case kPatPaste: {
      const int sel = d.Selection(kFrameList);
      if (p.frameCount == 0 || sel < 0) break;
      if (!ask(kMsgPastePattern)) break;
      p.anims[f].cell = buf.anim.cell;
      FillFrameList(d, s);
      UpdatePatternComboEntry(d, s, s.currentPattern);
      Reselect(d, s);
      d.Repaint();
      break;
    }
    case kAniCopy:
      StoreFrameFields(d, s, st);
      st.patternCopy = s.patterns[s.currentPattern];
      break;
    case kAniPaste:
      if (!ask(kMsgPasteAnime)) break;
      p = st.patternCopy;
      FillFrameList(d, s);
      ShowFrameFields(d, s, st);
      d.Repaint();
      UpdatePatternComboEntry(d, s, s.currentPattern);
      d.SetSelection(kPatternList, s.currentPattern);
      break;
    case kAniCopy2: {
      StoreFrameFields(d, s, st);
      Kvt4Pattern& cur = s.patterns[s.currentPattern];
      const int first = s.currentFrame;
      const int n = cur.frameCount > first ? cur.frameCount - first : 0;
      // The run from the current frame to the end lands at 0 in the buffer: with 10 frames and
      // frame 4 current, 4-9 become 0-5 and the count 6. Slots behind that keep older content, so
      // the count has to be written too.
      for (int i = 0; i < n; ++i) CopyFrame(st.patternCopy, i, cur, first + i);
      st.patternCopy.frameCount = static_cast<uint8_t>(n);
      st.patternCopy.moveClass = cur.moveClass;
      st.patternCopy.moveLevel = cur.moveLevel;
      break;
    }
    case kAniPaste2: {
      if (!ask(kMsgPasteAll)) break;
      const int n = st.patternCopy.frameCount;
      if (p.frameCount + n > kMaxFrames) {
        TooMany(d);
        break;
      }
      if (p.frameCount == 0) {
        for (int i = 0; i < n; ++i) CopyFrame(p, i, st.patternCopy, i);
        p.frameCount = static_cast<uint8_t>(n);
        UpdatePatternComboEntry(d, s, s.currentPattern);
      } else {
        // With 10 frames, f at 4 and 6 copied frames, 4-9 move to 10-15 and the copies fill 4-9.
        // The count is raised last because the move works from the old one.
        MoveFramesUp(p, f, n);
        for (int i = 0; i < n; ++i) CopyFrame(p, f + i, st.patternCopy, i);
        p.frameCount = static_cast<uint8_t>(p.frameCount + n);
      }
      FillFrameList(d, s);
      ShowFrameFields(d, s, st);
      break;
    }
    case kCut:
      Cut(d, s, st);
      break;
    case kParts:
    case kCg:
      ChooseCells(d, s, st, id == kCg);
      break;
    case kReferenceGet:
      if (Kvt4Effect* e = ReferenceEffect(s)) {
        st.reference.pattern = e->number;
        st.reference.originX = e->params[0];
        st.reference.originY = e->params[1];
        // params[2] packs decimal digits, the transform in the thousands and the frame in the last
        // two: 23145 gives transform 3 and frame 45.
        st.reference.transform = (e->params[2] % 10000) / 1000;
        st.reference.frame = e->params[2] % 100;
      }
      break;
    case kReferencePaste:
      if (Kvt4Effect* e = ReferenceEffect(s)) {
        st.reference.pattern = GetDialogInt(d, kReferencePattern, true);
        st.reference.transform = d.Selection(kReferenceTransformList);
        e->number = static_cast<int16_t>(st.reference.pattern);
        e->params[0] = st.reference.originX;
        e->params[1] = st.reference.originY;
        const int32_t b = (e->params[2] / 100) * 100;
        // Only those digits are replaced. From 23145 with transform 5 and frame 7, b is 23100, its
        // 3 is exchanged for 5, and the result is 25107.
        e->params[2] = b + (st.reference.transform - (b % 10000) / 1000) * 1000 + st.reference.frame;
      }
      break;
    default:
      break;
  }
}

}  // namespace editor
