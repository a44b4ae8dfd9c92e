#pragma once
// Text drawn by FreeType from an installed face that fontconfig finds by its family
// name. A family fontconfig does not have is an error, never a stand-in face, so a
// picture never silently changes its lettering.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Coverage values 0-255, rows top first.
struct GreyBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;
  GreyBitmap() = default;
  GreyBitmap(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0) {}
  uint8_t& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  uint8_t at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// The code points of a UTF-8 text; a bad sequence gives U+FFFD for its first byte.
std::u32string DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(char32_t c);

class TextFace {
 public:
  // The face of the family (e.g. "DejaVu Sans", "IPAGothic"); null with `error` set
  // when fontconfig has no face of that family or FreeType cannot open it.
  static std::unique_ptr<TextFace> Open(const std::string& family, std::string* error);
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  const std::string& file() const { return file_; }
  // Glyphs are drawn with an em of `pixels` pixels.
  void SetPixelSize(int pixels);
  int pixelSize() const { return pixels_; }
  bool HasGlyph(char32_t c) const;
  // Pen advance of one character, whole pixels (rounded).
  int Advance(char32_t c);
  // Distance from the top of a line to the baseline, and the line height.
  int Ascender() const;
  int LineHeight() const;
  // The pen advance of a whole text.
  int Measure(const std::string& utf8);
  // The ink box of a text drawn with its pen at (0, 0): left, top (negative above the
  // baseline), right, bottom. All 0 for a text without ink.
  void InkBox(const std::string& utf8, int* left, int* top, int* right, int* bottom);
  // Draws the text with its pen starting at (x, baseline); coverage is combined by
  // taking the larger value. Returns the pen advance.
  int Draw(GreyBitmap* target, const std::string& utf8, int x, int baseline);

 private:
  TextFace() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string file_;
  int pixels_ = 0;
};

}  // namespace testsupport
