#pragma once
// The character select screen's two cursors and the grid's visibility, which the
// portrait slots follow.
#include <cstdint>

struct SelectCursor {
  int32_t refresh;         // 1: take the shown character from the cell again
  int32_t state;           // 0 Character, 1 Style, 2 Colour, 4 Handover, 5 Ready
  int32_t pad;             // driving pad 0 or 1; -1 none; -10000 computer side
  int32_t link;            // cursor whose pad took this one over, -1 none
  int32_t cell;            // grid cell 0-62, -1 none
  int32_t shownCharacter;  // 99 while on the RANDOM cell
  int32_t style;
  int32_t colour;          // 0-35
  int32_t keep;            // nonzero: the side keeps its previous pick
};

extern SelectCursor SelectCursors[2];
// Set once the grid's reveal has finished.
extern int32_t GridVisible;
