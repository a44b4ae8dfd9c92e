#pragma once
// Arcade context, start-up, polling and exit.
// STAND-IN: a context that always starts with a 640 x 480 screen and one I/O node;
// the real platform link over the simulated board replaces it.
#include <cstdint>

struct ArcadeContext {
  int testMode = 0;
  int testRequest = 0;
  int errorFlag = 0;
  int errorCode = 0;
  int screenWidth = 640;
  int screenHeight = 480;
  int nodeCount = 1;
  // The JVS switch words of players 1 and 2: current, previous, turned on, turned off
  // (bit 15 start, 14 service, 13 up, 12 down, 11 left, 10 right, 9 to 5 buttons 1 to 5).
  struct PanelWords {
    uint16_t current, previous, on, off;
  } panel[2] = {};
};

ArcadeContext* InitArcadeContext(ArcadeContext* context);
int ArcadeInit(ArcadeContext* context);
void ArcadeExit(ArcadeContext* context);
void DestroyArcadeContext(ArcadeContext* context);
void ArcadePoll(ArcadeContext* context);
void ArcadeUpdate(ArcadeContext* context);
