#pragma once
// The character select screen: each human side picks a character on the grid, a
// style and a colour under the select timer; in VS CPU and practice the same pad
// then picks the other side. When every side is ready the stage list opens or the
// screen fades to white, writes the match set-up, the arcade runs and the play
// counts, and hands over to the next scene.
#include <cstdint>

// Per pad: what the cursors read this frame.
struct PadSelectInput {
  int32_t lock;       // -1 not locked; counts down twice a frame
  uint8_t direction;  // numpad digit, 0 none
  uint32_t confirm;   // bit 0: one of buttons 0-5 pressed; bit 1: back (never produced)
};
extern PadSelectInput PadSelectInputs[2];

constexpr int kGridColumns = 9;
constexpr int kGridRows = 7;
constexpr int kGridCells = kGridColumns * kGridRows;
constexpr int kGridEmpty = -1;
constexpr int kGridRandom = 99;

struct SelectGridCell {
  int32_t index;
  int32_t revealOrder;
  int32_t character;  // -1 empty, 99 RANDOM
  int32_t x, y;
  float flash;        // 1 at entry, 0 once revealed
};
extern SelectGridCell SelectGrid[kGridCells];
// The two grid tables (hidden characters on, off).
extern const int8_t SelectGridTables[2][kGridCells];
// The table chosen by the HiddenChara setting.
const int8_t* ActiveSelectGridTable();
// Fills the cells' places, reveal orders and characters from the active table.
void FillSelectGrid();

enum CharaSelectStates : int32_t {
  kSelectChoosing = 0,
  kSelectStageList = 1,
  kSelectTableMenu = 2,
  kSelectFadeOut = 3,
};
enum SelectCursorStates : int32_t {
  kCursorCharacter = 0,
  kCursorStyle = 1,
  kCursorColour = 2,
  kCursorHandover = 4,
  kCursorReady = 5,
};
constexpr int32_t kArcadeComputerPad = -10000;

extern int32_t CharaSelectState;
// Seconds left; -1 no limit.
extern float SelectTimer;
extern int32_t CharaSelectFrameCount;
extern float CharaSelectFadeLevel;
extern int32_t TableMenuResult;

// The scene function -> 1.
int CharaSelectFrame();
void CharaSelectInit();
void SetupSelectCursors(int keep);
// 1 busy, 254 all ready without the stage list, 255 open the stage list, -1 to the title.
int UpdateSelectCursors();
// 255 confirmed, -1 backed out, 0 otherwise.
int UpdateStyleChoice(int side, int direction, uint32_t confirm);
int UpdateColourChoice(int direction, int side, uint32_t confirm);
int IsColourFree(int colour, int side);
int FindFreeColour(int colour, int side);
int PickRandomColour(int side);
int PickRandomCharacter();
// 1 while fading, -1 when complete.
int FadeOutCharaSelect();
void CommitCharaSelect();
// The pad summaries of one frame (step 1 of the frame).
void ReadPadSelectInputs();
// The stage-limit and versus-limit captions of the settings.
void DrawLimitCaptions();
// Frees everything the screen loaded: the loader thread, the slots and the layers.
void ReleaseCharaSelect();
