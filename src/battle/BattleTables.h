#pragma once
// The battle's tuning tables: ".\data\_Type.txt" (global reaction and meter values,
// a hundred free integers and one row of 41 values per battle type) and
// ".\_FinishList.txt" (per character the patterns whose knock-out is a special
// finish). Loaded at start-up and when the options change the data set; nothing
// changes them during a battle.
#include <cstdint>
#include <vector>

constexpr int kBattleTypes = 10;
constexpr int kTableValueCount = 100;
constexpr int kFinishListCharas = 200;
constexpr int kFinishPlain = 3;
constexpr int kFinishAd = 20;
constexpr int kFinishLa = 21;

// One battle type's values, in their stored order.
struct TypeRow {
  int32_t SparkType;
  int32_t MagicCircuitMax;
  int32_t CircuitSpark;
  int32_t ReverseBeat;
  int32_t IsReduce;
  int32_t IsExGuard;
  int32_t IsExReduce;
  int32_t ShieldType;
  int32_t ExShieldTime_Stand;
  int32_t ExShieldTime_Crouch;
  int32_t ExShieldTime_Air;
  int32_t ShieldKeepTime;
  int32_t ShieldCost;
  int32_t AdvancingCount;
  int32_t AdvancingVec;
  float AttackRatio_BloodHeat;
  float DefenceRatio_BloodHeat;
  float AttackRatio_Heat;
  float DefenceRatio_Heat;
  float AttackRatio_Max;
  float DefenceRatio_Max;
  int32_t BloodHeat_HpPlus;
  int32_t Heat_HpPlus;
  float MC_PlusVal;
  int32_t MC_GuardPlus;
  float VSDamageVal;
  float DamageVal_Ground;
  float DamageVal_Air;
  float DamageVal_Crouch;
  float GuardVal_Ground;
  float GuardVal_Air;
  float GuardVal_Crouch;
  int32_t GQ_StopVal;
  float GQ_RecoverVal;
  float GQ_MaxVal;
  float GG_MaxVal;
  float GG_HealVal;
  float GG_HealPlusVal;
  int32_t GG_RecoverVal;
  int32_t GG_StopVal;
  float GG_CorrectVal;
};
static_assert(sizeof(TypeRow) == 41 * 4, "a type row is 41 four-byte values");

extern TypeRow TypeRows[kBattleTypes];

// [System] of the type file.
extern float FloatLimit;
extern int32_t FloatLimitHit;
extern float UkemiTime_StartVal;
extern int32_t UkemiTime_MinusVal;
extern int32_t UkemiTime_LimitVal;
extern float MC_PlusHoseiStart;
extern float MC_PlusHoseiMax;
extern int32_t MC_ChargeCntPlus;
extern int32_t MC_ChargePlus;
extern int32_t MC_ChargePlusMax;

// The row of a battle type; a zero row for a type outside 0-9.
const TypeRow& GetTypeRow(int type);

// 1 when the type file was read: frees the tables, reads the type file (the old data
// set's when the settings ask for it), then the finish list.
int LoadBattleTables();
void FreeBattleTables();
// Reads a type file's text into the tables (which the caller freed first).
void ReadTypeTable(const char* text);
// "Value_%03d" of the type file; 0 without the list or for an index outside it.
int32_t GetTableValue(int index);

struct FinishEntry {
  int32_t chara;
  std::vector<int32_t> ad;
  std::vector<int32_t> la;
};

void LoadFinishList();
// Replaces the finish list from a text; nothing changes when it has no [FinishList].
void ReadFinishList(const char* text);
void FreeFinishList();
// Appends every positive integer of a comma-separated text.
void ParseValueList(const char* text, std::vector<int32_t>& list);
// 20 for a pattern in the character's AD list, 21 in its LA list, else 3.
int GetFinishKind(int chara, int pattern);
// The character's entry, or null.
const FinishEntry* GetFinishEntry(int chara);

// 1 when the settings select the old data set.
int UseOldCharaData();
