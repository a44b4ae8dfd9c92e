#pragma once
// The main editor dialog (resource 101): its opening, the selection
// notifications, the command table, the spin controls, painting, the mouse on
// the preview, and the exit with its confirmation.
#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"
#include "editor/FrameFields.h"

namespace editor {

class MainDialog : public DialogProc {
 public:
  MainDialog(CharacterStore& store, EditorState& state)
      : store_(store), state_(state), attack_(store, state) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;
  void OnSpin(DialogControls& dialog, int id, int position) override;
  void OnPaint(DialogControls& dialog) override;
  void OnMouse(DialogControls& dialog, int kind, int x, int y) override;

 private:
  void StopPlayback();
  void Store(DialogControls& d) { StoreFrameFields(d, store_, state_); }
  void Show(DialogControls& d) { ShowFrameFields(d, store_, state_); }
  // After a data file was loaded: the lists and fields of the new character.
  void ShowLoadedCharacter(DialogControls& d);
  void Exit(DialogControls& d);

  CharacterStore& store_;
  EditorState& state_;
  AttackDialog attack_;
};

}  // namespace editor
