/*
 * Keeps one arcade run record per side and moves the human side through its list of battles. A
 * reset clears the record and, except in one-round mode, loads a battle table; stageIndex then
 * walks up to battleCount, where the run counts as finished. Story scenes start from a text file
 * chosen by character name, exVariant and opening or ending, and StoryKind, shared by both sides,
 * tells which one is running. A battle-table menu edits the same record, so a choice there sets
 * the stage directly.
 */
#include "scenes/ArcadeProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "arcade/CreditServices.h"
#include "battle/GameMode.h"
#include "battle/CharaList.h"
#include "battle/StoryBattleTable.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"

ArcadeProgress SideArcadeProgress[2];
int32_t StoryKind = kStoryNone;

namespace {
// The Name of a character number, "" when it has no list entry.
const char* CharaName(int character) {
  const CharaListEntry* entry = GetCharaListEntry(character);
  return entry ? entry->Name : "";
}

ArcadeProgress& HumanProgress() { return SideArcadeProgress[HumanSide & 1]; }
int HumanCharacter() { return PlayerSetups[HumanSide & 1].character; }

// The battle-table menu's state.
int MenuSelection = 0;
// Kept between calls and shared by both sides; InitArcadeProgress() does not reset it.
int MenuTableNumber = 0;
}  // namespace

// Sets everything to 0 except storedCharacter, which becomes -1. The battleTable rows stay as they
// are, but battleCount 0 makes the list count as empty.
void ResetArcadeProgress(ArcadeProgress* record) {
  if (!record) return;
  record->stageIndex = 0;
  record->battleCount = 0;
  record->exVariant = 0;
  record->challengerShown = 0;
  record->specialFinishTotal = 0;
  record->spare = 0;
  record->judgeWins = 0;
  record->judgeOthers = 0;
  record->battleTime = 0;
  record->winStreak = 0;
  record->pauseCycle = 0;
  record->openingShown = 0;
  record->storedCharacter = -1;
  record->storedPalette = 0;
  record->storedStyle = 0;
  std::memset(record->QuoteUsageCounts, 0, sizeof record->QuoteUsageCounts);
}

void ClearStoryBattleTable(ArcadeProgress* record) {
  if (!record) return;
  for (StoryBattleRow& row : record->battleTable) {
    row = StoryBattleRow{};
    // Must follow the whole-row reset above, which would overwrite the 255 marks.
    row.opponent = 255;
    for (int32_t& p : row.partners) p = 255;
  }
  record->battleCount = 0;
}

void InitArcadeProgress() {
  for (ArcadeProgress& p : SideArcadeProgress) {
    ResetArcadeProgress(&p);
    ClearStoryBattleTable(&p);
  }
  StoryKind = kStoryNone;
}

// An empty table never counts as finished, or a fresh record (0 of 0) would end at once. With 8
// battles, stageIndex 7 gives 0 and 8 gives 1.
int ArcadeRunFinished(const ArcadeProgress& record) {
  return record.battleCount != 0 && record.stageIndex >= record.battleCount ? 1 : 0;
}

void ResetSideProgress(int side) {
  if (side < 0 || side > 1) return;
  ArcadeProgress& p = SideArcadeProgress[side];
  ResetArcadeProgress(&p);
  int character = PlayerSetups[side].character;
  // Even odds for this character; it has to come after the reset, which clears exVariant.
  if (character == kExStoryCharacter) p.exVariant = NextRandom() % 2 == 0 ? 1 : 0;
  if (GameMode != GameMode::OneRoundArcade) LoadStoryBattleTable(character, side, -1);
  StoryKind = kStoryNone;
  ClearSideRunResults(side);
}

// Name "Abc" with ex set and ending 0 gives .\story\battle\AbcEx_start.txt. Names are cut at 32
// characters; a path that does not fit leaves out empty and returns 0.
int BuildStoryTextPath(char* out, size_t capacity, const char* name, int ex, int ending) {
  if (!out || capacity == 0) return 0;
  int n = std::snprintf(out, capacity, ".\\story\\battle\\%.32s%s_%s.txt", name ? name : "", ex ? "Ex" : "",
                        ending ? "ending" : "start");
  if (n < 0 || static_cast<size_t>(n) >= capacity) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

int StartStoryText(const char* name, int ending) {
  char path[96];
  if (!BuildStoryTextPath(path, sizeof path, name, HumanProgress().exVariant, ending)) return 0;
  return LoadStoryScript(path);
}

// Without a loadable opening text the run goes straight to the next stage and StoryKind keeps its
// value.
void StartStoryOpening() {
  if (StartStoryText(CharaName(HumanCharacter()), 0)) {
    ChangeScene(SceneId::Story);
    StoryKind = kStoryOpening;
  } else {
    ChangeScene(SceneId::NextStage);
  }
}

// If the text fails to load, neither scene nor StoryKind changes, so the caller stays where it
// was.
void StartStoryEnding() {
  if (!StartStoryText(CharaName(HumanCharacter()), 1)) return;
  ChangeScene(SceneId::Story);
  StoryKind = kStoryEnding;
}

// Handles one frame of input, then draws. Returns 0 for no choice, 1 for the opening, 2 for the
// ending, 3 for a battle whose index is now in stageIndex.
int RunBattleTableMenu() {
  ArcadeProgress& p = HumanProgress();
  int side = HumanSide & 1;
  int rows = std::clamp(p.battleCount, 0, kMaxStoryBattles);
  int items = 3 + rows;
  // A newly loaded table may be shorter than the one the selection was made in.
  if (MenuSelection >= items) MenuSelection = 0;

  uint8_t direction = 0;
  uint32_t pressed = 0;
  ReadMenuInput(&InputRecords[side], &direction, &pressed, nullptr, 0);
  switch (direction) {
    // Adding items before the modulo keeps it from going negative: with 8 items, 0 wraps to 7.
    case 8: MenuSelection = (MenuSelection + items - 1) % items; break;
    case 2: MenuSelection = (MenuSelection + 1) % items; break;
    case 4:
      if (MenuSelection == 0 && MenuTableNumber > 0) --MenuTableNumber;
      break;
    case 6:
      if (MenuSelection == 0) ++MenuTableNumber;
      break;
    default: break;
  }

  int result = 0;
  if (pressed & 1) {
    if (MenuSelection == 0) {
      int used = LoadStoryBattleTable(HumanCharacter(), side, MenuTableNumber);
      // The number can be raised without limit, so it is pulled back here to what the loader
      // returned, with negative results taken as 0.
      MenuTableNumber = std::min(MenuTableNumber, std::max(used, 0));
    } else if (MenuSelection == 1) {
      p.stageIndex = 0;
      result = 1;
    } else if (MenuSelection == 2) {
      // Puts the record in the finished state that ArcadeRunFinished() tests for, provided the
      // table is not empty.
      p.stageIndex = p.battleCount;
      result = 2;
    } else {
      p.stageIndex = MenuSelection - 3;
      result = 3;
    }
  }

  SubmitColourRect(nullptr, 0, 0, 640, 480, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 496);
  // Counted again because the load above may have changed battleCount in this same frame.
  rows = std::clamp(p.battleCount, 0, kMaxStoryBattles);
  for (int i = 0; i < 3 + rows; ++i) {
    char text[128] = {};
    if (i == 0) {
      std::snprintf(text, sizeof text, "TABLE CHANGE  NO.%02d", MenuTableNumber);
    } else if (i == 1) {
      std::snprintf(text, sizeof text, "START MESSAGE");
    } else if (i == 2) {
      std::snprintf(text, sizeof text, "ENDING MESSAGE");
    } else {
      const StoryBattleRow& row = p.battleTable[i - 3];
      // A row whose opponent has no list entry is drawn blank but can still be selected.
      if (const CharaListEntry* opponent = GetCharaListEntry(row.opponent)) {
        std::snprintf(text, sizeof text, "ST:%02d BG:%02d VS:%.32s%s", i - 2, row.stage, opponent->Name,
                      row.talk != -1 ? " << EVENT >>" : "");
      }
    }
    // The fixed items sit at 50, 78 and 106; battle rows start at 134 and are 24 apart.
    int y = i < 3 ? 50 + 28 * i : 106 + 28 + 24 * (i - 3);
    int x = 32 + (i == MenuSelection ? 16 : 0);
    DrawSysFontText(-1, x, 0, y, text, 255, 255, 767, -1, 0, 0);
  }
  return result;
}
