#pragma once
// Shift-JIS (code page 932) text, converted only where a layer needs Unicode.
#include <string>
#include <string_view>

namespace host {

// True when byte `b` opens a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Conversions; false (and `out` holding what could be converted) on a bad sequence.
bool SjisToUtf8(std::string_view sjis, std::string* out);
bool Utf8ToSjis(std::string_view utf8, std::string* out);

}  // namespace host
