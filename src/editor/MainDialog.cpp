/*
 * Keeps the window's fields and the character store in step. Store writes the fields into the
 * current frame's records and Show fills the fields from them, so a command that moves to another
 * frame stores first, changes the store, then shows. Saving or loading character, pattern and
 * graphics files stops playback first, and the loads also wait for it to end. Commands don't draw
 * the preview themselves: they ask for a repaint, and OnPaint draws it unless playback is active.
 */
#include "editor/MainDialog.h"

#include "editor/CharacterFile.h"
#include "editor/ControlIds.h"
#include "editor/EditorCommands.h"
#include "editor/EditorGraphicsHooks.h"
#include "editor/EditorSettings.h"
#include "editor/EditorShell.h"
#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "editor/FramePreview.h"
#include "editor/Playback.h"
#include "host/clock.h"

namespace editor {

using namespace main101;

// The editor:: qualifier is needed because this member hides the free function of the same name;
// without it the call would look up the member itself.
void MainDialog::StopPlayback() { editor::StopPlayback(false); }

void MainDialog::OnInit(DialogControls& d) {
  state_.mainDialog = &d;
  d.SetTitle(kEditorTitle);
  d.Center();
  // The records are cleared before the defaults go in, since the opposite order would wipe the
  // defaults. Both must precede the first Show below, which reads them.
  ClearAllPatterns(store_.patterns);
  ApplyAllPatternDefaults(store_.patterns);
  LoadVectorNames(state_.vectorNames);
  SetUpEditorGraphics(d);  // without a preview the editor still edits
  d.SetChecked(kShowBoxes, true);
  d.SetChecked(kShowAttackBoxes, true);
  CheckRadioButton(d, kZoom1, kZoom3, kZoom1);
  CheckRadioButton(d, kReferenceNone, kReferenceThrow, kReferenceNone);
  SetDialogInt(d, kPaletteNumber, 0, false);
  FillFixedCombos(d, store_);
  FillFrameList(d, store_);
  Show(d);
  // The window already shows an empty character here, so a false result needs no further work.
  if (LoadEditorSettings(store_, d.Window())) ShowLoadedCharacter(d);
}

void MainDialog::ShowLoadedCharacter(DialogControls& d) {
  FillFrameList(d, store_);
  d.SetSelection(kFrameList, 0);
  Show(d);
  d.Repaint();
  // A new character can change any of the 256 list entries, so each is refreshed before the
  // current pattern is selected.
  for (int p = 0; p < kPatternCount; ++p) UpdatePatternComboEntry(d, store_, p);
  d.SetSelection(kPatternList, store_.currentPattern);
}

void MainDialog::Exit(DialogControls& d) {
  // Answering no returns before playback, the records or the settings are touched.
  if (!AskYesNo(d.Window(), kMsgConfirmExit)) return;
  StopPlayback();
  WaitForPlaybackToEnd();
  // The fields must reach the records before the save, or the last edits on screen would be
  // missing from it. The shutdown comes after both saves because they still read the store.
  Store(d);
  SaveCharacterFile(store_, d.Window(), kSaveLastData, false);
  SaveEditorSettings(store_);
  ShutdownEditor(store_, state_);
  state_.mainDialog = nullptr;
  d.EndDialog(0);
}

void MainDialog::OnCommand(DialogControls& d, int id, int code) {
  // The order matters: currentFrame still names the old frame while Store runs, so the edits land
  // there, and Show then reads the new one. With the assignment first, the old frame's values
  // would overwrite the new frame. The frame list is read whichever list sent the notification,
  // and the switch below still runs for its id.
  if (code == kNotifySelectionChange) {
    StopPlayback();
    Store(d);
    store_.currentFrame = static_cast<uint8_t>(d.Selection(kFrameList));
    Show(d);
    d.Repaint();
  }
  switch (id) {
    case kIdCancel:
    case kExit:
      Exit(d);
      break;
    case kSaveData:
      StopPlayback();
      Store(d);
      // The release choice is taken from its check box just before the save, so that the save sees
      // the current setting.
      store_.releaseMode = d.Checked(kRelease);
      SaveCharacterFile(store_, d.Window(), kSaveWithDialog, false);
      break;
    case kSaveNoCg:
      StopPlayback();
      Store(d);
      SaveCharacterFile(store_, d.Window(), kSaveWithDialog, true);
      break;
    case kLoadData:
    case kLoadDof:
      StopPlayback();
      // The load replaces data that playback shows, so it must have ended, not merely been told to
      // stop.
      WaitForPlaybackToEnd();
      if (LoadCharacterWithDialog(store_, d.Window(), id == kLoadDof)) ShowLoadedCharacter(d);
      break;
    case kLoadPt:
    case kLoadCg:
      StopPlayback();
      WaitForPlaybackToEnd();
      if (id == kLoadPt ? LoadPartsFile(d.Window()) : LoadCgFile(d.Window())) {
        d.SetSelection(kFrameList, 0);
        d.Repaint();
      }
      break;
    case kSaveAni:
      StopPlayback();
      Store(d);
      SavePatternFile(d.Window());
      break;
    case kLoadAni:
      StopPlayback();
      WaitForPlaybackToEnd();
      if (LoadPatternFile(d.Window())) {
        FillFrameList(d, store_);
        Show(d);
        d.Repaint();
        UpdatePatternComboEntry(d, store_, store_.currentPattern);
        d.SetSelection(kPatternList, store_.currentPattern);
      }
      break;
    case kPaletteChange:
      LoadPaletteSet(d);
      d.Repaint();
      break;
    case kOutputData:
      Store(d);
      RunToolsDialog(d);
      Show(d);
      break;
    case kAttackDetails:
      d.RunModal(kAttackDialogResource, attack_);
      break;
    case kBitConvert:
      Store(d);
      RunFlagEditorDialog(d);
      break;
    case kBulkEdit:
      Store(d);
      RunBulkEditDialog(d);
      Show(d);
      break;
    case kNameEdit:
      if (RunNameEditDialog(d, store_) == 1) UpdatePatternComboEntry(d, store_, store_.currentPattern);
      Show(d);
      break;
    case kAnime:
      StartPlayback(d);
      break;
    case kStop:
      if (Playback().active) {
        // The 30 ms pause gives playback time to wind down before the repaint, because OnPaint
        // draws nothing while it is still active.
        editor::StopPlayback(false);
        host::SleepMs(30);
        d.Repaint();
      }
      break;
    case kRedraw:
    case kUnreachedShowStore:
      Store(d);
      Show(d);
      d.Repaint();
      break;
    case kUnreachedStoreShow:
      Store(d);
      Show(d);
      break;
    case kClearBox:
    case kClearAttackBox:
      // Zeroed corners make x1 equal x2 and y1 equal y2, which IsBoxPresent treats as no box.
      // Store then carries the zeros into the record.
      for (int corner : id == kClearBox ? kBoxCorners : kAttackBoxCorners) {
        SetDialogInt(d, corner, 0, true);
      }
      Store(d);
      Show(d);
      d.Repaint();
      break;
    case kEditAttackBoxes:
      // Ticking one edit mode unticks the other, so a drag has one kind of box to act on.
      // Unticking leaves the other alone, and both may be off.
      if (d.Checked(kEditAttackBoxes)) d.SetChecked(kEditBoxes, false);
      d.Repaint();
      break;
    case kEditBoxes:
      if (d.Checked(kEditBoxes)) d.SetChecked(kEditAttackBoxes, false);
      d.Repaint();
      break;
    case kShowAttackBoxes:
    case kShowBoxes:
      d.Repaint();
      break;
    case kShowTransparent:
      state_.showTransparentColour = d.Checked(kShowTransparent);
      Store(d);
      Show(d);
      d.Repaint();
      break;
    case kZoom1:
    case kZoomHalf:
    case kZoom2:
    case kZoom3:
    case kCenter:
    case kZoomApply:
    case kReferenceNone:
    case kReferenceNormal:
    case kReferenceThrow:
    case kReferenceClear:
      PreviewViewCommand(d, id);
      d.Repaint();
      break;
    case kReferenceGet:
    case kReferencePaste:
      // These two share the handler of the group below but also refresh the fields and preview
      // here.
      FrameListCommand(d, store_, state_, id);
      Show(d);
      d.Repaint();
      break;
    case kParts:
    case kCg:
    case kCut:
    case kCopy:
    case kAllPaste:
    case kKelvotPaste:
    case kStatusPaste:
    case kFlagPaste:
    case kEffectPaste:
    case kIfPaste:
    case kAttackPaste:
    case kAniCopy:
    case kAniPaste:
    case kAniCopy2:
    case kAniPaste2:
    case kPatPaste:
      FrameListCommand(d, store_, state_, id);
      break;
    default:
      break;
  }
}

void MainDialog::OnSpin(DialogControls& d, int id, int position) {
  // Typed values go into the records before the spin acts, so Show doesn't replace them with older
  // ones. The second Store writes back what the fields hold after the change.
  Store(d);
  OnSpinScroll(d, store_, state_, id, position);
  Show(d);
  Store(d);
  d.Repaint();
}

void MainDialog::OnPaint(DialogControls& d) {
  if (!Playback().active) DrawPreview(d);
}

void MainDialog::OnMouse(DialogControls& d, int kind, int x, int y) {
  OnPreviewMouse(d, store_, state_, kind, x, y);
}

}  // namespace editor
