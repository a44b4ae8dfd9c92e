/*
 * Plays the versus screen between two fighters: a background movie, sliding portraits and names,
 * then masked cut-ins and information panels. VsScreenParams must be filled before InitVsScreen,
 * which picks the pictures from it, and it is read again while drawing. TickVsScreen records the
 * cut-ins into draw lists, sets the part clocks from VsClock and then advances VsClock by the
 * movie's position or by fixed steps; DrawVsScreen renders the lists into textures and submits the
 * layers. VsDone turns 1 when the clock reaches the full duration.
 */
#include "scenes/VsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/Dshowtool.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/Easing.h"
#include "app/TextureFiles.h"
#include "scenes/SceneMovie.h"

VsScreenParamsRecord VsScreenParams = {};
float VsClock = 0.0f;
int32_t VsDone = 0;
int32_t VsFrameCounter = 0;

namespace {

constexpr const char* kVsFolder = ".\\grp\\vsdemo_OS";
constexpr const char* kVsMovie = ".\\grp\\vsdemo_OS\\BGmove2(640_480).mpeg";
constexpr int kHiddenPicture = 99;
constexpr float kTick = 1.0f / 60.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kCutInWidth = 256;
constexpr int kCutInHeight = 512;
// Capacity of each cut-in's draw list. The layers used in UpdateVsCutIns are 0, 1, 2, 8 and 9, so
// a new one must stay below 10.
constexpr int kCutInLayers = 10;
constexpr int kCutInCommands = 64;
// The sweep bands: start on the cut-in clock and length; the direction they travel.
constexpr float kBandStarts[2] = {0.0f, 4.1f};
constexpr float kBandSeconds = 1.0f;
constexpr float kBandAngle = 3.403392f;
constexpr float kBandSpeed = 2200.0f;
constexpr float kBandReach = 1843.2f;
constexpr float kCutInStart = 0.4f;
constexpr float kCutInSeconds = 4.0f;
constexpr float kPanelStart = 4.0f;
constexpr float kPanelSeconds = 4.5f;

struct SidePictures {
  TextureHandle portrait, flash, largeName, panelName, swatch, commands, cutIn, mask;
};

struct VsPictures {
  SidePictures side[2];
  TextureHandle bar, style, colour, band, cutBackground;
};

struct CutInTarget {
  TextureHandle target = nullptr;
  DrawList list;
};

VsPictures Pics = {};
CutInTarget CutIns[2];
SceneMovie Movie;
double ClockSeconds = 0.0;  // VsClock unrounded, so that 564 ticks make 9.4 s
float PortraitClock = 0.0f;
float PanelClock = 0.0f;
float CutInClock = 0.0f;

void Free(TextureHandle* t) {
  FreeTexture(*t);
  *t = nullptr;
}

const VsScreenEntry& Entry(int side) { return VsScreenParams.entries[side]; }
bool Hidden(int side) { return Entry(side).hidden == 1; }

// A null texture draws nothing, so a picture without a texture leaves a gap and the rest of the
// screen goes on. A negative source width, with the source x at the right edge, mirrors the
// picture.
void Cell(DrawList* list, TextureHandle t, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb,
          int layer) {
  if (!t) return;
  SubmitSprite(list, t, x, y, w, h, sx, sy, sw, sh, argb, 0, layer);
}

uint32_t WithAlpha(int alpha) { return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu; }

// A picture by a path format with up to two numbers; an alpha-only texture when asked.
TextureHandle LoadPicture(const char* format, int a, int b = 0, bool alphaOnly = false) {
  // Formats with one number simply ignore b. A path that doesn't fit gives null instead of loading
  // a shortened name.
  char path[160];
  int n = std::snprintf(path, sizeof path, format, a, b);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
  return alphaOnly ? LoadAlphaTexture(path) : LoadTextureFile(0, 0, path);
}

// Gives the side its own 256x512 render target and the draw list that is rendered into it.
// InitVsScreen frees the old ones before calling this, otherwise they would be overwritten while
// still held.
void LoadCutIn(int side) {
  CutInTarget& t = CutIns[side];
  CreateDrawList(&t.list, kCutInLayers, kCutInCommands);
  EnterDeviceLock();
  gfx::Texture* texture =
      CreateD3DTexture(kCutInWidth, kCutInHeight, gfx::kUsageRenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default);
  t.target = texture ? WrapTexture(texture, kCutInWidth, kCutInHeight) : nullptr;
  LeaveDeviceLock();
  Pics.side[side].cutIn = LoadPicture(".\\grp\\vsdemo_OS\\vs_cut\\vs_cut%02d", Entry(side).character);
  Pics.side[side].mask = LoadPicture(".\\grp\\vsdemo_OS\\vs_mask%02d", side, 0, true);
}

TextureHandle LoadShared(const char* name) {
  char path[160];
  std::snprintf(path, sizeof path, "%s\\%s", kVsFolder, name);
  return LoadTextureFile(0, 0, path);
}

// Records one frame of both cut-ins; nothing reaches the screen before DrawVsCutIns. The black
// fill and the mask are submitted even while the clock is negative, so the target doesn't keep an
// old picture.
void UpdateVsCutIns() {
  for (int side = 0; side < 2; ++side) {
    DrawList* list = &CutIns[side].list;
    if (!list->table) continue;
    CurrentBlendMode = 6;
    SubmitColourRect(list, 0, 0, kCutInWidth, kCutInHeight, kBlack, kBlack, kBlack, kBlack, 0);
    Cell(list, Pics.side[side].mask, 0, 0, kCutInWidth, kCutInHeight, 0, 0, kCutInWidth, kCutInHeight, kBlack, 9);
    // CurrentBlendMode is a shared global, so it has to change before the early exits below, or
    // later sprites would be submitted with mode 6.
    CurrentBlendMode = 1;
    float c = CutInClock;
    if (c < 0.0f) continue;
    for (float start : kBandStarts) {
      float s = c - start;
      if (s < 0.0f || s >= kBandSeconds || !Pics.band) continue;
      // The band runs 2200 pixels per second along a fixed angle of about 195 degrees. Half a
      // second in, d is 1100, e about -285 and f about 1062, which puts side 0 at (-156, 1062) and
      // side 1 at (412, -582). Side 1 runs the opposite way with the picture turned by 180
      // degrees.
      float d = s * kBandSpeed;
      float e = std::sin(kBandAngle) * d;
      float f = -std::cos(kBandAngle) * d;
      if (e >= kBandReach) continue;
      int x = side == 0 ? static_cast<int>(e + 128.0f) : static_cast<int>(128.0f - e);
      int y = side == 0 ? static_cast<int>(f) : static_cast<int>(480.0f - f);
      SubmitSpriteRotated(list, Pics.band, x, y, 0, 1024, 256, 0.0f, 128.0f, 0, 0, 512, 256, 0.0f, 0.0f,
                          side == 0 ? 285.0f : 105.0f, kWhite, 0, 8);
    }
    float g = c - kCutInStart;
    if (g < 0.0f || g >= kCutInSeconds) continue;
    Cell(list, Pics.cutBackground, 0, 0, kCutInWidth, kCutInHeight, 0, 0, kCutInWidth, kCutInHeight, kWhite, 1);
    uint32_t colour = Hidden(side) ? kBlack : kWhite;
    // The picture drifts 32 pixels over its 4 seconds, up on side 0 and down on side 1. That is
    // the 512 pixel height less the 480 lines of the screen, so no empty edge comes into view.
    float move = g / kCutInSeconds * 32.0f;
    if (side == 0) {
      Cell(list, Pics.side[0].cutIn, 0, static_cast<int>(-move), kCutInWidth, kCutInHeight, 0, 0, 256, 512, colour, 2);
    } else {
      Cell(list, Pics.side[1].cutIn, 0, static_cast<int>(move - 32.0f), kCutInWidth, kCutInHeight, 256, 0, -256, 512,
           colour, 2);
    }
  }
}

// Each list is rendered into its texture under the draw list lock, and the render target is set
// back before the lock is released. The textures are then placed at the left and right edges of
// the 640 pixel screen: 384 + 256 = 640.
void DrawVsCutIns() {
  for (int side = 0; side < 2; ++side) {
    CutInTarget& t = CutIns[side];
    if (!t.list.table) continue;
    if (DrawListLock) DrawListLock->Enter();
    if (t.target && SetRenderTargetTexture(t.target)) {
      RenderDrawList(&t.list);
      SetRenderTargetTexture(nullptr);
    }
    if (DrawListLock) DrawListLock->Leave();
  }
  if (DrawListLock) DrawListLock->Enter();
  for (CutInTarget& t : CutIns) {
    // Lists are emptied even when their target was missing or could not be set, or the commands of
    // each tick would pile up.
    if (t.list.table) ClearDrawList(&t.list);
  }
  if (DrawListLock) DrawListLock->Leave();
  Cell(nullptr, CutIns[0].target, 0, 0, kCutInWidth, kCutInHeight, 0, 0, kCutInWidth, kCutInHeight, kWhite, 10);
  Cell(nullptr, CutIns[1].target, 384, 0, kCutInWidth, kCutInHeight, 0, 0, kCutInWidth, kCutInHeight, kWhite, 10);
}

// Alpha and travel of an element easing in over the first `window` of its time h.
void EaseIn(float h, float window, int distance, int* alpha, int* travel) {
  *alpha = 255;
  *travel = distance;
  if (h >= window) return;
  // The travel is capped here in case the curve overshoots; the alpha is not, because the callers
  // pass it through WithAlpha, which clamps it to 0 to 255.
  float r = Ease(3, h / window);
  *alpha = static_cast<int>(r * 255.0f);
  *travel = std::min(distance, static_cast<int>(r * static_cast<float>(distance)));
}

// The alpha fading out over `length` from `from`.
int FadeOut(float h, float from, float length) { return static_cast<int>(255.0f * (1.0f - (h - from) / length)); }

// Times are seconds on the portrait clock: the flash runs from 0.5 to 1.3, the portrait and large
// name from 0.7 to 4.2. A hidden character's flash and portrait are drawn in opaque black without
// the fades, while its name picture was already swapped at load time.
void DrawVsPortraits() {
  float p = PortraitClock;
  if (p < 0.0f) return;
  for (int side = 0; side < 2; ++side) {
    const SidePictures& pic = Pics.side[side];
    bool hidden = Hidden(side);
    float fl = p - 0.5f;
    if (fl >= 0.0f && fl < 0.8f) {
      float q = fl / 0.8f;
      // Rises to full in the first tenth of the flash and falls over the rest: q = 0.05 and q =
      // 0.55 both give about 127.
      float alpha = q < 0.1f ? 255.0f * q / 0.1f : 255.0f * (1.0f - (q - 0.1f) / 0.9f);
      int m = static_cast<int>(q * 96.0f);
      uint32_t colour = hidden ? kBlack : WithAlpha(static_cast<int>(alpha));
      if (side == 0) Cell(nullptr, pic.flash, -m, 0, 512, 512, 0, 0, 512, 512, colour, 50);
      else Cell(nullptr, pic.flash, m + 128, 0, 512, 512, 512, 0, -512, 512, colour, 50);
    }
    float pt = p - 0.7f;
    if (pt < 0.0f || pt >= 3.5f) continue;
    float h = pt / 3.5f;
    int shift = static_cast<int>(h * 32.0f);
    int alpha = 0, slide = 0;
    EaseIn(h, 0.1f, 172, &alpha, &slide);
    if (h >= 0.9f) alpha = FadeOut(h, 0.9f, 0.1f);
    uint32_t colour = hidden ? kBlack : WithAlpha(alpha);
    // The sides mirror each other about the middle of the screen. Half way through, slide is 172
    // and shift 16, so the left picture covers x -60 to 452 and the right one 188 to 700.
    if (side == 0) Cell(nullptr, pic.portrait, 128 - slide - shift, 0, 512, 512, 0, 0, 512, 512, colour, 51);
    else Cell(nullptr, pic.portrait, shift + slide, 0, 512, 512, 512, 0, -512, 512, colour, 51);

    int t = static_cast<int>(h * 64.0f);
    int nameAlpha = 0, v = 0;
    EaseIn(h, 0.2f, 32, &nameAlpha, &v);
    if (h >= 0.8f) nameAlpha = FadeOut(h, 0.8f, 0.2f);
    if (side == 0) Cell(nullptr, pic.largeName, t + v, 16, 512, 48, 0, 0, 512, 48, WithAlpha(nameAlpha), 52);
    else Cell(nullptr, pic.largeName, 128 - t - v, 416, 512, 48, 0, 0, 512, 48, WithAlpha(nameAlpha), 52);
  }
}

// Draws each side's panel as seven rows that slide separately: name and colour number, style, bar,
// then four command lines. Side 0 sits at the bottom and side 1 at the top. The time u runs from 0
// to 1 over 4.5 seconds.
void DrawVsPanels() {
  float pc = PanelClock;
  if (pc < 0.0f || pc >= kPanelSeconds) return;
  float u = pc / kPanelSeconds;
  for (int side = 0; side < 2; ++side) {
    const SidePictures& pic = Pics.side[side];
    const VsScreenEntry& e = Entry(side);
    const int Y = side == 0 ? 324 : 32;
    const int X = side == 0 ? -128 : 256;
    VsPanelSlide r0 = PanelSlide(side, 0, u);
    int N = X + r0.offset + (side == 0 ? 120 : 40);
    uint32_t c0 = WithAlpha(r0.alpha);
    Cell(nullptr, pic.panelName, N, Y, 256, 32, 0, 0, 256, 32, c0, 51);
    Cell(nullptr, Pics.colour, N + 256, Y + 10, 64, 16, 0, 0, 64, 16, c0, 51);
    // Colours are shown counting from 1 and held to two digits. The digits lie four to a row below
    // the label: 7 is taken from x 48, y 32.
    int n = std::clamp(e.palette + 1, 0, 99);
    int digits[2] = {n / 10, n % 10};
    for (int k = 0; k < 2; ++k) {
      int d = digits[k];
      Cell(nullptr, Pics.colour, N + 300 + 14 * k, Y + 10, 16, 16, d % 4 * 16, (d / 4 + 1) * 16, 16, 16, c0, 51);
    }
    int palette = std::max(0, e.palette);
    // The swatch sheet has 32 strips of 8 pixels per column, so palette 40 lies at x 128, y 64.
    Cell(nullptr, pic.swatch, N + 226, Y + 20, 128, 8, palette / 32 * 128, palette % 32 * 8, 128, 8, c0, 50);

    int row = VsStyleRow(e.style);
    VsPanelSlide r1 = PanelSlide(side, 1, u);
    int S = X + r1.offset + (side == 0 ? 240 : 112);
    uint32_t c1 = WithAlpha(r1.alpha);
    Cell(nullptr, Pics.style, S, Y + 24, 160, 24, 0, row * 24, 160, 24, c1, 51);
    // The 80 pixel icons lie three to a row under four name strips of 24 pixels, hence the 96. Row
    // 3 is taken from x 0, y 176.
    Cell(nullptr, Pics.style, S + 40, Y - 26, 80, 80, row % 3 * 80, row / 3 * 80 + 96, 80, 80, c1, 51);

    VsPanelSlide r2 = PanelSlide(side, 2, u);
    Cell(nullptr, Pics.bar, X + r2.offset, Y + 44, 512, 8, 0, 0, 512, 8, WithAlpha(r2.alpha), 50);

    const int L = side == 0 ? 160 : 80;
    for (int r = 0; r < 4; ++r) {
      VsPanelSlide rs = PanelSlide(side, r + 3, u);
      // Each command line starts 5 pixels further left and 20 lower than the one above. At rest,
      // the last line of side 0 lies at x -128 + 160 - 15 = 17, y 324 + 52 + 60 = 436.
      Cell(nullptr, pic.commands, X + rs.offset + L - 5 * r, Y + 52 + 20 * r, 512, 20, 0, 20 * r, 512, 20,
           WithAlpha(rs.alpha), 51);
    }
  }
}

}  // namespace

// Styles 3, 8 and 9 share row 3, and 4 to 7 as well as values out of range use row 0. The row
// picks both the style picture and the command list file, so the two agree.
int VsStyleRow(int style) {
  static constexpr int kRows[10] = {0, 1, 2, 3, 0, 0, 0, 0, 3, 3};
  return style >= 0 && style < 10 ? kRows[style] : 0;
}

// Each row runs 0.01 of the panel time behind the one before, so row 6 starts 0.27 seconds after
// row 0. A row slides in from 360 pixels away at full alpha, rests from 0.1 to 0.9, then leaves on
// the opposite side while fading over 0.05.
VsPanelSlide PanelSlide(int side, int row, float u) {
  float c = u - 0.01f * static_cast<float>(row);
  float dist = side == 1 ? 360.0f : -360.0f;
  VsPanelSlide r{};
  if (c < 0.0f) {
    r = {static_cast<int>(dist), 0};
  } else if (c < 0.1f) {
    r = {static_cast<int>((1.0f - Ease(3, c / 0.1f)) * dist), 255};
  } else if (c < 0.9f) {
    r = {0, 255};
  } else {
    float e = Ease(1, std::clamp((c - 0.9f) / 0.05f, 0.0f, 1.0f));
    r.offset = static_cast<int>(-dist * e);
    r.alpha = e > 0.0f ? 255 - static_cast<int>(e * 255.0f) : 255;
  }
  r.alpha = std::clamp(r.alpha, 0, 255);
  return r;
}

int InitVsScreen() {
  VsFrameCounter = 0;
  VsDone = 0;
  StopBgm();
  // Releases what an earlier run may still hold, before the handles are loaded anew.
  FreeVsScreen();
  OpenSceneMovie(&Movie, kVsMovie, 0);
  for (int side = 0; side < 2; ++side) LoadCutIn(side);
  Pics.band = LoadShared("vs_black00");
  Pics.cutBackground = LoadShared("vs_cutbg00");
  for (int side = 0; side < 2; ++side) {
    SidePictures& p = Pics.side[side];
    const int c = Entry(side).character;
    // A hidden character gets picture 99 for its names and commands, while portrait, flash and
    // cut-in come from the real character and are blackened when drawn.
    const int named = Hidden(side) ? kHiddenPicture : c;
    p.portrait = LoadPicture(".\\grp\\c_sel_OS\\Chara\\csel_c%02d", c);
    p.flash = LoadPicture(".\\grp\\vsdemo_OS\\vs_flash\\vs_fl%02d", c);
    p.largeName = LoadPicture(".\\grp\\vsdemo_OS\\vs_name00\\vs_name00_%02d", named);
  }
  Pics.bar = LoadShared("vs_ber00");
  Pics.style = LoadShared("vs_style00");
  Pics.colour = LoadShared("vs_color00");
  for (int side = 0; side < 2; ++side) {
    SidePictures& p = Pics.side[side];
    const VsScreenEntry& e = Entry(side);
    const int named = Hidden(side) ? kHiddenPicture : e.character;
    p.panelName = LoadPicture(".\\grp\\vsdemo_OS\\vs_name01\\vs_name01_%02d", named);
    p.swatch = LoadPicture(".\\grp\\vsdemo_OS\\vs_color\\vs_chcolor%02d", e.character);
    p.commands = LoadPicture(".\\grp\\vsdemo_OS\\vs_command\\vs_com%02d_%01d", named,
                             Hidden(side) ? 0 : VsStyleRow(e.style));
  }
  ClockSeconds = 0.0;
  VsClock = 0.0f;
  PortraitClock = 0.0f;
  // Starting at -4 keeps panels and cut-ins off the screen for the first four seconds, until the
  // portraits are nearly through.
  PanelClock = -kPanelStart;
  CutInClock = -kPanelStart;
  return 1;
}

void TickVsScreen() {
  // Uses the clocks set by the previous tick, and the lines below copy VsClock before it advances,
  // so cut-ins run one tick behind the panels.
  UpdateVsCutIns();
  PortraitClock = VsClock;
  PanelClock = VsClock - kPanelStart;
  CutInClock = VsClock - kPanelStart;
  if (Movie.target) {
    if (IsMoviePlaying()) {
      double position = GetMoviePosition();
      ClockSeconds = position < 0.0 ? ClockSeconds + kTick : position;
    } else {
      // A movie that has stopped jumps the clock to its end, which finishes the screen on this
      // same tick.
      ClockSeconds = kVsDuration;
    }
  } else {
    ClockSeconds += 1.0 / 60.0;
  }
  VsClock = static_cast<float>(ClockSeconds);
  // The small margin absorbs rounding in the sum of sixtieths, which could otherwise fall just
  // short and cost one more tick.
  if (ClockSeconds + 1e-6 >= kVsDuration) VsDone = 1;
  ++VsFrameCounter;
}

// Needs the lists recorded by TickVsScreen: drawing again without a tick in between renders empty
// lists, since DrawVsCutIns clears them.
void DrawVsScreen() {
  DrawSceneMovie(&Movie, 0);
  DrawVsCutIns();
  DrawVsPortraits();
  DrawVsPanels();
}

// InitVsScreen also calls this, so handles are nulled and lists reset after release, leaving
// nothing stale for a second call. The lists are freed under the same lock that DrawVsCutIns
// renders them under.
void FreeVsScreen() {
  for (int side = 0; side < 2; ++side) {
    SidePictures& p = Pics.side[side];
    for (TextureHandle* t : {&p.cutIn, &p.mask, &p.portrait, &p.flash, &p.largeName, &p.panelName, &p.swatch,
                             &p.commands})
      Free(t);
    CutInTarget& c = CutIns[side];
    Free(&c.target);
    if (DrawListLock) DrawListLock->Enter();
    if (c.list.table) FreeDrawList(&c.list);
    c.list = DrawList{};
    if (DrawListLock) DrawListLock->Leave();
  }
  for (TextureHandle* t : {&Pics.band, &Pics.cutBackground, &Pics.bar, &Pics.style, &Pics.colour}) Free(t);
  CloseSceneMovie(&Movie);
}
