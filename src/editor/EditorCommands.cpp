/*
 * Carries the main dialog's commands to the preview, playback, file and tool modules, handing them
 * the shared character store and editor state. View settings exist twice, in the editor state and
 * in the drawing's own view, so the preview commands and the start of playback first copy them
 * across under the playback lock. A view command also copies its result back. The file commands
 * pass the store and owner window on and return the outcome.
 */
#include "editor/EditorCommands.h"

#include <cstdio>
#include <vector>

#include "editor/BulkEdit.h"
#include "editor/ControlIds.h"
#include "editor/DataTools.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorState.h"
#include "editor/FramePreview.h"
#include "editor/GraphicsUpload.h"
#include "editor/PatternFile.h"
#include "editor/Playback.h"
#include "editor/SurfaceSlots.h"

namespace editor {

namespace {
// The dialog keeps the view settings it edits (fields, mouse, spin) in the
// editor state; the drawing reads its own copy, taken under the playback lock.
void TakeViewSettings() {
  // The lock is held to the end of the function, so a thread that takes it while drawing sees the
  // old settings or the new ones, not a mixture.
  const EditorState& s = State();
  std::lock_guard<std::mutex> g(PlaybackLock());
  PreviewView& v = View();
  v.zoom = s.previewZoom;
  v.scrollX = s.previewScrollX;
  v.scrollY = s.previewScrollY;
  v.frameKind = s.previewFrameKind;
  v.backgroundIndex = s.backgroundColourIndex;
  v.showTransparent = s.showTransparentColour;
  v.reference = s.reference;
}

// Frame kind, background and transparency go one way only, from the editor state to the view; a
// change made to them in the view is lost at the next TakeViewSettings.
void GiveViewSettings() {
  EditorState& s = State();
  std::lock_guard<std::mutex> g(PlaybackLock());
  const PreviewView& v = View();
  s.previewZoom = v.zoom;
  s.previewScrollX = v.scrollX;
  s.previewScrollY = v.scrollY;
  s.reference = v.reference;
}
}  // namespace

void DrawPreview(DialogControls& d) {
  TakeViewSettings();
  using namespace main101;
  PreviewControls controls{d.Checked(kRedrawOff), d.Checked(kEditBoxes), d.Checked(kShowBoxes),
                           d.Checked(kEditAttackBoxes), d.Checked(kShowAttackBoxes)};
  int32_t counter = 0;
  if (DrawPreview(Store(), controls, &counter) == 1) SetDialogInt(d, kDrawCounter, counter, true);
}

void PreviewViewCommand(DialogControls& d, int id) {
  using namespace main101;
  TakeViewSettings();
  // The destructor copies the settings back on every way out, the early returns of the switch
  // included. Otherwise the next TakeViewSettings would overwrite the command's result.
  struct Give {
    ~Give() { GiveViewSettings(); }
  } give;
  const int32_t pattern = GetDialogInt(d, kReferencePattern, true);
  const int32_t frame = GetDialogInt(d, kReferenceFrame, true);
  const int32_t transform = d.Selection(kReferenceTransformList);
  float zoom = 0;
  switch (id) {
    case kZoom1: zoom = 1.0f; break;
    case kZoomHalf: zoom = 0.5f; break;
    case kZoom2: zoom = 2.0f; break;
    case kZoom3: zoom = 3.0f; break;
    case kZoomApply: ZoomFromText(d.Text(kZoomText).c_str()); return;
    case kCenter: CentrePreview(); return;
    case kReferenceNone: SetReferenceMode(0, pattern, frame, transform); return;
    case kReferenceNormal: SetReferenceMode(1, pattern, frame, transform); return;
    case kReferenceThrow: SetReferenceMode(2, pattern, frame, transform); return;
    case kReferenceClear: ClearReferencePosition(pattern, frame, transform); return;
    default: return;
  }
  // A zoom button that is no longer checked goes back to normal size: clearing the double-size one
  // gives 1.0, shown as 1.000.
  if (!d.Checked(id)) zoom = 1.0f;
  SetPreviewZoom(zoom);
  char text[32];
  std::snprintf(text, sizeof text, "%5.3f", static_cast<double>(zoom));
  d.SetText(kZoomText, text);
}

CellPreviewInfo DrawCellSelectPreview(DialogControls& d, int source, int entry) {
  TakeViewSettings();
  DrawCellSelectPreview(Store(), source == 0, entry, View().showTransparent);
  const CellSelectCounters& c = CellSelectCount();
  // The picture is copied from the preview surface into the dialog.
  if (void* bits = LockSurfaceSlot(kPreviewSlot)) {
    const edgfx::SurfaceDesc& desc = Graphics().table.slots[kPreviewSlot].desc;
    const int bytes = static_cast<int>(desc.format.bitCount / 8);
    // The loops read a fixed 640 by 480 pixels, so a smaller surface is left out.
    if (bytes > 0 && desc.width >= 640 && desc.height >= 480) {
      std::vector<uint32_t> picture(640 * 480);
      for (int y = 0; y < 480; ++y) {
        // Rows lie pitch bytes apart, which can exceed width times pixel size. At 16 bits, pixel
        // 10 of row 2 starts at 2 * pitch + 20.
        const uint8_t* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * desc.pitch;
        for (int x = 0; x < 640; ++x) {
          picture[static_cast<size_t>(y) * 640 + x] =
              0xFF000000u | edgfx::DecodePixel(desc.format, row + static_cast<size_t>(x) * bytes);
        }
      }
      // The pixels are in our own vector by now, so the surface need not stay locked while the
      // dialog draws.
      UnlockSurfaceSlot(kPreviewSlot);
      d.PresentPicture(cell105::kPreviewX, cell105::kPreviewY, 640, 480, picture.data(), 640);
    } else {
      UnlockSurfaceSlot(kPreviewSlot);
    }
  }
  return {c.parts, c.width, c.height};
}

int LastUploadPageCount() { return Uploads().cgPages; }

void StartPlayback(DialogControls&) {
  TakeViewSettings();
  StartPlayback(Store());
}

void WaitForPlaybackToEnd() { StopPlayback(true); }

int SavePatternFile(UiWindow owner) { return SavePatternFile(Store(), owner); }

int LoadPatternFile(UiWindow owner) { return LoadPatternFile(Store(), owner); }

int LoadPartsFile(UiWindow owner) { return LoadPartsFile(Store(), owner); }

int LoadCgFile(UiWindow owner) { return LoadCgFile(Store(), owner); }

void LoadPaletteSet(DialogControls& d) {
  LoadPaletteSet(Store(), GetDialogInt(d, main101::kPaletteNumber, true));
}

int RunToolsDialog(DialogControls& d) {
  ToolsDialog dialog(Store());
  return d.RunModal(kToolsDialogResource, dialog);
}

int RunBulkEditDialog(DialogControls& d) {
  BulkEditDialog dialog(Store(), State());
  return d.RunModal(kBulkEditDialogResource, dialog);
}

}  // namespace editor
