#pragma once
// The arcade route map between two battles (scene NextStage): NEXT STAGE, a tilted
// map on which the camera travels to the next battle's place, the player, the run's
// battles and the next stage. Ten seconds or a press after the first 0.2 s lead to
// the VS loading scene; a second player joining turns it into the challenger screen
// and then a versus match.
#include <cstdint>

#include "Dxtools/GrpSprite.h"

constexpr int kRouteEntries = 16;
constexpr int kMapPlaces = 21;

struct RouteEntry {
  int32_t stage;     // the row's stage, or the opponent's home stage when 0
  int32_t opponent;
  int32_t mark;      // 1: the opponent is hidden on the map
};

struct RouteRecord {
  char name[32];     // the human character's Name
  int32_t character;
  RouteEntry entries[kRouteEntries];
  int32_t count;
  int32_t current;
};
extern RouteRecord Route;

struct NextStageClock {
  int32_t frames;
  float t;
  float layerClocks[2];
  uint32_t pressed;
  int32_t skip;
};
extern NextStageClock NextStageTime;

int RunNextStageScene();
void LoadNextStageScreen();
void FreeNextStageScreen();
void TickNextStageClock();
void DrawNextStageMap();

// Builds Route from the human side's arcade progress.
void BuildRouteRecord();
// The map place of a stage (0-99; others place 0).
int StageMapPoint(int stage);
// The next battle's entry, or null when the current index is not below the count.
const RouteEntry* NextRouteEntry();
// Map picture pixel -> screen (homogeneous) at travel o toward `place`, with the
// map's extra depth.
Matrix4 RouteMapMatrix(int place, float o, float depth);
// A map picture pixel on the screen through the matrix.
void ProjectMapPixel(const Matrix4& m, float x, float y, float* sx, float* sy);
