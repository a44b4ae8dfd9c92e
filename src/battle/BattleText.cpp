/*
 * Walks line-based text in place without copying it. NextLine puts the cursor on a line's first
 * token, Word and the number readers then take tokens without crossing the line's end, and EndLine
 * or the following NextLine drops the rest. The cursor holds a bare pointer, so the text must
 * outlive it.
 */
#include "battle/BattleText.h"

#include <cstring>

#include "Dxtools/IniFile.h"
#include "app/PackedFile.h"

void AttachIniCopy(IniFile& ini, std::string& storage, const char* text) {
  storage.assign(text ? text : "");
  // Both NULs count towards the string's size, so a null text still attaches as an empty,
  // terminated buffer.
  storage.push_back('\0');
  storage.push_back('\0');
  ini.AttachText(storage.data());
}

namespace {
bool TokenEnd(char c) { return c == '\0' || c == '\r' || c == '\n' || c == '\t' || c == ' '; }
}  // namespace

bool LineCursor::AtLineEnd() const {
  return *p_ == '\0' || *p_ == '\r' || *p_ == '\n' || (p_[0] == '/' && p_[1] == '/');
}

bool LineCursor::NextLine() {
  if (inLine_) EndLine();
  p_ = SkipBlanksAndComments(p_);
  inLine_ = *p_ != '\0';
  return inLine_;
}

bool LineCursor::LineStartsWith(const char* word) const {
  return inLine_ && std::strncmp(p_, word, std::strlen(word)) == 0;
}

bool LineCursor::Word(std::string* word) {
  if (!inLine_) return false;
  while (*p_ == ' ' || *p_ == '\t') ++p_;
  if (AtLineEnd()) return false;
  const char* end = p_;
  while (!TokenEnd(*end) && !(end[0] == '/' && end[1] == '/')) ++end;
  if (word) word->assign(p_, end);
  p_ = end;
  return true;
}

bool LineCursor::Int(int64_t* value) {
  std::string token;
  if (!Word(&token)) return false;
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i >= token.size()) return false;
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    // Accumulation stops at 2^40, so a very long number can't overflow; its inexact value still
    // lies outside the 32-bit range and Int32 clamps it.
    if (v < (int64_t{1} << 40)) v = v * 10 + (token[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

bool LineCursor::Int32(int32_t* value) {
  int64_t v = 0;
  if (!Int(&v)) return false;
  *value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  return true;
}

void LineCursor::EndLine() {
  p_ = SkipLine(p_);
  inLine_ = false;
}
