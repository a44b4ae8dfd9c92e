#pragma once
// The repertoire every fighter shares without a command file: standing, walking,
// crouching, jumps and air jumps, guarding, the nine normal attacks, jump cancels,
// recovery from a knock-down and the escape from a throw. Each turns the fighter's
// direction and buttons into requests of fixed patterns at fixed priorities.
#include <cstdint>

struct BattleObject;

// Fixed pattern numbers of every character's data.
constexpr int kPatStand = 0;
constexpr int kPatWalkForward = 10;
constexpr int kPatWalkBack = 11;
constexpr int kPatCrouchDown = 12;
constexpr int kPatCrouching = 13;
constexpr int kPatStandUp = 14;
constexpr int kPatStandGuard = 17;
constexpr int kPatCrouchGuard = 18;
constexpr int kPatJumpForward = 35;
constexpr int kPatJumpUp = 36;
constexpr int kPatJumpBack = 37;
constexpr int kPatAirJumpForward = 38;
constexpr int kPatAirJumpUp = 39;
constexpr int kPatAirJumpBack = 40;

constexpr int kJumpCancelPriority = 30000;
constexpr int kRecoveryPriority = 30001;
constexpr uint8_t kGuardHoldFrames = 8;
constexpr int32_t kThreatDistance = 25600;  // 200 pixels

void RunSystemActions(BattleObject* object, uint32_t buttons, int direction);
// mode: stance in the low nibble, 1 in the high nibble when free (0x10, 0x11, 0x12).
int TryNormalAttack(int direction, int mode, BattleObject* object, uint32_t buttons);
int CheckNormalChain(int pattern, BattleObject* object);
int TryStartGuard(BattleObject* object);
// 0 none, 1 an attack near, 2 one on its frame's first tick.
int IsThreatNear(const BattleObject* object);
int IsInGuardStance(const BattleObject* object);
int CanWalkOrGuard(const BattleObject* object);
int CanNormalCancel(const BattleObject* object);
int CanJumpCancel(const BattleObject* object);
int TryAirJump(BattleObject* object, int direction);
int TryRecovery(BattleObject* object, uint32_t buttons, int direction);
void StartRecovery(BattleObject* object, int kind);
int CanAirRecover(const BattleObject* object);
int CanLandRecover(const BattleObject* object);
int TryThrowEscape(BattleObject* object);
void CutStrikeProtect(BattleObject* object);
