#pragma once
// What character select and the attract demo set up for each of the four players.
#include <cstdint>

struct PlayerSetup {
  int32_t controller;   // 1: the computer controls the slot
  int32_t palette;
  int32_t chara;        // character list index; negative = no player
  int32_t side;
  int32_t type;         // style number of the data files
  int32_t sizePercent;  // 100 normal, 40 small, 160 large
  int32_t shaderMode;   // 0 plain, 1 extended character drawing
};

extern PlayerSetup PlayerSetups[4];
