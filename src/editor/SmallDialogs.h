#pragma once
// The small modal dialogs of the main dialog: the cell-select dialog (105)
// that picks a parts set or a sprite-cut image for frames, the flag calculator
// (109) and the pattern-name editor (112).
#include <cstdint>

#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"

namespace editor {

constexpr uint16_t kCellChoiceNone = 0xFFFF;
enum CellAction { kCellAdd = 0, kCellInsert = 1, kCellChange = 2 };

// What the main dialog hands the cell-select dialog and gets back.
struct CellSelection {
  int source = 0;                     // 0 parts sets, 1 sprite-cut slots
  uint16_t chosen = kCellChoiceNone;  // the list entry chosen, or none
  int action = kCellAdd;
  uint16_t count = 1;                 // frames to add or insert, 1-99
};

// One entry per parts set 0-999 ("%03d: %s" or "%03d: None") or sprite-cut
// slot 0-2999 ("%04d: %s" or "%04d: None"); nothing without the graphics.
// Returns the number of named entries.
int FillCellSelectList(DialogControls& dialog, CharacterStore& store, int source);

class CellSelectDialog : public DialogProc {
 public:
  CellSelectDialog(CharacterStore& store, CellSelection& selection)
      : store_(store), selection_(selection) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;
  void OnPaint(DialogControls& dialog) override;

 private:
  CharacterStore& store_;
  CellSelection& selection_;
};

class FlagEditorDialog : public DialogProc {
 public:
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;
  void OnTimer(DialogControls& dialog, int id) override;
  uint32_t value() const { return value_; }

 private:
  uint32_t value_ = 0;
  int display_ = 0;  // the radio button chosen
};

class NameEditDialog : public DialogProc {
 public:
  explicit NameEditDialog(CharacterStore& store) : store_(store) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;

 private:
  CharacterStore& store_;
};

}  // namespace editor
