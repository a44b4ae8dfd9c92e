/*
 * Pairs a font with a one-level render-target texture and draws 8-bit text with that font.
 * Creation fills the canvas part by part, and a font that fails does not stop the texture from
 * being made, nor the reverse. The draw functions use only the font and never select the canvas
 * surface, so text lands on whatever target the device has at that moment.
 */
#include "gfxx/font_canvas.h"

#include <cstring>
#include <new>

namespace gfxx {

namespace {
constexpr uint8_t kCanvasPitchAndFamily = 49;
constexpr int kCanvasCentreX = 320;
}  // namespace

FontDesc CanvasFontDesc(int height, int weight) {
  FontDesc d;
  d.height = height;
  d.width = 0;
  d.weight = weight;
  d.mipLevels = 1;
  d.italic = false;
  d.charSet = 1;
  d.outputPrecision = 0;
  d.quality = 0;
  d.pitchAndFamily = kCanvasPitchAndFamily;
  d.faceName = "MS Gothic";
  return d;
}

FontCanvas* CreateFontCanvas(FontCanvas* canvas, gfx::Device* device, int width, int height, gfx::Format format,
                             const FontDesc& desc) {
  if (!canvas) canvas = new (std::nothrow) FontCanvas;
  if (!canvas) return nullptr;
  canvas->device = device;
  // Without a device only that field is set; font, texture and surface keep the values they had.
  if (!device) return canvas;
  Font* font = nullptr;
  if (Succeeded(CreateFont(device, desc, &font))) canvas->font = font;
  gfx::Texture* texture = nullptr;
  if (width > 0 && height > 0 &&
      Succeeded(device->createTexture(width, height, 1, gfx::kUsageRenderTarget, format, gfx::Pool::Default,
                                      &texture)) &&
      texture) {
    canvas->texture = texture;
    gfx::Surface* surface = nullptr;
    if (Succeeded(texture->getSurfaceLevel(0, &surface))) canvas->surface = surface;
  }
  return canvas;
}

void DrawCanvasText(FontCanvas* canvas, int x, int y, const char* text, uint32_t argb) {
  if (!canvas || !canvas->font || !text) return;
  // The empty rectangle is just an anchor: left and top placement starts at its corner, and
  // kTextNoClip keeps its zero size from cutting the text away.
  gfx::Rect r{x, y, x, y};
  canvas->font->drawTextA(nullptr, text, &r, kTextLeft | kTextTop | kTextNoClip, argb);
}

void DrawCanvasTextCentred(FontCanvas* canvas, const char* text, int y, uint32_t argb, int glyphWidth) {
  if (!text || !text[0]) return;
  int length = static_cast<int>(std::strlen(text));
  // The length is in bytes, so a two-byte Shift-JIS character counts as two widths. Seven bytes at
  // width 14 start at 320 - 98 / 2 = 271.
  DrawCanvasText(canvas, kCanvasCentreX - glyphWidth * length / 2, y, text, argb);
}

void DeleteFontCanvas(FontCanvas* canvas) {
  if (!canvas) return;
  if (canvas->surface) canvas->surface->release();
  if (canvas->texture) canvas->texture->release();
  if (canvas->font) canvas->font->release();
  delete canvas;
}

}  // namespace gfxx
