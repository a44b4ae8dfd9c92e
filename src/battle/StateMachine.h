#pragma once
// The pattern and frame state machine every battle object runs: pattern and frame
// requests with priorities, the change of pattern, frame entry and advance, landing,
// turning, the system states that carry stun and recoveries, the chain record, and
// the per-frame movement with inertia, oscillation and the stage walls.
#include <cstdint>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattleObject.h"

struct FrameStatus;

// Rounds of the frame loop one update may run: character data whose frames request
// patterns endlessly ends the update there instead of hanging it.
constexpr int kFrameLoopRounds = 64;

constexpr int32_t kStageEdge = 65536;
constexpr int32_t kMaxFighterDistance = 93440;

// Stances of a frame status.
constexpr uint8_t kStanceStanding = 0;
constexpr uint8_t kStanceAirborne = 1;
constexpr uint8_t kStanceCrouching = 2;

// End modes of a frame.
constexpr uint8_t kEndJump = 0;
constexpr uint8_t kEndNext = 1;
constexpr uint8_t kEndLoop = 2;

// A system state record: kind, priority and five parameters.
struct SystemStateRecord {
  int32_t kind;
  int32_t priority;
  int32_t params[5];
};

extern const FrameStatus kNoStatus;
extern const Kvt6Frame kNoFrame;

// The current frame's status, or a zero status for a missing frame or a frame
// without one.
inline const FrameStatus& CurrentStatus(const BattleObject* o) {
  return o && o->currentFrame && o->currentFrame->status ? *o->currentFrame->status : kNoStatus;
}
// The current frame, or a zero frame.
inline const Kvt6Frame& CurrentFrameOf(const BattleObject* o) { return o && o->currentFrame ? *o->currentFrame : kNoFrame; }

int RequestPattern(BattleObject* object, int pattern, int priority, int forceSame);
// Posts a frame of the current pattern; 1 when taken over the pending one.
int RequestFrame(BattleObject* object, int frame, int priority);
void ChangePattern(BattleObject* object);
int EnterFrame(BattleObject* object);
void SetCurrentFrame(BattleObject* object);
void SetFrame(BattleObject* object, int frame);
int CheckFrameIndex(const BattleObject* object);
int GetFrameGraphic(const BattleObject* object, int pattern, int frame);
const FrameAttack* GetActiveAttack(const BattleObject* object);
int AdvanceFrame(BattleObject* object);
int UpdateBattleObject(BattleObject* object);

void TickObjectTimers2(BattleObject* object);
void TickObjectTimers(BattleObject* object);
void CheckTurn(BattleObject* object);
void CheckWallBounce(BattleObject* object);
void ApplyPatternRequest(BattleObject* object);
void ClearReactionState(BattleObject* object);
int HandleLanding(BattleObject* object);
int TickSystemState(BattleObject* object);
void EndReaction(BattleObject* object);
void StepHitReaction(BattleObject* object);
void SetUpFrameMotion(BattleObject* object);
void CountBusyFrames(BattleObject* object);
// Walks the frames of a stun pattern entered on the ground while they end "next".
void SkipToReactionLoop(BattleObject* object);

int MoveObject(BattleObject* object);
int StorePreviousPosition(BattleObject* object);
int32_t MoveWithPushBoxes(BattleObject* object, int32_t dx, int32_t dy);
int GetWallContact(const BattleObject* object);
int32_t GetStageEdgeOverlap(BattleObject* object);
int32_t ResolveOverlap(BattleObject* object, int32_t d);
void PushBackAttacker(BattleObject* object, int32_t c);
// The landing step of the movement: y back to the ground and x pulled back by the
// part of the step below it (single precision). dx, dy: the step before the clamp.
void CorrectLandingPosition(BattleObject* object, int32_t dx, int32_t dy, bool pushedAtWall);

void PostSystemState(const SystemStateRecord* record, BattleObject* object);
void PostNeutralState(BattleObject* object);

void ClearMoveChain(BattleObject* object);
int CommitChainMark(BattleObject* object);
PlayerSlot* SetPendingChainMove(BattleObject* object, int id);
void MarkBasicPatternUsed(BattleObject* object, int pattern);
void MarkMoveUsed(BattleObject* object, int id);
bool IsMoveUsed(int id, const BattleObject* object);

// The numpad direction seen from the other facing.
uint8_t MirrorDirection(uint8_t direction);
