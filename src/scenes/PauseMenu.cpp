/*
 * Runs the pause menu as two sprite tasks, one for the window and screen dimming and one for the
 * row texts, each stepping through its own slide-in, waiting and slide-out states. They talk to
 * the input code through shared flags: the text task turns input on once it has arrived, a choice
 * sets PauseClosing, and the window task sets PauseClosed when its slide-out ends. InitPauseMenu
 * must come first, then TickPauseMenu once a frame. Choosing the command list or the screen view
 * hides the menu without closing it.
 */
#include "scenes/PauseMenu.h"

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/PlayerInput.h"
#include "app/SpriteTask.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "scenes/CommandList.h"
#include "scenes/PlayerSetup.h"
#include "scenes/PracticeMenu.h"

int32_t PauseResult = -1;
int32_t PausePlayer = 0;
int32_t PauseCursor = 0;
int32_t PauseMenuVisible = 0;
int32_t PauseInputEnabled = 0;
int32_t PauseClosing = 0;
int32_t PauseClosed = 0;
int32_t PauseCloseRequest = 0;
int32_t CommandListReload = 0;

namespace {

constexpr uint32_t kButtonA = 1u << 0;
constexpr uint32_t kButtonB = 1u << 1;
const char* const kRows[4] = {"Continue", "CommandList", "ViewScreen", "Return Title"};

TextureHandle PauseWindowTexture{};

// The task's alpha and dim level live in its user words.
intptr_t& Alpha(SpriteTask* t) { return t->userWords[0]; }
intptr_t& Dim(SpriteTask* t) { return t->userWords[1]; }

// Both outputs are cleared first, so a player number outside 0 to 3 reads as no input and never
// indexes InputRecords.
void Menu(int player, uint8_t* direction, uint32_t* pressed) {
  *direction = 0;
  *pressed = 0;
  if (player < 0 || player > 3) return;
  uint32_t held = 0;
  ReadMenuInput(&InputRecords[player], direction, pressed, &held, 0);
  *direction &= kDirectionDigit;
}

// The window moves right from 96 to 160 while fading. With dimBy 0 the dimming falls from 180 to 0
// and uncovers the battle. With 180 and 75 it rises to 255 instead, leaving the screen fully dark
// for the return to the title.
void Closing(SpriteTask* t, int frames, int dimFrom, int dimBy) {
  float b = static_cast<float>(t->frameCount) / frames;
  t->x = 96 + static_cast<int>(64.0f * b);
  Alpha(t) = static_cast<int>((1.0f - b) * 255.0f);
  Dim(t) = dimBy ? dimFrom + static_cast<int>(b * dimBy) : static_cast<int>((1.0f - b) * 180.0f);
  if (SetTaskStateAfter(t, -1, frames)) PauseClosed = 1;
}

int WindowTick(SpriteTask* t) {
  // A new task falls through into state 1 in the same tick, so no frame is lost.
  if (t->state == 0) {
    t->state = 1;
    t->frameCount = 0;
  }
  int state = t->state;
  switch (state) {
    case 1: {
      if (t->frameCount == 0) {
        t->visible = 1;
        Alpha(t) = 0;
      }
      // Runs from 0 to 1 over 16 frames. At frame 8 the window is at x 128 with alpha 127 and dim
      // 90.
      float b = t->frameCount / 16.0f;
      t->x = 96 + static_cast<int>(64.0f * (1.0f - b));
      Alpha(t) = static_cast<int>(b * 255.0f);
      Dim(t) = static_cast<int>(b * 180.0f);
      SetTaskStateAfter(t, 10, 16);
      break;
    }
    case 10:
      if (PauseClosing) {
        // Returning to the title takes the longer, darkening exit of 30 frames. Any other closing
        // result takes the 16-frame one.
        t->state = PauseResult == kPauseReturnTitle ? 100 : 50;
        t->frameCount = 0;
      }
      break;
    case 50:
      Closing(t, 16, 0, 0);
      break;
    case 100:
      Closing(t, 30, 180, 75);
      break;
    default:
      break;
  }
  // The frame counter of the state; a new state starts at 0.
  if (t->state == state) ++t->frameCount;
  return 1;
}

int WindowDraw(SpriteTask* t) {
  if (!t->visible) return 0;
  uint8_t blend = CurrentBlendMode;
  CurrentBlendMode = 1;
  // Without its texture the window is left out, but the screen is still dimmed.
  if (PauseWindowTexture) {
    SubmitSprite(nullptr, PauseWindowTexture, t->x, 116, 544, 192, 0, 0, 544, 192,
                 static_cast<uint32_t>(Alpha(t)) << 24 | 0xFFFFFFu, 0, 1008);
  }
  uint32_t dim = static_cast<uint32_t>(Dim(t)) << 24;
  SubmitColourRect(nullptr, 0, 0, 640, 480, dim, dim, dim, dim, 1008);
  CurrentBlendMode = blend;
  return 1;
}

int TextTick(SpriteTask* t) {
  if (t->state == 0) {
    t->state = 1;
    t->frameCount = 0;
  }
  int state = t->state;
  switch (state) {
    case 1: {
      t->visible = 1;
      float b = t->frameCount / 16.0f;
      // The text starts further right than the window, 100 pixels against 64, so it travels faster
      // over the same 16 frames.
      t->x = 96 + static_cast<int>(100.0f * (1.0f - b));
      Alpha(t) = static_cast<int>(b * 255.0f);
      SetTaskStateAfter(t, 10, 16);
      break;
    }
    case 10:
      // Buttons pressed during the slide-in have no effect. Testing for frame 0 makes this happen
      // once, so it does not undo TickPauseMenu switching input off later.
      if (t->frameCount == 0) PauseInputEnabled = 1;
      if (PauseClosing) {
        t->state = 50;
        t->frameCount = 0;
      }
      break;
    case 50: {
      float b = t->frameCount / 16.0f;
      t->x = 96 + static_cast<int>(100.0f * b);
      Alpha(t) = static_cast<int>((1.0f - b) * 255.0f);
      SetTaskStateAfter(t, -1, 16);
      break;
    }
    default:
      break;
  }
  // The frame counter of the state; a new state starts at 0.
  if (t->state == state) ++t->frameCount;
  return 1;
}

int TextDraw(SpriteTask* t) {
  if (!t->visible) return 0;
  CurrentTextureFilter = 2;
  for (int row = 0; row < 4; ++row) {
    DrawSysFontText(-1, t->x + 64, 1, 132 + 28 * row, kRows[row], row == PauseCursor ? 255 : 128, Alpha(t), 766, -1,
                    0, 0);
  }
  CurrentTextureFilter = 1;
  return 1;
}

}  // namespace

void InitPauseMenu() {
  PauseMenuVisible = 1;
  PauseInputEnabled = 0;
  PauseCursor = 0;
  PauseClosed = 0;
  PauseClosing = 0;
  PauseResult = -1;
  PauseCloseRequest = 0;
  // Releases a menu that is still open before its texture handle and task list are overwritten.
  FreePauseMenu();
  PauseWindowTexture = LoadTextureWithMask(".\\grp\\pause_win00.bmp", 1);
  PauseTaskList = CreateSpriteTaskList();
  if (!PauseTaskList) return;
  auto* window = new SpriteTask;
  window->x = 96;
  window->y = 116;
  window->width = 544;
  window->height = 192;
  window->blend = 1;
  window->texture = PauseWindowTexture;
  window->tick = WindowTick;
  window->draw = WindowDraw;
  // The list takes the task only if the call succeeds, otherwise it still belongs to this
  // function. The same holds for the text task.
  if (!AddSpriteTask(PauseTaskList, window)) delete window;
  auto* text = new SpriteTask;
  text->tick = TextTick;
  text->draw = TextDraw;
  if (!AddSpriteTask(PauseTaskList, text)) delete text;
  ResetSpriteTaskClock(PauseTaskList);
}

void TickPauseMenu() {
  uint8_t direction = 0;
  uint32_t pressed = 0;
  Menu(PausePlayer, &direction, &pressed);
  bool any = PauseCloseRequest || pressed;
  if (!PauseMenuVisible) {
    bool back = false;
    if (PauseResult == kPauseViewScreen) back = any;
    else if (PauseResult == kPauseCommandList) back = RunTrainingCommandList(PausePlayer) <= 0;
    if (back) {
      PauseResult = -1;
      PauseMenuVisible = 1;
      // Must be set by hand here, since the text task enables input only on arrival.
      PauseInputEnabled = 1;
    }
  } else if (PauseInputEnabled) {
    PauseResult = -1;
    if (direction == 8) {
      // Adding 3 modulo 4 moves up one row, so row 0 wraps to row 3.
      PauseCursor = (PauseCursor + 3) % 4;
    } else if (direction == 2) {
      PauseCursor = (PauseCursor + 1) % 4;
    } else if ((pressed & kButtonB) || PauseCloseRequest) {
      PauseResult = kPauseContinue;
      PauseClosing = 1;
      PauseInputEnabled = 0;
    } else if (pressed & kButtonA) {
      PauseResult = PauseCursor;
      // Only these two rows end the pause. The others hide the menu until their view is done.
      if (PauseCursor == kPauseContinue || PauseCursor == kPauseReturnTitle) PauseClosing = 1;
      else PauseMenuVisible = 0;
      if (PauseCursor == kPauseCommandList) CommandListReload = 1;
      PauseInputEnabled = 0;
    }
  }
  // Runs after the input, so the tasks see a new PauseClosing in the same tick.
  AdvanceSpriteTasks(1.0f);
}

void FreePauseMenu() {
  // Comes before the early return, so the command list is released even when no menu exists.
  FreeCommandList();
  if (!PauseTaskList) return;
  if (PauseWindowTexture) FreeTexture(PauseWindowTexture);
  PauseWindowTexture = TextureHandle{};
  DestroySpriteTasks();
  PauseTaskList = nullptr;
}
