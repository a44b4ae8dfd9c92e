#pragma once
// The button actions every fighter shares outside its move list: the throw on
// "-+A+D", the circuit spark on A+B+C (by the fighter's SparkType), the dash cancel
// on "6+A+B", the shield counter and the tag call on "0202D"; and the throw target
// search of a throw pattern's catching condition.
#include <cstdint>

struct BattleObject;
struct FrameCondition;
struct PlayerSlot;

constexpr int kPatCircuitPose = 260;
constexpr int kPatReactionSparkGround = 262;
constexpr int kPatReactionSparkAir = 263;
constexpr int kPatType1Spark = 265;
constexpr int kButtonActionPriority = 30000;

// 1 when the fighter's frame was taken (the tag call acted), else 0.
int RunUniversalButtons(PlayerSlot* slot, BattleObject* object);
int TryTagCall(BattleObject* object);
// The throw pattern the input asks for, 0 for none.
int TryThrowInput(PlayerSlot* slot);
int IsSparkEntered(PlayerSlot* slot);
int ChooseSparkAction(BattleObject* object, int pressed);
int StartCircuitSpark(BattleObject* object);
int RunSparkType1(BattleObject* object);
int RunSparkType9(BattleObject* object);
int RequestCircuitPose(BattleObject* object);
int RequestType1Spark(BattleObject* object);
int CanType1Spark(BattleObject* object, int pressed);
int CanReactionSpark(BattleObject* object, int pressed);
void PostReactionSpark(BattleObject* object);
// 1 standing or crouching, 2 airborne, 0 no dash cancel.
int CanDashCancel(BattleObject* object);
int StartCancelSpark(BattleObject* object);

// Condition type 52: catches a throw target; 1 when caught.
int TryConditionThrow(BattleObject* object, const FrameCondition* condition);
BattleObject* FindThrowTarget(int range, BattleObject* thrower, int mode, int heightLow, int heightSpan);
int IsInThrowRange(const BattleObject* thrower, const BattleObject* target, int range);
int IsAirThrowable(const BattleObject* target);
int IsGroundThrowable(const BattleObject* target);
int HasCondition51(const BattleObject* object);
int HasHurtBox(const BattleObject* object);
