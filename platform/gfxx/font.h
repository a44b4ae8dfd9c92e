#pragma once
// Text objects of the graphics layer: fonts on FreeType and fontconfig, the sprite
// batch that draws textured quads with alpha blending inside the caller's scene,
// and a line object.
//
// A font is made from a description (cell height in pixels, weight, face name,
// pitch and family). The face name goes through fontconfig: the Japanese gothic
// faces ("MS Gothic" and its kin) map to the installed IPA gothic face, the
// fixed-pitch Windows faces ("Lucida Console", "Courier New", ...) and any face
// asked for with fixed pitch that fontconfig does not know map to DejaVu Sans Mono;
// other names are matched by fontconfig as they stand. Glyphs are rendered once into
// glyph textures (white, the coverage in alpha) and drawn as quads, modulated by the
// text colour, through a sprite: the caller's when it gives one (between its begin
// and end), else the font's own for that one call. Drawing needs a scene begun on
// the device; measuring (kTextCalcRect) draws nothing.
//
//   gfxx::FontDesc d;
//   d.height = 28;
//   d.faceName = "MS Gothic";
//   gfxx::Font* font = nullptr;
//   if (gfxx::Succeeded(gfxx::CreateFont(device, d, &font))) {
//     gfx::Rect r{54, 112, 54, 112};
//     font->drawText(nullptr, L"WARNING", &r, gfxx::kTextNoClip, 0xFFFFFFFF);
//     font->release();
//   }
//
// Texts are wide (UTF-32 wchar_t) or 8-bit Shift-JIS (drawTextA). Colours are ARGB.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/device.h"

namespace gfxx {

using Result = gfx::Result;
using gfx::Failed;
using gfx::Succeeded;

// Text format flags of drawText. Horizontal: left (0), centre, right; vertical:
// top (0), centre, bottom (vertical placement applies to the whole block of lines).
constexpr uint32_t kTextLeft = 0x0;
constexpr uint32_t kTextTop = 0x0;
constexpr uint32_t kTextCenter = 0x1;
constexpr uint32_t kTextRight = 0x2;
constexpr uint32_t kTextVCenter = 0x4;
constexpr uint32_t kTextBottom = 0x8;
constexpr uint32_t kTextWordBreak = 0x10;   // wrap lines at blanks to the rectangle's width
constexpr uint32_t kTextSingleLine = 0x20;  // line feeds do not break the line
constexpr uint32_t kTextExpandTabs = 0x40;  // tabs advance to the next stop of 8 blanks
constexpr uint32_t kTextNoClip = 0x100;     // draw outside the rectangle too
constexpr uint32_t kTextCalcRect = 0x400;   // measure only: the rectangle becomes the text's extent

// Weights.
constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;
// Quality: kFontQualityNonAntialiased draws glyphs without grey levels; every other
// value anti-aliases.
constexpr uint8_t kFontQualityDefault = 0;
constexpr uint8_t kFontQualityNonAntialiased = 3;
constexpr uint8_t kFontQualityAntialiased = 4;
// Pitch (bits 0-1) and family (bits 4-7).
constexpr uint8_t kFontFixedPitch = 0x01;
constexpr uint8_t kFontVariablePitch = 0x02;
constexpr uint8_t kFontFamilyRoman = 0x10;
constexpr uint8_t kFontFamilySwiss = 0x20;
constexpr uint8_t kFontFamilyModern = 0x30;
constexpr uint8_t kFontFamilyScript = 0x40;
constexpr uint8_t kFontFamilyDecorative = 0x50;

struct FontDesc {
  int height = 0;  // cell height in pixels (ascent + descent); negative: the em size
  int width = 0;   // average glyph width; 0 keeps the face's own proportions
  int weight = kFontWeightNormal;
  int mipLevels = 1;
  bool italic = false;
  uint8_t charSet = 1;
  uint8_t outputPrecision = 0;
  uint8_t quality = kFontQualityDefault;
  uint8_t pitchAndFamily = 0;
  std::string faceName;  // UTF-8
};

class Sprite;

// A font. The layer's fonts are made by CreateFont; tests may derive their own (a
// recording font) and install a maker for them (gfxx/font_hooks.h).
class Font {
 public:
  uint32_t addRef() { return ++refs_; }
  uint32_t release();

  virtual const FontDesc& desc() const = 0;
  // The device the font draws on.
  virtual gfx::Device* device() const = 0;
  // Draws `text` in `rect` with the format flags and colour, through `sprite` when
  // it is given (and begun). Returns the height of the text block in pixels, 0 when
  // nothing could be laid out. With kTextCalcRect nothing is drawn and the rectangle
  // becomes the block's extent: left and top stay, right = left + the widest line,
  // bottom = top + the block's height.
  virtual int drawText(Sprite* sprite, std::wstring_view text, gfx::Rect* rect, uint32_t format,
                       uint32_t color) = 0;
  // The same for 8-bit Shift-JIS text.
  int drawTextA(Sprite* sprite, std::string_view text, gfx::Rect* rect, uint32_t format, uint32_t color);

  // Pixels from one line to the next.
  virtual int lineHeight() const = 0;

 protected:
  Font() = default;
  virtual ~Font() = default;

 private:
  uint32_t refs_ = 1;
};

// Makes a font on the device (or, with a maker installed by a test, the test's).
// kResultInvalidArg without a device or with a height of 0; kResultFail when no face
// can be found or opened.
Result CreateFont(gfx::Device* device, const FontDesc& desc, Font** out);

// What CreateFont would open for a description: the face's file and its family.
// False when fontconfig finds nothing.
bool ResolveFontFace(const FontDesc& desc, std::string* file, int* faceIndex, std::string* family);

// A 2D transform of sprite positions: x' = a x + c y + tx, y' = b x + d y + ty.
struct SpriteTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static SpriteTransform Identity() { return {}; }
  // A rotation by `radians` about the origin (positive turns x towards y).
  static SpriteTransform Rotation(float radians);
  static SpriteTransform Translation(float x, float y);
  // This transform followed by `next`.
  SpriteTransform then(const SpriteTransform& next) const;
  void apply(float x, float y, float* outX, float* outY) const;
};

// Sprite begin flags.
constexpr uint32_t kSpriteAlphaBlend = 0x10;   // source alpha over the target
constexpr uint32_t kSpriteDontSaveState = 0x40;  // leave the device's states as the sprite set them

// A batch of textured quads. Between begin and end, draws queue quads; end (and
// flush, and a change of transform) draws them with the sprite's states and puts
// the device's states back as they were at begin.
class Sprite {
 public:
  uint32_t addRef() { return ++refs_; }
  uint32_t release();

  Result begin(uint32_t flags);
  Result end();
  Result flush();
  bool begun() const { return begun_; }

  // The transform applied to the positions of the quads queued after it.
  Result setTransform(const SpriteTransform& t);
  const SpriteTransform& transform() const { return transform_; }

  // Queues the `src` part of the texture (the whole texture for null) with its top-left
  // corner at (x, y), modulated by the ARGB colour.
  Result draw(gfx::Texture* texture, const gfx::Rect* src, float x, float y, uint32_t color);
  // Queues any quad: corners top-left, top-right, bottom-left, bottom-right as x, y
  // pairs and their texture coordinates (u, v pairs; ignored without a texture,
  // which draws the colour alone).
  Result drawQuad(gfx::Texture* texture, const float corners[8], const float uvs[8], uint32_t color);

  gfx::Device* device() const { return device_; }

 private:
  friend Result CreateSprite(gfx::Device* device, Sprite** out);
  explicit Sprite(gfx::Device* device) : device_(device) {}
  ~Sprite();

  gfx::Device* device_;
  uint32_t refs_ = 1;
  bool begun_ = false;
  uint32_t flags_ = 0;
  SpriteTransform transform_;
  std::vector<gfx::TransformedVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<gfx::Texture*> textures_;  // one per quad, referenced until drawn
};

// kResultInvalidArg without a device.
Result CreateSprite(gfx::Device* device, Sprite** out);

// Screen-space lines of a width, drawn as quads in the given colour.
class Line {
 public:
  uint32_t addRef() { return ++refs_; }
  uint32_t release();

  Result setWidth(float width);
  float width() const { return width_; }
  Result begin();
  // A strip through `count` points (x, y pairs).
  Result draw(const float* points, int count, uint32_t color);
  Result end();

 private:
  friend Result CreateLine(gfx::Device* device, Line** out);
  explicit Line(gfx::Device* device);
  ~Line();

  gfx::Device* device_;
  Sprite* sprite_ = nullptr;
  uint32_t refs_ = 1;
  float width_ = 1.0f;
  bool begun_ = false;
};

// kResultInvalidArg without a device.
Result CreateLine(gfx::Device* device, Line** out);

}  // namespace gfxx
