#pragma once
// The character records the editor edits. Their byte images are file formats
// (the single-pattern file stores a whole Kvt4Pattern, the data file stores the
// sub-records raw), so every size and offset is fixed and checked below.
// All multi-byte fields are little-endian; the records are copied raw.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace editor {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr int kPatternCount = 256;
constexpr int kMaxFrames = 100;
constexpr int kBoxSlots = 48;
constexpr int kConditionSlots = 8;
constexpr int kEffectSlots = 8;
constexpr int kPatternNameSize = 64;
constexpr int kPatternNameMaxChars = 61;  // what the name dialog accepts

// CellNumber: 0-999 a parts set, 10000 + n sprite-cut slot n, 0xFFFF none.
constexpr uint16_t kCellNone = 0xFFFF;
constexpr int kCgCellBase = 10000;
constexpr int kPartsSetCount = 1000;
constexpr int kCgSlotCount = 3000;

// Box slots.
constexpr int kOverlapBoxSlot = 0;
constexpr int kFirstHurtBoxSlot = 1;      // 1-8
constexpr int kFirstSpecialBoxSlot = 9;   // 9-24
constexpr int kClashBoxSlot = 11;
constexpr int kProjectileBoxSlot = 12;
constexpr int kFirstAttackBoxSlot = 40;   // 40-47
constexpr int kHurtBoxCount = 8;
constexpr int kSpecialBoxCount = 16;
constexpr int kAttackBoxCount = 8;

// Animation record (AF).
struct Kvt4Anim {
  uint16_t cell;           // CellNumber
  int16_t offsetX;
  int16_t offsetY;
  uint16_t wait;           // playback ticks
  uint8_t transform;       // display transform 0-9
  uint8_t blend;           // 0 none, 1 multiply, 2 add, 3 subtract
  uint8_t blendDepth;      // opacity 0-255 when blending
  uint8_t animeFlag;       // 0-5
  uint8_t jumpFrame;
  uint8_t landingJumpFrame;
  uint8_t priority;        // 0-26
  uint8_t reserved15;
  uint16_t zoomX;          // 256 = full size (0 also)
  uint16_t zoomY;
  uint8_t interpolate;     // 0/1
  uint8_t loopEndJumpFrame;
  uint8_t loopCount;
  uint8_t reserved23[13];
  int16_t rotation;        // 1/10000 turn, free-rotation transforms
  uint8_t reserved38[6];
};

// Movement flag bits (status offset 36).
constexpr uint32_t kMoveCarryVelocity = 1u << 0;
constexpr uint32_t kMoveForceClearVelocity = 1u << 1;
constexpr uint32_t kMoveNoWalk = 1u << 2;
constexpr uint32_t kMoveGroundRecovery = 1u << 4;
constexpr uint32_t kMoveAirRecovery = 1u << 5;
constexpr uint32_t kMoveVelocityFirstFrameOnly = 1u << 31;
// Action flag bits (status offset 40).
constexpr uint32_t kActionExCancel = 1u << 0;
constexpr uint32_t kActionThrowEscapable = 1u << 1;
constexpr uint32_t kActionJumpCancelOnly = 1u << 2;
constexpr int kActionHurtStateShift = 16;   // bits 16-19, 0-4
constexpr int kActionCounterShift = 20;     // bits 20-23, 0-3
constexpr uint32_t kActionNoGuard = 1u << 31;

// Status record (AS).
struct Kvt4Status {
  uint8_t clearVelX;
  uint8_t clearVelY;
  uint8_t setVelX;
  uint8_t setVelY;
  uint8_t reserved4[4];
  int16_t velX;
  int16_t velY;
  uint8_t reserved12[4];
  int16_t accelX;
  int16_t accelY;
  uint8_t reserved20[4];
  uint8_t stance;          // 0 ground, 1 air, 2 crouch
  uint8_t normalCancel;    // 0-3
  uint8_t specialCancel;   // 0-3
  uint8_t reserved27;
  uint8_t attackAppear;    // non-zero marks the attack's first frame
  uint8_t canAct;          // 0/1
  uint8_t reserved30[6];
  uint32_t movementFlags;
  uint32_t actionFlags;
  uint32_t reserved44;     // cleared when the dialog stores the fields
  int16_t maxVelX;
  uint8_t reserved50[6];
};

// Condition record (IF): in use when type is non-zero.
struct Kvt4Condition {
  uint16_t type;
  uint16_t reserved;
  int32_t params[12];
};

// Effect record (EF): in use when type is non-zero.
struct Kvt4Effect {
  int16_t type;
  int16_t number;
  int32_t params[8];
  int16_t shortParams[4];
  uint8_t reserved44[8];
};

// Hit flag bits (attack offset 0).
constexpr uint32_t kHitGuardStand = 1u << 0;
constexpr uint32_t kHitGuardAir = 1u << 1;
constexpr uint32_t kHitGuardCrouch = 1u << 2;
constexpr uint32_t kHitWhiffStand = 1u << 8;
constexpr uint32_t kHitWhiffAir = 1u << 9;
constexpr uint32_t kHitWhiffCrouch = 1u << 10;
constexpr uint32_t kHitStagger = 1u << 11;
constexpr uint32_t kHitGuardStagger = 1u << 12;
constexpr uint32_t kHitKnockDown = 1u << 13;
// Vector words: bits 0-7 the vector number, bit 8 mirror X, bit 9 no X.
constexpr uint16_t kVectorMirrorX = 1u << 8;
constexpr uint16_t kVectorNoX = 1u << 9;

// Attack record (AT).
struct Kvt4Attack {
  uint32_t hitFlags;
  uint8_t reserved4[4];
  uint16_t hitVectors[3];    // standing, airborne, crouching target
  uint8_t reserved14[10];
  uint16_t guardVectors[3];
  uint8_t reserved30[10];
  int16_t hitEffect;         // 0-16
  uint16_t sound;
  uint8_t reserved44[4];
  uint16_t stopTime;
  uint16_t recoveryLockTime;
  uint8_t reserved52[4];
  uint8_t extraEffect;       // 0-4
  uint8_t isThrow;
  uint8_t hitStopClass;      // 0-6
  uint8_t correctionValue;   // percent
  uint8_t correctionMode;    // 0 overwrite, 1 multiply, 2 subtract
  uint8_t reserved61[3];
  uint32_t attackFlags;
  uint8_t reserved68[4];
  int16_t power;
  int16_t gaugeGain;
  int16_t guardReduction;
  int16_t stun;
  uint16_t breakTime;
  uint8_t reserved82[6];
};

// A box: two corners in preview coordinates.
struct Kvt4Box {
  int16_t x1, y1, x2, y2;
};

// The conditions and effects of one frame.
struct Kvt4FrameConditions {
  Kvt4Condition conditions[kConditionSlots];
  Kvt4Effect effects[kEffectSlots];
};

// One pattern of up to 100 frames; the per-frame sub-records lie in parallel arrays.
struct Kvt4Pattern {
  uint8_t frameCount;          // 0-100, 0 = empty
  uint8_t moveClass;           // bits 0-3 the class, bits 6-7 flags without a control
  uint8_t moveLevel;
  uint8_t excludeFromRelease;  // never written to the data file
  Kvt4Anim anims[kMaxFrames];
  Kvt4Status statuses[kMaxFrames];
  Kvt4FrameConditions conditions[kMaxFrames];
  Kvt4Attack attacks[kMaxFrames];
  Kvt4Box boxes[kMaxFrames][kBoxSlots];
};

// True when the box has an extent in both directions.
inline bool IsBoxPresent(const Kvt4Box& b) { return b.x1 != b.x2 && b.y1 != b.y2; }

static_assert(sizeof(Kvt4Anim) == 44);
static_assert(offsetof(Kvt4Anim, wait) == 6);
static_assert(offsetof(Kvt4Anim, transform) == 8);
static_assert(offsetof(Kvt4Anim, animeFlag) == 11);
static_assert(offsetof(Kvt4Anim, priority) == 14);
static_assert(offsetof(Kvt4Anim, zoomX) == 16);
static_assert(offsetof(Kvt4Anim, zoomY) == 18);
static_assert(offsetof(Kvt4Anim, interpolate) == 20);
static_assert(offsetof(Kvt4Anim, loopCount) == 22);
static_assert(offsetof(Kvt4Anim, rotation) == 36);

static_assert(sizeof(Kvt4Status) == 56);
static_assert(offsetof(Kvt4Status, velX) == 8);
static_assert(offsetof(Kvt4Status, velY) == 10);
static_assert(offsetof(Kvt4Status, accelX) == 16);
static_assert(offsetof(Kvt4Status, accelY) == 18);
static_assert(offsetof(Kvt4Status, stance) == 24);
static_assert(offsetof(Kvt4Status, specialCancel) == 26);
static_assert(offsetof(Kvt4Status, attackAppear) == 28);
static_assert(offsetof(Kvt4Status, canAct) == 29);
static_assert(offsetof(Kvt4Status, movementFlags) == 36);
static_assert(offsetof(Kvt4Status, actionFlags) == 40);
static_assert(offsetof(Kvt4Status, reserved44) == 44);
static_assert(offsetof(Kvt4Status, maxVelX) == 48);

static_assert(sizeof(Kvt4Condition) == 52);
static_assert(offsetof(Kvt4Condition, params) == 4);
static_assert(sizeof(Kvt4Effect) == 52);
static_assert(offsetof(Kvt4Effect, params) == 4);
static_assert(offsetof(Kvt4Effect, shortParams) == 36);
static_assert(offsetof(Kvt4Effect, reserved44) == 44);

static_assert(sizeof(Kvt4Attack) == 88);
static_assert(offsetof(Kvt4Attack, hitVectors) == 8);
static_assert(offsetof(Kvt4Attack, guardVectors) == 24);
static_assert(offsetof(Kvt4Attack, hitEffect) == 40);
static_assert(offsetof(Kvt4Attack, sound) == 42);
static_assert(offsetof(Kvt4Attack, stopTime) == 48);
static_assert(offsetof(Kvt4Attack, recoveryLockTime) == 50);
static_assert(offsetof(Kvt4Attack, extraEffect) == 56);
static_assert(offsetof(Kvt4Attack, correctionMode) == 60);
static_assert(offsetof(Kvt4Attack, attackFlags) == 64);
static_assert(offsetof(Kvt4Attack, power) == 72);
static_assert(offsetof(Kvt4Attack, guardReduction) == 76);
static_assert(offsetof(Kvt4Attack, breakTime) == 80);

static_assert(sizeof(Kvt4Box) == 8);
static_assert(sizeof(Kvt4FrameConditions) == 832);
static_assert(offsetof(Kvt4FrameConditions, effects) == 416);

static_assert(sizeof(Kvt4Pattern) == 140404);
static_assert(offsetof(Kvt4Pattern, excludeFromRelease) == 3);
static_assert(offsetof(Kvt4Pattern, anims) == 4);
static_assert(offsetof(Kvt4Pattern, statuses) == 4404);
static_assert(offsetof(Kvt4Pattern, conditions) == 10004);
static_assert(offsetof(Kvt4Pattern, attacks) == 93204);
static_assert(offsetof(Kvt4Pattern, boxes) == 102004);

}  // namespace editor
