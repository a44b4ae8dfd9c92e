/*
 * Gives the graphics layer a window of its own to draw on and passes the preview part of that
 * window's image to the main dialog each time the image changes. The window and the current dialog
 * sit in one static record. The first set-up fills it, a later one only swaps the dialog, and the
 * release empties it.
 */
#include "editor/EditorGraphicsHooks.h"

#include <vector>

#include "editor/CharacterFile.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorInput.h"
#include "editor/FramePreview.h"
#include "editor/GraphicsUpload.h"
#include "editor/Playback.h"
#include "editor/SurfaceSlots.h"

namespace editor {

namespace {

constexpr int kPreviewWidth = 640, kPreviewHeight = 480;
// The main dialog's client area the preview window stands for.
constexpr int kWindowWidth = kPreviewClientX + kPreviewWidth, kWindowHeight = kPreviewClientY + kPreviewHeight;

struct Wiring {
  edgfx::Window* window = nullptr;
  DialogControls* dialog = nullptr;
};
Wiring& Wired() {
  static Wiring w;
  return w;
}

// A blit onto the primary surface changed the window's image: the dialog shows
// its preview part (on the thread that blitted).
void OnImageChanged(edgfx::Window* window, void* context) {
  auto* dialog = static_cast<DialogControls*>(context);
  std::vector<uint32_t> image;
  int width = 0, height = 0;
  edgfx::CopyWindowImage(window, &image, &width, &height);
  // The pointer arithmetic below would read past the end of a smaller image.
  if (width < kWindowWidth || height < kWindowHeight) return;
  // Sets the top byte, the alpha, to opaque: 0x00123456 becomes 0xFF123456.
  for (uint32_t& p : image) p |= 0xFF000000u;
  dialog->PresentPicture(kPreviewClientX, kPreviewClientY, kPreviewWidth, kPreviewHeight,
                         image.data() + static_cast<size_t>(kPreviewClientY) * width + kPreviewClientX, width);
}

void PostRepaint(void* context) { static_cast<DialogControls*>(context)->PostRepaint(); }

}  // namespace

bool SetUpEditorGraphics(DialogControls& mainDialog) {
  Wiring& w = Wired();
  const bool made = w.window != nullptr;
  if (!made) w.window = edgfx::CreateWindow(0, 0, kWindowWidth, kWindowHeight);
  if (!w.window) return false;
  // A dialog opened again while the devices live takes them over.
  w.dialog = &mainDialog;
  edgfx::SetWindowOwnerData(w.window, mainDialog.Window());
  edgfx::SetImageChangedCallback(w.window, OnImageChanged, &mainDialog);
  SetUploadGraphics(UploadGraphics);
  SetPlaybackRepaint(PostRepaint, &mainDialog);
  // The surfaces of the earlier set-up are kept; the preview slot tells whether it had succeeded.
  if (made) return SurfaceSlotExists(kPreviewSlot) == 1;
  bool ok = InitEditorGraphics(w.window, kGraphicsKeepWindow, kGraphicsBackClipper, kPreviewWidth, kPreviewHeight,
                               16) == 1;
  ok = ok && CreateSurfaceSlot(kSnapshotSlot, kPreviewWidth, kPreviewHeight, 5) == 1;
  ok = ok && CreateSurfaceSlot(kPreviewSlot, kPreviewWidth, kPreviewHeight, 5) == 1;
  // Runs even when the graphics failed, and its own result does not count.
  InitEditorInput(w.window);
  return ok;
}

void OnActivateApp(bool active) {
  Wiring& w = Wired();
  if (!active || !w.window) return;
  edgfx::ActivateWindow(w.window);
  // The overload without arguments, from the graphics layer, not a recursion.
  OnActivateApp();
}

void ReleaseEditorDevices() {
  // The playback thread must have ended before the surfaces and the window go.
  StopPlayback(true);
  ReleaseEditorInput();
  ReleaseEditorGraphics();
  SetPlaybackRepaint(nullptr, nullptr);
  Wiring& w = Wired();
  if (w.window) {
    edgfx::SetImageChangedCallback(w.window, nullptr, nullptr);
    edgfx::DestroyWindow(w.window);
  }
  w = Wiring();
}

}  // namespace editor
