#pragma once
// Test hooks of the graphics layer: injected failures and counters.
#include "gfx/types.h"

namespace gfx::testing {

// The next `count` texture creations fail with `result` (0 turns it off).
void FailNextTextureCreations(int count, Result result);
// Texture creations attempted since the process started.
int TextureCreationAttempts();
// The next `count` locks report success without a pointer.
void NullBitsOnNextLocks(int count);
// The next `count` unlocks fail.
void FailNextUnlocks(int count);
// The next runtime creation fails.
void FailNextRuntimeCreation();
// The next `count` device creations fail.
void FailNextDeviceCreations(int count);

// Used by the layer itself: counts an attempt and says whether it must fail.
Result NextTextureCreationResult();
bool TakeNullBitsLock();
bool TakeUnlockFailure();
bool TakeRuntimeFailure();
bool TakeDeviceFailure();

}  // namespace gfx::testing
