#pragma once
// The system font: two fonts of ASCII glyph cells with a width per character,
// described by .\_sysfont.ini (sections DATA00 and DATA01) and drawn from the
// pictures .\grp\system\DBGFNT00 and DBGFNT01.
#include "Dxtools/D3D_Tools.h"

struct SysFont {
  int widths[256];  // [0] the default width, [c] the width of character c
  int TexWidth;
  int TexHeight;
  int FontWidth;
  int FontHeight;
  int FontWidthNum;
  int FontStartU;
  int FontStartV;
  TextureHandle texture;  // null when the picture is missing
};

extern SysFont SysFonts[2];

// Reads .\_sysfont.ini and both pictures; nothing changes when the file is missing.
void LoadSysFonts();
// Frees both textures.
void ReleaseSysFonts();
// Draws a text; 0 without a font, with FontWidthNum 0 or without a text, else 1.
// A glyph width or height below 0 means the font's cell size; a fixed advance of 0
// means the glyph width. Mode 0 advances by each character's width, mode 1 by the
// fixed advance with each character centred in it, other modes by the fixed
// advance without centring. Glyphs go on layer + 256 of the default draw list.
int DrawSysFontText(int glyphWidth, int x, int font, int y, const char* text, int grey, int alpha, int layer,
                    int glyphHeight, int fixedAdvance, int mode);
// The width of a text as drawn with a glyph width of 16.
int MeasureSysFontText(int font, const char* text);
