#include "board/am_credit.h"

#include <cstring>

#include "board/board_internal.h"

// To be completed with the credit work: coins into credits, prices, texts, events.
namespace {
bool g_started = false;
struct NodeCoins {
  bool set = false;
  uint16_t counters[2] = {0, 0};
  int service = 0;
} g_nodeCoins[2];
bool g_eventQueued = false;
AmCreditDecrementEvent g_event = {};
}  // namespace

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
  if (!g_started) return kAmCreditNotStarted;
  if (node < 1 || node > 2 || !counters || count < 0) return -2;
  NodeCoins& n = g_nodeCoins[node - 1];
  n.set = true;
  for (int i = 0; i < 2; ++i) n.counters[i] = i < count ? counters[i] : 0;
  n.service = serviceBits;
  return 0;
}

int amCreditSetServiceInput(int bits) { return g_started ? 0 : kAmCreditNotStarted; }

const AmCreditDecrementEvent* amCreditGetDecrementEvent() {
  if (!g_eventQueued) return nullptr;
  g_eventQueued = false;
  return &g_event;
}

int amCreditIsStateChanged() { return 0; }
int amCreditCopyState(void* area16) { return g_started ? 0 : kAmCreditNotStarted; }
int amCreditIsCounterChanged() { return 0; }
int amCreditCopyCounters(void* area32) { return g_started ? 0 : kAmCreditNotStarted; }

namespace board {
void ResetCreditLib() {
  g_started = false;
  for (auto& n : g_nodeCoins) n = NodeCoins{};
  g_eventQueued = false;
}

bool CreditLastNodeCoins(int node, uint16_t counters[2], int* serviceBits) {
  if (node < 1 || node > 2 || !g_nodeCoins[node - 1].set) return false;
  counters[0] = g_nodeCoins[node - 1].counters[0];
  counters[1] = g_nodeCoins[node - 1].counters[1];
  if (serviceBits) *serviceBits = g_nodeCoins[node - 1].service;
  return true;
}

void QueueCreditDecrement(int node, int slot, int amount) {
  g_event = {1, node, slot, amount};
  g_eventQueued = true;
}
}  // namespace board
