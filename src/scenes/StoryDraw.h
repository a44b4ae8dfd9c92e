#pragma once
// Story scene drawing and effects: the talk band, portraits with name plates and face
// animation, the typed message with its ruby and page cursor, the stage and ending
// backgrounds, the camera move, zoom and quakes the battle view applies, and the timed
// colour, window and picture fades, cross-fades, screen shake and music fade.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "app/BitmapFont.h"

struct StorySceneState {
  uint32_t overlayColour;  // drawn full-screen while its alpha is not 0
  int32_t windowAlpha;     // effect 50000
  int32_t bandAlpha;       // effect 50001
  int32_t windowsShown;
  int32_t shakeX, shakeY;
  // Camera move from 47552 world units below back to the camera's place.
  int32_t cameraOffset;
  float cameraFrames;
  float cameraProgress;  // degrees 0 to 90
  // Zoom-out from 1 to 0.839895.
  float zoomFrames;
  float zoomAngle;  // degrees 90 down to 0
  // Quake: 0 off, 1 rising, 2 dying down; the vertical shake of YS shares the sign flag.
  int32_t quakeState;
  float quakeAngle;
  int32_t quakeAxis;
  int32_t quakeStrength;
  int32_t quakePeriod;
  int32_t quakeValue;
  int32_t quakeCounter;
  int32_t quakeSign;
  int32_t verticalShakeOn;
  int32_t verticalShakeCounter;
  int32_t verticalShakeStrength;
  // Backgrounds: the toggles are 0 or 1, 3 or more before the first cross-fade.
  int32_t backgroundToggle;
  TextureHandle backgrounds[2];
  TextureHandle capture;  // GF's 640 x 480 render target
  int32_t endingToggle;
  TextureHandle endingBackgrounds[2];
  float endingBrightness;
  int32_t savedBgmVolume;  // effect 60000
};
extern StorySceneState StoryScene;

// The scene values to their start (pictures freed).
void ResetStoryScene();
void FreeStoryScenePictures();

// Starts StoryEffect.id with its P values set beforehand.
void StartStoryEffect();
// One frame of the running effect.
void RunStoryEffect();
// One frame of the scene -> 0.
int DrawStoryScene();
// The message at the script cursor, up to its backslash, rendered into a 1024 x 512
// texture (glyph rows from y 0, ruby rows from y 256); null when it cannot be made.
TextureHandle RenderStoryText(const BitmapFont* mainFont, const BitmapFont* rubyFont);
void DrawStoryWindowBand();
void DrawStoryFadeBand();
// "%d %d": the first value chooses .\Grp\Ending\ed_bg\ed_chaBG picture.
void LoadEndingBackground(const char* text);
// The quake, zoom and camera steps alone (DrawStoryScene steps 5 to 7), with the
// step of this frame (1, or 128 while fast is held).
void StepStoryCamera(float step);
