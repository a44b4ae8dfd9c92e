#pragma once
// Command input: each fighter's input history (the last 64 changes of its direction
// and of buttons A to F), the matcher of command strings such as "236A" against it,
// the per-character command file "_c.txt" (move list and system parameters), the
// per-frame move scan with its availability and cancel rules, the practice dummy
// recording, the macro button, and the fighter's damage scale and brace state.
#include <cstdint>
#include <memory>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattleObject.h"

// Move numbers a command file may use (the chain record holds one bit per number).
constexpr int kMoveNumberLimit = 1024;
constexpr int kCommandSymbols = 19;
constexpr uint8_t kCommandEnd = 255;
// ExComCheck records a command file may ask for.
constexpr int kExComCheckLimit = 4096;

constexpr int kHistoryEntries = 64;
constexpr uint16_t kHistoryFramesMax = 60000;
constexpr uint16_t kHistoryStaleFrames = 30000;

// Move flags (see the command file's two flag numbers).
constexpr uint32_t kMoveStanding = 0x1;
constexpr uint32_t kMoveAir = 0x2;
constexpr uint32_t kMoveCrouching = 0x4;
constexpr uint32_t kMoveNoCancel = 0x8;
constexpr uint32_t kMoveResetInput = 0x10;
constexpr uint32_t kMoveOff = 0x20;
constexpr uint32_t kMoveGuardCancel = 0x40;
constexpr uint32_t kMoveCpu1 = 0x100;
constexpr uint32_t kMoveCpu2 = 0x200;
constexpr uint32_t kMovePreFight = 0x400;
constexpr uint32_t kMoveForceSame = 0x800;
constexpr uint32_t kMoveGuardCancelOnly = 0x1000;
constexpr uint32_t kMoveClass2Cancel = 0x2000;
constexpr uint32_t kMoveFreshFree = 0x4000;

// CanUseMove's out flags.
constexpr int kUseGuardCancel = 1;
constexpr int kUseClass2Cancel = 2;
constexpr int kUseFromGuardStance = 4;
constexpr int kUseClashFollowUp = 8;

// One entry of a history channel (the record's bytes: value, a pad byte, frames).
struct InputHistoryEntry {
  uint8_t value;
  uint16_t frames;
};

struct MoveEntry {
  int32_t number;
  uint8_t command[kCommandSymbols + 1];
  int32_t pattern;
  uint8_t cancelClass;
  int32_t meterCost;
  uint8_t partnerMode;
  uint8_t useLimit;
  uint8_t airLimit;
  uint32_t flags;
};

struct ExComCheckEntry {
  int32_t CheckNum;
  int32_t Type;
  int32_t P0, P1, P2, P3, P4;
};

struct ThrowParamRecord {
  uint16_t present;
  int16_t first;
  int16_t second;
};

struct CommandData {
  std::vector<std::unique_ptr<MoveEntry>> moves;  // by move number; null where none
  uint8_t AirJumpNum = 0;
  uint8_t DestroyNum = 0;
  uint8_t Flags = 0;
  uint8_t SPCritical = 0;
  uint8_t KoRareVoice = 0;
  uint8_t TagHeart = 0;
  int32_t CharaGravity_AddY = 150;
  int32_t CharaGravity_MaxX = 1000;
  float Guard[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int32_t ShieldCounterGround = 0;
  int32_t ShieldCounterAir = 0;
  int32_t ShieldCounterCrouch = 0;
  int32_t CancelDash_Ground = 0;
  int32_t CancelDash_Air = 0;
  int32_t CancelSparkPat_Ground = 0;
  int32_t CancelSparkPat_Air = 0;
  int32_t CancelHighJumpPat = 0;
  ThrowParamRecord throwGround = {};
  ThrowParamRecord throwAir = {};
  std::vector<ExComCheckEntry> exComChecks;
};

// ---- the command file ----

// Reads the command file into new command data, frees the slot's old data and
// installs the new; 1 on success, 0 when the file cannot be read (the old data stays).
int LoadCommandFile(const char* path, PlayerSlot* slot);
// Parses a command file's text; null only when memory runs out.
CommandData* ParseCommandFile(const char* text);
void FreeCommandData(CommandData* data);
// Bit k set when the k-th decimal digit (from the units) of value is not 0, k 0-7.
uint32_t DigitFlags(uint32_t value);
// The largest move number at the start of the lines before "END"; 0 at least.
int MaxMoveNumber(const char* text);
// Stores a command text in a command buffer of kCommandSymbols + 1 bytes: digits
// become 0-9, the string ends with 255. A text longer than kCommandSymbols is stored
// empty (it never matches).
void BuildCommandString(const char* text, uint8_t* buffer);

// The fighter's air speed limit and gravity (1000 and 150 without command data).
int32_t GetCharaGravityMaxX(const BattleObject* object);
int32_t GetCharaGravityAddY(const BattleObject* object);

// ---- input history and matching ----

InputHistoryEntry GetHistoryEntry(const uint8_t* channel, int index);
int GetHistoryNewest(const uint8_t* channel);
void PushInputHistory(uint8_t (*history)[kInputChannelBytes], int direction, uint32_t buttons);
void AgeInputHistory(uint8_t (*history)[kInputChannelBytes]);
int MirrorInputHistory(PlayerSlot* slot);
int MatchCommand(PlayerSlot* slot, const uint8_t* command);
int MatchMoveCommand(PlayerSlot* slot, const MoveEntry* move);
// kind 0 "08", 1 "06", 2 "02", 3 "04".
int MatchDirectionTap(int kind, PlayerSlot* slot);

// The per-frame input pass of the battle.
void ReadFighterInputs();
void PushFighterInput(PlayerSlot* slot);
void ApplyDummyRecording(BattleObject* object, int slotNumber);
void ApplyMacroButton(BattleObject* object);

// ---- moves ----

int FindAndStartMove(PlayerSlot* slot);
int TryMove(PlayerSlot* slot, int number);
int IsMoveAvailable(PlayerSlot* slot, int number);
int CanUseMove(const MoveEntry* move, BattleObject* object, int mode, int* outFlags);
int CheckMoveExComs(PlayerSlot* slot, int number);
int CheckExComEntry(PlayerSlot* slot, const ExComCheckEntry* entry);
// Steps of the check, named for the tests: the range box of type 1 before the box
// conversion (P2 swapped for a left-facing fighter), and the overlap rule (x ranges
// share a non-zero width, y ranges meet).
FrameBox ExComRangeBox(int32_t p0, int32_t p2, int facing);
bool ExComRectsOverlap(const ContactRect& a, const ContactRect& b);
int CheckCancel(BattleObject* object, int cancelClass);
int GetCancelClassValue(int cancelClass, const BattleObject* object);
int CompareLevels(const BattleObject* object, int pattern);
int CheckLevelCancel(const MoveEntry* move, BattleObject* object);
int IsFreshFreeStart(const BattleObject* object);
int HasMeterFor(BattleObject* object, int cost);
int IsInBreak(const BattleObject* object);
// The fighter whose meter a fighter uses: itself, or with team rules its side's
// current member when that slot is active.
BattleObject* GetMeterHolder(BattleObject* object);
void BookMeterCost(int cost, BattleObject* object);

// ---- defence values ----

void ReduceDamageScale(BattleObject* object, float fraction);
// The command file's Guard factor `index` (0-3) of the slot; 1.0 without command data.
float GetCommandGuard(const PlayerSlot* slot, int index);
// The command file's SPCritical and KoRareVoice of the slot; 0 without command data.
int32_t GetCommandSPCritical(const PlayerSlot* slot);
int32_t GetCommandKoRareVoice(const PlayerSlot* slot);
void TickDamageScale(BattleObject* object);
void TickBraceState(PlayerSlot* slot, int pressed);

// ---- the screens' questions ----

int IsStartPressed();
int IsAnyButtonPressed();
int IsPadButtonPressed(int pad, uint32_t mask);
