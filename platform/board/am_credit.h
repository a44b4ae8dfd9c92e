#pragma once
// Coins and credits. Only the entry points the platform link calls are here yet;
// they accept their arguments and report nothing (no credits, no events). Credit
// counting is to be completed with the credit work.
//   board.ini [Credit]: InitResult (0), ExitResult (0).
#include <cstdint>

constexpr int kAmCreditNotStarted = -3;

// A coin-counter decrement the credit library asks a node to make.
struct AmCreditDecrementEvent {
  int32_t valid;  // 1
  int32_t node;   // 1 or 2
  int32_t slot;
  int32_t amount;
};

// The configuration block, the two counter areas of the credit record and the
// three coin settings of the region.
int amCreditInit(const uint8_t* config, void* stateArea, void* counterArea, int first, int second,
                 int third);
int amCreditExit();
// A node's coin counters (`count` of them) and its service bits (0x10, 0x20).
int amCreditSetNodeCoins(int node, int count, const uint16_t* counters, int serviceBits);
// The board's SERVICE switch: 16 while held, else 0.
int amCreditSetServiceInput(int bits);
// The next decrement the credit library asks for, or null.
const AmCreditDecrementEvent* amCreditGetDecrementEvent();
// Whether the credit state / the coin and credit counters changed since the last
// copy, and the copies (16 and 32 bytes).
int amCreditIsStateChanged();
int amCreditCopyState(void* area16);
int amCreditIsCounterChanged();
int amCreditCopyCounters(void* area32);

namespace board {
// Test hooks: the last coins a node handed over (false when none), and a
// decrement event the next amCreditGetDecrementEvent returns.
bool CreditLastNodeCoins(int node, uint16_t counters[2], int* serviceBits);
void QueueCreditDecrement(int node, int slot, int amount);
}  // namespace board
