#pragma once
// A battle straight from start-up: board.ini's [Run] Battle names a file of the
// game mode, the match rules, each player's character, controller, palette and
// style, and the stage. The scene manager then does what character select and the
// loading scene would (the character and stage lists, the player set-ups, the match
// reset, the fighters and the stage on a loader thread), enters the battle, and
// ends the run once the battle is left.
#include <cstdint>
#include <string>

struct RunBattleSetup {
  uint32_t mode = 1;  // GameMode value
  int32_t humanSide = 0;
  // Match rules over the operator's settings; -1 keeps the settings' value.
  int32_t rounds = -1;
  int32_t damageLevel = -1;
  int32_t timeSpeed = -1;
  int32_t difficulty = -1;
  struct Player {
    int32_t chara = -1;  // character list number; -1: no fighter in the slot
    int32_t controller = 0;  // 1: the computer
    int32_t palette = 0;
    int32_t style = 0;  // the data files' style number ("_<n>")
  } players[4];
  int32_t stage = 1;
};

// Reads a [Run] Battle file's text; false, with the reason, when it names no
// fighter for either side or a value is out of range.
bool ParseRunBattle(const std::string& text, RunBattleSetup* setup, std::string* error);

struct MatchSlotSetup;
// What character select leaves for the match: the game mode, the human side, each
// player's set-up and who plays; the loader's slot set-ups into `slots`.
void ApplyRunBattlePlayers(const RunBattleSetup& setup, MatchSlotSetup slots[4]);

// One call a frame from the scene manager, before the scene runs: on the first
// call sets the battle up when [Run] Battle is given; afterwards, once the battle
// scene was left, ends the run.
void StepRunBattle();

// The file's match rules over those the battle start took from the settings;
// nothing without a [Run] Battle.
void ApplyRunBattleRules();
