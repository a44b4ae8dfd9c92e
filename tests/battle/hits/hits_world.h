#pragma once
// Fighters and effects with hand-placed boxes for the hit detection, shield and
// guard tests: parts frames (boxes at their own size) with a status and, when given,
// an attack. The world also clears the type rows, the camera and the random stream.
#include <cstring>
#include <map>
#include <optional>

#include "Dxtools/AppUtil.h"
#include "battle/BattleCamera.h"
#include "battle/BattleTables.h"
#include "battle/HitDetection.h"
#include "battle/VectorTable.h"
#include "scenes/BattleServices.h"
#include "support/battle_objects.h"

namespace hits {

namespace kvt6 = testsupport::kvt6;

using Boxes = std::map<unsigned, kvt6::Box>;

struct FramePlan {
  Boxes hrnm;  // 0 push, 1-8 hurt, 9 + n special box n
  Boxes hrat;  // attack boxes
  std::optional<kvt6::Attack> attack;
  uint8_t stance = 0;
  uint8_t ASYS = 0;
  uint8_t ASAA = 0;
  int16_t kind = 1;  // 1 parts frame; 0 sprite-cut frame (boxes count double)
  std::map<unsigned, kvt6::Condition> conditions;
};

inline kvt6::Frame MakeFrame(const FramePlan& s) {
  kvt6::Frame f = testsupport::StatusFrame(200, 1, s.stance, 1);
  f.AFGP_kind = s.kind;
  f.status->ASYS = s.ASYS;
  f.status->ASAA = s.ASAA;
  f.hrnm = s.hrnm;
  f.hrat = s.hrat;
  f.attack = s.attack;
  f.conditions = s.conditions;
  return f;
}

inline kvt6::Attack AttackOf(int32_t ATGD, uint8_t ATNG = 0, uint32_t ATF1 = 0) {
  kvt6::Attack a;
  a.ATGD = ATGD;
  a.ATNG = ATNG;
  a.ATF1 = ATF1;
  return a;
}

// A data file whose pattern 0 is the one frame, with a plain pattern 1 beside it.
inline kvt6::File FileWith(const FramePlan& s, int32_t PSTS = 0, int32_t PLVL = 0) {
  return testsupport::FileOf({testsupport::MakePattern(0, {MakeFrame(s)}, PSTS, PLVL),
                              testsupport::MakePattern(1, {testsupport::StatusFrame(200)})});
}

// A 40-pixel hurt box standing on the ground.
inline Boxes Body() { return {{0, {-20, -80, 20, 0}}, {1, {-20, -80, 20, 0}}}; }

class World : public testsupport::BattleTestWorld {
 public:
  World() { Reset(); }
  ~World() { Reset(); }

  BattleObject* Fighter(int slot, const FramePlan& s, int side, int32_t x, int facing = 0, int32_t PSTS = 0,
                        int32_t PLVL = 0) {
    BattleObject* o = AddFighter(slot, FileWith(s, PSTS, PLVL), side, x, facing);
    if (o) {
      PlayerSlots[slot].active = 1;
      o->hitsLeft = s.ASAA ? s.ASAA : o->hitsLeft;
    }
    return o;
  }
  BattleObject* Effect(const FramePlan& s, BattleObject* owner) { return AddEffect(FileWith(s), owner); }

 private:
  static void Reset() {
    std::memset(TypeRows, 0, sizeof TypeRows);
    CameraX = CameraY = 0;
    JudgeState = 0;
    GameMode = 0;
    PendingFreeze = 0;
    TrainingSettings = {};
    LoadedVectorTables = {};
    SeedRandomStream(1234, kGlobalRandomStream);
    SortFighterDrawOrder();
  }
};

}  // namespace hits
