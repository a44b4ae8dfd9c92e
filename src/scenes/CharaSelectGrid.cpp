// The character select layers that follow the cursors: the icon grid, the style
// disks and the colour grids.
#include <algorithm>
#include <cmath>

#include "Dxtools/GrpSprite.h"
#include "app/SpriteTask.h"
#include "scenes/CharaSelect.h"
#include "scenes/CharaSelectLayerDraw.h"
#include "scenes/CharaSelectLayers.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/SelectCursor.h"

using namespace cseldraw;

GridCursorAnim GridCursorAnims[2] = {};
int32_t GridRevealCounter = 0;
int IconGridLoaded = 0;
StyleDiskState StyleDisks[2] = {};
int StyleDisksLoaded = 0;

namespace {

constexpr int kIconLayer = 356;
constexpr int kDiskLayer = 346;
constexpr int kColourBarLayer = 352;
constexpr float kPi = 3.14159265f;
constexpr int kRandomIcon = 29;
// Indexed by disk position; positions 1 and 4 share picture 0.
constexpr int kBadgeNumbers[5] = {1, 0, 2, 3, 0};

// Maps a character number to its place on the icon sheet, built at compile time. Numbers without
// an icon stay -1 and are not drawn; the sheet order shifts after 15, so 17 maps to 16 and 29 to
// 24.
struct IconTable {
  int8_t index[52];
  constexpr IconTable() : index() {
    for (int8_t& i : index) i = -1;
    for (int i = 0; i <= 15; ++i) index[i] = static_cast<int8_t>(i);
    index[16] = 33;
    for (int i = 17; i <= 20; ++i) index[i] = static_cast<int8_t>(i - 1);
    index[22] = 20;
    index[23] = 21;
    index[25] = 23;
    index[28] = 22;
    for (int i = 29; i <= 33; ++i) index[i] = static_cast<int8_t>(i - 5);
    index[34] = 31;
    index[35] = 32;
    index[51] = 34;
  }
};
constexpr IconTable kIcons;

float Rad(float degrees) { return degrees * kPi / 180.0f; }

// ---- colour grid places ----

void SlotPlace(int side, int slot, float* x, float* y) {
  // Six rows to a column, each row moved 4 pixels and each column 16 towards the middle. Slot 0 is
  // at x = -128 on the left and 464 on the right, which mirrors a 304-pixel bar on the 640-pixel
  // screen.
  int row = slot % 6, column = slot / 6;
  *x = side == 0 ? 4.0f * static_cast<float>(row + 4 * column - 32)
                 : 4.0f * static_cast<float>(116 - 4 * column - row);
  *y = static_cast<float>(290 + 16 * row + 3 * column);
}

void DrawBadge(int side) {
  const StyleDiskState& d = StyleDisks[side];
  int x = static_cast<int>(d.badgeX), y = static_cast<int>(d.badgeY);
  if (d.state == kDiskBadgeOpening) {
    int f = std::min(d.badgeFrame, 15);
    int n = 22 + (f % 2);
    Part(CselPics.cursor, x - 32, y - 32, 64, 64, (n % 8) * 64, (n / 8) * 64, 0xFFFFFFFFu, 0, 351);
    // The first eight opening frames show only the two flickering cursor pictures; after that the
    // badge appears on top of them.
    if (f < 8) return;
  }
  int badge = kBadgeNumbers[std::clamp(d.position, 0, 4)];
  Part(CselPics.style, x - 28, y - 28, 56, 56, 56 * badge, 224, 0xFFFFFFFFu, 0, 352);
  if (d.state == kDiskBadgeShown && d.badgeGlow > 0.0f) {
    ScopedDrawState additive(2, 2);
    Part(CselPics.style, x - 28, y - 28, 56, 56, 56 * badge, 224, GreyArgb(1.0f, d.badgeGlow), 0, 352);
    Part(CselPics.parts, x - 56, y + 28, 112, 16, 304, 16 + 16 * side, GreyArgb(1.0f, d.badgeGlow), 0, 352);
  }
}

void DrawDisk(int side) {
  const StyleDiskState& d = StyleDisks[side];
  // turnOffset runs from 1 or -1 to 0 while the angle already holds its final value. After one
  // step from 60 to 120 the disk is thus drawn from 60 and eases to 120.
  float ease = 60.0f * std::sin(Rad(90.0f * d.turnOffset));
  float turn = d.angle - ease;
  float cx = side == 0 ? 108.0f : 532.0f, cy = 372.0f;
  float width, alpha;
  // A chosen disk shrinks from 409 to 32 pixels while its centre slides to the badge's place, so
  // the badge opens where it vanished. Otherwise it comes in from three times its size as level
  // rises to 1.
  if (d.state == kDiskChosen) {
    width = 32.0f + 377.0f * d.level;
    alpha = 200.0f * d.level;
    cx += (d.badgeX - cx) * (1.0f - d.level);
    cy += (d.badgeY - cy) * (1.0f - d.level);
  } else {
    width = (1.0f + 2.0f * (1.0f - d.level)) * 409.0f;
    alpha = 200.0f * d.eased;
  }
  uint32_t argb = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24 | 0xFFFFFFu;
  // The first picture follows the chosen style; the second turns one degree a tick on its own.
  float angles[2] = {turn, static_cast<float>(d.frames)};
  int w = static_cast<int>(width);
  for (int k = 0; k < 2; ++k) {
    TextureWrapper* t = HandleWrapper(CselPics.disk[k]);
    if (!t) continue;
    float a = side == 1 ? 360.0f - angles[k] : angles[k];
    SubmitSpriteRotated(nullptr, CselPics.disk[k], static_cast<int>(cx), static_cast<int>(cy), 0, w, w, w / 2.0f,
                        w / 2.0f, 0, 0, t->usedWidth, t->usedHeight, 0.0f, side == 1 ? 180.0f : 0.0f, a, argb, 0,
                        kDiskLayer);
  }
  if (d.state != kDiskChoosing) return;
  // The label strips on their circle, the style strip, the chosen name and icon.
  TextureHandle sheet = CselPics.style;
  uint32_t fade = GreyArgb(1.0f, d.eased);
  float ox = side == 0 ? -118.0f : 502.0f;
  // Five strips 60 degrees apart, on a radius of 155, turn with the same easing as the disk.
  for (int k = -1; k <= 3; ++k) {
    float a = Rad(60.0f * static_cast<float>(k - side) - ease);
    int x = static_cast<int>(ox + 155.0f * std::sin(a)), y = static_cast<int>(378.0f - 155.0f * std::cos(a));
    Part(sheet, x, y, 256, 32, 256 * side, 32, fade, 0, 347);
  }
  int bx = side == 0 ? 0 : 384;
  Part(sheet, bx, 300, 256, 32, 0, 300, fade, 0, 348);
  Part(CselPics.parts, bx, 274, 256, 2, 0, 176, fade, 0, 349);
  Part(CselPics.parts, bx, 276, 256, 2, 0, 176, fade, 0, 349);
  // Name and icon appear only when the disk is at rest. The exact comparison works because
  // TickStyleDisks sets a small remainder to 0.
  if (d.turnOffset == 0.0f) {
    static const int kNames[5][2] = {{384, 64}, {272, 64}, {272, 96}, {384, 96}, {384, 64}};
    int p = std::clamp(d.position, 0, 4);
    Part(sheet, bx + 40, 340, 112, 32, kNames[p][0], kNames[p][1], fade, 0, 350);
    Part(sheet, bx + 4, 340, 32, 32, 272 + 32 * p, 128, fade, 0, 350);
  }
}

}  // namespace

// RANDOM lies outside the 52 entries, so it is handled before the range check; other numbers out
// of range give -1.
int GetSelectIconIndex(int character) {
  if (character == kGridRandom) return kRandomIcon;
  return character >= 0 && character < 52 ? kIcons.index[character] : -1;
}

// ---- icon grid ----

void LoadIconGrid() {
  // Frees first, so loading twice does not leave the earlier pictures behind.
  FreeIconGrid();
  for (GridCursorAnim& a : GridCursorAnims) a = GridCursorAnim{};
  GridRevealCounter = 0;
  for (SelectGridCell& c : SelectGrid) c.flash = 1.0f;
  CselPics.icons = LoadCselPicture(".\\grp\\c_sel_OS\\csel_icon00", 0);
  CselPics.cursor = LoadCselPicture(".\\grp\\c_sel_OS\\csel_Cursor00", 0);
  IconGridLoaded = 1;
}

// Waits 30 frames, reveals the cells in their order, then sets GridVisible, which lets
// UpdateSelectCursors accept input; the cursors are animated only from then on.
void TickIconGrid() {
  if (!IconGridLoaded || CharaSelectFrameCount < 30) return;
  if (!GridVisible) {
    ++GridRevealCounter;
    bool flashing = false;
    for (SelectGridCell& c : SelectGrid) {
      // A cell of order n starts at count 4n + 1 and takes 20 steps. The last order, 14, starts at
      // 57 and ends at 76; empty cells are counted too, so the grid opens only then.
      if (c.flash > 0.0f && static_cast<float>(c.revealOrder) < static_cast<float>(GridRevealCounter) / 4.0f) {
        c.flash -= 0.05f;
        // 20 steps of 0.05 end on 0, not on a float residue.
        if (c.flash < 0.001f) c.flash = 0.0f;
      }
      flashing = flashing || c.flash > 0.0f;
    }
    if (!flashing) GridVisible = 1;
    return;
  }
  for (GridCursorAnim& a : GridCursorAnims) {
    ++a.tick;
    if (a.tick % 2 == 0) a.frame = (a.frame + 1) % 10;
    a.glow = (a.glow + 18) % 512;
  }
}

void DrawIconGrid() {
  if (!IconGridLoaded) return;
  TextureHandle icons = CselPics.icons;
  if (icons) {
    for (const SelectGridCell& c : SelectGrid) {
      int icon = GetSelectIconIndex(c.character);
      if (icon < 0) continue;
      // At flash 1 the icon is turned 90 degrees on two angles and fully brightened; both effects
      // fade to none together.
      float r = 90.0f * c.flash;
      SubmitSpriteRotated(nullptr, icons, c.x + 24, c.y + 32, 0, 48, 64, 24.0f, 32.0f, (icon % 10) * 48,
                          (icon / 10) * 64, 48, 64, r, r, 0.0f, 0xFFFFFFFFu, Grey(static_cast<int>(c.flash * 255.0f)),
                          kIconLayer);
    }
  }
  if (!GridVisible) return;
  for (int s = 0; s < 2; ++s) {
    const SelectCursor& cur = SelectCursors[s];
    if (cur.pad < 0 || cur.cell < 0 || cur.cell >= kGridCells) continue;
    const SelectGridCell& c = SelectGrid[cur.cell];
    int icon = GetSelectIconIndex(c.character);
    if (icon < 0) continue;
    // The highlighted icons are four rows lower on the same sheet: icon 29 is at (432, 128) plain
    // and at (432, 384) highlighted.
    Part(icons, c.x, c.y, 48, 64, (icon % 10) * 48, (icon / 10 + 4) * 64, 0xFFFFFFFFu, 0, kIconLayer + 1);
    const GridCursorAnim& a = GridCursorAnims[s];
    // Folds the 0 to 511 counter into a rise and fall between 0 and 255: 306 gives 205. The glow
    // stops once the character is confirmed.
    uint32_t glow = cur.state == kCursorCharacter ? Grey(a.glow > 255 ? 511 - a.glow : a.glow) : 0;
    // The sheet holds ten animated frames per side, then one still frame per side at 20 and 21.
    int frames[2] = {a.frame + 10 * s, 20 + s};
    for (int k = 0; k < 2; ++k) {
      int n = frames[k];
      Part(CselPics.cursor, c.x - 8, c.y, 64, 64, (n % 8) * 64, (n / 8) * 64, 0xFFFFFFFFu, glow, kIconLayer + 2 + k);
    }
  }
}

void FreeIconGrid() {
  FreePicture(&CselPics.icons);
  FreePicture(&CselPics.cursor);
  IconGridLoaded = 0;
}

// ---- style disks ----

void LoadStyleDisks() {
  FreeStyleDisks();
  for (int s = 0; s < 2; ++s) {
    StyleDisks[s] = StyleDiskState{};
    StyleDisks[s].badgeX = s == 0 ? 151.0f : 489.0f;
    StyleDisks[s].badgeY = 50.0f;
  }
  for (int k = 0; k < 2; ++k) CselPics.disk[k] = LoadCselPicture(".\\grp\\c_sel_OS\\csel_Disk%02d", k);
  CselPics.style = LoadCselPicture(".\\grp\\c_sel_OS\\csel_style00", 0);
  StyleDisksLoaded = 1;
}

// Runs each disk through its life: it grows while choosing, shrinks once chosen, then opens the
// badge and leaves it shown. Only UpdateStyleChoice moves a disk back to choosing or on to chosen.
void TickStyleDisks() {
  if (!StyleDisksLoaded) return;
  for (StyleDiskState& d : StyleDisks) {
    if (d.state == kDiskChoosing) {
      d.level = std::min(d.level + 1.0f / 16.0f, 1.0f);
    } else if (d.state == kDiskChosen) {
      d.level = std::max(d.level - 1.0f / 30.0f, 0.0f);
      // The opening starts when the disk has shrunk to nothing, about 30 ticks from full size, and
      // its first badge tick is counted in this same call.
      if (d.level <= 0.0f) {
        d.state = kDiskBadgeOpening;
        d.badgeFrame = 0;
        d.badgeTick = 0;
      }
    } else {
      d.level = std::max(d.level - 1.0f / 16.0f, 0.0f);
    }
    if (d.turnOffset > 0.0f) d.turnOffset = std::max(d.turnOffset - 1.0f / 12.0f, 0.0f);
    else if (d.turnOffset < 0.0f) d.turnOffset = std::min(d.turnOffset + 1.0f / 12.0f, 0.0f);
    // Twelve steps of 1/12 end on 0.
    if (std::fabs(d.turnOffset) < 0.001f) d.turnOffset = 0.0f;
    d.flash = std::max(d.flash - 1.0f / 30.0f, 0.0f);
    d.badgeGlow = std::max(d.badgeGlow - 1.0f / 16.0f, 0.0f);
    d.eased = CosineEase(d.level);
    ++d.frames;
    if (d.state == kDiskBadgeOpening) {
      ++d.badgeTick;
      // Two ticks to a frame, so the 15 frames take 30 ticks before the badge stays and glows.
      if (d.badgeTick % 2 == 0) ++d.badgeFrame;
      if (d.badgeFrame >= 15) {
        d.state = kDiskBadgeShown;
        d.badgeGlow = 1.0f;
      }
    }
  }
}

void DrawStyleDisks() {
  if (!StyleDisksLoaded) return;
  ScopedDrawState state(CurrentBlendMode, 2);
  for (int s = 0; s < 2; ++s) {
    const StyleDiskState& d = StyleDisks[s];
    // An exact 0 is reached because each way of lowering level is clamped there.
    if (d.level != 0.0f) DrawDisk(s);
    if (d.state == kDiskBadgeOpening || d.state == kDiskBadgeShown) DrawBadge(s);
  }
}

void FreeStyleDisks() {
  for (TextureHandle& t : CselPics.disk) FreePicture(&t);
  FreePicture(&CselPics.style);
  StyleDisksLoaded = 0;
}

// ---- colour grids ----

void ColourSlotPlace(int side, int slot, float* x, float* y) { SlotPlace(side, slot, x, y); }

// Gives each colour a new slot so that the chosen colour's column comes to the front and the
// others follow in a ring. For colour 14, column 2 gets slots 0-5, column 3 gets 6-11, and column
// 1 ends on 30-35. The caller sets transition to 1 to start the slide.
void SetColourGridTarget(int colour, ColourGridState* grid) {
  if (!grid) return;
  // The old target becomes the starting place; without this the bars would slide from an older
  // layout.
  for (auto& pair : grid->slots) pair[0] = pair[1];
  int front = std::clamp(colour, 0, 35) / 6;
  int slot = 0;
  for (int k = 0; k < 6; ++k) {
    int column = (front + k) % 6;
    for (int row = 0; row < 6; ++row) grid->slots[column * 6 + row][1] = slot++;
  }
}

// Lines the grid up with a colour that was set without a cursor move, and takes back the pop-out
// and the random bar.
void ResetColourGrid(int side) {
  if (!PortraitSlots || side < 0 || side > 1) return;
  ColourGridState& g = PortraitSlots[side].colourGrid;
  SetColourGridTarget(SelectCursors[side].colour, &g);
  g.transition = 1.0f;
  g.popOutFrames = 0;
  g.randomMarker = 0;
}

// Advances the animation as well as drawing it, so it must be called once a frame for each side,
// even while hidden; otherwise the grid would never slide out.
void DrawColourGrid(int side, int shown) {
  if (!PortraitSlots || side < 0 || side > 1) return;
  PortraitSlot& slot = PortraitSlots[side];
  ColourGridState& g = slot.colourGrid;
  if (shown) {
    g.level = std::min(g.level + (1.0f - g.level) / 10.0f + 0.01f, 1.0f);
    ++g.popOutFrames;
  } else {
    // Leaves slowly at first and then faster: the step is 0.003 at full level and about 0.05 at
    // half.
    g.level = std::max(g.level - (1.0f - (g.level - 0.03f)) / 10.0f, 0.0f);
    g.popOutFrames = std::max(g.popOutFrames - 1, 0);
  }
  g.transition = std::max(g.transition - 0.08f, 0.0f);
  ++g.counter;
  if (g.level <= 0.0f) return;
  TextureHandle parts = CselPics.parts;
  // The shown flag is read first, with acquire, before the slot's other fields.
  bool swatches = slot.shown.load(std::memory_order_acquire) && slot.portraitsLoaded && slot.swatches;
  float shift = 276.0f * (1.0f - g.level) * (side == 0 ? -1.0f : 1.0f);
  int chosen = SelectCursors[side].colour;
  float t = g.transition;
  for (int colour = 0; colour < 36; ++colour) {
    int previous = g.slots[colour][0], current = g.slots[colour][1];
    float px, py, cx, cy;
    SlotPlace(side, previous, &px, &py);
    SlotPlace(side, current, &cx, &cy);
    float x = px * t + cx * (1.0f - t) + shift, y = py * t + cy * (1.0f - t);
    // Brightness is 255 divided by the slot column plus one, so the front column is at 255, the
    // next at 127 and the sixth at 42, blended during the slide.
    float grey = 255.0f / static_cast<float>(previous / 6 + 1) * t + 255.0f / static_cast<float>(current / 6 + 1) * (1.0f - t);
    bool isChosen = colour == chosen && !g.randomMarker;
    // The chosen bar moves 4 pixels a frame towards the middle, up to 32 after eight frames.
    int pop = isChosen ? std::min(4 * g.popOutFrames, 32) * (side == 0 ? 1 : -1) : 0;
    int bx = static_cast<int>(x) + pop, by = static_cast<int>(y);
    int layer = kColourBarLayer - current / 6;
    uint32_t argb = 0xFF000000u | Grey(static_cast<int>(grey));
    Part(parts, bx, by, 304, 16, 0, isChosen ? 176 : 160, argb, 0, layer);
    // Only the front column carries numbers and swatches, because the columns behind it are mostly
    // covered.
    if (current < 6) {
      // The colour's number (1-36) and its swatch at the inner end of the bar.
      int number = colour + 1;
      int nx = side == 0 ? bx + 304 - 80 : bx + 16;
      if (parts) {
        SubmitSprite(nullptr, parts, nx, by, 16, 16, 24 * (number / 10), 128, 24, 32, argb, 0, layer);
        SubmitSprite(nullptr, parts, nx + 16, by, 16, 16, 24 * (number % 10), 128, 24, 32, argb, 0, layer);
      }
      int sx = nx + 36;
      if (swatches) {
        // Eight swatches to a row: colour 14 is at (192, 16). Until the slot's pictures are ready,
        // a black box stands in its place.
        Part(slot.swatches, sx, by, 32, 16, (colour % 8) * 32, (colour / 8) * 16, argb, 0, layer);
      } else {
        SubmitColourRect(nullptr, sx, by, 32, 16, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, layer);
      }
    }
  }
  int rx = (side == 0 ? -104 : 440) + static_cast<int>(shift);
  // The random bar moves 32 pixels towards the middle when selected; no colour bar pops out
  // meanwhile.
  if (g.randomMarker) rx += side == 0 ? 32 : -32;
  Part(parts, rx, 386, 304, 16, 0, g.randomMarker ? 176 : 160, 0xFFFFFFFFu, 0, kColourBarLayer);
  Part(parts, (side == 0 ? -32 : 368) + static_cast<int>(shift), 268, 304, 2, 0, 176, 0xFFFFFFFFu, 0,
       kColourBarLayer);
  Part(parts, (side == 0 ? -32 : 368) + static_cast<int>(shift), 270, 304, 2, 0, 176, 0xFFFFFFFFu, 0,
       kColourBarLayer);
}
