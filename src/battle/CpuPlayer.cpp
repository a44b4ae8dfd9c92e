/*
 * Runs computer-controlled fighters and the practice dummy from pattern data loaded into one raw
 * byte block per slot. CpuControlStep counts down cooldowns, advances the running pattern step,
 * tries recovery and, once the fighter is free, may pick a new pattern and a guard state.
 * CpuInputStep clears the fighter's input and then acts on that guard state, predicting enemy
 * attacks to time a shield or evade. Both meet in the fighter's buttonState, lastDirection and
 * cpuGuardState, while CpuAiStates keeps the step position, cooldowns and waiting time. In
 * practice the training settings replace most of the random choices.
 */
#include "battle/CpuPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "app/FileAccess.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/GameMode.h"
#include "battle/PartnerControl.h"
#include "battle/Stance.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"

// Raw file bytes, decoded on each read by ReadCpuStep and CpuPatternValue. The first four bytes
// are the auto guard percentage; the patterns start at kCpuPatternOffset.
uint8_t CpuPatternBlocks[kCpuBlocks][kCpuBlockSize];
CpuAiState CpuAiStates[kCpuBlocks];
int32_t CpuPracticeCounter = 0;

namespace {

constexpr size_t kSelectionOffset = 1760;
// Compared with raw x distances: 11776 is 46 of the 256-wide units that FindOpponentInBox uses.
constexpr int32_t kNearStopDistance = 11776;
// Code 19 jumps chained within one frame before the pattern is given up.
constexpr int kMaxPatternJumps = 100;

// Per-slot practice bookkeeping.
int ThrowEscapeFrame[kCpuBlocks];
// Rolled together with ThrowEscapeFrame on the first held frame and kept for the rest of the hold,
// so one throw gets one decision.
int ThrowEscapeSkip[kCpuBlocks];
uint8_t DummyWasBusy[kCpuBlocks];
int GroundRecoveryCountdown[kCpuBlocks];
// Counts nested StartCpuStep calls made by code 19; it returns to 0 once the outermost jump is
// done.
int JumpDepth = 0;

// Little-endian and sign-extended: the bytes FF FF give -1.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t Get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool InPractice() { return GameMode == GameMode::Practice; }
// Outside practice, or the dummy played as a computer.
bool PlaysItself() { return !InPractice() || TrainingSettings.dummyStance == 3; }
bool Free(const BattleObject* o) { return CurrentStatus(o).ASMV != 0; }
int Random() { return std::abs(NextRandom()); }
// An out-of-range slot falls back to block 0, so the result can index the per-slot arrays
// directly.
int BlockOf(int slotNumber) { return slotNumber >= 0 && slotNumber < kCpuBlocks ? slotNumber : 0; }

// Direction and buttons (bits 0-3 A-D) of an action code.
void ActionInput(uint8_t code, uint8_t* direction, uint32_t* mask) {
  // Codes 1-6 give a direction, 7-10 a button alone, 11-14 direction 2 with a button: code 12
  // gives direction 2 and mask 2, button B. Other codes give no input.
  static const uint8_t kDirections[7] = {0, 6, 4, 2, 8, 9, 7};
  *direction = 0;
  *mask = 0;
  if (code >= 1 && code <= 6) {
    *direction = kDirections[code];
  } else if (code >= 7 && code <= 10) {
    *mask = 1u << (code - 7);
  } else if (code >= 11 && code <= 14) {
    *direction = 2;
    *mask = 1u << (code - 11);
  }
}

uint8_t HeldDirection(uint8_t code) {
  // Numbered differently from the action codes: 3 means direction 8 here but 2 in ActionInput.
  static const uint8_t kHeld[9] = {0, 6, 4, 8, 2, 3, 1, 9, 7};
  return code < 9 ? kHeld[code] : 0;
}

bool StanceMet(int want, const BattleObject* o) {
  uint8_t s = CurrentStatus(o).ASSS;
  switch (want) {
    case 1: return s != kStanceAirborne;
    case 2: return s == kStanceAirborne;
    case 3: return s == kStanceStanding;
    case 4: return s == kStanceCrouching;
    default: return false;
  }
}

bool LifeMet(int want, const BattleObject* o) {
  // Widened to 64 bits so that the multiplications below cannot overflow. With a maximum of 10000,
  // want 2 is met at 2500 or less.
  int64_t life = o->life, max = o->lifeMax;
  switch (want) {
    case 1: return life * 2 <= max;
    case 2: return life * 4 <= max;
    case 3: return life * 8 <= max;
    case 4: return life * 16 <= max;
    case 5: return life >= max;
    default: return false;
  }
}

bool MeterMet(int want, BattleObject* o) {
  // With team rules the meter may belong to another fighter, so the mode and amount are read from
  // the holder.
  BattleObject* h = GetMeterHolder(o);
  if (!h) h = o;
  int mode = h->circuitMode;
  int third = GetTypeRow(h->type).MagicCircuitMax / 3;
  bool circuit = mode != 0 && mode != kCircuitModeSmall;
  switch (want) {
    case 1: return mode == 0 && h->circuitMeter < third;
    // An active circuit other than the small one satisfies wants 2 and 3 whatever the meter holds.
    case 2: return (mode == 0 && h->circuitMeter >= third) || circuit;
    case 3: return (mode == 0 && h->circuitMeter >= 2 * third) || circuit;
    case 4: return circuit;
    case 5: return mode != kCircuitModeSmall && mode != CircuitMode::BloodHeat;
    default: return false;
  }
}


bool MemberChangeRunning(const BattleObject* o) { return SideRecords[o->side & 1].memberChangeState != 0; }

// Writes a direction and buttons unless the practice dummy stands on its own stance.
void PressInput(BattleObject* o, uint8_t direction, uint32_t mask, bool buttons) {
  // During a member change only neutral, 4 and 6 get through; other directions become neutral.
  if (MemberChangeRunning(o) && direction != 0 && direction != 4 && direction != 6) direction = 0;
  // The caller's buttons flag matters only past this point: when it is false, buttonState stays as
  // it was and only the direction changes.
  if (!PlaysItself()) return;
  o->lastDirection = direction;
  if (buttons) SetCpuButtons(o, mask);
}

void NextStep(PlayerSlot* slot, int block, int slotNumber) {
  CpuAiState& st = CpuAiStates[block];
  StartCpuStep(slot, block, st.pattern, st.step + 1, slotNumber);
}

bool OpponentNear(const BattleObject* o) {
  for (PlayerSlot& s : PlayerSlots) {
    const BattleObject& t = s.object;
    if (!s.active || (t.side & 1) == (o->side & 1) || t.down == 1) continue;
    if (std::abs(t.x - o->x) < kNearStopDistance) return true;
  }
  return false;
}

// State 2 means a guard attempt is still to be rolled, 11 that a shield or evade is pending, and
// 10 that the roll failed; 10 is left alone here. State 11 persists until CpuShield or CpuEvade
// finds an attack about to start, then returns to 0.
void GuardDecision(BattleObject* o) {
  // A cancel override with an attack coming replaces any earlier decision, using the other chance
  // table.
  if (o->cancelOverride && FindImminentAttack(o)) o->cpuGuardState = CpuGuardChance(1) ? 11 : 0;
  if (o->cpuGuardState == 2) {
    if (!CpuGuardChance(0)) {
      o->cpuGuardState = 10;
      return;
    }
    o->cpuGuardState = 11;
    if (CpuShield(o)) o->cpuGuardState = 0;
  } else if (o->cpuGuardState == 11) {
    // Spark type 1 shields every time; other types evade on one draw in eight.
    int done = GetTypeRow(o->type).SparkType == 1 || Random() % 8 != 0 ? CpuShield(o) : CpuEvade(o);
    if (done) o->cpuGuardState = 0;
  }
}

}  // namespace

// Out-of-range indices give an all-zero step, which means no input, no duration and no flags. For
// action 19 the five 16-bit fields are pattern numbers, not timings.
CpuStep ReadCpuStep(int block, int pattern, int step) {
  CpuStep s{};
  if (block < 0 || block >= kCpuBlocks || pattern < 0 || pattern >= kCpuPatterns || step < 0 || step >= kCpuSteps)
    return s;
  const uint8_t* p = CpuPatternBlocks[block] + kCpuPatternOffset + kCpuPatternSize * pattern + kCpuStepSize * step;
  s.action = p[0];
  s.duration = Get16(p + 2);
  s.randomExtra = Get16(p + 4);
  s.move = Get16(p + 6);
  s.pattern4 = Get16(p + 8);
  s.word10 = Get16(p + 10);
  s.flags = static_cast<uint32_t>(Get32(p + 24));
  s.heldDirection = p[32];
  s.randomMoves = p[33];
  return s;
}

// The offset is in bytes from the start of the pattern; four bytes must fit inside it, otherwise
// the result is 0.
int32_t CpuPatternValue(int block, int pattern, size_t offset) {
  if (block < 0 || block >= kCpuBlocks || pattern < 0 || pattern >= kCpuPatterns || offset + 4 > kCpuPatternSize)
    return 0;
  return Get32(CpuPatternBlocks[block] + kCpuPatternOffset + kCpuPatternSize * pattern + offset);
}

int LoadCpuPatternFile(int block, const char* path) {
  if (block < 0 || block >= kCpuBlocks) return 0;
  // Cleared before loading, so a missing or short file leaves zeros rather than the previous
  // character's patterns. Zero weights keep ChooseCpuPattern from picking anything. A null path is
  // used just to clear.
  std::memset(CpuPatternBlocks[block], 0, kCpuBlockSize);
  std::memset(&CpuAiStates[block], 0, sizeof CpuAiStates[block]);
  size_t size = 0;
  uint8_t* bytes = path ? LoadWholeFile(path, &size) : nullptr;
  if (!bytes) return 0;
  // A file longer than the block is cut off.
  std::memcpy(CpuPatternBlocks[block], bytes, std::min(size, kCpuBlockSize));
  HeapFreeCounted(bytes);
  return 1;
}

int LoadCpuPatterns(int slot) {
  if (slot < 0 || slot >= kCpuBlocks) return 1;
  const BattleObject& o = PlayerSlots[slot].object;
  const CharaListEntry* entry = GetCharaListEntry(o.chara);
  if (!entry) {
    LoadCpuPatternFile(slot, nullptr);
    return 1;
  }
  bool second = CharaHasFile2(entry) != 0;
  // For a character with two files, slots 0 and 1 also fill blocks 2 and 3, so loading slots 2 and
  // 3 must not overwrite them.
  if (second && slot >= 2) return 1;
  auto load = [&](int block, const char* stem) {
    char path[96];
    std::snprintf(path, sizeof path, ".\\data\\%s_%01d.cpf", stem, static_cast<int>(o.type));
    // The file for the fighter's type is tried first, then the common one. The failed first try
    // has already cleared the block, and the second clears it again.
    if (LoadCpuPatternFile(block, path)) return;
    std::snprintf(path, sizeof path, ".\\data\\%s.cpf", stem);
    LoadCpuPatternFile(block, path);
  };
  load(slot, entry->File1);
  if (second) load(slot + 2, entry->File2);
  return 1;
}

// In Arcade the first stage lowers the difficulty by two and the next two stages by one. The floor
// of -2 matches the lowest case in GetCpuReactionFrames.
int GetCpuLevel() {
  int level = Difficulty;
  if (GameMode == GameMode::Arcade) {
    int stage = SideArcadeProgress[HumanSide & 1].stageIndex;
    if (stage == 0) {
      level -= 2;
    } else if (stage <= 2) {
      level -= 1;
    }
  }
  return std::max(level, -2);
}

int GetCpuReactionFrames() {
  switch (GetCpuLevel()) {
    case -2: return 125;
    case -1: return 90;
    case 0: return 60;
    case 1: return 40;
    case 2: return 15;
    case 3: return 8;
    default: return 0;
  }
}

int CpuChance(int percent) {
  if (percent <= 0) return 0;
  if (percent == 100) return 1;
  // The level shifts the percentage by 8 points per step, within 8 to 80. For 50 at level 2: 50 +
  // 16 - 24 = 42, plus 8 is 50. The draw is 0-99 and equality counts, so 51 draws in 100 succeed.
  // Only 0 or less and exactly 100 bypass this.
  int v = std::min(std::max(0, percent + 8 * GetCpuLevel() - 24) + 8, 80);
  return v >= Random() % 100 ? 1 : 0;
}

// Flag 1 is the cancel override table, which starts at level 2; the other starts at level 1. Lower
// levels return 0 without drawing a random number.
int CpuGuardChance(int flag) {
  int level = GetCpuLevel();
  int v = 0;
  if (flag == 1) {
    v = level == 2 ? 35 : level == 3 ? 40 : (level < -2 || level > 3) ? 50 : 0;
  } else {
    v = level == 1 ? 10 : level == 2 ? 15 : level == 3 ? 30 : (level < -2 || level > 3) ? 40 : 0;
  }
  if (v == 0) return 0;
  return v >= Random() % 100 ? 1 : 0;
}

void TickCpuCooldowns(int slotNumber) {
  for (int16_t& c : CpuAiStates[BlockOf(slotNumber)].cooldowns)
    if (c != 0) --c;
}

// Bits 0-5 are the held buttons and bits 12-17 their new presses. A press bit is set only when the
// button was not already held, and buttons missing from the mask are released. Press bits already
// set are not cleared here.
void SetCpuButtons(BattleObject* o, uint32_t mask) {
  for (int n = 0; n < 6; ++n) {
    uint32_t bit = 1u << n;
    if (mask & bit) {
      if (!(o->buttonState & bit)) o->buttonState |= bit | (1u << (12 + n));
    } else {
      o->buttonState &= ~bit;
    }
  }
}

// Leaves cooldowns and wait untouched, so ending a pattern does not make it available sooner. The
// state may be null.
void EndCpuPattern(BattleObject* o, CpuAiState* state) {
  o->cpuPattern = 0;
  o->cpuStep = 0;
  o->cpuStepTimer = 0;
  if (state) state->pattern = state->step = state->framesLeft = 0;
  if (PlaysItself()) {
    o->buttonState = 0;
    o->lastDirection = 0;
  }
}

void StartCpuStep(PlayerSlot* slot, int block, int p, int s, int slotNumber) {
  BattleObject* o = &slot->object;
  CpuAiState& st = CpuAiStates[block];
  // Running past the last step lands here too, which is how a pattern without an end flag
  // finishes.
  if (s < 0 || s >= kCpuSteps || p <= 0 || p >= kCpuPatterns) {
    EndCpuPattern(o, &st);
    return;
  }
  CpuStep step = ReadCpuStep(block, p, s);
  int duration;
  // Must come before the word10 test: for action 19 word10 and duration hold pattern numbers. The
  // 10 frames are only a placeholder, as ApplyCpuStep ends this pattern at once.
  if (step.action == 19) {
    // For other steps, bit 0 of word10 makes the pattern end if the fighter is already free when
    // the step would begin.
    duration = 10;
  } else if ((step.word10 & 1) && Free(o)) {
    EndCpuPattern(o, &st);
    return;
  } else {
    // The extra is exclusive: duration 10 with randomExtra 5 lasts 10 to 14 frames.
    duration = step.duration + (step.randomExtra > 0 ? Random() % step.randomExtra : 0);
  }
  o->cpuStepTimer = static_cast<int16_t>(duration);
  st.pattern = p;
  st.step = s;
  st.framesLeft = duration;
  o->cpuPattern = static_cast<int16_t>(p);
  o->cpuStep = static_cast<int16_t>(s);
  if (step.flags & 0x80000000u) o->cpuWantsMove = static_cast<uint8_t>(std::min(step.randomMoves + 1, 3));
  ApplyCpuStep(step, block, slot, p, slotNumber);
}

void ApplyCpuStep(const CpuStep& step, int block, PlayerSlot* slot, int pattern, int slotNumber) {
  BattleObject* o = &slot->object;
  // Forgets earlier contact, so a step waiting for a hit reacts only to one made during that step.
  o->hitThisFrame = 0;
  uint8_t direction = 0;
  uint32_t mask = 0;
  switch (step.action) {
    case 16:
      // The move must pass both the availability check and its ExCom conditions, or the whole
      // pattern is dropped. No button is pressed for it.
      if (!IsMoveAvailable(slot, step.move) || !CheckMoveExComs(slot, step.move)) {
        EndCpuPattern(o, &CpuAiStates[block]);
        return;
      }
      break;
    case 17:
      o->cpuWantsThrow = 1;
      break;
    case 18:
      o->cpuWantsSpark = 1;
      break;
    case 19: {
      // Only valid pattern numbers take part and duplicates count again: 4, 4, 7, 0, 0 picks
      // pattern 4 two times in three.
      int16_t choices[5] = {step.duration, step.randomExtra, step.move, step.pattern4, step.word10};
      int valid[5], n = 0;
      for (int16_t c : choices)
        if (c >= 1 && c < kCpuPatterns) valid[n++] = c;
      EndCpuPattern(o, &CpuAiStates[block]);
      // The pattern has already ended at this point, so having no choices or too many jumps leaves
      // the fighter idle. The limit stops patterns that jump to each other from recursing forever.
      if (n == 0 || JumpDepth >= kMaxPatternJumps) return;
      ++JumpDepth;
      StartCpuStep(slot, block, valid[Random() % n], 0, slotNumber);
      --JumpDepth;
      return;
    }
    default:
      ActionInput(step.action, &direction, &mask);
      break;
  }
  (void)pattern;
  // Actions 16 to 18 arrive with no direction and an empty mask, so this also releases buttons
  // held by the previous step.
  PressInput(o, direction, mask, true);
}

// A step of duration 3 applies its input when started, is held for two ticks and gives way on the
// third. Durations 0 and 1 both give way on the first tick.
void CpuStepTick(int slotNumber, int block, PlayerSlot* slot) {
  BattleObject* o = &slot->object;
  CpuAiState& st = CpuAiStates[block];
  if (st.pattern <= 0) return;
  // framesLeft drives the steps here; cpuStepTimer is the copy CpuControlStep passes on as the
  // busy value.
  --o->cpuStepTimer;
  --st.framesLeft;
  CpuStep step = ReadCpuStep(block, st.pattern, st.step);
  if (st.framesLeft > 0) {
    // Flag 4 waits for contact, flag 8 narrows that to results with bit 2, and flag 1 ends the
    // pattern on contact instead of advancing. No held direction is written while waiting.
    if (step.flags & 4) {
      bool contact = o->hitThisFrame && ((step.flags & 8) ? (o->attackResult & 2) != 0 : o->attackResult != 0);
      if (contact) {
        if (step.flags & 1) {
          EndCpuPattern(o, &st);
        } else {
          NextStep(slot, block, slotNumber);
        }
      }
    } else {
      uint8_t held = 0;
      uint32_t mask = 0;
      ActionInput(step.action, &held, &mask);
      PressInput(o, HeldDirection(step.heldDirection), 0, false);
      // Repeats the press bits each frame without the held bits, so the button reads as freshly
      // pressed every time.
      if ((step.flags & 0x10) && PlaysItself()) o->buttonState |= mask << 12;
    }
  } else if (step.flags & 3) {
    EndCpuPattern(o, &st);
  } else {
    NextStep(slot, block, slotNumber);
  }
  // The flag is from the step read above, so it can also end the step NextStep has just started.
  if ((step.flags & 0x20) && st.pattern > 0 && OpponentNear(o)) EndCpuPattern(o, &st);
}

// Returns the first match in slot order, not the nearest. Distances are in units of 256: an x gap
// of 25600 is 100. A positive height means the opponent is higher, as y is negative in the air.
BattleObject* FindOpponentInBox(BattleObject* o, int minX, int maxX, int minY, int maxY, bool heightTest) {
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject* t = &s.object;
    if (!s.active || (t->side & 1) == (o->side & 1) || t->down) continue;
    int dx = std::abs(t->x - o->x) / 256;
    if (dx < minX || dx > maxX) continue;
    if (heightTest) {
      int dy = (o->y - t->y) / 256;
      if (dy < minY || dy > maxY) continue;
    }
    return t;
  }
  return nullptr;
}

int ChooseCpuPattern(int slotNumber, BattleObject* o, int block, int busy) {
  CpuAiState& st = CpuAiStates[block];
  // A running pattern can be replaced only if its value at 1832 is set; the candidate loop then
  // also refuses patterns with that value set.
  if (busy && !CpuPatternValue(block, st.pattern, 1832)) return -1;
  FindNearestOpponentXY(o, &st.nearestX, &st.nearestY);
  int level = GetCpuLevel();
  struct Candidate {
    int pattern, weight, chance, total;
  };
  std::vector<Candidate> candidates;
  int maxWeight = 0, chanceSum = 0;
  auto value = [&](int p, size_t off) { return CpuPatternValue(block, p, off); };
  for (int p = 1; p < kCpuPatterns; ++p) {
    bool interruptible = value(p, 1832) != 0;
    if (st.cooldowns[p] != 0 || (interruptible && busy) || level < value(p, 1840)) continue;
    // The score acts as a yes or no: only whether it ends at 0 matters, and the amounts added do
    // not affect the draw.
    int e = 1;
    int dMin = value(p, 1760), dMax = value(p, 1764);
    // With both distances 0 no opponent is looked for, and the conditions on the opponent's
    // stance, freedom and reaction are skipped.
    if (dMin != 0 || dMax != 0) {
      BattleObject* t = FindOpponentInBox(o, dMin, dMax, value(p, 1772), value(p, 1776), value(p, 1768) != 0);
      if (!t) {
        e = 0;
      } else {
        int stance = value(p, 1796);
        int base = stance == 0 ? 51 : (stance >= 1 && stance <= 4) ? (StanceMet(stance, t) ? 61 : 0) : 41;
        int freedom = value(p, 1800);
        if (base == 0) {
          e = 0;
        } else if (freedom == 0) {
          e = base + 10;
        } else if (freedom == 1 || freedom == 2) {
          // 1 wants an opponent who is free, 2 one who is not.
          e = (freedom == 1) == Free(t) ? base + 20 : 0;
        } else {
          e = base;
        }
        if (e && value(p, 1828)) e = t->reactionTimer >= 0 && t->hitImmunity <= 2 ? e + 10 : 0;
      }
    }
    int own = value(p, 1792);
    if (e) e = own == 0 ? e + 10 : (own >= 1 && own <= 4) ? (StanceMet(own, o) ? e + 20 : 0) : e;
    int life = value(p, 1820);
    if (e) e = life == 0 ? e + 10 : (life >= 1 && life <= 5) ? (LifeMet(life, o) ? e + 20 : 0) : e;
    if (e && value(p, 1808)) {
      int frame = value(p, 1816);
      // Frame 255 accepts any frame of the required pattern.
      e = o->pattern == value(p, 1812) && (frame == 255 || o->frame == frame) ? e + 20 : 0;
    }
    int meter = value(p, 1844);
    if (e && meter >= 1 && meter <= 5) e = MeterMet(meter, o) ? e + 10 : 0;
    if (e && value(p, 1804)) e = IsThreatNear(o) ? e + 20 : 0;
    int weight = std::max(0, value(p, 1860));
    if (e == 0 || weight == 0) continue;
    int chance = std::max(0, value(p, 1780));
    candidates.push_back({p, weight, chance, 0});
    maxWeight = std::max(maxWeight, weight);
    chanceSum += std::min(chance, 1000);
  }
  // A zero sum means no candidate can be drawn, and the loop below would never end.
  if (candidates.empty() || chanceSum == 0) return -1;
  std::vector<Candidate*> drawable;
  for (Candidate& c : candidates)
    if (c.chance > 0) drawable.push_back(&c);
  Candidate* chosen = nullptr;
  while (!chosen) {
    size_t k = static_cast<size_t>(Random()) % candidates.size();
    if (k >= drawable.size()) continue;
    // Each draw adds the pattern's weight until one reaches the highest weight. With weights 10
    // and 5, the first wins on its first draw while the second needs two draws before that, so it
    // wins one time in four.
    drawable[k]->total += drawable[k]->weight;
    if (drawable[k]->total >= maxWeight) chosen = drawable[k];
  }
  int16_t cooldown = static_cast<int16_t>(value(chosen->pattern, 1836));
  // Set before the chance roll, so a pattern that fails the roll is blocked as well.
  st.cooldowns[chosen->pattern] = cooldown;
  if (Random() % 100 <= chosen->chance) return chosen->pattern;
  // A failed roll on a pattern with a cooldown also makes the fighter wait for its reaction time
  // before choosing again.
  if (cooldown != 0) st.wait = GetCpuReactionFrames();
  (void)slotNumber;
  return -1;
}

// Plays the object's animation and fall forward by three frames on local copies and returns how
// many frames remain until an attack starts, or -1. Hit stop is added: with hitStop 1 the possible
// answers are 1, 2 and 3.
int PredictAttackStart(const BattleObject* o) {
  if (!o || o->hitStop > 3 || !o->currentFrame || !o->charaData) return -1;
  const Kvt6Data* data = o->charaData->data;
  const Kvt6Frame* f = o->currentFrame;
  int pattern = o->pattern, frame = o->frame, timer = o->frameTimer, loops = o->loopsLeft;
  int32_t y = o->y, vy = o->vy;
  int count = o->hitStop - 1;
  for (int i = 0; i < 3; ++i) {
    ++count;
    bool airborne = y < 0;
    y += vy;
    vy += o->ay;
    if (++timer >= f->AFDL) {
      timer = 0;
      switch (f->AFFL) {
        case kEndNext:
          ++frame;
          break;
        case kEndLoop: {
          // A counter at 0 means the loop has not begun, so it is loaded from AFCT. Once it runs
          // out, AFFE bit 2 leads to AFLP; otherwise the jump goes to AFJP. Bits 8 and 4 make
          // those targets relative to the current frame.
          if (loops == 0) loops = f->AFCT;
          int left = loops > 0 ? loops - 1 : 0;
          frame = (f->AFFE & 2) && left == 0 ? f->AFLP + ((f->AFFE & 8) ? frame : 0)
                                             : f->AFJP + ((f->AFFE & 4) ? frame : 0);
          loops = left;
          break;
        }
        case kEndJump:
          pattern = f->AFJP + ((f->AFFE & 4) ? pattern : 0);
          frame = 0;
          break;
        default:
          pattern = 0;
          frame = 0;
          break;
      }
      f = GetKvt6Frame(data, pattern, frame);
      if (!f) return -1;
    }
    // Landing is a crossing from negative y to 0 or above within this frame; with AFFE bit 1 it
    // switches to pattern AFJC.
    if (airborne && y >= 0 && (f->AFFE & 1)) {
      pattern = f->AFJC;
      frame = 0;
      timer = 0;
      f = GetKvt6Frame(data, pattern, frame);
      if (!f) return -1;
    }
    // The attack already running counts only while it has hits left; a different one counts at
    // once.
    if (f->attack && (f->attack != o->currentAttack || o->hitsLeft > 0)) return count;
  }
  return -1;
}

// Fighters are searched before effect objects, so projectiles are noticed too. Only attacks
// starting within two frames qualify.
BattleObject* FindImminentAttack(const BattleObject* o) {
  auto opposing = [&](BattleObject* t) {
    if ((t->side & 1) == (o->side & 1) || t->down || t->kind == kObjectSystem) return false;
    int n = PredictAttackStart(t);
    return n >= 0 && n <= 2;
  };
  for (PlayerSlot& s : PlayerSlots)
    if (s.active && opposing(&s.object)) return &s.object;
  for (EffectObjectSlot& e : EffectObjects)
    if (e.inUse && opposing(&e.object)) return &e.object;
  return nullptr;
}

// Returns 1 when an attack is imminent, even if hit stop prevents pressing anything, which lets
// the caller treat the attempt as done.
int CpuShield(BattleObject* o) {
  BattleObject* a = FindImminentAttack(o);
  if (!a) return 0;
  if (o->hitStop) return 1;
  o->buttonState &= ~7u;
  if (!(o->buttonState & 8)) o->buttonState |= 8 | (1u << 15);
  // Shields low against a crouching attacker, otherwise neutral; with guard setting 4 a standing
  // or crouching dummy keeps its own height.
  o->lastDirection = CurrentStatus(a).ASSS == kStanceCrouching ? 2 : 0;
  if (InPractice() && TrainingSettings.guardSetting == 4) {
    if (TrainingSettings.dummyStance == 0) o->lastDirection = 0;
    if (TrainingSettings.dummyStance == 2) o->lastDirection = 2;
  }
  return 1;
}

int CpuEvade(BattleObject* o) {
  if (!FindImminentAttack(o)) return 0;
  // A and B survive the clearing so that a button already held does not get a new press bit.
  uint32_t keep = o->buttonState & 3;
  o->buttonState &= ~0x3Fu;
  o->buttonState |= keep;
  for (int n = 0; n < 2; ++n)
    if (!(o->buttonState & (1u << n))) o->buttonState |= (1u << n) | (1u << (12 + n));
  o->lastDirection = 2;
  return 1;
}

bool CanAutoGuard(const BattleObject* o) {
  if (!o || JudgeState != 0 || o->actionLocked || o->life <= 0 || o->heldByThrow) return false;
  if (o->guarding) return true;
  const FrameStatus& s = CurrentStatus(o);
  // A free fighter guards only if the guard decision came out as 1; while not free, only patterns
  // 17 and 18 qualify unless it is already guarding.
  if (s.ASMV != 0) return o->cpuGuardState == 1;
  if (s.ASF0 & 0x700) return false;
  return o->pattern == 17 || o->pattern == 18;
}

int CpuThrowEscape(BattleObject* o) {
  if (!InPractice() || !o) return 0;
  int slot = BlockOf(o->slot);
  int h = o->heldFrames;
  bool first = h <= 1;
  int setting = TrainingSettings.throwEscapeTiming;
  // Timings 3 and 6 pick an escape frame from 0 to 7 once per hold; rolling again later would move
  // the target during the throw.
  if (first && (setting == 3 || setting == 6)) {
    ThrowEscapeFrame[slot] = Random() % 8;
    ThrowEscapeSkip[slot] = setting == 6 ? Random() % 2 : 0;
  }
  switch (setting) {
    case 0: return 0;
    case 1: return first ? 1 : 0;
    case 2: return h >= 6 ? 1 : 0;
    case 3: return h >= ThrowEscapeFrame[slot] ? 1 : 0;
    case 4: return first && Random() % 2 == 0 ? 1 : 0;
    // Drawn again on each call from frame 6 on, so the chance of having escaped grows with time,
    // unlike setting 4 with its single try.
    case 5: return h >= 6 && Random() % 2 == 0 ? 1 : 0;
    case 6: return !ThrowEscapeSkip[slot] && h >= ThrowEscapeFrame[slot] ? 1 : 0;
    default: return 1;
  }
}

void CpuRecovery(PlayerSlot* slot) {
  BattleObject* o = &slot->object;
  // The index comes from pointer arithmetic, so slot must point into PlayerSlots.
  int n = BlockOf(static_cast<int>(slot - PlayerSlots));
  if (o->reactionTimer >= 0 || JudgeState != 0 || o->actionLocked) return;
  if (o->airRecoveryOk && CanAirRecover(o)) {
    o->recoveryTried = 1;
    int kind = -1;
    switch (AirRecoveryMode) {
      case 0:
      case 1:
      case 2: kind = AirRecoveryMode; break;
      case 3: kind = Random() % 3; break;
      case 4: kind = Random() % 2 ? Random() % 3 : -1; break;
      default: break;
    }
    if (kind >= 0) {
      StartRecovery(o, kind);
      o->unhittable = 1;
    }
  }
  if (o->groundRecoveryOk == 1) {
    if (CanLandRecover(o)) {
      o->recoveryState |= 1;
      o->recoveryTried = 1;
    } else {
      o->recoveryState = 0;
      return;
    }
    int kind = -1;
    switch (DownRecoveryMode) {
      case 0: kind = 4; break;
      case 1: kind = 5; break;
      case 2: kind = 3; break;
      case 3: kind = 3 + Random() % 3; break;
      case 4:
        // Waits 1 to 16 calls, then recovers half the time; after a failed draw a new countdown
        // begins.
        if (GroundRecoveryCountdown[n] <= 0) GroundRecoveryCountdown[n] = 1 + Random() % 16;
        if (--GroundRecoveryCountdown[n] == 0 && Random() % 2) kind = 3 + Random() % 3;
        break;
      default: break;
    }
    if (kind >= 0) StartRecovery(o, kind);
  }
}

void ApplyDummyStanceInput(BattleObject* o) {
  int n = BlockOf(o->slot);
  switch (TrainingSettings.dummyStance) {
    case 0: o->lastDirection = 0; break;
    case 1: o->lastDirection = 8; break;
    case 2: o->lastDirection = 2; break;
    default: break;
  }
  int a = TrainingSettings.dummyAction;
  if (a >= 1 && a <= 3) {
    // Actions 1-3 press A-C once every 241 frames, and only in reaction row 255.
    if (o->reactionRow == 255 && BattleFrame % 241 == 0) SetCpuButtons(o, 1u << (a - 1));
  } else if (a >= 5 && a <= 8) {
    if (!Free(o)) {
      DummyWasBusy[n] = 1;
    } else if (DummyWasBusy[n]) {
      DummyWasBusy[n] = 0;
      SetCpuButtons(o, 1u << (a - 5));
    }
  }
}

void PracticeGuardDecision(int result, int flag, BattleObject* o) {
  (void)result;
  CpuPracticeCounter = o->sysStateKind == 5 || o->sysStateKind == 10 ? 0 : CpuPracticeCounter + 1;
  int stance = TrainingSettings.dummyStance;
  int mode = TrainingSettings.guardMode;
  int type = TrainingSettings.guardSetting;
  // In mode 1 the state is cleared on each free call, so the guard lapses once the counter reaches
  // 50.
  if (flag == 1 && (stance < 3 || stance > 5) && mode == 1) o->cpuGuardState = 0;
  if (o->cpuGuardState != 0) return;
  if (stance == 3) {
    if (flag == 1) {
      o->cpuGuardState = CpuChance(CpuAutoGuardChance(BlockOf(o->slot))) ? 1 : 2;
    } else {
      o->cpuGuardState = o->sysStateKind == 5 ? 1 : 0;
    }
    return;
  }
  if (stance == 4 || stance == 5) return;
  bool low = type == 1 || type == 2, high = type >= 3 && type <= 5;
  switch (mode) {
    case 0:
      if (low) o->cpuGuardState = 1;
      if (high) o->cpuGuardState = 2;
      break;
    case 1:
      if (flag == 1 && CpuPracticeCounter < 50) {
        if (low) o->cpuGuardState = 1;
        if (high) o->cpuGuardState = 2;
      }
      break;
    case 2:
      if (low) o->cpuGuardState = Random() % 2 ? 1 : 2;
      // A busy dummy gets state 2 for sure with the high types; a free one gets it on half the
      // draws, and otherwise stays undecided until the next call.
      if (high && (flag == 0 || Random() % 2)) o->cpuGuardState = 2;
      break;
    default: break;
  }
}

int CpuAutoGuardChance(int block) { return Get32(CpuPatternBlocks[BlockOf(block)]); }

// Cooldowns and the running step advance even while the fighter is busy. Tag, spark and pattern
// choices come after the free check.
void CpuControlStep(PlayerSlot* slot, int n) {
  BattleObject* o = &slot->object;
  if (o->actionLocked || !slot->commandData) return;
  int block = BlockOf(n);
  TickCpuCooldowns(n);
  CpuStepTick(n, block, slot);
  CpuRecovery(slot);
  if (!Free(o) || o->heldByThrow) {
    if (InPractice()) {
      PracticeGuardDecision(0, 0, o);
    } else if (o->sysStateKind == 5) {
      o->cpuGuardState = 1;
    }
    return;
  }
  bool switched = false;
  if (GetCharaTagType(o->chara) == 1 && PlaysItself() && !PreFightLock) {
    bool go;
    if (!TagRules()) {
      go = Random() % 256 == 0;
    } else {
      int third = o->lifeMax / 3;
      const BattleObject* p = o->partner;
      // With tag rules it switches when life is below a third and the partner is above that mark
      // or has over three times as much: at 100 of 900, a partner with 301 is enough. Otherwise
      // one draw in 512 switches.
      go = (o->life < third && p && (p->life > third || p->life > 3 * o->life)) || Random() % 512 == 0;
    }
    if (go) switched = TagSwitch(o) != 0;
  }
  if (PlaysItself() && !PreFightLock && !MemberChangeRunning(o) &&
      !(slot->commandData->Flags & 0x40) && o->circuitMode == CircuitMode::Max && o->life < o->lifeMax / 3 &&
      Random() % 128 == 0)
    o->cpuWantsSpark = 1;
  // After a switch nothing more is chosen for this fighter in this call.
  if (switched) return;
  CpuAiState& st = CpuAiStates[block];
  if (st.wait != 0) {
    --st.wait;
  } else {
    int f = ChooseCpuPattern(n, o, block, o->cpuStepTimer);
    if (f != -1) StartCpuStep(slot, block, f, 0, n);
  }
  if (InPractice()) {
    PracticeGuardDecision(0, 1, o);
  } else if (o->cpuGuardState == 0) {
    o->cpuGuardState = CpuChance(CpuAutoGuardChance(block)) ? 1 : 2;
  }
}

void CpuInputStep(BattleObject* o) {
  // Wipes whatever a pattern step wrote earlier, press bits included, so input lasts at most until
  // the next call.
  o->buttonState = 0;
  o->lastDirection = 0;
  if (JudgeState != 0 || o->actionLocked) return;
  if (GetCharaGiantFlag(o) == 2) {
    if (o->reactionRow == 255 || o->hitStop) return;
    int64_t life = o->life, max = o->lifeMax;
    // Marks fall below three quarters, half and a quarter of life, and vars[9] remembers those
    // used. With a maximum of 1000, life 700 fires mark 1; a drop straight to 200 then fires mark
    // 4 without mark 2.
    int mark = life * 4 < max ? 4 : life * 2 < max ? 2 : life * 4 < max * 3 ? 1 : 0;
    if (mark && !(o->vars[9] & mark)) {
      o->cpuWantsSpark = 1;
      o->vars[9] = static_cast<int16_t>(o->vars[9] | mark);
    }
    return;
  }
  if (!InPractice()) {
    GuardDecision(o);
    return;
  }
  // The stance is written first so that a shield or evade below can replace its direction.
  ApplyDummyStanceInput(o);
  int stance = TrainingSettings.dummyStance;
  if (stance == 3) {
    GuardDecision(o);
    return;
  }
  if (stance == 4 || stance == 5) return;
  int type = TrainingSettings.guardSetting;
  switch (TrainingSettings.guardMode) {
    case 1:
      // Mode 1 acts like mode 0 for the first 50 counts, the same window as in
      // PracticeGuardDecision.
      if (CpuPracticeCounter > 49) break;
      [[fallthrough]];
    case 0:
      if (type == 3 || type == 4) CpuShield(o);
      if (type == 5) CpuEvade(o);
      break;
    case 2:
      if ((type == 3 || type == 4) && Random() % 2) CpuShield(o);
      if (type == 5 && Random() % 2) CpuEvade(o);
      break;
    default: break;
  }
}
