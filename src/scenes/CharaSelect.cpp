/*
 * Runs the character select screen one frame at a time: pad records become a direction and a
 * confirm bit, these drive two cursors through character, style and colour, and the finished picks
 * go to the player set-ups and arcade progress. CharaSelectFrame is the entry; it initialises when
 * SceneEnterFlag is set, reads input, runs the handler for CharaSelectState, then ticks and draws
 * the layers. Cursors, style disks and colour grids are shared globals, so an update shows in the
 * same frame's drawing. One pad may drive both cursors in turn, and a lock after a confirm keeps
 * one press from counting twice.
 */
#include "scenes/CharaSelect.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Files.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "arcade/ArcadeLink.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/CharaSelectLoader.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/SelectCursor.h"
#include "scenes/StageSelect.h"
#include "scenes/StyleRules.h"

PadSelectInput PadSelectInputs[2] = {};
SelectGridCell SelectGrid[kGridCells] = {};
int32_t CharaSelectState = kSelectChoosing;
// The expiry test in UpdateSelectCursors is an exact comparison with 0, so a countdown has to stop
// on 0 itself. A negative value disables both that test and the 8-second top-up.
float SelectTimer = -1.0f;
int32_t CharaSelectFrameCount = 0;
float CharaSelectFadeLevel = 0.0f;
int32_t TableMenuResult = 0;

// Rows 5 and 6 are empty; the tables differ in row 4 only.
const int8_t SelectGridTables[2][kGridCells] = {
    {-1, -1, 22, 7,  -1, 15, 28, -1, -1,  //
     -1, 8,  2,  0,  30, 11, 9,  31, -1,  //
     -1, 4,  3,  1,  99, 12, 13, 14, -1,  //
     -1, 29, 17, 18, 33, 23, 10, 25, -1,  //
     -1, -1, 35, 5,  20, 6,  34, -1, -1,  //
     -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
     -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, 22, 7,  -1, 15, 28, -1, -1,  //
     -1, 8,  2,  0,  30, 11, 9,  31, -1,  //
     -1, 4,  3,  1,  99, 12, 13, 14, -1,  //
     -1, 29, 17, 18, 33, 23, 10, 25, -1,  //
     -1, -1, -1, 5,  20, 6,  -1, -1, -1,  //
     -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
     -1, -1, -1, -1, -1, -1, -1, -1, -1},
};

namespace {

constexpr int kSoundConfirm = 151;
constexpr int kSoundMove = 152;
constexpr int kSelectBgm = 99;
constexpr int kLockFrames = 30;
constexpr uint32_t kConfirm = 1u << 0;
constexpr uint32_t kBack = 1u << 1;
constexpr uint32_t kSelectButtons = 0x3Fu;  // buttons 0-5
constexpr int kCaptionLayer = 900;
constexpr int kFadeLayer = 512;

// Falls back to the defaults while no settings are loaded, so callers can use the reference
// without a null check.
const GameSettings& Settings() { return LoadedSettings ? *LoadedSettings : DefaultGameSettings; }

// The cast to unsigned comes before the remainder, so a negative random value still gives 0 to n -
// 1; n must not be 0.
int RandomMod(int n) { return static_cast<int>(static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(n)); }

// Searches the filled SelectGrid, not the table, so FillSelectGrid has to run first. A character
// that is absent from the active grid gives -1, which UpdateSelectCursors and DrawIconGrid both
// test for.
int FirstCellOf(int character) {
  for (const SelectGridCell& c : SelectGrid) {
    if (c.character == character) return c.index;
  }
  return -1;
}

// One move on the grid, repeated until it lands on a non-empty cell; at most one
// wrap, so an empty row or column leaves the cursor where it was.
int MoveOnGrid(int cell, int direction) {
  int row = cell / kGridColumns, column = cell % kGridColumns;
  // Only the row or the column changes, so a move stays on its line and skips holes. Going up from
  // cell 2 passes the empty rows 6 and 5 and lands on cell 38 (character 35) in the first table,
  // but on cell 29 (character 17) in the second, where row 4 is empty there.
  for (int step = 0; step < kGridCells; ++step) {
    switch (direction) {
      case 2: row = (row + 1) % kGridRows; break;
      case 8: row = (row + kGridRows - 1) % kGridRows; break;
      case 6: column = (column + 1) % kGridColumns; break;
      case 4: column = (column + kGridColumns - 1) % kGridColumns; break;
      default: return cell;
    }
    int next = row * kGridColumns + column;
    if (next == cell) return cell;
    if (SelectGrid[next].character != kGridEmpty) return next;
  }
  return cell;
}

bool StartPressedOnPad(int pad) {
  return pad >= 0 && pad < kPadPlayers && (PadRecords[pad].pressed & (1u << kPadStart)) != 0;
}

// The preview animations of a confirmed character: pattern 1 or 2 each, from frame 0.
void PlayConfirmAnimations(int side) {
  if (!PortraitSlots) return;
  PortraitSlot& slot = PortraitSlots[side];
  // The acquire load comes before any read of the slot's preview, so data published before the
  // flag was set is visible here. A slot that is not shown yet simply gets no animation.
  if (!slot.shown.load(std::memory_order_acquire)) return;
  for (int k = 0; k < 2; ++k) {
    int pattern = 1 + RandomMod(2);
    const Kvt6Data* data = slot.preview.sets[k].data.data;
    if (!data) continue;
    // Pattern 2 may be missing from a character's data; pattern 1 is then played instead.
    if (!GetKvt6Frame(data, pattern, 0)) pattern = 1;
    SetPreviewAnimation(k, &slot.preview, pattern, 0, 1);
  }
}

// Only raises a flag; the next UpdateStyleChoice call rebuilds the disk from the cursor's
// character and style.
void ResetStyleDisk(int side) { StyleDisks[side].refresh = 1; }

// Puts a side back to its defaults and frees its colour for the other side. SetupSelectCursors
// afterwards overwrites the link and works out the cell from shownCharacter, so the zeros given to
// them here do not last.
void FreshCursor(int s) {
  SelectCursor& c = SelectCursors[s];
  PlayerSetup& p = PlayerSetups[s];
  c.link = 0;
  c.cell = 0;
  c.style = 0;
  c.colour = 0;
  c.keep = 0;
  c.shownCharacter = s == 0 ? 0 : 11;
  c.state = kCursorCharacter;
  c.pad = s;
  c.refresh = 1;
  p.colourLocked = 0;
  p.palette = 0;
  p.style = -1;
}

// Tells whether two different characters may not share a colour; the order of the two does not
// matter. The first group clashes on every colour, the second on colour 0 only: 6 and 35 clash on
// colour 0 but may both wear colour 1.
bool ClashingPair(int a, int b, int colour) {
  auto is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
  if (is(4, 5) || is(4, 6) || is(14, 34) || is(14, 35) || is(34, 35)) return true;
  return colour == 0 && (is(4, 35) || is(6, 35) || is(20, 34));
}

// The run of a side goes on (its arcade progress is kept) in this commit.
bool RunContinues(int side, bool computer) {
  if (computer) return true;
  return SideArcadeProgress[side].storedCharacter == SelectCursors[side].shownCharacter;
}

void DrawLimitCaption(const char* text, int y) {
  // Counts 12 pixels per character to centre the text on x = 320: "EVENT MODE" has 10 characters,
  // so it is 120 wide and starts at 260.
  int width = 12 * static_cast<int>(std::strlen(text));
  DrawSysFontText(14, 320 - width / 2, 1, y, text, 128, 255, kCaptionLayer - 256, 24, 11, 2);
}

void LoadLayers() {
  LoadCselBackground(0);
  LoadStreaks();
  LoadChains();
  LoadFloorEffects();
  LoadIconGrid();
  LoadStyleDisks();
}

}  // namespace

// Reads the setting on each call, so the grid filled at entry and a later random pick agree only
// while the setting stays the same.
const int8_t* ActiveSelectGridTable() { return SelectGridTables[Settings().HiddenChara != 0 ? 0 : 1]; }

void FillSelectGrid() {
  const int8_t* table = ActiveSelectGridTable();
  for (int i = 0; i < kGridCells; ++i) {
    int c = i % kGridColumns, r = i / kGridColumns;
    SelectGridCell& cell = SelectGrid[i];
    cell.index = i;
    // Orders the reveal as a snake: even rows run left to right, odd rows right to left, and each
    // row starts one later. Row 1 column 8 gets 0 + 1 = 1, row 1 column 1 gets 7 + 1 = 8; the
    // highest order is 14, in the last row.
    cell.revealOrder = (r % 2 == 0 ? c : 8 - c) + r;
    cell.character = table[i];
    cell.x = 136 + 40 * c;
    cell.y = 38 + 45 * r;
    cell.flash = 1.0f;
  }
}

void ReadPadSelectInputs() {
  for (int p = 0; p < 2; ++p) {
    PadSelectInput& in = PadSelectInputs[p];
    uint8_t direction = 0;
    uint32_t pressed = 0;
    ReadMenuInput(&InputRecords[p], &direction, &pressed, nullptr, 0);
    in.direction = direction & kDirectionDigit;
    in.confirm = 0;
    if (in.lock >= 0) {
      in.direction = 0;
      in.confirm = 0;
      --in.lock;
    }
    if (pressed & kSelectButtons) in.confirm |= kConfirm;
    // Checked again because the line above may have added a press during the lock. Both checks
    // count down, so a lock of 30 blocks buttons for 15 frames; the 16th starts at 0, still drops
    // the direction, but lets a press through.
    if (in.lock >= 0) {
      in.direction = 0;
      in.confirm = 0;
      --in.lock;
    }
  }
}

// Prepares both cursors. With keep 1 the picks stay, except that a two-player entry gives the side
// other than HumanSide a fresh cursor; otherwise both start fresh and take over the stored pick,
// if there is one. GameMode, TwoPlayerEntry and HumanSide must already hold their new values.
void SetupSelectCursors(int keep) {
  for (int s = 0; s < 2; ++s) {
    SelectCursor& c = SelectCursors[s];
    PlayerSetup& p = PlayerSetups[s];
    ArcadeProgress& progress = SideArcadeProgress[s];
    if (progress.storedCharacter == -1) {
      ClearStoryBattleTable(&progress);
      progress.battleCount = 0;
    }
    p.charaFilter = Settings().CharaFilter != 0 ? 1 : 0;
    if (keep == 1) {
      if (TwoPlayerEntry != 0 && s != HumanSide) FreshCursor(s);
      if (TwoPlayerEntry != 0) p.colourLocked = 0;
    } else {
      FreshCursor(s);
      // The side already playing holds on to its character when a challenger enters: its colour is
      // locked from the start, and the keep value blocks grid moves and skips the colour step,
      // leaving only the style to choose.
      if (TwoPlayerEntry != 0 && !IsEventMode() && s == HumanSide) {
        p.colourLocked = 1;
        c.keep = TwoPlayerEntry;
      }
      if (progress.storedCharacter != -1) {
        c.shownCharacter = progress.storedCharacter;
        c.colour = progress.storedPalette;
        c.style = progress.storedStyle;
      }
    }
    c.link = -1;
    p.controller = 0;
    SelectInputEnabled[s] = 1;
    if (s != HumanSide) {
      // A pad of -1 marks a side that waits for the other pad to be handed over, as in VS CPU and
      // practice. The arcade value is different on purpose: the handover passes it by, and the
      // ready check counts it as done.
      switch (GameMode) {
        case GameMode::Arcade:
          c.pad = kArcadeComputerPad;
          p.controller = 1;
          SelectInputEnabled[s] = 0;
          break;
        case GameMode::VsCpu:
          c.pad = -1;
          p.controller = 1;
          SelectInputEnabled[s] = 0;
          break;
        case GameMode::Practice:
          c.pad = -1;
          SelectInputEnabled[s] = 0;
          break;
        default: break;
      }
    }
    // Comes last because the stored pick above may have replaced shownCharacter.
    c.cell = FirstCellOf(c.shownCharacter);
  }
}

// Moves each cursor one step at most: character, style, colour, handover, ready. A cursor takes
// input only once the grid is revealed and it has pad 0 or 1.
int UpdateSelectCursors() {
  // Finds the earliest choosing step among the driven cursors, before any of them moves. On
  // timeout only cursors at that step are confirmed, so with one side on character and the other
  // on colour, the first catches up before the second is forced.
  int lowest = 6;
  for (const SelectCursor& c : SelectCursors) {
    if (c.pad >= 0 && c.state >= 0 && c.state <= 2 && c.state < lowest) lowest = c.state;
  }
  bool shortenTimer = false;
  int result = 1;
  for (int s = 0; s < 2; ++s) {
    SelectCursor& c = SelectCursors[s];
    PlayerSetup& setup = PlayerSetups[s];
    if (c.cell < 0 || c.cell >= kGridCells) continue;
    if (c.refresh) {
      c.shownCharacter = SelectGrid[c.cell].character;
      c.refresh = 0;
    }
    int p = c.pad;
    if (!GridVisible || p < 0 || p > 1) continue;
    PadSelectInput& in = PadSelectInputs[p];
    if (SelectTimer == 0.0f && c.state == lowest) in.confirm |= kConfirm;
    switch (c.state) {
      case kCursorCharacter: {
        if (c.keep) in.direction = 0;
        else setup.colourLocked = 0;
        if (!StartPressedOnPad(p)) {
          int next = MoveOnGrid(c.cell, in.direction);
          if (next != c.cell) {
            c.cell = next;
            c.shownCharacter = SelectGrid[next].character;
            RequestSound(kSoundMove);
          }
        }
        if (in.confirm & kConfirm) {
          if (!c.keep) RequestSound(kSoundConfirm);
          in.lock = kLockFrames;
          // The cell stays on RANDOM; only shownCharacter takes the drawn character, and the
          // style, colour and commit steps read that.
          if (c.shownCharacter == kGridRandom) c.shownCharacter = PickRandomCharacter();
          c.state = kCursorStyle;
          ResetStyleDisk(s);
          if (!c.keep && PortraitSlots) PortraitSlots[s].flash = 1.0f;
          PlayConfirmAnimations(s);
          shortenTimer = true;
        } else if (in.confirm & kBack) {
          if (c.link >= 0) {
            SelectCursor& owner = SelectCursors[c.link];
            owner.state = kCursorCharacter;
            c.pad = -1;
            c.link = -1;
          } else {
            result = -1;
          }
        }
        break;
      }
      case kCursorStyle: {
        int r = UpdateStyleChoice(s, in.direction, in.confirm);
        if (r == 255) {
          in.lock = kLockFrames;
          c.state = c.keep ? kCursorHandover : kCursorColour;
          shortenTimer = true;
        } else if (r == -1) {
          c.state = kCursorCharacter;
        }
        break;
      }
      case kCursorColour: {
        int r = UpdateColourChoice(in.direction, s, in.confirm);
        if (r == 255) {
          in.lock = kLockFrames;
          c.state = kCursorHandover;
          setup.colourLocked = 1;
        } else if (r == -1) {
          c.state = kCursorCharacter;
        }
        break;
      }
      case kCursorHandover: {
        // Entered one frame after the last confirm, while the lock still blanks the pad, so the
        // confirming press cannot also pick for the other side. The first side whose pad is -1
        // gets this pad; if there is none, the cursor just becomes ready.
        setup.colourLocked = 1;
        c.state = kCursorReady;
        for (int o = 0; o < 2; ++o) {
          if (o == s || SelectCursors[o].pad != -1) continue;
          SelectCursor& other = SelectCursors[o];
          other.pad = p;
          other.state = kCursorCharacter;
          other.link = s;
          // The slot takes the cursor's character as new.
          if (PortraitSlots && PortraitSlots[o].shown.load(std::memory_order_acquire))
            PortraitSlots[o].preview.shownCharacter = -1;
          break;
        }
        break;
      }
      case kCursorReady: {
        if (!(in.confirm & kBack)) break;
        bool drivesOther = false;
        for (int o = 0; o < 2; ++o) drivesOther = drivesOther || (o != s && SelectCursors[o].pad == p);
        if (!drivesOther) {
          c.state = kCursorCharacter;
          setup.colourLocked = 0;
        }
        break;
      }
      default: break;
    }
  }
  // Raises a nearly spent timer to 8 seconds after a character or style is confirmed; a larger
  // value is left alone, and so is a negative one, which means no limit.
  if (shortenTimer && SelectTimer >= 0.0f && SelectTimer < 8.0f) SelectTimer = 8.0f;
  bool ready = true;
  for (const SelectCursor& c : SelectCursors) ready = ready && (c.state == kCursorReady || c.pad == kArcadeComputerPad);
  if (ready && result != -1) {
    for (PlayerCreditState& credit : PlayerCredits) credit.creditMode = 1;
    result = (GameMode == GameMode::Arcade || TwoPlayerEntry != 0) ? 254 : 255;
  }
  // Outside test mode, the arcade link's test switch or error flag overrides any result, even a
  // finished selection, and sends the screen to the title.
  if (!TestMode && Arcade && (Arcade->testMode || Arcade->errorFlag)) return -1;
  return result;
}

// Keeps position, style and angle of one disk in step, 60 degrees to a position. A direction is
// applied before the confirm bit, so both in the same frame move first and then choose the new
// style.
int UpdateStyleChoice(int side, int direction, uint32_t confirm) {
  StyleDiskState& disk = StyleDisks[side];
  SelectCursor& c = SelectCursors[side];
  auto available = [&](int position) { return IsStyleAvailable(SelectStyles[position], side) != 0; };
  if (disk.refresh) {
    disk.state = kDiskChoosing;
    // Written before the first availability test, because that test is given only the style and
    // the side.
    PlayerSetups[side].character = c.shownCharacter;
    int at = -1;
    for (int k = 0; k < 5; ++k) {
      if (SelectStyles[k] == c.style) at = k;
    }
    if (at >= 0 && available(at)) {
      disk.position = at;
    } else {
      // The cursor's style is not available here, so the search goes on from the disk's last
      // position and gives up after five tries.
      for (int k = 0; k < 5 && !available(disk.position); ++k) disk.position = (disk.position + 1) % 5;
    }
    disk.angle = 60.0f * static_cast<float>(disk.position);
    disk.turnOffset = 0.0f;
    c.style = SelectStyles[disk.position];
    disk.refresh = 0;
  }
  int step = (direction == 6 || direction == 2) ? 1 : (direction == 4 || direction == 8) ? -1 : 0;
  if (step != 0) {
    int position = disk.position, moved = 0;
    // Skips unavailable styles and counts the positions passed. From position 1 with 2
    // unavailable, a step right ends on 3 with moved = 2 and the angle goes from 60 to 180;
    // wrapping from 4 to 0 goes on to 300 rather than turning back.
    for (int k = 0; k < 5; ++k) {
      position = (position + step + 5) % 5;
      ++moved;
      if (available(position)) break;
    }
    if (available(position) && position != disk.position) {
      RequestSound(kSoundMove);
      disk.position = position;
      c.style = SelectStyles[position];
      disk.angle += 60.0f * static_cast<float>(step * moved);
      disk.turnOffset = static_cast<float>(step);
    }
  }
  if (confirm & kConfirm) {
    disk.state = kDiskChosen;
    RequestSound(kSoundConfirm);
    return 255;
  }
  if (confirm & kBack) return -1;
  return 0;
}

int UpdateColourChoice(int direction, int side, uint32_t confirm) {
  SelectCursor& c = SelectCursors[side];
  ColourGridState* grid = PortraitSlots ? &PortraitSlots[side].colourGrid : nullptr;
  // The second side's grid is drawn mirrored, so left and right are swapped to match what the
  // player sees.
  if (side == 1 && direction == 4) direction = 6;
  else if (side == 1 && direction == 6) direction = 4;
  // Colours are numbered down the columns, six to a column: colour 14 is column 2, row 2.
  int column = c.colour / 6, row = c.colour % 6;
  int colour = c.colour;
  bool marker = grid && grid->randomMarker;
  if (marker) {
    if (direction == 2 || direction == 8) {
      colour = column * 6 + (direction == 2 ? 0 : 5);
      grid->randomMarker = 0;
      RequestSound(kSoundMove);
    }
  } else if (direction == 2 || direction == 8) {
    int next = row + (direction == 2 ? 1 : -1);
    // Leaving a column at either end selects the random bar and leaves the colour unchanged. From
    // the bar, down enters the same column at row 0 and up at row 5.
    if (next < 0 || next > 5) {
      if (grid) grid->randomMarker = 1;
    } else {
      colour = column * 6 + next;
    }
  } else if (direction == 4 || direction == 6) {
    // Adding 30 modulo 36 is one column back without going negative: 2 becomes 32, and to the
    // right 33 becomes 3.
    colour = (colour + (direction == 6 ? 6 : 30)) % 36;
  }
  if (colour != c.colour) {
    c.colour = colour;
    // Leaving the random bar has already played the move sound, even when it returns to the same
    // colour, so it is not played twice.
    if (!marker) RequestSound(kSoundMove);
    if (grid) {
      SetColourGridTarget(colour, grid);
      grid->transition = 1.0f;
    }
  }
  if (confirm & kConfirm) {
    int chosen;
    if (grid && grid->randomMarker) {
      chosen = FindFreeColour(FindFreeColour(RandomMod(36), side), side);
      grid->randomMarker = 0;
    } else {
      chosen = FindFreeColour(c.colour, side);
    }
    // The colour asked for was taken or drawn at random, so the grid has to be lined up again with
    // the one really given.
    if (chosen != c.colour) {
      c.colour = chosen;
      ResetColourGrid(side);
    }
    RequestSound(kSoundConfirm);
    return 255;
  }
  if (confirm & kBack) return -1;
  return 0;
}

// A colour is refused only if the other side has locked the same one and the characters are equal
// or clash. With 4 locked on colour 7, character 5 may not take 7 but 11 may.
int IsColourFree(int colour, int side) {
  for (int o = 0; o < 2; ++o) {
    if (o == side || !PlayerSetups[o].colourLocked || SelectCursors[o].colour != colour) continue;
    int a = SelectCursors[side & 1].shownCharacter, b = SelectCursors[o].shownCharacter;
    if (a == b || ClashingPair(a, b, colour)) return 0;
  }
  return 1;
}

// Keeps the wanted colour if it can. For side 0 or 1 only the other side's single locked colour
// can be refused, so the search ends on 0, or on 1 when 0 is the refused one.
int FindFreeColour(int colour, int side) {
  if (colour >= 0 && colour < 36 && IsColourFree(colour, side)) return colour;
  for (int c = 0; c < 36; ++c) {
    if (IsColourFree(c, side)) return c;
  }
  return 0;
}

int PickRandomColour(int side) { return FindFreeColour(RandomMod(36), side); }

// Draws evenly from the active table without the empty and RANDOM cells: 29 characters with the
// hidden ones, 27 without.
int PickRandomCharacter() {
  const int8_t* table = ActiveSelectGridTable();
  int chars[kGridCells];
  int count = 0;
  for (int i = 0; i < kGridCells; ++i) {
    if (table[i] != kGridEmpty && table[i] != kGridRandom) chars[count++] = table[i];
  }
  if (count == 0) return 0;
  return chars[RandomMod(count)];
}

int FadeOutCharaSelect() {
  // Cleared so that the commit after a fade takes its default route; only the battle-table menu
  // commits with a choice set.
  TableMenuResult = 0;
  CharaSelectFadeLevel += 1.0f / 30.0f;
  if (CharaSelectFadeLevel >= 1.0f) CharaSelectFadeLevel = 1.0f;
  uint32_t a = static_cast<uint32_t>(CharaSelectFadeLevel * 255.0f) << 24 | 0xFFFFFFu;
  SubmitColourRect(nullptr, 0, 0, 640, 480, a, a, a, a, kFadeLayer);
  return CharaSelectFadeLevel >= 1.0f ? -1 : 1;
}

void CommitCharaSelect() {
  for (int s = 0; s < 2; ++s) {
    const SelectCursor& c = SelectCursors[s];
    PlayerSetup& p = PlayerSetups[s];
    p.character = c.shownCharacter;
    p.playerIndex = s;
    p.palette = c.colour;
    p.style = c.style < 0 ? 0 : c.style;
    p.sizePercent = 100;
  }
  bool arcade = GameMode == GameMode::Arcade;
  bool versusChallenge = GameMode == GameMode::VsPlayer && TwoPlayerEntry != 0;
  for (int s = 0; s < 2; ++s) {
    bool computer = arcade && s != HumanSide;
    // Decided before storedCharacter is overwritten below, since RunContinues compares the new
    // pick with the old one. Changing character therefore ends the run, unless the battle-table
    // menu made a choice.
    bool keepRun = (arcade || versusChallenge) && RunContinues(s, computer);
    ArcadeProgress& progress = SideArcadeProgress[s];
    if (!keepRun && TableMenuResult == 0) ResetSideProgress(s);
    // The computer's side is stored as -1, so the next set-up clears its battle table and does not
    // bring back its character.
    progress.storedCharacter = computer ? -1 : SelectCursors[s].shownCharacter;
    progress.storedPalette = SelectCursors[s].colour;
    progress.storedStyle = PlayerSetups[s].style;
    if (TwoPlayerEntry != 0) ++SideRecords[s].challengeCount;
  }
  // Set first as the default; the arcade choices below may replace it.
  ChangeScene(SceneId::VsLoading);
  if (arcade) {
    // The battle-table menu's choice: the opening, the ending (a missing text leaves
    // the scene as it is), or the route map at the chosen battle.
    switch (TableMenuResult) {
      case 1: StartStoryOpening(); break;
      case 2: StartStoryEnding(); break;
      case 3: ChangeScene(SceneId::NextStage); break;
      default:
        if (SideArcadeProgress[HumanSide & 1].stageIndex == 0) StartStoryOpening();
        else ChangeScene(SceneId::NextStage);
        break;
    }
  }
  SceneEnterFlag = 1;
  for (int s = 0; s < 2; ++s) {
    // In a one-player game only the human side's character is counted as chosen.
    if (s != HumanSide && TwoPlayerEntry == 0) continue;
    if (CharaPlayCounts* counts = GetCharaPlayCounts(PlayerSetups[s].character)) ++counts->chosen;
  }
  if (LoadedBookkeeping && BackupLibraryUp()) WriteBookkeeping();
}

void DrawLimitCaptions() {
  const GameSettings& s = Settings();
  int vsY = 454;
  char text[32];
  if (s.StageLimit != 0) {
    std::snprintf(text, sizeof text, "%d STAGE LIMIT", 5);
    DrawLimitCaption(text, 454);
    vsY = 436;
  }
  // Indexed by VsModeType, with only 2 to 5 in use: type 3 gives "VS 5WIN LIMIT".
  static const int kWins[6] = {0, 0, 3, 5, 8, 10};
  if (s.VsModeType == 1) {
    DrawLimitCaption("EVENT MODE", vsY);
  } else if (s.VsModeType >= 2 && s.VsModeType <= 5) {
    std::snprintf(text, sizeof text, "VS %dWIN LIMIT", kWins[s.VsModeType]);
    DrawLimitCaption(text, vsY);
  }
}

// The loader is stopped before the layer pictures are freed. CharaSelectFrame calls this after its
// last draw call.
void ReleaseCharaSelect() {
  StopCharaSelectLoader();
  FreeStyleDisks();
  FreeCselBackground();
  FreeStreaks();
  FreeChains();
  FreeFloorEffects();
  FreeIconGrid();
}

void CharaSelectInit() {
  StartCharaSelectLoader();
  // The layers come before the grid and cursors: loading resets the disks and flashes,
  // FillSelectGrid then sets the cells, and SetupSelectCursors needs those cells to find its
  // characters.
  LoadLayers();
  GridVisible = 0;
  FillSelectGrid();
  // The lock must start at -1, because 0 still counts as locked for one pass.
  for (PadSelectInput& in : PadSelectInputs) in = PadSelectInput{-1, 0, 0};
  SetupSelectCursors(0);
  bool timed = GameMode == GameMode::Arcade || (GameMode == GameMode::VsPlayer && TwoPlayerEntry != 0);
  SelectTimer = timed ? 20.0f : -1.0f;
  CharaSelectFrameCount = 0;
  CselBackground.timerAlpha = 0.0f;
  CharaSelectFadeLevel = 0.0f;
  TableMenuResult = 0;
  CharaSelectState = kSelectChoosing;
}

int CharaSelectFrame() {
  if (SceneEnterFlag) {
    FlushCellTextureCache();
    CharaSelectInit();
    HideStageList();
    SceneEnterFlag = 0;
    for (PlayerCreditState& credit : PlayerCredits) credit.creditMode = 0;
    CreditLineCentred = 0;
    StopBgm();
    LoadBgm(kSelectBgm);
    PlayBgm();
  }
  ReadPadSelectInputs();
  switch (CharaSelectState) {
    case kSelectChoosing: {
      int r = UpdateSelectCursors();
      if (r == -1) {
        ChangeScene(SceneId::Title);
      } else if (r == 255) {
        CharaSelectState = kSelectStageList;
        SelectedStage = 0;
      } else if (r == 254) {
        CharaSelectState = kSelectFadeOut;
      }
      break;
    }
    case kSelectStageList: {
      int r = UpdateStageList();
      if (r == 255) {
        CharaSelectState = kSelectFadeOut;
      } else if (r == -1) {
        SetupSelectCursors(1);
        CharaSelectState = kSelectChoosing;
      }
      break;
    }
    case kSelectFadeOut:
      if (FadeOutCharaSelect() == -1) CommitCharaSelect();
      break;
    case kSelectTableMenu: {
      int r = RunBattleTableMenu();
      if (r > 0) {
        TableMenuResult = r;
        CommitCharaSelect();
      }
      break;
    }
    default: break;
  }
  UpdatePortraitSlots();
  TickCselBackground();
  TickStreaks();
  TickChains();
  TickFloorEffects();
  TickIconGrid();
  TickStyleDisks();
  for (int s = 0; s < 2; ++s) DrawColourGrid(s, SelectCursors[s].state == kCursorColour);
  // A second player joined: the mode and entry flag change before the cursors are set up, because
  // the set-up reads both. The first player's pick is kept and the timer starts again at 20
  // seconds.
  if (NewChallengerCheck()) {
    GameMode = GameMode::VsPlayer;
    TwoPlayerEntry = 255;
    SetupSelectCursors(1);
    SelectTimer = 20.0f;
  }
  DrawPortraitPanels();
  DrawCselBackground();
  DrawStreaks();
  DrawChains();
  DrawFloorEffects();
  DrawIconGrid();
  DrawStyleDisks();
  DrawStageList(CharaSelectState == kSelectStageList);
  DrawLimitCaptions();
  // Tested after all drawing, so the layers above still had their pictures. The flag is included
  // because a commit raises it for the next scene.
  if (CurrentScene != SceneId::CharaSelect || SceneEnterFlag) ReleaseCharaSelect();
  ++CharaSelectFrameCount;
  return 1;
}
