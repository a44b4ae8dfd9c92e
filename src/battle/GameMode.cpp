/*
 * Defines the shared mode word and side, both starting at zero.
 */
#include "battle/GameMode.h"

uint32_t GameMode = 0;
uint8_t HumanSide = 0;
