/*
 * Runs three modal dialogs that reach their controls only through DialogControls. The cell-select
 * dialog lists the loaded graphics and leaves its answer in the caller's CellSelection; the flag
 * calculator turns 32 check boxes into a number on a timer; the name editor changes the store only
 * on OK. Each ends through EndDialog, with 0 for cancel or close and 1 when there is something for
 * the caller to act on.
 */
#include "editor/SmallDialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/ControlIds.h"
#include "editor/EditorCommands.h"
#include "editor/EditorTexts.h"
#include "editor/EditorUi.h"
#include "editor/FileUtil.h"

namespace editor {

// ---- Cell-select dialog ----

int FillCellSelectList(DialogControls& d, CharacterStore& s, int source) {
  using namespace cell105;
  // Emptied before the loaded test, so missing graphics leave an empty list and not the old one.
  d.ClearEntries(kList);
  const bool cg = source == 1;
  if (!(cg ? s.cgImage.loaded() : s.partsImage.loaded())) return 0;
  int named = 0;
  const int count = cg ? kCgSlotCount : kPartsSetCount;
  // Unnamed numbers get an entry too, so an entry's position in the list equals its set or slot
  // number. Chosen relies on this.
  for (int n = 0; n < count; ++n) {
    const uint8_t* name = cg ? GetCgImageHead(s.cgImage, n) : GetPartsSetName(s.partsImage, n);
    char number[8];
    std::snprintf(number, sizeof number, cg ? "%04d: " : "%03d: ", n);
    if (name) {
      ++named;
      const char* text = reinterpret_cast<const char*>(name);
      // The length is limited because a name that fills its whole field has no terminating zero.
      d.AddEntry(kList, number + std::string(text, strnlen(text, kCgNameSize)));
    } else {
      d.AddEntry(kList, std::string(number) + "None");
    }
  }
  return named;
}

void CellSelectDialog::OnInit(DialogControls& d) {
  using namespace cell105;
  d.Center();
  const int named = FillCellSelectList(d, store_, selection_.source);
  d.SetSelection(kList, 0);
  SetDialogInt(d, kCount, 1, false);
  CheckRadioButton(d, kAdd, kChange, kAdd);
  // Set together with the radio button, because OnCommand changes the action only when a button is
  // clicked.
  selection_.action = kCellAdd;
  selection_.count = 1;
  char info[64];
  std::snprintf(info, sizeof info, "%d Page / %d Chara", LastUploadPageCount() + 1, named);
  d.SetText(kPageInfo, info);
  d.SetFocus(kNumber);
}

void CellSelectDialog::OnPaint(DialogControls& d) {
  using namespace cell105;
  CellPreviewInfo info = DrawCellSelectPreview(d, selection_.source, d.Selection(kList));
  char text[64];
  // Shows size and part count when there is a size, the count alone when there are only parts, and
  // dashes when there is nothing to draw.
  if (info.width > 0 || info.height > 0) {
    std::snprintf(text, sizeof text, "%dx%d %d Parts", info.width, info.height, info.partsCount);
  } else if (info.partsCount > 0) {
    std::snprintf(text, sizeof text, "%d Parts", info.partsCount);
  } else {
    std::snprintf(text, sizeof text, "----------------");
  }
  d.SetText(kPreviewInfo, text);
}

namespace {
// The list entry as a chosen cell: none when the list has no such entry.
uint16_t Chosen(const DialogControls& d) {
  // No selection and an index past the end both become kCellChoiceNone. Valid indexes are far
  // below 0xFFFF, so the two cannot be confused.
  int sel = d.Selection(cell105::kList);
  return sel >= 0 && sel < d.EntryCount(cell105::kList) ? static_cast<uint16_t>(sel) : kCellChoiceNone;
}
}  // namespace

void CellSelectDialog::OnCommand(DialogControls& d, int id, int code) {
  using namespace cell105;
  switch (id) {
    case kList:
      // Moving through the list only redraws the preview; the choice is read on double click or
      // OK.
      if (code == kNotifySelectionChange) d.Repaint();
      if (code == kNotifyDoubleClick) {
        // The count field is not read here, so a double click keeps the count of 1 set by OnInit.
        selection_.chosen = Chosen(d);
        d.EndDialog(1);
      }
      return;
    case kNumber:
      if (code == kNotifyEditChange) {
        // Made unsigned first, since a negative number would leave a negative remainder. 3005
        // selects entry 5.
        int n = static_cast<int>(static_cast<uint32_t>(GetDialogInt(d, kNumber, false)) % 3000);
        d.SetSelection(kList, n);  // a number the list does not have selects nothing
        selection_.chosen = Chosen(d);
        d.Repaint();
      }
      return;
    case kAdd:
      selection_.action = kCellAdd;
      return;
    case kInsert:
      selection_.action = kCellInsert;
      return;
    case kChange:
      selection_.action = kCellChange;
      return;
    case kIdOk: {
      selection_.chosen = Chosen(d);
      int32_t count = GetDialogInt(d, kCount, true);
      // Limited before it is narrowed to 16 bits: 0 becomes 1 and 150 becomes 99.
      selection_.count = static_cast<uint16_t>(count < 1 ? 1 : count > 99 ? 99 : count);
      d.EndDialog(1);
      return;
    }
    case kIdCancel:
      // Takes back a choice that typing in the number field may have stored.
      selection_.chosen = kCellChoiceNone;
      d.EndDialog(0);
      return;
    case kClear:
      if (!AskYesNo(d.Window(), kMsgClearGraphics)) return;
      (selection_.source == 1 ? store_.cgImage : store_.partsImage).Release();
      // The numbers belonged to the graphics just released. The dialog still ends with 1, so the
      // caller must expect a result of 1 with no cell chosen.
      selection_.chosen = kCellChoiceNone;
      d.EndDialog(1);
      return;
    default:
      return;
  }
}

// ---- Flag calculator ----

void FlagEditorDialog::OnInit(DialogControls& d) {
  using namespace flag109;
  value_ = 0;
  display_ = kDecimal;
  SetDialogInt(d, kValue, 0, false);
  CheckRadioButton(d, kDecimal, kBinary, kDecimal);
  d.SetTimer(kTimer, kTimerMs);
}

void FlagEditorDialog::OnTimer(DialogControls& d, int id) {
  using namespace flag109;
  if (id != kTimer) return;
  // Rebuilt from nothing on each tick, so clearing a box removes its bit. Boxes 0 and 4 give 17,
  // or 0x11 in hex.
  value_ = 0;
  for (int bit = 0; bit < 32; ++bit) {
    // Needs the 32 check boxes to have consecutive ids from kFirstBit. The unsigned 1 makes the
    // shift to bit 31 well defined.
    if (d.Checked(kFirstBit + bit)) value_ |= 1u << bit;
  }
  char text[16];
  if (display_ == kHex) {
    std::snprintf(text, sizeof text, "0x%X", value_);
  } else {
    std::snprintf(text, sizeof text, "%u", value_);
  }
  d.SetText(kValue, text);
}

void FlagEditorDialog::OnCommand(DialogControls& d, int id, int) {
  using namespace flag109;
  if (id == kDecimal || id == kHex || id == kBinary) {
    // Only noted here; the text changes at the next timer tick.
    display_ = id;
  } else if (id == kIdCancel) {
    // The timer is stopped before the dialog ends, so it does not outlast the dialog.
    d.KillTimer(kTimer);
    d.EndDialog(0);
  }
}

int RunFlagEditorDialog(DialogControls& d) {
  FlagEditorDialog dialog;
  return d.RunModal(kFlagEditorDialogResource, dialog);
}

// ---- Name editor ----

void NameEditDialog::OnInit(DialogControls& d) {
  const char* name = store_.patternNames[store_.currentPattern];
  // The stored name may fill its field without a terminating zero, so the length is limited.
  d.SetText(name112::kName, std::string(name, strnlen(name, kPatternNameSize)));
  d.SetFocus(name112::kName);
}

void NameEditDialog::OnCommand(DialogControls& d, int id, int) {
  switch (id) {
    case name112::kDefault:
      // Only fills the text field; the stored name stays until OK.
      d.SetText(name112::kName, kDefaultPatternNames[store_.currentPattern]);
      return;
    case kIdOk:
      SetPatternName(store_, store_.currentPattern, d.Text(name112::kName).c_str());
      d.EndDialog(1);
      return;
    case kIdCancel:
      d.EndDialog(0);
      return;
    default:
      return;
  }
}

int RunNameEditDialog(DialogControls& d, CharacterStore& store) {
  NameEditDialog dialog(store);
  return d.RunModal(kNameEditDialogResource, dialog);
}

}  // namespace editor
