// Mouse editing on the main dialog's preview: boxes spanned with the left
// button, the reference frame moved, the view scrolled with the right button,
// the pointer's preview coordinates shown; and the spin controls.
#include <cstdio>

#include "editor/ControlIds.h"
#include "editor/EditorCommands.h"
#include "editor/FrameFields.h"

namespace editor {
namespace {

using namespace main101;

// Client position of the preview's top left pixel; PixelOf subtracts it.
constexpr int kPreviewLeft = 354, kPreviewTop = 27;

int Frame(const CharacterStore& s) { return s.currentFrame < kMaxFrames ? s.currentFrame : 0; }

// Returns a reference into the pattern record, so writing to it edits the pattern directly. The
// remainder keeps the selected number inside its group of slots, with attack boxes counted from
// kFirstAttackBoxSlot.
Kvt4Box& EditedBox(CharacterStore& s, bool attack) {
  int slot = attack ? kFirstAttackBoxSlot + s.selectedAttackBox % kAttackBoxCount
                    : s.selectedBox % (kFirstSpecialBoxSlot + kSpecialBoxCount);
  return s.patterns[s.currentPattern].boxes[Frame(s)][slot];
}

// The preview pixel of a client pixel (its low 16 bits, as a message carries it).
void PixelOf(int x, int y, int32_t* px, int32_t* py) {
  *px = static_cast<uint16_t>(x) - kPreviewLeft;
  *py = static_cast<uint16_t>(y) - kPreviewTop;
}

// The outermost row and column at 0 do not count as inside. A pointer left of the client area
// arrives as a large 16-bit number: -1 becomes 65535 - 354 = 65181 and fails the upper limit.
bool Inside(int32_t px, int32_t py) { return px >= 1 && px <= 639 && py >= 1 && py <= 479; }

// The preview point under a preview pixel.
void PointOf(const EditorState& st, int32_t px, int32_t py, int32_t* x, int32_t* y) {
  *x = static_cast<int32_t>(px / st.previewZoom + st.previewScrollX);
  *y = static_cast<int32_t>(py / st.previewZoom + st.previewScrollY);
}

// Ends both kinds of drag but undoes nothing they have already changed.
void ResetDrag(EditorState& st) {
  st.dragMode = 0;
  st.scrollDrag = false;
}

void ShowReferencePosition(DialogControls& d, const EditorState& st) {
  char text[64];
  std::snprintf(text, sizeof text, "X:%d Y:%d %d", st.reference.originX, st.reference.originY,
                st.reference.transform);
  d.SetText(kReferencePosition, text);
}

void Move(DialogControls& d, CharacterStore& s, EditorState& st, int x, int y) {
  // Saved before the new position is worked out, and also while the pointer is outside, so dx and
  // dy cover just the last move and coming back inside causes no jump.
  st.previousPixelX = st.pixelX;
  st.previousPixelY = st.pixelY;
  PixelOf(x, y, &st.pixelX, &st.pixelY);
  const bool inside = Inside(st.pixelX, st.pixelY);
  if (inside) {
    PointOf(st, st.pixelX, st.pixelY, &st.previewMouseX, &st.previewMouseY);
    SetDialogInt(d, kMouseX, st.previewMouseX, true);
    SetDialogInt(d, kMouseY, st.previewMouseY, true);
  } else {
    st.previewMouseX = st.previewMouseY = -1;
    d.SetText(kMouseX, "---");
    d.SetText(kMouseY, "---");
  }
  const int32_t dx = st.pixelX - st.previousPixelX, dy = st.pixelY - st.previousPixelY;
  if (st.dragMode == 1) {
    for (bool attack : {true, false}) {
      if (!d.Checked(attack ? kEditAttackBoxes : kEditBoxes)) continue;
      Kvt4Box& b = EditedBox(s, attack);
      // Only the second corner follows the pointer. It may lie left of or above the first until
      // LeftUp puts them in order.
      b.x2 = static_cast<int16_t>(st.previewMouseX);
      b.y2 = static_cast<int16_t>(st.previewMouseY);
    }
    ShowBoxFields(d, s);
    d.Repaint();
  }
  if (st.dragMode == 2) {
    // The reference moves by preview pixels, whatever the zoom.
    st.reference.originX += dx;
    st.reference.originY += dy;
    ShowReferencePosition(d, st);
    d.Repaint();
  }
  if (st.scrollDrag) {
    if (inside) {
      // The scroll runs at twice the pointer's speed: 5 pixels add 10. Outside the preview it
      // stands still, but the drag goes on.
      st.previewScrollX = static_cast<int16_t>(st.previewScrollX + 2 * dx);
      st.previewScrollY = static_cast<int16_t>(st.previewScrollY + 2 * dy);
    }
    d.Repaint();
  }
}

// The button messages: false (after resetting the drags) when the pointer is
// outside the preview.
bool ButtonInside(EditorState& st, int x, int y, int32_t* mx, int32_t* my) {
  // mx and my are written only when the result is true.
  int32_t px, py;
  PixelOf(x, y, &px, &py);
  if (!Inside(px, py)) {
    ResetDrag(st);
    return false;
  }
  PointOf(st, px, py, mx, my);
  return true;
}

int LeftDown(DialogControls& d, CharacterStore& s, EditorState& st, int x, int y) {
  int32_t mx, my;
  if (!ButtonInside(st, x, y, &mx, &my)) return 0;
  st.previewMouseX = mx;
  st.previewMouseY = my;
  // With both box kinds ticked, the attack box is the one started here.
  const bool attack = d.Checked(kEditAttackBoxes);
  if (attack || d.Checked(kEditBoxes)) {
    const auto cx = static_cast<int16_t>(mx), cy = static_cast<int16_t>(my);
    // The old box is replaced by a single point, the fixed corner of the new one.
    EditedBox(s, attack) = Kvt4Box{cx, cy, cx, cy};
    st.dragMode = 1;
    ShowBoxFields(d, s);
    d.Repaint();
  } else if (st.reference.mode == 1 || st.reference.mode == 2) {
    // Moving the reference frame needs both box check boxes off, since box editing is tested
    // first.
    st.dragMode = 2;
    d.Repaint();
  }
  return 1;
}

int LeftUp(DialogControls& d, CharacterStore& s, EditorState& st, int x, int y) {
  int32_t mx, my;
  if (!ButtonInside(st, x, y, &mx, &my)) return 0;
  // Move has already shifted the reference, so there is nothing left to settle.
  if (st.dragMode == 2) {
    d.Repaint();
    st.dragMode = 0;
    return 1;
  }
  if (st.dragMode != 1) return 1;
  for (bool attack : {true, false}) {
    if (!d.Checked(attack ? kEditAttackBoxes : kEditBoxes)) continue;
    Kvt4Box& b = EditedBox(s, attack);
    // Corners (50,40) and (20,60) become (20,40) and (50,60). A box without width or height, such
    // as a plain click leaves, is cleared to zeros.
    if (b.x1 != b.x2 && b.y1 != b.y2) {
      if (b.x1 > b.x2) std::swap(b.x1, b.x2);
      if (b.y1 > b.y2) std::swap(b.y1, b.y2);
    } else {
      b = Kvt4Box{0, 0, 0, 0};
    }
  }
  ShowBoxFields(d, s);
  d.Repaint();
  st.dragMode = 0;
  return 1;
}

}  // namespace

// Returns 1 for a button message inside the preview and 0 for everything else, moves included.
int OnPreviewMouse(DialogControls& d, CharacterStore& s, EditorState& st, int kind, int x, int y) {
  int32_t mx, my;
  switch (kind) {
    case kMouseMove:
      Move(d, s, st, x, y);
      return 0;
    case kMouseLeftDown:
      return LeftDown(d, s, st, x, y);
    case kMouseLeftUp:
      return LeftUp(d, s, st, x, y);
    case kMouseRightDown:
      // The point is not used here; the call serves for its inside test and for resetting the
      // drags. scrollDrag is separate from dragMode, so scrolling can run during a left-button
      // drag.
      if (!ButtonInside(st, x, y, &mx, &my)) return 0;
      st.scrollDrag = true;
      return 1;
    case kMouseRightUp:
      if (!ButtonInside(st, x, y, &mx, &my)) return 0;
      st.scrollDrag = false;
      return 1;
    default:
      return 0;
  }
}

void OnSpinScroll(DialogControls& d, CharacterStore& s, EditorState& st, int id, int position) {
  // Position 0 counts up and any other position counts down.
  const int step = position == 0 ? 1 : -1;
  Kvt4Anim& a = s.patterns[s.currentPattern].anims[Frame(s)];
  switch (id) {
    case kSpinOffsetX:
      a.offsetX = static_cast<int16_t>(a.offsetX + step);
      break;
    case kSpinOffsetY:
      a.offsetY = static_cast<int16_t>(a.offsetY + step);
      break;
    case kSpinWait:
      // The 16-bit value wraps: one step down from 0 gives 65535.
      a.wait = static_cast<uint16_t>(a.wait + step);
      break;
    case kSpinBackground:
      st.backgroundColourIndex += step;
      // The colour index goes round within 0-9, so 9 is followed by 0 and 0 is preceded by 9.
      if (st.backgroundColourIndex < 0) st.backgroundColourIndex = 9;
      if (st.backgroundColourIndex >= 10) st.backgroundColourIndex = 0;
      break;
    default:
      // Leaves before the control is set back to 0, which is done for the four known spins only.
      return;
  }
  SetDialogInt(d, id, 0, true);
}

}  // namespace editor
