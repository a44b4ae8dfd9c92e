#pragma once
// The developer scene menu.
// STAND-IN: replaced by the developer test scenes; it leaves at once.

// -> -1 when the menu is left (the title follows).
int RunDevSceneMenu();
