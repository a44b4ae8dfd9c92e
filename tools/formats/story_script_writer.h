#pragma once
// Story scripts and win-quote files as the story player and the win screen read
// them: Shift-JIS text, CR LF lines, two-letter commands with their arguments and
// message blocks ended by a backslash.
#include <string>
#include <vector>

namespace testsupport {

// UTF-8 to Shift-JIS; throws std::invalid_argument for a character Shift-JIS lacks.
std::string ToSjis(const std::string& utf8);
// ASCII letters, digits and blanks as their full-width forms (UTF-8).
std::string FullWidth(const std::string& ascii);

class StoryScriptBuilder {
 public:
  // A "//" comment line (ASCII).
  StoryScriptBuilder& Comment(const std::string& text);
  // A command and its arguments: "FC 0 3 1".
  StoryScriptBuilder& Command(const std::string& name, const std::string& args = "");
  // A message command (MD, XM, MP, MS) followed by its text block: `lines` in
  // UTF-8, joined by line breaks inside the message, closed by a backslash.
  StoryScriptBuilder& Message(const std::string& name, const std::string& args, const std::vector<std::string>& lines);
  // The file's bytes (Shift-JIS).
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

struct WinQuotePlan {
  int opponent = -1;  // -1 any
  int flags = 0;
  int picture = 0;
  std::string voice;  // file name without extension
  std::string text;   // UTF-8; "■" starts a new line
};
// The quote file: one line of five tokens per quote, then "END".
std::string WriteWinQuoteText(const std::vector<WinQuotePlan>& quotes);

}  // namespace testsupport
