#pragma once
// The frame conditions of the battle objects' frames: each frame's condition
// records are evaluated once per battle frame in the pass their type belongs to,
// and each that holds acts (a frame jump, a pattern request, a movement, a variable
// or counter change, the end of an effect, a throw).
#include <cstdint>

struct BattleObject;
struct FrameCondition;

// Passes of the battle scene.
constexpr int kConditionPassUpdate = 0;
constexpr int kConditionPassCollision = 1;
constexpr int kConditionPassLate = 3;
constexpr int kConditionPassEvery = 255;

// The next-stage number the stage conditions compare with: set when the match
// rules take the next stage, otherwise the stage the battle was selected with.
extern int32_t NextStageNumber;
// The loading scenes hand over the stage the coming battle was selected with; the
// special arcade keeps the one its match rules took from the battle row.
void TakeSelectedStage(int32_t stage);

// The pass a condition type is evaluated in.
int ConditionPass(int32_t type);
void RunFrameConditions(int pass, BattleObject* object);
void EvalFrameCondition(BattleObject* object, const FrameCondition* condition);
bool IsBlockedByRequest(const FrameCondition* condition, const BattleObject* object);
// Ends the object for a jump-ending condition of its frame; 1 when it ended.
int EndOnPatternJump(BattleObject* object);

int TestInputCondition(BattleObject* object, const FrameCondition* condition, int* outTarget);
int TestContact(BattleObject* object, int flags, int kind);
int TryMoveList(BattleObject* object, const int32_t* moveNumbers, int count, int frame, int priority);
void HomeTowardTarget(BattleObject* object, const FrameCondition* condition);
BattleObject* FindOpponentForCondition(BattleObject* object);
int TouchesTeammateSpecialBox(BattleObject* object);
int IsCharacterOnOtherSide(const BattleObject* object, int character);
// 1 when the point passed the edge (0 left, 1 right, 2 top, 3 bottom); the step back.
int GetScreenEdgeCorrection(int edge, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t* outDx,
                            int32_t* outDy, int mode);
void ApplyUseCounterChange(int counter, int amount, int global, BattleObject* object);
// A parameter given as a counter change: counter (x mod 100) / 10, amount x mod 10,
// global from 100.
void ApplyCounterCode(int32_t code, BattleObject* object);
// The screen edges in world units at the camera's zoom.
int32_t ScreenLeft();
int32_t ScreenRight();
int32_t ScreenTop();
int32_t ScreenBottom();
