#pragma once
// Texts and where the next token after their first word starts, shared by the game's
// and the editor's text scanning tests so the two scanners are held to one behaviour.

namespace testsupport {

struct TokenCase {
  const char* text;
  const char* rest;  // the text from where the next token starts
};

inline constexpr TokenCase kNextTokenCases[] = {
    {"one  \ttwo", "two"},
    {"  one two", "two"},
    {" \t x", "x"},
    {"\t\tx y", "y"},
    {"a\tb", "b"},
    {"one\r\ntwo", "\r\ntwo"},
    {"x\ny", "\ny"},
    {"\r\nx", "\r\nx"},
    {"\nx", "\nx"},
    {"one// c", "// c"},
    {"abc  // x", "// x"},
    {"// c\r\nx", "x"},
    {"// c\r\nab cd", "cd"},
    {"  // c\r\nab cd", "cd"},
    {"// a\r\n// b\r\nword next", "next"},
    {"// c\nx y", ""},  // a lone LF does not end a comment
    {"last", "last"},
    {"  last", "last"},
    {"", ""},
};

}  // namespace testsupport
