/*
 * Runs the options screen as a small state machine. On entry it loads pictures and music, then
 * every frame goes either to the row list or to the ranking view, whose return codes decide the
 * next state. One table gives every row an id, and that id alone selects the settings field, the
 * value labels and the rule for changing it, so the id switches have to agree. Edits go straight
 * into LoadedSettings. The enter flag is both the signal to set up and, when raised again at the
 * end of a frame, the signal to stop the music and free the pictures.
 */
#include "scenes/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "battle/BattleTables.h"
#include "battle/VectorTable.h"
#include "host/trace.h"
#include "scenes/Ranking.h"
#include "scenes/SceneManager.h"

// The last two numbers move the drawing position on to the next row, so a larger one leaves a gap.
// Starting from y 88, four steps of 18 put TimeSpeed at 160, and its own 24 puts BgmVolume at 184.
const OptionItem OptionItems[kOptionRows + 1] = {
    {0, "Difficulty", 0, 18},     {1, "DamageLevel", 0, 18},   {3, "WinCount", 0, 18},
    {4, "WinCountVS", 0, 18},     {2, "TimeSpeed", 0, 24},     {7, "BgmVolume", 0, 18},
    {8, "SeVolume", 0, 24},       {10, "VS MODE TYPE", 0, 18}, {11, "DemoSound", 0, 18},
    {12, "HiddenChara", 0, 18},   {13, "CharaDataType", 0, 18}, {14, "StageLimit", 0, 18},
    {15, "CharaFilter", 0, 18},   {16, "GameSpeed", 0, 24},    {22, "BGM", 0, 32},
    {23, "Default", 0, 28},       {24, "Exit", 0, 0},          {0, nullptr, 0, 0},
};

int32_t OptionCursor = 0;
int32_t OptionFrames = 0;
int32_t OptionSubState = 0;
int32_t OptionSceneFrames = 0;
int32_t OptionMusicRestart = 0;
int32_t OptionRankingStart = 0;
int32_t OptionRankingKind = 0;
int32_t BgmTestNumber = 0;

namespace {

constexpr uint32_t kButtonA = 1u << 0;
constexpr uint32_t kButtonB = 1u << 1;
// Serves both as a result of RunOptionMenu and as the OptionSubState value that result leads to.
constexpr int kRankingView = 10000;
constexpr int kFont = 0;
constexpr int kGlyphWidth = 12;
constexpr int kGlyphHeight = 18;

TextureHandle OptionTitlePicture{};
TextureHandle OptionShutterPictures[2]{};
TextureHandle OptionFramePicture{};
TextureHandle OptionVolumePicture{};
TextureHandle OptionExtraPictures[5]{};

const char* const kLevels[] = {"1", "2", "3", "4", "5"};
// Indexed directly by the stored value, so "0" must stay in place although ChangeOptionValue never
// goes below 1 for these rows.
const char* const kWins[] = {"0", "1", "2", "3"};
const char* const kTimeSpeeds[] = {"Infinity", "Slow", "Normal", "Fast", "Fastest"};
const char* const kVsModes[] = {"OFF", "1 MATCH(EVENT MODE)", "Limit 3 Win", "Limit 5 Win", "Limit 8 Win",
                                "Limit 10 Win"};
const char* const kOnOff[] = {"OFF", "ON"};
const char* const kDataTypes[] = {"VELTHORN", "Ver.A+"};

struct ValueLabels {
  const char* const* labels;
  int count;
};

// Takes the length from the array type, so adding a label also widens the range check in
// FormatOptionValue.
template <int N>
constexpr ValueLabels Labels(const char* const (&labels)[N]) {
  return {labels, N};
}

// The settings field of an id, null for ids without one (or without settings).
int32_t* Field(int id) {
  GameSettings* s = LoadedSettings;
  if (!s) return nullptr;
  switch (id) {
    case 0: return &s->Difficulty;
    case 1: return &s->DamageLevel;
    case 2: return &s->TimeSpeed;
    case 3: return &s->WinCount;
    case 4: return &s->WinCountVS;
    case 7: return &s->BgmVolume;
    case 8: return &s->SeVolume;
    case 10: return &s->VsModeType;
    case 11: return &s->DemoSound;
    case 12: return &s->HiddenChara;
    case 13: return &s->CharaDataType;
    case 14: return &s->StageLimit;
    case 15: return &s->CharaFilter;
    case 16: return &s->GameSpeed;
    default: return nullptr;
  }
}

// Volume ids have no labels because DrawRows shows them as bars. For the level rows the text is
// one above the stored value: Difficulty 2 reads "3".
ValueLabels LabelsOf(int id) {
  switch (id) {
    case 0:
    case 1:
    case 16: return Labels(kLevels);
    case 2: return Labels(kTimeSpeeds);
    case 3:
    case 4: return Labels(kWins);
    case 10: return Labels(kVsModes);
    case 11:
    case 12:
    case 14:
    case 15: return Labels(kOnOff);
    case 13: return Labels(kDataTypes);
    default: return {nullptr, 0};
  }
}

void StopTestSound() {
  if (SeSlots[kOptionTestSoundSlot]) SeSlots[kOptionTestSoundSlot]->Stop();
}

void Text(int x, int y, const char* text, int grey, int alpha, int layer) {
  DrawSysFontText(kGlyphWidth, x, kFont, y, text, grey, alpha, layer, kGlyphHeight, 0, 0);
}

// Source and target share one size, so the picture is never scaled. A picture without a handle is
// skipped.
void Picture(TextureHandle t, int sx, int sy, int w, int h, int x, int y, uint32_t colour, int layer) {
  if (t) SubmitSprite(nullptr, t, x, y, w, h, sx, sy, w, h, colour, 0, layer);
}

void LoadOptionPictures() {
  OptionTitlePicture = LoadTextureWithMask(".\\grp\\option\\option_title00.bmp", 1);
  char path[64];
  for (int i = 0; i < 2; ++i) {
    // The file numbers start at 2, so index 0 takes option_Shutter02 and index 1 takes
    // option_Shutter03.
    std::snprintf(path, sizeof path, ".\\grp\\option\\option_Shutter%02d.bmp", i + 2);
    OptionShutterPictures[i] = LoadTextureWithMask(path, 1);
  }
  OptionFramePicture = LoadTextureWithMask(".\\grp\\option\\option_menu09.bmp", 1);
  OptionVolumePicture = LoadTexturePair(nullptr, ".\\grp\\option\\option_Volume01.bmp");
}

// Clearing the handle makes a second call on it do nothing.
void Free(TextureHandle* t) {
  if (*t) FreeTexture(*t);
  *t = nullptr;
}

void FreeOptionPictures() {
  FreeOptionExtraPictures();
  Free(&OptionTitlePicture);
  for (TextureHandle& t : OptionShutterPictures) Free(&t);
  Free(&OptionFramePicture);
  Free(&OptionVolumePicture);
}

void DrawPlayTotals() {
  const Bookkeeping* b = LoadedBookkeeping;
  if (!b) return;
  char time[48], line[80];
  FormatPlayTime(static_cast<uint32_t>(b->TOTAL), time, sizeof time);
  std::snprintf(line, sizeof line, "TOTAL TIME : %s", time);
  Text(386, 80, line, 255, 255, 3);
  std::snprintf(line, sizeof line, "PLAY COUNT : %0u", static_cast<uint32_t>(b->GAME_COUNT));
  Text(386, 98, line, 255, 255, 3);
  FormatPlayTime(static_cast<uint32_t>(b->GAME_TIME), time, sizeof time);
  std::snprintf(line, sizeof line, "PLAY TIME : %s", time);
  Text(386, 116, line, 255, 255, 3);
  std::snprintf(line, sizeof line, "PLAY VS COUNT : %0u", static_cast<uint32_t>(b->VS_GAME_COUNT));
  Text(386, 134, line, 255, 255, 3);
  FormatPlayTime(static_cast<uint32_t>(b->VS_GAME_TIME), time, sizeof time);
  std::snprintf(line, sizeof line, "PLAY VS TIME : %s", time);
  Text(386, 152, line, 255, 255, 3);
}

void DrawRows() {
  uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;
  int x = kOptionX, y = kOptionY;
  // The null label ends the loop, so the table's last entry must remain.
  for (int i = 0; OptionItems[i].label; ++i) {
    const OptionItem& item = OptionItems[i];
    OptionRowSlide slide = SlideOptionRow(i, OptionFrames);
    int alpha = slide.alpha;
    // Only the label slides sideways. The value or bar stays in its column and just fades in with
    // the same alpha.
    Text(x + slide.dx, y, item.label, i == OptionCursor ? 255 : 128, alpha, 3);
    if (item.id == 7 || item.id == 8) {
      int32_t* v = Field(item.id);
      if (v) DrawOptionVolumeBar(alpha, x + 72, y, *v);
    } else {
      char value[80];
      FormatOptionValue(item.id, value, sizeof value);
      if (value[0]) Text(x + 120, y, value, 255, alpha, 3);
    }
    x += item.dx;
    y += item.dy;
  }
  CurrentTextureFilter = filter;
}

int SelectedId() {
  // An out-of-range cursor gives -1, which matches no row id and for which Field returns null.
  return OptionCursor >= 0 && OptionCursor < kOptionRows ? OptionItems[OptionCursor].id : -1;
}

}  // namespace

void FormatPlayTime(uint32_t s, char* out, int size) {
  // Each unit is reduced by the next larger one, except days, which may grow freely. For example,
  // 93784 seconds gives "1d 02h 03m 04s".
  std::snprintf(out, static_cast<size_t>(size), "%0ud %02uh %02um %02us", s / 86400, s / 3600 % 24, s / 60 % 60,
                s % 60);
}

OptionRowSlide SlideOptionRow(int row, int frames) {
  // Each row starts 4 frames after the one above and takes 20 frames to arrive. Row 3 at frame 22
  // has k = 10 and h = 0.5, giving an offset of 18 and an alpha of 127. The sine makes the label
  // slow down as it arrives, while alpha rises evenly.
  int k = std::max(0, frames - 4 * row);
  double h = std::min(1.0, k / 20.0);
  double s = std::sin(M_PI / 2.0 * h);
  return {static_cast<int>(64.0 * (1.0 - s)), static_cast<int>(255.0 * h)};
}

// The stored volume counts down from a full bar: 0 gives 144 pixels, 5 gives 96 and 15 gives none.
// Multiplying before dividing keeps the integer result from losing whole steps.
int OptionVolumeBarWidth(int volume) { return (15 - volume) * 144 / 15; }

void FormatOptionValue(int id, char* out, int size) {
  out[0] = 0;
  if (id == 22) {
    // The range test comes before the lookup, so an outside number never indexes BgmTable.
    const char* name = BgmTestNumber >= 0 && BgmTestNumber < kBgmCount ? BgmTable[BgmTestNumber].File : "";
    if (name[0]) std::snprintf(out, static_cast<size_t>(size), "No.%02d  %.31s", BgmTestNumber, name);
    else std::snprintf(out, static_cast<size_t>(size), "No.%02d  NoFile", BgmTestNumber);
    return;
  }
  ValueLabels labels = LabelsOf(id);
  int32_t* v = Field(id);
  // A stored value outside its label list leaves the text blank instead of reading past the array.
  if (!labels.labels || !v || *v < 0 || *v >= labels.count) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", labels.labels[*v]);
}

void ChangeOptionValue(int id, int step) {
  if (id >= 22 && id <= 24) return;
  // Requested before the field lookup, so the sound plays even when no settings are loaded or the
  // value is already at its limit.
  RequestSound(kOptionCursorSound);
  int32_t* v = Field(id);
  if (!v) return;
  switch (id) {
    case 0:
    case 1:
    // Values stop at the ends instead of wrapping round.
    case 16: *v = std::clamp(*v + step, 0, 4); break;
    // The round timer runs at one of the four speeds the settings check accepts.
    case 2: *v = std::clamp(*v + step, 1, 4); break;
    case 3:
    case 4: *v = std::clamp(*v + step, 1, 3); break;
    case 10: *v = std::clamp(*v + step, 0, 5); break;
    case 11:
    case 12:
    case 13:
    // A toggle ignores the direction of the step, and any non-zero value goes to 0.
    case 15: *v = *v == 0 ? 1 : 0; break;
    // Only OFF passes the settings check: the row stays OFF.
    case 14: *v = 0; break;
    // The step is subtracted because a smaller number means a longer bar. Pressing right at 5
    // stores 4, and the bar grows from 96 to 105 pixels. The new level is applied at once, so the
    // change can be heard while still on the row.
    case 7:
      *v = std::clamp(*v - step, 0, 15);
      SetBgmVolume(SettingsVolumeToCentibels(*v));
      break;
    case 8:
      *v = std::clamp(*v - step, 0, 15);
      SetSeVolume(SettingsVolumeToCentibels(*v));
      break;
    default: break;
  }
}

void ApplyOptionDefaults() {
  if (GameSettings* s = LoadedSettings) {
    s->Difficulty = s->DamageLevel = s->WinCount = s->WinCountVS = s->TimeSpeed = 2;
    s->BgmVolume = s->SeVolume = s->HiddenChara = s->CharaDataType = s->GameSpeed = 0;
    s->DemoSound = s->CharaFilter = 1;
  }
  // The check runs after the assignments, and the volumes are applied last so that they follow the
  // final values.
  RepairGameSettings();
  ApplySoundVolumes();
}

void DrawOptionVolumeBar(int alpha, int x, int y, int volume) {
  uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
  int w = OptionVolumeBarWidth(volume);
  // The fill is cut from the picture's left part rather than squeezed, so its pattern keeps its
  // scale. At volume 15 the width is 0 and nothing is submitted.
  if (w > 0) Picture(OptionVolumePicture, 0, 0, w, 10, x + 53, y + 3, colour, 260);
  Picture(OptionFramePicture, 0, 48, 256, 16, x, y, colour, 260);
  Picture(OptionFramePicture, 0, 32, 256, 16, x, y, colour, 260);
}

void FreeOptionExtraPictures() {
  for (TextureHandle& t : OptionExtraPictures) Free(&t);
}

// Draws first and reads input afterwards, so a change made in this frame appears in the next one.
int RunOptionMenu() {
  Picture(OptionTitlePicture, 0, 0, 208, 64, 32, 8, 0xFFFFFFFFu, 258);
  Picture(OptionShutterPictures[0], 0, 0, 640, 80, 0, 0, 0xFFFFFFFFu, 258);
  Picture(OptionShutterPictures[1], 0, 0, 640, 80, 0, 400, 0xFFFFFFFFu, 258);
  DrawPlayTotals();
  DrawRows();

  uint8_t direction = 0;
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, &direction, &pressed);
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%d %d", direction, static_cast<int>(pressed));
  Text(0, 0, numbers, 255, 255, 200);

  int result = 0;
  if (direction == 6 || direction == 4) {
    // Left and right take the whole frame: cursor movement and buttons are only looked at when
    // neither is given.
    ChangeOptionValue(SelectedId(), direction == 6 ? 1 : -1);
  } else {
    if (direction == 8 || direction == 2) {
      // Adding kOptionRows - 1 steps up without a negative remainder: from row 0, 16 % 17 selects
      // row 16, and down from 16 returns to 0.
      OptionCursor = (OptionCursor + (direction == 2 ? 1 : kOptionRows - 1)) % kOptionRows;
      RequestSound(kOptionCursorSound);
      StopTestSound();
      // Arriving on the SeVolume row plays the test sound. The stop just before it silences a
      // sound still running from an earlier visit.
      if (SelectedId() == 8) RequestSound(kOptionTestSoundSlot);
    }
    // Read after the cursor has moved, so a button pressed in the same frame acts on the new row.
    int id = SelectedId();
    if (pressed & kButtonA) {
      if (id == 17 || id == 18) {
        OptionRankingKind = id;
        result = kRankingView;
      } else if (id == 23) {
        ApplyOptionDefaults();
      } else if (id == 24) {
        // The Exit row repairs the settings and reloads both battle tables before leaving. Button
        // B returns the same -1 without these steps.
        RepairGameSettings();
        LoadVectorTable();
        LoadBattleTables();
        result = -1;
      }
    } else if (pressed & kButtonB) {
      result = -1;
    }
  }
  SubmitColourRect(nullptr, 0, 0, 640, 480, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 256);
  ++OptionFrames;
  return result;
}

int RunOptionRankingView() {
  if (OptionRankingStart) {
    EnterRankingScreen();
    OptionRankingStart = 0;
  }
  BeginRankingFrame();
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  // Rewritten from this frame's buttons every time, so a press made before t passes 1 is not
  // remembered for later.
  RankingScreen.exitFlag = pressed ? 1 : 0;
  DrawRankingScreen();
  float t = RankingScreen.t;
  // There are three ways out: t passing 10 when the view was not opened from the title, a negative
  // exit flag, which can only appear after the assignment above, or a button press once t is past
  // 1.
  if ((RankingFromTitle == 0 && t > 10.0f) || RankingScreen.exitFlag < 0 || (t > 1.0f && RankingScreen.exitFlag)) {
    LeaveRankingScreen();
    OptionMusicRestart = 1;
    return -1;
  }
  return 0;
}

int RunOptionsScene() {
  if (SceneEnterFlag) {
    OptionFrames = 0;
    SceneEnterFlag = 0;
    OptionCursor = 0;
    OptionSubState = 0;
    StopBgm();
    LoadOptionPictures();
    LoadSe(".\\se\\se_test", kOptionTestSoundSlot);
    // Only raises the request. The block below carries it out in this same frame, and it also
    // serves the return from the ranking view.
    OptionMusicRestart = 1;
  }
  if (OptionMusicRestart) {
    StopBgm();
    LoadBgm(kOptionMusic);
    PlayBgm();
    OptionMusicRestart = 0;
    char line[32];
    std::snprintf(line, sizeof line, "options-music %d", GetPlayingBgm());
    host::Trace(line);
  }
  if (OptionSubState == 0) {
    int r = RunOptionMenu();
    if (r == -1) {
      // Raising the flag along with the scene change makes the test at the end of this function
      // free the pictures in the same frame.
      SceneEnterFlag = 1;
      CurrentScene = SceneId::Title;
      StopTestSound();
      StopBgm();
    } else if (r == kRankingView) {
      OptionSubState = kRankingView;
      // The view itself first runs on the next frame, because this branch has already used the
      // current one.
      OptionRankingStart = 1;
      StopTestSound();
    }
  } else if (OptionSubState == kRankingView) {
    if (RunOptionRankingView() == -1) {
      OptionSubState = 0;
      // Restarts the slide-in of the rows. The cursor is left where it was.
      OptionFrames = 0;
    }
  }
  ++OptionSceneFrames;
  // The flag was cleared on entry, so finding it set here means the scene is ending or will be
  // entered afresh. Either way the pictures must go, since the next entry loads them again over
  // the old handles.
  if (CurrentScene != SceneId::Option || SceneEnterFlag) {
    StopBgm();
    FreeOptionPictures();
  }
  return 1;
}
