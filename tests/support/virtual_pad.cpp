/*
 * Attaches a virtual joystick to SDL and feeds it axis, button and hat values. The pad is
 * remembered by instance id because device indices shift as joysticks come and go, so opening and
 * detaching both search for the index afresh. The handle is opened on first use and kept until the
 * pad is detached; after that Handle returns null.
 */
#include "support/virtual_pad.h"

#include <SDL.h>

namespace testsupport {

VirtualPad::VirtualPad(const std::string& name, int axes, int buttons, int hats) : name_(name) {
  sdlStarted_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (!sdlStarted_) return;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = name_.c_str();
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index >= 0) instanceId_ = SDL_JoystickGetDeviceInstanceID(index);
}

VirtualPad::~VirtualPad() {
  // Detaching needs the joystick subsystem still running, so it comes before the quit. SDL counts
  // the starts, so other users of the subsystem keep theirs.
  Detach();
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

_SDL_Joystick* VirtualPad::Handle() {
  if (!joystick_ && instanceId_ >= 0) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == instanceId_) joystick_ = SDL_JoystickOpen(i);
    }
  }
  return joystick_;
}

void VirtualPad::SetAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(Handle(), axis, value); }

void VirtualPad::SetButton(int button, bool down) {
  SDL_JoystickSetVirtualButton(Handle(), button, down ? 1 : 0);
}

void VirtualPad::SetHat(int hat, uint8_t sdlHat) { SDL_JoystickSetVirtualHat(Handle(), hat, sdlHat); }

void VirtualPad::Detach() {
  if (instanceId_ < 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == instanceId_) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
  }
  if (joystick_) SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  instanceId_ = -1;
}

}  // namespace testsupport
