#pragma once
// Battle objects for the battle tests: fighters and effects running character data
// written from a data-file description, placed in the pools, and stepped through
// the object update and the movement. The pools and the loaded data are cleared when
// the world goes. Header-only: it needs the game library the battle tests link.
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleObject.h"
#include "battle/BattlePools.h"
#include "battle/StateMachine.h"
#include "formats/kvt6_writer.h"

namespace testsupport {

// A frame of `duration` with the given end mode, a status of stance `stance` whose
// ASMV is `free`.
kvt6::Frame StatusFrame(uint16_t duration, uint8_t endMode = 1, uint8_t stance = 0, uint8_t free = 1);
// A pattern of those frames.
kvt6::Pattern MakePattern(int number, const std::vector<kvt6::Frame>& frames, int32_t PSTS = 0, int32_t PLVL = 0);
// A data file of those patterns.
inline kvt6::File FileOf(std::vector<kvt6::Pattern> patterns) {
  kvt6::File f;
  f.patterns = std::move(patterns);
  return f;
}

class BattleTestWorld {
 public:
  BattleTestWorld();
  ~BattleTestWorld();
  BattleTestWorld(const BattleTestWorld&) = delete;
  BattleTestWorld& operator=(const BattleTestWorld&) = delete;

  // Fighter slot `slot` runs `file` (in `form`), placed for a round on `side` at `x`
  // facing `facing`, in pattern `pattern` frame 0. Null when the data did not load.
  BattleObject* AddFighter(int slot, const kvt6::File& file, int side, int32_t x = 0, int facing = 0,
                           int pattern = 0, kvt6::Form form = kvt6::Form::Pooled);
  // An effect object of kind 255 running the shared effect data, owned by `owner`.
  BattleObject* AddEffect(const kvt6::File& file, BattleObject* owner, int pattern = 0);
  // One object update and movement, `times` times.
  static void Step(BattleObject* object, int times = 1);
  // Puts the object on a pattern at once (ChangePattern, EnterFrame).
  static void Show(BattleObject* object, int pattern);
};

namespace battleobjects_detail {

inline Kvt6Data* LoadData(const kvt6::File& file, kvt6::Form form) {
  std::vector<uint8_t> bytes = kvt6::WriteKvt6File(file, form);
  Kvt6Data* data = NewKvt6Data();
  if (data && LoadKvt6DataBuffer(bytes.data(), bytes.size(), data) != 1) {
    FreeKvt6Data(data);
    return nullptr;
  }
  return data;
}

inline void ClearWorld() {
  for (CharacterDataSet& set : FighterDataSets) {
    FreeKvt6Data(set.data);
    set = {};
  }
  FreeKvt6Data(SharedEffectData.data);
  SharedEffectData = {};
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  std::memset(&EffectOwnerSlot, 0, sizeof EffectOwnerSlot);
  std::memset(SideRecords, 0, sizeof SideRecords);
  std::memset(StopRecords, 0, sizeof StopRecords);
  ClearEffectPools();
  ResetBattleGlobals();
  SideRecords[0].currentMember = 0;
  SideRecords[1].currentMember = 1;
  GameMode = 0;
  Paused = 0;
  Freeze = 0;
}

}  // namespace battleobjects_detail

inline kvt6::Frame StatusFrame(uint16_t duration, uint8_t endMode, uint8_t stance, uint8_t free) {
  kvt6::Frame f;
  f.AFDL = duration;
  f.AFFL = endMode;
  kvt6::Status s;
  s.ASSS = stance;
  s.ASMV = free;
  f.status = s;
  return f;
}

inline kvt6::Pattern MakePattern(int number, const std::vector<kvt6::Frame>& frames, int32_t PSTS, int32_t PLVL) {
  kvt6::Pattern p;
  p.number = number;
  p.title = "p" + std::to_string(number);
  p.PSTS = PSTS;
  p.PLVL = PLVL;
  p.frames = frames;
  return p;
}

inline BattleTestWorld::BattleTestWorld() { battleobjects_detail::ClearWorld(); }
inline BattleTestWorld::~BattleTestWorld() { battleobjects_detail::ClearWorld(); }

inline BattleObject* BattleTestWorld::AddFighter(int slot, const kvt6::File& file, int side, int32_t x, int facing,
                                          int pattern, kvt6::Form form) {
  if (slot < 0 || slot >= kFighterSlots) return nullptr;
  FreeKvt6Data(FighterDataSets[slot].data);
  FighterDataSets[slot].data = battleobjects_detail::LoadData(file, form);
  if (!FighterDataSets[slot].data) return nullptr;
  PlayerSlot& s = PlayerSlots[slot];
  s.object.slot = static_cast<uint8_t>(slot);
  s.object.charaData = &FighterDataSets[slot];
  PlaceFighterForRound(&s, side, x, facing);
  s.object.life = kLifeMax;
  s.object.reactionRow = 255;
  s.object.pendingSysState = -1;
  s.object.pendingSysPriority = -1;
  s.pendingMoveId = -1;
  Show(&s.object, pattern);
  return &s.object;
}

// A taken effect-object slot made an effect running the shared effect data, owned
// by `owner` (may be null), on `pattern`.
inline BattleObject* PlaceSharedEffect(EffectObjectSlot* slot, BattleObject* owner, int pattern) {
  BattleObject& o = slot->object;
  o.kind = kObjectEffect;
  o.dataId = kSharedEffectDataId;
  o.charaData = &SharedEffectData;
  o.scaleX = o.scaleY = 1.0f;
  o.reactionRow = 255;
  o.pendingSysState = -1;
  o.pendingSysPriority = -1;
  if (owner) {
    o.slot = owner->slot;
    o.side = owner->side;
    o.spawner = owner;
    o.rootOwner = owner;
  }
  BattleTestWorld::Show(&o, pattern);
  return &o;
}

inline BattleObject* BattleTestWorld::AddEffect(const kvt6::File& file, BattleObject* owner, int pattern) {
  if (!SharedEffectData.data) SharedEffectData.data = battleobjects_detail::LoadData(file, kvt6::Form::Pooled);
  EffectObjectSlot* slot = AllocEffectObjectSlot();
  if (!slot || !SharedEffectData.data) return nullptr;
  return PlaceSharedEffect(slot, owner, pattern);
}

inline void BattleTestWorld::Step(BattleObject* object, int times) {
  for (int i = 0; i < times; ++i) {
    UpdateBattleObject(object);
    MoveObject(object);
  }
}

inline void BattleTestWorld::Show(BattleObject* object, int pattern) {
  object->pattern = pattern;
  object->frame = 0;
  ChangePattern(object);
  EnterFrame(object);
}

}  // namespace testsupport
