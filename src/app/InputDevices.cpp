/*
 * Turns game controllers into per-player pad records, and opens and releases the keyboard and
 * mouse beside them. InitInputDevices comes first; it creates the input system and enumerates the
 * controllers into ControllerSlots. UpdatePlayerInput then polls each slot, condenses its raw
 * state into ControllerSummaries, and reads those through PadAssignments to fill PadRecords.
 * Presses and releases come from comparing with the previous contents of the summaries and
 * records, so an additional poll within a frame uses up the summaries' edges.
 */
#include "app/InputDevices.h"

#include <cstring>

ControllerSlot ControllerSlots[kMaxControllers] = {};
int ControllerCount = 0;
ControllerSummary ControllerSummaries[kMaxControllers] = {};
PadAssignment PadAssignments[kPadPlayers] = {};
PadRecord PadRecords[kPadPlayers] = {};

namespace {
input::System* InputSystem = nullptr;
input::Device* Keyboard = nullptr;
input::Device* Mouse = nullptr;
host::WindowHandle InputWindow = nullptr;

// A lost controller is asked again only a few times per frame.
constexpr int kMaxReacquire = 4;

// Directions are numeric keypad digits, indexed by the POV angle in 45 degree steps clockwise from
// up: index 0 is 8 (up), index 2 is 6 (right).
constexpr int kPovDigits[10] = {8, 9, 6, 3, 2, 1, 4, 7, 0, 0};

void ClearState(input::JoyState* state) {
  std::memset(state, 0, sizeof *state);
  // Zero is a valid angle, up, so the centred value has to be written after the memset.
  for (uint32_t& p : state->pov) p = 0xFFFF;
}

// Releases the first `count` slots but resets all summaries.
void ClearSlots(int count) {
  for (int i = 0; i < count && i < kMaxControllers; ++i) {
    ControllerSlot& s = ControllerSlots[i];
    if (s.device) input::ReleaseDevice(s.device);
    s = ControllerSlot();
  }
  // A cleared summary reads as a cleared state: no buttons, POV centred (a POV
  // of 0 would read as up until the first poll).
  for (ControllerSummary& sum : ControllerSummaries) {
    sum = ControllerSummary();
    // SummariseController reports a press only for a bit set in notHeld, so all ones lets a button
    // already down at the first poll count as pressed.
    sum.notHeld = 0xFFFFFFFFu;
    sum.pov = 0xFFFF;
  }
}

// Sets up a keyboard or mouse device; false when one of the first three steps fails.
bool OpenSystemDevice(bool keyboard, input::Device** out) {
  // A device created before a later step fails stays in `*out`, where ReleaseInputDevices finds
  // and frees it.
  if (host::Failed(keyboard ? input::CreateKeyboard(InputSystem, out) : input::CreateMouse(InputSystem, out)))
    return false;
  if (host::Failed(input::SetDataFormat(*out, keyboard ? input::DataFormat::Keyboard : input::DataFormat::Mouse)))
    return false;
  if (host::Failed(input::SetCooperativeLevel(*out, InputWindow, input::kCoopNonExclusive | input::kCoopForeground)))
    return false;
  // The results of these two calls are ignored, so a device that cannot be acquired yet still
  // counts as opened.
  input::SetBufferSize(*out, 8);
  input::Acquire(*out);
  return true;
}

// Carries a failure out of the enumeration, since SetRange returns true to go on whatever
// happened.
struct RangeRequest {
  input::Device* device;
  bool failed;
};

bool SetRange(const input::ObjectInstance& object, void* context) {
  auto* req = static_cast<RangeRequest*>(context);
  if (host::Failed(input::SetAxisRange(req->device, object.id, -1000, 1000))) req->failed = true;
  return true;
}

bool IgnoreButton(const input::ObjectInstance&, void*) { return true; }

// Enumeration callback that fills the slot at ControllerCount. The count rises only on full
// success, so a device that fails leaves its slot to the next one.
bool OpenController(const input::DeviceInstance& instance, void*) {
  ControllerSlot& slot = ControllerSlots[ControllerCount];
  if (slot.device) {
    input::ReleaseDevice(slot.device);
    slot.device = nullptr;
  }
  input::Device* dev = nullptr;
  if (host::Failed(input::CreateController(InputSystem, instance, &dev))) return true;
  slot.device = dev;
  RangeRequest range{dev, false};
  range.failed = host::Failed(input::SetDataFormat(dev, input::DataFormat::Joystick)) ||
                 host::Failed(input::SetCooperativeLevel(dev, InputWindow, input::kCoopExclusive | input::kCoopBackground)) ||
                 host::Failed(input::GetCapabilities(dev, &slot.caps));
  // Both passes give axes the range -1000 to 1000, on which the scaling in SummariseController
  // relies.
  if (!range.failed) input::EnumerateObjects(dev, input::ObjectFilter::Axes, SetRange, &range);
  if (!range.failed) input::EnumerateObjects(dev, input::ObjectFilter::AbsoluteAxes, SetRange, &range);
  if (range.failed) {
    input::ReleaseDevice(dev);
    slot = ControllerSlot();
    return true;
  }
  slot.povCount = slot.caps.povs;
  input::EnumerateObjects(dev, input::ObjectFilter::Buttons, IgnoreButton, nullptr);
  input::GetDeviceInfo(dev, &slot.instance);
  ClearState(&slot.state);
  ++ControllerCount;
  ControllerSummaries[ControllerCount - 1].valid = 1;
  // Returning false ends the enumeration once the slots are full, which keeps the index above
  // within the array.
  return ControllerCount < kMaxControllers;
}

int32_t HalfAxis(int32_t value, bool positive) {
  if (positive) return value > 0 ? value : 0;
  return value < 0 ? -value : 0;
}
}  // namespace

// May be called again, since it releases the earlier devices first. On failure it returns 0 and
// keeps what was opened until the next release. Having no controller is not a failure.
int InitInputDevices(host::WindowHandle mainWindow) {
  ReleaseInputDevices();
  InputWindow = mainWindow;
  if (host::Failed(input::CreateSystem(&InputSystem))) return 0;
  if (!OpenSystemDevice(true, &Keyboard)) return 0;
  if (!OpenSystemDevice(false, &Mouse)) return 0;
  EnumGameControllers();
  return 1;
}

void EnumGameControllers() {
  // Must run before the count is zeroed, because the count says how many slots to release.
  ClearSlots(ControllerCount);
  ControllerCount = 0;
  if (!InputSystem) return;
  input::EnumerateControllers(InputSystem, OpenController, nullptr);
}

void PollInputDevices() {
  for (int i = 0; i < kMaxControllers; ++i) {
    ControllerSlot& slot = ControllerSlots[i];
    ClearState(&slot.state);
    if (!slot.device) {
      // Summarising the cleared state turns buttons still held into releases once a device is
      // gone.
      SummariseController(i);
      continue;
    }
    if (host::Failed(input::Poll(slot.device))) {
      // The summary keeps the previous frame for this one, unless the controller
      // is gone: then it reads as an empty slot instead of holding its buttons.
      host::Result r = input::Acquire(slot.device);
      // Four attempts at most, counting the one above, and only while the answer is that input was
      // lost. Even a successful acquire reads nothing until the next poll.
      for (int n = 1; n < kMaxReacquire && r == input::kResultInputLost; ++n) r = input::Acquire(slot.device);
      if (r == input::kResultUnplugged) SummariseController(i);
      continue;
    }
    input::GetJoyState(slot.device, &slot.state);
    // Without a POV the field could read 0, which would mean up.
    if (slot.povCount == 0) {
      for (uint32_t& p : slot.state.pov) p = 0xFFFF;
    }
    SummariseController(i);
  }
}

void SummariseController(int slot) {
  if (slot < 0 || slot >= kMaxControllers) return;
  const input::JoyState& st = ControllerSlots[slot].state;
  ControllerSummary& s = ControllerSummaries[slot];
  // Full deflection gives 1000 * 0.1275 = 127.5, cut to 127; -1000 gives -127 and 500 gives 63.
  for (int a = 0; a < 6; ++a) s.axes[a] = static_cast<int32_t>(st.axes[a] * 0.1275);
  s.pov = st.pov[0];
  s.slider = static_cast<int32_t>(st.sliders[0] * 0.1275);
  // The old masks are saved before the reset, because the edges below are derived from them.
  uint32_t oldHeld = s.held, oldNotHeld = s.notHeld;
  s.held = s.notHeld = s.pressed = s.released = 0;
  for (int b = 0; b < 32; ++b) {
    uint32_t bit = 1u << b;
    if (st.buttons[b] & 0x80) {
      s.held |= bit;
      // With button 0 held before and buttons 0 and 1 down now, held becomes 3 and pressed becomes
      // 2.
      if (oldNotHeld & bit) s.pressed |= bit;
    } else {
      s.notHeld |= bit;
      if (oldHeld & bit) s.released |= bit;
    }
  }
  s.valid = 1;
}

int PovToDirection(uint32_t pov) {
  if ((pov & 0xFFFF) == 0xFFFF) return 0;
  // Angles are in hundredths of a degree and the division cuts down: 13500 / 4500 = 3 gives digit
  // 3 (down right), while 4499 still gives 8 (up).
  uint32_t q = pov / 4500;
  return q < 10 ? kPovDigits[q] : 0;
}

// Returns 0 to 127 for any kind of input, with buttons and POV directions giving 0 or 127. The
// tests rely on the codes being ordered as buttons, POV, axes, slider.
int32_t ReadAssignedInput(int slot, int32_t code) {
  if (slot < 0 || slot >= kMaxControllers || code <= kAssignNone || code >= kAssignCodeCount) return 0;
  const ControllerSummary& s = ControllerSummaries[slot];
  if (code <= kAssignButton16) return (s.held >> (code - 1)) & 1 ? 127 : 0;
  if (code <= kAssignPovRight) {
    // A diagonal satisfies two codes: digit 9 counts as up and as right.
    int d = PovToDirection(s.pov);
    bool on = false;
    switch (code) {
      case kAssignPovUp: on = d == 7 || d == 8 || d == 9; break;
      case kAssignPovDown: on = d == 1 || d == 2 || d == 3; break;
      case kAssignPovLeft: on = d == 1 || d == 4 || d == 7; break;
      default: on = d == 3 || d == 6 || d == 9; break;
    }
    return on ? 127 : 0;
  }
  if (code <= kAssignAxisRZMinus) {
    // Codes come in plus and minus pairs per axis, so n = 3 is the negative half of axis 1,
    // returned as a positive amount.
    int n = code - kAssignAxisXPlus;
    return HalfAxis(s.axes[n / 2], n % 2 == 0);
  }
  return HalfAxis(s.slider, code == kAssignSliderPlus);
}

void UpdatePlayerInput() {
  PollInputDevices();
  for (int p = 0; p < kPadPlayers; ++p) {
    const PadAssignment& a = PadAssignments[p];
    PadRecord& r = PadRecords[p];
    // Device 0 gives slot -1, which reads zeros.
    int slot = a.device - 1;
    auto read = [slot](int32_t code) { return ReadAssignedInput(slot, code); };

    int32_t oldDirection = r.direction;
    r.direction = r.changedDirection = r.releasedDirection = 0;
    // Left wins over right and, below, up wins over down when both are held.
    bool left = read(a.left) != 0, right = read(a.right) != 0;
    if (read(a.up)) r.direction = left ? 7 : right ? 9 : 8;
    else if (read(a.down)) r.direction = left ? 1 : right ? 3 : 2;
    else r.direction = left ? 4 : right ? 6 : 0;
    // Moving from 8 to 9 sets changedDirection to 9 and no release; letting go then leaves
    // changedDirection 0 and sets releasedDirection to 9.
    if (r.direction != oldDirection) r.changedDirection = r.direction;
    if (r.direction == 0 && oldDirection != 0) r.releasedDirection = oldDirection;

    // Edges come from the record's own last state, not the summary's, because an assigned button
    // may be an axis or POV code.
    uint32_t oldHeld = r.held;
    r.held = r.pressed = r.released = 0;
    for (int i = 0; i < kPadButtonCount; ++i) {
      uint32_t bit = 1u << i;
      if (read(a.buttons[i])) {
        r.held |= bit;
        if (!(oldHeld & bit)) r.pressed |= bit;
      } else if (oldHeld & bit) {
        r.released |= bit;
      }
    }

    // Joins two assignments into one value from -127 to 127. The negative side wins when both are
    // active, and a plain button gives full deflection.
    auto stick = [&read, &a](int negative) {
      int32_t v = -read(a.axes[negative]);
      return v != 0 ? v : read(a.axes[negative + 1]);
    };
    r.stickLY = stick(0);
    r.stickLX = stick(2);
    r.stickRY = stick(4);
    r.stickRX = stick(6);
  }
}

void ClearPadRecords() {
  // The next update sees nothing held before, so buttons still down report as pressed again.
  for (PadRecord& r : PadRecords) r = PadRecord();
}

void ReleaseInputDevices() {
  if (!InputSystem) return;
  if (Keyboard) input::ReleaseDevice(Keyboard);
  Keyboard = nullptr;
  // Goes over all slots, not just the counted ones, and before the system that made the devices is
  // released.
  for (ControllerSlot& s : ControllerSlots) {
    if (s.device) {
      input::Unacquire(s.device);
      input::ReleaseDevice(s.device);
    }
    s.device = nullptr;
  }
  ControllerCount = 0;
  if (Mouse) input::ReleaseDevice(Mouse);
  Mouse = nullptr;
  input::ReleaseSystem(InputSystem);
  InputSystem = nullptr;
}
