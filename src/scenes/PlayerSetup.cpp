/*
 * Holds the four shared player setup records, zero-filled at start.
 */
#include "scenes/PlayerSetup.h"

PlayerSetup PlayerSetups[4] = {};
