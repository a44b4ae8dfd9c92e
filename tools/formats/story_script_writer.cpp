/*
 * Builds Shift-JIS text for story scripts and win quotes. StoryScriptBuilder appends CR LF lines
 * to one string, so call order is file order. Message lines and quote texts are converted by
 * ToSjis; names, arguments, comments and voices are appended as given.
 */
#include "formats/story_script_writer.h"

#include <stdexcept>

#include "host/sjis.h"

namespace testsupport {

std::string ToSjis(const std::string& utf8) {
  std::string out;
  if (!host::Utf8ToSjis(utf8, &out)) throw std::invalid_argument("no Shift-JIS form: " + utf8);
  return out;
}

// Widens to code points first, then encodes them as UTF-8 by hand. 'A' (0x41) becomes 0xFF00 +
// 0x21 = U+FF21, written as EF BC A1.
std::string FullWidth(const std::string& ascii) {
  std::u32string wide;
  for (unsigned char c : ascii) {
    if (c == ' ') wide += U'\u3000';
    else if (c > 0x20 && c < 0x7F) wide += static_cast<char32_t>(0xFF00 + c - 0x20);
    else wide += static_cast<char32_t>(c);
  }
  std::string out;
  for (char32_t c : wide) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Reached by input bytes from 0x80 up, which count as code points.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

StoryScriptBuilder& StoryScriptBuilder::Comment(const std::string& text) {
  text_ += "// " + text + "\r\n";
  return *this;
}

StoryScriptBuilder& StoryScriptBuilder::Command(const std::string& name, const std::string& args) {
  // The blank is written even when args is empty.
  text_ += name + " " + args + "\r\n";
  return *this;
}

StoryScriptBuilder& StoryScriptBuilder::Message(const std::string& name, const std::string& args,
                                                const std::vector<std::string>& lines) {
  Command(name, args);
  for (size_t i = 0; i < lines.size(); ++i) {
    text_ += ToSjis(lines[i]);
    // The backslash comes with the last line, so a message needs at least one line to be closed.
    text_ += i + 1 < lines.size() ? "\r\n" : "\\\r\n";
  }
  return *this;
}

std::string WriteWinQuoteText(const std::vector<WinQuotePlan>& quotes) {
  std::string s = "// opponent flags picture voice text\r\n";
  for (const WinQuotePlan& q : quotes) {
    s += std::to_string(q.opponent) + " " + std::to_string(q.flags) + " " + std::to_string(q.picture) + " " + q.voice +
         " " + ToSjis(q.text) + "\r\n";
  }
  s += "END\r\n";
  return s;
}

}  // namespace testsupport
