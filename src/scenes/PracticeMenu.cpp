/*
 * Runs the practice pause menu as a state machine stepped once a frame. ToggleTrainingPause raises
 * a request; RunTrainingMenu answers it by building the menu, then reads input, ticks, draws and,
 * once the closed state is reached, applies the result and frees everything. Pages are tables of
 * rows whose callbacks change and draw a setting, and BuildTrainingMenuPage copies them into one
 * of two item lists so that the old page can slide out while the new one slides in. Help texts
 * come from an ini file and are drawn with a glyph sheet cached on disk.
 */
#include "scenes/PracticeMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/IniFile.h"
#include "app/AppFrame.h"
#include "app/BitmapFont.h"
#include "app/PlayerInput.h"
#include "app/SpriteTask.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "battle/BattleState.h"
#include "battle/GameMode.h"
#include "gfxx/image.h"
#include "host/files.h"
#include "scenes/CommandList.h"
#include "scenes/PauseMenu.h"
#include "scenes/PlayerSetup.h"
#include "scenes/Practice.h"
#include "scenes/SceneManager.h"

// Owned by RunTrainingMenu; null while no menu exists.
TrainingMenu* CurrentTrainingMenu = nullptr;
// 1 asks RunTrainingMenu to build a menu and is cleared once that is done; 2 is left by an unpause
// and builds nothing.
uint8_t TrainingMenuRequest = 0;
int32_t TrainingMenuOpen = 0;
// Cursor and page outlive the menu, so it reopens where it was left.
int32_t SavedTrainingCursor = 0;
int32_t SavedTrainingPage = 0;
int32_t CommandListSide = 0;
int32_t CommandListScroll = 0;
// Owns its entries and their strings; FreeTrainingCaptions releases them.
DynArray* TrainingCaptions = nullptr;
WordTextureInfo* TrainingGlyphInfo = nullptr;
DynArray* TrainingGlyphPages = nullptr;

namespace {

TrainingMenu* DefaultNewTrainingMenu() { return new (std::nothrow) TrainingMenu{}; }

constexpr uint32_t kButtonA = 1u << 0;
constexpr uint32_t kButtonC = 1u << 2;
constexpr uint32_t kButtonD = 1u << 3;
constexpr uint32_t kCancelMask = 0x102;
constexpr uint32_t kPagePrevious = 0x20;
constexpr uint32_t kPageNext = 0x10;
constexpr uint32_t kHideMask = 0x200;
constexpr int kCaptionChars = 256;
// Must agree with the slide step of 0.0625 in TickTrainingMenu, which is 1/16.
constexpr int kSlideFrames = 16;
const char* const kTrainingIni = ".\\grp\\Training\\Training.ini";
const char* const kGlyphIni = ".\\grp\\Training\\TMFont.ini";
const char* const kGlyphPage = ".\\grp\\Training\\TMFont%02d.bmp";
const char* const kDashes = "--------";

// The count is also the range a setting wraps in, so adding a name makes a new value selectable.
struct SettingCaptions {
  int count;
  const char* const* names;
};
const char* const kStatus[] = {"STAND", "JUMP", "CROUCH", "CPU", "MANUAL", "DUMMY"};
const char* const kAction[] = {"OFF",       "ACTION A",  "ACTION B",  "ACTION C", "ACTION D",
                               "RECOVER A", "RECOVER B", "RECOVER C", "RECOVER D"};
const char* const kDefence[] = {"OFF", "ALL GUARD", "STATUS GUARD", "ALL SHIELD", "STATUS SHIELD", "DODGE"};
const char* const kNormalComboRandom[] = {"NORMAL", "COMBO", "RANDOM"};
const char* const kLife[] = {"RECOVER 100%", "RECOVER  75%", "RECOVER  50%", "RECOVER  25%", "NO RECOVER"};
const char* const kCircuit[] = {"NORMAL", "MAX", "Immediately MAX", "UNLIMITED"};
const char* const kPercent[] = {"100%", "75%", "50%", "25%", "0%"};
const char* const kRecover[] = {"NEUTRAL", "BACK", "FORWARD", "RANDOM1", "RANDOM2", "OFF"};
const char* const kCounter[] = {"NORMAL", "LOW COUNTER", "HIGH COUNTER", "RANDOM", "RANDOM LOW", "RANDOM HIGH"};
const char* const kThrow[] = {"NORMAL",           "ALL-FAST FRAME",    "ALL-LATE FRAME",     "ALL-RANDOM FRAME",
                              "RANDOM-FAST FRAME", "RANDOM-LATE FRAME", "RANDOM-RANDOM FRAME"};
const char* const kNormalAllRandom[] = {"NORMAL", "ALL", "RANDOM"};
const char* const kOnOff[] = {"ON", "OFF"};
const char* const kOffOn[] = {"OFF", "ON"};
const char* const kOffNormal[] = {"OFF", "NORMAL"};
const char* const kAttack[] = {"OFF", "COMBO", "HIT SKILL"};
#define CAPTIONS(a) {static_cast<int>(sizeof(a) / sizeof(a[0])), a}
// Indexed by setting position, so the order must match the Setting enum and the fields of
// TrainingSettingsRecord.
const SettingCaptions kSettingCaptions[kTrainingSettingCount] = {
    CAPTIONS(kStatus),  CAPTIONS(kAction),  CAPTIONS(kDefence), CAPTIONS(kNormalComboRandom),
    CAPTIONS(kLife),    CAPTIONS(kCircuit), CAPTIONS(kPercent), CAPTIONS(kPercent),
    CAPTIONS(kRecover), CAPTIONS(kRecover), CAPTIONS(kCounter), CAPTIONS(kThrow),
    CAPTIONS(kNormalAllRandom), CAPTIONS(kOnOff), CAPTIONS(kOffOn), CAPTIONS(kOffNormal),
    CAPTIONS(kAttack)};
#undef CAPTIONS

// Positions as taken by TrainingSettingAt, not the order of rows on screen.
enum Setting {
  kStatusSetting = 0,
  kActionSetting,
  kDefenceSetting,
  kDefenceTypeSetting,
  kLifeSetting,
  kCircuitSetting,
  kGuardGaugeSetting,
  kGuardQualitySetting,
  kAirSetting,
  kDownSetting,
  kCounterSetting,
  kThrowSetting,
  kReduceSetting,
  kCriticalSetting,
  kStatusDisplaySetting,
  kInputDisplaySetting,
  kAttackDisplaySetting,
};

// Both bounds are included: 3 to 5 covers CPU, MANUAL and DUMMY.
bool StatusIn(int low, int high) {
  return TrainingSettings.dummyStance >= low && TrainingSettings.dummyStance <= high;
}
// Rows that ignore left, right and C under the current stance.
bool InputGuarded(int setting) {
  // Action and defence rows are locked under CPU, MANUAL and DUMMY; the two recovery rows stay
  // open under CPU.
  if (setting >= kActionSetting && setting <= kDefenceTypeSetting) return StatusIn(3, 5);
  if (setting == kAirSetting || setting == kDownSetting) return StatusIn(4, 5);
  return false;
}
// Rows that show dashes under the current stance.
bool ShownDashed(int setting) {
  if (setting >= kActionSetting && setting <= kDefenceTypeSetting) return StatusIn(3, 5);
  if (setting == kAirSetting || setting == kDownSetting || setting == kThrowSetting) return StatusIn(4, 5);
  return false;
}

// The slide value runs from 1 to 0 for both lists, so the outgoing rows use it directly and the
// incoming ones its complement. The menu's own fade scales both.
float Alpha(const TrainingMenuItem* item) {
  const float slide = item->slideDirection == -1 ? item->slide : 1.0f - item->slide;
  return slide * item->menu->fade;
}
// Offsets reach 64 pixels. The outgoing list is pushed along pageStep while the incoming one
// starts on the opposite side, so both travel the same way.
int SlideOffset(const TrainingMenuItem* item) {
  const int step = item->menu->pageStep;
  if (item->slideDirection == -1) return static_cast<int>(64.0f * step * CosineEase(1.0f - item->slide));
  return static_cast<int>(-64.0f * step * CosineEase(item->slide));
}
// In a built item row.height holds the running total down the page, not the height of that row.
int ItemY(const TrainingMenuItem* item) { return item->menu->originY + item->row.height; }

void DrawCentred(int cx, int y, const char* text, int alpha, int layer) {
  const int width = MeasureSysFontText(0, text);
  DrawSysFontText(16, cx - width / 2, 0, y, text, 255, alpha, layer, 16, 0, 0);
}

// Only the selected row shows help. The text starts at x 96 and settles at 32 over 16 frames, and
// starts again when the cursor moves because that zeroes framesSinceBuilt. A key without a caption
// draws nothing.
void DrawHelp(TrainingMenuItem* item, bool withValue) {
  if (!item->selected) return;
  TrainingMenu* menu = item->menu;
  const float t =
      menu->framesSinceBuilt >= 16 ? 1.0f : CosineEase(static_cast<float>(menu->framesSinceBuilt) / 16.0f);
  const int x = static_cast<int>((1.0f - t) * 64.0f) + 32;
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(t * 255.0f * menu->fade, 0.0f, 255.0f));
  const uint32_t colour = (alpha << 24) | 0xFFFFFF;
  if (const char* line = FindTrainingCaption(item->row.key))
    DrawWordText(TrainingGlyphInfo, TrainingGlyphPages, x, 372, line, colour, 1022);
  if (!withValue) return;
  const int32_t* value = TrainingSettingAt(item->row.setting);
  char key[40];
  // A value's help key is the row's key plus two digits: life at value 4 looks up life04.
  std::snprintf(key, sizeof key, "%s%02d", item->row.key, value ? *value : 0);
  if (const char* line = FindTrainingCaption(key))
    DrawWordText(TrainingGlyphInfo, TrainingGlyphPages, x, 396, line, colour, 1022);
}

// The row's value centred at x 480 (at rest), then its help text.
int DrawValueAndHelp(TrainingMenuItem* item, bool helpWithValue) {
  char buffer[32];
  const int alpha = static_cast<int>(255.0f * Alpha(item));
  // Outgoing text goes on its own layer, apart from the incoming text.
  const int layer = item->slideDirection == -1 ? 765 : 766;
  DrawCentred(SlideOffset(item) + 100 + 380, ItemY(item), TrainingRowValueText(item, buffer, sizeof buffer), alpha,
              layer);
  DrawHelp(item, helpWithValue);
  return 1;
}

int DrawSettingRow(TrainingMenuItem* item) { return DrawValueAndHelp(item, true); }

int DrawActionRow(TrainingMenuItem* item) {
  DrawHelp(item, false);
  return 1;
}

int DrawRecordingRow(TrainingMenuItem* item) { return DrawValueAndHelp(item, false); }

// Left and right wrap around and C returns to 0. LIFE has five captions, so left from 0 gives 4
// and right from 4 gives 0.
int ChangeSettingRow(TrainingMenuItem* item) {
  int32_t* value = TrainingSettingAt(item->row.setting);
  if (!value) return 1;
  const int count = kSettingCaptions[item->row.setting].count;
  // Handled before the stance check, so DEFAULT also resets rows that currently ignore input.
  if (item->reset) {
    *value = 0;
    item->reset = 0;
    return 1;
  }
  if (InputGuarded(item->row.setting)) return 1;
  if (item->pressed & kButtonC) *value = 0;
  else if (item->direction == 4) *value = *value <= 0 ? count - 1 : *value - 1;
  else if (item->direction == 6) *value = *value >= count - 1 ? 0 : *value + 1;
  return 1;
}

// The recording row has no setting to change; pressing A on it is handled in TickTrainingMenu.
int ChangeNothing(TrainingMenuItem*) { return 1; }

// The height is the distance from the row above: 17 keeps rows together and 21 leaves a gap before
// a new group.
#define SETTING_ROW(i, caption, key, action, height, setting) \
  {i, action, 0, height, caption, DrawSettingRow, ChangeSettingRow, key, setting}
#define ACTION_ROW(i, caption, key, action, height) {i, action, 0, height, caption, DrawActionRow, nullptr, key, -1}
// The index of -1 ends a page; BuildTrainingMenuPage stops on it.
#define END_ROW {-1, 0, 0, 0, "", nullptr, nullptr, "", -1}

// Rows refer to settings by enum value, so they can be reordered without touching the settings
// record. The builder numbers the items itself.
const TrainingMenuRow kSystemPage[] = {
    ACTION_ROW(0, "CONTINUE", "continue", kTrainingContinue, 21),
    ACTION_ROW(1, "RESTART", "restart", kTrainingRestart, 21),
    SETTING_ROW(2, "LIFE", "life", 0, 21, kLifeSetting),
    SETTING_ROW(3, "MAGIC CIRCUIT", "magiccircuit", 0, 17, kCircuitSetting),
    SETTING_ROW(4, "GUARD GAUGE", "guardgauge", 0, 17, kGuardGaugeSetting),
    SETTING_ROW(5, "GUARD QUALITY", "guardquality", 0, 17, kGuardQualitySetting),
    SETTING_ROW(6, "ATTACK DISPLAY", "attackdisplay", 7, 21, kAttackDisplaySetting),
    SETTING_ROW(7, "INPUT DISPLAY", "inputdisplay", 8, 17, kInputDisplaySetting),
    SETTING_ROW(8, "STATUS DISPLAY", "statusdisplay", 9, 17, kStatusDisplaySetting),
    ACTION_ROW(9, "DEFAULT", "default", kTrainingDefault, 21),
    ACTION_ROW(10, "COMMAND LIST", "commandlist", kTrainingCommandList, 21),
    ACTION_ROW(11, "CONTROLLER SETTING", "keyconfig", 0, 21),
    ACTION_ROW(12, "VIEW SCREEN", "viewscreen", kTrainingViewScreen, 21),
    ACTION_ROW(13, "CHARACTER SELECT", "charaselect", kTrainingCharacterSelect, 17),
    ACTION_ROW(14, "EXIT", "exit", kTrainingExit, 21),
    END_ROW,
};
const TrainingMenuRow kEnemyPage[] = {
    SETTING_ROW(0, "ENEMY STATUS", "e_status", 1, 21, kStatusSetting),
    SETTING_ROW(1, "ENEMY ACTION", "e_action", 2, 17, kActionSetting),
    SETTING_ROW(2, "ENEMY DEFENCE", "e_defence", 3, 17, kDefenceSetting),
    SETTING_ROW(3, "ENEMY DEFENCETYPE", "e_defencetype", 4, 17, kDefenceTypeSetting),
    SETTING_ROW(4, "AIR RECOVERY", "airrecover", 5, 21, kAirSetting),
    SETTING_ROW(5, "DOWN RECOVERY", "downrecover", 6, 17, kDownSetting),
    SETTING_ROW(6, "THROW RECOVERY", "throwrecover", 0, 17, kThrowSetting),
    SETTING_ROW(7, "REDUCE DAMAGE", "reducedamage", 0, 21, kReduceSetting),
    SETTING_ROW(8, "COUNTER HIT", "counterhit", 0, 17, kCounterSetting),
    SETTING_ROW(9, "CRITICAL HIT", "criticalhit", 0, 17, kCriticalSetting),
    ACTION_ROW(10, "DEFAULT", "e_default", kTrainingDefault, 21),
    {11, kTrainingDummyRecording, 0, 21, "DUMMY RECORDING", DrawRecordingRow, ChangeNothing, "dummyrecord", -1},
    END_ROW,
};
#undef SETTING_ROW
#undef ACTION_ROW
#undef END_ROW

// Marks the state as just entered so that its first-frame work runs on the next tick. Frames
// restart at 0, but the end of the current tick already raises them to 1.
void SetState(TrainingStateRecord* record, int state) {
  record->entered = 1;
  record->state = state;
  record->frames = 0;
}
// True on the state's first frame (and clears the mark).
bool FirstFrame(TrainingStateRecord* record) {
  if (!record->entered) return false;
  record->entered = 0;
  return true;
}

// Slots are set to null after deletion, so a list can be cleared again or refilled.
void DeleteList(TrainingMenuItem** list) {
  for (int i = 0; i < kTrainingListSlots; ++i) {
    delete list[i];
    list[i] = nullptr;
  }
}

void TickItem(TrainingMenuItem* item) {
  if (FirstFrame(&item->state)) item->state.frames = 0;
  // Runs before the input is cleared, so it uses the direction, buttons and reset mark that the
  // previous tick left on the item.
  if (item->row.change) item->row.change(item);
  item->direction = 0;
  item->pressed = 0;
  if (item->selected) {
    item->highlight = 1.0f;
    ++item->framesSelected;
  } else if (item->highlight >= 1.0f) {
    // On losing the selection the highlight drops to 0.7 and then by 0.05 a frame, fading out in
    // about 14 frames.
    item->highlight = 0.7f;
  } else {
    item->highlight = std::max(0.0f, item->highlight - 0.05f);
  }
  ++item->framesAlive;
  ++item->state.frames;
}

void DrawItem(TrainingMenuItem* item, bool slidingOut) {
  if (item->row.draw) item->row.draw(item);
  TrainingMenu* menu = item->menu;
  const int y = ItemY(item);
  // The highlight pulls the caption up to 32 pixels to the left, and it drifts back as the
  // highlight fades.
  const int x = 100 + SlideOffset(item) - static_cast<int>(32.0f * CosineEase(item->highlight));
  DrawSysFontText(16, x, 0, y, item->row.caption, 255, static_cast<int>(255.0f * Alpha(item)),
                  slidingOut ? 765 : 766, 16, 0, 0);
  const uint32_t bandAlpha = static_cast<uint32_t>(std::clamp(item->highlight * 200.0f * menu->fade, 0.0f, 255.0f));
  // The two ends blend in opposite directions, so the gradient reverses as the highlight goes from
  // 1 to 0.
  const uint32_t left = (bandAlpha << 24) | (LerpColourRGB(0x00A0A0, 0x002080, 1.0f - item->highlight) & 0xFFFFFF);
  const uint32_t right = (bandAlpha << 24) | (LerpColourRGB(0x00A0A0, 0x002080, item->highlight) & 0xFFFFFF);
  SubmitColourRect(nullptr, 0, y, 640, 16, left, right, left, right, slidingOut ? 1021 : 1022);
}

// The clamp keeps the alpha within one byte; without it a larger value would lose its upper bits
// in the shift.
uint32_t WithAlpha(uint32_t rgb, float alpha) {
  return (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24) | (rgb & 0xFFFFFF);
}

// Runs once, after the menu has closed during a battle. Resume and restart go through
// ToggleTrainingPause; the scene changes clear Paused directly, so they raise no menu request.
void ApplyResult(TrainingMenu* menu) {
  const int human = HumanSide;
  switch (menu->result) {
    case kTrainingResume:
      ApplyDummyStance(human, 0);
      ToggleTrainingPause();
      SceneEnterFlag = 0;
      break;
    case kTrainingRestartResult:
      // Restart forces the stance, where resuming passes 0.
      ApplyDummyStance(human, 1);
      ToggleTrainingPause();
      FreezeRequest = 1;
      SceneEnterFlag = 1;
      break;
    case kTrainingCharaSelectResult:
      GameMode = GameMode::Practice;
      ChangeScene(SceneId::CharaSelect, 1);
      // Marks no stance as applied, so the old one is not carried over from this battle.
      LastDummyStance = -1;
      Paused = 0;
      break;
    case kTrainingTitleResult:
      ChangeScene(SceneId::Title, 1);
      Paused = 0;
      break;
    default:
      break;
  }
}

void FreeGlyphSheet() {
  // The array holds only pointers, so the textures are released before it.
  if (TrainingGlyphPages) {
    for (unsigned i = 0; i < TrainingGlyphPages->count; ++i) {
      auto handle = static_cast<TextureHandle>(TrainingGlyphPages->PointerAt(i));
      if (handle) FreeTexture(handle);
    }
    DeleteDynArray(TrainingGlyphPages);
    TrainingGlyphPages = nullptr;
  }
  FreeWordTextureInfo(TrainingGlyphInfo);
  TrainingGlyphInfo = nullptr;
}

}  // namespace

// Can be replaced. The result may be null, and otherwise is released with delete, so it must come
// from new.
TrainingMenu* (*NewTrainingMenu)() = DefaultNewTrainingMenu;
// Ends with null; the number of pages is found by counting up to it.
const TrainingMenuRow* const TrainingMenuPages[3] = {kSystemPage, kEnemyPage, nullptr};

// Null for an unknown setting or a value outside its captions, which TrainingRowValueText turns
// into an empty string.
const char* TrainingValueCaption(int setting, int value) {
  if (setting < 0 || setting >= kTrainingSettingCount) return nullptr;
  const SettingCaptions& c = kSettingCaptions[setting];
  return value >= 0 && value < c.count ? c.names[value] : nullptr;
}

// Only the recording row writes to the buffer. Other rows return fixed strings, so callers must
// use the returned pointer and not the buffer.
const char* TrainingRowValueText(const TrainingMenuItem* item, char* buffer, int size) {
  if (item->row.action == kTrainingDummyRecording) {
    // Frames at 60 a second become seconds and hundredths: 125 frames are 2 seconds and 5 frames,
    // and 5 * 5 / 3 = 8, giving 02"08.
    const uint32_t frames = DummyRecording.frameCount;
    if (DummyRecordingDone && DummyRecording.buffer && frames)
      std::snprintf(buffer, static_cast<size_t>(size), "%02d\"%02d", static_cast<int>(frames % 3600 / 60),
                    static_cast<int>(frames % 60 * 5 / 3));
    else
      std::snprintf(buffer, static_cast<size_t>(size), "--\"--");
    return buffer;
  }
  if (ShownDashed(item->row.setting)) return kDashes;
  const int32_t* value = TrainingSettingAt(item->row.setting);
  const char* caption = value ? TrainingValueCaption(item->row.setting, *value) : nullptr;
  return caption ? caption : "";
}

// Sets TrainingMenuOpen in both directions, so code that closes the menu must clear the flag after
// calling this.
int ToggleTrainingPause() {
  Paused = Paused ? 0 : 1;
  TrainingMenuRequest = Paused ? 1 : 2;
  TrainingMenuOpen = 1;
  return Paused;
}

int BuildTrainingMenuPage(TrainingMenu* menu, int page) {
  if (!menu->pages || !menu->pages[0]) return 0;
  // Switching lists first keeps the current page's items alive in the other list for the slide;
  // the list emptied here is the older one.
  menu->activeList ^= 1;
  TrainingMenuItem** list = menu->lists[menu->activeList];
  DeleteList(list);
  int pages = 0;
  while (menu->pages[pages]) ++pages;
  // Pages wrap: with two pages, -1 becomes 1 and 2 becomes 0.
  if (page < 0) page = pages - 1;
  if (page >= pages) page = 0;
  menu->originX = 100;
  menu->originY = 8;
  int x = 0, y = 0, n = 0;
  // Turns the steps into totals. Heights 21, 21, 21, 17 become 21, 42, 63, 80, which ItemY places
  // at 29, 50, 71 and 88.
  for (const TrainingMenuRow* row = menu->pages[page]; row->index != -1; ++row, ++n) {
    x += row->xStep;
    y += row->height;
    if (n >= kTrainingListSlots) continue;
    auto* item = new (std::nothrow) TrainingMenuItem{};
    // A failed allocation leaves an empty slot that is still counted, which is why the loops over
    // the lists test for null.
    if (!item) continue;
    item->menu = menu;
    item->state = {1, 0, 0};
    item->row = *row;
    item->row.index = n;
    item->row.xStep = x;
    item->row.height = y;
    list[n] = item;
  }
  menu->rowCount = std::min(n, kTrainingListSlots);
  menu->pageIndex = page;
  menu->framesSinceBuilt = 0;
  return menu->rowCount;
}

// Items are ticked first, then the selected item receives this frame's input, then the state runs.
// A setting therefore changes one tick after its button press, and a moved cursor is highlighted
// on the next tick.
void TickTrainingMenu(TrainingMenu* menu) {
  TrainingMenuItem** active = menu->lists[menu->activeList];
  TrainingMenuItem** other = menu->lists[menu->activeList ^ 1];
  for (int i = 0; i < kTrainingListSlots; ++i) {
    if (active[i]) TickItem(active[i]);
    // The other list is ticked only during a slide, when it is on screen.
    if (other[i] && menu->state.state == kTrainingPageSlide) TickItem(other[i]);
  }
  if (menu->state.state == kTrainingActive) {
    for (int i = 0; i < kTrainingListSlots; ++i) {
      TrainingMenuItem* item = active[i];
      if (!item) continue;
      item->selected = item->row.index == menu->cursor;
      if (item->selected) {
        item->direction = menu->direction;
        item->pressed = menu->pressed;
      }
    }
  }
  TrainingStateRecord& s = menu->state;
  switch (s.state) {
    case kTrainingOpening:
      if (FirstFrame(&s)) {
        menu->dim = 180;
        menu->fadeDirection = 1;
      }
      // Opening passes straight to the active state, so input is accepted while the menu is still
      // fading in.
      SetState(&s, kTrainingActive);
      FirstFrame(&s);
      break;
    case kTrainingClosing:
      // The first frame starts the fade-out and must not test for its end, since fadeDirection is
      // usually 0 already at that point.
      if (FirstFrame(&s)) menu->fadeDirection = -1;
      else if (menu->fadeDirection == 0) SetState(&s, kTrainingClosed);
      break;
    case kTrainingActive: {
      FirstFrame(&s);
      // Cleared on every active tick, so neither playback nor recording stays on. The recording
      // row sets its flags further down and leaves this state at once, which is what preserves
      // them.
      PracticeFlags = 0;
      if (menu->rowCount > 0) {
        if (menu->direction == 2) {
          menu->cursor = (menu->cursor + 1) % menu->rowCount;
          menu->framesSinceBuilt = 0;
        } else if (menu->direction == 8) {
          // Adding rowCount before the step keeps the remainder from going negative: 0 with 15
          // rows becomes 14.
          menu->cursor = (menu->cursor + menu->rowCount - 1) % menu->rowCount;
          menu->framesSinceBuilt = 0;
        }
      }
      const uint32_t pressed = menu->pressed;
      // A comes first, so other buttons pressed on the same tick are ignored. The cursor has
      // already moved, so A acts on the row it has just reached.
      if (pressed & kButtonA) {
        const TrainingMenuItem* item =
            menu->cursor >= 0 && menu->cursor < kTrainingListSlots ? active[menu->cursor] : nullptr;
        switch (item ? item->row.action : 0) {
          case kTrainingDummyRecording:
            // Recording begins with an empty buffer and the menu then closes as a normal resume.
            PracticeFlags = kPracticeDummyRecord;
            CreateDummyRecording();
            menu->result = kTrainingResume;
            SetState(&s, kTrainingClosing);
            break;
          case kTrainingCommandList:
            SetState(&s, kTrainingCommandListView);
            menu->visible = 0;
            // Tells RunTrainingCommandList to load the list for the human side on its first call.
            CommandListReload = 1;
            break;
          case kTrainingViewScreen:
            SetState(&s, kTrainingHidden);
            menu->visible = 0;
            break;
          case kTrainingDefault:
            // Only marks the rows of the page on screen; each setting goes to 0 in its own change
            // callback on the next tick, and the other page is untouched.
            for (int i = 0; i < kTrainingListSlots; ++i)
              if (active[i]) active[i]->reset = 1;
            break;
          case kTrainingContinue:
          case kTrainingRestart:
          case kTrainingCharacterSelect:
          case kTrainingExit:
            // Maps actions to results by distance, so both sets of constants must run in the same
            // order: continue, restart, character select, exit.
            menu->result = item->row.action - kTrainingContinue + kTrainingResume;
            SetState(&s, kTrainingClosing);
            break;
          default:
            break;
        }
      } else if (pressed & kCancelMask) {
        menu->result = kTrainingResume;
        SetState(&s, kTrainingClosing);
      } else if (pressed & kPagePrevious) {
        menu->pageStep = -1;
        SetState(&s, kTrainingPageSlide);
      } else if (pressed & kPageNext) {
        menu->pageStep = 1;
        SetState(&s, kTrainingPageSlide);
      } else if (pressed & kHideMask) {
        SetState(&s, kTrainingHidden);
        menu->visible = 0;
      }
      break;
    }
    case kTrainingCommandListView: {
      FirstFrame(&s);
      const int r = RunTrainingCommandList(HumanSide);
      if (r == 0) {
        SetState(&s, kTrainingActive);
        menu->visible = 1;
      } else if (r == -1) {
        menu->result = kTrainingResume;
        SetState(&s, kTrainingClosed);
      }
      break;
    }
    case kTrainingPageSlide: {
      if (FirstFrame(&s)) {
        menu->cursor = 0;
        BuildTrainingMenuPage(menu, menu->pageIndex + menu->pageStep);
        // Building swapped the lists, so both pointers must be read again before the loop below.
        active = menu->lists[menu->activeList];
        other = menu->lists[menu->activeList ^ 1];
      }
      // The first slide tick sees frames at 1 and gives 0.9375; the sixteenth gives 0 and ends the
      // slide.
      menu->slide = 1.0f - static_cast<float>(s.frames) * 0.0625f;
      if (s.frames >= kSlideFrames) {
        menu->slide = 0.0f;
        SetState(&s, kTrainingActive);
      }
      // Runs on the last tick too, so the incoming items receive slide 0 and rest at full opacity
      // with no offset.
      for (int i = 0; i < kTrainingListSlots; ++i) {
        if (active[i]) {
          active[i]->slideDirection = 0;
          active[i]->slide = menu->slide;
        }
        if (other[i]) {
          other[i]->slideDirection = -1;
          // Lets the old row's highlight fade and stops its help text.
          other[i]->selected = 0;
          other[i]->slide = menu->slide;
        }
      }
      // Another page press during the slide starts a new one from the page just built. On the tick
      // that ends the slide the press is dropped.
      if (s.state == kTrainingPageSlide && (menu->pressed & (kPagePrevious | kPageNext))) {
        menu->pageStep = (menu->pressed & kPagePrevious) ? -1 : 1;
        SetState(&s, kTrainingPageSlide);
      }
      break;
    }
    case kTrainingHidden:
      FirstFrame(&s);
      // The press that brings the menu back does nothing else, because row actions run only in the
      // active state.
      if (menu->pressed) {
        SetState(&s, kTrainingActive);
        menu->visible = 1;
      }
      break;
    default:
      break;
  }
  if (menu->fadeDirection > 0) {
    // Thirteen steps of 0.08 cover the whole fade. Setting fadeDirection to 0 at the end is the
    // signal the closing state waits for.
    menu->fade += 0.08f;
    if (menu->fade >= 1.0f) {
      menu->fade = 1.0f;
      menu->fadeDirection = 0;
    }
  } else if (menu->fadeDirection < 0) {
    menu->fade -= 0.08f;
    if (menu->fade <= 0.0f) {
      menu->fade = 0.0f;
      menu->fadeDirection = 0;
    }
  }
  ++s.frames;
  ++menu->framesSinceBuilt;
  ++menu->frames;
}

void DrawTrainingMenu(TrainingMenu* menu) {
  if (!menu->visible) return;
  // Changed for this menu's drawing only and put back at the end.
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = kPracticeLinearFilter;
  const bool sliding = menu->state.state == kTrainingPageSlide;
  for (int i = 0; i < kTrainingListSlots; ++i) {
    if (TrainingMenuItem* item = menu->lists[menu->activeList][i]) DrawItem(item, false);
    if (!sliding) continue;
    if (TrainingMenuItem* item = menu->lists[menu->activeList ^ 1][i]) DrawItem(item, true);
  }
  const float fade = menu->fade;
  DrawCentred(80, 356, "Information", static_cast<int>(fade * 255.0f), 766);
  for (int y : {366, 432}) {
    // Each rule is two halves that are opaque in the middle of the screen and clear at its edges.
    const uint32_t edge = WithAlpha(0xFFFFFF, 0.0f), centre = WithAlpha(0xFFFFFF, fade * 255.0f);
    SubmitColourRect(nullptr, 0, y, 320, 2, edge, centre, edge, centre, 1022);
    SubmitColourRect(nullptr, 320, y, 320, 2, centre, edge, centre, edge, 1022);
  }
  const uint32_t band = WithAlpha(0, fade * 180.0f);
  SubmitColourRect(nullptr, 0, 366, 640, 68, band, band, band, band, 1022);
  const uint32_t dim = WithAlpha(0, static_cast<float>(menu->dim) * fade);
  SubmitColourRect(nullptr, 0, 0, 640, 480, dim, dim, dim, dim, 1021);
  CurrentTextureFilter = filter;
}

// Deletes the items only; RunTrainingMenu deletes the menu itself afterwards.
void DeleteTrainingMenu(TrainingMenu* menu) {
  if (!menu) return;
  DeleteList(menu->lists[0]);
  DeleteList(menu->lists[1]);
}

// Returns whether the menu was visible this frame, 0 without a menu, or 1 when one could not be
// created.
int RunTrainingMenu() {
  if (TrainingMenuRequest == 1) {
    if (PracticeFlags) {
      // Pausing during a dummy recording finishes it, and both recording and playback are rewound.
      // This has to precede the clearing of the flags it tests.
      if (PracticeFlags & kPracticeDummyControl) {
        if (PracticeFlags & kPracticeRecording) DummyRecordingDone = 1;
        DummyRecording.playPosition = 0;
      }
      PracticeFlags = 0;
    }
    ApplyDummyStance(HumanSide, 1);
    delete CurrentTrainingMenu;
    CurrentTrainingMenu = NewTrainingMenu();
    if (!CurrentTrainingMenu) {
      // Without a menu nothing could end the pause, so it is undone here. The toggle sets
      // TrainingMenuOpen, hence the clearing after it.
      ToggleTrainingPause();
      TrainingMenuOpen = 0;
      return 1;
    }
    TrainingMenu* m = CurrentTrainingMenu;
    SetState(&m->state, kTrainingOpening);
    m->dim = 180;
    m->fade = 0.0f;
    m->visible = 1;
    m->pauseValue = Paused;
    // The build switches lists, so the first page goes into list 0.
    m->activeList = 1;
    m->cursor = SavedTrainingCursor;
    m->pages = TrainingMenuPages;
    BuildTrainingMenuPage(m, SavedTrainingPage);
    LoadTrainingCaptions();
    TrainingMenuRequest = 0;
  }
  TrainingMenu* menu = CurrentTrainingMenu;
  if (!menu) return 0;
  // Stored before the tick because the menu may be deleted further down.
  SavedTrainingCursor = menu->cursor;
  SavedTrainingPage = menu->pageIndex;
  menu->direction = 0;
  menu->pressed = 0;
  if (HumanSide < 4) {
    ReadMenuInput(&InputRecords[HumanSide], &menu->direction, &menu->pressed, nullptr, 0);
    // Drops the other bits so that the direction can be compared with plain digits such as 2 and
    // 8.
    menu->direction &= kDirectionDigit;
  }
  TickTrainingMenu(menu);
  DrawTrainingMenu(menu);
  // Copied now, since the menu may be gone by the time it is returned.
  const int visible = menu->visible;
  // A change of scene also ends the menu, but then no result is applied.
  if (CurrentScene != SceneId::Battle || menu->state.state == kTrainingClosed) {
    if (CurrentScene == SceneId::Battle) ApplyResult(menu);
    DeleteTrainingMenu(menu);
    delete menu;
    CurrentTrainingMenu = nullptr;
    FreeTrainingCaptions();
    FreeGlyphSheet();
    // Must follow ApplyResult, whose toggle sets the flag again.
    TrainingMenuOpen = 0;
    DummyActionTimer = 0;
  }
  return visible;
}

// Returns 1 to stay, 0 to go back to the menu and -1 to close it. When Start and D arrive
// together, D wins because it is tested last.
int RunTrainingCommandList(int side) {
  // Reload 1 begins with the caller's side; reload 2 keeps the side just chosen with left or
  // right.
  if (CommandListReload == 1) CommandListSide = side & 1;
  if (CommandListReload == 1 || CommandListReload == 2) {
    const PlayerSetup& setup = PlayerSetups[CommandListSide & 1];
    CommandListLayer = 765;
    CommandListHeaderSide = CommandListSide;
    CommandListCharacter = setup.character;
    CommandListStyle = setup.style;
    LoadCommandList();
    CommandListScroll = 0;
    CommandListReload = 0;
  }
  uint8_t direction = 0;
  uint32_t held = 0, pressed = 0;
  const InputRecord* record = &InputRecords[side & 3];
  ReadPadState(&direction, record, &held, &pressed);
  direction &= kDirectionDigit;
  int result = 1;
  if (record->start & kInputPressed) result = -1;
  if (pressed & kButtonD) result = 0;
  DrawCommandList();
  const int lines = (held & kButtonA) ? 7 : 1;
  if (direction >= 1 && direction <= 3) CommandListScroll += lines;
  else if (direction >= 7 && direction <= 9) CommandListScroll -= lines;
  else if (direction == 4 || direction == 6) {
    CommandListSide = CommandListSide == 0 ? 1 : 0;
    CommandListReload = 2;
  }
  // The lower clamp comes second because a list shorter than the window makes this result
  // negative; it then ends at 0.
  if (CommandListScroll + kCommandRowsShown > CommandEntryCount) CommandListScroll = CommandEntryCount - kCommandRowsShown;
  if (CommandListScroll < 0) CommandListScroll = 0;
  CommandListTopRow = CommandListScroll;
  // A pending side change frees the current list here, and the next call loads the other one.
  if (result <= 0 || CommandListReload) FreeCommandList();
  return result;
}

// Help texts and their glyph cache.

const char* FindTrainingCaption(const char* key) {
  // The first entry with the key wins. The text belongs to the table and is valid until
  // FreeTrainingCaptions.
  if (!TrainingCaptions || !key) return nullptr;
  for (unsigned i = 0; i < TrainingCaptions->count; ++i) {
    auto* c = static_cast<TrainingCaption*>(TrainingCaptions->PointerAt(i));
    if (c && std::strcmp(c->key, key) == 0) return c->text;
  }
  return nullptr;
}

void FreeTrainingCaptions() {
  if (!TrainingCaptions) return;
  for (unsigned i = 0; i < TrainingCaptions->count; ++i) {
    auto* c = static_cast<TrainingCaption*>(TrainingCaptions->PointerAt(i));
    if (!c) continue;
    // Strings go before the entry that points to them, and the entries before the array.
    HeapFreeCounted(c->key);
    HeapFreeCounted(c->text);
    HeapFreeCounted(c);
  }
  TrainingCaptions->HeapRelease();
  delete TrainingCaptions;
  TrainingCaptions = nullptr;
}

namespace {

char* HeapCopy(const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(HeapAllocCounted(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void AddCaption(const char* key, const char* text) {
  auto* c = static_cast<TrainingCaption*>(HeapAllocCounted(sizeof(TrainingCaption)));
  if (!c) return;
  c->key = HeapCopy(key);
  c->text = HeapCopy(text);
  // An entry is stored only when both copies succeeded; otherwise its pieces are freed and the
  // caption is missing.
  if (!c->key || !c->text || host::Failed(TrainingCaptions->HeapPush(c))) {
    HeapFreeCounted(c->key);
    HeapFreeCounted(c->text);
    HeapFreeCounted(c);
  }
}

// Each key and value of section "string", values cut at 256 bytes.
template <typename Visit>
bool ReadStrings(Visit visit) {
  IniFile ini;
  if (!ini.Load(kTrainingIni) || !ini.SelectSection("string")) return false;
  char key[kIniKeyChars + 1];
  char value[kCaptionChars + 1];
  while (ini.NextLine(key)) {
    // Emptied for each key, so the previous value cannot carry over.
    value[0] = 0;
    ini.GetString(kCaptionChars, value);
    visit(key, value);
  }
  return true;
}

// Encodes every page first, then writes them and the sheet description last, so a
// failure leaves the description of the old pages.
int WriteGlyphCache(const WordCharset* charset) {
  DynArray* pages = BuildGlyphPages(charset);
  if (!pages) return 0;
  std::vector<std::vector<uint8_t>> files(pages->count);
  bool ok = true;
  for (unsigned i = 0; i < pages->count && ok; ++i) {
    TextureWrapper* w = HandleWrapper(static_cast<TextureHandle>(pages->PointerAt(i)));
    auto* bits = w ? static_cast<uint8_t*>(LockTexture(w, nullptr)) : nullptr;
    if (!bits) {
      ok = false;
      break;
    }
    // Points straight into the locked texture, so the image has to be encoded before the unlock.
    gfxx::Surface surface{w->desc.format, w->desc.width, w->desc.height, w->lockedPitch, bits};
    ok = gfxx::SaveImageToMemory(gfxx::FileType::Bmp, surface, &files[i]);
    UnlockTexture(w);
  }
  FreeWordPages(pages);
  for (size_t i = 0; i < files.size() && ok; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, kGlyphPage, static_cast<int>(i));
    ok = host::WriteWholeFile(path, files[i].data(), files[i].size());
  }
  return ok && SaveWordTexture(charset, kGlyphIni) ? 1 : 0;
}

// A missing sheet counts as different, which makes the caller write a new one. So does an added
// character in the help texts, since the character lists no longer match.
bool SameSheet(const WordTextureInfo* stored, const WordTextureInfo* wanted) {
  if (!stored || !wanted || !stored->chars || !wanted->chars) return false;
  return stored->num == wanted->num && stored->page == wanted->page && stored->width == wanted->width &&
         stored->height == wanted->height && std::strcmp(stored->chars, wanted->chars) == 0;
}

}  // namespace

// Returns 0 only when writing a new glyph cache fails; a missing text file still gives 1, leaving
// the table empty.
int LoadTrainingCaptions() {
  FreeTrainingCaptions();
  FreeGlyphSheet();
  TrainingCaptions = new (std::nothrow) DynArray;
  if (!TrainingCaptions) return 1;
  TrainingCaptions->pointerMode = 1;
  TrainingCaptions->elemSize = sizeof(void*);
  TrainingCaptions->HeapReserve(100, 0);
  if (!ReadStrings([](const char* key, const char* value) {
        if (value[0]) AddCaption(key, value);
      }))
    return 1;
  WordCharset charset;
  InitWordCharset(&charset);
  charset.font = LargeFontFile;
  charset.fontSize = LargeFontFileSize;
  // A second pass over the same file collects the characters the sheet must contain.
  ReadStrings([&](const char*, const char* value) { CollectWordChars(value, &charset); });
  int ok = 1;
  WordTextureInfo* stored = LoadWordTexture(kGlyphIni);
  WordTextureInfo* wanted = MakeWordTextureInfo(&charset);
  if (!SameSheet(stored, wanted)) ok = WriteGlyphCache(&charset);
  FreeWordTextureInfo(stored);
  FreeWordTextureInfo(wanted);
  FreeWordCharset(&charset);
  // Reads the sheet back from disk whether or not it was just rewritten, so drawing uses the same
  // path in both cases.
  TrainingGlyphInfo = LoadWordTexture(kGlyphIni);
  TrainingGlyphPages = new (std::nothrow) DynArray;
  if (TrainingGlyphInfo && TrainingGlyphPages) {
    TrainingGlyphPages->pointerMode = 1;
    TrainingGlyphPages->elemSize = sizeof(void*);
    for (int i = 0; i < TrainingGlyphInfo->page; ++i) {
      char path[64];
      std::snprintf(path, sizeof path, kGlyphPage, i);
      TextureHandle page = LoadTexturePair(nullptr, path);
      // Pages are added in numeric order, so an array position is the page number.
      TrainingGlyphPages->Push(page);
    }
  }
  return ok;
}
