// UTF-8 and wide text conversions.
#include <gtest/gtest.h>

#include <string>

#include "host/sjis.h"

namespace {

TEST(WideText, Utf8ToWideAndBack) {
  struct Case {
    const char* utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"EXIT", L"EXIT"},
      {"\xC3\xA9", L"\xE9"},
      {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", L"\x30C6\x30B9\x30C8"},
      {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
  };
  // Each case runs in both directions, so the table holds well-formed text.
  for (const Case& c : cases) {
    EXPECT_EQ(host::Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(host::WideToUtf8(c.wide), c.utf8) << c.utf8;
  }
}

TEST(WideText, BadSequencesBecomeReplacementCharacters) {
  // A cut-short E3 83 gives one replacement per byte, while C3 before a bracket gives one and
  // keeps the bracket.
  struct Case {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"A\xFF" "B", L"A\xFFFD" L"B"},
      {"\xE3\x83", L"\xFFFD\xFFFD"},  // cut short at the end
      {"\xC3(", L"\xFFFD("},
      {"\x80", L"\xFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::Utf8ToWide(c.utf8), c.wide);
  // A lone surrogate and the value just past 0x10FFFF cannot be encoded, so both come out as
  // U+FFFD, bytes EF BF BD.
  EXPECT_EQ(host::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(host::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace
