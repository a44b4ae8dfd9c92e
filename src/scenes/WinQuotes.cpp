#include "scenes/WinQuotes.h"

#include <cstring>

#include "Dxtools/AppUtil.h"

// STAND-IN: replaced by the win quotes.

namespace {

// Where the text ends for the mode: the terminator, or a backslash in mode 0.
size_t TextSpan(const char* text, int mode) {
  size_t n = 0;
  while (text[n]) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    if (mode == 0 && c == '\\') break;
    n += IsSjisLeadByte(c) && text[n + 1] ? 2 : 1;
  }
  return n;
}

}  // namespace

char* CleanMessageText(const char* text, int mode) {
  if (!text) return nullptr;
  const size_t span = TextSpan(text, mode);
  // Every byte becomes at most one two-byte unit.
  auto* out = static_cast<char*>(HeapAllocCounted(span * 2 + 2));
  if (!out) return nullptr;
  size_t o = 0;
  for (size_t i = 0; i < span;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '<') {
      while (i < span && text[i] != '>') i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
      if (i < span) ++i;
      continue;
    }
    if (c == '\r') {
      if (mode == 1) break;
      ++i;
      if (i < span && text[i] == '\n') ++i;
      if (mode == 0) {
        out[o++] = '\r';
        out[o++] = '\n';
      }
      continue;
    }
    if (c == '\n' || c == '\\') {
      ++i;
      continue;
    }
    if (IsSjisLeadByte(c) && i + 1 < span) {
      out[o++] = text[i];
      out[o++] = text[i + 1];
      i += 2;
    } else {
      out[o++] = text[i];
      out[o++] = ' ';
      ++i;
    }
  }
  out[o] = 0;
  out[o + 1] = 0;
  return out;
}
