// The battle's pools and records: the fighter resets, draw order, the battle and
// match resets, the stop rule, the side look-ups and the effect pool.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/Kvt6Data.h"
#include "arcade/CreditServices.h"
#include "battle/BattlePools.h"
#include "formats/kvt6_writer.h"
#include "scenes/BattleServices.h"
#include "scenes/PlayerSetup.h"
#include "scenes/StoryPlayer.h"

namespace {

// Every pool and global the tests touch back to zero.
class Pools : public ::testing::Test {
 protected:
  // The pools are plain globals shared by the whole test program, so they are cleared on both
  // sides of a test: before it, against whatever ran earlier, and after it, so that nothing is
  // left for another suite.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // A global that a test changes and that is not set here has to be set up by the test itself, as
  // the win mark test does with WinMarks.
  static void Clear() {
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    std::memset(StopRecords, 0, sizeof StopRecords);
    std::memset(SideRecords, 0, sizeof SideRecords);
    std::memset(PlayerSetups, 0, sizeof PlayerSetups);
    ClearEffectPools();
    GameMode = 0;
    HumanSide = 0;
    JudgeState = 0;
    Freeze = 0;
    AllObjectsAct = 0;
    TimeSpeed = 0;
    RoundTimer = 0;
    SlowMotion = 0;
    BattleFrame = 0;
    InUpdatePasses = 0;
    InitArcadeProgress();
  }
  // Clear leaves slot and side at 0 in every object. A slot used by a look-up test therefore needs
  // both written along with its active flag, or slot 3 would claim to be slot 0 of side 0.
  static void Activate(int slot, int side) {
    PlayerSlots[slot].active = 1;
    PlayerSlots[slot].object.slot = static_cast<uint8_t>(slot);
    PlayerSlots[slot].object.side = static_cast<uint8_t>(side);
  }
};

struct Field {
  const char* name;
  size_t offset;
  size_t size;
};
// Turns a member name into its name, offset and size, so that fields of different types can sit in
// one list and be copied as raw bytes.
#define FIELD(f) Field{#f, offsetof(BattleObject, f), sizeof(BattleObject::f)}

// Compares the raw bytes, padding included, so a field that no list mentions still shows up as a
// difference. Both objects must have defined padding for this to mean anything. The offsets come
// out in ascending order, and an empty result means the objects are identical.
std::vector<size_t> DifferingBytes(const BattleObject& a, const BattleObject& b) {
  std::vector<size_t> out;
  const auto* x = reinterpret_cast<const uint8_t*>(&a);
  const auto* y = reinterpret_cast<const uint8_t*>(&b);
  for (size_t i = 0; i < sizeof a; ++i) {
    if (x[i] != y[i]) out.push_back(i);
  }
  return out;
}

// Each case fills a slot with junk, builds the expected object from zero plus the kept fields,
// runs the reset and compares all bytes. A member added to BattleObject has to be zeroed by both
// resets, or be added to the kept or expected values here.
TEST_F(Pools, FighterResetsKeepOnlyTheirFields) {
  struct Case {
    const char* name;
    bool newFighter;
    std::vector<Field> kept;
  };
  const std::vector<Field> both = {FIELD(slot),         FIELD(chara),        FIELD(controller),
                                   FIELD(palette),      FIELD(circuitMeter), FIELD(circuitTimer),
                                   FIELD(currentFrame), FIELD(currentAttack), FIELD(charaData)};
  // Going into the next round also keeps life and the circuit state, on top of what both resets
  // keep.
  std::vector<Field> round = both;
  for (Field f : {FIELD(life), FIELD(redLife), FIELD(circuitMode), FIELD(circuitMax), FIELD(circuitDelay)}) {
    round.push_back(f);
  }
  const Case cases[] = {{"next round", false, round}, {"new fighter", true, both}};
  // Comes back as want.type below. The fighter is slot number 2, yet the type is taken from setup
  // 1.
  PlayerSetups[1].style = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerSlot& slot = PlayerSlots[2];
    // A non-zero fill makes a field that the reset forgets stand out against the zeroes of the
    // expected object. It also gives the kept fields a value that can be recognised: the slot byte
    // holds 165.
    std::memset(&slot, 0xA5, sizeof slot);
    // The reset follows this pointer to restore the damage scale of the slot it names, so the junk
    // of the fill would be a wild pointer here. Slot 3 is named, not slot 2, to show that the old
    // pointer is followed before it is replaced by the object's own slot.
    slot.object.ownSlot = &PlayerSlots[3];
    PlayerSlots[3].damageScale = 0.25f;
    PlayerSlots[3].damageScaleHold = 9;
    // The kept fields are compared with their values from before the reset, so the copy has to be
    // taken ahead of the call.
    BattleObject before = slot.object;

    BattleObject want;
    // Zeroed with memset and not by initialisation, because the byte comparison also looks at the
    // padding.
    std::memset(&want, 0, sizeof want);
    for (const Field& f : c.kept) {
      std::memcpy(reinterpret_cast<uint8_t*>(&want) + f.offset, reinterpret_cast<uint8_t*>(&before) + f.offset,
                  f.size);
    }
    // The data id is derived from the slot number the object already carried, which makes it 165
    // here and not the position 2.
    want.dataId = before.slot;
    want.side = 1;
    want.type = 7;
    want.scaleX = want.scaleY = 1.0f;
    want.facing = want.wantedFacing = 1;
    want.ownSlot = &slot;
    // A fighter is its own root owner, so code that climbs from an effect to its root ends at a
    // fighter.
    want.rootOwner = &slot.object;
    // A new fighter starts at x 0 with full life and in the Normal circuit mode. The next round
    // takes x from the caller and leaves life, redLife and the circuit fields as they were.
    if (c.newFighter) {
      PlaceNewFighter(&slot, 1, 1);
      want.x = 0;
      want.life = want.redLife = kLifeMax;
      want.drawPriority = kNewFighterPriority;
      want.down = 1;
      want.circuitMode = CircuitMode::Normal;
    } else {
      PlaceFighterForRound(&slot, 1, -7000, 1);
      want.x = -7000;
      want.drawPriority = kRoundFighterPriority;
    }
    std::vector<size_t> diff = DifferingBytes(slot.object, want);
    // Only the first offset is printed; compare it with the offsets of the members to find the
    // field.
    EXPECT_TRUE(diff.empty()) << "first differing byte at offset " << (diff.empty() ? 0 : diff[0]);
    EXPECT_EQ(slot.active, 1);
    // The input state of the slot, and the damage scale of the slot the object named.
    EXPECT_EQ(slot.braceState, 0);
    EXPECT_EQ(slot.braceTimer, 0);
    EXPECT_EQ(slot.braceHit, 0);
    EXPECT_EQ(slot.inputHistory[6][257], 0);
    EXPECT_EQ(PlayerSlots[3].damageScale, 1.0f);
    EXPECT_EQ(PlayerSlots[3].damageScaleHold, 0);
  }
}

TEST_F(Pools, DrawOrderIsByDescendingPriorityKeepingSlotOrderOnTies) {
  struct Case {
    int16_t priorities[4];
    int order[4];
  };
  // Places are exchanged only for a strictly higher priority, so equal ones stay put unless an
  // exchange moves them. In the last case slot 2 with 300 trades places with slot 0, which gives
  // 2, 1, 0, 3, where a stable sort would give 2, 0, 1, 3.
  const Case cases[] = {
      {{128, 128, 128, 128}, {0, 1, 2, 3}},
      {{120, 128, 128, 120}, {1, 2, 0, 3}},
      {{100, 110, 120, 130}, {3, 2, 1, 0}},
      {{0, 0, 300, 0}, {2, 1, 0, 3}},  // a swap, not a stable sort
  };
  for (const Case& c : cases) {
    for (int s = 0; s < 4; ++s) PlayerSlots[s].object.drawPriority = c.priorities[s];
    // The sort has to fill the table from PlayerSlots itself. With two entries null, a sort that
    // merely rearranged the order left by the previous case would fail. No slot is active here,
    // and still all four get a place.
    FighterDrawOrder[0] = FighterDrawOrder[1] = nullptr;
    SortFighterDrawOrder();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FighterDrawOrder[i], &PlayerSlots[c.order[i]]) << i;
  }
}

TEST_F(Pools, BattleResetKeepsTheStopCountersAndSubFrames) {
  for (StopRecord& r : StopRecords) {
    // Each index gets its own non-zero value, so a counter that survives the reset can be told
    // from a neighbour's.
    for (int i = 0; i < kEffectTimers; ++i) r.effectTimers[i] = r.effectCounters[i] = r.effectValues[i] = i + 1;
    r.stopFrames = 5;
    r.stopSubFrames = 6;
    r.stopId = 7;
  }
  for (int32_t& c : GlobalUseCounters) c = 3;
  JudgeWait = StopActive = 1;
  PendingFreeze = Freeze = AllObjectsAct = BattleFrame = StageFreezeTimer = RoundFrames = 4;
  ScreenShake = ScreenShakeKind = 2;
  FinishHold = JudgeState = 60;
  MatchFrames = 99;
  ResetBattleGlobals();
  for (const StopRecord& r : StopRecords) {
    for (int i = 0; i < kEffectTimers; ++i) {
      EXPECT_EQ(r.effectTimers[i], 0);
      EXPECT_EQ(r.effectValues[i], 0);
      EXPECT_EQ(r.effectCounters[i], i + 1);
    }
    EXPECT_EQ(r.stopFrames, 0);
    EXPECT_EQ(r.stopId, 0);
    EXPECT_EQ(r.stopSubFrames, 6);
  }
  // All eleven use counters, the tenth included.
  for (int32_t c : GlobalUseCounters) EXPECT_EQ(c, 0);
  // A braced list in a range-for needs a single element type, hence the cast of StopActive to the
  // type of JudgeWait.
  for (int32_t v : {JudgeWait, static_cast<int16_t>(StopActive)}) EXPECT_EQ(v, 0);
  for (int32_t v : {PendingFreeze, Freeze, AllObjectsAct, BattleFrame, StageFreezeTimer, RoundFrames}) EXPECT_EQ(v, 0);
  EXPECT_EQ(ScreenShake, 0);
  EXPECT_EQ(ScreenShakeKind, 0);
  EXPECT_EQ(FinishHold, 0);
  EXPECT_EQ(JudgeState, 0);
  // The match clock runs on from round to round; ResetMatchState is what sets it to 0.
  EXPECT_EQ(MatchFrames, 99);
}

TEST_F(Pools, AWinMarkIsPendingOnlyInItsRound) {
  std::memset(WinMarks, 0, sizeof WinMarks);
  // A pending mark is stored with 100 added and the kind of win in the remainder, so 103 is kind
  // 3, still pending.
  WinMarks[0][0] = 100 + 3;  // won in round 1
  ASSERT_EQ(WinMarks[0][0] % 100, 3);
  SettlePendingWinMarks();   // round 2 starts
  WinMarks[0][1] = 100 + 1;  // won in round 2: pending through its end
  EXPECT_EQ(WinMarks[0][0], 3);
  EXPECT_GE(WinMarks[0][1], kWinMarkPending);
  // Settling leaves a mark below 100 alone: the 3 stays 3 on this second call while 101 becomes 1.
  // That is why it can run at the start of every round over all marks.
  SettlePendingWinMarks();  // round 3
  EXPECT_EQ(WinMarks[0][0], 3);
  EXPECT_EQ(WinMarks[0][1], 1);
  WinMarks[1][0] = 102;  // a time-over draw mark
  SettlePendingWinMarks();
  EXPECT_EQ(WinMarks[1][0], 2);
}

TEST_F(Pools, MatchResetAndTheStoryEventBattle) {
  struct Case {
    uint32_t mode;
    int32_t finished;
    int32_t opponent;
    int32_t storyEvent;
  };
  // The event battle needs three things at once: arcade mode, an unfinished run and opponent 32.
  // Each of the other cases breaks exactly one of them.
  const Case cases[] = {{GameMode::Arcade, 0, 32, 1},
                        {GameMode::Arcade, 1, 32, 0},
                        {GameMode::Arcade, 0, 31, 0},
                        {GameMode::VsCpu, 0, 32, 0}};
  for (const Case& c : cases) {
    GameMode = c.mode;
    // Selects the run that is looked at: with side 1 as the human side, the opponent comes from
    // SideArcadeProgress[1].
    HumanSide = 1;
    ArcadeProgress* run = &SideArcadeProgress[1];
    // Row 2 counts as the current battle only while stageIndex is below battleCount: 2 of 3 is
    // running, 2 of 2 is finished. Opponent 32 still stands in the row of the finished run, so
    // only the comparison with the count turns the event off.
    run->battleCount = c.finished ? 2 : 3;  // finished: the stage index reached the count
    run->stageIndex = 2;
    run->battleTable[2].opponent = c.opponent;
    EndReason = 3;
    RoundWins[0] = 2;
    WinMarks[1][4] = 101;
    SideRecords[0].currentMember = 2;
    SideRecords[1].currentMember = 3;
    SideRecords[1].lifeSum = SideRecords[1].fightFrames = SideRecords[1].memberChangeState = 5;
    SideRecords[1].score = 1234;
    RoundIndex = FinalRound = SpecialFinishes = MatchFrames = 7;
    StoryShake.active = 1;
    EventZoom = 0.5f;
    ResetMatchState();
    EXPECT_EQ(EndReason, 0);
    EXPECT_EQ(RoundWins[0], 0);
    EXPECT_EQ(WinMarks[1][4], 0);
    EXPECT_EQ(HudSlide, 1.0f);
    EXPECT_EQ(HudSlideTarget, 1.0f);
    // Each side goes back to its first slot, whose number equals the side: 0 for side 0 and 1 for
    // side 1.
    EXPECT_EQ(SideRecords[0].currentMember, 0);
    EXPECT_EQ(SideRecords[1].currentMember, 1);
    EXPECT_EQ(SideRecords[1].lifeSum, 0);
    EXPECT_EQ(SideRecords[1].fightFrames, 0);
    EXPECT_EQ(SideRecords[1].memberChangeState, 0);
    // The score belongs to the run and not to the match, so it outlives this reset;
    // ClearSideRunResults clears it.
    EXPECT_EQ(SideRecords[1].score, 1234u);
    for (int32_t v : {RoundIndex, FinalRound, SpecialFinishes, MatchFrames}) EXPECT_EQ(v, 0);
    EXPECT_EQ(StoryShake.active, 0);
    EXPECT_EQ(EventZoom, 1.0f);
    EXPECT_EQ(StoryEvent, c.storyEvent);
    // The offsets are globals, so a battle without the event has to put them back to 0. The second
    // case would otherwise still see the -50 and 130 of the first.
    EXPECT_EQ(EventDrawOffsetX, c.storyEvent ? -50 : 0);
    EXPECT_EQ(EventDrawOffsetY, c.storyEvent ? 130 : 0);
  }
}

TEST_F(Pools, CanObjectAct) {
  BattleObject& fighter0 = PlayerSlots[0].object;
  BattleObject& fighter1 = PlayerSlots[1].object;
  fighter0.slot = 0;
  fighter1.slot = 1;
  // Belongs to fighter 0 through rootOwner, so its own stop is the one recorded for slot 0. The
  // orphan below has no such pointer and must be answered without following it.
  BattleObject effect = {};
  effect.kind = kObjectEffect;
  effect.slot = 0;
  effect.rootOwner = &fighter0;
  BattleObject orphan = {};
  orphan.kind = 240;
  BattleObject system = {};
  system.kind = kObjectSystem;
  system.slot = 1;
  struct Case {
    const char* name;
    const BattleObject* object;
    uint16_t flags2;
    int32_t freeze;
    int32_t allAct;
    int32_t stopSlot;  // -1 none
    int32_t stopId;
    int32_t objectStopId;
    bool acts;
  };
  // The rules are ranked. Flag 0x1000 acts even under Freeze; Freeze holds the others even with
  // AllObjectsAct set; AllObjectsAct overrides a stop. After these, a fighter or system object
  // acts in a stop of its own slot, while an effect needs flag 0x40, its owner's stop and the same
  // stop id: 5 against 5 acts, 4 against 5 does not.
  const Case cases[] = {
      {"fighter, no stop", &fighter0, 0, 0, 0, -1, 0, 0, true},
      {"fighter owns the stop", &fighter0, 0, 0, 0, 0, 5, 0, true},
      {"fighter in another's stop", &fighter1, 0, 0, 0, 0, 5, 0, false},
      {"always acts, even frozen", &fighter1, 0x1000, 1, 0, 0, 5, 0, true},
      {"frozen", &fighter0, 0, 1, 1, -1, 0, 0, false},
      {"every object acts", &fighter1, 0, 0, 1, 0, 5, 0, true},
      {"system object of the stopping slot", &system, 0, 0, 0, 1, 5, 0, true},
      {"system object in another's stop", &system, 0, 0, 0, 0, 5, 0, false},
      {"effect, no stop", &effect, 0, 0, 0, -1, 0, 0, true},
      {"effect marked with the stop id", &effect, 0x40, 0, 0, 0, 5, 5, true},
      {"effect marked, other id", &effect, 0x40, 0, 0, 0, 5, 4, false},
      {"effect unmarked in its owner's stop", &effect, 0, 0, 0, 0, 5, 5, false},
      {"effect marked, another fighter's stop", &effect, 0x40, 0, 0, 1, 5, 5, false},
      {"effect without a root owner", &orphan, 0, 0, 0, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the stop of the previous case, which may have been recorded for the other slot.
    std::memset(StopRecords, 0, sizeof StopRecords);
    if (c.stopSlot >= 0) {
      StopRecords[c.stopSlot].stopFrames = 10;
      StopRecords[c.stopSlot].stopId = c.stopId;
    }
    // A copy, so that the flags and stop id of one case do not reach the next. It lies outside
    // PlayerSlots, so the owner of a stop must be recognised by the slot number in the object and
    // not by its address.
    BattleObject object = *c.object;
    object.effectFlags2 = c.flags2;
    object.stopId = c.objectStopId;
    Freeze = c.freeze;
    AllObjectsAct = c.allAct;
    EXPECT_EQ(CanObjectAct(&object), c.acts);
  }
}

TEST_F(Pools, HeatActive) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t modes[4];
    int16_t types[4];
    uint8_t active[4];
    int32_t current[2];
    uint8_t judge;
    // The same type 1 fighter in Heat is counted or passed over depending on this argument alone.
    int skipType1;
    bool heat;
  };
  // Circuit modes 1 and 3 count, 0 and 2 do not. Who is looked at depends on the game mode: for a
  // team only the current member of each side, so slot 2 in Heat counts with current members 2 and
  // 1 but not with 0 and 1. In the last case slot 0 has mode 1 but is inactive, so it does not
  // count.
  const Case cases[] = {
      {"nobody", GameMode::VsCpu, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, false},
      {"Heat", GameMode::VsCpu, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, true},
      {"BloodHeat", GameMode::VsCpu, {3, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, true},
      {"Max does not count", GameMode::VsCpu, {2, 2, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, false},
      {"while judging", GameMode::VsCpu, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 3, 0, false},
      {"inactive slot", GameMode::VsCpu, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, false},
      {"type 1 skipped", GameMode::VsCpu, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 1, false},
      {"type 1 counted", GameMode::VsCpu, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1}, 0, 0, true},
      {"tag partner counts", GameMode::TagBattle, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1}, 0, 0, true},
      {"team: only current members", GameMode::TeamBattle, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1}, 0, 0,
       false},
      {"team: current member in Heat", GameMode::TeamBattle, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 1}, 0, 0,
       true},
      {"team: an empty side", GameMode::TeamBattle, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 1}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.mode;
    JudgeState = c.judge;
    for (int s = 0; s < 4; ++s) {
      PlayerSlots[s].active = c.active[s];
      PlayerSlots[s].object.circuitMode = c.modes[s];
      PlayerSlots[s].object.type = c.types[s];
      // Even slots belong to side 0 and odd ones to side 1.
      PlayerSlots[s].object.side = static_cast<uint8_t>(s % 2);
    }
    SideRecords[0].currentMember = c.current[0];
    SideRecords[1].currentMember = c.current[1];
    EXPECT_EQ(IsHeatActive(c.skipType1), c.heat);
  }
}

TEST_F(Pools, SideLookUps) {
  // Team rules: members by scanning the slots; a side with nobody answers 4.
  GameMode = GameMode::TeamBattle;
  // Side 1 gets slots 1 and 3, side 0 stays empty. Scanning then finds 1 and 3 as members 0 and 1
  // of side 1. The answer 4 is one past the last slot, so a caller must check it before using it
  // as an index.
  Activate(1, 1);
  Activate(3, 1);
  EXPECT_EQ(GetSideSlot(1, 0), 1);
  EXPECT_EQ(GetSideSlot(1, 1), 3);
  EXPECT_EQ(GetSideSlot(1, 2), 4);
  EXPECT_EQ(GetSideSlot(0, 0), 4);
  EXPECT_EQ(GetSideFighter(0, 0), nullptr);
  EXPECT_EQ(GetSideFighter(1, 1), &PlayerSlots[3].object);
  // The controlling fighter of a side without an active current member is none.
  SideRecords[0].currentMember = 0;
  SideRecords[1].currentMember = 3;
  BattleObject effect = {};
  effect.kind = kObjectEffect;
  effect.rootOwner = &PlayerSlots[1].object;
  // The effect hangs on slot 1, but the answer is slot 3: the root owner gives the side, and the
  // side's current member is the one in control. The effect's own side is still 0 at this point
  // and does not matter.
  EXPECT_EQ(GetControllingFighter(&effect), &PlayerSlots[3].object);
  effect.rootOwner = nullptr;
  effect.side = 0;
  EXPECT_EQ(GetControllingFighter(&effect), nullptr);
  // 255 is no index into SideRecords, so it has to be turned away before the record is read.
  effect.side = 255;
  EXPECT_EQ(GetControllingFighter(&effect), nullptr);

  // Tag rules: the current member and its partner.
  GameMode = GameMode::TagBattle;
  Activate(0, 0);
  Activate(2, 0);
  SideRecords[0].currentMember = 2;
  PlayerSlots[2].object.partner = &PlayerSlots[0].object;
  EXPECT_EQ(GetSideSlot(0, 0), 2);
  EXPECT_EQ(GetSideSlot(0, 1), 0);
  // The two look-ups take their arguments in opposite order: GetSideSlot wants the side first,
  // GetSideFighter the member first. This asks for member 1 of side 0, the partner in slot 0.
  EXPECT_EQ(GetSideFighter(1, 0), &PlayerSlots[0].object);
  // Slot 0 is still active on side 0, yet the second member is gone: tag rules go by the partner
  // pointer and do not scan. Nobody is -1 here, where team rules answer 4.
  PlayerSlots[2].object.partner = nullptr;
  EXPECT_EQ(GetSideSlot(0, 1), -1);
  EXPECT_EQ(GetSideFighter(1, 0), nullptr);
  BattleObject* self = &PlayerSlots[2].object;
  EXPECT_EQ(GetControllingFighter(self), self);

  // Plain rules: no second member; a current member out of range is no fighter.
  GameMode = GameMode::VsPlayer;
  EXPECT_EQ(GetSideSlot(0, 1), -1);
  SideRecords[0].currentMember = 7;
  EXPECT_EQ(GetSideFighter(0, 0), nullptr);
  EXPECT_EQ(GetSideSlot(2, 0), -1);
  // Being in range is not enough: an inactive current member is no fighter either.
  PlayerSlots[2].active = 0;
  SideRecords[0].currentMember = 2;
  EXPECT_EQ(GetSideFighter(0, 0), nullptr);
}

TEST_F(Pools, RoundClockAndSlowMotion) {
  struct Case {
    uint32_t mode;
    int32_t speed;
    int32_t timer;
    float seconds;
  };
  // The result is -1 when no clock runs, at speed 0 or in practice. Otherwise a second lasts 60,
  // 48, 36 or 27 timer frames at speeds 1 to 4, and 1 is added so that a started second counts: 96
  // / 48 + 1 = 3. A timer of 0 gives 0 and not 1.
  const Case cases[] = {
      {GameMode::VsCpu, 0, 600, -1.0f},    {GameMode::Practice, 1, 600, -1.0f}, {GameMode::VsCpu, 1, 0, 0.0f},
      {GameMode::VsCpu, 1, 600, 11.0f},    {GameMode::VsCpu, 2, 96, 3.0f},      {GameMode::VsCpu, 3, 36, 2.0f},
      {GameMode::VsCpu, 4, 27 * 5, 6.0f},  {GameMode::VsCpu, 1, 59, 59.0f / 60.0f + 1.0f},
  };
  for (const Case& c : cases) {
    GameMode = c.mode;
    TimeSpeed = c.speed;
    RoundTimer = c.timer;
    EXPECT_FLOAT_EQ(GetRoundTimeSeconds(), c.seconds) << c.speed << " " << c.timer;
  }
  SlowMotion = 0;
  BattleFrame = 1;
  EXPECT_FALSE(IsSlowMotionSkipFrame());
  // While slow motion is on, only frames divisible by 3 run: of 0 to 6 these are 0, 3 and 6, and
  // the other four are skipped.
  SlowMotion = 5;
  for (int frame = 0; frame < 7; ++frame) {
    BattleFrame = frame;
    EXPECT_EQ(IsSlowMotionSkipFrame(), frame % 3 != 0) << frame;
  }
}

TEST_F(Pools, AFullEffectPoolSpawnsNothing) {
  // Slots taken while the update passes run are stamped with spawnedThisPass; the allocation at
  // the end, made outside them, is not.
  InUpdatePasses = 1;
  // Taking a slot also marks it in use, which is what makes this loop fill the pool without
  // writing to it.
  for (int i = 0; i < kEffectObjectSlots; ++i) ASSERT_NE(AllocEffectObjectSlot(), nullptr);
  EXPECT_EQ(EffectObjects[999].spawnedThisPass, 1);
  // A leftover value, to show later that a slot is cleared when it is taken again.
  EffectObjects[500].object.x = 77;
  // A snapshot of the whole pool, since a failed allocation must not write to a slot that is still
  // in use.
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(EffectObjects),
                              reinterpret_cast<uint8_t*>(EffectObjects) + sizeof EffectObjects);
  EXPECT_EQ(AllocEffectObjectSlot(), nullptr);
  EXPECT_EQ(std::memcmp(before.data(), EffectObjects, sizeof EffectObjects), 0);
  // A freed slot is the next one taken, cleared.
  EffectObjects[500].inUse = 0;
  InUpdatePasses = 0;
  EffectObjectSlot* slot = AllocEffectObjectSlot();
  EXPECT_EQ(slot, &EffectObjects[500]);
  EXPECT_EQ(slot->object.x, 0);
  EXPECT_EQ(slot->spawnedThisPass, 0);
}

TEST_F(Pools, GameProgressAndRunResults) {
  EffectObjects[3].inUse = 1;
  EffectParticles[3999].inUse = 1;
  SparkCount = 12;
  Challenger = 2;
  for (SideBattleRecord& r : SideRecords) {
    r.score = 500;
    r.continues = 3;
    r.roundMaxCombo = 9;
    r.comboLog[2].hits = 4;
    r.currentMember = 1;
    r.hasSecondMember = 1;
  }
  SideArcadeProgress[0].stageIndex = 4;
  SideArcadeProgress[1].battleCount = 8;
  SideArcadeProgress[1].battleTable[0].opponent = 6;
  SideArcadeProgress[1].storedCharacter = 6;
  // Clears one side's results only: side 0 keeps its 500, and side 1 keeps hasSecondMember, which
  // describes the line-up and not the run.
  ClearSideRunResults(1);
  EXPECT_EQ(SideRecords[1].score, 0u);
  EXPECT_EQ(SideRecords[1].continues, 0);
  EXPECT_EQ(SideRecords[1].comboLog[2].hits, 0);
  EXPECT_EQ(SideRecords[1].hasSecondMember, 1);
  EXPECT_EQ(SideRecords[0].score, 500u);
  ClearGameProgress();
  EXPECT_EQ(EffectObjects[3].inUse, 0);
  EXPECT_EQ(EffectParticles[3999].inUse, 0);
  EXPECT_EQ(SparkCount, 0);
  EXPECT_EQ(Challenger, 0);
  EXPECT_EQ(SideRecords[0].score, 0u);
  EXPECT_EQ(SideRecords[0].roundMaxCombo, 0);
  // Both runs are reset as a new game's: no stage, no battles, no stored pick; the
  // table's rows are left for the next load.
  EXPECT_EQ(SideArcadeProgress[0].stageIndex, 0);
  EXPECT_EQ(SideArcadeProgress[1].battleCount, 0);
  EXPECT_EQ(SideArcadeProgress[1].storedCharacter, -1);
  EXPECT_EQ(SideArcadeProgress[1].battleTable[0].opponent, 6);
}

TEST_F(Pools, BindingPatternsAndSizeClass) {
  namespace w = testsupport::kvt6;
  w::File file;
  w::Pattern p;
  // The only pattern sits first in the file but carries number 12, so the look-ups below must go
  // by number and not by position.
  p.number = 12;
  p.title = "crouch";
  p.frames.push_back(w::Frame{});
  file.patterns = {p};
  std::vector<uint8_t> bytes = w::WriteKvt6File(file, w::Form::Pooled);
  Kvt6Data* data = NewKvt6Data();
  ASSERT_EQ(LoadKvt6DataBuffer(bytes.data(), bytes.size(), data), 1);
  FighterDataSets[1].data = data;
  // Any non-zero value counts as active and is brought to 1 by the binding. Slot 0 is inactive and
  // gets no data.
  PlayerSlots[1].active = 5;
  BindFighterData();
  EXPECT_EQ(PlayerSlots[1].active, 1);
  EXPECT_EQ(PlayerSlots[1].object.charaData, &FighterDataSets[1]);
  EXPECT_EQ(PlayerSlots[0].object.charaData, nullptr);
  const BattleObject* f = &PlayerSlots[1].object;
  // The neighbours 11 and 13 are empty, and numbers such as -1 and 1 << 20 must be answered
  // without indexing the pattern table.
  for (int n : {-1, 0, 11, 13, 999, 1000, 1 << 20}) EXPECT_FALSE(PatternExists(f, n)) << n;
  EXPECT_TRUE(PatternExists(f, 12));
  // An object with no character data has no patterns; the null pointer must not be followed.
  EXPECT_FALSE(PatternExists(&PlayerSlots[0].object, 12));
  FreeKvt6Data(data);
  // Clear does not touch FighterDataSets, so without this line the freed data would stay reachable
  // for later tests.
  FighterDataSets[1].data = nullptr;

  struct Size {
    int percent;
    int cls;
  };
  // Small lies below 50, as 40 gives -1 and 50 already gives 0; 160 is large. A percentage of 0
  // gives the normal class and not the small one.
  for (Size c : {Size{100, 0}, Size{40, -1}, Size{160, 1}, Size{50, 0}, Size{0, 0}}) {
    PlayerSetups[1].sizePercent = c.percent;
    EXPECT_EQ(GetPlayerSizeClass(1), c.cls) << c.percent;
  }
  EXPECT_EQ(GetPlayerSizeClass(2), 0);
}

}  // namespace
