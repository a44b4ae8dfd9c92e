/*
 * Answers DIP and push-switch reads from board.ini and the control panel, and logs the result of
 * each library call. A push-switch read is either immediate or split into a request and a
 * response, with one request pending at a time. The calls share the state in g, and all but
 * amDipswInit need a successful start first.
 */
#include "board/am_dipsw.h"

#include "board/board_internal.h"
#include "board/control_panel.h"

namespace {
struct DipswState {
  bool started = false;
  // An output setting is a byte, so -1 cannot be mistaken for one.
  int output = -1;
  bool requested = false;
  uint8_t requestedValue = 0;
};
DipswState g;

uint8_t PushNow() {
  const board::PanelState& p = board::CurrentPanel();
  return static_cast<uint8_t>((p.test ? kAmPushswTest : 0) | (p.service ? kAmPushswService : 0));
}

int Logged(const char* name, int r) {
  board::LogCall(name, r);
  return r;
}
}  // namespace

int amDipswInit() {
  int r = static_cast<int>(board::IniInt("Dipsw", "InitResult", 0));
  // Starting again drops a pending request and the last output setting, even when the configured
  // result is a failure.
  g = DipswState{};
  g.started = r == 0;
  return Logged("amDipswInit", r);
}

int amDipswExit() {
  int r = g.started ? static_cast<int>(board::IniInt("Dipsw", "ExitResult", 0)) : kAmDipswNotStarted;
  g.started = false;
  return Logged("amDipswExit", r);
}

int amDipswGetData(uint8_t* dip) {
  if (!g.started) return Logged("amDipswGetData", kAmDipswNotStarted);
  if (!dip) return Logged("amDipswGetData", kAmDipswBadArgument);
  *dip = static_cast<uint8_t>(board::IniInt("Dipsw", "Value", 0));
  return Logged("amDipswGetData", 0);
}

int amDipswGetPushsw(uint8_t* push) {
  if (!g.started) return Logged("amDipswGetPushsw", kAmDipswNotStarted);
  if (!push) return Logged("amDipswGetPushsw", kAmDipswBadArgument);
  *push = PushNow();
  return Logged("amDipswGetPushsw", 0);
}

int amDipswSetOutput(uint8_t value) {
  if (!g.started) return Logged("amDipswSetOutput", kAmDipswNotStarted);
  g.output = value;
  return Logged("amDipswSetOutput", 0);
}

int amDipswRequestGetPushsw() {
  if (!g.started) return Logged("amDipswRequestGetPushsw", kAmDipswNotStarted);
  if (g.requested) return Logged("amDipswRequestGetPushsw", kAmDipswBusy);
  g.requested = true;
  // The switches are sampled now, so the response gives their state at the request, not at the
  // time it is collected.
  g.requestedValue = PushNow();
  return Logged("amDipswRequestGetPushsw", 0);
}

int amDipswResponseGetPushsw(uint8_t* push, int flags) {
  if (!g.started) return Logged("amDipswResponseGetPushsw", kAmDipswNotStarted);
  if (!g.requested) return Logged("amDipswResponseGetPushsw", kAmDipswNoRequest);
  // A null pointer is refused before the request is used up, so the caller can ask again.
  if (!push) return Logged("amDipswResponseGetPushsw", kAmDipswBadArgument);
  *push = g.requestedValue;
  g.requested = false;
  return Logged("amDipswResponseGetPushsw", 0);
}

namespace board {
int DipswOutput() { return g.output; }
void ResetDipsw() { g = DipswState{}; }
}  // namespace board
