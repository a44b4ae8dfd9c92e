/*
 * Parses board.ini into maps with lower-case names and keeps one process-wide configuration built
 * from it. Both loaders fill a new BoardConfig in the same order, folder, document, then the run
 * options read from that document, and only then replace the current one. Config() loads on first
 * use, so callers need no start-up step, but a reference it returned ends with the next reload.
 */
#include "board/board_config.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/clock.h"

namespace board {
namespace {
// Folds only A to Z, so bytes outside ASCII in a name must match exactly.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::unique_ptr<BoardConfig> g_config;
}  // namespace

// A file that cannot be opened leaves the earlier values in place, since it is Parse that clears
// them.
bool IniDoc::Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  Parse(ss.str());
  return true;
}

void IniDoc::Parse(const std::string& text) {
  values_.clear();
  std::string section;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Trimming also drops the '\r' that binary reading leaves at the end of CRLF lines.
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // Without a closing bracket the rest of the line is the name. Keys ahead of any header go
      // under the empty section name.
      section = Lower(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Only the first '=' splits, so "a = b=c" stores "b=c". A repeated key replaces the earlier
    // value.
    values_[section][Lower(Trim(t.substr(0, eq)))] = Trim(t.substr(eq + 1));
  }
}

bool IniDoc::Has(const std::string& section, const std::string& key) const {
  auto s = values_.find(Lower(section));
  return s != values_.end() && s->second.count(Lower(key));
}

std::string IniDoc::GetString(const std::string& section, const std::string& key,
                              const std::string& def) const {
  auto s = values_.find(Lower(section));
  if (s == values_.end()) return def;
  auto k = s->second.find(Lower(key));
  return k == s->second.end() ? def : k->second;
}

long long IniDoc::GetInt(const std::string& section, const std::string& key, long long def) const {
  std::string v = GetString(section, key);
  if (v.empty()) return def;
  char* end = nullptr;
  // Base 0 reads 0x10 as 16 and 010 as octal 8. Text after the number is ignored, and text without
  // a number gives the default.
  long long n = std::strtoll(v.c_str(), &end, 0);
  return end == v.c_str() ? def : n;
}

std::string BoardDir() {
  const char* env = std::getenv("CVOS_BOARD_DIR");
  return env && *env ? std::string(env) : std::string("board");
}

std::string BoardFile(const std::string& name) { return Config().dir + "/" + name; }

namespace {
void ReadRunOptions(BoardConfig* cfg) {
  const IniDoc& ini = cfg->ini;
  RunOptions& run = cfg->run;
  run.windowed = ini.GetInt("Run", "Windowed", 0) != 0;
  run.endAfterFrames = static_cast<int>(ini.GetInt("Run", "EndAfterFrames", 0));
  run.fixedClock = ini.GetInt("Run", "FixedClock", 0) != 0;
  std::string cal = ini.GetString("Run", "CalendarTime");
  if (!cal.empty()) {
    run.calendarSet = true;
    run.calendarTime = std::strtoll(cal.c_str(), nullptr, 10);
  }
  run.inputScript = ini.GetString("Run", "InputScript");
  std::string frames = ini.GetString("Run", "CaptureFrames");
  std::stringstream fs(frames);
  std::string item;
  while (std::getline(fs, item, ',')) {
    item = Trim(item);
    // Blank items are skipped: "10, ,25" gives frames 10 and 25.
    if (!item.empty()) run.captureFrames.push_back(std::atoi(item.c_str()));
  }
  run.captureDir = ini.GetString("Run", "CaptureDir", "captures");
  run.callLog = ini.GetString("Run", "CallLog");
  run.firstScene = static_cast<int>(ini.GetInt("Run", "FirstScene", 0));
  run.drawing = ini.GetInt("Run", "Drawing", 1) != 0;
}
}  // namespace

void ReloadConfig() {
  auto cfg = std::make_unique<BoardConfig>();
  cfg->dir = BoardDir();
  // The result is not needed: a missing file leaves the document empty, and each option then takes
  // its default.
  cfg->ini.Load(cfg->dir + "/board.ini");
  ReadRunOptions(cfg.get());
  g_config = std::move(cfg);
}

void LoadConfigText(const std::string& dir, const std::string& iniText) {
  auto cfg = std::make_unique<BoardConfig>();
  cfg->dir = dir;
  cfg->ini.Parse(iniText);
  ReadRunOptions(cfg.get());
  g_config = std::move(cfg);
}

const BoardConfig& Config() {
  if (!g_config) ReloadConfig();
  return *g_config;
}

void ApplyClockOptions() {
  const RunOptions& run = Config().run;
  host::SetFixedClock(run.fixedClock);
  // Without the key the start time is cleared, so one set under an earlier configuration does not
  // stay in force.
  if (run.calendarSet) host::SetCalendarStart(run.calendarTime);
  else host::ClearCalendarStart();
}

}  // namespace board
