#pragma once
// Scene 50, the developer menu of test scenes: twelve rows over a teal background;
// the chosen test then runs every frame in place of the menu until it hands back
// (B, or A for the VS screen and winner banner tests; C restarts a test).
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

using DebugSceneEntry = void (*)();

struct DebugSceneRow {
  int32_t xStep, yStep;  // added to the running text position before the row
  int32_t id;
  const char* name;
  DebugSceneEntry entry;
};
constexpr int kDebugSceneRows = 12;  // without the end row
constexpr int32_t kDebugSceneExit = static_cast<int32_t>(0xF0000000u);
extern const DebugSceneRow DebugSceneTable[kDebugSceneRows + 1];

extern int32_t DebugSceneSelected;  // id of the running test, 0 the menu
extern int32_t DebugSceneInit;      // nonzero: the test initialises on its next frame
extern int32_t DebugSceneCursor;
extern TextureHandle DebugScenePictures[2];
extern int32_t NormalTestMode;  // 0-4, kept for the program's run

// The scene function -> -1 when "Exit" was chosen, else 0 or the id just chosen.
int RunProcTestScene();
void RunDebugScene();
// -> the id chosen this frame, or 0.
int32_t DrawDebugSceneMenu();

void StaffRollTest();
void NextStageTest();
void VsScreenTest();
void WinResultTest();
void FadeTest();
void NormalTest();
void PointBlurTest();
void BloomTest();
void NoiseTest();
void TrailTest();
void ExitDebugMenu();

// The mouse in pixels of the game's screen.
void ReadPointer(int* x, int* y);
// The merged menu input of every player: pressed buttons (bit 0 A, 1 B, 2 C).
constexpr uint32_t kDebugA = 1u, kDebugB = 2u, kDebugC = 4u, kDebugD = 8u;
// The test's common exit rule: C restarts; B or a restart frees what the test
// loaded (`release`), and B alone goes back to the menu.
void DebugTestExit(uint32_t pressed, void (*release)());
// The teal background over the whole screen at layer 0.
void DrawDebugBackground();

// The normal-map test's particles, for tests.
struct NormalTestParticle {
  int32_t x, y;
  float size, growth, life, age, angle;
};
struct NormalTestState {
  NormalTestParticle* particles = nullptr;
  int32_t count = 0;
  int32_t frameCounter = 0;
};
extern NormalTestState NormalTestRun;
struct NormalAnglePassParams;
// One particle's pass in a mode (stepping it in modes 1-4) without its normal map;
// 0 for a particle without a life.
int NormalTestPass(int mode, NormalTestParticle* particle, int mouseX, int mouseY, int32_t frameCounter,
                   NormalAnglePassParams* out);
