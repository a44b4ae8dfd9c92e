/*
 * Turns two ini files into in-memory lookup tables, which the getters then answer from without
 * touching a file. A load clears the old tables, picks one of two type files by the settings,
 * fills the globals, the free integers and the rows, and then reads the finish list. The same two
 * readers also run on text already in memory, so files and strings are parsed alike. The getters
 * check their index and fall back to zeros, null or the plain finish kind, so they can be called
 * before anything was loaded.
 */
#include "battle/BattleTables.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Dxtools/IniFile.h"
#include "app/FileAccess.h"
#include "arcade/GameSettings.h"
#include "battle/BattleText.h"

TypeRow TypeRows[kBattleTypes] = {};

// These start values equal the fallbacks in ReadTypes; change both together. FreeBattleTables does
// not reset them, so they outlive a load whose type file could not be read.
float FloatLimit = 0.0f;
int32_t FloatLimitHit = 0;
float UkemiTime_StartVal = 0.0f;
int32_t UkemiTime_MinusVal = 16;
int32_t UkemiTime_LimitVal = 4;
float MC_PlusHoseiStart = 0.0f;
float MC_PlusHoseiMax = 2.0f;
int32_t MC_ChargeCntPlus = 30;
int32_t MC_ChargePlus = 10;
int32_t MC_ChargePlusMax = 999;

namespace {

// The free integers; absent until a type file was read.
std::unique_ptr<std::vector<int32_t>> g_tableValues;
// Indexed by character number; a slot stays null when the list has no section for that character.
std::unique_ptr<FinishEntry> g_finishList[kFinishListCharas];
bool g_haveFinishList = false;

constexpr const char* kTypePath = ".\\data\\_Type.txt";
constexpr const char* kOldTypePath = ".\\data\\old\\_Type.txt";
constexpr const char* kFinishListPath = ".\\_FinishList.txt";
constexpr int kValueTextChars = 256;

// Ties an ini key to the row member it fills through a member pointer, so one loop can read every
// integer of a row.
struct IntKey {
  const char* key;
  int32_t TypeRow::*field;
  int32_t fallback;
};
struct RealKey {
  const char* key;
  float TypeRow::*field;
  float fallback;
};

// Together with kRealKeys this covers all 41 members of TypeRow (21 integers, 20 floats). A member
// without an entry here would stay zero, since ReadTypes clears the row first. The fallbacks apply
// only inside a section that exists.
const IntKey kIntKeys[] = {
    {"SparkType", &TypeRow::SparkType, 0},
    {"MagicCircuitMax", &TypeRow::MagicCircuitMax, 30000},
    {"CircuitSpark", &TypeRow::CircuitSpark, 0},
    {"ReverseBeat", &TypeRow::ReverseBeat, 0},
    {"IsReduce", &TypeRow::IsReduce, 0},
    {"IsExGuard", &TypeRow::IsExGuard, 0},
    {"IsExReduce", &TypeRow::IsExReduce, 0},
    {"ShieldType", &TypeRow::ShieldType, 0},
    {"ExShieldTime_Stand", &TypeRow::ExShieldTime_Stand, 0},
    {"ExShieldTime_Crouch", &TypeRow::ExShieldTime_Crouch, 0},
    {"ExShieldTime_Air", &TypeRow::ExShieldTime_Air, 0},
    {"ShieldKeepTime", &TypeRow::ShieldKeepTime, 0},
    {"ShieldCost", &TypeRow::ShieldCost, 0},
    {"AdvancingCount", &TypeRow::AdvancingCount, 0},
    {"AdvancingVec", &TypeRow::AdvancingVec, 0},
    {"BloodHeat_HpPlus", &TypeRow::BloodHeat_HpPlus, 20},
    {"Heat_HpPlus", &TypeRow::Heat_HpPlus, 12},
    {"MC_GuardPlus", &TypeRow::MC_GuardPlus, 1},
    {"GQ_StopVal", &TypeRow::GQ_StopVal, 180},
    {"GG_RecoverVal", &TypeRow::GG_RecoverVal, 180},
    {"GG_StopVal", &TypeRow::GG_StopVal, 360},
};

const RealKey kRealKeys[] = {
    {"AttackRatio_BloodHeat", &TypeRow::AttackRatio_BloodHeat, 1.0f},
    {"DefenceRatio_BloodHeat", &TypeRow::DefenceRatio_BloodHeat, 1.0f},
    {"AttackRatio_Heat", &TypeRow::AttackRatio_Heat, 1.0f},
    {"DefenceRatio_Heat", &TypeRow::DefenceRatio_Heat, 1.0f},
    {"AttackRatio_Max", &TypeRow::AttackRatio_Max, 1.0f},
    {"DefenceRatio_Max", &TypeRow::DefenceRatio_Max, 1.0f},
    {"MC_PlusVal", &TypeRow::MC_PlusVal, 1.0f},
    {"VSDamageVal", &TypeRow::VSDamageVal, 1.0f},
    {"DamageVal_Ground", &TypeRow::DamageVal_Ground, 1.0f},
    {"DamageVal_Air", &TypeRow::DamageVal_Air, 0.88f},
    {"DamageVal_Crouch", &TypeRow::DamageVal_Crouch, 1.08f},
    {"GuardVal_Ground", &TypeRow::GuardVal_Ground, 1.0f},
    {"GuardVal_Air", &TypeRow::GuardVal_Air, 1.0f},
    {"GuardVal_Crouch", &TypeRow::GuardVal_Crouch, 1.0f},
    {"GQ_RecoverVal", &TypeRow::GQ_RecoverVal, 0.002f},
    {"GQ_MaxVal", &TypeRow::GQ_MaxVal, 2.0f},
    {"GG_MaxVal", &TypeRow::GG_MaxVal, 10000.0f},
    {"GG_HealVal", &TypeRow::GG_HealVal, 0.0f},
    {"GG_HealPlusVal", &TypeRow::GG_HealPlusVal, 0.02f},
    {"GG_CorrectVal", &TypeRow::GG_CorrectVal, 1.0f},
};

// The fallback replaces a missing key only; a key that is present goes through IniValueInt
// whatever its text.
int32_t IniInt(IniFile& ini, const char* section, const char* key, int32_t fallback) {
  const char* v = ini.GetValue(section, key);
  return v ? IniValueInt(v) : fallback;
}

float IniReal(IniFile& ini, const char* section, const char* key, float fallback) {
  const char* v = ini.GetValue(section, key);
  return v ? IniValueFloat(v) : fallback;
}

void ReadTypes(IniFile& ini) {
  FloatLimit = IniReal(ini, "System", "FloatLimit", 0.0f);
  FloatLimitHit = IniInt(ini, "System", "FloatLimitHit", 0);
  UkemiTime_StartVal = IniReal(ini, "System", "UkemiTime_StartVal", 0.0f);
  UkemiTime_MinusVal = IniInt(ini, "System", "UkemiTime_MinusVal", 16);
  UkemiTime_LimitVal = IniInt(ini, "System", "UkemiTime_LimitVal", 4);
  MC_PlusHoseiStart = IniReal(ini, "System", "MC_PlusHoseiStart", 0.0f);
  MC_PlusHoseiMax = IniReal(ini, "System", "MC_PlusHoseiMax", 2.0f);
  MC_ChargeCntPlus = IniInt(ini, "System", "MC_ChargeCntPlus", 30);
  MC_ChargePlus = IniInt(ini, "System", "MC_ChargePlus", 10);
  MC_ChargePlusMax = IniInt(ini, "System", "MC_ChargePlusMax", 999);

  // A fresh zeroed list replaces the previous one, so reading twice leaves no old values behind.
  g_tableValues = std::make_unique<std::vector<int32_t>>(kTableValueCount, 0);
  for (int i = 0; i < kTableValueCount; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Value_%03d", i);
    (*g_tableValues)[i] = IniInt(ini, "System", key, 0);
  }

  for (int t = 0; t < kBattleTypes; ++t) {
    char section[16];
    std::snprintf(section, sizeof section, "Type_%d", t);
    TypeRow& row = TypeRows[t];
    row = {};
    // A type without a section keeps an all-zero row rather than the fallbacks: MagicCircuitMax is
    // then 0, while a section that merely lacks the key gives 30000.
    if (!ini.SelectSection(section)) continue;
    for (const IntKey& k : kIntKeys) row.*k.field = IniInt(ini, section, k.key, k.fallback);
    for (const RealKey& k : kRealKeys) row.*k.field = IniReal(ini, section, k.key, k.fallback);
  }
}

void ReadFinishEntries(IniFile& ini) {
  // Checked before anything is freed, so a text without the section leaves the current list in
  // place.
  if (!ini.SelectSection("FinishList")) return;
  FreeFinishList();
  // Has to follow FreeFinishList, which clears this flag.
  g_haveFinishList = true;
  for (int n = 0; n < kFinishListCharas; ++n) {
    char section[16];
    std::snprintf(section, sizeof section, "CharaNo_%03d", n);
    if (!ini.SelectSection(section)) continue;
    auto entry = std::make_unique<FinishEntry>();
    entry->chara = n;
    // One character longer than the limit passed to GetKeyString, leaving room for a terminator.
    char text[kValueTextChars + 1];
    if (ini.GetKeyString(section, "AD", text, kValueTextChars) > 0) ParseValueList(text, entry->ad);
    if (ini.GetKeyString(section, "LA", text, kValueTextChars) > 0) ParseValueList(text, entry->la);
    g_finishList[n] = std::move(entry);
  }
}

// Runs a reader over an ini object on a copy of the text.
void WithIniText(const char* text, void (*read)(IniFile&)) {
  // The copy in storage lives until the reader returns; both readers keep only parsed numbers, no
  // pointers into the text.
  IniFile ini;
  std::string storage;
  AttachIniCopy(ini, storage, text);
  read(ini);
}

bool Contains(const std::vector<int32_t>& list, int value) {
  for (int32_t v : list) {
    if (v == value) return true;
  }
  return false;
}

}  // namespace

int UseOldCharaData() { return LoadedSettings && LoadedSettings->CharaDataType == 1 ? 1 : 0; }

// The static zero row makes the returned reference valid for any type. A reference to a real row
// sees its values change on the next load.
const TypeRow& GetTypeRow(int type) {
  static const TypeRow kZeroRow = {};
  return type >= 0 && type < kBattleTypes ? TypeRows[type] : kZeroRow;
}

void ReadTypeTable(const char* text) { WithIniText(text, ReadTypes); }

// The result reports the type file alone. Without it the rows and free integers stay cleared, and
// the finish list is still tried.
int LoadBattleTables() {
  FreeBattleTables();
  IniFile ini;
  int read = ini.Load(UseOldCharaData() ? kOldTypePath : kTypePath);
  if (read) ReadTypes(ini);
  LoadFinishList();
  return read ? 1 : 0;
}

void FreeBattleTables() {
  g_tableValues.reset();
  std::memset(TypeRows, 0, sizeof TypeRows);
  FreeFinishList();
}

int32_t GetTableValue(int index) {
  if (!g_tableValues || index < 0 || static_cast<size_t>(index) >= g_tableValues->size()) return 0;
  return (*g_tableValues)[index];
}

void LoadFinishList() {
  IniFile ini;
  if (!ini.Load(kFinishListPath)) return;
  ReadFinishEntries(ini);
}

void ReadFinishList(const char* text) { WithIniText(text, ReadFinishEntries); }

// Destroys the entries, so a pointer obtained from GetFinishEntry must not be kept across a
// reload.
void FreeFinishList() {
  for (auto& entry : g_finishList) entry.reset();
  g_haveFinishList = false;
}

// Walks from comma to comma and drops zero and negative numbers: "12,0,45" appends 12 and 45.
// Existing elements of the list are kept, and pattern 0 can therefore never be listed.
void ParseValueList(const char* text, std::vector<int32_t>& list) {
  if (!text) return;
  const char* p = text;
  for (;;) {
    int value = IniValueInt(p);
    if (value > 0) list.push_back(value);
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
}

const FinishEntry* GetFinishEntry(int chara) {
  if (!g_haveFinishList || chara < 0 || chara >= kFinishListCharas) return nullptr;
  return g_finishList[chara].get();
}

// The AD list is searched first, so a pattern in both lists gives 20. A character without an entry
// gives 3.
int GetFinishKind(int chara, int pattern) {
  const FinishEntry* entry = GetFinishEntry(chara);
  if (!entry) return kFinishPlain;
  if (Contains(entry->ad, pattern)) return kFinishAd;
  if (Contains(entry->la, pattern)) return kFinishLa;
  return kFinishPlain;
}
