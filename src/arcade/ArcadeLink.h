#pragma once
// The arcade platform link: the context that holds everything the game keeps about
// the board, the start-up and shut-down of the board's libraries, the exit
// hand-over to the master process, and the per-frame polling of the JVS nodes,
// the push switches and the hardware monitor.
#include <cstdint>

#include "board/ami_timer.h"

// Temperature and fan monitor.
struct HardwareMonitorState {
  int32_t state;
  int32_t overTemperature;
  int32_t caution;
  int32_t enabled;
  AmiTimerTime lastFanRead;
  uint8_t fanReading[8];
};

// A switch byte as current, previous, turned on and turned off.
enum : int { kSwCurrent = 0, kSwPrevious = 1, kSwOn = 2, kSwOff = 3 };

struct SwitchState {
  int32_t result;    // DIP-switch library result (-5 before start-up)
  uint8_t dip[4];    // DIP byte: current, previous, on, off
  uint8_t push[4];   // push switches (bit 0 TEST, bit 1 SERVICE): current, previous, on, off
  uint8_t output;    // output setting (10)
  uint8_t startDip;  // DIP byte as read at start-up
  uint8_t startPush; // push switches as read at start-up
};

// A 16-bit switch word as current, previous, turned on and turned off (JVS layout:
// bit 15 start, 14 service, 13 up, 12 down, 11 left, 10 right, 9 to 0 push buttons 1 to 10).
struct PanelWords {
  uint16_t current, previous, on, off;
};

// An analog channel: current, previous and change.
struct AnalogWords {
  uint16_t current, previous, change;
};

// Credit texts: flags (0x80 and 0x40 coin events, 0x20 and 0x10 player 1 and 2
// text changed) and four texts, the first two players 1 and 2's credit texts.
struct CreditTextBlock {
  uint8_t flags;
  char texts[4][256];
};

// The board's own backup records: 0 to 3 (32 bytes) and 4, 5 (16 bytes) from the
// EEPROM system area, 7 (the credit record) and 8 to 10 (512 bytes) from the SRAM
// system area.
struct PlatformRecords {
  uint8_t records0to3[4][32];
  uint8_t records4to5[2][16];
  uint8_t records7to10[4][512];
  int32_t creditRecordDirty;
  int32_t resetGameRecords;
  int32_t settingsLost;
};
// A record's bytes and size (0 to 5, 7 to 10); null for any other number.
uint8_t* PlatformRecord(PlatformRecords* records, int number, int* size);
// Offsets in the credit record (7) of the credit library's two counter areas,
// after the 8 bytes where the backup library keeps the record's CRC.
constexpr int kCreditRecordStateOffset = 8;     // 16 bytes: the credit-state copy
constexpr int kCreditRecordCountersOffset = 24; // 32 bytes: COIN1 ... TOTAL_CREDITS

constexpr int kJvsInfoSize = 312;
constexpr int kJvsPacketSize = 770;
constexpr int kJvsStatusSize = 514;

// One JVS I/O node found at start-up.
struct JvsNode {
  int32_t lastResult;   // 0 reply complete, 1 still running, other values failures
  int32_t lastFailure;  // last non-zero exchange result
  int32_t failures;     // exchanges since the last decoded reply that did not complete
  uint8_t address;      // 1 to 255; 0 = unusable
  uint8_t info[kJvsInfoSize];  // players at 256, switches per player at 257, coin slots at 260, analog at 264
  int32_t sent;         // 1 from the frame the request went out until its exchange ends
  int32_t pending;      // 1 while a built request has not finished its exchange
  AmiTimerTime sentTime;
  uint8_t request[kJvsPacketSize];
  uint8_t reply[kJvsPacketSize];
  uint8_t status[kJvsStatusSize];
  int32_t decrementPending;
  uint8_t decrementSlot;
  uint16_t decrementAmount;
  uint8_t system[4];    // JVS system-switch byte (bit 7 TEST): current, previous, on, off
  PanelWords playerSwitches[2];
  AnalogWords analog[8];
  uint8_t unused[4];
  uint16_t coins[2];    // coin counters of slots 1 and 2
  int32_t coinsReceived;
};

struct ArcadeContext {
  int32_t testMode;
  int32_t testRequest;
  int32_t errorCode;
  int32_t errorFlag;
  int32_t firstStart;
  int32_t startCount;
  AmiTimerTime startTime;
  char gameId[5];
  HardwareMonitorState hardwareMonitor;
  SwitchState switches;
  int32_t screenWidth;
  int32_t screenHeight;
  int32_t nodeCount;
  JvsNode** nodes;
  JvsNode* playerNode[2];
  PanelWords panel[2];
  AnalogWords analog[8];
  CreditTextBlock creditTexts;
  PlatformRecords platformRecords;
  // Library results: 0 started, -1 before start-up (backup -26), else the failure.
  int32_t masterResult;
  int32_t installResult;
  int32_t dipswResult;
  int32_t monitorResult;
  int32_t eepromResult;
  int32_t sramResult;
  int32_t jvsResult;
  int32_t backupResult;
  int32_t creditResult;
  char programDirectory[260];
  int32_t programDirectoryValid;
  int32_t temperatureUpper;
  int32_t temperatureLower;
};

// The one arcade context (null before start-up and after exit).
extern ArcadeContext* Arcade;

// Arcade error codes the game raises.
constexpr int kErrorHighTemperature = 90;
constexpr int kErrorTooHighTemperature = 91;
constexpr int kErrorResolution = 910;
constexpr int kErrorNoJvsNode = 6401;
constexpr int kErrorJvsPlan = 6402;
// The backup library's "not started" code, the backup result before start-up.
constexpr int kBackupNotStartedResult = -26;
// Bound of the JVS set-up at start-up: a set-up still running after this many
// calls (or this long on the board timer) counts as a failed library.
constexpr int kJvsSetupMaxCalls = 1000000;
constexpr int64_t kJvsSetupMaxMicroseconds = 10000000;

// Start-up and exit.
ArcadeContext* InitArcadeContext(ArcadeContext* context);
int ArcadeInit(ArcadeContext* context);
int ArcadeExit(ArcadeContext* context);
void DestroyArcadeContext(ArcadeContext* context);
const char* ErrorText(const ArcadeContext* context);
void RaiseArcadeError(ArcadeContext* context, int code);
void ReadModuleDirectory(ArcadeContext* context);
void ReadDipSwitches(int result, SwitchState* switches);
int StartHardwareMonitor(HardwareMonitorState* state, int upper, int lower);
void DisableHardwareMonitor(HardwareMonitorState* state);

// The first failure message of the run (500 bytes at most); later ones are dropped.
void LogFirstError(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* ArcadeFirstError();
void ClearArcadeFirstError();

// Per frame.
int ArcadePoll(ArcadeContext* context);
void ArcadeUpdate(ArcadeContext* context);
// Copies the credit library's state and counters, where they changed since the last
// question, into the credit record's image; 1 when either changed.
int CopyCreditBookkeeping(ArcadeContext* context);
void PollJvsNodes(ArcadeContext* context);
JvsNode* InitJvsNode(JvsNode* node);
int RequestJvsInputs(JvsNode* node);
int UpdateJvsNode(JvsNode* node);
void ReadJvsInputs(JvsNode* node);
void ClearJvsEdges(JvsNode* node);
void UpdateHardwareMonitor(HardwareMonitorState* state);
void PollPushSwitches(SwitchState* switches);
void UpdateNodeCredits(ArcadeContext* context);
int FeedNodeCoins(int testMode, int nodeNumber, JvsNode* node);

// Node information fields.
inline int JvsNodePlayers(const JvsNode* node) { return node->info[256]; }
inline int JvsNodeSwitches(const JvsNode* node) { return node->info[257]; }
inline int JvsNodeCoinSlots(const JvsNode* node) { return node->info[260]; }
inline int JvsNodeAnalogChannels(const JvsNode* node) { return node->info[264]; }
// Switch bytes per player of a node's switch-input request.
inline int JvsBytesPerPlayer(const JvsNode* node) { return (JvsNodeSwitches(node) + 7) / 8; }
