#pragma once
// Test hooks of the editor's graphics device: what the machine reports (3D
// devices, desktop mode, display modes, depth and texture formats, video memory),
// named calls failing, surfaces lost and the display object being unavailable.
// Reset() puts every hook back to the default machine.
#include <string>
#include <vector>

#include "editorgfx/editorgfx.h"

namespace edgfx::testing {

struct FakeDevice {
  std::string description;
  std::string name;
  DeviceDesc desc;
};

// The default machine: a 1024 x 768 desktop at 32 bits, one hardware device with
// transform and lighting (16- and 32-bit rendering, textures up to 4096), depth
// formats 16, 24 and 32 bits, the common texture formats, 256 MiB of video memory,
// a display mode list of the common sizes at 16 and 32 bits.
void Reset();

void SetDevices(const std::vector<FakeDevice>& devices);
void SetDesktop(int width, int height, int bitDepth);
void SetDisplayModes(const std::vector<DisplayMode>& modes);
void SetDepthFormats(const std::vector<PixelFormat>& formats);
void SetTextureFormats(const std::vector<PixelFormat>& formats);
void SetVideoMemory(long long bytes);
// The display object cannot be made (as when the CVOS_EDITORGFX_UNAVAILABLE
// environment variable is set to 1).
void SetDisplayUnavailable(bool unavailable);

// The next `count` calls of the named entry point fail with `result`. Names are
// the function names of editorgfx.h ("CreateDevice", "Blt", "BeginScene", ...).
void FailCall(const std::string& name, Result result, int count = 1);
// Calls made of an entry point since the last Reset (only those FailCall knows).
int CallCount(const std::string& name);

// Every live surface but managed textures loses its memory.
void LoseSurfaces();
// Live objects of the layer (windows not counted).
int LiveObjects();

// Used by the layer itself: counts a call and returns the failure to report, or kOk.
Result TakeFailure(const char* name);

}  // namespace edgfx::testing
