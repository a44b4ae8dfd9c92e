#pragma once
// The character select screen.
// STAND-IN: replaced by the character select screen; it draws nothing and stays.

int CharaSelectFrame();

// STAND-IN: replaced by the character select screen's colour rules and random pick:
// a random character of the character list (0 when none), the colour itself as
// the free colour (colours outside 0-35 give 0), a random colour 0-35.
int PickRandomCharacter();
int FindFreeColour(int colour, int side);
int PickRandomColour(int side);
