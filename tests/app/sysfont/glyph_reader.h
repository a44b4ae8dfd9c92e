#pragma once
// Reads back what the system font put on the default draw list: the glyph quads of
// one bucket in the order they were submitted, and the texts they spell.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "app/SysFont.h"

struct DrawnGlyph {
  int x, y, width, height;
  int sourceX, sourceY;  // texels of a 256 x 256 picture
  uint32_t colour;
  uint8_t filter;
  const gfx::Texture* texture;
};

inline std::vector<DrawnGlyph> DrawnGlyphs(int bucket) {
  std::vector<DrawnGlyph> out;
  if (!DefaultDrawList.table || bucket < 0 || bucket >= DefaultDrawList.bucketCount) return out;
  for (DrawLink* l = DefaultDrawList.table[bucket].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
       l = l->next) {
    const auto* c = static_cast<const DrawCommand*>(l);
    const ScreenVertex& tl = c->vertices[0];
    const ScreenVertex& br = c->vertices[3];
    out.push_back({static_cast<int>(tl.x), static_cast<int>(tl.y), static_cast<int>(br.x - tl.x),
                   static_cast<int>(br.y - tl.y), static_cast<int>(std::lround(tl.u * 256.0f - 0.5f)),
                   static_cast<int>(std::lround(tl.v * 256.0f - 0.5f)), tl.diffuse, c->state.textureFilter,
                   c->texture});
  }
  std::reverse(out.begin(), out.end());  // the list keeps the last submission first
  return out;
}

// One drawn line: the pen position of its first character and its text.
struct DrawnLine {
  int x, y;
  std::string text;
  bool operator==(const DrawnLine& o) const { return x == o.x && y == o.y && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
  return os << "(" << l.x << ", " << l.y << ", \"" << l.text << "\")";
}

// The lines of a bucket drawn with `font` at a fixed advance with each glyph
// centred `offset` pixels into its cell: a new line starts where the pen goes back,
// jumps by more than three cells or changes row.
inline std::vector<DrawnLine> DrawnLines(int bucket, int font, int advance, int offset) {
  const SysFont& f = SysFonts[font];
  std::vector<DrawnLine> lines;
  int lastX = 0;
  for (const DrawnGlyph& g : DrawnGlyphs(bucket)) {
    char c = static_cast<char>(32 + (g.sourceY / f.FontHeight) * f.FontWidthNum + g.sourceX / f.FontWidth);
    int pen = g.x - offset;
    if (lines.empty() || g.y != lines.back().y || pen < lastX || pen - lastX > 3 * advance)
      lines.push_back({pen, g.y, ""});
    DrawnLine& l = lines.back();
    size_t at = static_cast<size_t>((pen - l.x) / advance);
    if (l.text.size() < at) l.text.resize(at, ' ');
    l.text += c;
    lastX = pen;
  }
  return lines;
}
