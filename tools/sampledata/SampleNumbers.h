/*
 * Gives names to the numbers that tie a fighter's patterns to the reaction rows and styles used
 * elsewhere in the set. Patterns and rows are counted separately, so equal values do not clash: 10
 * is kWalkForward as a pattern and kRowLight as a row. Within either group the values must stay
 * distinct.
 */
#pragma once
// Pattern and reaction numbers the sample fighters, the vector table and the
// command files share.
namespace sampledata::numbers {

// Fixed patterns of every character.
constexpr int kStand = 0, kStandA = 1, kStandB = 2, kStandC = 3, kCrouchA = 4, kCrouchB = 5, kCrouchC = 6;
constexpr int kAirA = 7, kAirB = 8, kAirC = 9, kWalkForward = 10, kWalkBack = 11, kCrouchDown = 12;
constexpr int kCrouching = 13, kStandUp = 14, kTurnStanding = 15, kTurnCrouching = 16;
constexpr int kGuardStanding = 17, kGuardCrouching = 18, kWallBounce = 26, kHeldStun = 27, kDownRecovery = 30;
constexpr int kJumpForward = 35, kJumpUp = 36, kJumpBack = 37, kAirJumpForward = 38, kAirJumpUp = 39;
constexpr int kAirJumpBack = 40, kIntro = 50, kWin = 52, kPartnerCalled = 53, kPartnerCatchUp = 245;
constexpr int kLose = 248, kCircuitPose = 260, kSparkGround = 262, kSparkAir = 263, kSparkType1 = 265;
constexpr int kRecoveryA = 280, kRecoveryAEnd = 281, kRecoveryB = 282, kRecoveryBEnd = 283;

// The set's own patterns.
constexpr int kDashForward = 70, kDashBack = 71, kDashAir = 72, kThrow = 75;
// The set's own patterns run from 70 to 231, inside the gap the fixed ones leave between
// kPartnerCalled (53) and kPartnerCatchUp (245). A new number has to avoid both lists.
constexpr int kHitLight = 100, kHitHeavy = 101, kHitCrouch = 102, kHitAir = 103, kFall = 104, kLying = 105;
constexpr int kGetUp = 106, kGuardStunStanding = 107, kGuardStunCrouching = 108, kGuardStunAir = 109;
constexpr int kThrown = 110, kLaunched = 111, kAirRecovery = 112, kRollForward = 113, kQuickRise = 114;
constexpr int kRollBack = 115, kKnockedOut = 116, kThrownSpin = 121;
constexpr int kProjectile = 200, kProjectileObject = 201, kRising = 210, kRush = 220, kSuper = 230;
constexpr int kSuperObject = 231;

// Reaction rows of the vector table.
constexpr int kRowQuickRise = 1, kRowWallBounce = 7, kRowHeld = 8, kRowLight = 10, kRowMid = 11, kRowHeavy = 12;
constexpr int kRowCrouch = 13, kRowCrouchHeavy = 14, kRowKnockDown = 15, kRowAir = 16, kRowLaunch = 17;
constexpr int kRowDownRecovery = 32, kRowGuardStanding = 40, kRowGuardCrouching = 41, kRowGuardAir = 42;
constexpr int kRowAirRecoveryUp = 90, kRowAirRecoveryBack = 91, kRowAirRecoveryForward = 92;
constexpr int kRowRecoveryForwardTurned = 93, kRowRecoveryNeutral = 94, kRowRecoveryBack = 95;
constexpr int kRowDown = 98, kRowKnockOut = 99;

// Styles every fighter offers (the boss offers style 9 alone).
constexpr int kStyles[] = {0, 1, 2};
// Not among kStyles, so a loop over that array does not reach it and the boss has to be handled
// separately.
constexpr int kBossStyle = 9;
constexpr int kBossNumber = 51;

}  // namespace sampledata::numbers
