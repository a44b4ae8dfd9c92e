#pragma once
// Shift-JIS (code page 932) text, converted only where a layer needs Unicode, and
// UTF-8 to and from wide text.
#include <string>
#include <string_view>

namespace host {

// True when byte `b` opens a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Conversions; false (and `out` holding what could be converted) on a bad sequence.
bool SjisToUtf8(std::string_view sjis, std::string* out);
bool Utf8ToSjis(std::string_view utf8, std::string* out);

// UTF-8 and wide (UTF-32) text; a bad UTF-8 sequence becomes U+FFFD, a wide value
// that is no character is written as U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace host
