#pragma once
// The character select screen.
// STAND-IN: replaced by the character select screen; it draws nothing and stays.

int CharaSelectFrame();
