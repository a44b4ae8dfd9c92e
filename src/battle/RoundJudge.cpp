/*
 * Decides when a round ends, who won it and what follows, as a state machine that JudgeRound steps
 * through JudgeState. After a knock-out the fighters settle and pose before the winner banner;
 * after a time over the banner comes first and the poses follow. Both paths then book the round
 * and go through the fade states to DecideMatch. CheckRoundEnd must run before GetKoWinner, since
 * it sets the round end flag that the winner is read from. The bonus globals are filled before the
 * banner and the booking read them.
 */
#include "battle/RoundJudge.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BuiltinEffects.h"
#include "battle/StateMachine.h"
#include "battle/HitApplication.h"
#include "battle/BattleScene.h"
#include "Dxtools/GrpSprite.h"
#include "arcade/Credits.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/Banners.h"
#include "scenes/WinResult.h"
#include "Dxtools/AppUtil.h"
#include "scenes/SceneManager.h"
#include "app/PlayerInput.h"
#include "Dxtools/Kvt6Data.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleServices.h"

int32_t RoundFinishKind = 0;
int32_t LifeBonus = 0;
int32_t TimeBonusPoints = 0;
int32_t ComboBonusPoints = 0;
int32_t PerfectBonus = 0;
int32_t TotalBonus = 0;

namespace {

constexpr int32_t kTimeBonusFrames = 6000;
constexpr int32_t kBonusMax = 9999;
constexpr int kWinMarkEffect = 300;
constexpr uint8_t kDraw = 255;

struct ComboBand {
  int32_t firstHit, base;
};
// Sorted by first hit, since ComboBonus keeps the last band reached. The first band pays 666 for a
// single hit, more than a combo of 2 to 31 hits earns.
constexpr ComboBand kComboBands[] = {{1, 666}, {2, 100},  {3, 200},  {5, 300},  {7, 400},  {10, 500},
                                     {14, 550}, {18, 580}, {20, 600}, {24, 620}, {28, 650}, {32, 680},
                                     {40, 700}, {50, 720}, {70, 750}, {90, 780}};

// The count before the increment places the effect and picks the mark slot. Wins beyond the slots
// still count in RoundWins but leave no mark.
void GiveMark(int side, uint8_t mark) {
  const int b = RoundWins[side];
  int32_t block[kEffectBlockEntries];
  MakePointBlock(block, side, b);
  SpawnParticleEffect(block, kWinMarkEffect, 0);
  RoundWins[side] = static_cast<uint8_t>(RoundWins[side] + 1);
  if (b < kWinMarkSlots) WinMarks[side][b] = mark;
}

}  // namespace

int32_t TimeBonus() {
  // Past the frames of the bonus the square would rise again: it stays at 1.
  if (RoundFrames >= kTimeBonusFrames) return 1;
  // The square makes the bonus fall quickly at first: 3000 frames leave x at 0.5 and the bonus at
  // 250, not 500. The lower bound of 1 covers the last frames, where the product truncates to 0.
  const float x = static_cast<float>(kTimeBonusFrames - RoundFrames) * 0.1f / 600.0f;
  return std::max(static_cast<int32_t>(x * x * 1000.0f), 1);
}

int32_t ComboBonus(int32_t hits) {
  if (hits <= 0) return 0;
  const ComboBand* band = kComboBands;
  for (const ComboBand& b : kComboBands)
    if (hits >= b.firstHit) band = &b;
  // Each hit above the band's first adds one point: 6 hits fall in the band from 5 and give 6 +
  // 300 - 5 = 301.
  return std::min(hits + band->base - band->firstHit, kBonusMax);
}

bool ComputeBonuses() {
  // Cleared before the early returns, because the banner and BookRound read these values whether
  // or not a bonus was earned.
  LifeBonus = TimeBonusPoints = ComboBonusPoints = PerfectBonus = TotalBonus = 0;
  const bool arcade = GameMode == GameMode::Arcade || GameMode == GameMode::OneRoundArcade;
  if (!arcade || Winner != HumanSide || FinalRound == 255 || HumanSide > 1) return false;
  const BattleObject* f = GetSideFighter(0, Winner);
  if (!f) return false;
  LifeBonus = static_cast<int32_t>(600.0 * f->life / kLifeMax);
  const int32_t stage = SideArcadeProgress[HumanSide].stageIndex;
  // The stage index is halved as an integer: stage 0 pays 150, stage 5 pays 50 * (2 + 3) = 250,
  // and from stage 20 on it stays at 650.
  PerfectBonus = f->life == kLifeMax ? 50 * std::min(stage / 2 + 3, 13) : 0;
  TimeBonusPoints = TimeBonus();
  ComboBonusPoints = ComboBonus(SideRecords[Winner].roundMaxCombo);
  TotalBonus = PerfectBonus + ComboBonusPoints + LifeBonus + TimeBonusPoints;
  return true;
}

void AwardWinMarks() {
  if (Winner != kDraw) {
    if (Winner > 1) return;
    GiveMark(Winner, static_cast<uint8_t>(RoundFinishKind + kWinMarkPending));
    return;
  }
  // Tested before the marks are given, so it needs both sides to be one win short already. With
  // two rounds to win, a draw at 1-1 sets FinalRound to 1 and gives no mark, while a draw at 1-0
  // marks only the side with 0. DecideMatch later turns the 1 into 255, the value of the deciding
  // round.
  if (RoundWins[0] == RoundsToWin - 1 && RoundWins[1] == RoundsToWin - 1 && FinalRound != 255) FinalRound = 1;
  const int32_t below = FinalRound == 255 ? RoundsToWin : RoundsToWin - 1;
  const uint8_t mark = RoundFinishKind == 2 ? 102 : 100;
  for (int side = 0; side < 2; ++side)
    if (RoundWins[side] < below) GiveMark(side, mark);
}

namespace {

// A fighter with a partner counts only while it is its side's current member, so a waiting member
// is left out of the life sums and poses that use this test.
bool OnPoint(const PlayerSlot& s) {
  const BattleObject& f = s.object;
  return s.active && f.side < 2 && (!f.partner || SideRecords[f.side].currentMember == f.slot);
}

// Tag and team battles end a side when all its fighters are out, unless practice rules say otherwise.
bool AllMustFall() { return (TagRules() || TeamRules()) && !(PracticeFlags & 1); }

// Adds to the running sum on every call. Each of the two winner functions calls it once, so
// calling one of them twice for a round would count the life twice.
void AddRemainingLife() {
  for (const PlayerSlot& s : PlayerSlots)
    if (OnPoint(s)) SideRecords[s.object.side].lifeSum += s.object.life;
}

}  // namespace

int TickRoundTimer() {
  // A nonzero JudgeState stops the clock, so the timer still shows later whether the round ran out
  // of time; BookRound depends on that.
  if (StopActive || Freeze || PreFightLock || JudgeState) return 0;
  // A negative timer neither counts down nor equals the 0 that CheckRoundEnd takes as time over,
  // so such a round has no time limit.
  if (RoundTimer > 0 && TimeSpeed != 0 && !IsHeatActive(1)) --RoundTimer;
  return 1;
}

// Besides reporting, this sets bit 1 of roundEndFlags and locks the actions of on-point fighters
// that are out. Knock-outs are tested before the clock, so one on the last frame is still a
// knock-out.
int CheckRoundEnd() {
  int counted[2] = {0, 0}, out[2] = {0, 0};
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject& f = s.object;
    if (!s.active || f.side > 1) continue;
    const bool isOut = f.finishKind != 0;
    ++counted[f.side];
    out[f.side] += isOut;
    if (OnPoint(s) && isOut) {
      f.roundEndFlags |= 1;
      f.actionLocked = 1;
    }
  }
  bool sideOut[2];
  for (int side = 0; side < 2; ++side)
    sideOut[side] = AllMustFall() ? counted[side] > 0 && out[side] == counted[side] : out[side] > 0;
  if (sideOut[0] && sideOut[1]) return 2;
  if (sideOut[0] || sideOut[1]) return 1;
  return RoundTimer == 0 ? 99 : 0;
}

uint8_t GetKoWinner() {
  AddRemainingLife();
  bool lost[2];
  for (int side = 0; side < 2; ++side) {
    bool all = true, any = false, seen = false;
    for (const PlayerSlot& s : PlayerSlots) {
      if (!OnPoint(s) || s.object.side != side) continue;
      seen = true;
      const bool marked = (s.object.roundEndFlags & 1) != 0;
      all = all && marked;
      any = any || marked;
    }
    // A side without an on-point fighter has nothing marked; the seen test keeps the empty case of
    // all from counting as a loss.
    lost[side] = AllMustFall() ? seen && all : any;
  }
  if (lost[0] && lost[1]) return kDraw;
  return lost[1] ? 0 : 1;
}

uint8_t GetTimeOverWinner() {
  AddRemainingLife();
  int32_t best = INT32_MIN;
  uint8_t winner = kDraw;
  for (const PlayerSlot& s : PlayerSlots) {
    if (!OnPoint(s) || s.object.finishKind != 0) continue;
    // A higher life replaces an earlier tie: 500, 500, 600 across the slots goes from draw to the
    // owner of 600. If nobody is left standing, the initial draw remains.
    if (s.object.life > best) {
      best = s.object.life;
      winner = s.object.side;
    } else if (s.object.life == best && s.object.side != winner) {
      winner = kDraw;
    }
  }
  return winner;
}

bool IsPerfect(int side) {
  const bool team = TagRules() || TeamRules();
  int count = 0;
  for (const PlayerSlot& s : PlayerSlots) {
    if (!s.active || s.object.side != side) continue;
    if (!team && !OnPoint(s)) continue;
    // Under tag or team rules waiting members are counted too, and more than one fighter must have
    // full life. Otherwise one on-point fighter is enough.
    count += s.object.life == kLifeMax;
  }
  return team ? count > 1 : count > 0;
}

int32_t FadeAlpha = 0;
int32_t FadeWhite = 0;
int32_t SkipRequested = 0;

bool AreKnockedOutSettled() {
  bool any = false;
  for (const PlayerSlot& s : PlayerSlots) {
    if (!OnPoint(s) || !(s.object.roundEndFlags & 1)) continue;
    any = true;
    if (!(s.object.roundEndFlags & 0x10) && CurrentStatus(&s.object).ASMV != 1) return false;
  }
  return any;
}

// A draw fades in every mode. With a winner, arcade fades only when the human has won the match
// and the stage flags ask for it, flag 4 making it white, and modes outside arcade do not fade.
// From 0 the alpha takes 124 steps to reach 248, where it snaps to 255; further calls keep it
// there and return 0.
int StepJudgeFade() {
  FadeWhite = 0;
  if (Winner != kDraw) {
    const bool matchWon = Winner < 2 && RoundWins[Winner] >= RoundsToWin;
    if (GameMode == GameMode::OneRoundArcade) {
      if (matchWon && Winner != HumanSide) return 0;
    } else if (GameMode == GameMode::Arcade && !AttractBattle && HumanSide < 2) {
      const ArcadeProgress& run = SideArcadeProgress[HumanSide];
      const int32_t row = std::clamp(run.stageIndex, 0, kStoryBattleRows - 1);
      const int32_t flags = run.battleTable[row].flags;
      if (!(matchWon && Winner == HumanSide && (flags & 6))) return 0;
      FadeWhite = (flags & 4) ? 1 : 0;
    } else {
      return 0;
    }
  }
  FadeAlpha += 2;
  if (FadeAlpha >= 248) {
    FadeAlpha = 255;
    return 0;
  }
  return 1;
}

// With always at 0, a versus time over is hurried without any button and a decided versus match
// cannot be. Elsewhere one press is latched in SkipRequested, so the later states are hurried too
// until state 0 clears it.
bool IsSkipRequested(int always) {
  if (!always && (GameMode == GameMode::VsPlayer || GameMode == GameMode::VsCpu)) {
    if (RoundFinishKind == 2) return true;
    if (Winner < 2 && RoundWins[Winner] >= RoundsToWin) return false;
  }
  if (SkipRequested) return true;
  uint8_t direction = 0;
  uint32_t pressed = 0, held = 0;
  ReadAllowedMenuInput(&direction, &pressed, &held);
  if (pressed != 0) SkipRequested = 1;
  return SkipRequested != 0;
}

int32_t JudgeFrames = 0;
int32_t PendingEndReason = 0;
uint8_t WinnerChara = 0;
uint8_t LoserChara = 0;
uint8_t HumanLost = 0;

namespace {

constexpr int kWinPose = 52;
constexpr int kLosePose = 248;
constexpr int16_t kPosePriority = 30003;
constexpr uint8_t kNoPose = 16;
bool BusySeen[kFighterSlots] = {};
bool PoseLooped[kFighterSlots] = {};
int32_t PoseFrame[kFighterSlots] = {};

bool PoseCandidate(const PlayerSlot& s) {
  const BattleObject& f = s.object;
  return OnPoint(s) && !f.down && !(f.roundEndFlags & kNoPose) && SideRecords[f.side].sideLock == 0 &&
         f.facing == f.wantedFacing;
}

// Requests the pose where the data has it; marks the fighter as not waited for otherwise.
void RequestPose(BattleObject& f, int pattern) {
  if (PatternExists(&f, pattern)) {
    f.requestedPattern = static_cast<int16_t>(pattern);
    f.requestPriority = kPosePriority;
  } else {
    f.roundEndFlags |= kNoPose;
  }
}

void ResetPoseWatch(int slot) {
  PoseLooped[slot] = false;
  PoseFrame[slot] = 0;
}

// Whether the fighter in `slot` (outside pattern 0) is still to be waited for. A
// looping win or lose pose counts as done once it has played once (its frame or frame
// timer went back): a round whose end takes no skip would otherwise wait for ever.
bool StillPosing(int slot) {
  const BattleObject& f = PlayerSlots[slot].object;
  const bool inPose = f.pattern == kWinPose || f.pattern == kLosePose;
  // Frame and timer form one rising number, so frame 2 with timer 5 is 131077 and a step back in
  // either shows as a smaller value. Outside the poses the stored value returns to 0, so the next
  // pose is not compared with an old one.
  const int32_t at = f.frame * 65536 + f.frameTimer;
  if (inPose && at < PoseFrame[slot]) PoseLooped[slot] = true;
  PoseFrame[slot] = inPose ? at : 0;
  return !PoseLooped[slot];
}

// Side -1: every fighter takes the lose pose; else the side's fighters take `pattern`.
void RequestPoses(int side, int pattern) {
  for (int i = 0; i < kFighterSlots; ++i) {
    PlayerSlot& s = PlayerSlots[i];
    if (!PoseCandidate(s) || (side >= 0 && s.object.side != side)) continue;
    RequestPose(s.object, pattern);
    ResetPoseWatch(i);
  }
}

// Fighters of the side (-1 any) still outside pattern 0 and waited for.
int CountPosing(int side) {
  int n = 0;
  for (int i = 0; i < kFighterSlots; ++i) {
    const PlayerSlot& s = PlayerSlots[i];
    const BattleObject& f = s.object;
    if (!s.active || (side >= 0 && f.side != side) || (f.roundEndFlags & kNoPose)) continue;
    if (f.pattern != 0 && StillPosing(i)) ++n;
  }
  return n;
}

bool WaitDone() { return JudgeWait <= 0; }

constexpr int kKoBanner = 255;
constexpr int16_t kKoBannerParticle = 1000;

// The knock-out banner has played out: its last update set the done flag, or no
// banner runs at all (its particle found no free slot), which would hold the round
// for ever.
bool KoBannerEnded() {
  if (KoBannerDone != 0) return true;
  for (const EffectParticle& p : EffectParticles)
    if (p.inUse && p.type == kKoBannerParticle) return false;
  return true;
}

// The finish kind of the fighter whose knock-out ended the round.
int32_t FinishingKind() {
  for (const PlayerSlot& s : PlayerSlots)
    if (OnPoint(s) && s.object.finishKind != 0) return s.object.finishKind;
  return 0;
}

bool HumanArcade() { return GameMode == GameMode::Arcade || GameMode == GameMode::OneRoundArcade; }

void FillWinnerBanner() {
  WinnerBannerInfoRecord& b = WinnerBannerInfo;
  if (HumanArcade()) {
    b.kind = Winner == HumanSide ? 16 : 272;
  } else if (!TagRules() && !TeamRules()) {
    b.kind = Winner == 1 ? 1 : 0;
  } else {
    b.kind = 0;
  }
  const BattleObject* w = GetSideFighter(0, Winner);
  b.winnerChara = w ? w->chara : 0;
  b.lifeBonus = LifeBonus;
  b.timeBonus = TimeBonusPoints;
  b.comboBonus = ComboBonusPoints;
  b.perfectBonus = PerfectBonus;
  b.totalBonus = TotalBonus;
}

void BookRound() {
  if (Winner > 1) return;
  SideRecords[Winner].fightFrames += RoundFrames;
  SideRecords[Winner].score += static_cast<uint32_t>(TotalBonus);
  ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  if (GameMode == GameMode::Arcade) {
    if (Winner == HumanSide && IsPerfect(Winner)) {
      ++run.judgeWins;
      ++SpecialFinishes;
    } else if (Winner != HumanSide) {
      ++run.judgeOthers;
    }
  }
  if (GameMode == GameMode::OneRoundArcade && Winner == HumanSide) {
    if (BattleObject* f = GetSideFighter(0, HumanSide)) {
      // The heal of a one-round arcade win: a time bonus of 250 gives v = 2500, a time over gives
      // 1000. The red life rises first by half of v because it caps the life: from life 4000 and
      // red life 5000 both end at 6250, if kLifeMax allows it.
      const int32_t v = RoundTimer == 0 ? 1000 : TimeBonusPoints * 6 + 1000;
      f->redLife = std::min<int32_t>(kLifeMax, v / 2 + f->redLife);
      f->life = std::min<int32_t>(f->redLife, f->life + v);
    }
  }
}

// Leaves PendingEndReason at 0 when the match goes on. An arcade draw in the deciding round is
// turned into a loss for the human before the winner test, so it ends the match like any other
// loss.
void DecideMatch() {
  if (AttractBattle) {
    PendingEndReason = 1;
  } else if (Winner == kDraw) {
    if (FinalRound == 255 && HumanArcade()) {
      Winner = HumanSide == 0 ? 1 : 0;
    } else if (!HumanArcade()) {
      PendingEndReason = 2;
    }
  }
  if (!AttractBattle && Winner < 2 && (RoundWins[Winner] >= RoundsToWin || FinalRound == 255)) {
    int member = 0;
    if (TagRules()) {
      const int a = GetSideSlot(Winner, 0);
      member = a >= 0 ? a : 0;
    } else if (TeamRules()) {
      const int pick = static_cast<int>(NextRandom() % 2);
      int slot = GetSideSlot(Winner, pick);
      // The random pick gives way to the other team member when it carries any round end flag, so
      // a member that was knocked out is not shown as the winner while the other has no flag.
      if (slot >= 0 && slot < kFighterSlots && PlayerSlots[slot].object.roundEndFlags) slot = GetSideSlot(Winner, 1 - pick);
      member = slot >= 0 && slot < kFighterSlots ? slot : Winner;
    } else {
      member = GetSideSlot(Winner, 0);
    }
    const BattleObject* w = member >= 0 && member < kFighterSlots ? &PlayerSlots[member].object : nullptr;
    const BattleObject* l = GetSideFighter(0, 1 - Winner);
    WinnerChara = w ? w->chara : 0;
    LoserChara = l ? l->chara : 0;
    HumanLost = Winner != HumanSide;
    PendingEndReason = 1;
  }
  if (PendingEndReason == 0) {
    SceneEnterFlag = 1;
    if (GameMode == GameMode::Practice) {
      EndReason = 0;
    } else if (PracticeFlags & 1) {
      EndReason = 2;
    } else {
      // Promoted only after this round has been judged. Doing it earlier would make the winner
      // test above treat the current round as the deciding one.
      if (FinalRound == 1) FinalRound = 255;
      EndReason = 255;
    }
    return;
  }
  JudgeState = 200;
}

}  // namespace

// The first call after state 0 has cleared BusySeen counts every on-point fighter as busy, so it
// cannot return 0 while there is one. Afterwards a fighter is done in pattern 0 without a request,
// or when it has a round end flag; AreKnockedOutSettled waits for the knocked-out ones.
int CountBusyFighters() {
  int busy = 0;
  for (int i = 0; i < kFighterSlots; ++i) {
    PlayerSlot& s = PlayerSlots[i];
    if (!OnPoint(s)) continue;
    BattleObject& f = s.object;
    if (!BusySeen[i]) {
      BusySeen[i] = true;
      f.actionLocked = 1;
      ++busy;
    } else if (f.roundEndFlags == 0 && !(f.pattern == 0 && f.requestedPattern < 0)) {
      ++busy;
    }
  }
  return busy;
}

void JudgeRound() {
  // The clock steps before the check, so the round ends on the same frame the timer reaches 0.
  TickRoundTimer();
  ++JudgeFrames;
  switch (JudgeState) {
    case 0: {
      PendingEndReason = FadeAlpha = SkipRequested = 0;
      const int r = CheckRoundEnd();
      if (r == 0) break;
      int32_t banner[kEffectBlockEntries] = {};  // entry 2 the finish kind, 3 the extra
      if (r == 99) {
        Winner = GetTimeOverWinner();
        banner[2] = 99;
        banner[3] = Winner == kDraw ? 2 : 0;
        RoundFinishKind = 2;
      } else {
        Winner = GetKoWinner();
        banner[2] = r == 2 ? 6 : FinishingKind();
        banner[3] = r == 2 ? 0 : IsPerfect(Winner);
        PendingSlowMotion = 90;
        RoundFinishKind = r == 1 && IsSpecialFinish() ? 1 : 0;
        if (RoundFinishKind == 1 && GameMode == GameMode::Arcade) ++SpecialFinishes;
      }
      SpawnBurstEffect(kKoBanner, 0, banner);
      for (bool& b : BusySeen) b = false;
      JudgeState = 199;
      JudgeFrames = 0;
      FinishHold = 60;
      JudgeWait = 10;
      break;
    }
    case 199:
      // The order of the tests matters: CountBusyFighters locks the fighters, and it is not
      // reached until the wait has run out.
      if (!WaitDone() || CountBusyFighters() != 0 || !KoBannerEnded()) break;
      if (RoundFinishKind == 2) {
        AwardWinMarks();
        JudgeState = 250;
      } else if (AreKnockedOutSettled()) {
        AwardWinMarks();
        JudgeState = 2;
      }
      break;
    case 2:
      if (!WaitDone()) break;
      for (PlayerSlot& s : PlayerSlots)
        if (PoseCandidate(s)) RequestPose(s.object, s.object.side == Winner ? kWinPose : kLosePose);
      // All watches are cleared after the requests, so a loop seen in an earlier round cannot end
      // the new pose at once.
      for (int i = 0; i < kFighterSlots; ++i) ResetPoseWatch(i);
      JudgeState = 4;
      JudgeWait = 30;
      break;
    case 4: {
      const bool skip = IsSkipRequested(0);
      int posing = 0;
      for (int i = 0; i < kFighterSlots; ++i) {
        const PlayerSlot& s = PlayerSlots[i];
        if (!PoseCandidate(s) || s.object.pattern == 0 || !PatternExists(&s.object, kWinPose)) continue;
        // A decided versus match takes no skip.
        if (StillPosing(i)) ++posing;
      }
      if (posing == 0 || skip) {
        if (GameMode == GameMode::Practice) {
          JudgeState = 150;
          JudgeWait = 201;
        } else {
          JudgeState = 250;
        }
      }
      break;
    }
    // The time over path: the winner poses first, states 100 and 101, then the loser, 105. A draw
    // goes to 110, where both sides take the lose pose.
    case 99:
      if (WaitDone()) JudgeState = Winner != kDraw ? 100 : 110;
      break;
    case 100:
      RequestPoses(Winner, kWinPose);
      if (IsSkipRequested(0)) {
        JudgeState = 251;
      } else {
        JudgeWait = 10;
        JudgeState = 101;
      }
      break;
    case 101:
      if (IsSkipRequested(0)) {
        JudgeState = 251;
      } else if (CountPosing(Winner) == 0) {
        JudgeState = 105;
        JudgeWait = 30;
      }
      break;
    case 105:
    case 110:
      RequestPoses(JudgeState == 105 ? 1 - Winner : -1, kLosePose);
      JudgeState = IsSkipRequested(0) ? 251 : 120;
      break;
    case 120:
      if (IsSkipRequested(0)) {
        JudgeState = 251;
      } else if (CountPosing(-1) == 0) {
        JudgeWait = 60;
        JudgeState = 251;
      }
      break;
    case 150:
      if (!WaitDone() && !IsSkipRequested(0)) break;
      Winner = kDraw;
      if (!StepJudgeFade()) JudgeState = 254;
      break;
    case 250:
      ComputeBonuses();
      if (!SkipRequested) {
        // Run again for its marks alone: a fighter that fell after the round was decided gets its
        // flag and lock here, and Winner stays as it was.
        CheckRoundEnd();
        if (Winner != kDraw) {
          FillWinnerBanner();
          HudSlideTarget = 1.0f;
          StartWinnerBanner();
        }
      }
      if (RoundFinishKind == 2) {
        JudgeState = 99;
      } else {
        JudgeWait = 30;
        JudgeState = 251;
      }
      break;
    case 251:
      if (!WaitDone() && !SkipRequested) break;
      // Leaving this state at once keeps the score, the counters and the heal from being applied
      // twice.
      BookRound();
      JudgeState = 252;
      JudgeWait = 201;
      break;
    case 252:
      if (IsSkipRequested(0)) JudgeWait = 0;
      if (WaitDone() && !StepJudgeFade()) JudgeState = 253;
      break;
    case 253:
      JudgeState = 255;
      break;
    case 254:
      if (WaitDone()) SceneEnterFlag = 1;
      break;
    case 255:
      StopFighterSounds();
      DecideMatch();
      if (JudgeState == 200 && !AttractBattle && Winner == HumanSide && CheckArcadeChallenger()) {
        JudgeState = 201;
        StartChallengerScreen();
        for (PlayerCreditState& p : PlayerCredits) p.creditMode = 1;
      }
      break;
    case 201:
      UpdateChallengerScreen();
      DrawChallengerScreen();
      if (IsChallengerScreenDone()) EndReason = 4;
      break;
    case 200:
      // A fade completed in state 252 left the alpha at 255, so this step then returns 0 at once
      // and does not fade a second time.
      if (StepJudgeFade()) break;
      if (GameMode == GameMode::Arcade && !HumanLost) {
        const ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
        const int32_t flags = run.stageIndex >= 0 && run.stageIndex < kStoryBattleRows
                                  ? run.battleTable[run.stageIndex].flags
                                  : 0;
        if (flags & 16) {
          EndReason = 13;
          break;
        }
        if (flags & 4) PendingEndReason = 3;
      }
      EndReason = static_cast<uint8_t>(PendingEndReason);
      break;
    default:
      break;
  }
  // HudSlideTarget becomes 1 in state 250, and only for a round with a winner that was not
  // skipped, so the banner stays out of draws and hurried endings.
  if (JudgeState != 0 && HudSlideTarget == 1.0f) {
    UpdateWinnerBanner();
    DrawWinnerBanner();
  }
  if (FadeAlpha != 0) {
    const uint32_t c = static_cast<uint32_t>(FadeAlpha) << 24 | (FadeWhite ? 0xFFFFFFu : 0u);
    SubmitColourRect(nullptr, 0, 0, 640, 480, c, c, c, c, 1022);
  }
}
