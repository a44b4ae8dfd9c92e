/*
 * Turns keyboard, game controller or script input into one PanelState per frame. SamplePanels
 * drives it: it configures the mappings on first use, advances the frame number, picks one source
 * and stores the state that CurrentPanel returns until the next sample. Scripts and devices both
 * yield a 64-bit set of held input ids, which PanelFromInputs converts to JVS words and switches.
 * The state sits in one global, so ResetPanel can replace it whole, and the next sample then reads
 * the configuration again.
 */
#include "board/control_panel.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "board/board_config.h"
#include "board/board_internal.h"
#include "board/board_sim.h"

namespace board {
namespace {

// The order must follow PanelInput, as must kWordBits and kDefaultPad, because all three are
// indexed by the same input number. These names serve as [Pad] keys and, with a player prefix, as
// [Keys] keys and script names.
const char* const kPlayerInputNames[kPlayerInputs] = {
    "UP", "DOWN", "LEFT", "RIGHT", "B1", "B2", "B3", "B4", "B5", "START", "SERVICE", "COIN"};

// JVS switch-word bit of each player input (the coin is not a switch).
const uint16_t kWordBits[kPlayerInputs] = {
    1u << 13, 1u << 12, 1u << 11, 1u << 10, 1u << 9, 1u << 8, 1u << 7, 1u << 6, 1u << 5,
    1u << 15, 1u << 14, 0};

// Default keys (SDL key names) of every input id.
const char* const kDefaultKeys[kInputCount] = {
    // player 1
    "Up", "Down", "Left", "Right", "Z", "X", "C", "V", "B", "1", "7", "5",
    // player 2
    "I", "K", "J", "L", "A", "S", "D", "F", "G", "2", "8", "6",
    // TEST, SERVICE, the I/O board's test input
    "F2", "F1", ""};

// Default controller inputs of the player inputs.
const char* const kDefaultPad[kPlayerInputs] = {
    "dpup,lefty-", "dpdown,lefty+", "dpleft,leftx-", "dpright,leftx+", "a", "b", "x", "y",
    "rightshoulder", "start", "", "back"};

// One controller input that can hold a panel input: a button when `button` is not negative, or an
// axis pushed past the dead zone in the direction of `sign`.
struct PadBinding {
  int button = -1;  // SDL_GameControllerButton
  int axis = -1;    // SDL_GameControllerAxis
  int sign = 0;     // +1 / -1 for an axis
};

struct PanelGlobals {
  bool configured = false;
  // An input may have several keys, and one of them pressed is enough to hold it.
  std::vector<SDL_Scancode> keys[kInputCount];
  std::vector<PadBinding> pad[kPlayerInputs];
  int deadzone = 16000;
  bool padsEnabled = true;
  bool scripted = false;
  std::vector<ScriptEvent> script;
  SDL_GameController* controllers[2] = {nullptr, nullptr};
  // -1 equals no real joystick count, so the first refresh sees a change and opens the
  // controllers.
  int openedJoystickCount = -1;
  bool override = false;
  PanelState overrideState;
  PanelState current;
  // The coin inputs at the previous sample, kept to find the frame in which one goes down.
  bool coinHeld[2] = {false, false};
  int frame = -1;
};
PanelGlobals g;

// Splits and trims a list and drops blank items, so "Z, ,X" gives Z and X. A key present in
// board.ini with an empty value thus gives no items and leaves its input unbound.
std::vector<std::string> SplitList(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, sep)) {
    size_t a = item.find_first_not_of(" \t");
    size_t b = item.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(item.substr(a, b - a + 1));
  }
  return out;
}

void Configure() {
  // The mappings are read once. A configuration reloaded later reaches the panels only after
  // ResetPanel clears this flag.
  if (g.configured) return;
  g.configured = true;
  for (int id = 0; id < kInputCount; ++id) {
    g.keys[id].clear();
    std::string names = IniString("Keys", InputName(id), kDefaultKeys[id]);
    for (const std::string& n : SplitList(names, ',')) {
      SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
      if (sc != SDL_SCANCODE_UNKNOWN) g.keys[id].push_back(sc);
      else std::fprintf(stderr, "board.ini [Keys] %s: unknown key \"%s\"\n", InputName(id), n.c_str());
    }
  }
  for (int i = 0; i < kPlayerInputs; ++i) {
    g.pad[i].clear();
    std::string names = IniString("Pad", kPlayerInputNames[i], kDefaultPad[i]);
    for (std::string n : SplitList(names, ',')) {
      PadBinding b;
      // "lefty-" becomes axis "lefty" with sign -1. A name without a sign is tried as a button
      // first and then as an axis pushed in the positive direction.
      if (!n.empty() && (n.back() == '+' || n.back() == '-')) {
        b.sign = n.back() == '+' ? 1 : -1;
        n.pop_back();
        b.axis = SDL_GameControllerGetAxisFromString(n.c_str());
      } else {
        b.button = SDL_GameControllerGetButtonFromString(n.c_str());
        if (b.button == SDL_CONTROLLER_BUTTON_INVALID) {
          // A trigger stands for a button when pushed past the dead zone.
          b.axis = SDL_GameControllerGetAxisFromString(n.c_str());
          b.sign = 1;
        }
      }
      if (b.button >= 0 || b.axis >= 0) g.pad[i].push_back(b);
      else std::fprintf(stderr, "board.ini [Pad] %s: unknown input \"%s\"\n", kPlayerInputNames[i], n.c_str());
    }
  }
  g.deadzone = static_cast<int>(IniInt("Pad", "Deadzone", 16000));
  g.padsEnabled = IniInt("Pad", "Enabled", 1) != 0;
  const std::string scriptPath = Config().run.inputScript;
  // Set from the name alone, so the keyboard and controllers stay out of use even when the script
  // cannot be read.
  g.scripted = !scriptPath.empty();
  g.script.clear();
  if (g.scripted) {
    // A relative name is looked for in the board folder first, then as given.
    std::string text;
    bool read = false;
    for (const std::string& candidate :
         {scriptPath[0] == '/' ? scriptPath : Config().dir + "/" + scriptPath, scriptPath}) {
      if (FILE* f = std::fopen(candidate.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        read = true;
        break;
      }
    }
    if (!read) std::fprintf(stderr, "input script %s cannot be read; the panels stay idle\n", scriptPath.c_str());
    std::string errors;
    g.script = ParseInputScript(text, &errors);
    if (!errors.empty()) std::fprintf(stderr, "%s", errors.c_str());
  }
}

void CloseControllers() {
  for (auto& c : g.controllers) {
    if (c) SDL_GameControllerClose(c);
    c = nullptr;
  }
  g.openedJoystickCount = -1;
}

// Opens the first two game controllers; again whenever one was unplugged or the
// number of joysticks changed.
void RefreshControllers() {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      // Keeps later frames from trying the initialisation again; it lasts until ResetPanel.
      g.padsEnabled = false;
      return;
    }
  }
  SDL_GameControllerUpdate();
  int count = SDL_NumJoysticks();
  // The count alone would miss one controller being swapped for another between two frames, so the
  // open ones are also checked for being attached.
  bool stale = count != g.openedJoystickCount;
  for (auto* c : g.controllers) {
    if (c && !SDL_GameControllerGetAttached(c)) stale = true;
  }
  if (!stale) return;
  CloseControllers();
  // Slots fill in SDL's device order, and a joystick that is no game controller or fails to open
  // takes none. When player 1's controller is unplugged, the remaining one therefore moves to
  // player 1.
  int slot = 0;
  for (int i = 0; i < count && slot < 2; ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) g.controllers[slot++] = c;
  }
  g.openedJoystickCount = count;
}

bool PadHeld(SDL_GameController* c, int input) {
  for (const PadBinding& b : g.pad[input]) {
    if (b.button >= 0 && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b.button)))
      return true;
    if (b.axis >= 0) {
      int v = SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(b.axis));
      // The dead zone itself does not count: at 16000 with sign -1, a reading of -16000 is idle
      // and -16001 is held.
      if (b.sign > 0 ? v > g.deadzone : v < -g.deadzone) return true;
    }
  }
  return false;
}

// Merges keys and controllers into one set, so either can hold an input. SDL updates the keyboard
// array only when events are pumped, which has to happen outside this function.
uint64_t DeviceInputs() {
  uint64_t held = 0;
  int numKeys = 0;
  const Uint8* keys = SDL_GetKeyboardState(&numKeys);
  for (int id = 0; id < kInputCount; ++id) {
    for (SDL_Scancode sc : g.keys[id]) {
      if (keys && sc < numKeys && keys[sc]) held |= 1ull << id;
    }
  }
  if (g.padsEnabled) {
    RefreshControllers();
    for (int p = 0; p < 2; ++p) {
      if (!g.controllers[p]) continue;
      for (int i = 0; i < kPlayerInputs; ++i) {
        // Controller p feeds player p's ids: player 2's B1 is 1 * 12 + 4 = bit 16.
        if (PadHeld(g.controllers[p], i)) held |= 1ull << (p * kPlayerInputs + i);
      }
    }
  }
  return held;
}
}  // namespace


int InputIdFromName(const std::string& name) {
  for (int id = 0; id < kInputCount; ++id) {
    if (name == InputName(id)) return id;
  }
  return -1;
}

// Builds each name on first request and keeps it, so the returned pointer stays valid. Id 14 is 12
// + 2 and gives "P2_LEFT"; an id out of range gives an empty string.
const char* InputName(int id) {
  static std::string names[kInputCount];
  if (id < 0 || id >= kInputCount) return "";
  if (names[id].empty()) {
    if (id < 2 * kPlayerInputs) {
      names[id] = std::string(id < kPlayerInputs ? "P1_" : "P2_") + kPlayerInputNames[id % kPlayerInputs];
    } else {
      names[id] = id == kInTest ? "TEST" : id == kInBoardService ? "SERVICE" : "IO_TEST";
    }
  }
  return names[id].c_str();
}

// Sets the word bits of each player's held inputs: up and start held by player 1 give 0x2000 |
// 0x8000 = 0xA000. The coin has no word bit and is reported separately.
PanelState PanelFromInputs(uint64_t held) {
  PanelState s;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kPlayerInputs; ++i) {
      if (held & (1ull << (p * kPlayerInputs + i))) s.word[p] = static_cast<uint16_t>(s.word[p] | kWordBits[i]);
    }
    s.coin[p] = (held >> (p * kPlayerInputs + kInCoin)) & 1;
  }
  s.test = (held >> kInTest) & 1;
  s.service = (held >> kInBoardService) & 1;
  s.ioTest = (held >> kInIoTest) & 1;
  return s;
}

const PanelState& CurrentPanel() { return g.current; }

void SamplePanels() {
  Configure();
  ++g.frame;
  // The override goes before the script, and the script before the devices. The frame number
  // advances in all three cases, so a script resumes at the right frame once an override ends.
  if (g.override) g.current = g.overrideState;
  else if (g.scripted) g.current = PanelFromInputs(ScriptInputsAt(g.script, g.frame));
  else g.current = PanelFromInputs(DeviceInputs());
  for (int p = 0; p < 2; ++p) {
    // A coin drops only on the change from released to held, so an input held for many frames
    // counts once.
    if (g.current.coin[p] && !g.coinHeld[p]) InsertCoin(p);
    g.coinHeld[p] = g.current.coin[p];
  }
}

// The state is copied, so the caller's object need not outlive the call.
void OverridePanel(const PanelState* state) {
  g.override = state != nullptr;
  if (state) g.overrideState = *state;
}

int FrameNumber() { return g.frame; }

void ResetPanel() {
  // The controllers must be closed first, because replacing the global loses their handles.
  CloseControllers();
  g = PanelGlobals{};
}

// Reads one event per line as whitespace-separated words: "10 P1_UP+P1_B1 5" holds both inputs in
// frames 10 to 14. A missing duration means 1 frame, and a rejected line does not stop the lines
// after it. `errors` may be null.
std::vector<ScriptEvent> ParseInputScript(const std::string& text, std::string* errors) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& why) {
    if (errors) *errors += "input script line " + std::to_string(lineNo) + ": " + why + "\n";
  };
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string frameText, inputs, durationText, extra;
    if (!(ls >> frameText)) continue;
    if (!(ls >> inputs)) {
      bad("no inputs");
      continue;
    }
    ls >> durationText >> extra;
    char* end = nullptr;
    long frame = std::strtol(frameText.c_str(), &end, 10);
    // A leftover character, as in "10x", rejects the number, and the upper limit lets the value
    // fit an int.
    if (*end || frame < 0 || frame > 100000000) {
      bad("bad frame \"" + frameText + "\"");
      continue;
    }
    long duration = 1;
    if (!durationText.empty()) {
      duration = std::strtol(durationText.c_str(), &end, 10);
      if (*end || duration < 1 || duration > 100000000) {
        bad("bad duration \"" + durationText + "\"");
        continue;
      }
    }
    if (!extra.empty()) {
      bad("unexpected \"" + extra + "\"");
      continue;
    }
    ScriptEvent e;
    e.frame = static_cast<int>(frame);
    e.duration = static_cast<int>(duration);
    bool ok = true;
    // One unknown name drops the whole line, so half of a combination is never held. Names are
    // compared with case, and a repeated name changes nothing.
    for (const std::string& name : SplitList(inputs, '+')) {
      int id = InputIdFromName(name);
      if (id < 0) {
        bad("unknown input \"" + name + "\"");
        ok = false;
        break;
      }
      e.held |= 1ull << id;
    }
    if (ok && e.held) events.push_back(e);
  }
  return events;
}

uint64_t ScriptInputsAt(const std::vector<ScriptEvent>& events, int frame) {
  uint64_t held = 0;
  for (const ScriptEvent& e : events) {
    // An event covers `frame` up to but not including frame + duration. Overlapping events are
    // joined, so an input stays held while at least one of them holds it.
    if (frame >= e.frame && frame - e.frame < e.duration) held |= e.held;
  }
  return held;
}

}  // namespace board
