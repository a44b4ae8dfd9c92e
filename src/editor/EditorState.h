#pragma once
// The editor's process-wide state beside the character store: the preview's view
// settings, the copy buffers, the playback flag and the vector names. Nothing of
// it is saved; it starts as ResetEditorState leaves it each time the program runs.
#include <atomic>
#include <cstdint>

#include "editor/ControlLayer.h"
#include "editor/FileUtil.h"
#include "editor/Kvt4Records.h"

namespace editor {

// The figure drawn under the current frame for reference.
struct ReferenceFrame {
  int32_t mode;       // 0 none, 1 normal, 2 throw
  int32_t pattern;    // 0-255
  int32_t frame;
  int32_t transform;  // 0-9 (list 1220)
  int32_t originX;    // preview coordinates
  int32_t originY;
};

// One frame's five records, filled by "Copy".
struct FrameCopyBuffer {
  Kvt4Anim anim;
  Kvt4Status status;
  Kvt4FrameConditions conditions;
  Kvt4Attack attack;
  Kvt4Box boxes[kBoxSlots];
};

// Preview origins of the two kinds of frame (preview coordinates).
constexpr int kCgOriginX = 128, kCgOriginY = 224;
constexpr int kPartsOriginX = 320, kPartsOriginY = 448;

struct EditorState {
  // The main dialog (the playback thread's final repaint goes here).
  DialogControls* mainDialog;
  // 0 parts frame, 1 sprite-cut frame (set when the fields are shown).
  int32_t previewFrameKind;
  // View settings.
  float previewZoom;
  int16_t previewScrollX, previewScrollY;
  int32_t backgroundColourIndex;  // 0-9
  bool showTransparentColour;
  ReferenceFrame reference;
  bool previewBusy;
  int32_t drawCounter;
  // Copy buffers.
  FrameCopyBuffer frameCopy;
  Kvt4Pattern patternCopy;
  // The mouse on the preview: the pointer in preview coordinates (-1, -1
  // outside), its pixel position in the preview now and at the move before, the
  // drag (0 none, 1 a box's second corner, 2 the reference frame) and the
  // right-button scroll.
  int32_t previewMouseX, previewMouseY;
  int32_t pixelX, pixelY, previousPixelX, previousPixelY;
  uint8_t dragMode;
  bool scrollDrag;
  // Names of the 256 vectors (the attack dialog's vector lists).
  VectorNameTable vectorNames;
};

// The process-wide state.
EditorState& State();
// The start values: zoom 1, scroll 0, 0, background 0, reference mode 0 at 128,
// 224, no transparent colour, empty copy buffers, no playback, default vector names.
void ResetEditorState(EditorState& state);

}  // namespace editor
