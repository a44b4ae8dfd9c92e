/*
 * Turns resource ids and UTF-8 text into wide text through the installed converter, whose default
 * UTF-8 conversion is the host's.
 */
#include "testmenu/tcl_locale.h"

#include "host/sjis.h"

void TclLocale::textConverter::convertUtf8(std::wstring* out, const std::string& text) {
  if (out) *out = host::Utf8ToWide(text);
}

// Goes through the virtual convertUtf8, so overriding that one changes both.
void TclLocale::textConverter::convertUtf8Copy(std::wstring* out, std::string text) { convertUtf8(out, text); }

TclLocale& TclLocale::instance() {
  static TclLocale locale;
  return locale;
}

std::wstring TclLocale::fromResource(int id) const {
  std::wstring out;
  if (converter_) converter_->convertResource(&out, id);
  return out;
}

std::wstring TclLocale::fromUtf8(const std::string& text) const {
  std::wstring out;
  if (converter_) converter_->convertUtf8(&out, text);
  return out;
}
