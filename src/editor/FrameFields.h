#pragma once
// The two-way binding between the main dialog's controls (and the attack
// dialog's) and the character store: showing the current pattern and frame in
// the controls, storing the controls back, the lists the controls choose from,
// and the text form of a frame's eight effects.
#include <cstdint>
#include <string>

#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"

namespace editor {

// Copies the default names into the name table and adds the 256 entries
// "%03d : %s" to the pattern list.
void FillPatternCombo(DialogControls& dialog, CharacterStore& store);
// Fills the fixed lists of the main dialog, then the pattern list.
void FillFixedCombos(DialogControls& dialog, CharacterStore& store);
// Entry "%03d : %s ＊" when the pattern has frames, else "%03d : %s".
void UpdatePatternComboEntry(DialogControls& dialog, const CharacterStore& store, int pattern);
// One entry per frame of the current pattern: "%03d: %s" with the cell's name
// ("%03d:" for a frame without a cell). The frame number chosen in the list
// stays chosen when the new list has it.
void FillFrameList(DialogControls& dialog, CharacterStore& store);
// The name of a cell (a parts set 0-999 or sprite-cut slot 10000-12999), read
// inside its 32-byte field; empty when the graphics are not loaded or the number
// names nothing.
std::string CellName(CharacterStore& store, uint16_t cell);

void ShowBoxFields(DialogControls& dialog, const CharacterStore& store);
void ShowFrameFields(DialogControls& dialog, CharacterStore& store, EditorState& state);
void StoreFrameFields(DialogControls& dialog, CharacterStore& store, EditorState& state);

// Readouts: the waits of frames 0 to `frame`, and the waits from the last frame at
// or before `frame` that marks the attack's appearance through `frame` (0 when
// there is none).
int32_t WaitSum(const Kvt4Pattern& pattern, int frame);
int32_t WaitSinceAttackAppears(const Kvt4Pattern& pattern, int frame);

// The text of the eight effects ("Effect0" to "Effect7", two lines each).
constexpr size_t kEffectTextSize = 2000;
std::string FormatEffectText(const Kvt4Effect (&effects)[kEffectSlots]);
// Reads effects back from such a text; an entry that is missing leaves its
// effect unchanged. The text is cut to what a 2,000-byte buffer holds.
void ParseEffectText(const std::string& text, Kvt4Effect (&effects)[kEffectSlots]);

// The attack dialog's fields.
void ShowAttackFields(DialogControls& dialog, Kvt4Attack& attack, int frame);
void StoreAttackFields(const DialogControls& dialog, Kvt4Attack& attack);

// The attack dialog (resource 114) over the current frame's attack record.
class AttackDialog : public DialogProc {
 public:
  AttackDialog(CharacterStore& store, EditorState& state) : store_(store), state_(state) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;
  void OnSpin(DialogControls& dialog, int id, int position) override;

 private:
  Kvt4Attack& Current();
  CharacterStore& store_;
  EditorState& state_;
};

}  // namespace editor
