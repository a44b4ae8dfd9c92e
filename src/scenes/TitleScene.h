#pragma once
// The title screen: the title movie with the game's logo, the credit prompt, the
// reset of everything a previous game left, START on the mode menu's first row, the
// idle timeout into the attract demo, and the hidden input sequence that unlocks the
// hidden characters.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "scenes/SceneMovie.h"

// 254 first frame after entry, 0 mode menu, 65535 fading out to the chosen result;
// 100, 255 and 10000 are modes nothing enters.
extern int32_t TitleMode;
extern int32_t TitleIdleFrames;
extern int32_t TitleFadeFrames;
extern int32_t TitleChosenResult;

struct MenuRow {
  int32_t x;  // first row: the table's position; later rows: the step from the row before
  int32_t y;
  int32_t type;
  const char* label;  // null ends the table
};
extern const MenuRow MainMenuTable[];
extern const MenuRow MainMenuTableNoArcade[];
extern const MenuRow VersusMenuTable[];
extern const MenuRow SuddenDeathMenuTable[];
extern const MenuRow* ModeMenuTable;
extern int32_t ModeMenuCursor;

// 2 tag battle, 3 team battle.
extern int32_t BattleKind;
extern int32_t SuddenDeath;

// 0 waiting, 1 a step matched (waiting for release), 255 unlock animation, -1 unlocked.
extern int32_t TitleSecretState;
extern int32_t TitleSecretIndex;
extern int32_t TitleSecretLatch;

extern SceneMovie TitleMovie;
extern TextureHandle TitleLogos[2];

// -> 1 while running; 240-255 ask the scene manager for the next scene.
int RunTitleScene();
// -> 1 nothing chosen, 253 idle timeout, 240/250/251/252/255 a choice.
int RunModeMenu();
int CheckTitleSecret();
// Index of the first row of the type; 0 for none or no table.
int FindMenuRow(const MenuRow* table, int type);
// Discards the menu input of all four players; TitleMode = 0 -> 1.
int StartModeMenu();
// The win screen's dim: 0xB4000000 over the screen on layer 1022 -> 0.
int DrawScreenDim();
// The action of a row type on START by player j -> its result, or -1 for none.
int RunModeMenuRow(int type, int player);

// Frees the movie and the logos the title holds (the window closing on the title).
void FreeTitleSceneResources();
// Puts the title's state back to its values at program start (tests).
void ResetTitleState();
