#pragma once
// Small readers the battle's text tables share: an ini object over a copy of a
// text, and a cursor over the line-list files that reads whole numbers token by
// token (blanks and "//" comments skipped as everywhere else).
#include <cstdint>
#include <string>

class IniFile;

// Attaches `ini` to a copy of `text` kept in `storage` (which must outlive it).
void AttachIniCopy(IniFile& ini, std::string& storage, const char* text);

// Reads "KEY" values of a text of numbered lines.
class LineCursor {
 public:
  explicit LineCursor(const char* text) : p_(text) {}
  // Moves to the first token of the next line that holds one; false at the end.
  bool NextLine();
  // The current line starts with `word`.
  bool LineStartsWith(const char* word) const;
  // Reads the next token of the current line as a whole number (optional sign and
  // digits, nothing else); false when the line has no more tokens or it is no number.
  bool Int(int64_t* value);
  bool Int32(int32_t* value);
  // The next token of the current line as it stands; false when there is none.
  bool Word(std::string* word);
  // Leaves the current line.
  void EndLine();

 private:
  bool AtLineEnd() const;
  const char* p_;
  bool inLine_ = false;
};
