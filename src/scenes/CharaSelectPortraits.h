#pragma once
// The character select screen's two portrait slots: each side's large portrait,
// name plates and animated preview figure. The loader thread (CharaSelectLoader.h)
// fills a slot the main thread has handed over; the main thread animates and draws
// the slots it shows.
#include <atomic>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/Kvt6Files.h"

struct CharaListEntry;

// A side's colour grid: the fan of the 36 colours.
struct ColourGridState {
  int32_t counter;
  float level;          // 0-1
  int32_t popOutFrames;
  int32_t randomMarker;
  float transition;     // t
  int32_t slots[36][2];  // {previous slot, current slot}
};

struct PreviewCursor {
  int32_t pattern;
  int32_t frame;
  int32_t timer;
  int32_t graphic;
};

struct PreviewSet {
  int32_t side;
  uint8_t* palettes;      // the whole ".pal" file, or null
  int32_t paletteCount;   // palettes the file holds (bounded by its size)
  CharacterDataSet data;
};

constexpr int32_t kPreviewReady = 255;
constexpr int32_t kPreviewColourChanged = 1;
constexpr int32_t kPreviewCharacterChanged = 2;
constexpr int32_t kPreviewFirstCharacter = 0x10000;  // nothing was shown before

struct PreviewBlock {
  int32_t running;  // 0 stopped; counts frames while running
  int32_t changeFlags;
  int32_t shownColour;
  int32_t shownCharacter;
  int32_t ready;    // 255 when both sets are loaded
  int32_t framesSinceChange;
  int32_t frameCounter;
  PreviewCursor cursors[2];
  PreviewSet sets[2];
};

// Who owns a slot is decided by `shown`, `loadState` and `character`: the loader
// takes a slot that is not shown and idle, the main thread touches its resources
// only while it is shown. Stores are release, loads acquire, so what one side made
// is complete when the other sees the hand-over.
struct PortraitSlot {
  int32_t cell;
  std::atomic<int32_t> character;  // 99 RANDOM, -1 none
  std::atomic<int32_t> shown;      // 1 main thread, 0 handed to the loader
  int32_t portraitsLoaded;
  std::atomic<int32_t> loadState;  // 0 idle, 1 loading, 2 finished
  int32_t loadCount;
  float slide;
  float shadow;
  float flash;
  ColourGridState colourGrid;
  PreviewBlock preview;
  TextureHandle portrait;
  TextureHandle swatches;
};

constexpr int kPortraitSlotCount = 2;
constexpr int kPortraitRandom = 99;
// The two slots while the screen runs (null otherwise).
extern PortraitSlot* PortraitSlots;
// The name-plate sheets of each side: csel_name00 and csel_name01.
extern TextureHandle NamePlateSheets[2][2];

// Plate index of a character number, -1 when it has none (or is outside 0-100).
int GetNamePlateIndex(int character);
// 1 when the entry names preview file k (0 File1, 1 File2): the name is set and
// does not start with "0" or "1".
int HasPreviewFile(const CharaListEntry* entry, int k);
// The preview project and palette paths of a file stem; 0 when they do not fit.
int FormatPreviewProjectPath(char* out, int capacity, const char* stem);
int FormatPreviewPalettePath(char* out, int capacity, const char* stem);

// Clears the slot of a side: nothing to show, owned by the main thread.
void InitPortraitSlot(PortraitSlot* slot, int side);
// Per frame on the main thread: follows the cursors and hands slots over.
void UpdatePortraitSlots();
void DrawPortraitPanels();

int SetPreviewTarget(int character, PreviewBlock* block, int colour);
void SetPreviewAnimation(int set, PreviewBlock* block, int pattern, int frame, int force);
void StepPreviewAnimations(PreviewBlock* block);
void DrawSelectPreview(int x, PreviewBlock* block, int side);
void ApplyPreviewPalettes(PortraitSlot* slot);
void FreePreviewSets(PortraitSlot* slot, int keepPortraits);
