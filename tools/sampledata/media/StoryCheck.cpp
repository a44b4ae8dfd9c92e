/*
 * Reads finished story texts back, as Shift-JIS bytes, and gathers both their mistakes and the
 * music, stages, pictures and sounds they refer to. CheckStoryScript and CheckWinQuotes split the
 * text into lines, test each one they reach and fill a TextReport, mostly carrying on after a bad
 * line so that one run shows many problems. Both send message text through TwoByteCharacters.
 * ReadStaffRoll instead parses the roll's sections into strips and reports no problems.
 * IsCoveredCharacter judges a single code of the kind TwoByteCharacters returns.
 */
#include "StoryCheck.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace sampledata::media {
namespace {

// Argument kinds: d an integer, s a word, f a number.
const std::map<std::string, std::string>& CommandTable() {
  // The length of a kind string is the least number of arguments; an empty one means the command
  // needs none. A command missing here is reported as unknown.
  static const std::map<std::string, std::string> table = {
      {"AF", "ddd"}, {"AC", "ddd"},    {"BP", "s"},  {"BS", "d"},  {"BT", ""},    {"BC", ""},   {"BD", "d"},
      {"BI", "ddd"}, {"CS", "dd"},     {"CM", "d"},  {"CZ", "d"},  {"CD", "dd"},  {"CO", "ddd"}, {"CG", "sdd"},
      {"ED", ""},    {"EF", "dddddd"}, {"FI", "dddd"}, {"FC", "ddd"}, {"FS", "ddd"}, {"FL", "d"},  {"FG", "dd"},
      {"FD", ""},    {"FW", "dddddd"}, {"GB", "d"},  {"GF", "dd"}, {"GW", "d"},   {"GC", ""},   {"GI", "d"},
      {"KW", ""},    {"LB", "s"},      {"LF", "dds"}, {"MD", "dd"}, {"XM", "dd"},  {"MP", "dd"}, {"MS", "ddddd"},
      {"MC", "d"},   {"NP", "d"},      {"NS", ""},   {"QS", "d"},  {"QE", ""},    {"RT", ""},   {"SE", "s"},
      {"SW", "d"},   {"TS", ""},       {"VP", ""},   {"WI", "dddd"}, {"WS", "dd"}, {"WB", ""},   {"WC", ""},
      {"WT", ""},    {"WD", ""},       {"XR", "f"},  {"XW", "dd"}, {"XH", "dd"},  {"XY", "dd"}, {"XP", ""},
      {"XC", ""},    {"XA", "dd"},     {"YS", "dd"}};
  return table;
}

// These commands are followed by a block of text, which the line loop must step over so as not to
// read it as commands.
bool IsMessageCommand(const std::string& c) { return c == "MD" || c == "XM" || c == "MP" || c == "MS"; }

// Accepts one optional sign and then digits. For an empty string s[0] is the terminating null, so
// the length test below refuses it, as it does a lone sign.
bool IsInteger(const std::string& s) {
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool IsNumber(const std::string& s) {
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  // strtod stops at the first character it can't use, so the whole word counts as a number only if
  // it stopped at the terminator: 40.0 passes, 40x fails. An empty word also ends there and needs
  // its own test.
  return end && *end == 0 && !s.empty();
}

// The music number of a BP word: digits, or a digit and a letter (letter code + 3
// over ten times the digit).
int MusicWord(const std::string& w) {
  if (w.empty()) return 0;
  if (std::isalpha(static_cast<unsigned char>(w.back())) && w.size() >= 2) {
    // Only the last two characters count: 0a gives 0 + 97 + 3 = 100, and 1b gives 10 + 98 + 3 =
    // 111. A single letter falls through to atoi and yields 0.
    return (w[w.size() - 2] - '0') * 10 + static_cast<unsigned char>(w.back()) + 3;
  }
  return std::atoi(w.c_str());
}

// Both integers are passed whatever the format; printf ignores surplus arguments, so formats with
// one number work too.
std::string Fmt(const char* f, int a, int b = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// Splits at CR LF / CR / LF, keeping the offset of each line.
struct Line {
  size_t start, end;  // [start, end) without the line break
};
std::vector<Line> SplitLines(const std::string& s) {
  std::vector<Line> lines;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    while (j < s.size() && s[j] != '\r' && s[j] != '\n') ++j;
    // Empty lines are kept so that index + 1 is the line number used in problems. For "a", CR LF,
    // CR LF, "b" the ranges are [0,1), [3,3) and [5,6).
    lines.push_back({i, j});
    if (j < s.size() && s[j] == '\r') ++j;
    if (j < s.size() && s[j] == '\n') ++j;
    i = j;
  }
  return lines;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

}  // namespace

// Stops at the first bad byte and returns the characters before it. On success problem is left
// untouched, so callers pass an empty string and test whether it was filled.
std::vector<int> TwoByteCharacters(const std::string& sjis, std::string* problem) {
  std::vector<int> out;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(sjis[i]);
    if (c == '\r' || c == '\n') continue;
    // The two lead-byte ranges of Shift-JIS. ASCII and half-width katakana fall outside them and
    // are refused.
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 >= sjis.size()) {
      if (problem) *problem = Fmt("byte 0x%02X at %d is not a two-byte character", c, static_cast<int>(i));
      return out;
    }
    // Bytes 0x82 and 0xA0 become 0x82A0. The second byte's range is not tested here but in
    // IsCoveredCharacter.
    out.push_back(c << 8 | static_cast<unsigned char>(sjis[i + 1]));
    ++i;
  }
  return out;
}

bool IsCoveredCharacter(int sjis) {
  const int lead = sjis >> 8, trail = sjis & 0xFF;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  // The row (1-based) of the JIS table: two rows per lead byte.
  const int pair = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  // Subtracting 0xC1 from the upper leads closes the gap between the ranges: 0x9F gives pair 30
  // and 0xE0 gives 31. For 0x82A0 the pair is 1 and the trail is past 0x9F, so the row is 1 * 2 +
  // 2 = 4, which is accepted.
  const int row = pair * 2 + (trail >= 0x9F ? 2 : 1);
  return (row >= 1 && row <= 5) || (row >= 16 && row <= 47);
}

TextReport CheckStoryScript(const std::string& s) {
  TextReport r;
  const std::vector<Line> lines = SplitLines(s);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string line = s.substr(lines[n].start, lines[n].end - lines[n].start);
    // n is read at the moment of reporting. As it moves past a message only after the checks, a
    // fault in the body carries the command's line number.
    auto problem = [&](const std::string& what) { r.problems.push_back("line " + std::to_string(n + 1) + ": " + what); };
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '/' || line[first] == ';') continue;
    // Comments may be indented, but a command has to start in the first column.
    if (first != 0 || line.size() < 2) {
      problem("not a command: " + line);
      continue;
    }
    const std::string cmd = line.substr(0, 2);
    auto it = CommandTable().find(cmd);
    if (it == CommandTable().end()) {
      problem("unknown command " + cmd);
      continue;
    }
    if (line.size() > 2 && line[2] != ' ' && line[2] != '\t') {
      problem("no separator after " + cmd);
      continue;
    }
    // substr(3) would throw on a two-byte line such as BT, hence the length test.
    const std::vector<std::string> args = Words(line.size() > 3 ? line.substr(3) : "");
    const std::string& kinds = it->second;
    // Too few arguments is an error; surplus words are ignored.
    if (args.size() < kinds.size()) {
      problem(cmd + " takes " + std::to_string(kinds.size()) + " arguments");
      continue;
    }
    bool ok = true;
    for (size_t a = 0; a < kinds.size(); ++a) {
      if ((kinds[a] == 'd' && !IsInteger(args[a])) || (kinds[a] == 'f' && !IsNumber(args[a]))) {
        problem(cmd + " argument " + std::to_string(a + 1) + " is not a number: " + args[a]);
        // No break here, so a line with several bad arguments gets a problem for each.
        ok = false;
      }
    }
    if (!ok) continue;
    // Needs no check of its own, since the loop above has proved that the d arguments exist and
    // are integers.
    auto num = [&](size_t a) { return std::atoi(args[a].c_str()); };
    if (cmd == "BP") {
      if (int m = MusicWord(args[0]); m != 0) r.music.insert(m);
    } else if (cmd == "GB" || cmd == "GI") {
      r.stages.insert(num(0));
    } else if (cmd == "FC" && num(1) >= 0) {
      // A face brings two pictures, the face and the name plate: FC 0 20 1 asks for st_face20_01
      // and st_name00_20. A negative character number asks for neither.
      r.pictures.insert(Fmt(".\\story\\st_face\\st_face%02d_%02d", num(1), num(2)));
      r.pictures.insert(Fmt(".\\story\\st_name\\st_name00_%02d", num(1)));
    } else if (cmd == "AF") {
      r.pictures.insert(Fmt(".\\story\\ac_face\\ac_face%02d_00", num(1)));
      r.pictures.insert(Fmt(".\\story\\ac_face\\ac_face%02d_m", num(1)));
    } else if (cmd == "GW") {
      r.pictures.insert(Fmt(".\\story\\window\\window%02d", num(0)));
    } else if (cmd == "LB" || cmd == "LF") {
      std::string p = args[cmd == "LB" ? 0 : 2];
      if (size_t dot = p.rfind('.'); dot != std::string::npos && p.find('\\', dot) == std::string::npos) p.resize(dot);
      r.pictures.insert(p);
    } else if (cmd == "XH") {
      // The hundreds choose the picture: 300 gives ed_chaBG03_00.
      r.pictures.insert(Fmt(".\\Grp\\Ending\\ed_bg\\ed_chaBG%02d_00", num(0) / 100));
    } else if (cmd == "SE") {
      r.sounds.insert(".\\se\\story_se\\" + args[0]);
    }
    if (IsMessageCommand(cmd)) {
      // The block runs from the next line to a backslash, within 512 bytes.
      const size_t from = n + 1 < lines.size() ? lines[n + 1].start : s.size();
      // Walk in two-byte units: a character whose second byte is a backslash is
      // refused, since a reader looking for the byte would end the message there.
      size_t slash = std::string::npos;
      // If the command is on the last line, from equals the text size, the loop does not run and
      // the message counts as unclosed.
      for (size_t i = from; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
          slash = i;
          break;
        }
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < s.size()) {
          if (s[i + 1] == '\\') problem(cmd + " message holds a character ending in a backslash byte");
          ++i;
        }
      }
      if (slash == std::string::npos) {
        problem(cmd + " message has no closing backslash");
        // Without an end mark there is no telling where commands resume, so the check stops here
        // with what it has gathered.
        break;
      }
      std::string text = s.substr(from, slash - from);
      // Counted on the raw block, so reading brackets and line breaks use up part of the 512.
      if (text.size() > 512) problem(cmd + " message is longer than 512 bytes");
      std::string bad;
      // Ruby readings sit between ASCII angle brackets.
      std::string shown;
      // Dropping single bytes can't split a character, because Shift-JIS second bytes start at
      // 0x40, above both brackets.
      for (char c : text)
        if (c != '<' && c != '>') shown += c;
      TwoByteCharacters(shown, &bad);
      if (!bad.empty()) problem(cmd + " message: " + bad);
      // The stored text keeps the readings and line breaks. The loop after it moves n to the line
      // holding the backslash, so checking resumes on the next one.
      r.texts.push_back(shown);
      while (n + 1 < lines.size() && lines[n + 1].start <= slash) ++n;
    }
  }
  return r;
}

TextReport CheckWinQuotes(const std::string& s) {
  TextReport r;
  bool ended = false;
  const std::vector<Line> lines = SplitLines(s);
  for (size_t n = 0; n < lines.size() && !ended; ++n) {
    const std::string line = s.substr(lines[n].start, lines[n].end - lines[n].start);
    auto problem = [&](const std::string& what) { r.problems.push_back("line " + std::to_string(n + 1) + ": " + what); };
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    // Matches any line that begins with END in the first column; whatever follows it is not
    // examined.
    if (line.compare(0, 3, "END") == 0) {
      ended = true;
      break;
    }
    std::istringstream in(line);
    std::string opponent, flags, picture, voice;
    in >> opponent >> flags >> picture >> voice;
    std::string text;
    // Takes the rest of the line rather than one word, so a space inside the text reaches the
    // two-byte check instead of cutting the quote short.
    std::getline(in, text);
    if (size_t t = text.find_first_not_of(" \t"); t != std::string::npos) text = text.substr(t);
    else text.clear();
    if (!IsInteger(opponent.empty() ? "x" : opponent) || !IsInteger(flags.empty() ? "x" : flags) ||
        !IsInteger(picture.empty() ? "x" : picture) || voice.empty() || text.empty()) {
      problem("a quote has five tokens: opponent, flags, picture, voice, text");
      continue;
    }
    const int opp = std::atoi(opponent.c_str()), pic = std::atoi(picture.c_str());
    // Range problems don't drop the quote; its voice and text are still recorded.
    if (opp < -1 || opp > 254) problem("opponent " + opponent + " outside -1 .. 254");
    if (pic < 0 || pic > 2) problem("picture " + picture + " outside 0 .. 2");
    if (size_t dot = voice.rfind('.'); dot != std::string::npos) voice.resize(dot);
    r.sounds.insert(".\\se\\windemo_se\\" + voice);
    std::string shown;
    for (char c : text)
      if (c != '<' && c != '>') shown += c;
    std::string bad;
    TwoByteCharacters(shown, &bad);
    if (!bad.empty()) problem("quote text: " + bad);
    // Measured without the reading brackets, unlike the 512 limit of a story message.
    if (shown.size() > 255) problem("quote text longer than 255 bytes");
    r.texts.push_back(shown);
  }
  if (!ended) r.problems.push_back("no END line");
  return r;
}

// Both pointers are written unconditionally and must not be null; a text without a Speed key
// leaves the speed at 1.0.
std::vector<StaffStrip> ReadStaffRoll(const std::string& s, bool* hasData, double* speed) {
  std::vector<StaffStrip> strips;
  *hasData = false;
  *speed = 1.0;
  int section = -1;
  StaffStrip current;
  bool open = false;
  for (const Line& l : SplitLines(s)) {
    std::string line = s.substr(l.start, l.end - l.start);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
    line = line.substr(first);
    if (line[0] == '[') {
      // A strip is complete only when the next section starts or the text ends, so it is stored
      // here and once more after the loop.
      if (open) strips.push_back(current);
      ++section;
      if (line.compare(0, 6, "[Data]") == 0) *hasData = true;
      current = StaffStrip();
      // Section 0 is the header whatever its name, so strips begin with the second bracket line.
      open = section > 0;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    const std::string value = line.substr(eq + 1);
    if (section == 0 && key == "Speed") *speed = std::atof(value.c_str());
    if (section <= 0) continue;
    // atoi turns a value without a leading number into 0. Keys not listed below, such as XShift,
    // are ignored.
    const int v = std::atoi(value.c_str());
    if (key == "TPage") current.page = v;
    else if (key == "TexV") current.texV = v;
    else if (key == "TexH") current.texH = v;
    else if (key == "NextYPos") current.nextY = v;
  }
  if (open) strips.push_back(current);
  for (size_t i = 0; i < strips.size(); ++i) {
    // A negative page ends the roll: pages 0, 0, -1, 1 leave two strips, and the last is dropped
    // although its page is valid.
    if (strips[i].page < 0) {
      strips.resize(i);
      break;
    }
  }
  return strips;
}

}  // namespace sampledata::media
