/*
 * Offers a menu of screen and shader tests and runs the chosen one every frame until it hands
 * control back. The selected id decides between menu and test, and a shared init flag tells a test
 * to load its resources on its next call. A typical test starts if flagged, reads input, submits
 * its picture and finally calls the common exit, which releases the resources and either restarts
 * the test or returns to the menu. The picture slots are shared between tests, so one must release
 * them before the next loads.
 */
#include "scenes/DevMenu.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "gfx/texture.h"
#include "host/window.h"
#include "scenes/Banners.h"
#include "scenes/DevParticles.h"
#include "scenes/RoundCall.h"
#include "scenes/RouteMap.h"
#include "scenes/SceneManager.h"
#include "scenes/StaffRoll.h"
#include "scenes/VsScreen.h"

// 0 means the menu is shown; any other value is the id of the running row.
int32_t DebugSceneSelected = 0;
// Nonzero asks the selected test to run its start part on its next call. That part clears it.
int32_t DebugSceneInit = 0;
int32_t DebugSceneCursor = 0;
TextureHandle DebugScenePictures[2] = {};
int32_t NormalTestMode = 0;
NormalTestState NormalTestRun;

// Steps add up from row to row, so changing one moves all rows below it. Rows are found by id,
// which need not follow their order, and 0 is not free for use because it stands for the menu. The
// last row's null entry ends the loops.
const DebugSceneRow DebugSceneTable[kDebugSceneRows + 1] = {
    {64, 100, 1, "StaffRoll", StaffRollTest},
    {0, 24, 2, "NextStage", NextStageTest},
    {0, 24, 3, "VS SCREEN", VsScreenTest},
    {0, 24, 4, "WIN RESULT", WinResultTest},
    {0, 24, 9, "FADE TEST", FadeTest},
    {0, 24, 8, "NORMAL TEST", NormalTest},
    {0, 24, 5, "ShaderTest", PointBlurTest},
    {0, 24, 7, "ShaderTest BLOOM", BloomTest},
    {0, 24, 6, "ShaderTest NOISE", NoiseTest},
    {0, 24, 10, "Particle Smoke", ParticleSmokeTest},
    {0, 24, 11, "ParticleTest", TrailTest},
    {0, 32, kDebugSceneExit, "Exit", ExitDebugMenu},
    {0, 0, 0, nullptr, nullptr},
};

namespace {

constexpr const char* kBg03 = ".\\grp\\ending\\ed_bg\\ed_chaBG03_00";
constexpr const char* kBg04 = ".\\grp\\ending\\ed_bg\\ed_chaBG04_00";
constexpr const char* kBg20c = ".\\grp\\ending\\ed_bg\\ed_chaBG20c_00";
constexpr const char* kWaterDrop = ".\\grp\\_NewFx\\WaterDrop00";
constexpr const char* kTalkWindow = ".\\story\\window\\st_win00";

int32_t TestFrameCounter = 0;

uint32_t ReadPressed(uint32_t* held = nullptr) {
  uint32_t pressed = 0;
  ReadAnyMenuInput(held, nullptr, &pressed);
  return pressed;
}

// Overwrites the slots without freeing them; FreePictures has to run first, which the tests do on
// leaving and on restart.
void LoadPictures(const char* first, const char* second = nullptr) {
  DebugScenePictures[0] = LoadTextureFile(0, 0, first);
  DebugScenePictures[1] = second ? LoadTextureFile(0, 0, second) : nullptr;
}

void FreePictures() {
  for (TextureHandle& t : DebugScenePictures) {
    FreeTexture(t);
    t = nullptr;
  }
}

void FullScreen(TextureHandle picture, uint32_t argb, int layer) {
  SubmitSprite(nullptr, picture, 0, 0, 640, 480, 0, 0, 640, 480, argb, 0, layer);
}

float MouseXUnit() {
  int x = 0, y = 0;
  ReadPointer(&x, &y);
  // The pointer may be outside the picture, so the result is limited: x 320 gives 0.5 and x 900
  // gives 1.
  return std::clamp(static_cast<float>(x) / 640.0f, 0.0f, 1.0f);
}

// Starts a test: its init part runs when this returns true.
bool Starting() {
  if (!DebugSceneInit) return false;
  DebugSceneInit = 0;
  TestFrameCounter = 0;
  return true;
}

// The flag is set as well, so the next test chosen starts afresh.
void BackToMenu() {
  DebugSceneSelected = 0;
  DebugSceneInit = 1;
}

}  // namespace

// Asks for the position in back buffer pixels, or on a 640 by 480 picture while there is no back
// buffer.
void ReadPointer(int* x, int* y) {
  int w = 640, h = 480;
  if (BackBufferSurface) {
    w = static_cast<int>(BackBufferSurface->desc().width);
    h = static_cast<int>(BackBufferSurface->desc().height);
  }
  host::GetPointerPosition(DeviceWindow, w, h, x, y);
}

void DrawDebugBackground() {
  SubmitColourRect(nullptr, 0, 0, 640, 480, 0xFF008080u, 0xFF008080u, 0xFF008080u, 0xFF008080u, 0);
}

// Called at the end of a test's frame. C releases and leaves the selection alone, so the same test
// starts again on the next frame; B releases and goes back to the menu. With both pressed, C wins.
void DebugTestExit(uint32_t pressed, void (*release)()) {
  if (pressed & kDebugC) DebugSceneInit = 1;
  if (!(pressed & kDebugB) && !DebugSceneInit) return;
  release();
  if (!DebugSceneInit) BackToMenu();
}

int RunProcTestScene() {
  // Runs once when the scene is entered. The cursor is reset only here, so coming back from a test
  // leaves it on that test's row.
  if (SceneEnterFlag) {
    DebugSceneSelected = 0;
    DebugSceneInit = 1;
    DebugSceneCursor = 0;
    SceneEnterFlag = 0;
  }
  // The selection is tested before the menu runs, so a newly chosen test gets its first call on
  // the next frame.
  if (DebugSceneSelected != 0) {
    RunDebugScene();
    return 0;
  }
  const int32_t r = DrawDebugSceneMenu();
  // Exit leaves the scene with -1 before the id is stored. Otherwise the result is the id just
  // chosen, or 0.
  if (r == kDebugSceneExit) return -1;
  DebugSceneSelected = r;
  return r;
}

void RunDebugScene() {
  for (const DebugSceneRow* row = DebugSceneTable; row->entry; ++row) {
    if (row->id == DebugSceneSelected) {
      row->entry();
      return;
    }
  }
  // An id without a row would leave nothing running, so control goes back to the menu.
  BackToMenu();
}

int32_t DrawDebugSceneMenu() {
  uint8_t direction = 0;
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, &direction, &pressed);
  // Set for the text and put back to 1 after the loop, as the value is global.
  CurrentTextureFilter = 2;
  int x = 0, y = 0;
  for (int i = 0; DebugSceneTable[i].entry; ++i) {
    x += DebugSceneTable[i].xStep;
    y += DebugSceneTable[i].yStep;
    // The row under the cursor is drawn 24 pixels further left.
    DrawSysFontText(16, i == DebugSceneCursor ? x - 24 : x, 0, y, DebugSceneTable[i].name, 255, 255, 2, 24, 0, 0);
  }
  CurrentTextureFilter = 1;
  // Directions are numbered as on a keypad, 2 down and 8 up, and the cursor wraps at both ends. It
  // moves after the rows are drawn, so the new place shows on the next frame.
  if (direction == 2) DebugSceneCursor = DebugSceneCursor + 1 >= kDebugSceneRows ? 0 : DebugSceneCursor + 1;
  if (direction == 8) DebugSceneCursor = DebugSceneCursor - 1 < 0 ? kDebugSceneRows - 1 : DebugSceneCursor - 1;
  int32_t result = 0;
  if (pressed & kDebugA) {
    // Uses the cursor as just moved, so a direction and A in the same frame choose the new row.
    result = DebugSceneTable[DebugSceneCursor].id;
    DebugSceneInit = 1;
  }
  DrawDebugBackground();
  return result;
}

void ExitDebugMenu() {
  DebugSceneSelected = 0;
  DebugSceneInit = 1;
}

void StaffRollTest() {
  if (Starting()) {
    ResetStaffRoll();
    LoadStaffRoll();
  }
  uint32_t held = 0;
  const uint32_t pressed = ReadPressed(&held);
  // Written anew every frame, so fast forward lasts only while D is held and a skip lasts one
  // frame.
  StaffRoll.input = ((held & kDebugD) ? kStaffRollFast : 0u) | ((pressed & kDebugA) ? kStaffRollSkip : 0u);
  StepStaffRoll();
  DrawStaffRoll();
  DrawDebugBackground();
  DebugTestExit(pressed, FreeStaffRoll);
}

void NextStageTest() {
  if (Starting()) {
    RouteRecord r{};
    r.character = NextRandom() % 10;
    r.count = 11;
    r.current = NextRandom() % 11;
    // Fills all 11 stops, so whichever one was picked as current has a stage and an opponent.
    for (int i = 0; i <= 10; ++i) {
      r.entries[i].stage = NextRandom() % 10;
      r.entries[i].opponent = NextRandom() % 10;
    }
    Route = r;
    LoadNextStageScreen();
    NextStageTime = NextStageClock{};
    StopBgm();
    LoadBgm(85);
    PlayBgm();
  }
  const uint32_t pressed = ReadPressed();
  TickNextStageClock();
  DrawNextStageMap();
  DrawDebugBackground();
  // The music keeps playing.
  DebugTestExit(pressed, FreeNextStageScreen);
}

void VsScreenTest() {
  if (Starting()) {
    // Starts from a fresh record, so nothing is left over from an earlier run; only the second
    // entry is then given values of its own.
    VsScreenParams = VsScreenParamsRecord{};
    VsScreenParams.entryCount = 2;
    VsScreenParams.entries[1].character = 1;
    VsScreenParams.entries[1].recordIndex = 1;
    InitVsScreen();
  }
  const uint32_t pressed = ReadPressed();
  TickVsScreen();
  DrawVsScreen();
  // A (not B) hands back; A or a restart frees the screen.
  if (pressed & kDebugC) DebugSceneInit = 1;
  if ((pressed & kDebugA) || DebugSceneInit) {
    FreeVsScreen();
    if (!DebugSceneInit) BackToMenu();
  }
}

void WinResultTest() {
  if (Starting()) {
    LoadWinnerBannerTextures();
    WinnerBannerInfoRecord& w = WinnerBannerInfo;
    w.kind = 16;
    w.winnerChara = NextRandom() % 100;
    w.lifeBonus = NextRandom() % 1000000;
    w.timeBonus = NextRandom() % 1000000;
    w.comboBonus = NextRandom() % 1000000;
    w.perfectBonus = NextRandom() % 1000000;
    // Summed from the parts so that the banner's figures agree.
    w.totalBonus = w.lifeBonus + w.timeBonus + w.comboBonus + w.perfectBonus;
    StartWinnerBanner();
  }
  const uint32_t pressed = ReadPressed();
  UpdateWinnerBanner();
  DrawWinnerBanner();
  DrawDebugBackground();
  // The banner pictures stay loaded: A hands back, C restarts.
  if (pressed & kDebugC) DebugSceneInit = 1;
  else if (pressed & kDebugA) BackToMenu();
}

void FadeTest() {
  if (Starting()) {
    LoadShaderTechniques();
    LoadPictures(kBg03, kBg04);
  }
  const uint32_t pressed = ReadPressed();
  // Time in seconds at 60 frames each. The counter is raised after use, so a fresh start begins at
  // 0.
  DrawFadePass(DebugScenePictures[1], static_cast<float>(TestFrameCounter) / 60.0f, 1);
  FullScreen(DebugScenePictures[0], 0xFFFFFFFFu, 0);
  ++TestFrameCounter;
  DebugTestExit(pressed, FreePictures);
}

void PointBlurTest() {
  if (Starting()) {
    LoadShaderTechniques();
    LoadPictures(kBg03);
  }
  const uint32_t pressed = ReadPressed();
  int mx = 0, my = 0;
  ReadPointer(&mx, &my);
  PointBlurPassParams p{};
  p.width = 640;
  p.height = 480;
  p.centreX = static_cast<float>(mx);
  p.centreY = static_cast<float>(my);
  // Swings between 0.015 and 0.025 once every 300 frames: at frame 75 the sine is 1 and the power
  // 0.025. The remainder keeps the argument small however long the test runs.
  p.power = 0.02f + 0.005f * std::sin(6.2831855f * static_cast<float>(TestFrameCounter % 300) / 300.0f);
  p.value = 1.0f;
  p.layer = 1;
  DrawPointBlurPass(&p);
  FullScreen(DebugScenePictures[0], 0xFFFFFFFFu, 0);
  ++TestFrameCounter;
  DebugTestExit(pressed, FreePictures);
}

void BloomTest() {
  if (Starting()) {
    LoadShaderTechniques();
    LoadPictures(kBg03, kTalkWindow);
  }
  const uint32_t pressed = ReadPressed();
  const float v = MouseXUnit();
  TextureHandle win = DebugScenePictures[1];
  struct Pass {
    int mode, x, y, w, h;
    bool source;
    int sx, sy, sw, sh;
  };
  // The first three passes build a strip across the screen from the window picture: its left 32
  // pixels widened to 64, the next 96 at their own size, and the left 32 again stretched over the
  // remaining 480. The last two cover the whole screen, the final one without a source picture.
  const Pass passes[] = {
      {2, 0, 32, 64, 204, true, 0, 0, 32, 204},    {2, 64, 32, 96, 204, true, 32, 0, 96, 204},
      {2, 160, 32, 480, 204, true, 0, 0, 32, 204}, {3, 0, 0, 640, 480, true, 0, 0, 0, 0},
      {1, 0, 0, 640, 480, false, 0, 0, 0, 0},
  };
  for (const Pass& q : passes) {
    BloomPassParams b{};
    b.mode = q.mode;
    b.x = q.x;
    b.y = q.y;
    b.width = q.w;
    b.height = q.h;
    b.shift = 2.0f;
    b.value = v;
    b.source = q.source ? win : nullptr;
    b.sourceX = q.sx;
    b.sourceY = q.sy;
    b.sourceWidth = q.sw;
    b.sourceHeight = q.sh;
    b.argb = 0xFFFFFFFFu;
    b.layer = 1;
    DrawBloomPass(&b);
  }
  FullScreen(DebugScenePictures[0], 0xFFFFFFFFu, 1);
  DrawDebugBackground();
  DebugTestExit(pressed, FreePictures);
}

void NoiseTest() {
  if (Starting()) {
    LoadShaderTechniques();
    LoadPictures(kBg03);
  }
  const uint32_t pressed = ReadPressed();
  NoisePassParams p{};
  p.width = 320;
  p.height = 480;
  // Drawn anew every frame, so the strength jumps about, while the pointer sets the other value
  // steadily.
  p.power = static_cast<float>(NextRandomUnit()) * 320.0f;
  p.value = MouseXUnit();
  p.layer = 1;
  DrawNoisePass(&p);
  FullScreen(DebugScenePictures[0], 0xFF808080u, 1);
  DrawDebugBackground();
  DebugTestExit(pressed, FreePictures);
}

namespace {

// Particles per mode, indexed like the captions below. Modes 0 and 1 use one particle at the
// pointer, the others scatter theirs.
constexpr int kNormalTestCounts[5] = {1, 1, 10, 100, 256};
constexpr const char* kNormalTestCaptions[5] = {"1)MOUSEPOINT", "2)MOUSEPOINT Particle", "3)Random Particle10",
                                                "4)Random Particle100", "5)Random Particle256"};

float Unit() { return static_cast<float>(NextRandomUnit()); }

// Starts at size 0 and grows by a fixed amount per frame. The 0.2 added to the life keeps it off
// zero, which NormalTestPass would take as an unused particle.
void RespawnNormalParticle(NormalTestParticle* p) {
  p->age = 0.0f;
  p->life = Unit() + 0.2f;
  p->x = static_cast<int32_t>(Unit() * 640.0f);
  p->y = static_cast<int32_t>(Unit() * 480.0f);
  p->size = 0.0f;
  p->growth = Unit() * 20.0f + 0.5f;
  p->angle = Unit() * 360.0f;
}

void FreeNormalParticles() {
  delete[] NormalTestRun.particles;
  NormalTestRun.particles = nullptr;
  // Cleared together with the pointer, so the draw loop has nothing to visit until the next start.
  NormalTestRun.count = 0;
}

}  // namespace

// Fills out with the pass for one particle and moves that particle on by a frame. Returns 0,
// leaving out untouched, when the particle has no life.
int NormalTestPass(int mode, NormalTestParticle* particle, int mouseX, int mouseY, int32_t frameCounter,
                   NormalAnglePassParams* out) {
  NormalTestParticle& p = *particle;
  if (p.life == 0.0f) return 0;
  NormalAnglePassParams& n = *out;
  n.spare = 1.0f;
  n.argb = 0xFFFFFFFFu;
  n.layer = 1;
  // Mode 0 ignores the particle's values and turns a fixed 256-pixel picture at the pointer, one
  // cycle in 600 frames.
  if (mode == 0) {
    n.centreX = mouseX;
    n.centreY = mouseY;
    n.width = n.height = 256;
    n.power = 24.0f;
    n.angle = static_cast<float>(frameCounter % 600) / 600.0f;
    return 1;
  }
  // Computed before the particle ages or respawns, so it belongs to the old life. The strength
  // falls from 24 towards 0: at age 0.25 of 0.5 it is 12.
  n.power = (1.0f - p.age / p.life) * 24.0f;
  p.size += p.growth;
  p.age += 0.016666668f;
  // Position and size are read after this, so on its last frame a particle is already at its new
  // place with size 0.
  if (p.age >= p.life) RespawnNormalParticle(&p);
  n.centreX = mode == 1 ? mouseX : p.x;
  n.centreY = mode == 1 ? mouseY : p.y;
  n.width = n.height = static_cast<int>(p.size);
  n.angle = p.angle;
  return 1;
}

void NormalTest() {
  NormalTestState& s = NormalTestRun;
  // Limited because it indexes the count and caption arrays.
  const int mode = std::clamp(NormalTestMode, 0, 4);
  // Does not use Starting, since this test keeps its own frame counter in its state.
  if (DebugSceneInit) {
    DebugSceneInit = 0;
    LoadShaderTechniques();
    LoadPictures(kWaterDrop, kBg20c);
    s.frameCounter = 0;
    FreeNormalParticles();
    s.particles = new (std::nothrow) NormalTestParticle[kNormalTestCounts[mode]];
    // A failed allocation gives a count of 0, and the test then runs without particles.
    s.count = s.particles ? kNormalTestCounts[mode] : 0;
    for (int i = 0; i < s.count; ++i) RespawnNormalParticle(&s.particles[i]);
  }
  const uint32_t pressed = ReadPressed();
  if (pressed & kDebugA) DebugSceneInit = 2;
  if (pressed & kDebugC) DebugSceneInit = 1;

  int mx = 0, my = 0;
  ReadPointer(&mx, &my);
  for (int i = 0; i < s.count; ++i) {
    NormalAnglePassParams n{};
    if (!NormalTestPass(mode, &s.particles[i], mx, my, s.frameCounter, &n)) continue;
    n.normalMap = DebugScenePictures[0];
    DrawNormalAnglePass(&n);
  }
  FullScreen(DebugScenePictures[1], 0xFFFFFFFFu, 0);
  CurrentTextureFilter = 2;
  DrawSysFontText(14, 4, 1, 420, "A:ModeChange B:Exit", 255, 255, 100, 24, 11, 1);
  DrawSysFontText(14, 4, 1, 440, kNormalTestCaptions[mode], 255, 255, 100, 24, 11, 1);
  DrawSysFontText(14, 5, 1, 441, kNormalTestCaptions[mode], 0, 255, 100, 24, 11, 1);
  CurrentTextureFilter = 1;

  if ((pressed & kDebugB) || DebugSceneInit) {
    FreePictures();
    if (DebugSceneInit == 0) BackToMenu();
    FreeNormalParticles();
    // Wraps from mode 4 to 0. The particles were freed above, so the next start can allocate the
    // number the new mode needs.
    if (DebugSceneInit == 1) NormalTestMode = (mode + 1) % 5;
  }
  ++s.frameCounter;
}
