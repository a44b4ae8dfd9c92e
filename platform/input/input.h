#pragma once
// Game-input devices on SDL2's joystick API. A system object hands out devices: the
// keyboard and the mouse (opened, configured and acquired; their input is taken
// elsewhere) and every attached joystick as a controller. A controller is
// configured before use (data format, cooperative level, axis ranges), acquired,
// then polled: its axes come scaled to the range set on them, its hats as POV
// angles in hundredths of a degree and its buttons as bytes with bit 7 set while
// down. A controller that is unplugged stops answering: its polls fail with
// kResultInputLost and it cannot be acquired again.
//
// SDL shares a joystick between everyone who opens it, so exclusive access is
// recorded but not enforced; the simulated control panels may read the same pads.
#include <cstdint>

#include "host/result.h"
#include "host/window.h"

namespace input {

// Failures of this layer besides host::kResultFail and host::kResultInvalidArg.
constexpr host::Result kResultNotAcquired = static_cast<host::Result>(0x80A10001u);
constexpr host::Result kResultInputLost = static_cast<host::Result>(0x80A10002u);
constexpr host::Result kResultUnplugged = static_cast<host::Result>(0x80A10003u);
constexpr host::Result kResultNoSuchObject = static_cast<host::Result>(0x80A10004u);
constexpr host::Result kResultNoSuchDevice = static_cast<host::Result>(0x80A10005u);
// Success without effect (polling a device that needs no polling).
constexpr host::Result kResultNoEffect = host::kResultFalse;

struct System;
struct Device;

// What identifies one attached controller, and the names it reports.
struct DeviceInstance {
  int32_t instanceId = -1;   // this attachment; a re-plugged pad gets a new one
  char guid[33] = {};        // model and connection, as hex text
  char productName[260] = {};
  char instanceName[260] = {};
};

struct Capabilities {
  int32_t axes = 0;     // axis objects (at most 6 axes and 2 sliders)
  int32_t buttons = 0;  // at most 128
  int32_t povs = 0;     // at most 4
};

// Controller state as the last poll saw it.
struct JoyState {
  int32_t axes[6];     // X, Y, Z, RX, RY, RZ in the range set on each
  int32_t sliders[2];
  uint32_t pov[4];     // clockwise from up in 1/100 degree; 0xFFFFFFFF centred
  uint8_t buttons[128];  // bit 7 set while down
};

enum class DataFormat { Keyboard, Mouse, Joystick };

// Cooperative levels: one of exclusive / non-exclusive and one of foreground /
// background. A foreground level needs a live window.
enum : uint32_t {
  kCoopExclusive = 1,
  kCoopNonExclusive = 2,
  kCoopForeground = 4,
  kCoopBackground = 8,
};

// Objects of a controller.
enum class ObjectFilter { Axes, AbsoluteAxes, Buttons };
struct ObjectInstance {
  uint32_t id = 0;     // handle for SetAxisRange
  int32_t index = 0;   // axis 0..7 (6, 7 the sliders) or button number
  char name[32] = {};
};

using ControllerCallback = bool (*)(const DeviceInstance& instance, void* context);  // false stops
using ObjectCallback = bool (*)(const ObjectInstance& object, void* context);        // false stops

// Starts the joystick layer (SDL_INIT_JOYSTICK). The system lives until it is
// released and its last device with it.
host::Result CreateSystem(System** out);
void ReleaseSystem(System* system);

// Attached controllers in the order SDL lists them.
void EnumerateControllers(System* system, ControllerCallback callback, void* context);

host::Result CreateKeyboard(System* system, Device** out);
host::Result CreateMouse(System* system, Device** out);
// kResultNoSuchDevice when that attachment is gone.
host::Result CreateController(System* system, const DeviceInstance& instance, Device** out);
void ReleaseDevice(Device* device);

host::Result SetDataFormat(Device* device, DataFormat format);
host::Result SetCooperativeLevel(Device* device, host::WindowHandle window, uint32_t flags);
host::Result SetBufferSize(Device* device, int32_t events);
host::Result GetCapabilities(Device* device, Capabilities* out);
host::Result GetDeviceInfo(Device* device, DeviceInstance* out);
void EnumerateObjects(Device* device, ObjectFilter filter, ObjectCallback callback, void* context);
// Axes read `min` at one end and `max` at the other (default 0 .. 65535).
host::Result SetAxisRange(Device* device, uint32_t objectId, int32_t min, int32_t max);

// Needs a data format; kResultUnplugged for a controller that is gone.
host::Result Acquire(Device* device);
host::Result Unacquire(Device* device);
// Controllers: reads the device. kResultNotAcquired before Acquire, kResultInputLost
// once the controller was unplugged (it is then no longer acquired).
host::Result Poll(Device* device);
host::Result GetJoyState(Device* device, JoyState* out);

namespace testing {
// Test hook: controllers whose product name is `productName` refuse every data
// format (empty: none refuses).
void RefuseDataFormat(const char* productName);
}  // namespace testing

}  // namespace input
