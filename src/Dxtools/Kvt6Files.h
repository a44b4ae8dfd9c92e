#pragma once
// Character data: the pattern table of the data files, and the load-time settings
// of the character's graphics files.
#include "Dxtools/Kvt6Data.h"

// Sprite-cut and parts-animation sets are loaded with their pixels kept when this
// is 1 (set at start-up).
extern int KeepPixels;
