#pragma once
// The ranking table's place search and insertion, the score of a finished run, and
// the name entry: three initials a player enters on a line at the top of the
// screen while the game goes on.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "arcade/RankingTable.h"

// The letters in entry order; the blank is the back symbol, '@' the end symbol.
extern const char NameEntryAlphabet[];
constexpr int kNameEntryLetters = 41;
constexpr int kNameEntryBack = 39;
constexpr int kNameEntryEnd = 40;
constexpr int kNameEntryFrames = 3600;
// The flag TickNameEntry takes for a start press.
constexpr uint32_t kNameEntryStart = 0x10000000u;

// Slot states.
constexpr int32_t kNameEntering = 0;
constexpr int32_t kNameConfirmed = 1;
constexpr int32_t kNameDone = 2;
constexpr int32_t kNameIdle = 3;

struct NameEntrySlot {
  uint8_t active;
  int32_t letters[4];  // alphabet indexes, -1 empty
  int32_t framesLeft;
  int32_t blink;
  int32_t cursor;      // 0-3
  int32_t place;       // 1-10
  int64_t score;
  int32_t state;
  int32_t character;
  int32_t style;
  int32_t palette;
};

// What a started entry takes.
struct NameEntryStart {
  int32_t place;
  int64_t score;
  int32_t character;
  int32_t style;
  int32_t palette;
};

extern NameEntrySlot NameEntrySlots[2];
extern TextureHandle NameEntryTexture;

// The place (0-9) a score reaches in the loaded table, 10 when not ranked (the
// one-round flag set, no bookkeeping record, or below every row).
int FindRankingPlace(int oneRound, int64_t score);
// Inserts the entry at its place (rows below move down, the last drops out) -> the place.
int InsertRankingEntry(int oneRound, const RankingEntry& entry);
// Battle score x 100 plus continues and challenger entries together, at most 99.
uint64_t ComputeRankingScore(uint32_t battleScore, int32_t continues, int32_t challengerEntries);

// With the common data: both slots active and idle, the name-entry picture loaded.
void InitNameEntry();
// Both slots inactive and idle, the picture freed.
void FreeNameEntry();

// At the end of a player's run -> 1 when an entry was started (or the slot was
// busy), 0 when the run is not ranked.
int StartRankingNameEntry(int player);
// Starts the player's entry when the slot is idle.
void StartNameEntry(const NameEntryStart& start, int player);
// One frame: flags bit 0 button A, bits 1-3 buttons B-D, kNameEntryStart start;
// `direction` the menu direction event (numpad digit, 0 none).
void TickNameEntry(int player, uint32_t flags, int direction);
// Stores the done entry in the table -> 1 when stored.
int CommitNameEntry(int player);
// The entered initials: up to three letters, zero-terminated.
void GetNameEntryInitials(int player, char out[4]);
int IsBannedInitials(const char* initials);
// 1 when the player's slot is inactive or idle.
int IsNameEntryIdle(int player);
// 1 when no active slot is busy.
int AreAllNameEntriesIdle();
// The player's line (player 1 at x 40, player 2 at x 370) while the slot is active.
void DrawNameEntry(int player);

// The line's cells, for drawing and tests: (column, row) of the system font's
// 32 x 32 texel cells.
struct GlyphCell {
  int column;
  int row;
};
GlyphCell NameEntryLetterCell(int letter);
GlyphCell NameEntrySuffixCell(int place);
// 1 when letter `index` is drawn this frame: the cursor letter blinks every 20
// frames while entering, every letter every 8 frames once confirmed.
int NameEntryLetterShown(const NameEntrySlot& slot, int index);
// The cells and x offsets of the n lowest decimal digits of a value (most
// significant first, 10 pixels apart); without leading zeros the digits before the
// first non-zero one are left out. -> the number of digits written.
int NameEntryDigitCells(uint64_t value, int n, int leadingZeros, GlyphCell cells[], int offsets[]);
