// Every test program runs headless unless told otherwise: SDL's offscreen video
// (real OpenGL through EGL) and dummy audio, and Qt's offscreen platform. Set before
// main, so children started by end-to-end tests inherit it too.
#include <cstdlib>

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
} headlessEnvironment;
}  // namespace
