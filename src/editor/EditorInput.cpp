/*
 * Opens the keyboard, the mouse and the game controllers into one static record and gives them
 * back. A failed keyboard or mouse step ends the set-up with 0 and leaves what was made in the
 * record, where ReleaseEditorInput finds it through the system pointer. A failed acquire is only
 * noted and does not stop the set-up.
 */
#include "editor/EditorInput.h"

namespace editor {

namespace {

constexpr int32_t kRangeMin = -65535;
constexpr int32_t kRangeMax = 65535;

// Carries the wanted position into the enumeration and the object's id back out.
struct AxisSearch {
  int index;
  uint32_t id;
  bool found;
};

// Returns true to go on to the next object and false to end the search at the match.
bool FindAxis(const input::ObjectInstance& object, void* context) {
  auto* s = static_cast<AxisSearch*>(context);
  if (object.index != s->index) return true;
  s->id = object.id;
  s->found = true;
  return false;
}

// The range of one axis, by its position in the data format (0 X, 1 Y, 2 Z).
host::Result SetRange(input::Device* device, int axis) {
  AxisSearch s{axis, 0, false};
  input::EnumerateObjects(device, input::ObjectFilter::Axes, FindAxis, &s);
  if (!s.found) return input::kResultNoSuchObject;
  return input::SetAxisRange(device, s.id, kRangeMin, kRangeMax);
}

void DropDevice(input::Device*& device) {
  input::ReleaseDevice(device);
  device = nullptr;
}

// Fills the entry at controllerCount and raises the count only on success, so the ready
// controllers lie without gaps from 0. If the second of three fails, the third lands in entry 1.
bool OnController(const input::DeviceInstance& instance, void* context) {
  InputState& st = *static_cast<InputState*>(context);
  int k = st.controllerCount;
  // A device left over from an earlier set-up would otherwise be lost when the entry is
  // overwritten.
  if (st.controllers[k]) DropDevice(st.controllers[k]);
  st.controllerReady[k] = 0;
  input::Device*& d = st.controllers[k];
  bool ok = host::Succeeded(input::CreateController(st.system, instance, &d)) &&
            host::Succeeded(input::SetDataFormat(d, input::DataFormat::Joystick)) &&
            host::Succeeded(input::SetCooperativeLevel(d, edgfx::HostWindow(st.window),
                                                       input::kCoopNonExclusive | input::kCoopBackground)) &&
            host::Succeeded(SetRange(d, 0)) && host::Succeeded(SetRange(d, 1));
  if (!ok) {
    if (d) DropDevice(d);
    return true;  // the next controller takes this entry
  }
  // The result is ignored, so a controller without a third axis still counts, while X and Y are
  // required.
  SetRange(d, 2);
  input::Acquire(d);
  st.controllerReady[k] = 1;
  ++st.controllerCount;
  // False at 16 ends the enumeration; another call would write past the arrays.
  return st.controllerCount < kMaxEditorControllers;
}

}  // namespace

InputState& EditorInput() {
  // Value-initialised, so all pointers and counts start at zero; it is never deleted.
  static auto* state = new InputState();
  return *state;
}

int InitEditorInput(edgfx::Window* window) {
  InputState& st = EditorInput();
  st.window = window;
  if (host::Failed(input::CreateSystem(&st.system))) {
    st.system = nullptr;
    return 0;
  }
  host::WindowHandle host = edgfx::HostWindow(window);
  const uint32_t foreground = input::kCoopNonExclusive | input::kCoopForeground;

  if (host::Failed(input::CreateKeyboard(st.system, &st.keyboard))) return 0;
  if (host::Failed(input::SetDataFormat(st.keyboard, input::DataFormat::Keyboard))) return 0;
  if (host::Failed(input::SetCooperativeLevel(st.keyboard, host, foreground))) return 0;
  input::SetBufferSize(st.keyboard, 16);
  st.lastAcquireResult = input::Acquire(st.keyboard);
  if (host::Succeeded(st.lastAcquireResult)) st.keyboardAcquired = 1;
  st.keyboardSetUp = 1;

  if (host::Failed(input::CreateMouse(st.system, &st.mouse))) return 0;
  if (host::Failed(input::SetDataFormat(st.mouse, input::DataFormat::Mouse))) return 0;
  if (host::Failed(input::SetCooperativeLevel(st.mouse, host, foreground))) return 0;
  st.lastAcquireResult = input::Acquire(st.mouse);
  st.mouseAcquired = host::Succeeded(st.lastAcquireResult) ? 1 : 0;
  st.mouseSetUp = 1;

  st.controllerCount = 0;
  input::EnumerateControllers(st.system, OnController, &st);
  st.controllersPresent = st.controllerCount > 0 ? 1 : 0;
  return 1;
}

void ReleaseEditorInput() {
  InputState& st = EditorInput();
  if (!st.system) return;
  DropDevice(st.keyboard);
  DropDevice(st.mouse);
  for (int k = 0; k < kMaxEditorControllers; ++k) {
    DropDevice(st.controllers[k]);
    st.controllerReady[k] = 0;
  }
  // Goes last, after the devices that were created from it.
  input::ReleaseSystem(st.system);
  st.system = nullptr;
  st.controllerCount = 0;
  st.controllersPresent = 0;
  st.keyboardAcquired = st.keyboardSetUp = st.mouseAcquired = st.mouseSetUp = 0;
}

}  // namespace editor
