/*
 * Fills the fighter slots and the shared effect owner from data files before a match and empties
 * them afterwards. LoadMatchFighters loads the shared effects first, then the slots in ascending
 * order, while LoadProgress counts finished steps in one hex digit per slot. A missing file mostly
 * leaves its part unloaded instead of stopping the load. The side records are cleared before the
 * slots, because the slot loads fill them in by the order of members on a side.
 */
#include "battle/MatchLoader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/IniFile.h"
#include "Dxtools/TarnelFiles.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/VectorTable.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleServices.h"
#include "scenes/PlayerSetup.h"

// Must be zero when a load starts, since the code here only adds to it.
std::atomic<uint32_t> LoadProgress{0};

namespace {

constexpr const char* kSharedEffectProject = ".\\data\\effect.txt";
constexpr int kSoundFileChars = 64;
constexpr uint8_t kOwnerSide = 255;

struct SlotStep {
  int slot;
};

// Slot 2 adds 0x100 per step. Nine steps fit into a hex digit, so no slot carries into its
// neighbour's count.
void AdvanceSlot(void* context) {
  LoadProgress.fetch_add(1u << (4 * static_cast<SlotStep*>(context)->slot));
}

// The two extreme sizes are softened: 40 gives 0.5 and 160 gives 1.5, while 100 gives 1.0.
float SizeScale(int sizePercent) {
  return sizePercent == 40 ? 0.5f : sizePercent == 160 ? 1.5f : static_cast<float>(sizePercent) / 100.0f;
}

// A sound-list key: a decimal number and nothing else.
bool SoundNumber(const char* key, int* number) {
  if (!key[0]) return false;
  long value = 0;
  for (const char* c = key; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    // Growth stops at six digits, so a long key cannot overflow; the remaining characters are
    // still checked. "12345678" yields 123456.
    if (value < 100000) value = value * 10 + (*c - '0');
  }
  *number = static_cast<int>(value);
  return true;
}

// members counts the fighters already loaded per side and is raised here, so the slot order
// decides who is a side's first member.
void LoadFighterSlot(int s, const MatchSlotSetup& setup, int members[2]) {
  PlayerSlot& slot = PlayerSlots[s];
  const CharaListEntry* entry = GetCharaListEntry(setup.chara);
  int side = setup.side == 1 ? 1 : 0;
  // An unused slot returns before any step is counted, so its progress digit stays 0.
  if (setup.chara < 0 || !entry) {
    slot.active = 0;
    return;
  }
  const char* stem = setup.style == 1 ? entry->File2 : entry->File1;
  int old = UseOldCharaData();
  // Lives on the stack and is handed to the character load as callback context, which counts the
  // steps before the four counted below.
  SlotStep step{s};
  FighterCharacterRequest request{stem, setup.dataNumber, old, setup.palette};
  LoadFighterCharacter(&FighterDataSets[s], request, &AdvanceSlot, &step);

  slot.active = 1;
  slot.object.charaData = &FighterDataSets[s];
  char path[kProjectPathChars + 1];
  int n = old ? std::snprintf(path, sizeof path, "%s\\old\\%s_%01d_c.txt", kCharacterDataFolder, stem,
                              setup.dataNumber)
              : std::snprintf(path, sizeof path, "%s\\%s_%01d_c.txt", kCharacterDataFolder, stem, setup.dataNumber);
  // A truncated path could name another file, so the command file is skipped then.
  if (n >= 0 && static_cast<size_t>(n) < sizeof path) LoadCommandFile(path, &slot);

  PlaceFighterForRound(&slot, side, kProvisionalX[side], side);
  slot.object.slot = static_cast<uint8_t>(s);
  slot.object.dataId = static_cast<uint8_t>(s);
  slot.object.controller = setup.controller == 1 ? 1 : 0;
  slot.object.chara = static_cast<uint8_t>(setup.chara);
  slot.object.palette = static_cast<uint8_t>(setup.palette);
  AdvanceSlot(&step);

  LoadCpuPatterns(s);
  AdvanceSlot(&step);
  LoadSeList(setup.chara, s, setup.style);
  AdvanceSlot(&step);

  SideBattleRecord& record = SideRecords[side];
  // The side's first member sets its size scale; a later one only marks that a second member
  // exists.
  if (members[side] > 0) {
    record.hasSecondMember = 1;
  } else {
    record.sizeScale = SizeScale(PlayerSetups[side].sizePercent);
  }
  ++members[side];
  LoadPlayerHudTextures(s, setup.chara, setup.palette);
  AdvanceSlot(&step);
}

}  // namespace

// On a failed load the owner object is left as it was, yet the result is still 1.
int LoadSharedEffectData() {
  if (!LoadKvt6Project(&SharedEffectData, kSharedEffectProject)) return 1;
  if (SharedEffectData.sprites) BuildTarnelPages(nullptr, SharedEffectData.sprites, nullptr, 0, 0);
  BattleObject& owner = EffectOwnerSlot.object;
  owner = {};
  owner.side = kOwnerSide;
  owner.x = 0;
  owner.facing = 0;
  owner.dataId = kSharedEffectDataId;
  owner.scaleX = owner.scaleY = 1.0f;
  owner.ownSlot = &EffectOwnerSlot;
  // The owner is its own root, so a root lookup that starts at it ends there.
  owner.rootOwner = &owner;
  owner.charaData = &SharedEffectData;
  EffectOwnerSlot.active = 1;
  return 1;
}

void LoadMatchFighters(const MatchSlotSetup setups[4]) {
  // Drawing derives its cache keys from data ids, which repeat from match to match, so old cells
  // must go before new data takes the same ids.
  FlushCellTextureCache();
  LoadSharedEffectData();
  LoadProgress.fetch_add(kProgressSharedData);
  for (SideBattleRecord& record : SideRecords) {
    record.hasSecondMember = 0;
    record.sideLock = 0;
  }
  int members[2] = {0, 0};
  for (int s = 0; s < kFighterSlots; ++s) LoadFighterSlot(s, setups[s], members);
}

// Pointers are nulled after the free because the drawing code takes a null charaData as nothing to
// draw. Battle sounds are not released here; LoadSeList drops a slot's old ones itself.
void ReleaseFighters() {
  for (int s = 0; s < kFighterSlots; ++s) {
    FreeCharacterDataSet(&FighterDataSets[s]);
    FreeCommandData(PlayerSlots[s].commandData);
    PlayerSlots[s].commandData = nullptr;
    PlayerSlots[s].object.charaData = nullptr;
    PlayerSlots[s].active = 0;
  }
  FreeCharacterDataSet(&SharedEffectData);
  EffectOwnerSlot.object.charaData = nullptr;
  EffectOwnerSlot.active = 0;
  FreeAllPlayerHudTextures();
}

void ReleasePlayerSounds(int slot) {
  if (slot < 0 || slot >= kFighterSlots) return;
  for (int i = 0; i < kBattleSoundsPerSlot; ++i) {
    // Slot 1 owns sounds 650 to 899.
    int n = kBattleSoundBase + kBattleSoundsPerSlot * slot + i;
    if (SeSlots[n]) SeSlots[n]->Stop();
    delete SeSlots[n];
    SeSlots[n] = nullptr;
    SetSeSlotName(n, nullptr);
  }
}

// The old sounds go first, so a missing list leaves the slot silent instead of keeping the
// previous character's voice.
int LoadSeList(int entry, int slot, int useFile2) {
  ReleasePlayerSounds(slot);
  const CharaListEntry* chara = GetCharaListEntry(entry);
  if (!chara || slot < 0 || slot >= kFighterSlots) return 1;
  char path[kProjectPathChars + 1];
  int n = std::snprintf(path, sizeof path, "%s\\%s_SeList.txt", kCharacterDataFolder,
                        useFile2 ? chara->File2 : chara->File1);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 1;
  IniFile ini;
  if (!ini.Load(path) || !ini.SelectSection("SeList")) return 1;
  char key[kIniKeyChars + 1];
  while (ini.NextLine(key)) {
    int number = 0;
    // A number of 250 or more would land in the next slot's range: 250 in slot 0 is sound 650, the
    // first of slot 1.
    if (!SoundNumber(key, &number) || number >= kBattleSoundsPerSlot) continue;
    char file[kSoundFileChars + 1] = {};
    if (ini.GetString(kSoundFileChars, file) <= 0) continue;
    std::string sound = std::string(".\\se\\battle_se\\") + file;
    LoadSe(sound.c_str(), kBattleSoundBase + kBattleSoundsPerSlot * slot + number);
  }
  return 1;
}

void LoadBattleCommonData() {
  LoadVectorTable();
  LoadBattleTables();
}

void FreeBattleCommonData() {
  FreeVectorTable();
  FreeBattleTables();
  FreeCharaList();
}
