#pragma once
// The title screen and its mode menu.
// STAND-IN: replaced by the title screen and mode menu; it draws nothing and stays.

// -> the title's result (0-239 running; 240 and above ask for the next scene).
int RunTitleScene();
