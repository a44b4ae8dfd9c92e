#pragma once
// The battle camera and the draw order of the objects.
// STAND-IN: replaced by the camera and draw order, which do nothing here yet.
#include <cstdint>

struct BattleObject;

// The draw priority rules of a mode; the mode is kept as priorityMode.
void SetDrawPriority(int mode, BattleObject* object);
// An effect that keeps its spawner's draw priority plus or minus one.
void FollowSpawnerPriority(BattleObject* object);

// STAND-IN: replaced by the battle camera; the camera words the effects read and write.
extern int32_t CameraX;
extern int32_t CameraY;
extern float CameraZoom;
extern float CameraZoomTarget;
extern uint8_t CameraFocusSlot;
extern uint8_t CameraHold;
extern uint8_t CameraSnap;
extern uint8_t CameraTrackMask[4];
// The world x of a screen edge (0 left).
int32_t ScreenEdge(int edge);
