#pragma once
// The record of everything that moves in a battle (fighters and effect objects),
// the fighter slots, the effect-object and particle pools, the per-fighter stop
// records and the per-side battle record. All pools are process-wide fixed arrays
// (BattlePools.h); nothing in them is allocated one by one.
#include <cstdint>

struct CharacterDataSet;
struct CommandData;
struct FrameAttack;
struct Kvt6Frame;
struct Kvt6Pattern;
struct PlayerSlot;

// Values of a BattleObject's `kind`.
constexpr uint8_t kObjectFighter = 0;
constexpr uint8_t kObjectSystem = 31;       // skipped by the body separation
constexpr uint8_t kObjectChildFirst = 240;  // 240..254: an effect belonging to another effect
constexpr uint8_t kObjectEffect = 255;

// `dataId` of objects that run the shared effect data.
constexpr uint8_t kSharedEffectDataId = 254;

// A fighter's `circuitMode` byte.
struct CircuitMode {
  enum : uint8_t { Normal = 0, Heat = 1, Max = 2, BloodHeat = 3, Disabled = 5 };
};
// Start value of a small (size 40) fighter: the meter does not run.
constexpr uint8_t kCircuitModeSmall = 255;

constexpr int kObjectContacts = 8;
constexpr int kObjectVars = 14;
constexpr int kUseCounters = 10;
constexpr int kStatusTimers = 5;

// A rectangle of four 32-bit values (x0, y0, x1, y1).
struct ContactRect {
  int32_t x0, y0, x1, y1;
};

struct BattleObject {
  uint8_t slot;        // fighter: player slot 0-3; effect: the owner's slot
  uint8_t chara;       // character list number of the fighter / owner
  uint8_t controller;  // 0 human, 1 computer
  uint8_t dataId;      // fighter slot 0-3 whose data set it runs; 254 the shared effect data
  uint8_t kind;
  uint8_t palette;
  int16_t type;  // battle type (its TypeRow)
  int32_t pattern;
  int32_t frame;
  int32_t nextGraphic;  // graphic of the frame that follows (the blend target)
  int32_t frameTimer;
  uint8_t frameChange;         // 2 pattern changed, 1 new frame entered, 0 none
  uint8_t frameChangeLatched;  // the same, cleared by its readers
  uint8_t landedFlag;
  uint8_t patternJumped;
  uint8_t loopsLeft;
  uint16_t effectFlags1;  // 0x40 may stay below the ground, 8 pushes pass to the owner
  uint16_t effectFlags2;  // 8 hit-stop to the owner, 0x40 acts in the owner's stop, 0x1000 always acts
  uint8_t attachMode;     // 0 none, 200 follows a parts point of its spawner
  uint8_t attachBase;     // low byte of the pattern the attachment steps count from
  uint8_t dying;          // 1 once freed by a rule; the slot is released at the next update
  int16_t attachX;
  int16_t attachY;
  int16_t attachFrames;
  int16_t attachLimit;
  int16_t attachWait;
  int16_t attachSpeed;     // also the parts-point index
  int16_t attachExtra[4];  // the values after attachSpeed
  int16_t effectCounter;   // use-counter code n x 10 + k paid back at death
  int16_t attachRequest;   // a fighter's pending step for its parts-point followers, 0 none
  int32_t savedVx, savedVy;
  int16_t savedAx, savedAy;
  int32_t cpuHitNotice1;
  int32_t cpuHitNotice2;
  int16_t cpuStepTimer;
  int16_t cpuPattern;
  int16_t cpuStep;
  uint8_t cpuWantsSpark;
  uint8_t cpuWantsThrow;
  uint8_t cpuWantsMove;
  int32_t sysStateEntered;
  int32_t sysStateTime;
  // The current system state: kind, priority and five parameters.
  int32_t sysStateKind;
  int32_t sysStatePriority;
  int32_t sysStateParam1;
  int32_t sysStateParams[4];  // parameters 2 to 5
  // The pending system state, laid out alike (kind -1 none).
  int32_t pendingSysState;
  int32_t pendingSysPriority;
  int32_t pendingSysParams[5];
  int32_t chargeMark;
  int32_t chargeTime;
  int32_t chargeLevel;
  uint8_t freezeOnStart;
  uint8_t superCancelMark;  // the current move was started as a super cancel
  int32_t specialReactionKind;
  int32_t specialReactionTime;
  int32_t specialReactionTime2;
  int32_t life;
  int32_t redLife;
  float guardGauge;
  float guardHealRate;
  int32_t guardGaugeState;  // 0 refill after start, 1 normal, 2 broken
  int32_t guardGaugeDelay;
  int16_t guardCount;
  int16_t guardQualityDelay;
  float guardQuality;
  int16_t shortCountdown;
  int32_t circuitMeter;
  int32_t circuitTimer;
  uint8_t circuitMode;
  int16_t gainPause;
  int16_t circuitMax;
  int16_t circuitDelay;
  int16_t circuitCounter;
  int32_t circuitBreak;
  int32_t pendingMeterCost;
  int32_t pendingMeterMode;
  int16_t breakTimer;
  int16_t breakTimerMax;
  int16_t breakSuspended;
  uint8_t resetInputOnPattern;
  int32_t x;  // 128 units per screen pixel
  int32_t y;  // 0 ground, negative up
  int32_t prevX;
  int32_t prevY;
  int32_t vx;
  int32_t vy;
  int16_t ax;
  int16_t ay;
  int16_t vxTarget;
  int32_t addVx;
  int32_t addVy;
  int16_t setAx;
  int16_t setAy;
  int32_t inertiaVx;
  int32_t inertiaPending;
  int16_t inertiaDecay;
  int16_t inertiaPattern;
  int16_t speedCapPattern;
  int16_t waveXMode;
  int16_t waveXAmp;
  int16_t waveXPhase;
  int16_t waveXPeriod;
  int16_t waveYMode;
  int16_t waveYAmp;
  int16_t waveYPhase;
  int16_t waveYPeriod;
  int32_t holdOffsetX;
  int32_t holdOffsetY;
  uint16_t attackResult;
  uint16_t attackResultShared;
  int16_t drawPriority;  // 120 new fighter, 128 next round
  int16_t priorityMode;
  int32_t shieldFrames;
  uint8_t cancelOverride;
  uint8_t rootHitMark;
  uint8_t hitStop;
  uint8_t hitStopExempt;
  uint8_t hitThisFrame;
  uint8_t pendingHitStop;
  uint8_t heldByThrow;
  uint8_t actionLocked;
  uint8_t down;
  uint8_t cameraExcluded;
  uint8_t hitsLeft;
  uint8_t guarding;
  uint8_t cpuGuardState;
  uint8_t guardHoldTimer;
  uint8_t hitImmunity;
  uint8_t recoveryTried;
  uint8_t wallSide;
  uint8_t jumpCancelUsed;
  uint8_t recoveryBlock;
  uint8_t hitStopShareMark;
  uint8_t damageScaleShown;
  uint8_t invulnTimer;
  uint8_t throwInvulnTimer;
  uint8_t invulnTimer2;
  uint8_t turnTimer;
  int16_t airFrames;
  int16_t heldFrames;
  int16_t noRecoveryTime;
  int16_t stunCount;
  uint8_t recoveryState;
  uint8_t groundRecoveryOk;
  uint8_t airRecoveryOk;
  uint8_t unhittable;
  int16_t statusTimers[kStatusTimers];  // element 1 is stunFrames4
  uint8_t throwEscapeWindow;
  uint8_t throwContact;
  uint8_t hitStopShown;
  uint8_t contactCount;
  uint8_t stunKind;
  uint8_t addedEffect;  // 1-3: the tint and particles of an added effect
  uint8_t addedEffectTimer;
  int32_t reactionFrames;
  int32_t reactionTimer;  // <0 airborne reaction, >0 stun frames left, 0 none
  uint8_t reactionStep;
  uint8_t reactionDirection;
  uint8_t reactionRow;  // 255 none
  uint8_t introDone;
  uint8_t roundEndFlags;
  uint8_t finishKind;
  uint8_t airJumpState;
  int8_t useCounters[kUseCounters];
  int8_t airActionCount;
  int16_t vars[kObjectVars];  // a system object's 0 and 1 are growX and growY
  uint8_t colourKind;
  uint16_t lifeMax;
  uint16_t systemFlags;
  uint8_t afterimageKind;
  uint8_t afterimageCount;
  uint8_t afterimageInterval;
  uint8_t afterimageRestart;
  int16_t strainGauge;
  int16_t strainDelay;
  int16_t hitsTaken;
  int16_t attackContacts;
  int16_t lockCounter;
  uint8_t flashKind;
  uint8_t flashTime;
  uint8_t flashTimeMax;
  uint8_t requestTaken;
  uint8_t statusCT;
  const FrameAttack* contactAttack[kObjectContacts];
  ContactRect contactRect[kObjectContacts];
  BattleObject* contactAttacker[kObjectContacts];
  BattleObject* lastAttacker;
  BattleObject* lastOpponent;
  BattleObject* attachedObject;
  uint8_t attachedFlag;
  BattleObject* rootOwner;
  BattleObject* spawner;
  BattleObject* hitOwner;
  int32_t stopId;
  uint8_t shieldKind;
  float floatLevel;
  int16_t ukemiPenalty;
  // Shown by the practice info panel; no move of the engine sets them, so both stay 0.
  int16_t armourCounter;   // super armour while not 0
  int16_t reversePenalty;  // 0..10000
  uint8_t lastDirection;
  uint8_t displayDirection;
  uint32_t buttonState;     // bit n newly pressed, bit 12 + n held
  uint32_t buttonReleased;  // bit n released this frame
  uint8_t side;
  uint8_t noFrameEffects;
  uint8_t liveChildren;
  int32_t rotationPivotX;
  int32_t rotationPivotY;
  int32_t rotation;  // 1/10000 turn
  float scaleX;
  float scaleY;
  int16_t requestedPattern;
  int16_t requestPriority;
  int16_t requestedFrame;
  int16_t frameRequestPriority;
  uint8_t facing;  // 0 right, 1 left
  uint8_t wantedFacing;
  uint8_t historyTurnPending;
  uint8_t twoStepFlag;
  uint8_t patternStarted;
  uint8_t landedThisFrame;
  uint8_t landingHandled;
  uint8_t prevStance;
  const Kvt6Pattern* currentPattern;
  const Kvt6Frame* currentFrame;
  const FrameAttack* currentAttack;
  PlayerSlot* ownSlot;
  BattleObject* partner;
  CharacterDataSet* charaData;
  int32_t patternTime;
  uint8_t updatedThisFrame;
  uint8_t reviveCount;
  uint8_t instantGuardState;  // 0, 1, 10 (instant guard open), 255
  int32_t instantGuardFrames;
  uint8_t shieldMade;
};

constexpr int kInputChannels = 7;
constexpr int kInputChannelBytes = 258;

struct PlayerSlot {
  uint8_t active;
  BattleObject object;
  CommandData* commandData;
  float damageScale;
  int16_t damageScaleHold;
  int32_t braceState;  // 0 idle, 1 locked out, 2 braced
  int32_t braceTimer;
  int32_t braceHit;
  uint32_t basicPatternBits;
  uint32_t moveBits[32];
  int32_t pendingMoveId;
  int32_t chainLength;
  int32_t prevFreeState;
  uint8_t inputHistory[kInputChannels][kInputChannelBytes];
  int32_t macroState;
};

struct EffectObjectSlot {
  uint8_t inUse;
  uint8_t spawnedThisPass;
  BattleObject object;
};

struct EffectParticle {
  uint8_t inUse;
  uint8_t facing;
  uint8_t ignoresStops;
  BattleObject* anchor;
  int16_t type;
  int16_t life;
  int16_t lifeMax;
  int32_t x, y, z;
  int16_t vx, vy, vz;
  int16_t ax, ay, az;
  int32_t param[7];
  int32_t cutInState;
};

constexpr int kEffectTimers = 64;

struct StopRecord {
  int32_t effectTimers[kEffectTimers];
  int32_t effectCounters[kEffectTimers];
  int32_t effectValues[kEffectTimers];
  int32_t stopFrames;
  int32_t stopSubFrames;
  int32_t stopId;
};

struct ComboRecord {
  int32_t lead[2];
  int32_t damage;
  int32_t attackPower;
  int32_t redDamage;
  int32_t meterGained;
};

struct ComboLogEntry {
  int16_t hits;
  int32_t damage;
  uint8_t escaped;
  uint8_t closed;
  int16_t proration;  // percent, 0 none yet
  int16_t idle;   // frames since the hit count changed
  int16_t idle2;  // frames since the damage changed
  // The HUD's panel of the entry.
  uint8_t visible;
  int32_t state;
  int32_t stateCounter;
  int32_t x;
  int32_t y;
  int32_t alpha;
};

constexpr int kComboLogEntries = 8;

struct SideBattleRecord {
  int32_t currentMember;
  int32_t memberChangeState;
  int32_t memberChangeAux;
  int32_t hasSecondMember;
  int32_t sideLock;
  uint32_t score;
  int32_t currentProration;
  int32_t fightFrames;
  int32_t continues;
  float sizeScale;
  int32_t totalHits;
  int32_t roundMaxCombo;
  int32_t lifeSum;
  int32_t comboRecordIndex;
  int32_t comboRecordCleared;  // 0/1: the record the HUD cleared last
  ComboRecord comboRecords[2];
  uint8_t comboRingLimit;
  uint8_t comboRingIndex;
  ComboLogEntry comboLog[kComboLogEntries];
  int32_t counterDisplay;  // the side banner's frames
  int32_t busyFrames;
  uint8_t meterGranted;  // the arcade START meter grant was used this match
  int32_t challengeCount;  // challengers entered in the run (the ranking score adds it)
  int32_t grabDamageTotal;  // damage and attack power dealt by throw frames
  int32_t grabPowerTotal;
};
