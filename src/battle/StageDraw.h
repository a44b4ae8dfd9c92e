#pragma once
// Stage animation and drawing: the layer objects step through their frames, move,
// spawn further objects and test positions; falling objects drift and are recycled;
// the heat blur follows Heat; the stage is drawn in depth order with the full-screen
// flashes and the super-move backdrop the fighters' effect timers ask for. Main
// thread only.
#include <cstdint>

#include "Dxtools/GrpManager.h"

constexpr int kStageDefinitions = 256;
constexpr int kStageLayerObjects = 2000;
constexpr int kStageDrawSlots = 300;
constexpr int kStageEffectNumbers = 64;
constexpr int kStageForegroundLayer = 600;
constexpr int kStageBackgroundLayer = 10;
constexpr int kStageEffectLayer = 266;
constexpr int kDropObjLayer = 522;

struct StageLayer {
  uint8_t state;  // 0 free, 1 set up, 2 running
  uint8_t definition;
  uint8_t frame;
  uint8_t nextFrame;
  uint8_t loopsLeft;
  uint8_t actionsDone;
  uint8_t motionApplied;
  uint8_t foreground;
  uint8_t linearFilter;
  int16_t parallax;  // 256 moves with the fighters, 0 stays on the screen
  int16_t drawSlot;
  int32_t x, y;  // world units
  int32_t vx, vy, ax, ay;
  int32_t frameTimer;
};

struct DropObj {
  float x, y;  // world pixels
  int32_t pattern;
  int32_t frame;
  int32_t frameTimer;
  int32_t alpha;
  float vx, vy, ax, ay;
};

extern StageLayer StageLayers[kStageLayerObjects];
extern DropObj DropObjs[100];

// 1 for the effect-timer numbers the stage effects visited this frame.
extern uint8_t StageEffectActive[kStageEffectNumbers];

extern int32_t StageBlurState;  // 0 idle, 1 fade in, 100 hold, 255 fade out
extern float StageBlurProgress;
extern float StageBlurPhase;  // seconds
extern float StageBlurWobble;
extern float StageBrightness;
extern int32_t StageFadeMode;  // 0 none, 1 faded out, 2 fading in, 3 fading out
extern int32_t StageFadeLevel;
extern int32_t StageSceneMode;  // 1 while a screen other than the battle draws the stage

// The per-frame passes, in the order the battle calls them.
void AdvanceStageLayers();
void MoveStageLayers();
void RunStageLayerActions();
void CheckStageLayerConditions();
void UpdateDropObjects();
void UpdateStageBlur();
// Submits the point-blur pass; its strength 0..1.
float DrawStageBlur();
// Every running layer, the falling objects and the stage effects; a null list is the
// DefaultDrawList; alpha fades the foreground layers.
void DrawStage(DrawList* list, float alpha);
// One frame of the stage as a scene shows it: the layers advance, move, act and
// check their conditions, the falling objects and the heat blur step, then the
// stage is drawn on the default list at one minus the blur strength.
void StepAndDrawStage();

void EnterStageFrame(StageLayer* object);
void InitDropObjects();
// Object `object` made the fresh object of definition d (then it enters frame 0).
void SetUpLayerObject(StageLayer* object, int definition);
void ResetStageBlur();

// Steps of the passes.
void SpawnLayerObject(const uint8_t* record, const StageLayer* spawner);
void SpawnRandomLayerObject(const uint8_t* record, const StageLayer* spawner);
void PlaceSpawnedLayerObject(int32_t yOffset, int32_t xOffset, StageLayer* created, const StageLayer* spawner);
void RandomizeLayerMotion(const uint8_t* record, StageLayer* object);
void DrawStageLayer(DrawList* list, const StageLayer* object, uint32_t colour, int layer, int covered);
// The flashes and the backdrop; 1 when they cover the screen.
int DrawStageEffects();
void DrawDropObjects();
