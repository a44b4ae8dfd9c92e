/*
 * Runs a ten-second continue countdown and the game over sequence that follows when it reaches
 * zero. One frame counter gives the clock, from which the tick derives the time left and moves the
 * state from opening to counting to game over; drawing only reads these values and can be
 * repeated. Inputs are stored in the shared fields before a tick, which clears the restart request
 * at its end. The pictures are kept apart from this state, so a reset neither loads nor frees
 * them.
 */
#include "scenes/ContinueScreen.h"

#include <algorithm>
#include <cstdio>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/AppUtil.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/TextureFiles.h"
#include "arcade/Credits.h"
#include "battle/GameMode.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/OverlayPictures.h"
#include "scenes/RampProgress.h"

int32_t ContinueFrames = 0;
float ContinueClock = 0.0f;
int32_t ContinueState = 0;
int32_t ContinueRemaining = 1000;
int32_t ContinueSkip = 0;
// Last frame at which the countdown still read 1000; a restart goes back to it instead of
// replaying the opening second.
int32_t ContinueSavedFrames = 0;
int32_t ContinueInput = 0;
// Must be set before each tick that should see it, as TickContinueScreen clears it at the end.
int32_t ContinueRestart = 0;
int32_t ContinueAccepted = 0;
int32_t ContinuePanelVisible = 1;
int32_t ContinueMusicPending = 1;
float GameOverStart = 0.0f;
float GameOverClock = 0.0f;

namespace {

struct ContinuePictures {
  TextureHandle count;
  TextureHandle crack[6];
  TextureHandle line;
  TextureHandle logo;
  TextureHandle noise;
  TextureHandle brk[10];
  TextureHandle blood;
  TextureHandle overLogo;
  TextureHandle overLine;
};
ContinuePictures Pics{};

TextureHandle Load(const char* format, int number = -1) { return LoadOverlayPicture(format, number); }
void Free(TextureHandle* t) { FreeOverlayPicture(t); }

void StartMusic(int number) {
  StopBgm();
  LoadBgm(number);
  PlayBgm();
}

// The credit loop's countdown follows the screen's, one frame behind, so that it
// ends on the frame after the screen reads zero.
int CountdownFrames(int remaining) { return remaining * 60 / 100 + 1; }

}  // namespace

void FreeContinueScreen() {
  Free(&Pics.count);
  for (TextureHandle& t : Pics.crack) Free(&t);
  Free(&Pics.line);
  Free(&Pics.logo);
  Free(&Pics.noise);
  for (TextureHandle& t : Pics.brk) Free(&t);
  Free(&Pics.blood);
  Free(&Pics.overLogo);
  Free(&Pics.overLine);
}

// Frees first, so a repeated call does not lose the handles already held.
void LoadContinueScreen() {
  FreeContinueScreen();
  Pics.count = Load(".\\grp\\continue_OS\\continue_count00");
  for (int i = 0; i < 6; ++i) Pics.crack[i] = Load(".\\grp\\continue_OS\\continue_crack%02d_0", i);
  Pics.line = Load(".\\grp\\continue_OS\\continue_line00");
  Pics.logo = Load(".\\grp\\continue_OS\\continue_logo00");
  Pics.noise = Load(".\\grp\\continue_OS\\continue_noise00");
  for (int i = 0; i < 10; ++i) Pics.brk[i] = Load(".\\grp\\continue_OS\\break\\continue_break%02d_0", i);
  Pics.blood = Load(".\\grp\\gameover_OS\\gameover_blood00");
  Pics.overLogo = Load(".\\grp\\gameover_OS\\gameover_logo00");
  Pics.overLine = Load(".\\grp\\gameover_OS\\gameover_Line00");
}

void ResetContinueScreen() {
  ContinueFrames = 0;
  ContinueClock = 0.0f;
  ContinueState = 0;
  ContinueRemaining = 1000;
  ContinueSkip = 0;
  ContinueSavedFrames = 0;
  ContinueInput = 0;
  ContinueAccepted = 0;
  ContinuePanelVisible = 1;
  ContinueMusicPending = 1;
  GameOverStart = 0.0f;
  GameOverClock = 0.0f;
}

// Goes straight to game over. State 0 is passed over, so the continue music is not started, and
// the picture appears once the next tick has set GameOverClock.
void StartGameOverScreen() {
  ResetContinueScreen();
  ContinuePanelVisible = 0;
  ContinueState = 2;
}

void TickContinueScreen() {
  // The clock is the one computed by the tick before. Before it reaches one second the time left
  // keeps its reset value.
  if (ContinueClock >= 1.0f) {
    float c = RampProgress(ContinueClock - 1.0f, 0.1333333f, 10.0f, 1);
    // Skipped time is taken off the clock's value, so each button press shortens the count for
    // good until a restart clears it.
    int v = static_cast<int>(c * 1000.0f) - ContinueSkip;
    if (v < 0) v = 0;
    if (v == 1000) ContinueSavedFrames = ContinueFrames;
    ContinueRemaining = v < 1000 ? v : 1000;
  }
  int side = HumanSide & 1;
  switch (ContinueState) {
    case 0:
      if (ContinueMusicPending) {
        StartMusic(kContinueMusic);
        ContinueMusicPending = 0;
      }
      // Leaves the panel one second to slide in before the count can be acted on.
      if (ContinueClock >= 1.0f) ContinueState = 1;
      break;
    case 1:
      // Tested before the input, so a credit added while time is left rewinds the count even if
      // START is pressed in the same frame. At zero it is too late and the branch below ends the
      // count.
      if (ContinueRestart && ContinueRemaining > 0) {
        ContinueFrames = ContinueSavedFrames;
        ContinueSkip = 0;
        HoldContinueCountdown(side, kContinueFrames);
      } else if (!ContinueAccepted) {
        // The credit loop counts with the screen, so the continue price applies.
        HoldContinueCountdown(side, CountdownFrames(ContinueRemaining));
        // Input is ignored for the first 0.3 seconds of the count.
        if (ContinueRemaining < 970) {
          if (ContinueRemaining == 0) {
            // Checked ahead of START, so a press on the frame that reads zero does not buy a
            // continue.
            ContinueState = 2;
          } else if (ContinueInput & kContinueStartInput) {
            // When the credit is not paid, the count simply goes on. Once accepted, this branch is
            // no longer entered and zero does not lead to game over.
            if (PayCredit(side)) {
              ContinueAccepted = 1;
              HoldContinueCountdown(side, 0);
            }
          } else if ((ContinueInput & kContinueButtonInput) && ContinueRemaining < 800) {
            // Drops to just below the current whole second: 650 loses 50 + 1 and reads 599. Only
            // possible below 800, so the first two seconds cannot be skipped.
            ContinueSkip += ContinueRemaining % 100 + 1;
          }
        }
      }
      break;
    case 2:
      GameOverStart = ContinueClock;
      ContinuePanelVisible = 0;
      ContinueState = 3;
      // Just above zero, because DrawContinueScreen takes a positive value as the sign to draw.
      // State 3 adds the same offset.
      GameOverClock = 0.001f;
      StartMusic(kGameOverMusic);
      RequestSound(kGameOverSound);
      // The next credit update runs the countdown's end.
      if (PlayerCredits[side].continueFrames != 0) HoldContinueCountdown(side, 1);
      break;
    case 3:
      GameOverClock = ContinueClock - GameOverStart + 0.001f;
      break;
    default:
      break;
  }
  ContinueFrames += 1;
  ContinueRestart = 0;
  ContinueClock = static_cast<float>(ContinueFrames) / 60.0f;
}

namespace {

void Sprite(TextureHandle t, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb, uint32_t plan,
            int layer) {
  if (t) SubmitSprite(nullptr, t, x, y, w, h, sx, sy, sw, sh, argb, plan, layer);
}

void Rect(uint32_t argb, int layer) { SubmitColourRect(nullptr, 0, 0, 640, 480, argb, argb, argb, argb, layer); }

// Expects 0 to 255; higher bits would be shifted out, so 256 would give alpha 0.
uint32_t Alpha(float a) { return static_cast<uint32_t>(a) << 24; }
// Copies the level into red, green and blue: 128 gives 0x808080. A level above 255 would spill
// into the next channel.
uint32_t Grey(int level) { return static_cast<uint32_t>(level) * 0x010101u; }

void DrawPanel(float p) {
  float b = RampProgress(p, 0.0f, 1.0f, 1);
  DrawMonoPass(TextureHandle{}, 0xFF000000u | Grey(static_cast<int>(b * 127.0f + 128.0f)), b);
  float slide = RampProgress(p, 0.5f, 0.5f, 1);
  Sprite(Pics.line, static_cast<int>(slide * -512.0f), 210, 512, 8, 0, 0, 512, 8, 0xFFFFFFFFu, 0, 805);
  // The height lies between 32 and 128 and half of it is taken off y, so the logo opens evenly
  // about y 176.
  int g = static_cast<int>(RampProgress(p, 1.0f, 0.1333333f, 0) * 96.0f + 32.0f);
  Sprite(Pics.logo, static_cast<int>(128.0f - slide * 1024.0f), 176 - g / 2, 512, g, 0, 0, 512, 128, 0xFFFFFFFFu, 0,
         805);
}

void DrawCount() {
  int r = ContinueRemaining;
  // Seconds counted so far, taken from the time left and not from the clock, so skipping with a
  // button also moves the cracks, flashes and darkening forward.
  float e = (1000 - r) / 100.0f;
  float flash = RampProgress(e, 9.75f, 0.25f, 0) * 255.0f;
  if (flash > 0.0f) Rect(Alpha(flash) | 0xFFFFFFu, 806);
  float lastCrack = RampProgress(e, 9.5f, 0.5f, 0) * 255.0f;
  if (lastCrack > 0.0f) Sprite(Pics.crack[5], 0, 0, 640, 480, 0, 0, 640, 480, Alpha(lastCrack) | 0xFFFFFFu, 0, 801);
  static const float kBursts[] = {1.0f, 3.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
  int shake = 0;
  for (float start : kBursts) {
    int a = static_cast<int>(RampProgress(e, start, 0.2666667f, 1) * 255.0f);
    // 0 and 255 are the two ends of the ramp; in between, the burst is running. The strongest one
    // also sets the shake.
    if (a <= 0 || a >= 255) continue;
    if (a > shake) shake = a;
    for (int band = 0; band < 15 && Pics.noise; ++band) {
      // Each of the 15 bands picks its own source row in every frame, which makes the noise
      // flicker.
      SubmitSprite(nullptr, Pics.noise, 0, band * 32, 640, 32, 0, NextRandom() % 480, 512, 32, Alpha(a) | 0xFFFFFFu,
                   0, 803);
    }
  }
  int whole = static_cast<int>(e);
  if (whole >= 5) {
    int y = shake / 16;
    // Odd strengths move the picture up and even ones down, by at most 15 pixels: 201 gives -12.
    if (shake & 1) y = -y;
    // Seconds 5 to 9 use cracks 0 to 4, and the minimum keeps the reading of 10 on the last
    // picture.
    Sprite(Pics.crack[std::min(whole - 5, 5)], 0, y, 640, 480, 0, 0, 640, 480, 0xFFFFFFFFu, 0, 801);
  }
  Rect(Alpha(std::clamp(e / 6.0f, 0.0f, 1.0f) * 255.0f), 801);

  uint32_t plan = Grey(static_cast<int>(RampProgress(ContinueClock - 1.0f, 0.0f, 0.5f, 1) * 255.0f));
  // The time left as seconds and hundredths: 734 splits into 0, 7, 3, 4 and reads 07.34.
  int d0 = r / 1000, d1 = (r % 1000) / 100, d2 = (r % 100) / 10, d3 = r % 10;
  Sprite(Pics.count, 380, 216, 64, 80, (d0 % 8) * 64, (d0 / 8) * 80, 64, 80, 0xFFFFFFFFu, plan, 805);
  Sprite(Pics.count, 428, 216, 64, 80, (d1 % 8) * 64, (d1 / 8) * 80, 64, 80, 0xFFFFFFFFu, plan, 805);
  Sprite(Pics.count, 476, 216, 64, 80, 128, 80, 64, 80, 0xFFFFFFFFu, plan, 805);
  Sprite(Pics.count, 500, 234, 48, 64, (d2 % 8) * 48, 160, 48, 64, 0xFFFFFFFFu, plan, 805);
  Sprite(Pics.count, 534, 234, 48, 64, (d3 % 8) * 48, 160, 48, 64, 0xFFFFFFFFu, plan, 805);
}

void DrawGameOver(float g) {
  Rect(0xFF000000u, 800);
  uint32_t plan = Grey(static_cast<int>(RampProgress(g, 0.0f, 0.5f, 1) * 255.0f));
  float scale = Ease(1, RampProgress(g, 0.0f, 0.25f, 0)) * 0.2f + 0.8f;
  int w = static_cast<int>(scale * 640.0f), h = static_cast<int>(scale * 128.0f);
  int y = (480 - h) / 2;
  Sprite(Pics.overLogo, (640 - w) / 2, y, w, h, 0, 0, 640, 128, 0xFFFFFFFFu, plan, 804);
  int bw = static_cast<int>((Ease(1, RampProgress(g, 0.0f, 1.5f, 0)) * 0.4f + 0.6f) * 640.0f);
  Sprite(Pics.blood, (640 - bw) / 2, y, bw, h, 0, 0, 512, 128, 0xFFFFFFFFu, plan, 804);
  int lw = static_cast<int>(Ease(1, RampProgress(g, 0.0f, 0.5f, 0)) * 640.0f);
  Sprite(Pics.overLine, (640 - lw) / 2, 280, lw, 8, 0, 0, 512, 8, 0xFFFFFFFFu, plan, 804);
  int frame = static_cast<int>(g * 20.0f);
  // Ten pictures at 20 per second, so the break lasts half a second and is then left out.
  if (frame >= 0 && frame < 10) SubmitAdditive(Pics.brk[frame], 0, 0, 640, 480, 320, 240, 0xFFFFFFFFu, 805);
}

}  // namespace

void DrawContinueScreen() {
  float p = ContinueClock;
  if (p > 0.0f && ContinuePanelVisible) DrawPanel(p);
  if (ContinueClock - 1.0f > 0.0f && ContinuePanelVisible) DrawCount();
  // The tick hides the panel in the same step that makes GameOverClock positive, so the two
  // screens do not overlap.
  if (GameOverClock > 0.0f) DrawGameOver(GameOverClock);
}
