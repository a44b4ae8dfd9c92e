#pragma once
// The options screen (scene 12): seventeen rows of the game settings, two volume
// bars, the music row, Default and Exit, beside the play totals. Changes stay in
// memory; nothing here writes the backup memory. Ids 17 and 18 open the ranking
// view, though no row carries them.
#include <cstdint>

struct OptionItem {
  int32_t id;
  const char* label;  // null ends the table
  int32_t dx;
  int32_t dy;
};
constexpr int kOptionRows = 17;
// Header {48, 88}: the first row's position; then the rows in screen order.
extern const OptionItem OptionItems[kOptionRows + 1];
constexpr int kOptionX = 48;
constexpr int kOptionY = 88;

extern int32_t OptionCursor;        // row 0..16
extern int32_t OptionFrames;        // frames since the list last started sliding in
extern int32_t OptionSubState;      // 0 list, 10000 ranking view
extern int32_t OptionSceneFrames;
extern int32_t OptionMusicRestart;  // 1: restart the options music next frame
extern int32_t OptionRankingStart;  // 1: the ranking view runs its first frame next
extern int32_t OptionRankingKind;   // the id (17 or 18) that opened it
extern int32_t BgmTestNumber;       // the music number of the BGM row

constexpr int kOptionMusic = 86;
constexpr int kOptionTestSoundSlot = 400;
constexpr int kOptionCursorSound = 152;

// One frame of scene 12 -> 1.
int RunOptionsScene();
// One frame of the list -> 0 stay, -1 leave, 10000 open the ranking view.
int RunOptionMenu();
// One frame of the ranking view -> 0 stay, -1 done.
int RunOptionRankingView();
void DrawOptionVolumeBar(int alpha, int x, int y, int volume);
void FreeOptionExtraPictures();

// The selected id's change by +1 or -1 (sound 152 except for ids 22-24).
void ChangeOptionValue(int id, int step);
// Default's values, then the check and the volumes.
void ApplyOptionDefaults();
// The value text of a row's id; empty for rows without one or a value without a label.
void FormatOptionValue(int id, char* out, int size);
// "%0ud %02uh %02um %02us" of a time in seconds.
void FormatPlayTime(uint32_t seconds, char* out, int size);
// Row i's slide-in at a frame count: label offset to the right and alpha.
struct OptionRowSlide {
  int dx;
  int alpha;
};
OptionRowSlide SlideOptionRow(int row, int frames);
// Volume step -> bar width in pixels.
int OptionVolumeBarWidth(int volume);
