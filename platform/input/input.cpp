/*
 * Wraps SDL joysticks in device objects that are created, configured, acquired and then read. A
 * System counts its devices, and its hold on the joystick layer ends only once the system is
 * released and the count is zero, whichever comes last. Keyboard and mouse devices hold only
 * settings; a controller also owns an open SDL joystick. Poll refreshes SDL's state, and
 * GetJoyState then translates it into scaled axes, hat angles and button bytes. Both drop the
 * acquired flag when the controller is gone.
 */
#include "input/input.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace input {

struct System {
  int devices = 0;       // devices not yet released
  bool released = false;
};

enum class Kind { Keyboard, Mouse, Controller };

constexpr int kMaxAxes = 8;  // X, Y, Z, RX, RY, RZ, two sliders
constexpr int kMaxButtons = 128;
constexpr int kMaxPovs = 4;

// For a keyboard or mouse, joystick stays null, caps stay zero and instance keeps its id of -1.
struct Device {
  System* system = nullptr;
  Kind kind = Kind::Keyboard;
  bool formatSet = false;
  bool acquired = false;
  uint32_t coop = 0;
  int32_t bufferSize = 0;
  SDL_Joystick* joystick = nullptr;
  DeviceInstance instance;
  Capabilities caps;
  int32_t rangeMin[kMaxAxes];
  int32_t rangeMax[kMaxAxes];
};

namespace {

// Object ids: the kind in the high half, the index in the low half.
constexpr uint32_t kAxisObject = 0x10000;
// Button 3 is 0x20003 and axis 3 is 0x10003, so SetAxisRange can tell them apart by the high half.
constexpr uint32_t kButtonObject = 0x20000;

const char* const kAxisNames[kMaxAxes] = {"X", "Y", "Z", "RX", "RY", "RZ", "Slider0", "Slider1"};

void CopyText(char* out, size_t size, const char* text) {
  // A long name is cut to fit and still ends with a zero byte; a null name becomes empty text.
  std::snprintf(out, size, "%s", text ? text : "");
}

void FillInstance(int index, DeviceInstance* out) {
  *out = DeviceInstance();
  out->instanceId = SDL_JoystickGetDeviceInstanceID(index);
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), out->guid, sizeof out->guid);
  CopyText(out->productName, sizeof out->productName, SDL_JoystickNameForIndex(index));
  CopyText(out->instanceName, sizeof out->instanceName, SDL_JoystickNameForIndex(index));
}

host::Result NewDevice(System* system, Kind kind, Device** out) {
  if (!out) return host::kResultInvalidArg;
  *out = nullptr;
  // A released system may still exist because of its remaining devices, but it takes no new ones.
  if (!system || system->released) return host::kResultInvalidArg;
  Device* d = new (std::nothrow) Device();
  if (!d) return host::kResultOutOfMemory;
  d->system = system;
  d->kind = kind;
  for (int i = 0; i < kMaxAxes; ++i) {
    d->rangeMin[i] = 0;
    d->rangeMax[i] = 65535;
  }
  ++system->devices;
  *out = d;
  return host::kResultOk;
}

void DropSystemReference(System* system) {
  if (--system->devices == 0 && system->released) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    delete system;
  }
}

bool Attached(const Device* d) { return d->joystick && SDL_JoystickGetAttached(d->joystick); }

// SDL's -32768 .. 32767 onto the axis range, rounded.
int32_t ScaleAxis(int16_t v, int32_t lo, int32_t hi) {
  // Computed in 64 bits, since hi - lo can exceed 32. Range -1000..1000 gives a span of 2000:
  // -32768 maps to -1000, 32767 to 1000, and 0 to -1000 + (32768 * 2000 + 32767) / 65535 = 0.
  int64_t span = static_cast<int64_t>(hi) - lo;
  return static_cast<int32_t>(lo + ((static_cast<int64_t>(v) + 32768) * span + 32767) / 65535);
}

uint32_t HatToPov(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    // The centred hat lands here, as does any impossible combination of directions.
    default: return 0xFFFFFFFFu;
  }
}

}  // namespace

host::Result CreateSystem(System** out) {
  if (!out) return host::kResultInvalidArg;
  *out = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return host::kResultFail;
  System* s = new (std::nothrow) System();
  if (!s) {
    // SDL counts subsystem starts, so the one above must be paired with a quit on this path too.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return host::kResultOutOfMemory;
  }
  *out = s;
  return host::kResultOk;
}

void ReleaseSystem(System* system) {
  if (!system || system->released) return;
  // Marked before the count is looked at; with devices left, DropSystemReference finishes the job
  // when the last one goes.
  system->released = true;
  if (system->devices == 0) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    delete system;
  }
}

void EnumerateControllers(System* system, ControllerCallback callback, void* context) {
  if (!system || system->released || !callback) return;
  // Updates SDL first, so pads plugged in or pulled since the last update are reflected in the
  // list.
  SDL_JoystickUpdate();
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    DeviceInstance instance;
    FillInstance(i, &instance);
    if (instance.instanceId < 0) continue;
    if (!callback(instance, context)) return;
  }
}

host::Result CreateKeyboard(System* system, Device** out) { return NewDevice(system, Kind::Keyboard, out); }

host::Result CreateMouse(System* system, Device** out) { return NewDevice(system, Kind::Mouse, out); }

host::Result CreateController(System* system, const DeviceInstance& instance, Device** out) {
  host::Result r = NewDevice(system, Kind::Controller, out);
  if (host::Failed(r)) return r;
  Device* d = *out;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count && !d->joystick; ++i) {
    // SDL's list index shifts as pads come and go, so the pad is found by its attachment id.
    if (SDL_JoystickGetDeviceInstanceID(i) != instance.instanceId) continue;
    FillInstance(i, &d->instance);
    d->joystick = SDL_JoystickOpen(i);
  }
  if (!d->joystick) {
    // ReleaseDevice frees d and returns its count, so *out must be cleared or the caller would
    // hold a dangling pointer.
    ReleaseDevice(d);
    *out = nullptr;
    return kResultNoSuchDevice;
  }
  // SDL reports errors as negative counts, and the JoyState arrays have fixed sizes. Clamping both
  // ways keeps the loops in GetJoyState within them: a pad with 10 axes is treated as having 8.
  d->caps.axes = SDL_JoystickNumAxes(d->joystick);
  d->caps.buttons = SDL_JoystickNumButtons(d->joystick);
  d->caps.povs = SDL_JoystickNumHats(d->joystick);
  if (d->caps.axes < 0) d->caps.axes = 0;
  if (d->caps.axes > kMaxAxes) d->caps.axes = kMaxAxes;
  if (d->caps.buttons < 0) d->caps.buttons = 0;
  if (d->caps.buttons > kMaxButtons) d->caps.buttons = kMaxButtons;
  if (d->caps.povs < 0) d->caps.povs = 0;
  if (d->caps.povs > kMaxPovs) d->caps.povs = kMaxPovs;
  return host::kResultOk;
}

void ReleaseDevice(Device* device) {
  if (!device) return;
  // The joystick is closed while the layer is still up, and system is copied out before the
  // delete, because dropping the last count may shut the layer down.
  if (device->joystick) SDL_JoystickClose(device->joystick);
  System* system = device->system;
  delete device;
  DropSystemReference(system);
}

namespace {
std::mutex g_refuseLock;
std::string g_refuseFormat;

bool RefusesFormat(const Device* d) {
  std::lock_guard<std::mutex> g(g_refuseLock);
  return d->kind == Kind::Controller && !g_refuseFormat.empty() &&
         g_refuseFormat == d->instance.productName;
}
}  // namespace

void testing::RefuseDataFormat(const char* productName) {
  std::lock_guard<std::mutex> g(g_refuseLock);
  g_refuseFormat = productName ? productName : "";
}

host::Result SetDataFormat(Device* device, DataFormat format) {
  if (!device) return host::kResultInvalidArg;
  if (RefusesFormat(device)) return host::kResultInvalidArg;
  bool fits = (format == DataFormat::Keyboard && device->kind == Kind::Keyboard) ||
              (format == DataFormat::Mouse && device->kind == Kind::Mouse) ||
              (format == DataFormat::Joystick && device->kind == Kind::Controller);
  if (!fits) return host::kResultInvalidArg;
  device->formatSet = true;
  return host::kResultOk;
}

host::Result SetCooperativeLevel(Device* device, host::WindowHandle window, uint32_t flags) {
  if (!device) return host::kResultInvalidArg;
  // Exactly one bit of each pair must be set. Flags 5 split into access 1 and focus 4 and pass;
  // flags 7 give access 3, which matches neither choice.
  uint32_t access = flags & (kCoopExclusive | kCoopNonExclusive);
  uint32_t focus = flags & (kCoopForeground | kCoopBackground);
  if ((access != kCoopExclusive && access != kCoopNonExclusive) ||
      (focus != kCoopForeground && focus != kCoopBackground) ||
      (flags & ~(access | focus)) != 0)
    return host::kResultInvalidArg;
  if (focus == kCoopForeground && !host::IsWindowAlive(window)) return host::kResultInvalidArg;
  // Background readers want the pads also while the window has no focus.
  if (focus == kCoopBackground && device->kind == Kind::Controller)
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  device->coop = flags;
  return host::kResultOk;
}

host::Result SetBufferSize(Device* device, int32_t events) {
  if (!device || events < 0) return host::kResultInvalidArg;
  device->bufferSize = events;
  return host::kResultOk;
}

host::Result GetCapabilities(Device* device, Capabilities* out) {
  if (!device || !out) return host::kResultInvalidArg;
  *out = device->caps;
  return host::kResultOk;
}

host::Result GetDeviceInfo(Device* device, DeviceInstance* out) {
  if (!device || !out) return host::kResultInvalidArg;
  *out = device->instance;
  // Keyboard and mouse have no SDL name here, so fixed ones are put into the caller's copy; the
  // device stays unchanged.
  if (device->kind == Kind::Keyboard) CopyText(out->productName, sizeof out->productName, "Keyboard");
  if (device->kind == Kind::Mouse) CopyText(out->productName, sizeof out->productName, "Mouse");
  if (device->kind != Kind::Controller)
    CopyText(out->instanceName, sizeof out->instanceName, out->productName);
  return host::kResultOk;
}

void EnumerateObjects(Device* device, ObjectFilter filter, ObjectCallback callback, void* context) {
  if (!device || !callback || device->kind != Kind::Controller) return;
  if (filter == ObjectFilter::Buttons) {
    for (int b = 0; b < device->caps.buttons; ++b) {
      ObjectInstance o;
      o.id = kButtonObject | static_cast<uint32_t>(b);
      o.index = b;
      std::snprintf(o.name, sizeof o.name, "Button%d", b);
      if (!callback(o, context)) return;
    }
    return;
  }
  // Every joystick axis SDL knows is absolute.
  for (int a = 0; a < device->caps.axes; ++a) {
    ObjectInstance o;
    o.id = kAxisObject | static_cast<uint32_t>(a);
    o.index = a;
    CopyText(o.name, sizeof o.name, kAxisNames[a]);
    if (!callback(o, context)) return;
  }
}

host::Result SetAxisRange(Device* device, uint32_t objectId, int32_t min, int32_t max) {
  if (!device || min >= max) return host::kResultInvalidArg;
  // For id 0x10002 the index is 2 and the high half marks an axis. The check against caps.axes
  // keeps the index inside the range arrays.
  uint32_t index = objectId & 0xFFFFu;
  if ((objectId & ~0xFFFFu) != kAxisObject || static_cast<int>(index) >= device->caps.axes)
    return kResultNoSuchObject;
  device->rangeMin[index] = min;
  device->rangeMax[index] = max;
  return host::kResultOk;
}

host::Result Acquire(Device* device) {
  if (!device || !device->formatSet) return host::kResultInvalidArg;
  if (device->kind == Kind::Controller && !Attached(device)) return kResultUnplugged;
  if (device->acquired) return kResultNoEffect;
  device->acquired = true;
  return host::kResultOk;
}

host::Result Unacquire(Device* device) {
  if (!device) return host::kResultInvalidArg;
  if (!device->acquired) return kResultNoEffect;
  device->acquired = false;
  return host::kResultOk;
}

host::Result Poll(Device* device) {
  if (!device) return host::kResultInvalidArg;
  if (device->kind != Kind::Controller) return kResultNoEffect;
  if (!device->acquired) return kResultNotAcquired;
  // SDL notices an unplugged pad during the update, so the attachment check has to follow it.
  SDL_JoystickUpdate();
  if (!Attached(device)) {
    device->acquired = false;
    return kResultInputLost;
  }
  return host::kResultOk;
}

host::Result GetJoyState(Device* device, JoyState* out) {
  if (!device || !out || device->kind != Kind::Controller) return host::kResultInvalidArg;
  if (!device->acquired) return kResultNotAcquired;
  // No update happens here, so the values are those of SDL's latest one; without a Poll they may
  // be old.
  if (!Attached(device)) {
    device->acquired = false;
    return kResultInputLost;
  }
  // Clears the buttons past caps.buttons, which the loop below doesn't write.
  std::memset(out, 0, sizeof *out);
  for (int a = 0; a < kMaxAxes; ++a) {
    int32_t v = 0;
    if (a < device->caps.axes)
      v = ScaleAxis(SDL_JoystickGetAxis(device->joystick, a), device->rangeMin[a], device->rangeMax[a]);
    // Axes 0 to 5 go to axes, and 6 and 7 to sliders 0 and 1; those the pad lacks read 0 even if
    // the range excludes 0.
    if (a < 6) out->axes[a] = v;
    else out->sliders[a - 6] = v;
  }
  for (int h = 0; h < kMaxPovs; ++h)
    out->pov[h] = h < device->caps.povs ? HatToPov(SDL_JoystickGetHat(device->joystick, h)) : 0xFFFFFFFFu;
  for (int b = 0; b < device->caps.buttons; ++b)
    out->buttons[b] = SDL_JoystickGetButton(device->joystick, b) ? 0x80 : 0;
  return host::kResultOk;
}

}  // namespace input
