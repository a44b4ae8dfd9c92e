/*
 * Starts a battle described by a settings file, without going through the menus. StepRunBattle
 * holds the state: its first call reads the file, ParseRunBattle checks it, and SetUpBattle loads
 * the match and enters the battle scene. The checked values stay in Active, because
 * ApplyRunBattleRules needs them again when the battle takes its rules. A failure is traced and
 * leaves the normal start-up to go on.
 */
#include "scenes/RunBattle.h"

#include <cstring>
#include <thread>

#include "Dxtools/AppUtil.h"
#include "app/FileAccess.h"
#include "scenes/ArcadeProgress.h"
#include "arcade/Credits.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/GameMode.h"
#include "battle/MatchLoader.h"
#include "battle/Stage.h"
#include "board/board_config.h"
#include "host/trace.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"

namespace {

using board::IniDoc;

// Unchecked lasts until the first StepRunBattle. Off and Ended are final; ApplyRunBattleRules acts
// in Running alone.
enum class RunState { Unchecked, Off, Running, Ended };
RunState State = RunState::Unchecked;
RunBattleSetup Active;

struct ModeName {
  const char* name;
  uint32_t mode;
};
// Names are compared exactly, including case.
constexpr ModeName kModes[] = {{"versus", GameMode::VsPlayer},   {"arcade", GameMode::Arcade},
                               {"vscpu", GameMode::VsCpu},       {"oneround", GameMode::OneRoundArcade},
                               {"tag", GameMode::TagBattle},     {"team", GameMode::TeamBattle},
                               {"practice", GameMode::Practice}};

// A missing key succeeds and leaves *out at its default. The whole text must be a number, so "3x"
// and an empty value are refused; strtoll caps huge values at its own limits, which the range test
// then rejects.
bool ReadInt(const IniDoc& ini, const char* section, const char* key, int32_t lo, int32_t hi, int32_t* out,
             std::string* error) {
  if (!ini.Has(section, key)) return true;
  const std::string text = ini.GetString(section, key);
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || v < lo || v > hi) {
    if (error) *error = std::string("[") + section + "] " + key + "=" + text + " is not a number from " +
                        std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

void Fail(const std::string& why) {
  host::Trace(("run-battle-error " + why).c_str());
  State = RunState::Off;
}

// The character list and stage list as the title loads them, the players' set-ups
// and the match, then the fighters and the stage on a loader thread.
void SetUpBattle(const RunBattleSetup& s) {
  uint8_t* list = LoadWholeFile(".\\charaselect.txt");
  LoadCharaList(reinterpret_cast<const char*>(list));
  HeapFreeCounted(list);
  LoadStageList();
  // Has to follow LoadCharaList. Just the first two slots are required; an unlisted character in
  // the other two becomes an empty slot in ApplyRunBattlePlayers.
  for (int p = 0; p < 2; ++p) {
    if (!GetCharaListEntry(s.players[p].chara)) {
      Fail("no character " + std::to_string(s.players[p].chara) + " in the character list");
      return;
    }
  }
  MatchSlotSetup setups[4] = {};
  ApplyRunBattlePlayers(s, setups);
  ResetMatchState();
  std::thread loader([&setups, stage = s.stage] {
    LoadMatchFighters(setups);
    if (SelectStage(stage, 0)) BuildStage();
  });
  // The loader holds setups by reference, so it must finish before this function returns. The
  // frame waits here for the whole load.
  loader.join();
  // The next StepRunBattle takes a scene other than Battle as the end of the run, so the change
  // must have taken effect by then.
  ChangeScene(SceneId::Battle);
  State = RunState::Running;
}

}  // namespace

void ApplyRunBattlePlayers(const RunBattleSetup& s, MatchSlotSetup slots[4]) {
  GameMode = s.mode;
  HumanSide = static_cast<uint8_t>(s.humanSide);
  AttractBattle = 0;
  AttractSoundMode = 0;
  Challenger = 0;
  InitArcadeProgress();
  // Slots alternate between the sides: 0 and 2 get player index 0, 1 and 3 get index 1.
  for (int slot = 0; slot < 4; ++slot) {
    const RunBattleSetup::Player& p = s.players[slot];
    const bool used = p.chara >= 0 && GetCharaListEntry(p.chara);
    PlayerSetup& setup = PlayerSetups[slot];
    setup = {};
    setup.controller = p.controller;
    setup.palette = p.palette;
    setup.character = used ? p.chara : -1;
    setup.playerIndex = slot & 1;
    setup.style = p.style;
    setup.sizePercent = 100;
    slots[slot] = {p.controller, p.palette, used ? p.chara : -1, 0, slot & 1, p.style};
  }
  // Controller 0 is a human, so that side counts as playing.
  for (int side = 0; side < 2; ++side) PlayerCredits[side].playing = s.players[side].controller == 0 ? 1 : 0;
}

// Fills a local copy and writes *setup at the very end, so a refused file leaves the caller's
// value untouched. error may be null.
bool ParseRunBattle(const std::string& text, RunBattleSetup* setup, std::string* error) {
  IniDoc ini;
  ini.Parse(text);
  RunBattleSetup s;
  const std::string mode = ini.GetString("Battle", "Mode", "versus");
  bool known = false;
  for (const ModeName& m : kModes) {
    if (mode == m.name) {
      s.mode = m.mode;
      known = true;
    }
  }
  if (!known) {
    if (error) *error = "[Battle] Mode=" + mode + " is not a game mode";
    return false;
  }
  // The chain stops at the first bad value, which is the one reported. Rounds=-1 is refused here:
  // to keep the operator's setting, leave the key out.
  bool ok = ReadInt(ini, "Battle", "HumanSide", 0, 1, &s.humanSide, error) &&
            ReadInt(ini, "Battle", "Rounds", 1, 3, &s.rounds, error) &&
            ReadInt(ini, "Battle", "Damage", 0, 4, &s.damageLevel, error) &&
            ReadInt(ini, "Battle", "TimeSpeed", 0, 4, &s.timeSpeed, error) &&
            ReadInt(ini, "Battle", "Difficulty", 0, 4, &s.difficulty, error) &&
            ReadInt(ini, "Battle", "Stage", 0, 99, &s.stage, error);
  static const char* kPlayers[4] = {"P1", "P2", "P3", "P4"};
  for (int p = 0; p < 4 && ok; ++p) {
    RunBattleSetup::Player& pl = s.players[p];
    ok = ReadInt(ini, kPlayers[p], "Chara", -1, 255, &pl.chara, error) &&
         ReadInt(ini, kPlayers[p], "Controller", 0, 1, &pl.controller, error) &&
         ReadInt(ini, kPlayers[p], "Palette", 0, 35, &pl.palette, error) &&
         ReadInt(ini, kPlayers[p], "Style", 0, 9, &pl.style, error);
  }
  if (!ok) return false;
  if (s.players[0].chara < 0 || s.players[1].chara < 0) {
    if (error) *error = "[P1] and [P2] must each name a Chara";
    return false;
  }
  *setup = s;
  return true;
}

void StepRunBattle() {
  if (State == RunState::Unchecked) {
    // Set before the file is looked at, so a missing name or a failure is not tried again in the
    // next frame.
    State = RunState::Off;
    const std::string name = board::Config().ini.GetString("Run", "Battle");
    if (name.empty()) return;
    // A path from the root is used as it is; others are resolved by BoardFile.
    const std::string path = !name.empty() && name[0] == '/' ? name : board::BoardFile(name);
    IniDoc probe;
    if (!probe.Load(path)) {
      Fail("cannot read " + path);
      return;
    }
    size_t size = 0;
    uint8_t* bytes = LoadWholeFile(path.c_str(), &size);
    // If the bytes cannot be read the text is empty, and ParseRunBattle refuses it because neither
    // side names a Chara.
    const std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
    HeapFreeCounted(bytes);
    std::string error;
    RunBattleSetup setup;
    if (!ParseRunBattle(text, &setup, &error)) {
      Fail(error);
      return;
    }
    Active = setup;
    SetUpBattle(Active);
    return;
  }
  if (State == RunState::Running && CurrentScene != SceneId::Battle) {
    host::Trace("run-battle-end");
    // Leaving Running here makes the quit request happen once.
    State = RunState::Ended;
    ChangeScene(SceneId::Quit, 101);
  }
}

// Tests for 0 or more, because 0 is a valid level and -1 means not given. Practice keeps its own
// rounds and time speed.
void ApplyRunBattleRules() {
  if (State != RunState::Running) return;
  if (Active.rounds >= 0 && GameMode != GameMode::Practice) RoundsToWin = Active.rounds;
  if (Active.damageLevel >= 0) DamageLevel = Active.damageLevel;
  if (Active.timeSpeed >= 0 && GameMode != GameMode::Practice) TimeSpeed = Active.timeSpeed;
  if (Active.difficulty >= 0) Difficulty = Active.difficulty;
}
