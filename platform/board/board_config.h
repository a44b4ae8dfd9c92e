#pragma once
// The simulated board's configuration: board.ini in the board folder
// (./board beside the program, or $CVOS_BOARD_DIR). Every key has a default, so a
// missing folder gives a plausible board.
#include <map>
#include <string>
#include <vector>

namespace board {

// A small ini document: sections of keys, names compared without case.
class IniDoc {
 public:
  bool Load(const std::string& path);
  void Parse(const std::string& text);
  bool Has(const std::string& section, const std::string& key) const;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& def = "") const;
  long long GetInt(const std::string& section, const std::string& key, long long def) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> values_;
};

struct RunOptions {
  bool windowed = false;
  int endAfterFrames = 0;       // 0: never
  bool fixedClock = false;
  bool calendarSet = false;
  long long calendarTime = 0;   // seconds since 1970
  std::string inputScript;      // path, empty: the keyboard
  std::vector<int> captureFrames;
  std::string captureDir = "captures";
  std::string callLog;          // file that lists every board library call; empty: none
  int firstScene = 0;           // the scene entered after start-up instead of the boot; 0: the boot
  bool drawing = true;          // false: nothing is drawn (long headless runs)
};

struct BoardConfig {
  std::string dir;              // the board folder
  IniDoc ini;                   // everything board.ini says
  RunOptions run;
};

// The board folder in use.
std::string BoardDir();
// A file of the board folder ("eeprom.bin" -> "<board dir>/eeprom.bin").
std::string BoardFile(const std::string& name);
// Loads (once) and returns the configuration; Reload re-reads it (tests).
const BoardConfig& Config();
void ReloadConfig();
// Test hook: the configuration comes from `iniText` with `dir` as the board folder.
void LoadConfigText(const std::string& dir, const std::string& iniText);
// Applies the clock options (fixed clock, calendar time) to the host layer.
void ApplyClockOptions();

}  // namespace board
