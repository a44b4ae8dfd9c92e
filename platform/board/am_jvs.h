#pragma once
// The JVS I/O bus (amJvs) and its packet helpers (amJvsp), with simulated I/O
// boards on the bus. Packets follow the published JVS framing (sync 0xE0, address,
// length, data, sum; 0xD0 escapes) and commands: switch inputs 0x20, coin inputs
// 0x21, analog inputs 0x22, coin-counter decrease 0x30.
//
// An exchange is asynchronous: amJvsUpdate sends a finished request on its first
// call and reports the exchange as running (1) until it completes (0) or fails
// (negative); the caller keeps calling it with the same buffers meanwhile.
//
// board.ini [Jvs]: Nodes (1; I/O boards on the bus, 0 = none answers; more than 255
//   are reported as found but only addresses 1 to 255 exist), SetupCalls (3; calls
//   of amJvsSetupDevice that report "running" first; -1 = it never finishes),
//   SetupResult (0; what it ends with), InitResult (0), ExitResult (0).
// [JvsNode] gives every node's defaults and [JvsNode<address>] one node's:
//   Players (2), Switches (13; per player), Coins (2), Analog (0), Answers (1; 0 = the
//   node answers nothing), Latency (0; extra calls an exchange runs before its reply),
//   LoseAfter (-1; after this many exchanges the node stops answering), LostFor (0;
//   exchanges it stays silent, 0 = for good), TimeoutCalls (3; calls a silent
//   exchange runs before it fails, 0 = it stays running), FailEvery (0; every Nth
//   exchange fails its checksum).
// Wiring of the panels: player 1 is the first player of the node with the highest
// address; player 2 the first player of the next node down, or with a single node
// its second player. Each player's coin chute feeds the coin slot of the same number
// as that player on its node (slot 1 on a node of its own).
#include <cstdint>

constexpr int kAmJvsOk = 0;
constexpr int kAmJvsRunning = 1;
constexpr int kAmJvsErrGeneric = -1;
constexpr int kAmJvsErrParam = -2;
constexpr int kAmJvsErrNotInit = -3;
constexpr int kAmJvsErrTimeout = -4;
constexpr int kAmJvsErrNoNode = -5;
constexpr int kAmJvsErrChecksum = -6;
constexpr int kAmJvsErrReport = -7;
constexpr int kAmJvsErrOverflow = -8;

constexpr int kAmJvsRequestSize = 770;
constexpr int kAmJvsReplySize = 770;
constexpr int kAmJvsStatusSize = 514;
constexpr int kAmJvsNodeInfoSize = 312;
// Offsets of the node information record.
constexpr int kAmJvsInfoPlayers = 256;
constexpr int kAmJvsInfoSwitches = 257;
constexpr int kAmJvsInfoCoins = 260;
constexpr int kAmJvsInfoAnalog = 264;
// Player number that asks amJvspAckSwInput for the system switch byte.
constexpr int kAmJvsSystemSwitches = 0xFF;

int amJvsInitEx(int mode);
int amJvsExit();
// Bus set-up (reset and address assignment): 1 while it is still running, 0 when
// done, another value when it failed.
int amJvsSetupDevice();
// Non-zero once the set-up has finished.
int amJvsIsSetupFinished();
int amJvsGetNodeCount();
// The node's 312-byte information record.
int amJvsGetNodeInfo(uint8_t address, uint8_t* info);
// Returns 0 when the request went out on this call (else 1, or an error), and the
// exchange state in `state`: 0 complete (reply and status filled), 1 running, other
// values failed.
int amJvsUpdate(uint8_t* reply, uint8_t* status, uint8_t* request, int* state);

int amJvspRequestStart(uint8_t* request, uint8_t address);
int amJvspAddSwInput(uint8_t* request, int players, int bytesPerPlayer);
int amJvspAddAnalogInput(uint8_t* request, int channels);
int amJvspAddCoinInput(uint8_t* request, int slots);
int amJvspAddCoinDecrease(uint8_t* request, int slot, int amount);
int amJvspRequestFinish(uint8_t* request);
// Switch bytes of a player (0 or 1) or, with kAmJvsSystemSwitches, the system byte
// first. At most `bytes` bytes are written, and no more than the reply holds for it.
int amJvspAckSwInput(const uint8_t* reply, const uint8_t* status, int player, int bytes, uint8_t* out);
// The counter of coin slot `slot` (1-based).
int amJvspAckCoinInput(const uint8_t* reply, const uint8_t* status, int slot, uint16_t* out);
// The value of analog channel `channel` (0-based).
int amJvspAckAnalogInput(const uint8_t* reply, const uint8_t* status, int channel, uint16_t* out);

namespace board {
// Test hooks: a node's coin counter (slot 1-based) and how many exchanges it has seen.
int JvsCoinCounter(int address, int slot);
int JvsExchanges(int address);
}  // namespace board
