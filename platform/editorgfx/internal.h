#pragma once
// Shared insides of the editor's graphics device.
#include <atomic>
#include <mutex>
#include <vector>

#include "editorgfx/editorgfx.h"
#include "editorgfx/test_hooks.h"

namespace edgfx {

struct Object {
  std::atomic<int> refs{1};
  virtual ~Object() = default;
};
void CountObject(int delta);
void ReleaseObject(Object* object);

struct Window {
  std::atomic<int> refs{1};
  std::atomic<bool> open{true};
  host::WindowHandle host = nullptr;
  std::atomic<void*> ownerData{nullptr};
  mutable std::mutex lock;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint32_t> image;
  uint64_t writes = 0;
  ImageChanged changed = nullptr;
  void* changedContext = nullptr;
};
void AddRefWindow(Window* window);
void ReleaseWindow(Window* window);

struct Display : Object {
  Display();
  ~Display() override;
  uint32_t level = 0;
  Window* window = nullptr;
  DisplayMode mode;
  Surface* primary = nullptr;  // not a reference; cleared when the primary goes
  long long videoUsed = 0;
};

struct Clipper : Object {
  Clipper();
  ~Clipper() override;
  Window* window = nullptr;
};

struct Surface : Object {
  Surface();
  ~Surface() override;
  Display* display = nullptr;  // a reference
  SurfaceDesc desc;            // fields as made; pixels and pitch kept here
  std::vector<uint8_t> pixels;
  long long videoBytes = 0;
  bool lost = false;
  bool locked = false;
  bool dcOut = false;
  bool hasColorKey = false;
  uint32_t colorKey = 0;
  Clipper* clipper = nullptr;   // a reference
  Surface* backBuffer = nullptr;  // a reference (flip chain)
  Surface* depth = nullptr;       // a reference
  std::atomic<uint64_t> serial{1};
  std::mutex lock;  // pixels, lost and locked flags
};

// Bytes per pixel of a format (0 for an unusable one).
int BytesPerPixel(const PixelFormat& format);
// The pixel format of the display's current mode.
PixelFormat ModeFormat(int bitDepth);

// Current machine of the test hooks.
struct Machine {
  std::vector<testing::FakeDevice> devices;
  DisplayMode desktop;
  std::vector<DisplayMode> modes;
  std::vector<PixelFormat> depthFormats;
  std::vector<PixelFormat> textureFormats;
  long long videoMemory = 0;
  bool unavailable = false;
};
Machine MachineCopy();

}  // namespace edgfx
