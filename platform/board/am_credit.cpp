#include "board/am_credit.h"

#include <cstring>

#include "board/board_internal.h"

// To be completed with the credit work: coins into credits, prices, texts, events.
namespace {
bool g_started = false;
}

int amCreditInit(const uint8_t* config, void* stateArea, void* counterArea, int first, int second,
                 int third) {
  int r = static_cast<int>(board::IniInt("Credit", "InitResult", 0));
  g_started = r == 0;
  board::LogCall("amCreditInit", r);
  return r;
}

int amCreditExit() {
  int r = g_started ? static_cast<int>(board::IniInt("Credit", "ExitResult", 0)) : kAmCreditNotStarted;
  g_started = false;
  board::LogCall("amCreditExit", r);
  return r;
}

int amCreditSetNodeCoins(int node, int count, const uint16_t* counters, int serviceBits) {
  return g_started ? 0 : kAmCreditNotStarted;
}

int amCreditSetServiceInput(int bits) { return g_started ? 0 : kAmCreditNotStarted; }

const AmCreditDecrementEvent* amCreditGetDecrementEvent() { return nullptr; }

int amCreditIsStateChanged() { return 0; }
int amCreditCopyState(void* area16) { return g_started ? 0 : kAmCreditNotStarted; }
int amCreditIsCounterChanged() { return 0; }
int amCreditCopyCounters(void* area32) { return g_started ? 0 : kAmCreditNotStarted; }

namespace board {
void ResetCreditLib() { g_started = false; }
}  // namespace board
