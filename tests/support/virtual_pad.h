#pragma once
// A virtual SDL joystick for as long as the object lives: a game pad the tests can
// plug in, move and unplug. SDL's joystick layer is started while one exists.
#include <cstdint>
#include <string>

struct _SDL_Joystick;

namespace testsupport {

class VirtualPad {
 public:
  VirtualPad(const std::string& name, int axes, int buttons, int hats);
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool attached() const { return instanceId_ >= 0; }
  int instanceId() const { return instanceId_; }
  const std::string& name() const { return name_; }

  // Values show after the next joystick update. The pad is opened on first use.
  void SetAxis(int axis, int16_t value);
  void SetButton(int button, bool down);
  void SetHat(int hat, uint8_t sdlHat);  // SDL_HAT_* bits
  // The test's own handle (opens the pad).
  _SDL_Joystick* Handle();
  // Unplugs the pad.
  void Detach();

 private:
  std::string name_;
  int instanceId_ = -1;
  _SDL_Joystick* joystick_ = nullptr;
  bool sdlStarted_ = false;
};

}  // namespace testsupport
