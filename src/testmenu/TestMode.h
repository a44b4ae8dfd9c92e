#pragma once
// The operator test mode's entry point the frame calls.
// STAND-IN: an empty menu that never ends; the real test menus replace it.

int TickTestMode();
