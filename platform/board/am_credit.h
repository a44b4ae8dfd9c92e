#pragma once
// Coins and credits. The I/O boards count the coins of each chute; the game hands
// the counters over every frame and the library turns new coins into credits, per
// player or shared, keeps the operator's coin and credit counters, answers the
// credit checks and payments and gives each player's credit text.
//
// Start: amCreditInit(config, state, counters, ceiling, coinSteps, chutes):
//   config[0]   0: both players share one credit count; other values: each player
//               has their own (a null config counts as per player).
//   state       16 bytes, four 32-bit values, restored at start and kept up to date:
//               bytes 0-3 credits and coin part of player 1, then of player 2 (with
//               shared credits the count is player 1's); value 1 reserved (0);
//               value 2 the counters of chutes 1 and 2 as last taken (16 bits each);
//               value 3 bit 0: value 2 is valid.
//   counters    eight signed 32-bit counters: COIN1, COIN2, COIN3, COIN4,
//               TOTAL_COINS, COIN_CREDITS, SERVICE_CREDITS, TOTAL_CREDITS.
//   ceiling     the most credits a player holds; later coins are still counted in
//               COINn and TOTAL_COINS, the credit is not given and the coin part
//               is dropped.
//   coinSteps   the largest coins-per-credit setting (board.ini values above it
//               are taken as it).
//   chutes      the coin chutes counted (1 or 2).
// Chute routing: amCreditSetCoinChute(first, second), one code per chute (chute 1
//   feeds player 1, chute 2 player 2): 0 no chute; 0x1n: coin slot 1 and the first
//   player's service bit (0x10) of node n + 1; 0x2n: slot 1 of node n + 1 and, when
//   the second code is 0, slot 2 and the second player's service bit (0x20) of the
//   same node for chute 2.
// Counting: an I/O board's counter only grows; the library counts the difference to
//   the value it last took. A counter below that value means the board restarted:
//   its whole count is new. A counter with bit 15 set (the game's test mode) is not
//   counted, and the next real value is taken as it stands. When a chute's counter
//   reaches [Credit] DecrementAt the library asks that node, through a decrement
//   event, to take that many coins off, and counts the drop it then sees as that
//   decrement; so the counter never saturates and no coin is lost or counted twice.
// Service: a service bit that goes on (a player's SERVICE button, or the board's
//   SERVICE switch through amCreditSetServiceInput, which credits player 1) gives
//   one service credit.
// Coin events: one per coin or service credit, 1 for player 1's count, 2 for
//   player 2's; up to 16 wait, later ones are dropped.
// Prices: a game start costs [Credit] StartPrice credits, a continue ContinuePrice.
//   The check answers 2 (enough), 1 (some credit or coins, not enough) or 0; in
//   free play always 2, and a payment then takes nothing.
// Credit text: the credits ("3"), with a coin part "0 1/2"; null in free play.
// Every call but the hooks answers -3 while the library is not started.
//   board.ini [Credit]: InitResult (0), ExitResult (0), FreePlay (0),
//   CoinsPerCredit (1), StartPrice (1), ContinuePrice (1), DecrementAt (8192;
//   at least 16).
#include <cstdint>

constexpr int kAmCreditNotStarted = -3;
constexpr int kAmCreditBadArgument = -2;
// Prices of the check and the payment.
constexpr int kAmCreditPriceStart = 0;
constexpr int kAmCreditPriceContinue = 1;

// A coin-counter decrement the credit library asks a node to make.
struct AmCreditDecrementEvent {
  int32_t valid;  // 1
  int32_t node;   // 1 or 2
  int32_t slot;
  int32_t amount;
};

int amCreditInit(const uint8_t* config, void* stateArea, void* counterArea, int ceiling, int coinSteps,
                 int chutes);
int amCreditExit();
int amCreditSetCoinChute(int first, int second);
// A node's coin counters (`count` of them) and its service bits (0x10, 0x20).
int amCreditSetNodeCoins(int node, int count, const uint16_t* counters, int serviceBits);
// The board's SERVICE switch: 16 while held, else 0.
int amCreditSetServiceInput(int bits);
// The next decrement the credit library asks for, or null.
const AmCreditDecrementEvent* amCreditGetDecrementEvent();
// Player 0 or 1, price 0 (start) or 1 (continue): 0, 1 or 2 as above.
int amCreditCheck(int player, int price);
// 1 when paid (the check gave 2), 0 when refused.
int amCreditPay(int player, int price);
// Player 0 or 1's credit text, or null (free play, not started).
const char* amCreditGetText(int player);
// 1 or 2 for the next coin event, 0 when none.
int amCreditGetCoinEvent();
// Whether the credit state / the counters changed since the last question (the
// question clears the mark), and copies of them (16 and 32 bytes).
int amCreditIsStateChanged();
int amCreditCopyState(void* area16);
int amCreditIsCounterChanged();
int amCreditCopyCounters(void* area32);
// The operator's bookkeeping clear: credits, coin parts and the eight counters
// become 0 and both are marked changed (the chute counters are kept).
int amCreditClearBookkeeping();

namespace board {
// Test hooks: the last coins a node handed over (false when none), and a
// decrement event the next amCreditGetDecrementEvent returns.
bool CreditLastNodeCoins(int node, uint16_t counters[2], int* serviceBits);
void QueueCreditDecrement(int node, int slot, int amount);
}  // namespace board
