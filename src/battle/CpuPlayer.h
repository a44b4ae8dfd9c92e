#pragma once
// The computer player's pattern files.
// STAND-IN: replaced by the computer player, which loads the slot's patterns.

// Loads the computer-player patterns of the slot's character; 1 (nothing loads yet).
int LoadCpuPatterns(int slot);
