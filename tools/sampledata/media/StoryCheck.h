#pragma once
// Checks of story texts against the story player's command table and the files
// a set holds: what a script, a quote file or the staff roll's table names, and
// what is wrong with it.
#include <set>
#include <string>
#include <vector>

namespace sampledata::media {

struct TextReport {
  std::vector<std::string> problems;  // "line 12: ..."; empty when the text is sound
  std::set<int> music;                // music numbers started
  std::set<int> stages;               // stage numbers shown
  std::set<std::string> pictures;     // game paths without extension
  std::set<std::string> sounds;       // game paths without extension (story sounds, voices)
  std::vector<std::string> texts;     // the Shift-JIS texts shown (messages, quotes)
};

// A story script (Shift-JIS bytes).
TextReport CheckStoryScript(const std::string& script);
// A win-quote file: five tokens a line up to "END".
TextReport CheckWinQuotes(const std::string& file);

struct StaffStrip {
  int page = -1, texV = 0, texH = 0, nextY = 0;
};
// The staff roll's table: the strips in order (up to the first without a page).
std::vector<StaffStrip> ReadStaffRoll(const std::string& text, bool* hasData, double* speed);

// The two-byte characters of a Shift-JIS text (each as lead << 8 | trail), or a
// problem when a byte is not part of one (CR and LF are passed over).
std::vector<int> TwoByteCharacters(const std::string& sjis, std::string* problem);
// True for a character of the sets the fonts cover: JIS symbols (rows 1 and 2),
// full-width digits and Latin (row 3), kana (rows 4 and 5) and level-1 kanji.
bool IsCoveredCharacter(int sjis);

}  // namespace sampledata::media
