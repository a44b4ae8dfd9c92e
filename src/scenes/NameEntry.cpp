/*
 * Keeps the ranking table's order and runs a three-letter initials entry for each of two players.
 * StartRankingNameEntry scores a finished run and, if it ranks, StartNameEntry fills that player's
 * slot; TickNameEntry then moves the slot from entering through confirmed to done, and
 * CommitNameEntry writes the initials into the loaded bookkeeping record. Drawing only reads the
 * slots, which all these steps share. InitNameEntry must run first, because StartNameEntry accepts
 * only an idle slot.
 */
#include "scenes/NameEntry.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "battle/GameMode.h"
#include "host/trace.h"
#include "scenes/ArcadeProgress.h"

// Slots store positions in this string, so reordering it changes what stored letters mean. The
// assertion below checks the length only; the blank must stay at 39 and '@' at 40 to match the
// constants.
const char NameEntryAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._& @";
static_assert(sizeof NameEntryAlphabet - 1 == kNameEntryLetters, "41 letters");

// Zero-filled slots are inactive but hold state 0, which is kNameEntering, so they refuse an entry
// until InitNameEntry makes them idle.
NameEntrySlot NameEntrySlots[2];
TextureHandle NameEntryTexture = nullptr;

namespace {
constexpr int kConfirmBlinkFrames = 120;
// The extra count fills the two lowest decimal digits of a ranking score, so it must stay below
// 100.
constexpr int kMaxContinues = 99;

// Compared whole and exactly, so each variant with a blank or punctuation needs its own row.
const char* const kBannedInitials[] = {"",    " ",   "  ",  "   ", "AAA", "XXX", "XX ", "XX.",
                                       "XX_", "X X", "X.X", "X_X", "SEX", "DQN", "DOQ"};

bool ValidPlayer(int player) { return player == 0 || player == 1; }
int OneRoundFlag() { return GameMode == GameMode::OneRoundArcade ? 1 : 0; }

// Leaves the cursor on the fourth cell, so callers that then clear the cursor's cell remove the
// end symbol and not a letter.
void SetDefaultInitials(NameEntrySlot& s) {
  s.letters[0] = 'C' - 'A';
  s.letters[1] = 'V' - 'A';
  s.letters[2] = 'O' - 'A';
  s.letters[3] = kNameEntryEnd;
  s.cursor = 3;
}

// Stops at the first empty or end cell and zero-fills the rest, so the result is always
// terminated.
void InitialsOf(const NameEntrySlot& s, char out[4]) {
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    int letter = s.letters[i];
    if (letter < 0 || letter >= kNameEntryLetters || letter == kNameEntryEnd) break;
    out[n++] = NameEntryAlphabet[letter];
  }
  while (n < 4) out[n++] = 0;
}

// Banned initials become the defaults.
void CheckInitials(NameEntrySlot& s) {
  char text[4];
  InitialsOf(s, text);
  if (IsBannedInitials(text)) SetDefaultInitials(s);
}

// The new cell starts with the letter just entered. After the third letter the cursor rests on an
// end symbol at index 3.
void AdvanceNameEntryCursor(NameEntrySlot& s) {
  ++s.cursor;
  if (s.cursor > 2) {
    s.letters[3] = kNameEntryEnd;
    s.cursor = 3;
  } else {
    s.letters[s.cursor] = s.letters[s.cursor - 1];
  }
}

// -> 0 nothing, 1 changed, 2 finish.
int HandleNameEntryInput(uint32_t flags, NameEntrySlot& s, int direction) {
  // With three letters entered, the next tick finishes the entry without a further press.
  if (s.cursor == 3) flags = kNameEntryStart;
  int32_t& letter = s.letters[s.cursor];
  if (flags & 1u) {
    if (letter == kNameEntryEnd) return 2;
    if (letter == kNameEntryBack) {
      if (s.cursor > 0) {
        // Stepping back replaces the previous letter with the back symbol, so pressing again goes
        // back one more cell. At cell 0 the symbol just stays.
        s.letters[s.cursor] = -1;
        --s.cursor;
      }
      s.letters[s.cursor] = kNameEntryBack;
      return 1;
    }
    AdvanceNameEntryCursor(s);
    return 1;
  }
  if (flags & kNameEntryStart) {
    letter = kNameEntryEnd;
    return 2;
  }
  if (direction == 4 || direction == 6) {
    // Left adds 40 modulo 41 and so avoids a negative remainder: from 'A' (0) it reaches 40, the
    // end symbol, and right from 40 returns to 0.
    int step = direction == 4 ? kNameEntryLetters - 1 : 1;
    int from = letter < 0 ? 0 : letter;
    letter = (from + step) % kNameEntryLetters;
    return 1;
  }
  return 0;
}

// With the cursor still on the first cell, the defaults replace whatever is shown. Later, the
// letter under the cursor is kept by stepping past it, unless it is the end symbol.
void FinishNameEntryOnTimeout(NameEntrySlot& s) {
  if (s.cursor == 0) SetDefaultInitials(s);
  if (s.letters[s.cursor] != kNameEntryEnd) {
    if (s.cursor < 3) ++s.cursor;
    CheckInitials(s);
  }
  // Uses the cursor as it stands now, since CheckInitials may have moved it to 3.
  s.letters[s.cursor] = -1;
  s.state = kNameConfirmed;
  s.blink = 0;
}

// ---- drawing

void DrawCell(GlyphCell cell, int x) {
  SubmitSprite(nullptr, SysFonts[0].texture, x, 2, 16, 24, cell.column * 32, cell.row * 32, 32, 32, 0xFFFFFFFFu, 0,
               999);
}

// The buffers limit n to 20 digits.
void DrawNameEntryDigits(int x, int n, uint64_t value, int leadingZeros) {
  GlyphCell cells[20];
  int offsets[20];
  int count = NameEntryDigitCells(value, n, leadingZeros, cells, offsets);
  for (int i = 0; i < count; ++i) DrawCell(cells[i], x + offsets[i]);
}

void DrawNameEntryInitials(const NameEntrySlot& s, int x) {
  if (!NameEntryTexture) return;
  for (int i = 0; i < 4; ++i) {
    if (NameEntryLetterShown(s, i)) DrawCell(NameEntryLetterCell(s.letters[i]), x + 16 * i);
  }
}

void DrawNameEntryLine(const NameEntrySlot& s, int x) {
  if (s.state == kNameIdle) return;
  CurrentTextureFilter = 2;
  // Negative values are clamped first, because the unsigned cast would turn them into huge
  // numbers.
  DrawNameEntryDigits(x, 2, static_cast<uint64_t>(s.place < 0 ? 0 : s.place), 0);
  DrawCell(NameEntrySuffixCell(s.place), x + 24);
  DrawNameEntryDigits(x + 40, 9, static_cast<uint64_t>(s.score < 0 ? 0 : s.score), 1);
  DrawNameEntryInitials(s, x + 136);
  DrawNameEntryDigits(x + 200, 2, static_cast<uint64_t>(s.framesLeft < 0 ? 0 : s.framesLeft / 60), 1);
  CurrentTextureFilter = 1;
}
}  // namespace

int FindRankingPlace(int oneRound, int64_t score) {
  if (oneRound || !LoadedBookkeeping) return kRankingRows;
  const RankingTable& table = LoadedBookkeeping->ranking;
  for (int i = 0; i < kRankingRows; ++i) {
    // Strictly lower, so a tied score ranks below the row already there. The search relies on rows
    // sorted from highest to lowest.
    if (table.rows[i].score < score) return i;
  }
  return kRankingRows;
}

int InsertRankingEntry(int oneRound, const RankingEntry& entry) {
  int place = FindRankingPlace(oneRound, entry.score);
  if (place < kRankingRows && !oneRound) {
    RankingEntry* rows = LoadedBookkeeping->ranking.rows;
    // With ten rows and place 3, six rows (3 to 8) move to 4 to 9; at place 9 nothing moves and
    // the last row is overwritten.
    std::memmove(rows + place + 1, rows + place, sizeof(RankingEntry) * (kRankingRows - 1 - place));
    rows[place] = entry;
  }
  return place;
}

// A battle score of 12345 with 2 continues and 1 challenger entry gives 1234503. The sum is made
// in 64 bits so that it can't overflow before the clamp.
uint64_t ComputeRankingScore(uint32_t battleScore, int32_t continues, int32_t challengerEntries) {
  int64_t extra = static_cast<int64_t>(continues) + challengerEntries;
  if (extra > kMaxContinues) extra = kMaxContinues;
  if (extra < 0) extra = 0;
  return static_cast<uint64_t>(battleScore) * 100u + static_cast<uint64_t>(extra);
}

void InitNameEntry() {
  for (NameEntrySlot& s : NameEntrySlots) {
    s.active = 1;
    s.state = kNameIdle;
  }
  FreeTexture(NameEntryTexture);
  NameEntryTexture = LoadTextureFile(0, 0, ".\\grp\\system\\P07Nam00");
}

void FreeNameEntry() {
  for (NameEntrySlot& s : NameEntrySlots) {
    s.active = 0;
    s.state = kNameIdle;
  }
  FreeTexture(NameEntryTexture);
  // Cleared so that a later InitNameEntry doesn't free the same handle again.
  NameEntryTexture = nullptr;
}

int StartRankingNameEntry(int player) {
  if (!ValidPlayer(player)) return 0;
  SideRunFigures run = GetSideRunFigures(player);
  uint64_t score = ComputeRankingScore(run.battleScore, run.continues, run.challengerEntries);
  int place = FindRankingPlace(OneRoundFlag(), static_cast<int64_t>(score));
  if (place >= kRankingRows) return 0;
  const ArcadeProgress& progress = SideArcadeProgress[player];
  if (progress.storedCharacter < 0) return 0;
  // The slot holds a place counted from 1, while the table search counts from 0.
  StartNameEntry({place + 1, static_cast<int64_t>(score), progress.storedCharacter, progress.storedStyle,
                  progress.storedPalette},
                 player);
  return 1;
}

void StartNameEntry(const NameEntryStart& start, int player) {
  if (!ValidPlayer(player)) return;
  NameEntrySlot& s = NameEntrySlots[player];
  if (s.state != kNameIdle) return;
  s.cursor = 0;
  s.blink = 0;
  s.state = kNameEntering;
  s.place = start.place;
  s.score = start.score;
  s.character = start.character;
  s.style = start.style;
  s.palette = start.palette;
  s.active = 1;
  s.framesLeft = kNameEntryFrames;
  for (int32_t& l : s.letters) l = -1;
  s.letters[0] = 0;
  char line[64];
  std::snprintf(line, sizeof line, "name-entry-start %d %d", player, start.place);
  host::Trace(line);
}

void TickNameEntry(int player, uint32_t flags, int direction) {
  if (!ValidPlayer(player)) return;
  NameEntrySlot& s = NameEntrySlots[player];
  if (!s.active) return;
  if (s.framesLeft > 0) --s.framesLeft;
  // Brings the cursor into range before it indexes the four letters.
  if (s.cursor < 0 || s.cursor > 3) s.cursor = 0;
  if (s.state == kNameEntering) {
    int r = HandleNameEntryInput(flags, s, direction);
    if (r == 1) {
      // Restarting the blink shows the changed letter at once.
      s.blink = 0;
    } else if (r == 2) {
      if (s.cursor == 0) SetDefaultInitials(s);
      CheckInitials(s);
      // Removes the end symbol; after CheckInitials has put in the defaults, the cursor is 3 and
      // all three letters survive.
      s.letters[s.cursor] = -1;
      s.blink = 0;
      s.state = kNameConfirmed;
    } else {
      ++s.blink;
      // Tested only on a tick without a change, so input on the last frame still counts.
      if (s.framesLeft < 1) FinishNameEntryOnTimeout(s);
    }
  } else if (s.state == kNameConfirmed) {
    if (++s.blink >= kConfirmBlinkFrames) s.state = kNameDone;
  }
}

int CommitNameEntry(int player) {
  if (!ValidPlayer(player)) return 0;
  const NameEntrySlot& s = NameEntrySlots[player];
  int oneRound = OneRoundFlag();
  // Searched again because the other player's entry may have changed the table since this one
  // started. The slot's state is neither tested nor changed, so the caller chooses the moment and
  // calls once per entry.
  int place = FindRankingPlace(oneRound, s.score);
  if (place >= kRankingRows) return 0;
  RankingEntry entry{};
  entry.score = s.score;
  InitialsOf(s, entry.initials);
  entry.character = s.character;
  entry.style = s.style;
  entry.palette = s.palette;
  InsertRankingEntry(oneRound, entry);
  char line[64];
  std::snprintf(line, sizeof line, "name-entry-commit %s %d", entry.initials, place + 1);
  host::Trace(line);
  return 1;
}

void GetNameEntryInitials(int player, char out[4]) {
  if (!ValidPlayer(player)) {
    std::memset(out, 0, 4);
    return;
  }
  InitialsOf(NameEntrySlots[player], out);
}

int IsBannedInitials(const char* initials) {
  if (!initials || std::strlen(initials) > 3) return 1;
  for (const char* banned : kBannedInitials) {
    if (std::strcmp(initials, banned) == 0) return 1;
  }
  return 0;
}

int IsNameEntryIdle(int player) {
  if (!ValidPlayer(player)) return 1;
  const NameEntrySlot& s = NameEntrySlots[player];
  return !s.active || s.state == kNameIdle ? 1 : 0;
}

int AreAllNameEntriesIdle() {
  for (const NameEntrySlot& s : NameEntrySlots) {
    if (s.active && s.state != kNameIdle) return 0;
  }
  return 1;
}

void DrawNameEntry(int player) {
  if (!ValidPlayer(player) || !NameEntrySlots[player].active) return;
  DrawNameEntryLine(NameEntrySlots[player], player == 0 ? 40 : 370);
}

GlyphCell NameEntryLetterCell(int letter) {
  // Both symbols lie inside the alphabet's range, so they must be picked out before the general
  // lookup. 'A' is code 65 - 32 = 33, giving column 1, row 2.
  if (letter == kNameEntryEnd) return {4, 6};
  if (letter == kNameEntryBack) return {5, 6};
  if (letter < 0 || letter >= kNameEntryLetters) return {0, 0};
  int code = static_cast<unsigned char>(NameEntryAlphabet[letter]) - 32;
  return {code % 16, code / 16};
}

int NameEntryLetterShown(const NameEntrySlot& s, int index) {
  int n = 0;
  // Even blink periods are visible: while entering, counts 0 to 19 show the cursor letter and 20
  // to 39 hide it.
  if (s.state == kNameEntering && index == s.cursor) n = s.blink / 20;
  else if (s.state == kNameConfirmed) n = s.blink / 8;
  return n % 2 == 0 ? 1 : 0;
}

GlyphCell NameEntrySuffixCell(int place) {
  if (place >= 1 && place <= 3) return {place - 1, 6};
  return {3, 6};
}

// The divisor starts at 10 to the power n - 1. Value 7 with n = 2 and no leading zeros writes one
// cell at offset 10, so numbers stay right-aligned; value 0 then writes none.
int NameEntryDigitCells(uint64_t value, int n, int leadingZeros, GlyphCell cells[], int offsets[]) {
  int count = 0;
  bool started = leadingZeros != 0;
  uint64_t divisor = 1;
  for (int k = 1; k < n; ++k) divisor *= 10;
  for (int k = 0; k < n; ++k, divisor /= 10) {
    int digit = static_cast<int>(value / divisor % 10);
    if (!started && digit == 0) continue;
    started = true;
    cells[count] = {digit, 1};
    offsets[count] = 10 * k;
    ++count;
  }
  return count;
}
