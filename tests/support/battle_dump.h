/*
 * Turns loaded battle tables into plain text that a test can compare with one expected string.
 * Each dump walks its table in stored or numeric order and writes fixed separators, so equal
 * content gives equal text. Some dumps take the table as an argument, while the finish list and
 * the character list are read through their global getters and must be loaded before. Changing a
 * separator, an order or a number format breaks the expected strings of the tests that use it.
 */
#pragma once
// Canonical text dumps of the battle's loaded tables, so a test states the whole
// expected content of a file it generated.
#include <cstdio>
#include <string>

#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/StoryBattleTable.h"
#include "scenes/ArcadeProgress.h"
#include "battle/VectorTable.h"

namespace testsupport {

inline std::string DumpNumber(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// "SparkType=1 MagicCircuitMax=30000 ..." in stored order.
inline std::string DumpTypeRow(const TypeRow& r) {
  std::string out;
  // A space is put in front of every pair but the first, told by the still empty output. The two
  // helpers differ in the number format alone.
  auto i = [&out](const char* k, int32_t v) { out += std::string(out.empty() ? "" : " ") + k + "=" + std::to_string(v); };
  auto f = [&out](const char* k, float v) { out += std::string(out.empty() ? "" : " ") + k + "=" + DumpNumber(v); };
  i("SparkType", r.SparkType);
  i("MagicCircuitMax", r.MagicCircuitMax);
  i("CircuitSpark", r.CircuitSpark);
  i("ReverseBeat", r.ReverseBeat);
  i("IsReduce", r.IsReduce);
  i("IsExGuard", r.IsExGuard);
  i("IsExReduce", r.IsExReduce);
  i("ShieldType", r.ShieldType);
  i("ExShieldTime_Stand", r.ExShieldTime_Stand);
  i("ExShieldTime_Crouch", r.ExShieldTime_Crouch);
  i("ExShieldTime_Air", r.ExShieldTime_Air);
  i("ShieldKeepTime", r.ShieldKeepTime);
  i("ShieldCost", r.ShieldCost);
  i("AdvancingCount", r.AdvancingCount);
  i("AdvancingVec", r.AdvancingVec);
  f("AttackRatio_BloodHeat", r.AttackRatio_BloodHeat);
  f("DefenceRatio_BloodHeat", r.DefenceRatio_BloodHeat);
  f("AttackRatio_Heat", r.AttackRatio_Heat);
  f("DefenceRatio_Heat", r.DefenceRatio_Heat);
  f("AttackRatio_Max", r.AttackRatio_Max);
  f("DefenceRatio_Max", r.DefenceRatio_Max);
  i("BloodHeat_HpPlus", r.BloodHeat_HpPlus);
  i("Heat_HpPlus", r.Heat_HpPlus);
  f("MC_PlusVal", r.MC_PlusVal);
  i("MC_GuardPlus", r.MC_GuardPlus);
  f("VSDamageVal", r.VSDamageVal);
  f("DamageVal_Ground", r.DamageVal_Ground);
  f("DamageVal_Air", r.DamageVal_Air);
  f("DamageVal_Crouch", r.DamageVal_Crouch);
  f("GuardVal_Ground", r.GuardVal_Ground);
  f("GuardVal_Air", r.GuardVal_Air);
  f("GuardVal_Crouch", r.GuardVal_Crouch);
  i("GQ_StopVal", r.GQ_StopVal);
  f("GQ_RecoverVal", r.GQ_RecoverVal);
  f("GQ_MaxVal", r.GQ_MaxVal);
  f("GG_MaxVal", r.GG_MaxVal);
  f("GG_HealVal", r.GG_HealVal);
  f("GG_HealPlusVal", r.GG_HealPlusVal);
  i("GG_RecoverVal", r.GG_RecoverVal);
  i("GG_StopVal", r.GG_StopVal);
  f("GG_CorrectVal", r.GG_CorrectVal);
  return out;
}

// Commas stand between values, with none at the end: 3, 5 and 8 give 3,5,8, and an empty list
// gives an empty string.
inline std::string DumpValues(const std::vector<int32_t>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + std::to_string(list[i]);
  return out;
}

// "N AD=.. LA=..\n" per character with an entry.
inline std::string DumpFinishList() {
  std::string out;
  for (int n = 0; n < kFinishListCharas; ++n) {
    // Characters without an entry are skipped, so the text does not show which numbers were empty.
    const FinishEntry* e = GetFinishEntry(n);
    if (e) out += std::to_string(e->chara) + " AD=" + DumpValues(e->ad) + " LA=" + DumpValues(e->la) + "\n";
  }
  return out;
}

// Every record and row, then the hit-stop frames and push-back distances.
inline std::string DumpVectorTables(const VectorTables& t) {
  // The size is written first, so a missing or extra record shows up even when the rest agrees.
  std::string out = "vectors " + std::to_string(t.vectors.size()) + "\n";
  for (size_t id = 0; id < t.vectors.size(); ++id) {
    const int32_t* v = t.vectors[id].values;
    out += "v" + std::to_string(id) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
           std::to_string(v[2]) + " " + std::to_string(v[3]) + "\n";
  }
  out += "reactions " + std::to_string(t.reactions.size()) + "\n";
  for (size_t id = 0; id < t.reactions.size(); ++id) {
    const ReactionRow& r = t.reactions[id];
    out += "r" + std::to_string(id) + " " + std::string(r.name) + " n" + std::to_string(r.stepCount) + " " +
           std::to_string(r.defaultTime) + " " + std::to_string(r.priority) + " " + std::to_string(r.downgrade) +
           " " + std::to_string(r.noKo) + "\n";
    // All step slots are written, including those beyond stepCount, so values left in unused slots
    // count in the comparison too.
    for (int s = 0; s < kReactionSteps; ++s) {
      const ReactionStep& st = r.steps[s];
      char flags[16];
      // Flags are shown in hexadecimal, so 16 reads 0x10.
      std::snprintf(flags, sizeof flags, "0x%x", st.flags);
      out += "  " + std::to_string(st.vector) + " " + std::to_string(st.pattern) + " " +
             std::to_string(st.guardPattern) + " " + std::to_string(st.time) + " " + std::to_string(st.param) + " " +
             flags + "\n";
    }
  }
  out += "hitstop";
  // to_string takes the byte as a number, so 4 is written as the digit 4 and not as a character
  // code.
  for (uint8_t h : t.hitStop) out += " " + std::to_string(h);
  out += "\npush " + std::to_string(t.airPushBack) + " " + std::to_string(t.pushBack98) + "\n";
  return out;
}

// "count N" and the battle rows as their nine values.
inline std::string DumpStoryTable(const ArcadeProgress& t) {
  std::string out = "count " + std::to_string(t.battleCount) + "\n";
  // A count of 0 or less still shows the first row, so a test can see what an empty table holds.
  // The loop also stops at the table's fixed size when the count is larger.
  int rows = t.battleCount < 1 ? 1 : t.battleCount;
  for (int r = 0; r < rows && r < kStoryBattleRows; ++r) {
    const StoryBattleRow& row = t.battleTable[r];
    // The order here is that of the printed columns: opponent, three partners, stage, then the
    // remaining four values.
    const int32_t values[9] = {row.opponent, row.partners[0], row.partners[1], row.partners[2], row.stage,
                               row.extra1,   row.flags,       row.talk,        row.extra2};
    for (int v = 0; v < 9; ++v) out += (v ? " " : "") + std::to_string(values[v]);
    out += "\n";
  }
  return out;
}

// "N Name|File1|File2 c1 c2 giant tag\n" per entry.
inline std::string DumpCharaList() {
  std::string out;
  for (int n = 0; n < kCharaListSlots; ++n) {
    const CharaListEntry* e = GetCharaListEntry(n);
    // Slots without an entry leave no line. The number printed is the one stored in the entry, not
    // the slot index.
    if (!e) continue;
    out += std::to_string(e->number) + " " + e->Name + "|" + e->File1 + "|" + e->File2 + " " +
           std::to_string(e->CharaNum1) + " " + std::to_string(e->CharaNum2) + " " + std::to_string(e->GiantFlag) +
           " " + std::to_string(e->TagType) + "\n";
  }
  return out;
}

}  // namespace testsupport
