#pragma once
// The options screen.
// STAND-IN: replaced by the options screen; it draws nothing and stays.

int RunOptionsScene();
