// The character list, the hit-reaction vector table, the battle types and the
// finish list.
#include "FighterFiles.h"
#include "SampleNumbers.h"
#include "SampleParts.h"
#include "formats/battle_tables_writer.h"

namespace sampledata {
using namespace numbers;
using testsupport::IniKeyPlan;
using testsupport::ReactionFlagMask;
using testsupport::ReactionRowPlan;
using testsupport::ReactionStepPlan;

namespace {

// Copies the text byte for byte, without a terminator.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Reaction step flags.
constexpr uint32_t kWallBounces = 1u << 0, kLandingEffect = 1u << 2;

// Builds the vectors first and then the reactions, whose steps refer to vectors by id. Reactions
// are stored in the order of the row calls below.
std::string VectorTable() {
  testsupport::VectorFilePlan v;
  v.preamble = {"// vectors: id vx vy ax ay", "// reactions: id name steps defaultTime priority downgrade noKo"};
  // These values are both the ids written in the vector list and the numbers the steps use, so a
  // new name needs an entry in v.vectors as well.
  enum { kNone = 0, kPushLight, kPushHeavy, kPushGuard, kPopAir, kLaunchDown, kLaunchUp, kStill, kRebound, kFlipUp,
         kFlipBack, kFlipForward, kRoll };
  // The three pushes pair vx with an ax of opposite sign, which slows them to a stop. The pops,
  // launches, rebound and flips pair a negative vy with a positive ay, so the motion turns round.
  v.vectors = {{kNone, {0, 0, 0, 0}},          {kPushLight, {1000, 0, -100, 0}},   {kPushHeavy, {1400, 0, -120, 0}},
               {kPushGuard, {700, 0, -70, 0}},  {kPopAir, {900, -1800, 0, 150}},  {kLaunchDown, {1100, -2400, 0, 150}},
               {kLaunchUp, {500, -2700, 0, 160}}, {kStill, {0, 0, 0, 0}},         {kRebound, {-700, -1400, 0, 150}},
               {kFlipUp, {0, -1500, 0, 150}},   {kFlipBack, {-700, -1300, 0, 150}}, {kFlipForward, {700, -1300, 0, 150}},
               {kRoll, {0, 0, 0, 0}}};
  // The third argument is the pattern for a guarded hit. Rows that make no difference between hit
  // and guard pass the same pattern twice.
  auto step = [](int vector, int pattern, int guard, int time, int param, uint32_t flags = 0) {
    return ReactionStepPlan{vector, pattern, guard, time, param, ReactionFlagMask(flags)};
  };
  // Every row gets a default time of 20; fields not set here keep the defaults of ReactionRowPlan.
  auto row = [&](int id, const char* name, int priority, int noKo, std::vector<ReactionStepPlan> steps) {
    ReactionRowPlan r;
    r.id = id, r.name = name, r.defaultTime = 20, r.priority = priority, r.noKo = noKo, r.steps = std::move(steps);
    v.reactions.push_back(r);
  };
  // Lying steps last lying + 14 = 46 frames, so they outlast those patterns by 14.
  const int lying = 32;  // frames of the lying and getting-up patterns
  row(kRowQuickRise, "QuickRise", 0, 1, {step(kStill, kRecoveryA, kRecoveryA, 10, 0)});
  // Rows that throw the figure down have two steps: an airborne one with time -1 in place of a
  // frame count, then a still one on the ground.
  row(kRowWallBounce, "WallBounce", 6, 0,
      {step(kRebound, kWallBounce, kWallBounce, -1, 0, kLandingEffect), step(kStill, kLying, kLying, lying + 14, 0)});
  row(kRowHeld, "Held", 9, 1, {step(kStill, kThrown, kThrown, 0, 0)});
  // Light, mid and heavy rise together in priority (1, 2, 3), time (14, 17, 20) and last parameter
  // (10, 12, 14). Light and mid share vector and pattern, so only those numbers tell them apart.
  row(kRowLight, "HitLight", 1, 0, {step(kPushLight, kHitLight, kGuardStunStanding, 14, 10)});
  row(kRowMid, "HitMid", 2, 0, {step(kPushLight, kHitLight, kGuardStunStanding, 17, 12)});
  row(kRowHeavy, "HitHeavy", 3, 0, {step(kPushHeavy, kHitHeavy, kGuardStunStanding, 20, 14)});
  // The crouching rows take the priorities of mid and heavy, but their guard pattern is the
  // crouching one.
  row(kRowCrouch, "HitCrouch", 2, 0, {step(kPushLight, kHitCrouch, kGuardStunCrouching, 16, 10)});
  row(kRowCrouchHeavy, "HitCrouchHeavy", 3, 0, {step(kPushHeavy, kHitCrouch, kGuardStunCrouching, 20, 14)});
  // Only this row and the knock-out set kWallBounces.
  row(kRowKnockDown, "KnockDown", 5, 0,
      {step(kLaunchDown, kFall, kFall, -1, 0, kWallBounces | kLandingEffect), step(kStill, kLying, kLying, lying + 14, 0)});
  row(kRowAir, "HitAir", 4, 0,
      {step(kPopAir, kHitAir, kGuardStunAir, -1, 0, kLandingEffect), step(kStill, kLying, kLying, lying + 14, 0)});
  row(kRowLaunch, "Launch", 5, 0,
      {step(kLaunchUp, kLaunched, kGuardStunAir, -1, 0, kLandingEffect), step(kStill, kLying, kLying, lying + 14, 0)});
  row(kRowDownRecovery, "DownRecovery", 0, 1, {step(kStill, kDownRecovery, kDownRecovery, 30, 0)});
  // The guard rows, like the recoveries, have a single step, priority 0 and noKo set.
  row(kRowGuardStanding, "GuardStand", 0, 1, {step(kPushGuard, kGuardStunStanding, kGuardStunStanding, 12, 10)});
  row(kRowGuardCrouching, "GuardCrouch", 0, 1, {step(kPushGuard, kGuardStunCrouching, kGuardStunCrouching, 12, 10)});
  row(kRowGuardAir, "GuardAir", 0, 1, {step(kPushGuard, kGuardStunAir, kGuardStunAir, -1, 0)});
  // The three air recoveries share one pattern; only the vector separates them, with vx 0, -700 or
  // 700.
  row(kRowAirRecoveryUp, "AirRecoverUp", 0, 1, {step(kFlipUp, kAirRecovery, kAirRecovery, -1, 0)});
  row(kRowAirRecoveryBack, "AirRecoverBack", 0, 1, {step(kFlipBack, kAirRecovery, kAirRecovery, -1, 0)});
  row(kRowAirRecoveryForward, "AirRecoverFwd", 0, 1, {step(kFlipForward, kAirRecovery, kAirRecovery, -1, 0)});
  // The ground recoveries all use a zero vector, 16 frames and parameter 20, and differ only in
  // pattern. This table gives them no movement of its own.
  row(kRowRecoveryForwardTurned, "RollForward", 0, 1, {step(kRoll, kRollForward, kRollForward, 16, 20)});
  row(kRowRecoveryNeutral, "QuickRiseUp", 0, 1, {step(kRoll, kQuickRise, kQuickRise, 16, 20)});
  row(kRowRecoveryBack, "RollBack", 0, 1, {step(kRoll, kRollBack, kRollBack, 16, 20)});
  row(kRowDown, "Down", 6, 0,
      {step(kPopAir, kFall, kFall, -1, 0, kLandingEffect), step(kStill, kLying, kLying, lying + 14, 0)});
  // Priority 9 is the highest used here, shared with Held. The second step is the knocked-out
  // pattern for 9999 frames instead of the usual 46 of lying.
  row(kRowKnockOut, "KnockOut", 9, 0,
      {step(kLaunchDown, kFall, kFall, -1, 0, kWallBounces | kLandingEffect), step(kStill, kKnockedOut, kKnockedOut, 9999, 0)});
  // Seven entries, the first of them 0, rising to 18.
  v.hitStop = {0, 6, 8, 10, 12, 14, 18};
  v.airPushBack = 600;
  v.pushBack98 = 0;
  return testsupport::WriteVectorText(v);
}

// Values are kept as strings, so the file shows them exactly as spelled here, "1.0" as well as
// "1".
std::string TypeTable() {
  testsupport::TypeFilePlan t;
  t.system = {{"FloatLimit", "0.15"},        {"FloatLimitHit", "3"},     {"UkemiTime_StartVal", "0.5"},
              {"UkemiTime_MinusVal", "16"},  {"UkemiTime_LimitVal", "4"}, {"MC_PlusHoseiStart", "0.3"},
              {"MC_PlusHoseiMax", "2"},      {"MC_ChargeCntPlus", "30"}, {"MC_ChargePlus", "10"},
              {"MC_ChargePlusMax", "999"}};
  // The first ten entries are 10, 20 and so on up to 100; the other ninety are 0.
  for (int i = 0; i < 100; ++i) t.values[i] = std::to_string(i < 10 ? (i + 1) * 10 : 0);
  for (int type = 0; type < 10; ++type) {
    // Styles 0, 1, 2, 8 and 9 spark their own way; the other types behave as style 0.
    int spark = type == 1 || type == 2 || type == 8 || type == 9 ? type : 0;
    // All types get the same keys in the same order. Besides the spark, type 1 alone turns on
    // CircuitSpark and ShieldType, and type 2 alone ReverseBeat and IsExGuard. Types 3 to 7
    // therefore come out identical to type 0.
    std::vector<IniKeyPlan> k = {
        {"SparkType", std::to_string(spark)},
        {"MagicCircuitMax", "30000"},
        {"CircuitSpark", type == 1 ? "1" : "0"},
        {"ReverseBeat", type == 2 ? "1" : "0"},
        {"AttackRatio_BloodHeat", "1.2"},
        {"DefenceRatio_BloodHeat", "0.9"},
        {"AttackRatio_Heat", "1.1"},
        {"DefenceRatio_Heat", "1.0"},
        {"AttackRatio_Max", "1.15"},
        {"DefenceRatio_Max", "0.95"},
        {"BloodHeat_HpPlus", "20"},
        {"Heat_HpPlus", "12"},
        {"MC_PlusVal", "1.0"},
        {"MC_GuardPlus", "1"},
        {"VSDamageVal", "1.0"},
        {"IsExGuard", type == 2 ? "1" : "0"},
        {"IsExReduce", "0"},
        {"IsReduce", "0"},
        {"DamageVal_Ground", "1.0"},
        {"DamageVal_Air", "0.88"},
        {"DamageVal_Crouch", "1.08"},
        {"GuardVal_Ground", "1.0"},
        {"GuardVal_Air", "1.0"},
        {"GuardVal_Crouch", "1.0"},
        {"ShieldType", type == 1 ? "1" : "0"},
        {"ExShieldTime_Stand", "10"},
        {"ExShieldTime_Crouch", "10"},
        {"ExShieldTime_Air", "10"},
        {"ShieldKeepTime", "20"},
        {"ShieldCost", "1000"},
        {"AdvancingCount", "0"},
        {"AdvancingVec", "0"},
        {"GG_MaxVal", "10000"},
        {"GG_HealVal", "0"},
        {"GG_HealPlusVal", "0.02"},
        {"GG_StopVal", "360"},
        {"GG_RecoverVal", "180"},
        {"GG_CorrectVal", "1"},
        {"GQ_StopVal", "180"},
        {"GQ_RecoverVal", "0.002"},
        {"GQ_MaxVal", "2"},
    };
    t.types[type] = k;
  }
  return testsupport::WriteTypeText(t);
}

}  // namespace

// Output depends on the fixed cast entries alone, so neither the random source nor the figures are
// used. One pass fills both the character list and the finish list, which keeps their entries in
// the same order. Returns false as soon as the sink refuses a file.
bool WriteBattleTables(const FileSink& sink, SampleRandom /*root*/, const FigureCast& /*cast*/) {
  testsupport::CharaSelectPlan list;
  testsupport::FinishListPlan finish;
  for (const CastEntry& e : FigureCast::Entries()) {
    testsupport::CharaSelectEntryPlan c = testsupport::CharaSelectEntryPlan::Of(e.number, e.name, StemOfEntry(e));
    c.giantFlag = "0";
    c.tagType = "0";
    list.entries.push_back(c);
    // Every fighter finishes with the same two pattern numbers.
    finish.entries.push_back({e.number, std::to_string(kSuper), std::to_string(kRising)});
  }
  bool ok = sink(testsupport::CharaSelectPath(), Bytes(testsupport::WriteCharaSelectText(list)));
  // Built once and written under both paths, so the old and new tables hold identical bytes.
  std::string vector = VectorTable(), types = TypeTable();
  for (bool old : {false, true}) {
    // The test of ok comes first, so after one failure no further file is offered to the sink.
    ok = ok && sink(testsupport::VectorTablePath(old), Bytes(vector));
    ok = ok && sink(testsupport::TypeTablePath(old), Bytes(types));
  }
  ok = ok && sink(testsupport::FinishListPath(), Bytes(testsupport::WriteFinishListText(finish)));
  return ok;
}

}  // namespace sampledata
