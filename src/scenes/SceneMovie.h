#pragma once
// The scenes' full-screen movie: the one movie object recreated for the device
// window and opened, the movie's pictures copied into a system-memory texture and
// from there into a render target of the movie's size that is drawn over the
// screen. The opening movie, the title movie and the VS screen use it.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct SceneMovie {
  TextureHandle target = nullptr;  // render target, drawn
  TextureHandle frame = nullptr;   // system memory, the movie copies into it
  int width = 0;
  int height = 0;
};

// The movie sound's volume: -10000 while AttractSoundMode is 1 and the DemoSound
// setting is 0 (or no settings are loaded), else the BgmVolume setting converted
// as ApplySoundVolumes converts it.
int SceneMovieVolume();

// Recreates the movie object, opens `path` (with its sound when withAudio is 1),
// posts its events to the window when a notify message is configured, creates both
// textures, clears the loop flag, sets the opened and playing flags, starts it and
// sets its volume -> 1. 0 when the movie does not open: the textures stay null.
int OpenSceneMovie(SceneMovie* movie, const char* path, int withAudio);

// Copies a new movie picture into the render target and draws the target over the
// whole screen (white, the movie's size as source) on `layer` with the linear
// filter for that draw only. Nothing without a target.
void DrawSceneMovie(SceneMovie* movie, int layer);

// Frees both textures (the movie object stays).
void FreeSceneMovieTextures(SceneMovie* movie);
// Frees both textures and destroys the movie object.
void CloseSceneMovie(SceneMovie* movie);
