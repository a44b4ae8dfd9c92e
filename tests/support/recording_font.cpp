/*
 * Measures text with a fixed advance and logs draw calls in place of rendering them. The
 * RecordingFonts constructor installs a font maker whose fonts all write into its drawn list, so
 * they must not draw after that object is gone.
 */
#include "support/recording_font.h"

#include <algorithm>
#include <new>

namespace testsupport {

int RecordingFont::drawText(gfxx::Sprite* sprite, std::wstring_view text, gfx::Rect* rect, uint32_t format,
                            uint32_t color) {
  if (!rect) return 0;
  // With an advance of 10, "ab\nc" measures 20 wide and two lines high.
  int lines = text.empty() ? 0 : 1, widest = 0, width = 0;
  for (wchar_t c : text) {
    if (c == L'\n') {
      ++lines;
      width = 0;
      continue;
    }
    width += advance_;
    widest = std::max(widest, width);
  }
  const int height = lines * desc_.height;
  // Measuring returns before the log.
  if (format & gfxx::kTextCalcRect) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  if (log_) {
    RecordedText t;
    t.text.assign(text);
    t.rect = *rect;
    t.format = format;
    t.color = color;
    t.throughSprite = sprite && sprite->begun();
    if (t.throughSprite) t.transform = sprite->transform();
    log_->push_back(t);
  }
  return height;
}

RecordingFonts::RecordingFonts(int advance) : advance(advance) {
  gfxx::testing::SetFontMaker([this](gfx::Device* device, const gfxx::FontDesc& desc, gfxx::Font** out) {
    made.push_back(desc);
    *out = new (std::nothrow) RecordingFont(device, desc, this->advance, &drawn);
    return *out ? gfx::kResultOk : gfx::kResultOutOfMemory;
  });
}

// Removes the maker, which holds a pointer to this object.
RecordingFonts::~RecordingFonts() { gfxx::testing::SetFontMaker({}); }

}  // namespace testsupport
