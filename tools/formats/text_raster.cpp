/*
 * Turns UTF-8 text into measured or drawn greyscale glyphs. Open asks fontconfig for a font file
 * and hands it to FreeType, and after that every call works on that one face. Measure, InkBox and
 * Draw decode the text first and then load one character at a time into the face's single glyph
 * slot, so each load overwrites the one before. The pixel size belongs to the face too: changing
 * it affects all later measurements and drawing.
 */
#include "formats/text_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <climits>

namespace testsupport {

// The lead byte's high bits give the number of continuation bytes, or -1 for a byte that cannot
// start a sequence. E3 81 82 has two: E3 & 0F is 3, then 3 * 64 + 1 = 193, then 193 * 64 + 2 =
// 12354, which is U+3042.
std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, so the loop below never reads past
    // it.
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(utf8[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is consumed, so decoding resumes at the very next byte: E3 81 41 gives
      // U+FFFD twice and then "A".
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

struct TextFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first, because closing the library also frees the faces still open in it. The
  // null checks cover an Open that failed halfway.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file and index of the face fontconfig gives the family; false when the
// best match belongs to another family.
bool FindFaceFile(const std::string& family, std::string* file, int* index) {
  // FcFontMatch answers with the nearest font it has, whatever was asked for, so the match counts
  // only if one of its family names equals the request, ignoring case.
  if (!FcInit()) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool same = false;
  FcChar8* name = nullptr;
  // A font can list several family names, for example one per language, so each is compared.
  for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) same = true;
  }
  // The path string belongs to the match pattern, so it is copied out before the pattern is
  // destroyed.
  FcChar8* path = nullptr;
  int faceIndex = 0;
  bool found = same && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
    *index = faceIndex;
  }
  FcPatternDestroy(match);
  return found;
}

// FreeType's 26.6 values count 64ths of a pixel; adding 32 rounds to the nearest. 95 gives 1 and
// 96, exactly one and a half, gives 2.
int Round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }
}  // namespace

std::unique_ptr<TextFace> TextFace::Open(const std::string& family, std::string* error) {
  std::string file;
  int index = 0;
  if (!FindFaceFile(family, &file, &index)) {
    if (error) *error = "the font family \"" + family + "\" is not installed";
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<TextFace> face(new TextFace());
  face->impl_ = std::make_unique<Impl>();
  if (FT_Init_FreeType(&face->impl_->library) != 0 ||
      FT_New_Face(face->impl_->library, file.c_str(), index, &face->impl_->face) != 0) {
    if (error) *error = "cannot open the font file " + file;
    return nullptr;
  }
  face->file_ = file;
  // Metrics and glyph loading need a size, so a new face starts with one.
  face->SetPixelSize(16);
  return face;
}

// Defined here because Impl is incomplete in the header and unique_ptr needs the full type to
// delete it.
TextFace::~TextFace() = default;

void TextFace::SetPixelSize(int pixels) {
  pixels_ = std::max(1, pixels);
  FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixels_));
}

// Index 0 is the font's missing-glyph picture.
bool TextFace::HasGlyph(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

int TextFace::Advance(char32_t c) {
  if (FT_Load_Char(impl_->face, c, FT_LOAD_NO_BITMAP) != 0) return 0;
  return Round26(impl_->face->glyph->advance.x);
}

int TextFace::Ascender() const { return Round26(impl_->face->size->metrics.ascender); }
int TextFace::LineHeight() const { return Round26(impl_->face->size->metrics.height); }

// Sums separately rounded advances without kerning, as Draw does.
int TextFace::Measure(const std::string& utf8) {
  int pen = 0;
  for (char32_t c : DecodeUtf8(utf8)) pen += Advance(c);
  return pen;
}

void TextFace::InkBox(const std::string& utf8, int* left, int* top, int* right, int* bottom) {
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  int pen = 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (FT_Load_Char(impl_->face, c, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
    FT_GlyphSlot g = impl_->face->glyph;
    if (g->bitmap.width > 0 && g->bitmap.rows > 0) {
      l = std::min(l, pen + g->bitmap_left);
      // bitmap_top counts upwards from the baseline while rows count downwards, hence the sign. A
      // bitmap_top of 12 with 15 rows spans -12 to 3.
      t = std::min(t, -g->bitmap_top);
      r = std::max(r, pen + g->bitmap_left + static_cast<int>(g->bitmap.width));
      b = std::max(b, -g->bitmap_top + static_cast<int>(g->bitmap.rows));
    }
    pen += Round26(g->advance.x);
  }
  // Still inverted only when no glyph had ink.
  if (l > r) l = t = r = b = 0;
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
}

int TextFace::Draw(GreyBitmap* target, const std::string& utf8, int x, int baseline) {
  int pen = x;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (FT_Load_Char(impl_->face, c, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
    FT_GlyphSlot g = impl_->face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    int ox = pen + g->bitmap_left;
    int oy = baseline - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
      int ty = oy + static_cast<int>(row);
      if (ty < 0 || ty >= target->height) continue;
      // The cast keeps the product signed; row is unsigned and would turn pitch unsigned too.
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        int tx = ox + static_cast<int>(col);
        if (tx < 0 || tx >= target->width) continue;
        // Mono bitmaps pack eight pixels a byte, highest bit first: column 10 is bit 5 of byte 1.
        uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                                          : src[col];
        uint8_t& dst = target->at(tx, ty);
        dst = std::max(dst, v);
      }
    }
    // Clipped glyphs still move the pen, so the returned advance does not depend on the target's
    // size.
    pen += Round26(g->advance.x);
  }
  return pen - x;
}

}  // namespace testsupport
