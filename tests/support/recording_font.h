#pragma once
// A font that draws nothing and records every text it is asked to draw (text,
// rectangle, format, colour, the sprite's transform), measuring each character as
// `advance` pixels wide and each line as the description's height. While a
// RecordingFonts object lives, every font the graphics layer makes is one of these.
#include <cstdint>
#include <string>
#include <vector>

#include "gfxx/font.h"
#include "gfxx/font_hooks.h"

namespace testsupport {

struct RecordedText {
  std::wstring text;
  gfx::Rect rect;
  uint32_t format = 0;
  uint32_t color = 0;
  bool throughSprite = false;
  gfxx::SpriteTransform transform;
};

class RecordingFont : public gfxx::Font {
 public:
  RecordingFont(gfx::Device* device, const gfxx::FontDesc& desc, int advance, std::vector<RecordedText>* log)
      : device_(device), desc_(desc), advance_(advance), log_(log) {}
  const gfxx::FontDesc& desc() const override { return desc_; }
  gfx::Device* device() const override { return device_; }
  int lineHeight() const override { return desc_.height; }
  int drawText(gfxx::Sprite* sprite, std::wstring_view text, gfx::Rect* rect, uint32_t format,
               uint32_t color) override;

 private:
  gfx::Device* device_;
  gfxx::FontDesc desc_;
  int advance_;
  std::vector<RecordedText>* log_;
};

class RecordingFonts {
 public:
  explicit RecordingFonts(int advance = 10);
  ~RecordingFonts();
  RecordingFonts(const RecordingFonts&) = delete;
  RecordingFonts& operator=(const RecordingFonts&) = delete;

  // Drawn texts of every font made since (measuring is not recorded).
  std::vector<RecordedText> drawn;
  // Descriptions of the fonts made.
  std::vector<gfxx::FontDesc> made;
  int advance;
};

}  // namespace testsupport
