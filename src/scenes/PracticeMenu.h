#pragma once
// The practice menu over the paused practice battle: two pages of rows (system and
// enemy settings) with their help texts, the command-list view, the hidden view and
// four ways out (resume, restart the position, character select, title).
#include <cstdint>

struct DynArray;
struct WordTextureInfo;
struct TrainingMenuItem;
struct TrainingMenu;

enum TrainingMenuAction : int32_t {
  kTrainingNoAction = 0,
  kTrainingDummyRecording = 10,
  kTrainingCommandList = 11,
  kTrainingViewScreen = 12,
  kTrainingDefault = 13,
  kTrainingContinue = 14,
  kTrainingRestart = 15,
  kTrainingCharacterSelect = 16,
  kTrainingExit = 17,
};
enum TrainingMenuState : int32_t {
  kTrainingOpening = 0,
  kTrainingActive,
  kTrainingClosing,
  kTrainingClosed,
  kTrainingCommandListView,
  kTrainingPageSlide,
  kTrainingHidden,
};
enum TrainingMenuResult : int32_t {
  kTrainingNoResult = 0,
  kTrainingResume = 1,
  kTrainingRestartResult = 2,
  kTrainingCharaSelectResult = 3,
  kTrainingTitleResult = 4,
};

using TrainingRowOp = int (*)(TrainingMenuItem* item);

struct TrainingMenuRow {
  int32_t index;  // -1 ends the page
  int32_t action;
  int32_t xStep;
  int32_t height;
  char caption[32];
  TrainingRowOp draw;
  TrainingRowOp change;  // null: choosing the row does nothing
  char key[16];
  int32_t setting;  // the TrainingSettings position the row edits, -1 none
};
// The two pages, then null.
extern const TrainingMenuRow* const TrainingMenuPages[3];

struct TrainingStateRecord {
  int32_t entered;
  int32_t state;
  int32_t frames;
};

constexpr int kTrainingListSlots = 100;

struct TrainingMenuItem {
  TrainingMenu* menu;
  TrainingStateRecord state;
  uint8_t direction;
  uint32_t pressed;
  int32_t framesSelected;
  int32_t framesAlive;
  int32_t selected;
  float highlight;
  float slide;
  int32_t slideDirection;  // 0 sliding in, -1 sliding out
  int32_t reset;
  TrainingMenuRow row;  // x step and height hold the accumulated offsets
};

struct TrainingMenu {
  TrainingStateRecord state;
  int32_t pageStep;
  int32_t activeList;
  TrainingMenuItem* lists[2][kTrainingListSlots];
  uint8_t direction;
  uint32_t pressed;
  int32_t result;
  int32_t originX, originY;
  int32_t cursor;
  int32_t rowCount;
  int32_t framesSinceBuilt;
  int32_t pageIndex;
  float slide;
  int32_t dim;
  int32_t fadeDirection;
  float fade;
  int32_t visible;
  const TrainingMenuRow* const* pages;
  int32_t pauseValue;
  int32_t frames;
};

struct TrainingCaption {
  char* key;
  char* text;
};

extern TrainingMenu* CurrentTrainingMenu;
extern uint8_t TrainingMenuRequest;
extern int32_t TrainingMenuOpen;
extern int32_t SavedTrainingCursor;
extern int32_t SavedTrainingPage;
extern int32_t CommandListSide;
extern int32_t CommandListScroll;
extern DynArray* TrainingCaptions;
extern WordTextureInfo* TrainingGlyphInfo;
extern DynArray* TrainingGlyphPages;
// Makes the menu object; tests may replace it to see the out-of-memory path.
extern TrainingMenu* (*NewTrainingMenu)();

int RunTrainingMenu();
int ToggleTrainingPause();
// 1 while running, 0 on button D (back), -1 on start (close).
int RunTrainingCommandList(int side);

// Reads the help texts and refreshes the glyph cache; 0 when the cache had to be
// written and could not be (the old files stay).
int LoadTrainingCaptions();
void FreeTrainingCaptions();
const char* FindTrainingCaption(const char* key);

int BuildTrainingMenuPage(TrainingMenu* menu, int page);
void TickTrainingMenu(TrainingMenu* menu);
void DrawTrainingMenu(TrainingMenu* menu);
void DeleteTrainingMenu(TrainingMenu* menu);
// The value caption of a setting (its position 0-16), or null.
const char* TrainingValueCaption(int setting, int value);
// The text a row shows beside its caption ("--------" while guarded).
const char* TrainingRowValueText(const TrainingMenuItem* item, char* buffer, int size);
