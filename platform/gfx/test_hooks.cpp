/*
 * Keeps the failure counters that tests arm and the graphics layer uses up. A setter overwrites
 * its counter, and each matching operation in the layer then spends one until the counter reaches
 * zero. One lock guards all the counters, so tests may arm them while another thread is creating
 * or locking textures.
 */
#include "gfx/test_hooks.h"

#include <mutex>

namespace gfx::testing {

namespace {
std::mutex g_hookLock;
}  // namespace

namespace {
int g_failTextureCreations = 0;
Result g_failTextureResult = kResultFail;
int g_textureCreationAttempts = 0;
int g_nullBitsLocks = 0;
int g_failUnlocks = 0;
int g_failRuntime = 0;
int g_failDevices = 0;

// Spends one armed failure: with the counter at 2, two calls return true and the third returns
// false. A zero or negative count never fires.
bool Take(int* counter) {
  std::lock_guard<std::mutex> g(g_hookLock);
  if (*counter <= 0) return false;
  --*counter;
  return true;
}
}  // namespace

Result NextTextureCreationResult() {
  std::lock_guard<std::mutex> g(g_hookLock);
  // Counted before the result is chosen, so attempts that are made to fail are counted too.
  ++g_textureCreationAttempts;
  if (g_failTextureCreations <= 0) return kResultOk;
  --g_failTextureCreations;
  return g_failTextureResult;
}

bool TakeNullBitsLock() { return Take(&g_nullBitsLocks); }
bool TakeUnlockFailure() { return Take(&g_failUnlocks); }
bool TakeRuntimeFailure() { return Take(&g_failRuntime); }
bool TakeDeviceFailure() { return Take(&g_failDevices); }

void FailNextTextureCreations(int count, Result result) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_failTextureCreations = count;
  g_failTextureResult = result;
}

int TextureCreationAttempts() {
  std::lock_guard<std::mutex> g(g_hookLock);
  return g_textureCreationAttempts;
}

void NullBitsOnNextLocks(int count) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_nullBitsLocks = count;
}

void FailNextUnlocks(int count) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_failUnlocks = count;
}

void FailNextRuntimeCreation() {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_failRuntime = 1;
}

void FailNextDeviceCreations(int count) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_failDevices = count;
}

}  // namespace gfx::testing
