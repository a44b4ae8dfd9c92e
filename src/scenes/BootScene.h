#pragma once
// The boot and attract sequence: the legal warning (once a run), the logo pictures
// with their fades, the opening movie, then the title; a coin or a player who may
// start cuts the logos or the movie short. Also the splash picture scene and the
// arcade ending scene, which nothing enters.
#include <cstddef>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "scenes/SceneMovie.h"

// 0 warning, 1 and 2 logo sequence, 5 opening movie.
extern int32_t BootStep;
// Advanced at the end of every boot frame; the logos' frame count per picture.
extern int32_t BootFrameCounter;
// The warning, logo or splash picture shown.
extern TextureHandle BootPicture;
// 1 once the warning picture was built; never cleared.
extern int32_t WarningShown;
extern int32_t WarningFrameCounter;
// Index of the next logo picture.
extern int32_t LogoIndex;
// Base paths of the logo pictures; an empty string ends the table.
extern const char* const LogoPictureTable[4];
extern SceneMovie OpeningMovieTargets;

// The warning's lines: position and text.
struct WarningLine {
  int x;
  int y;
  const char* text;
};
constexpr int kWarningLines = 9;
extern const WarningLine WarningLines[kWarningLines];

int RunBootScene();
// 0 running, 1 finished (after 661 frames).
int DrawWarningScreen();
// 0 running, 1 all logos shown, -1 cut short by a coin or start.
int RunLogoSequence();
// 0 playing, 1 ended (or not opened, or a test request or error), 2 cut short.
int PlayOpeningMovie();
// 1 running, -1 finished (the ranking follows).
int RunShowSplash();
// Always 1: loads and starts the human side's ending script and enters the story.
int RunArcadeEndingScene();
void FreeBootPicture();
// 1 when either player has a credit just added or may start a game.
int CoinOrStartThisFrame();

// The black overlay's alpha of logo frame n with hold time h.
int LogoOverlayAlpha(int n, int hold);
// The splash overlay's alpha in a phase at frame n (0 for phase 10).
int SplashOverlayAlpha(int phase, int n);
// The main board identifier of the platform's system record (at most 15
// characters, terminated within the record's 16 bytes); empty without one.
void MainBoardIdText(char* out, size_t capacity);

// Frees the pictures and the movie the boot scene holds (the window closing
// mid-sequence).
void FreeBootSceneResources();
// Puts the boot scene's state back to its values at program start (tests).
void ResetBootState();
