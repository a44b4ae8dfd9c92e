#pragma once
// The program's window and its message loop, on SDL2. A window class names the
// procedure that receives the window's messages; the loop takes messages one by
// one (PeekMessage) and hands them to it (DispatchMessage), as the game expects.
#include <cstdint>
#include <string>

struct SDL_Window;

namespace host {

struct WindowObject;
using WindowHandle = WindowObject*;

// Message numbers the program's window procedure sees.
enum : uint32_t {
  kMsgCreate = 0x0001,
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgCommand = 0x0111,
  kMsgSysCommand = 0x0112,
  kMsgUser = 0x0400,
};
constexpr uintptr_t kSysCommandKeyMenu = 0xF100;

using WindowProc = intptr_t (*)(WindowHandle, uint32_t msg, uintptr_t wParam, intptr_t lParam);

struct Message {
  WindowHandle window = nullptr;
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

struct WindowClass {
  std::string name;
  WindowProc proc = nullptr;
};

struct WindowOptions {
  bool windowed = false;  // false: a borderless popup over the whole screen
  int width = 640;        // client size of a windowed window
  int height = 480;
};

// Start-up of the video layer; false when no display can be had.
bool InitVideo();
void ShutdownVideo();

bool RegisterWindowClass(const WindowClass& cls);
// Creates and shows a window of a registered class; null on failure. WM_CREATE
// is sent to the procedure before this returns.
WindowHandle CreateAppWindow(const std::string& className, const std::string& caption,
                             const WindowOptions& options);
// Sends WM_DESTROY to the procedure, then closes the window. A second call is harmless.
void DestroyAppWindow(WindowHandle window);
// A record for a window another toolkit shows (no SDL window, no procedure): alive
// until DestroyAppWindow, so layers that want a live window accept it.
WindowHandle CreateForeignWindow();
bool IsWindowAlive(WindowHandle window);
SDL_Window* GetSdlWindow(WindowHandle window);
void SetWindowClientSize(WindowHandle window, int width, int height);
void ShowCursor(bool show);

// The mouse position in the window's client area, mapped from the client size to
// width x height (the screen the program draws); (0, 0) without a window. A test
// may replace where the position comes from (null: the mouse again); a replaced
// source already answers in screen pixels.
void GetPointerPosition(WindowHandle window, int width, int height, int* x, int* y);
using PointerSource = void (*)(int* x, int* y);
void SetPointerSource(PointerSource source);

// Size of the primary screen (640 x 480 when there is no real display).
int ScreenWidth();
int ScreenHeight();

// True when a message was waiting; `remove` takes it off the queue.
bool PeekMessage(Message* out, bool remove);
intptr_t DispatchMessage(const Message& m);
void PostMessage(WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int code);
intptr_t DefaultWindowProc(WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Test hook: the next window creation fails.
void FailNextWindowCreation();

}  // namespace host
