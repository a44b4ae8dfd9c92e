/*
 * Loads two bitmap fonts from an ini file into SysFonts, then draws or measures text with them.
 * LoadSysFonts has to run first: until then the table is all zero and DrawSysFontText returns at
 * its FontWidthNum check. Drawing and measuring walk a text by the same character widths, scaled
 * from the font's cell width to the glyph width in use.
 */
#include "app/SysFont.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "Dxtools/GrpManager.h"
#include "Dxtools/IniFile.h"
#include "app/TextureFiles.h"
#include "battle/OverlaySprite.h"

SysFont SysFonts[2] = {};

namespace {
int KeyInt(IniFile* ini, const char* section, const char* key, int def) {
  const char* value = ini->GetValue(section, key);
  return value ? std::atoi(value) : def;
}

// glyph width / cell width; a font without a cell width draws at the glyph size.
float Scale(int glyphWidth, int fontWidth) {
  if (glyphWidth == fontWidth || fontWidth <= 0) return 1.0f;
  return static_cast<float>(glyphWidth) / static_cast<float>(fontWidth);
}
}  // namespace

void LoadSysFonts() {
  IniFile* ini = new (std::nothrow) IniFile();
  if (!ini) return;
  if (!ini->Load(".\\_sysfont.ini")) {
    DeleteIniFile(ini);
    return;
  }
  for (int n = 0; n < 2; ++n) {
    SysFont& f = SysFonts[n];
    char section[8];
    std::snprintf(section, sizeof section, "DATA%02d", n);
    f.TexWidth = KeyInt(ini, section, "TexWidth", 0);
    f.TexHeight = KeyInt(ini, section, "TexHeight", 0);
    f.FontWidth = KeyInt(ini, section, "FontWidth", 0);
    f.FontHeight = KeyInt(ini, section, "FontHeight", 0);
    f.FontWidthNum = KeyInt(ini, section, "FontWidthNum", 1);
    f.FontStartU = KeyInt(ini, section, "FontStartU", 0);
    f.FontStartV = KeyInt(ini, section, "FontStartV", 0);
    f.widths[0] = KeyInt(ini, section, "Default", 16);
    for (int c = 1; c < 256; ++c) {
      const char key[4] = {'<', static_cast<char>(c), '>', 0};
      // A character without its own key, such as <A>, gets the section's Default, so widths[0]
      // must be read before this loop.
      f.widths[c] = KeyInt(ini, section, key, f.widths[0]);
    }
    char path[64];
    std::snprintf(path, sizeof path, ".\\grp\\system\\DBGFNT%02d", n);
    // On a repeated load the old picture is given back before its handle is overwritten.
    FreeTexture(f.texture);
    f.texture = LoadTextureFile(0, 0, path);
  }
  DeleteIniFile(ini);
}

void ReleaseSysFonts() {
  for (SysFont& f : SysFonts) {
    FreeTexture(f.texture);
    f.texture = nullptr;
  }
}

int DrawSysFontText(int glyphWidth, int x, int font, int y, const char* text, int grey, int alpha, int layer,
                    int glyphHeight, int fixedAdvance, int mode) {
  if (font < 0 || font > 1 || !text) return 0;
  const SysFont& f = SysFonts[font];
  // FontWidthNum divides the cell number below, so 0 must not get past here.
  if (f.FontWidthNum <= 0) return 0;
  if (glyphWidth < 0) glyphWidth = f.FontWidth;
  if (glyphHeight < 0) glyphHeight = f.FontHeight;
  if (fixedAdvance == 0) fixedAdvance = glyphWidth;
  float scale = Scale(glyphWidth, f.FontWidth);
  // Filter and blend mode are globals: both are left at 1 after the text, not at the caller's
  // earlier values.
  CurrentTextureFilter = 2;
  uint32_t colour = static_cast<uint32_t>(alpha & 0xFF) << 24 | static_cast<uint32_t>(grey & 0xFF) << 16 |
                    static_cast<uint32_t>(grey & 0xFF) << 8 | static_cast<uint32_t>(grey & 0xFF);
  int pen = x;
  for (const char* p = text; *p; ++p) {
    // Bytes from 0x80 up become negative here and take the control-character branch: no glyph, and
    // a step of the unscaled default width. So c never indexes widths below 0.
    int c = static_cast<signed char>(*p);
    int step;
    if (c == ' ') {
      step = static_cast<int>(static_cast<float>(f.widths[32]) * scale);
    } else if (c < 0x20) {
      step = f.widths[0];
    } else {
      step = static_cast<int>(static_cast<float>(f.widths[c]) * scale);
      // The sheet begins at the space: with 16 cells a row, 'A' (65) is cell 33, which is column 1
      // of row 2.
      int cell = c - 32;
      int sx = f.FontWidth * (cell % f.FontWidthNum);
      int sy = f.FontHeight * (cell / f.FontWidthNum);
      // A step of 10 in an advance of 16 starts the glyph 3 pixels in.
      int at = mode == 1 ? pen + (fixedAdvance - step) / 2 : pen;
      DrawOverlaySprite(f.texture, at, y, glyphWidth, glyphHeight, sx, sy, f.FontWidth, f.FontHeight, colour, 0,
                        layer);
    }
    pen += mode == 0 ? step : fixedAdvance;
  }
  CurrentBlendMode = 1;
  CurrentTextureFilter = 1;
  return 1;
}

int MeasureSysFontText(int font, const char* text) {
  if (font < 0 || font > 1 || !text) return 0;
  const SysFont& f = SysFonts[font];
  float scale = f.FontWidth == 16 || f.FontWidth <= 0 ? 1.0f : 16.0f / static_cast<float>(f.FontWidth);
  int width = 0;
  for (const char* p = text; *p; ++p) {
    int c = static_cast<signed char>(*p);
    // Cut to whole pixels after each character, as in mode 0 drawing: a width of 10 in a 24-pixel
    // cell adds 6, not 6.67.
    if (c >= 0x20) width = static_cast<int>(static_cast<float>(width) + static_cast<float>(f.widths[c]) * scale);
    else width += f.widths[0];
  }
  return width;
}
