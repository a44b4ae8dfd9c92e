#pragma once
// The game mode word the title screen writes and the battle and the menus read,
// and the human player's side in one-player modes. `GameMode::Arcade` names a
// value; `GameMode` alone is the word.
#include <cstdint>

struct GameMode {
  enum : uint32_t {
    VsPlayer = 1,
    Arcade = 16,
    VsCpu = 17,
    OneRoundArcade = 48,
    TagBattle = 257,
    TeamBattle = 512,
    Practice = 4112,
  };
};

extern uint32_t GameMode;
extern uint8_t HumanSide;
