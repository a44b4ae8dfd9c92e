#pragma once
// The battle camera and the draw order of the objects.
// STAND-IN: replaced by the camera and draw order, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// The draw priority rules of a mode; the mode is kept as priorityMode.
void SetDrawPriority(int mode, BattleObject* object);
// An effect that keeps its spawner's draw priority plus or minus one.
void FollowSpawnerPriority(BattleObject* object);

// STAND-IN: replaced by the camera and draw order (the camera point and zoom the stage reads).
extern int32_t CameraX, CameraY;
extern float CameraZoom;
