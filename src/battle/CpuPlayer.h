#pragma once
// The computer player: a fighter whose controller is 1 presses what the scripted
// patterns of its character's ".cpf" file give, chosen each frame against the
// situation, and guards, shields, evades, recovers and escapes throws by the
// difficulty or, for the practice dummy, by the practice settings.
//
// The input pass calls CpuInputStep before the history push: it clears direction
// and buttons first, so the patterns' presses (written by the control pass's
// CpuControlStep) reach the system actions of the frame, not the history, and
// the computer's throws, sparks and moves go through its marks (cpuWantsThrow,
// cpuWantsSpark, cpuWantsMove).
#include <cstddef>
#include <cstdint>

struct BattleObject;
struct PlayerSlot;

constexpr size_t kCpuBlockSize = 189388;
constexpr int kCpuBlocks = 4;
constexpr size_t kCpuPatternOffset = 188;
constexpr size_t kCpuPatternSize = 1892;
constexpr size_t kCpuStepSize = 44;
constexpr int kCpuSteps = 40;
constexpr int kCpuPatterns = 100;

// One fighter slot's running state of its pattern block.
struct CpuAiState {
  int32_t pattern;
  int32_t step;
  int32_t framesLeft;
  int32_t wait;
  int32_t nearestX;
  int32_t nearestY;
  int16_t cooldowns[kCpuPatterns];
};

extern uint8_t CpuPatternBlocks[kCpuBlocks][kCpuBlockSize];
extern CpuAiState CpuAiStates[kCpuBlocks];
// The practice counter (battle-wide; counts up while the dummy is not guarding).
extern int32_t CpuPracticeCounter;

// A step record of a block.
struct CpuStep {
  uint8_t action;
  int16_t duration;  // code 19: the first pattern
  int16_t randomExtra;
  int16_t move;
  int16_t pattern4;
  int16_t word10;
  uint32_t flags;
  uint8_t heldDirection;
  uint8_t randomMoves;
};
CpuStep ReadCpuStep(int block, int pattern, int step);
// A selection value of a pattern (offset 1760 and on in the pattern record).
int32_t CpuPatternValue(int block, int pattern, size_t offset);

// Reads up to the block's size of the file into block 0..3 after zero-filling it
// and clears that block's state; 1, or 0 when the file cannot be read.
int LoadCpuPatternFile(int block, const char* path);
// Loads the computer-player patterns of the slot's character; 1.
int LoadCpuPatterns(int slot);
// The auto-guard chance (percent) at the head of a block.
int CpuAutoGuardChance(int block);

int GetCpuLevel();
int GetCpuReactionFrames();
int CpuChance(int percent);
int CpuGuardChance(int flag);

void CpuControlStep(PlayerSlot* slot, int slotNumber);
void CpuInputStep(BattleObject* object);
int ChooseCpuPattern(int slotNumber, BattleObject* object, int block, int busy);
void StartCpuStep(PlayerSlot* slot, int block, int pattern, int step, int slotNumber);
void ApplyCpuStep(const CpuStep& step, int block, PlayerSlot* slot, int pattern, int slotNumber);
void CpuStepTick(int slotNumber, int block, PlayerSlot* slot);
void EndCpuPattern(BattleObject* object, CpuAiState* state);
void SetCpuButtons(BattleObject* object, uint32_t mask);
BattleObject* FindOpponentInBox(BattleObject* object, int minX, int maxX, int minY, int maxY, bool heightTest);
// Frames until the object's attack starts (0-3), or -1 for none.
int PredictAttackStart(const BattleObject* object);
BattleObject* FindImminentAttack(const BattleObject* object);
int CpuShield(BattleObject* object);
int CpuEvade(BattleObject* object);
// The computer fighter guards this contact by itself.
bool CanAutoGuard(const BattleObject* object);
// 1 when the practice dummy escapes the throw holding it this frame.
int CpuThrowEscape(BattleObject* object);
void CpuRecovery(PlayerSlot* slot);
void TickCpuCooldowns(int slotNumber);
void ApplyDummyStanceInput(BattleObject* object);
void PracticeGuardDecision(int result, int flag, BattleObject* object);
