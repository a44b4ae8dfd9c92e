/*
 * Converts between Shift-JIS and UTF-8 through iconv, and between UTF-8 and wide text by hand. The
 * iconv pair reports bad input through its result, while the wide pair cannot fail and puts U+FFFD
 * in its place. No state is kept between calls.
 */
#include "host/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace host {
namespace {
bool Convert(const char* to, const char* from, std::string_view in, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes per input byte are enough in both directions: a one-byte Shift-JIS kana
  // grows to three bytes in UTF-8. A full buffer thus needs no handling.
  std::string buf(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  // Runs on failure too, so out keeps the part converted before the bad sequence.
  out->assign(buf.data(), buf.size() - dstLeft);
  return ok && srcLeft == 0;
}
}  // namespace

bool SjisToUtf8(std::string_view sjis, std::string* out) { return Convert("UTF-8", "CP932", sjis, out); }
bool Utf8ToSjis(std::string_view utf8, std::string* out) { return Convert("CP932", "UTF-8", utf8, out); }

std::wstring Utf8ToWide(std::string_view s) {
  static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32");
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
    // character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The mask keeps the lead byte's payload bits. For E3 81 82, extra is 2 and cp starts as 3,
    // then becomes 0xC1 and finally 0x3042.
    uint32_t cp = extra <= 0 ? c : (c & (0x3Fu >> extra));
    bool bad = extra < 0;
    for (int k = 1; !bad && k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) bad = true;
      else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (bad) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      // Only one byte is skipped, so a valid character right after a broken one is still read.
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(cp));
      i += static_cast<size_t>(extra) + 1;
    }
  }
  return out;
}

std::string WideToUtf8(std::wstring_view w) {
  std::string out;
  out.reserve(w.size());
  for (wchar_t wc : w) {
    uint32_t cp = static_cast<uint32_t>(wc);
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace host
