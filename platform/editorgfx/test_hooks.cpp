/*
 * Holds one process-wide pretend machine, a table of planned failures and a count of calls, shared
 * by the graphics layer and the tests that steer it. Setters replace one part of the machine, and
 * MachineCopy hands out a snapshot, so a later setter does not alter a copy already taken.
 * TakeFailure both counts a call and uses up a planned failure. One mutex guards this state; the
 * live object count is a separate atomic.
 */
#include "editorgfx/test_hooks.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "editorgfx/internal.h"

namespace edgfx {

namespace {

struct Failure {
  Result result = kOk;
  // Failures still to hand out; at zero or below the entry stays in the map but calls succeed.
  int count = 0;
};

struct Hooks {
  std::mutex lock;
  Machine machine;
  std::map<std::string, Failure> failures;
  std::map<std::string, int> calls;
  bool initialised = false;
};

Hooks& H() {
  // Allocated once and not deleted, so the hooks stay usable while other static objects are being
  // destroyed.
  static auto* hooks = new Hooks;
  return *hooks;
}

std::atomic<int> g_liveObjects{0};

Machine DefaultMachine() {
  Machine m;
  testing::FakeDevice hw;
  hw.description = "OpenGL rasteriser";
  hw.name = "GL device";
  hw.desc.deviceId = 0x474C3344u;
  hw.desc.devCaps = kDevCapsHwRasterization | kDevCapsHwTransformAndLight;
  hw.desc.renderBitDepths = kBitDepth16 | kBitDepth32;
  hw.desc.maxTextureWidth = 4096;
  hw.desc.maxTextureHeight = 4096;
  m.devices.push_back(hw);
  m.desktop = {1024, 768, 32};
  const int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (int depth : {16, 32})
    for (const auto& s : sizes) m.modes.push_back({s[0], s[1], depth});
  m.depthFormats = {FormatDepth(16), FormatDepth(24), FormatDepth(32)};
  m.textureFormats = {FormatArgb8888(), FormatXrgb8888(), FormatR5G6B5(), FormatX1R5G5B5(),
                      FormatA1R5G5B5(), FormatA4R4G4B4(), FormatPalette8(), FormatRgb888()};
  m.videoMemory = 256ll << 20;
  const char* env = std::getenv("CVOS_EDITORGFX_UNAVAILABLE");
  m.unavailable = env && std::strcmp(env, "1") == 0;
  return m;
}

// The caller must hold the lock, since this fills in the default machine on first use. It does not
// lock itself: the mutex is not recursive and its callers already own it.
Hooks& Ready() {
  Hooks& h = H();
  if (!h.initialised) {
    h.machine = DefaultMachine();
    h.initialised = true;
  }
  return h;
}

}  // namespace

void CountObject(int delta) { g_liveObjects += delta; }

Machine MachineCopy() {
  Hooks& h = H();
  std::lock_guard<std::mutex> g(h.lock);
  return Ready().machine;
}

namespace testing {

void Reset() {
  Hooks& h = H();
  std::lock_guard<std::mutex> g(h.lock);
  // Building the default again also reads the environment variable again. The live object count is
  // left as it is.
  h.machine = DefaultMachine();
  h.initialised = true;
  h.failures.clear();
  h.calls.clear();
}

void SetDevices(const std::vector<FakeDevice>& devices) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.devices = devices;
}

void SetDesktop(int width, int height, int bitDepth) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.desktop = {width, height, bitDepth};
}

void SetDisplayModes(const std::vector<DisplayMode>& modes) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.modes = modes;
}

void SetDepthFormats(const std::vector<PixelFormat>& formats) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.depthFormats = formats;
}

void SetTextureFormats(const std::vector<PixelFormat>& formats) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.textureFormats = formats;
}

void SetVideoMemory(long long bytes) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.videoMemory = bytes;
}

void SetDisplayUnavailable(bool unavailable) {
  std::lock_guard<std::mutex> g(H().lock);
  Ready().machine.unavailable = unavailable;
}

void FailCall(const std::string& name, Result result, int count) {
  std::lock_guard<std::mutex> g(H().lock);
  // A second request for the same name replaces the first, so counts do not add up.
  Ready().failures[name] = {result, count};
}

int CallCount(const std::string& name) {
  std::lock_guard<std::mutex> g(H().lock);
  auto it = Ready().calls.find(name);
  return it == H().calls.end() ? 0 : it->second;
}

int LiveObjects() { return g_liveObjects.load(); }

Result TakeFailure(const char* name) {
  Hooks& h = H();
  std::lock_guard<std::mutex> g(h.lock);
  Ready();
  // Counted before the failure check, so failed calls appear in CallCount too.
  ++h.calls[name];
  auto it = h.failures.find(name);
  if (it == h.failures.end() || it->second.count <= 0) return kOk;
  // With a count of 2, two calls return the result and the third returns kOk.
  --it->second.count;
  return it->second.result;
}

}  // namespace testing
}  // namespace edgfx
