#pragma once
// The operator test mode's entry points: built at start-up, ticked each frame,
// deleted at release.
// STAND-IN: an empty menu that never ends; the real test menus replace it.

void StartTestMode();
int TickTestMode();
void StopTestMode();
