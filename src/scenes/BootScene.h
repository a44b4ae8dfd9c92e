#pragma once
// The boot and attract sequence: warning screen, logos and opening movie, the
// arcade ending and the splash.
// STAND-IN: replaced by the boot and attract sequence; each scene draws nothing and
// stays.

int RunBootScene();
int RunArcadeEndingScene();
// -> -1 when the splash is over (the ranking follows).
int RunShowSplash();
