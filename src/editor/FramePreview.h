#pragma once
// The 640 x 480 frame preview: the view settings, the drawing of one frame (a
// parts set or a sprite-cut image) into the preview render target, the reference
// figure, the origin cross, the box outlines and the composition shown on the
// main dialog.
//
// Preview coordinates: one unit is one target pixel at zoom 1 and scroll 0; a
// point (x, y) lands on the target at ((x - scroll X) x zoom, (y - scroll Y) x zoom).
#include <atomic>
#include <cstdint>

#include "editor/CharacterStore.h"
#include "editor/EditorState.h"
#include "editorgfx/editorgfx.h"

namespace editor {


struct PreviewView {
  float zoom;
  int16_t scrollX, scrollY;
  int32_t frameKind;        // 1 when the current frame is a sprite-cut frame
  int32_t backgroundIndex;  // 0-9
  bool showTransparent;
  ReferenceFrame reference;
  std::atomic<bool> busy;
  int32_t drawCounter;
};
PreviewView& View();

// What the preview reads of the main dialog's check boxes.
struct PreviewControls {
  bool screenUpdateOff;  // "画面更新ＯＦＦ"
  bool editBoxes;        // "判定の編集をする"
  bool showBoxes;        // its "表示"
  bool editAttackBoxes;  // "攻撃判定の編集をする"
  bool showAttackBoxes;  // its "表示"
};

// Background colours 0-9 as 0x00RRGGBB.
extern const uint32_t kBackgroundColours[10];
// Where the preview lies in the dialog's client area.
constexpr int kPreviewClientX = 354;
constexpr int kPreviewClientY = 27;
constexpr int kSpriteCutOriginX = kCgOriginX, kSpriteCutOriginY = kCgOriginY;

// column 0: the current frame and a normal reference; 1: a throw reference.
int DrawTransformOfFlip(int32_t stored, int column);
void ClearPreviewTarget();
void DrawPreviewFrame(CharacterStore& store, int32_t pattern, int32_t frame, int32_t drawTransform,
                      bool showTransparent, int32_t originX, int32_t originY, bool throwReference);
void DrawOriginCross(const CharacterStore& store);
// colour as 0x00BBGGRR.
void DrawBoxOutline(int32_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colorRef);
void DrawBoxOverlay(const CharacterStore& store, const PreviewControls& controls, int32_t slot);
// Composes the still preview and copies it onto the dialog. 1 when composed; the
// counter to show in the dialog goes to `counterShown`.
int DrawPreview(CharacterStore& store, const PreviewControls& controls, int32_t* counterShown);

// The playback's blended draws: frame toward `next` with weight t of the current
// frame (1 draws it unchanged). The parts one fills the background itself.
void DrawPartsFrameBlend(CharacterStore& store, int32_t frame, int32_t next, int32_t drawTransform,
                         bool showTransparent, double t);
void DrawCgFrameBlend(CharacterStore& store, int32_t pattern, int32_t frame, int32_t drawTransform,
                      bool showTransparent, int32_t originX, int32_t originY, bool throwReference, int32_t next,
                      double t);
// Angles in 1/10000 turn blended the short way, in degrees: w 0 gives a, 1 gives b.
double InterpolateAngle(int32_t a, int32_t b, double w);

// The cell-select dialog's picture of parts set or sprite-cut slot `index`
// (drawn only while the preview is suspended), and what the dialog shows of it.
constexpr int kCellSelectNodes = 512;
struct CellSelectCounters {
  int32_t parts = 0;  // placements drawn, or the cells' widths / 16
  int32_t width = 0, height = 0;
  uintptr_t nodes[3 * kCellSelectNodes] = {};
};
CellSelectCounters& CellSelectCount();
void DrawCellSelectPreview(CharacterStore& store, bool partsMode, int32_t index, bool outline);

// View commands (they take PlaybackLock): the zoom buttons, "Center" and the typed zoom. A typed zoom that
// is not a number above 0 whose scroll fits 16 bits is refused (0).
void SetPreviewZoom(float zoom);
void CentrePreview();
int ZoomFromText(const char* text);
// The reference figure's mode buttons and "Clear", with the dialog's fields.
void SetReferenceMode(int32_t mode, int32_t pattern, int32_t frame, int32_t transform);
void ClearReferencePosition(int32_t pattern, int32_t frame, int32_t transform);

}  // namespace editor
