#pragma once
// The test menu's text converter: string resources from the game's own string
// table, UTF-8 text through the framework's conversion.
#include <string>

#include "testmenu/tcl_locale.h"

class TCL_TextConverter : public TclLocale::textConverter {
 public:
  // Longest resource text (longer entries are cut).
  static constexpr size_t kMaxResourceChars = 255;

  // The entry's text, or empty when the table has none (asked twice, as a load that
  // fails is retried once).
  void convertResource(std::wstring* out, int id) override;
};

// Looks a string up in the game's string table; its length, 0 when there is none.
// At most kMaxResourceChars characters are copied.
size_t LoadGameString(int id, std::wstring* out);
