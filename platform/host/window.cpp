/*
 * Keeps the program's windows and turns SDL events into numbered messages for their procedures.
 * PeekMessage first drains SDL's events into the queue that PostMessage and PostQuitMessage also
 * fill, then hands out the oldest entry; DispatchMessage passes it to the window's procedure.
 * Creation and destruction bypass the queue and call the procedure directly. The queue has its own
 * lock, while the window records and classes have none, so windows must be created, destroyed and
 * looked up on one thread.
 */
#include "host/window.h"

#include "host/process.h"

#include <SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace host {

// A handle points straight at this record. Both sdl and proc are null for a foreign window, and
// alive turns false on destruction while the record itself stays.
struct WindowObject {
  SDL_Window* sdl = nullptr;
  WindowProc proc = nullptr;
  bool alive = false;
  bool destroying = false;
};

namespace {
std::map<std::string, WindowClass> g_classes;
std::mutex g_queueLock;
std::deque<Message> g_posted;
// Window records live until exit, so a stale handle is still safe to ask about.
std::deque<WindowObject>& Windows() {
  static auto* windows = new std::deque<WindowObject>;
  return *windows;
}
bool g_videoUp = false;
std::atomic<bool> g_failNextWindow{false};

WindowObject* FindBySdlId(uint32_t id) {
  for (WindowObject& w : Windows()) {
    // Destroyed windows are skipped, so a late event for one finds no record.
    if (w.alive && w.sdl && SDL_GetWindowID(w.sdl) == id) return &w;
  }
  return nullptr;
}

WindowObject* FirstAlive() {
  for (WindowObject& w : Windows()) {
    if (w.alive) return &w;
  }
  return nullptr;
}

// Turns SDL's events into the window's messages.
void PumpSdl() {
  if (!g_videoUp) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Message m;
    switch (e.type) {
      case SDL_QUIT:
        // A quit request names no window, so the close goes to the oldest one still alive.
        m.window = FirstAlive();
        m.msg = kMsgClose;
        break;
      case SDL_WINDOWEVENT:
        m.window = FindBySdlId(e.window.windowID);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.msg = kMsgClose;
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) m.msg = kMsgPaint;
        else if (e.window.event == SDL_WINDOWEVENT_MOVED) m.msg = kMsgMove;
        break;
      case SDL_KEYDOWN:
        // Alt alone would open the system menu on the cabinet's OS; it is swallowed there.
        if (e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT) {
          m.window = FindBySdlId(e.key.windowID);
          m.msg = kMsgSysCommand;
          m.wParam = kSysCommandKeyMenu;
        }
        break;
      default:
        break;
    }
    if (m.msg && m.window) {
      std::lock_guard<std::mutex> g(g_queueLock);
      g_posted.push_back(m);
    }
  }
}
}  // namespace

bool InitVideo() {
  if (g_videoUp) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  g_videoUp = true;
  return true;
}

void ShutdownVideo() {
  if (!g_videoUp) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoUp = false;
}

bool RegisterWindowClass(const WindowClass& cls) {
  if (cls.name.empty() || !cls.proc) return false;
  g_classes[cls.name] = cls;
  return true;
}

WindowHandle CreateAppWindow(const std::string& className, const std::string& caption,
                             const WindowOptions& options) {
  auto it = g_classes.find(className);
  if (it == g_classes.end()) return nullptr;
  // The exchange clears the flag as it reads it, so one request fails one creation and the next
  // try goes on.
  if (g_failNextWindow.exchange(false)) return nullptr;
  if (!InitVideo()) return nullptr;
  Uint32 flags = SDL_WINDOW_OPENGL;
  int w = options.width, h = options.height;
  if (!options.windowed) {
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
    w = ScreenWidth();
    h = ScreenHeight();
  }
  SDL_Window* sdl = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     w, h, flags);
  if (!sdl) return nullptr;
  PinLoadedLibraries();
  // Adding at the end of a deque leaves existing elements where they are, so handles given out
  // earlier stay valid.
  WindowObject* win = &Windows().emplace_back();
  win->sdl = sdl;
  win->proc = it->second.proc;
  win->alive = true;
  // The record is complete by now, because the procedure may use the handle while it handles
  // kMsgCreate.
  win->proc(win, kMsgCreate, 0, 0);
  return win;
}

WindowHandle CreateForeignWindow() {
  WindowObject* win = &Windows().emplace_back();
  win->alive = true;
  return win;
}

void DestroyAppWindow(WindowHandle window) {
  // The destroying flag stops recursion when the procedure calls this again from kMsgDestroy. The
  // SDL window still exists during that message and goes only afterwards.
  if (!window || !window->alive || window->destroying) return;
  window->destroying = true;
  if (window->proc) window->proc(window, kMsgDestroy, 0, 0);
  if (window->sdl) SDL_DestroyWindow(window->sdl);
  window->sdl = nullptr;
  window->alive = false;
  window->destroying = false;
}

bool IsWindowAlive(WindowHandle window) { return window && window->alive; }
SDL_Window* GetSdlWindow(WindowHandle window) { return window ? window->sdl : nullptr; }

void SetWindowClientSize(WindowHandle window, int width, int height) {
  if (window && window->sdl) SDL_SetWindowSize(window->sdl, width, height);
}

void ShowCursor(bool show) {
  if (g_videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

namespace {
std::atomic<PointerSource> g_pointerSource{nullptr};
}

void SetPointerSource(PointerSource source) { g_pointerSource = source; }

void GetPointerPosition(WindowHandle window, int width, int height, int* x, int* y) {
  int px = 0, py = 0;
  if (PointerSource source = g_pointerSource.load()) {
    source(&px, &py);
  } else if (window && window->sdl) {
    int cw = 0, ch = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    px -= wx;
    py -= wy;
    SDL_GetWindowSize(window->sdl, &cw, &ch);
    if (cw > 0 && ch > 0) {
      // Widened to 64 bits so the product can't overflow. At 400 in a client 800 wide, drawn 640
      // wide, the result is 400 * 640 / 800 = 320.
      px = static_cast<int>(static_cast<int64_t>(px) * width / cw);
      py = static_cast<int>(static_cast<int64_t>(py) * height / ch);
    }
  }
  if (x) *x = px;
  if (y) *y = py;
}

int ScreenWidth() {
  SDL_DisplayMode mode;
  if (InitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) return mode.w;
  return 640;
}

int ScreenHeight() {
  SDL_DisplayMode mode;
  if (InitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) return mode.h;
  return 480;
}

bool PeekMessage(Message* out, bool remove) {
  // Pumped before the lock is taken: PumpSdl locks the same non-recursive mutex for each message
  // it posts.
  PumpSdl();
  std::lock_guard<std::mutex> g(g_queueLock);
  if (g_posted.empty()) return false;
  *out = g_posted.front();
  if (remove) g_posted.pop_front();
  return true;
}

intptr_t DispatchMessage(const Message& m) {
  // A window may die while its messages still wait, so they are dropped here. A quit message isn't
  // dispatched; the loop has to look for it itself.
  if (m.msg == kMsgQuit || !m.window || !m.window->alive || !m.window->proc) return 0;
  return m.window->proc(m.window, m.msg, m.wParam, m.lParam);
}

void PostMessage(WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> g(g_queueLock);
  g_posted.push_back({window, msg, wParam, lParam});
}

void PostQuitMessage(int code) {
  std::lock_guard<std::mutex> g(g_queueLock);
  // The exit code travels in wParam.
  g_posted.push_back({nullptr, kMsgQuit, static_cast<uintptr_t>(code), 0});
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == kMsgClose) DestroyAppWindow(window);
  return 0;
}

void FailNextWindowCreation() { g_failNextWindow = true; }

}  // namespace host
