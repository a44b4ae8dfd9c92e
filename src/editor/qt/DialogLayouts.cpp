// The controls of the main dialog (101) and the attack dialog (114), laid out
// in client pixels; the main dialog's preview sits at client pixel 354, 27.
#include <QComboBox>
#include <QListWidget>

#include "editor/BulkEdit.h"
#include "editor/ControlIds.h"
#include "editor/DataTools.h"
#include "editor/EditorTexts.h"
#include "editor/qt/QtDialog.h"

namespace editor::qt {
namespace {

// Returns an empty string for an id that is not in the table, so callers get usable text. A null
// table with a count of 0 is fine, because the loop then never reads it.
const char* Find(const ControlText* table, int count, int id) {
  for (int i = 0; i < count; ++i) {
    if (table[i].id == id) return table[i].text;
  }
  return "";
}

// Places controls with their captions and labels from one dialog's tables.
struct Layout {
  QtDialog& d;
  const ControlText* captions;
  int captionCount;
  const ControlText* labels;
  int labelCount;

  const char* Caption(int id) const { return Find(captions, captionCount, id); }
  const char* Label(int id) const { return Find(labels, labelCount, id); }

  // The width w is that of the field alone; a label takes labelW more on its left. Edit(kOffsetX,
  // 156, r, 50, 70) puts the label at 156 and the field at 226. A labelW of 0 means no label and
  // no shift.
  void Edit(int id, int x, int y, int w, int labelW = 0, bool readOnly = false) {
    if (labelW) d.AddLabel(Label(id), x, y, labelW);
    d.AddEdit(id, x + labelW, y, w, readOnly);
  }
  void Combo(int id, int x, int y, int w, int labelW = 0) {
    if (labelW) d.AddLabel(Label(id), x, y, labelW);
    d.AddDropDown(id, x + labelW, y, w);
  }
  void Check(int id, int x, int y, int w) { d.AddCheck(id, Caption(id), x, y, w); }
  // The group number tells the radio sets of one dialog apart: the main dialog uses 1 for the zoom
  // and 2 for the reference frame.
  void Radio(int id, int x, int y, int w, int group) { d.AddRadio(id, Caption(id), x, y, w, group); }
  void Button(int id, int x, int y, int w) { d.AddButton(id, Caption(id), x, y, w); }
};

// Works in three columns: records on the left up to 350, the preview and its tools from 354 to
// 994, conditions and files from 1002. Positions are absolute, so widening one control means
// moving its neighbours by hand.
void BuildMain(QtDialog& dlg) {
  using namespace main101;
  dlg.setFixedSize(1360, 868);
  Layout l{dlg, kMainDialogCaptions, kMainDialogCaptionsCount, kMainDialogLabels,
           kMainDialogLabelsCount};
  // Pattern and frame choice.
  l.Combo(kPatternList, 4, 4, 242, 104);
  l.Combo(kMoveClassList, 4, 28, 96, 44);
  l.Edit(kMoveLevel, 150, 28, 36, 56);
  l.Check(kExcludeFromRelease, 4, 52, 200);
  dlg.AddListBox(kFrameList, 4, 78, 142, 366);
  // Animation record.
  dlg.AddGroup(kGroupExFlag, 150, 72, 200, 374);
  int y = 90;
  // fx is lx plus the label width of 70, the left edge of the fields. Controls that follow a field
  // on the same row are placed from it.
  const int lx = 156, fx = 226;
  // Returns the current row and then moves y down by 22. Capturing y by reference lets the status
  // record below restart it.
  auto row = [&] { int r = y; y += 22; return r; };
  // The row is kept in r when several controls share it, since a second call to row() would drop
  // the next control a line lower.
  int r = row();
  l.Edit(kOffsetX, lx, r, 50, 70);
  dlg.AddSpin(kSpinOffsetX, fx + 52, r);
  r = row();
  l.Edit(kOffsetY, lx, r, 50, 70);
  dlg.AddSpin(kSpinOffsetY, fx + 52, r);
  r = row();
  l.Edit(kWait, lx, r, 50, 70);
  dlg.AddSpin(kSpinWait, fx + 52, r);
  r = row();
  l.Combo(kTransformList, lx, r, 80, 70);
  // Starts 4 pixels after the 80 wide list on the same row: 226 + 80 + 4 = 310.
  l.Edit(kRotation, fx + 84, r, 40);
  l.Combo(kAnimeFlagList, lx, row(), 124, 70);
  l.Edit(kJump, lx, row(), 40, 70);
  l.Edit(kLandingJump, lx, row(), 40, 70);
  l.Edit(kLoopEndJump, lx, row(), 40, 70);
  l.Edit(kLoopCount, lx, row(), 40, 70);
  l.Combo(kBlendList, lx, row(), 80, 70);
  l.Edit(kBlendDepth, lx, row(), 40, 70);
  l.Combo(kPriorityList, lx, row(), 110, 70);
  r = row();
  l.Edit(kZoomX, lx, r, 50, 70);
  l.Edit(kZoomY, fx + 54, r, 50);
  l.Check(kInterpolate, lx, row(), 120);
  r = row();
  l.Edit(kWaitSum, lx, r, 60, 0, true);
  l.Edit(kWaitSinceAttack, lx + 64, r, 60, 0, true);
  // Status record.
  dlg.AddGroup(kGroupStatus, 4, 450, 346, 414);
  // Restarts the same row counter 18 pixels below the top of the status group.
  y = 468;
  r = row();
  // The three columns are 106 apart: a label of 48, a field of 50 and a gap of 8.
  l.Edit(kVelX, 10, r, 50, 48);
  l.Edit(kAccelX, 116, r, 50, 48);
  l.Edit(kMaxVelX, 222, r, 50, 48);
  r = row();
  l.Edit(kVelY, 10, r, 50, 48);
  l.Edit(kAccelY, 116, r, 50, 48);
  r = row();
  l.Check(kSetX, 10, r, 80);
  l.Check(kClearX, 92, r, 80);
  l.Check(kSetY, 174, r, 80);
  l.Check(kClearY, 256, r, 80);
  r = row();
  l.Combo(kStanceList, 10, r, 90, 48);
  l.Edit(kAttackAppear, 160, r, 40, 60);
  l.Check(kCanAct, 268, r, 78);
  r = row();
  l.Combo(kNormalCancelList, 10, r, 90, 48);
  l.Combo(kSpecialCancelList, 160, r, 90, 48);
  l.Combo(kHurtStateList, 10, row(), 100, 100);
  l.Combo(kCounterList, 10, row(), 100, 100);
  // The flag rows begin at 622 and the group ends at 864, so 11 rows of 22 fit across both lists
  // before they run out of the box.
  for (int id : kMovementFlagChecks) l.Check(id, 10, row(), 330);
  for (int id : kActionFlagChecks) l.Check(id, 10, row(), 330);
  // The preview.
  dlg.SetPictureArea(354, 27, 640, 480);
  // Conditions and effects.
  for (int c = 0; c < 4; ++c) {
    // Each condition takes 48 pixels, its list first and its five parameters 24 lower. The fourth
    // starts at 148, with its parameters at 172, just above the effect label at 200.
    int cy = 4 + c * 48;
    l.Combo(kConditionTypeLists[c], 1002, cy, 300, 44);
    for (int k = 0; k < 5; ++k) l.Edit(kConditionParams[c][k], 1002 + 68 * k, cy + 24, 70);
  }
  // This caption stands above its box instead of to the left, so it is placed separately.
  dlg.AddLabel(Find(kMainDialogLabels, kMainDialogLabelsCount, kEffectText), 1002, 200, 100);
  dlg.AddMultiLine(kEffectText, 1002, 222, 352, 300);
  l.Button(kAttackDetails, 1002, 528, 100);
  // Files and tools.
  const int files[] = {kSaveData, kRelease, kSaveNoCg, kLoadData, kLoadDof, kLoadPt, kLoadCg,
                       kSaveAni, kLoadAni, kOutputData, kBulkEdit, kNameEdit, kBitConvert, kExit};
  // Fills three columns row by row: entry 13 lands in column 1 of row 4, at 1120, 662. The count
  // of 14 has to follow the array, and a sixth row would come close to the buttons at 700.
  for (int i = 0; i < 14; ++i) {
    int bx = 1002 + (i % 3) * 118, by = 558 + (i / 3) * 26;
    // The one check box among the buttons; it keeps its cell in the grid.
    if (files[i] == kRelease) {
      l.Check(kRelease, bx, by, 112);
    } else {
      l.Button(files[i], bx, by, 112);
    }
  }
  l.Button(kAnime, 1002, 700, 80);
  l.Button(kStop, 1086, 700, 80);
  // Boxes.
  l.Combo(kBoxList, 354, 514, 140);
  l.Button(kClearBox, 498, 514, 50);
  // Two by two, in the order of the id array: corner 3 has its label at 434, 562 and its field 26
  // further right.
  for (int i = 0; i < 4; ++i) {
    l.Edit(kBoxCorners[i], 354 + (i % 2) * 80, 540 + (i / 2) * 22, 50, 26);
  }
  l.Check(kShowBoxes, 354, 586, 60);
  l.Check(kEditBoxes, 416, 586, 180);
  // From here the hurt-box block is repeated 100 pixels lower for attack boxes, so a change of
  // spacing in one belongs in the other too.
  l.Combo(kAttackBoxList, 354, 614, 140);
  l.Button(kClearAttackBox, 498, 614, 50);
  for (int i = 0; i < 4; ++i) {
    l.Edit(kAttackBoxCorners[i], 354 + (i % 2) * 80, 640 + (i / 2) * 22, 50, 26);
  }
  l.Check(kShowAttackBoxes, 354, 686, 60);
  l.Check(kEditAttackBoxes, 416, 686, 180);
  // Reference frame.
  l.Radio(kReferenceNone, 604, 514, 56, 2);
  l.Radio(kReferenceNormal, 662, 514, 56, 2);
  l.Radio(kReferenceThrow, 720, 514, 56, 2);
  l.Edit(kReferencePattern, 604, 538, 50);
  l.Edit(kReferenceFrame, 658, 538, 50);
  l.Combo(kReferenceTransformList, 712, 538, 90);
  l.Edit(kReferencePosition, 604, 562, 100, 0, true);
  l.Button(kReferenceClear, 604, 586, 60);
  l.Button(kReferenceGet, 668, 586, 60);
  l.Button(kReferencePaste, 732, 586, 60);
  // Copy and paste.
  const int copies[] = {kAniCopy, kAniPaste, kAniCopy2, kAniPaste2, kPatPaste, kCopy,
                        kAllPaste, kKelvotPaste, kStatusPaste, kFlagPaste, kEffectPaste,
                        kIfPaste, kAttackPaste, kCut, kParts, kCg};
  // Even entries go left and odd ones right, which makes neighbours in the array a pair on screen:
  // kAniCopy stands beside kAniPaste. The last of the 16 sits at 702, 802.
  for (int i = 0; i < 16; ++i) l.Button(copies[i], 604 + (i % 2) * 98, 620 + (i / 2) * 26, 94);
  // Preview settings.
  l.Radio(kZoom1, 804, 514, 46, 1);
  l.Radio(kZoomHalf, 850, 514, 46, 1);
  l.Radio(kZoom2, 896, 514, 46, 1);
  l.Radio(kZoom3, 942, 514, 46, 1);
  l.Edit(kZoomText, 804, 538, 60);
  l.Button(kZoomApply, 868, 538, 24);
  l.Button(kCenter, 896, 538, 60);
  // AddSpin takes no label, so one is looked up under the spin's own id and set to its left.
  dlg.AddLabel(Find(kMainDialogLabels, kMainDialogLabelsCount, kSpinBackground), 804, 562, 60);
  dlg.AddSpin(kSpinBackground, 866, 562);
  l.Check(kShowTransparent, 804, 586, 150);
  l.Check(kRedrawOff, 804, 610, 150);
  l.Button(kRedraw, 804, 634, 90);
  l.Edit(kPaletteNumber, 804, 660, 40);
  l.Button(kPaletteChange, 848, 660, 90);
  l.Edit(kMouseX, 804, 686, 50, 20, true);
  l.Edit(kMouseY, 880, 686, 50, 20, true);
  l.Edit(kDrawCounter, 804, 710, 60, 0, true);
}

void BuildAttack(QtDialog& dlg) {
  using namespace attack114;
  dlg.setFixedSize(712, 532);
  Layout l{dlg, kAttackDialogCaptions, kAttackDialogCaptionsCount, kAttackDialogLabels,
           kAttackDialogLabelsCount};
  dlg.AddSpin(kSpinner, 8, 8);
  l.Edit(kFrameShown, 26, 8, 40, 0, true);
  const int numbers[] = {kPower, kGaugeGain, kGuardReduction, kStun, kSound,
                         kStopTime, kBreakTime, kRecoveryLock, kCorrectionValue};
  // The order of the array is the order on screen, 24 pixels a row, from 34 down to 226.
  for (int i = 0; i < 9; ++i) l.Edit(numbers[i], 8, 34 + 24 * i, 60, 136);
  // Shares the row of the ninth number, kCorrectionValue, whose field ends at 204. Moving that
  // entry in the array would part the two.
  l.Combo(kCorrectionModeList, 210, 34 + 24 * 8, 80);
  l.Check(kThrow, 8, 256, 100);
  dlg.AddGroup(kGroupGuardAttribute, 8, 280, 284, 50);
  dlg.AddGroup(kGroupWhiff, 8, 334, 284, 50);
  // The index picks the group box: flags 0 to 2 fall at 300 inside the guard attribute box, flags
  // 3 to 5 at 354 inside the whiff box.
  for (int i = 0; i < 6; ++i) l.Check(kHitFlagChecks[i], 16 + (i % 3) * 90, 300 + (i / 3) * 54, 86);
  // The last three flags belong to neither box and stand in a row below them.
  for (int i = 6; i < 9; ++i) l.Check(kHitFlagChecks[i], 8 + (i - 6) * 100, 390, 110);
  l.Combo(kHitStopList, 8, 416, 120, 110);
  l.Combo(kHitEffectList, 8, 440, 120, 110);
  l.Combo(kExtraEffectList, 8, 464, 120, 110);
  l.Check(kNoShield, 8, 492, 110);
  l.Check(kNoCritical, 120, 492, 180);
  // The thirteenth flag is at 272, which leaves 24 pixels before the vector group at 296.
  for (int i = 0; i < 13; ++i) l.Check(kAttackFlagChecks[i], 304, 8 + 22 * i, 250);
  dlg.AddGroup(kGroupHitVector, 300, 296, 404, 96);
  dlg.AddGroup(kGroupGuardVector, 300, 396, 404, 96);
  // Each pass lays one hit vector row and its guard counterpart 100 pixels below, so the two
  // groups stay aligned.
  for (int r = 0; r < 3; ++r) {
    l.Combo(kHitVectorLists[r], 306, 314 + 24 * r, 200, 60);
    l.Check(kHitVectorChecks[r][0], 570, 314 + 24 * r, 70);
    l.Check(kHitVectorChecks[r][1], 636, 314 + 24 * r, 70);
    l.Combo(kGuardVectorLists[r], 306, 414 + 24 * r, 200, 60);
    l.Check(kGuardVectorChecks[r][0], 570, 414 + 24 * r, 70);
    l.Check(kGuardVectorChecks[r][1], 636, 414 + 24 * r, 70);
  }
  l.Button(kPaste, 306, 502, 90);
  l.Button(kCopyForward, 400, 502, 90);
  l.Button(kIdOk, 520, 502, 86);
  l.Button(kIdCancel, 612, 502, 86);
}

void BuildCellSelect(QtDialog& dlg) {
  using namespace cell105;
  dlg.setFixedSize(808, 548);
  // There is no label table here, so a labelled field would show empty text; the one label needed
  // is added directly.
  Layout l{dlg, kCellSelectCaptions, kCellSelectCaptionsCount, nullptr, 0};
  l.Edit(kNumber, 8, 8, 60);
  dlg.AddListBox(kList, 8, 32, 146, 480);
  // Both read-only fields are placed from kPreviewX, so they move along with the picture when that
  // constant changes.
  l.Edit(kPreviewInfo, kPreviewX, 8, 200, 0, true);
  l.Edit(kPageInfo, kPreviewX + 208, 8, 200, 0, true);
  dlg.SetPictureArea(kPreviewX, kPreviewY, 640, 480);
  const int y = 520;
  dlg.AddLabel(kCellCountLabel, 8, y, 44);
  l.Edit(kCount, 52, y, 40);
  l.Radio(kAdd, 110, y, 60, 1);
  l.Radio(kInsert, 172, y, 70, 1);
  l.Radio(kChange, 244, y, 70, 1);
  l.Button(kClear, 480, y, 90);
  l.Button(kIdOk, 600, y, 90);
  l.Button(kIdCancel, 700, y, 90);
}

void BuildFlagEditor(QtDialog& dlg) {
  using namespace flag109;
  dlg.setFixedSize(420, 190);
  Layout l{dlg, kFlagEditorCaptions, kFlagEditorCaptionsCount, nullptr, 0};
  l.Edit(kValue, 8, 8, 160, 0, true);
  static const char* const kRows[4] = {"0", "8", "16", "24"};
  for (int row = 0; row < 4; ++row) {
    dlg.AddLabel(kRows[row], 8, 40 + 24 * row, 24);
    // The id is the first bit's id plus 8 x row + i, so the 32 ids must be consecutive. Row 2,
    // column 3 is bit 19, at 126, 88. The row labels give the bit number of the first column.
    for (int i = 0; i < 8; ++i) l.Check(kFirstBit + 8 * row + i, 36 + 30 * i, 40 + 24 * row, 24);
  }
  dlg.AddGroup(kFlagDisplayGroup, 290, 34, 120, 100);
  l.Radio(kDecimal, 300, 54, 100, 1);
  l.Radio(kHex, 300, 78, 100, 1);
  l.Radio(kBinary, 300, 102, 100, 1);
}

// The name field is 404 wide, which leaves a margin of 8 on both sides of the 420 wide window.
void BuildNameEdit(QtDialog& dlg) {
  dlg.setFixedSize(420, 72);
  Layout l{dlg, kNameEditCaptions, kNameEditCaptionsCount, nullptr, 0};
  l.Edit(name112::kName, 8, 8, 404);
  l.Button(name112::kDefault, 8, 40, 90);
  l.Button(kIdOk, 226, 40, 90);
  l.Button(kIdCancel, 322, 40, 90);
}

void BuildBulkEdit(QtDialog& dlg) {
  using namespace bulk110;
  dlg.setFixedSize(560, 436);
  Layout l{dlg, kBulkEditCaptions, kBulkEditCaptionsCount, kBulkEditLabels, kBulkEditLabelsCount};
  dlg.AddGroup(kGroupBulkOffset, 4, 4, 552, 48);
  l.Edit(kOffsetXPlus, 12, 24, 50, 90);
  l.Edit(kOffsetYPlus, 160, 24, 50, 90);
  l.Edit(kWaitPlus, 308, 24, 50, 80);
  // One button serves the three offset and wait fields of this group.
  l.Button(kGoOffsets, 470, 22, 60);
  // One row a field: its controls, then its "GO".
  int y = 60;
  const int go = 470;
  // Same scheme as in the main dialog, but with 26 pixels a row to leave room for the buttons.
  auto row = [&] { int r = y; y += 26; return r; };
  int r = row();
  l.Combo(kStanceList, 12, r, 120, 90);
  l.Button(kGoStance, go, r, 60);
  r = row();
  l.Combo(kHurtStateList, 12, r, 120, 90);
  l.Button(kGoHurtState, go, r, 60);
  r = row();
  l.Combo(kAnimeFlagList, 12, r, 160, 90);
  l.Button(kGoAnimeFlag, go, r, 60);
  r = row();
  l.Edit(kLandingJump, 12, r, 50, 90);
  l.Button(kGoLandingJump, go, r, 60);
  r = row();
  l.Combo(kBlendList, 12, r, 80, 90);
  // Blend mode, depth and decay share one row because a single button covers all three.
  l.Edit(kBlendDepth, 190, r, 50, 50);
  l.Edit(kBlendDecay, 300, r, 50, 60);
  l.Button(kGoBlend, go, r, 60);
  r = row();
  l.Combo(kPriorityList, 12, r, 120, 90);
  l.Button(kGoPriority, go, r, 60);
  r = row();
  l.Combo(kTransformList, 12, r, 120, 90);
  l.Edit(kRotation, 300, r, 50, 60);
  l.Button(kGoTransform, go, r, 60);
  r = row();
  l.Edit(kZoomX, 12, r, 50, 90);
  l.Edit(kZoomXDecay, 190, r, 50, 60);
  l.Button(kGoZoomX, go, r, 60);
  r = row();
  l.Edit(kZoomY, 12, r, 50, 90);
  l.Edit(kZoomYDecay, 190, r, 50, 60);
  l.Button(kGoZoomY, go, r, 60);
  r = row();
  l.Check(kInterpolate, 12, r, 140);
  l.Button(kGoInterpolate, go, r, 60);
  r = row();
  l.Check(kCanAct, 12, r, 140);
  l.Button(kGoCanAct, go, r, 60);
  // The extra gap is added to r and not to y, so later rows do not inherit it and must add their
  // own. The last three rows come out at 350, 380 and 406.
  r = row() + 4;
  l.Button(kPasteBoxes, 12, r, 100);
  l.Button(kPasteOverlapBox, 116, r, 120);
  l.Button(kPasteHurtBoxes, 240, r, 120);
  l.Button(kPasteAttackBoxes, 364, r, 120);
  l.Button(kPasteConditions, 488, r, 64);
  r = row() + 8;
  l.Button(kPatternDefaults, 12, r, 150);
  l.Button(kMoveInfoDefaults, 166, r, 110);
  l.Check(kAllPatterns, 290, r, 260);
  r = row() + 8;
  l.Button(kIdOk, 370, r, 86);
  l.Button(kIdCancel, 464, r, 86);
}

void BuildTools(QtDialog& dlg) {
  using namespace tools115;
  dlg.setFixedSize(300, 208);
  Layout l{dlg, kToolsCaptions, kToolsCaptionsCount, nullptr, 0};
  l.Edit(kBaseName, 8, 8, 284);
  l.Button(kDecompose, 8, 40, 284);
  l.Button(kBulkDataOnly, 8, 68, 284);
  l.Button(kBulkGraphicsLists, 8, 96, 284);
  // Two buttons of 138 with a gap of 8 take up the same 284 pixels as the full-width ones above.
  l.Button(kEffectUse, 8, 124, 138);
  l.Button(kCompare, 154, 124, 138);
  l.Button(kIdOk, 110, 172, 86);
  l.Button(kIdCancel, 206, 172, 86);
}

void BuildCompare(QtDialog& dlg) {
  using namespace compare117;
  dlg.setFixedSize(480, 112);
  Layout l{dlg, kCompareCaptions, kCompareCaptionsCount, nullptr, 0};
  // The text beside each file field comes from the caption table under the field's own id, as this
  // dialog has no label table. The fields are read-only, and each has a pick button on its right.
  dlg.AddLabel(l.Caption(kFile1), 8, 8, 90);
  l.Edit(kFile1, 100, 8, 300, 0, true);
  l.Button(kPick1, 408, 8, 64);
  dlg.AddLabel(l.Caption(kFile2), 8, 40, 90);
  l.Edit(kFile2, 100, 40, 300, 0, true);
  l.Button(kPick2, 408, 40, 64);
  l.Button(kIdOk, 290, 76, 86);
  l.Button(kIdCancel, 386, 76, 86);
}

}  // namespace

// Lays out the dialog that its resource number names. The main dialog and the flag editor get no
// title here; the other known dialogs do.
void BuildDialog(QtDialog& dialog) {
  switch (dialog.resource()) {
    case kMainDialogResource:
      BuildMain(dialog);
      break;
    case kAttackDialogResource:
      BuildAttack(dialog);
      dialog.SetTitle(kAttackDialogTitle);
      break;
    case kCellSelectDialogResource:
      BuildCellSelect(dialog);
      dialog.SetTitle(kCellSelectTitle);
      break;
    case kFlagEditorDialogResource:
      BuildFlagEditor(dialog);
      break;
    case kNameEditDialogResource:
      BuildNameEdit(dialog);
      dialog.SetTitle(kNameEditTitle);
      break;
    case kBulkEditDialogResource:
      BuildBulkEdit(dialog);
      dialog.SetTitle(kBulkEditTitle);
      break;
    case kToolsDialogResource:
      BuildTools(dialog);
      dialog.SetTitle(kToolsTitle);
      break;
    case kCompareDialogResource:
      BuildCompare(dialog);
      dialog.SetTitle(kCompareTitle);
      break;
    default:
      // An unknown number gives an empty window that can still be resized, while the known dialogs
      // are fixed in size.
      dialog.resize(320, 200);
      break;
  }
}

}  // namespace editor::qt
