/*
 * Turns the coin counters and service bits of two I/O nodes into credits, payments and coin
 * events. Node data enters through amCreditSetNodeCoins, which finds the chutes routed to that
 * node, has CountChute work out the new coins and passes them to AddCoins; checks, payments and
 * texts then use the same credit counts. The state sits in the global g, which amCreditInit
 * resets, so the chute routing has to be set after each start. The caller's saved areas are only
 * read at start: to keep them current, the caller polls the changed marks and copies the state and
 * counters out.
 */
#include "board/am_credit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_internal.h"

namespace {
// These values index Library::counters and fix the order of the saved counter area, so reordering
// them would mix up stored bookkeeping. AddCoins only sees chutes 0 and 1, so COIN3 and COIN4 just
// carry restored values.
enum Counter { kCoin1, kCoin2, kCoin3, kCoin4, kTotalCoins, kCoinCredits, kServiceCredits, kTotalCredits };

struct Chute {
  int node = 0;  // 1 or 2; 0 = no chute
  int slot = 0;  // 1-based coin slot of the node
  int serviceBit = 0;
  bool baseValid = false;
  bool retake = false;  // the next real counter value is taken as it stands
  uint16_t base = 0;    // the counter as last taken
  int outstanding = 0;  // a decrement asked for and not yet seen
};

struct NodeCoins {
  bool set = false;
  uint16_t counters[2] = {0, 0};
  int service = 0;
};

struct Library {
  bool started = false;
  bool perPlayer = true;
  int ceiling = 9;
  int coinsPerCredit = 1;
  int chuteCount = 2;
  bool freePlay = false;
  int startPrice = 1;
  int continuePrice = 1;
  int decrementAt = 8192;
  int credits[2] = {0, 0};
  int coinPart[2] = {0, 0};
  int32_t counters[8] = {};
  Chute chutes[2];
  int nodeService[2] = {0, 0};
  int boardService = 0;
  int events[16] = {};
  int eventHead = 0, eventCount = 0;
  AmCreditDecrementEvent decrements[2] = {};
  bool decrementQueued[2] = {false, false};
  bool stateChanged = false;
  bool counterChanged = false;
  char text[2][32] = {};
};

Library g;
// The hook data stays outside Library, so amCreditInit does not clear it.
NodeCoins g_nodeCoins[2];
bool g_hookQueued = false;
AmCreditDecrementEvent g_hookEvent = {};
AmCreditDecrementEvent g_handed = {};

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// With shared credits both players map to index 0; code that skips this mapping would find player
// 2's count empty.
int Owner(int player) { return g.perPlayer ? player : 0; }

// Ring buffer: a full queue drops the newest event. Storing player + 1 leaves 0 free to mean no
// event.
void PushEvent(int player) {
  if (g.eventCount >= 16) return;
  g.events[(g.eventHead + g.eventCount) % 16] = player + 1;
  ++g.eventCount;
}

// Example with 2 coins per credit, coin part 1 and 4 new coins: part is 5, so 2 credits are earned
// and a coin part of 1 stays.
void AddCoins(int chute, int coins) {
  if (coins <= 0) return;
  g.counters[kCoin1 + chute] += coins;
  g.counters[kTotalCoins] += coins;
  g.counterChanged = true;
  int p = Owner(chute);
  int part = g.coinPart[p] + coins;
  int earned = part / g.coinsPerCredit;
  // Only the room below the ceiling is given: with 8 credits, a ceiling of 9 and 2 earned, 1 is
  // given, and the credit counters below grow by that 1.
  int given = std::min(earned, std::max(0, g.ceiling - g.credits[p]));
  g.credits[p] += given;
  g.coinPart[p] = part % g.coinsPerCredit;
  if (g.credits[p] >= g.ceiling) g.coinPart[p] = 0;
  g.counters[kCoinCredits] += given;
  g.counters[kTotalCredits] += given;
  g.stateChanged = true;
  for (int i = 0; i < coins && i < 16; ++i) PushEvent(p);
}

// At the ceiling neither the credit nor its counters move, but the coin event is still queued.
void ServiceCredit(int player) {
  int p = Owner(player);
  if (g.credits[p] < g.ceiling) {
    ++g.credits[p];
    ++g.counters[kServiceCredits];
    ++g.counters[kTotalCredits];
    g.stateChanged = true;
    g.counterChanged = true;
  }
  PushEvent(p);
}

void CountChute(int index, uint16_t value) {
  Chute& c = g.chutes[index];
  if (value & 0x8000) {
    // The base stays as it was; the flag makes the next real value replace it without counting
    // coins.
    c.retake = true;
    return;
  }
  value &= 0x3FFF;
  int coins = 0;
  if (c.retake) {
    c.retake = false;
  } else if (!c.baseValid) {
    coins = value;
  } else if (value < c.base && c.outstanding > 0) {
    // Adds back the coins the node took off. With base 8200, 8192 outstanding and a new value of
    // 10, 2 coins came in meanwhile.
    coins = value + c.outstanding - c.base;
    // A negative result means the drop was larger than the decrement, so it is treated as a
    // restart: base 8200 and value 3 give -5, and 3 coins are counted.
    if (coins < 0) coins = value;
    c.outstanding = 0;
  } else if (value < c.base) {
    coins = value;  // the board restarted
  } else {
    coins = value - c.base;
  }
  // The base is part of the saved state, so a moved base marks it changed even when no coin was
  // counted.
  if (!c.baseValid || c.base != value) g.stateChanged = true;
  c.base = value;
  c.baseValid = true;
  AddCoins(index, coins);
  // One decrement at a time: until the drop is seen, further counts above the threshold must not
  // ask again, or the node would be asked to take the coins off twice.
  if (c.outstanding == 0 && c.base >= g.decrementAt) {
    c.outstanding = g.decrementAt;
    g.decrements[index] = {1, c.node, c.slot, g.decrementAt};
    g.decrementQueued[index] = true;
  }
}

int Price(int price) { return price == kAmCreditPriceContinue ? g.continuePrice : g.startPrice; }

// A lone coin part already answers 1, though it buys nothing yet.
int Check(int player, int price) {
  if (g.freePlay) return 2;
  int p = Owner(player);
  if (g.credits[p] >= Price(price)) return 2;
  return g.credits[p] > 0 || g.coinPart[p] > 0 ? 1 : 0;
}

bool ValidPlayer(int player) { return player == 0 || player == 1; }
}  // namespace

int amCreditInit(const uint8_t* config, void* stateArea, void* counterArea, int ceiling, int coinSteps,
                 int chutes) {
  int r = static_cast<int>(board::IniInt("Credit", "InitResult", 0));
  board::LogCall("amCreditInit", r);
  // The reset comes before the result test, so a failed start also leaves the library stopped and
  // empty.
  g = Library{};
  if (r != 0) return r;
  g.started = true;
  g.perPlayer = !config || config[0] != 0;
  g.ceiling = std::clamp(ceiling, 1, 255);
  int steps = std::clamp(coinSteps, 1, 255);
  g.chuteCount = std::clamp(chutes, 1, 2);
  g.freePlay = board::IniInt("Credit", "FreePlay", 0) != 0;
  g.coinsPerCredit = static_cast<int>(std::clamp<long long>(board::IniInt("Credit", "CoinsPerCredit", 1), 1, steps));
  // Prices are held to the ceiling, since a dearer game could never be paid for.
  g.startPrice = static_cast<int>(std::clamp<long long>(board::IniInt("Credit", "StartPrice", 1), 1, g.ceiling));
  g.continuePrice =
      static_cast<int>(std::clamp<long long>(board::IniInt("Credit", "ContinuePrice", 1), 1, g.ceiling));
  // CountChute keeps 14 bits of a counter, so a threshold above 0x3FFF could never be reached.
  g.decrementAt = static_cast<int>(std::clamp<long long>(board::IniInt("Credit", "DecrementAt", 8192), 16, 0x3FFF));
  if (stateArea) {
    const auto* s = static_cast<const uint8_t*>(stateArea);
    for (int p = 0; p < 2; ++p) {
      g.credits[p] = std::min<int>(s[2 * p], g.ceiling);
      // A saved part that no longer fits, such as 2 after the setting fell to 2 coins per credit,
      // is dropped.
      g.coinPart[p] = s[2 * p + 1] < g.coinsPerCredit ? s[2 * p + 1] : 0;
    }
    if (!g.perPlayer) g.credits[1] = g.coinPart[1] = 0;
    // One bit covers both chutes. A chute that was never counted is restored with base 0, which
    // still counts its first value whole.
    if (Get32(s + 12) & 1) {
      uint32_t bases = Get32(s + 8);
      for (int c = 0; c < 2; ++c) {
        g.chutes[c].base = static_cast<uint16_t>((bases >> (16 * c)) & 0x3FFF);
        g.chutes[c].baseValid = true;
      }
    }
  }
  if (counterArea) {
    const auto* s = static_cast<const uint8_t*>(counterArea);
    for (int i = 0; i < 8; ++i) g.counters[i] = static_cast<int32_t>(Get32(s + 4 * i));
  }
  return 0;
}

int amCreditExit() {
  int r = g.started ? static_cast<int>(board::IniInt("Credit", "ExitResult", 0)) : kAmCreditNotStarted;
  g.started = false;
  board::LogCall("amCreditExit", r);
  return r;
}

// For example 0x11 routes a chute to slot 1 of node 2, while 0x20 followed by 0 puts both chutes
// on node 1. Bases and outstanding decrements are kept, so routing again does not count old coins
// twice.
int amCreditSetCoinChute(int first, int second) {
  if (!g.started) return kAmCreditNotStarted;
  int codes[2] = {first, second};
  for (int c = 0; c < 2; ++c) {
    Chute& ch = g.chutes[c];
    ch.node = ch.slot = ch.serviceBit = 0;
    int kind = codes[c] >> 4, node = (codes[c] & 0xF) + 1;
    if (codes[c] == 0 || node > 2 || (kind != 1 && kind != 2)) continue;
    ch.node = node;
    ch.slot = 1;
    ch.serviceBit = 0x10;
  }
  if ((first >> 4) == 2 && second == 0 && g.chutes[0].node) {
    g.chutes[1].node = g.chutes[0].node;
    g.chutes[1].slot = 2;
    g.chutes[1].serviceBit = 0x20;
  }
  // Chutes beyond the configured number are unrouted last, which also undoes the second chute set
  // just above.
  for (int c = g.chuteCount; c < 2; ++c) g.chutes[c].node = 0;
  return 0;
}

int amCreditSetNodeCoins(int node, int count, const uint16_t* counters, int serviceBits) {
  if (!g.started) return kAmCreditNotStarted;
  if (node < 1 || node > 2 || !counters || count < 0) return kAmCreditBadArgument;
  NodeCoins& n = g_nodeCoins[node - 1];
  n.set = true;
  for (int i = 0; i < 2; ++i) n.counters[i] = i < count ? counters[i] : 0;
  n.service = serviceBits;
  // Only bits that went on since the node's previous call count, so a held button gives one
  // credit: 0x10 followed by 0x30 leaves 0x20.
  int went = serviceBits & ~g.nodeService[node - 1];
  g.nodeService[node - 1] = serviceBits;
  for (int c = 0; c < 2; ++c) {
    const Chute& ch = g.chutes[c];
    if (ch.node != node) continue;
    // The slot test keeps the read inside the caller's array when the node reports fewer counters.
    if (ch.slot <= count) CountChute(c, counters[ch.slot - 1]);
    if (went & ch.serviceBit) ServiceCredit(c);
  }
  return 0;
}

int amCreditSetServiceInput(int bits) {
  if (!g.started) return kAmCreditNotStarted;
  if ((bits & 16) && !(g.boardService & 16)) ServiceCredit(0);
  g.boardService = bits;
  return 0;
}

// Hands out each queued request once; the chute's outstanding amount stays until CountChute sees
// the drop. The pointer refers to one shared buffer that the next event overwrites. A hook event
// goes first, even while the library is not started.
const AmCreditDecrementEvent* amCreditGetDecrementEvent() {
  if (g_hookQueued) {
    g_hookQueued = false;
    g_handed = g_hookEvent;
    return &g_handed;
  }
  if (!g.started) return nullptr;
  for (int c = 0; c < 2; ++c) {
    if (!g.decrementQueued[c]) continue;
    g.decrementQueued[c] = false;
    g_handed = g.decrements[c];
    return &g_handed;
  }
  return nullptr;
}

int amCreditCheck(int player, int price) {
  if (!g.started) return kAmCreditNotStarted;
  if (!ValidPlayer(player)) return kAmCreditBadArgument;
  return Check(player, price);
}

int amCreditPay(int player, int price) {
  if (!g.started) return kAmCreditNotStarted;
  if (!ValidPlayer(player)) return kAmCreditBadArgument;
  // Requiring 2 here keeps the credits from going below zero in the subtraction.
  if (Check(player, price) != 2) return 0;
  if (!g.freePlay) {
    g.credits[Owner(player)] -= Price(price);
    g.stateChanged = true;
  }
  return 1;
}

const char* amCreditGetText(int player) {
  if (!g.started || !ValidPlayer(player) || g.freePlay) return nullptr;
  int p = Owner(player);
  // Each player has a buffer even with shared credits, so asking for one text leaves the other
  // intact; a player's own next call rewrites it.
  char* t = g.text[player];
  if (g.coinsPerCredit > 1 && g.coinPart[p] > 0)
    std::snprintf(t, sizeof g.text[0], "%d %d/%d", g.credits[p], g.coinPart[p], g.coinsPerCredit);
  else
    std::snprintf(t, sizeof g.text[0], "%d", g.credits[p]);
  return t;
}

int amCreditGetCoinEvent() {
  if (!g.started) return kAmCreditNotStarted;
  if (g.eventCount == 0) return 0;
  int e = g.events[g.eventHead];
  g.eventHead = (g.eventHead + 1) % 16;
  --g.eventCount;
  return e;
}

// Answers 0 rather than an error code when not started, so a nonzero answer always means changed.
int amCreditIsStateChanged() {
  if (!g.started) return 0;
  bool changed = g.stateChanged;
  g.stateChanged = false;
  return changed ? 1 : 0;
}

int amCreditCopyState(void* area16) {
  if (!g.started) return kAmCreditNotStarted;
  if (!area16) return kAmCreditBadArgument;
  auto* s = static_cast<uint8_t*>(area16);
  std::memset(s, 0, 16);
  for (int p = 0; p < 2; ++p) {
    // Both values fit a byte because amCreditInit limits the ceiling and the coins per credit to
    // 255.
    s[2 * p] = static_cast<uint8_t>(g.credits[p]);
    s[2 * p + 1] = static_cast<uint8_t>(g.coinPart[p]);
  }
  bool valid = g.chutes[0].baseValid || g.chutes[1].baseValid;
  Put32(s + 8, static_cast<uint32_t>(g.chutes[0].base) | static_cast<uint32_t>(g.chutes[1].base) << 16);
  Put32(s + 12, valid ? 1u : 0u);
  return 0;
}

int amCreditIsCounterChanged() {
  if (!g.started) return 0;
  bool changed = g.counterChanged;
  g.counterChanged = false;
  return changed ? 1 : 0;
}

int amCreditCopyCounters(void* area32) {
  if (!g.started) return kAmCreditNotStarted;
  if (!area32) return kAmCreditBadArgument;
  auto* s = static_cast<uint8_t*>(area32);
  for (int i = 0; i < 8; ++i) Put32(s + 4 * i, static_cast<uint32_t>(g.counters[i]));
  return 0;
}

// Clearing the chute bases too would make the next counter values count again as new coins.
int amCreditClearBookkeeping() {
  if (!g.started) return kAmCreditNotStarted;
  for (int p = 0; p < 2; ++p) g.credits[p] = g.coinPart[p] = 0;
  std::memset(g.counters, 0, sizeof g.counters);
  g.eventCount = 0;
  g.stateChanged = true;
  g.counterChanged = true;
  return 0;
}

namespace board {
void ResetCreditLib() {
  g = Library{};
  for (auto& n : g_nodeCoins) n = NodeCoins{};
  g_hookQueued = false;
}

bool CreditLastNodeCoins(int node, uint16_t counters[2], int* serviceBits) {
  if (node < 1 || node > 2 || !g_nodeCoins[node - 1].set) return false;
  counters[0] = g_nodeCoins[node - 1].counters[0];
  counters[1] = g_nodeCoins[node - 1].counters[1];
  if (serviceBits) *serviceBits = g_nodeCoins[node - 1].service;
  return true;
}

// There is one hook slot, so a second call before the event is fetched replaces the first.
void QueueCreditDecrement(int node, int slot, int amount) {
  g_hookEvent = {1, node, slot, amount};
  g_hookQueued = true;
}
}  // namespace board
