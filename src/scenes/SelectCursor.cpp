/*
 * Holds both select cursors and the grid flag, initially zero.
 */
#include "scenes/SelectCursor.h"

SelectCursor SelectCursors[2] = {};
int32_t GridVisible = 0;
