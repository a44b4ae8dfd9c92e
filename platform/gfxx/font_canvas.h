#pragma once
// A font canvas: a font and a render-target texture of one level, for drawing text
// into a picture. The caller makes the canvas surface the render target and opens a
// scene around the draws; texts are drawn unclipped, and the target bounds every
// pixel they write.
//
//   gfxx::FontCanvas* c = gfxx::CreateFontCanvas(nullptr, device, 640, 480,
//                                                gfx::Format::X8R8G8B8, gfxx::CanvasFontDesc(28, 400));
//   device->setRenderTarget(0, c->surface); device->beginScene();
//   gfxx::DrawCanvasText(c, 271, 48, "WARNING", 0xFFFFFFFF);
//   device->endScene(); ... copy c->surface ...; gfxx::DeleteFontCanvas(c);
#include <cstdint>

#include "gfxx/font.h"

namespace gfxx {

struct FontCanvas {
  gfx::Device* device = nullptr;
  Font* font = nullptr;           // null when the font could not be made
  gfx::Texture* texture = nullptr;  // null when the target could not be made
  gfx::Surface* surface = nullptr;  // the texture's level 0 (referenced)
};

// The canvas font: the given height and weight, width 0, one level, not italic,
// character set 1, precision and quality 0, pitch and family 49, "MS Gothic".
FontDesc CanvasFontDesc(int height, int weight);

// Fills `canvas` (a new heap canvas when null) with the font and a render-target
// texture of the size in the default pool, and takes its level-0 surface. Parts that
// cannot be made stay null; the canvas is returned either way (null only when no
// canvas could be allocated).
FontCanvas* CreateFontCanvas(FontCanvas* canvas, gfx::Device* device, int width, int height, gfx::Format format,
                             const FontDesc& desc);
// Draws 8-bit text with its top-left corner at (x, y), not clipped to a rectangle.
void DrawCanvasText(FontCanvas* canvas, int x, int y, const char* text, uint32_t argb);
// Draws at x = 320 - glyphWidth x length / 2; nothing for a null or empty text.
void DrawCanvasTextCentred(FontCanvas* canvas, const char* text, int y, uint32_t argb, int glyphWidth);
// Releases the surface, texture and font and frees the canvas (null is ignored).
void DeleteFontCanvas(FontCanvas* canvas);

}  // namespace gfxx
