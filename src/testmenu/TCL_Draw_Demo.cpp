/*
 * Renders the test menu's text on a grid of character cells. initDraw must run before anything
 * shows, because it sets the grid and makes the font and sprite that the drawing and measuring
 * methods check for. An item's text is then placed by getTextPos, passed to drawString and drawn
 * twice by drawTextLines, which converts the colour and splits the lines.
 */
#include "testmenu/TCL_Draw_Demo.h"

#include "host/sjis.h"
#include "testmenu/tcl_locale.h"

namespace {
constexpr float kQuarterTurnBack = -1.570795f;
const char kFaceName[] = "Lucida Console";
}  // namespace

TCL_Draw_Demo::~TCL_Draw_Demo() { releaseObjects(); }

void TCL_Draw_Demo::releaseObjects() {
  if (sprite_) sprite_->release();
  if (font_) font_->release();
  if (line_) line_->release();
  sprite_ = nullptr;
  font_ = nullptr;
  line_ = nullptr;
}

// Red sits in bits 8 to 15, green in 16 to 23 and blue in 24 to 31; the lowest byte is dropped and
// alpha is forced to 255. So 0x0000FF00 becomes 0xFFFF0000, opaque red.
uint32_t TCL_Draw_Demo::DeviceColour(uint32_t colour) {
  const uint32_t r = (colour >> 8) & 255, g = (colour >> 16) & 255, b = (colour >> 24) & 255;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void TCL_Draw_Demo::initDraw(int vertical, int width, int height) {
  // Releasing first lets initDraw run again with a new size without leaking the previous objects.
  releaseObjects();
  initWidth_ = width;
  setVertical(vertical);
  if (!vertical) {
    setWidth(width);
    setHeight(height);
    setColumns(kColumns);
    setRows(kRows);
  } else {
    setWidth(height);
    setHeight(width);
    setColumns(kRows);
    setRows(kColumns);
  }
  setLayout(vertical, width_, height_);

  gfxx::FontDesc desc;
  // Must follow the layout calls above, since it reads cellHeight_. The product is truncated: a
  // cell 17 pixels high gives 14.45, so 14.
  desc.height = static_cast<int>(cellHeight_ * 0.85);
  desc.width = 0;
  desc.weight = gfxx::kFontWeightNormal;
  desc.mipLevels = 0;
  desc.italic = false;
  desc.charSet = 1;
  desc.outputPrecision = 0;
  desc.quality = gfxx::kFontQualityAntialiased;
  desc.pitchAndFamily = gfxx::kFontFixedPitch | gfxx::kFontFamilyModern;
  desc.faceName = kFaceName;
  if (TclLocale::instance().converter()) desc.faceName = host::WideToUtf8(TclLocale::instance().fromUtf8(kFaceName));
  // A failed creation leaves a null pointer; text drawing then does nothing and measureText
  // returns 0.
  if (gfxx::Failed(gfxx::CreateFont(device_, desc, &font_))) font_ = nullptr;
  if (gfxx::Failed(gfxx::CreateSprite(device_, &sprite_))) sprite_ = nullptr;
  if (gfxx::Failed(gfxx::CreateLine(device_, &line_))) line_ = nullptr;
}

void TCL_Draw_Demo::clearScreen() {
  if (device_) device_->clear(gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
}

void TCL_Draw_Demo::drawItemText(TclPos pos, std::wstring_view text, uint32_t colour, int alignment, int) {
  const std::wstring shown = getTextString(text, L'\t', L"");
  int x = 0, y = 0;
  getTextPos(&x, &y, pos, shown, alignment);
  drawString(x, y, colour, shown);
}

void TCL_Draw_Demo::getTextPos(int* x, int* y, TclPos pos, std::wstring_view text, int alignment) {
  getTextPosition(x, y, pos, text, alignment);
}

int TCL_Draw_Demo::measureText(std::wstring_view text) const {
  if (!font_ || !sprite_) return 0;
  if (gfxx::Failed(sprite_->begin(gfxx::kSpriteAlphaBlend))) return 0;
  gfx::Rect r{0, 0, getCellWidth(), getCellHeight()};
  // kTextCalcRect makes the call fit the rectangle to the text instead of drawing, so the width is
  // read back from r.
  font_->drawText(sprite_, text, &r, gfxx::kTextCalcRect, 0xFFFFFFFFu);
  sprite_->end();
  return r.right - r.left;
}

void TCL_Draw_Demo::drawString(int x, int y, uint32_t colour, std::wstring_view text) {
  // The shadow goes first so that the text covers it. 255 fills only the byte DeviceColour drops,
  // which yields black.
  drawTextLines(text, x + 1, y + 1, 255);
  drawTextLines(text, x, y, colour);
}

void TCL_Draw_Demo::drawTextLines(std::wstring_view text, int x, int y, uint32_t colour) {
  if (!font_ || !sprite_) return;
  const uint32_t argb = DeviceColour(colour);
  size_t start = 0;
  int lineY = y;
  for (;;) {
    const size_t end = text.find(L'\n', start);
    std::wstring_view line = text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    if (line.size() > kMaxLineChars) line = line.substr(0, kMaxLineChars);
    if (!line.empty() && gfxx::Succeeded(sprite_->begin(gfxx::kSpriteAlphaBlend))) {
      if (vertical_) {
        // The turn is about the origin and the shift comes second; in the other order the shift
        // would be turned too.
        sprite_->setTransform(gfxx::SpriteTransform::Rotation(kQuarterTurnBack)
                                  .then(gfxx::SpriteTransform::Translation(0.0f, static_cast<float>(initWidth_))));
      }
      // The rectangle is a single cell: it anchors the line and centres it vertically, while
      // kTextNoClip lets the text run past its right edge.
      gfx::Rect r{x, lineY, x + getCellWidth(), lineY + getCellHeight()};
      font_->drawText(sprite_, line, &r, gfxx::kTextNoClip | gfxx::kTextVCenter, argb);
      sprite_->end();
    }
    if (end == std::wstring_view::npos) break;
    start = end + 1;
    // Empty lines advance too, so "A\n\nB" puts B two cell heights below A.
    lineY += getCellHeight();
  }
}
