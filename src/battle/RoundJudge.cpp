#include "battle/RoundJudge.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BuiltinEffects.h"
#include "battle/StateMachine.h"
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
constexpr ComboBand kComboBands[] = {{1, 666}, {2, 100},  {3, 200},  {5, 300},  {7, 400},  {10, 500},
                                     {14, 550}, {18, 580}, {20, 600}, {24, 620}, {28, 650}, {32, 680},
                                     {40, 700}, {50, 720}, {70, 750}, {90, 780}};

void GiveMark(int side, uint8_t mark) {
  const int b = RoundWins[side];
  SpawnParticleEffect(kWinMarkEffect, side, b, 0);
  RoundWins[side] = static_cast<uint8_t>(RoundWins[side] + 1);
  if (b < kWinMarkSlots) WinMarks[side][b] = mark;
}

}  // namespace

int32_t TimeBonus() {
  // Past the frames of the bonus the square would rise again: it stays at 1.
  if (RoundFrames >= kTimeBonusFrames) return 1;
  const float x = static_cast<float>(kTimeBonusFrames - RoundFrames) * 0.1f / 600.0f;
  return std::max(static_cast<int32_t>(x * x * 1000.0f), 1);
}

int32_t ComboBonus(int32_t hits) {
  if (hits <= 0) return 0;
  const ComboBand* band = kComboBands;
  for (const ComboBand& b : kComboBands)
    if (hits >= b.firstHit) band = &b;
  return std::min(hits + band->base - band->firstHit, kBonusMax);
}

bool ComputeBonuses() {
  LifeBonus = TimeBonusPoints = ComboBonusPoints = PerfectBonus = TotalBonus = 0;
  const bool arcade = GameMode == GameMode::Arcade || GameMode == GameMode::OneRoundArcade;
  if (!arcade || Winner != HumanSide || FinalRound == 255 || HumanSide > 1) return false;
  const BattleObject* f = GetSideFighter(0, Winner);
  if (!f) return false;
  LifeBonus = static_cast<int32_t>(600.0 * f->life / kLifeMax);
  const int32_t stage = SideArcadeProgress[HumanSide].stageIndex;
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
  if (RoundWins[0] == RoundsToWin - 1 && RoundWins[1] == RoundsToWin - 1 && FinalRound != 255) FinalRound = 1;
  const int32_t below = FinalRound == 255 ? RoundsToWin : RoundsToWin - 1;
  const uint8_t mark = RoundFinishKind == 2 ? 102 : 100;
  for (int side = 0; side < 2; ++side)
    if (RoundWins[side] < below) GiveMark(side, mark);
}

namespace {

bool OnPoint(const PlayerSlot& s) {
  const BattleObject& f = s.object;
  return s.active && f.side < 2 && (!f.partner || SideRecords[f.side].currentMember == f.slot);
}

// Tag and team battles end a side when all its fighters are out, unless practice rules say otherwise.
bool AllMustFall() { return (TagRules() || TeamRules()) && !(PracticeFlags & 1); }

void AddRemainingLife() {
  for (const PlayerSlot& s : PlayerSlots)
    if (OnPoint(s)) SideRecords[s.object.side].lifeSum += s.object.life;
}

}  // namespace

int TickRoundTimer() {
  if (StopActive || Freeze || PreFightLock || JudgeState) return 0;
  if (RoundTimer > 0 && TimeSpeed != 0 && !IsHeatActive(1)) --RoundTimer;
  return 1;
}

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
