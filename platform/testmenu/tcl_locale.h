#pragma once
// The test-menu framework's text services: one locale object holding the text
// converter the game installs. Items given as a resource id or as 8-bit text are
// turned into wide text through it; without a converter they stay empty.
#include <string>

class TclLocale {
 public:
  // Turns resource ids and UTF-8 text into wide text. The game derives its own.
  class textConverter {
   public:
    virtual ~textConverter() = default;
    // The text of a string resource; empty when there is none.
    virtual void convertResource(std::wstring* out, int id) = 0;
    // UTF-8 to wide text; empty when the conversion yields nothing.
    virtual void convertUtf8(std::wstring* out, const std::string& text);
    // The same on a copy of the argument.
    virtual void convertUtf8Copy(std::wstring* out, std::string text);
  };

  // The framework's single locale object.
  static TclLocale& instance();

  // Installs a converter (not owned; null removes it).
  void setConverter(textConverter* converter) { converter_ = converter; }
  textConverter* converter() const { return converter_; }

  // Through the installed converter; empty without one.
  std::wstring fromResource(int id) const;
  std::wstring fromUtf8(const std::string& text) const;

 private:
  textConverter* converter_ = nullptr;
};
