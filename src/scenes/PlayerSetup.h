#pragma once
// What character select and the attract demo set up for each of the four players:
// slots 0 and 1 are the point fighters of sides 0 and 1, slots 2 and 3 their partners.
#include <cstdint>

struct PlayerSetup {
  int32_t controller;    // 0 human, 1 computer
  int32_t palette;       // colour 0-35 of the character's palette set
  int32_t character;     // character list index; -1 empty
  int32_t spare;
  int32_t playerIndex;   // the side the record belongs to (slot mod 2)
  int32_t style;         // style number 0, 1, 2, 8 or 9 of the data files; -1 unset
  int32_t colourLocked;  // 1 once the side's colour is confirmed
  int32_t sizePercent;   // 100 normal, 40 small, 160 large
  int32_t charaFilter;   // 1: filtered character drawing
};

extern PlayerSetup PlayerSetups[4];
