/*
 * Looks up texts by number in a fixed table; convertResource passes its request to LoadGameString
 * and does nothing when given no output string.
 */
#include "testmenu/TCL_TextConverter.h"

namespace {
struct GameString {
  int id;
  const wchar_t* text;
};
// The game's string table. The test pages give their texts directly.
const GameString kGameStrings[] = {
    {1, L"CORVANE OSTREL RZ"},
    {2, L"GAME TEST MENU"},
};
}  // namespace

size_t LoadGameString(int id, std::wstring* out) {
  // Cleared before the search, so an unknown id leaves an empty string, not the caller's old text.
  out->clear();
  for (const GameString& s : kGameStrings) {
    if (s.id == id) {
      *out = std::wstring(s.text).substr(0, TCL_TextConverter::kMaxResourceChars);
      return out->size();
    }
  }
  return 0;
}

void TCL_TextConverter::convertResource(std::wstring* out, int id) {
  if (!out) return;
  if (LoadGameString(id, out) == 0 && LoadGameString(id, out) == 0) out->clear();
}
