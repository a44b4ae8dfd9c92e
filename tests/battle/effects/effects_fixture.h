#pragma once
// A fighter whose data holds an idle pattern, a pattern whose only frame carries
// given effect commands, and effect patterns for what they spawn.
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "battle/BattlePools.h"
#include "battle/EffectObjects.h"
#include "battle/FrameEffects.h"
#include "support/battle_objects.h"

namespace effects_test {

using testsupport::BattleTestWorld;
using testsupport::FileOf;
using testsupport::MakePattern;
using testsupport::StatusFrame;
namespace kvt6 = testsupport::kvt6;

constexpr int kIdle = 0;
constexpr int kCommands = 10;
constexpr int kShot = 100;  // 100-104 exist: familiar steps count from 100

inline kvt6::Effect Command(int type, int number, std::vector<int32_t> params = {}) {
  kvt6::Effect e;
  e.type = type;
  e.number = number;
  for (size_t i = 0; i < params.size() && i < 12; ++i) e.params[i] = params[i];
  return e;
}

inline FrameEffectCommand Cmd(int type, int number, std::vector<int32_t> params = {}) {
  FrameEffectCommand c{};
  c.EFTP = type;
  c.EFNO = number;
  for (size_t i = 0; i < params.size() && i < 12; ++i) c.EFPR[i] = params[i];
  return c;
}

// Parts frames (128 units per data unit) so offsets read plainly.
inline kvt6::Frame Parts(kvt6::Frame f) {
  f.AFGP_kind = 1;
  return f;
}

inline kvt6::File FighterFile(const std::vector<kvt6::Effect>& commands, uint8_t shotFree = 0) {
  kvt6::Frame withCommands = Parts(StatusFrame(100, 1, 0, 0));
  unsigned i = 0;
  for (const kvt6::Effect& e : commands) withCommands.effects[i++] = e;
  std::vector<kvt6::Pattern> patterns = {MakePattern(kIdle, {Parts(StatusFrame(100, 1, 0, 1))}),
                                         MakePattern(kCommands, {withCommands, Parts(StatusFrame(100, 1, 0, 0))})};
  for (int p = kShot; p < kShot + 5; ++p)
    patterns.push_back(MakePattern(p, std::vector<kvt6::Frame>(4, Parts(StatusFrame(50, 1, 0, shotFree)))));
  return FileOf(patterns);
}

inline int LiveEffects() {
  int n = 0;
  for (const EffectObjectSlot& s : EffectObjects) n += s.inUse && !s.object.dying;
  return n;
}

inline BattleObject* FirstEffect() {
  for (EffectObjectSlot& s : EffectObjects)
    if (s.inUse) return &s.object;
  return nullptr;
}

// Spawns one effect of pattern kShot from `owner` with flags A and B and returns it.
inline BattleObject* Spawn(BattleObject* owner, int flagA = 0, int flagB = 0, int attach = 0, int x = 0, int y = 0) {
  return SpawnEffectObject(Cmd(1, kShot, {x, y, flagA, flagB, attach}), owner);
}

}  // namespace effects_test
