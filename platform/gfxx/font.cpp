/*
 * Turns strings into textured quads and draws them, with 2D images and thick lines, through a
 * gfx::Device. A font is matched by fontconfig and opened by FreeType; drawText breaks the text
 * into lines, rasterises glyphs on first use into shared page textures, and queues one quad per
 * visible glyph on a Sprite. The Sprite collects quads between begin and end, and flush turns them
 * into draw calls, so nothing reaches the device before then. Line builds its segments as
 * untextured quads on a Sprite of its own. FreeType and fontconfig state is process-wide and
 * guarded by one mutex, while a font's glyph cache and pages are used without a lock.
 */
#include "gfxx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "gfxx/font_hooks.h"
#include "host/sjis.h"

namespace gfxx {

// ---- test hooks ----

namespace {
// Process-wide switches that let tests replace the font maker or force creation failures. The
// mutex guards the maker as well as the three counters.
struct Hooks {
  std::mutex lock;
  testing::FontMaker maker;
  int failFonts = 0, failSprites = 0, failLines = 0;
};
Hooks& TheHooks() {
  static Hooks h;
  return h;
}
// Uses up one forced failure if the chosen counter has any left. With the counter at 2, two calls
// return true and the third returns false. The test and the decrement share one lock, so two
// threads cannot take the same failure.
bool TakeFailure(int Hooks::*counter) {
  Hooks& h = TheHooks();
  std::lock_guard<std::mutex> g(h.lock);
  if (h.*counter <= 0) return false;
  --(h.*counter);
  return true;
}
}  // namespace

namespace testing {
// An empty maker brings back the FreeType fonts, since CreateFont tests the maker before calling
// it.
void SetFontMaker(FontMaker maker) {
  std::lock_guard<std::mutex> g(TheHooks().lock);
  TheHooks().maker = std::move(maker);
}
// Replaces the remaining count rather than adding to it; a negative count becomes 0, which cancels
// pending failures.
void FailNextFontCreations(int count) {
  std::lock_guard<std::mutex> g(TheHooks().lock);
  TheHooks().failFonts = std::max(count, 0);
}
// Reaches beyond direct CreateSprite calls: CreateLine and a font's first draw without a begun
// sprite also create one, and so can use up a failure.
void FailNextSpriteCreations(int count) {
  std::lock_guard<std::mutex> g(TheHooks().lock);
  TheHooks().failSprites = std::max(count, 0);
}
void FailNextLineCreations(int count) {
  std::lock_guard<std::mutex> g(TheHooks().lock);
  TheHooks().failLines = std::max(count, 0);
}
}  // namespace testing

// ---- faces ----

namespace {

// FreeType and fontconfig calls of every font go through one lock.
std::mutex& FaceLock() {
  static std::mutex m;
  return m;
}

// Initialised on first use and kept for the life of the process. A failed start is remembered
// through `tried`, so later calls return null at once instead of trying again.
FT_Library Library() {  // under FaceLock
  static FT_Library lib = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  return lib;
}

// Loads the font configuration once, as loading scans the installed fonts. A null result is kept
// too, and makes Resolve fail from then on.
FcConfig* FontConfig() {  // under FaceLock
  static FcConfig* config = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    config = FcInitLoadConfigAndFonts();
  }
  return config;
}

struct FaceAlias {
  const char* name;
  const char* family;
};
// Windows face names and the installed faces that stand for them.
const FaceAlias kFaceAliases[] = {
    {"MS Gothic", "IPAGothic"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAGothic"},  // full-width name
    {"MS PGothic", "IPAPGothic"},
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
    {"Fixedsys", "DejaVu Sans Mono"},
};

// Ignores case for ASCII letters and compares bytes from 0x80 up exactly, so "ms gothic" finds "MS
// Gothic" while the UTF-8 bytes of a full-width name must match one for one.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// The font file chosen, with the weight and slant the face really has. open() compares these with
// the request to decide whether bold or italic must be synthesised.
struct ResolvedFace {
  std::string file;
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// Finds the installed face nearest to the description. fontconfig matches by closeness, so a
// missing family or style normally still gives some face; false means there is no configuration,
// no pattern, no match or no file name.
bool Resolve(const FontDesc& desc, ResolvedFace* out) {  // under FaceLock
  FcConfig* config = FontConfig();
  if (!config) return false;
  std::string want = desc.faceName;
  for (const FaceAlias& a : kFaceAliases) {
    if (SameName(desc.faceName, a.name)) want = a.family;
  }
  // The two low bits hold the pitch and the high four bits the family; either one can ask for a
  // fixed-pitch fallback.
  const bool fixed = (desc.pitchAndFamily & 3) == kFontFixedPitch || (desc.pitchAndFamily & 0xF0) == kFontFamilyModern;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  // Families are tried in the order they are added, so the wanted name has to go in before the
  // fallback. An empty name leaves the fallback alone to decide.
  if (!want.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(want.c_str()));
  // A face fontconfig does not have falls back by pitch.
  FcPatternAddString(pattern, FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(fixed ? "DejaVu Sans Mono" : "DejaVu Sans"));
  // Zero or less means no preference and becomes normal weight; the cap keeps the value within the
  // 1 to 1000 scale that FcWeightFromOpenType converts from.
  int weight = desc.weight <= 0 ? kFontWeightNormal : std::min(desc.weight, 1000);
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects both substitutions to have been run on the pattern: first the user's
  // configuration rules, then defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  // The strings read here belong to `match`, so they are copied into `out` before the pattern is
  // destroyed.
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    out->file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      out->family = reinterpret_cast<const char*>(family);
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &out->weight) != FcResultMatch) out->weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_SLANT, 0, &out->slant) != FcResultMatch) out->slant = FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok;
}

// Smallest power of two not below v, and 1 for v of 1 or less: 384 gives 512, and 256 stays 256.
int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}

// ---- the FreeType font ----

class FreeTypeFont final : public Font {
 public:
  // Leaves the font without a face; open() must succeed before glyphs are loaded.
  FreeTypeFont(gfx::Device* device, const FontDesc& desc) : device_(device), desc_(desc) {}
  ~FreeTypeFont() override {
    for (gfx::Texture* t : pages_) {
      if (t) t->release();
    }
    if (sprite_) sprite_->release();
    if (face_) {
      // FT_Done_Face changes the shared library object, so the destructor takes FaceLock. The
      // mutex is not recursive: a font must not be destroyed by code that already holds it.
      std::lock_guard<std::mutex> g(FaceLock());
      FT_Done_Face(face_);
    }
  }

  Result open();

  const FontDesc& desc() const override { return desc_; }
  gfx::Device* device() const override { return device_; }
  int lineHeight() const override { return lineHeight_; }
  int drawText(Sprite* sprite, std::wstring_view text, gfx::Rect* rect, uint32_t format, uint32_t color) override;

 private:
  struct Glyph {
    int page = -1;  // -1: nothing to draw
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, top = 0;  // bitmap offset from the pen and the baseline
    int advance = 0;
  };
  // One laid-out line as the half-open range [start, end) of the text, with its width in pixels.
  // Line breaks, and the blank a line was wrapped at, lie outside the range.
  struct LineSpan {
    size_t start = 0, end = 0;
    int width = 0;
  };

  const Glyph& glyph(wchar_t c);
  bool place(int w, int h, int* page, int* x, int* y);
  int advanceOf(wchar_t c, int pen, uint32_t format);
  std::vector<LineSpan> layout(std::wstring_view text, uint32_t format, int maxWidth);

  gfx::Device* device_;
  FontDesc desc_;
  FT_Face face_ = nullptr;
  // Styles the face lacks and glyph() has to add, and whether glyphs are rendered with one bit per
  // pixel.
  bool embolden_ = false, oblique_ = false, mono_ = false;
  int ascent_ = 0, lineHeight_ = 0;
  // Holds characters that could not be loaded or placed as well, with page -1, so they are not
  // tried again at each draw.
  std::unordered_map<wchar_t, Glyph> glyphs_;
  // Square textures of pageSize_ texels a side, on which the font holds one reference apiece. New
  // glyphs go to the last page; earlier ones are full but still drawn from.
  std::vector<gfx::Texture*> pages_;
  int pageSize_ = 256;
  // Packing position on the last page: the next free x, the top of the current shelf, and the
  // height of its tallest glyph so far, gap included.
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  Sprite* sprite_ = nullptr;  // for draws without the caller's sprite
};

// Opens the matched face and works out its pixel size, metrics, synthetic styles and page size. On
// failure face_ is null, so the destructor has no face to free.
Result FreeTypeFont::open() {
  std::lock_guard<std::mutex> g(FaceLock());
  FT_Library lib = Library();
  ResolvedFace rf;
  if (!lib || !Resolve(desc_, &rf)) return gfx::kResultFail;
  if (FT_New_Face(lib, rf.file.c_str(), rf.index, &face_) != 0) {
    face_ = nullptr;
    return gfx::kResultFail;
  }
  FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
  // The cell is the face's Windows ascent plus descent (which cover its glyphs), as
  // a positive height asks; a negative height is the em size.
  const double unitsPerEm = face_->units_per_EM ? face_->units_per_EM : 1000;
  // Fallback when the OS/2 table is absent or its ascent and descent are both zero. FreeType gives
  // the descender as a negative number below the baseline, hence the sign change.
  double winAscent = face_->ascender, winDescent = -face_->descender;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
      os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  const double cellUnits = std::max(1.0, winAscent + winDescent);
  // With 1000 units per em, ascent 900 and descent 300, the cell is 1200 units: height 24 gives an
  // em of 24 * 1000 / 1200 = 20 pixels, the same size as height -20.
  const double em = desc_.height > 0 ? desc_.height * unitsPerEm / cellUnits : -desc_.height;
  FT_Size_RequestRec req = {};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  // FreeType takes sizes in 64ths of a pixel, so an em of 20 is sent as 1280. A width left at zero
  // follows the height.
  req.height = static_cast<FT_Long>(std::lround(em * 64.0));
  if (desc_.width > 0 && face_->max_advance_width > 0) {
    // The width asked for is an average glyph width; scale so the face's average
    // advance (its max advance for a fixed-pitch face) becomes it.
    double avg = face_->max_advance_width * em / unitsPerEm;
    // For an em of 20 and an average advance of 20 pixels, a width of 10 requests 20 * 10 / 20 *
    // 64 = 640, half the normal horizontal scale.
    req.width = static_cast<FT_Long>(std::lround(em * desc_.width / avg * 64.0));
  }
  if (FT_Request_Size(face_, &req) != 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
    return gfx::kResultFail;
  }
  // Distance from the top of a line to its baseline; 900 units at an em of 20 give 18 pixels. The
  // clamp below keeps the baseline inside the line.
  ascent_ = static_cast<int>(std::lround(winAscent * em / unitsPerEm));
  lineHeight_ = desc_.height > 0 ? desc_.height : std::max(1, static_cast<int>(std::lround(cellUnits * em / unitsPerEm)));
  ascent_ = std::clamp(ascent_, 0, lineHeight_);
  // Synthesises a style when it was asked for and the matched face is lighter or upright; a face
  // that is already bold or slanted is not altered twice.
  embolden_ = desc_.weight >= 600 && rf.weight < FC_WEIGHT_DEMIBOLD;
  oblique_ = desc_.italic && rf.slant == FC_SLANT_ROMAN;
  mono_ = desc_.quality == kFontQualityNonAntialiased;
  // Room for about sixteen line heights a side: a 24 pixel line gives 384, rounded up to 512. The
  // limits keep small fonts from needing many pages and large ones from asking for huge textures.
  pageSize_ = std::clamp(NextPow2(lineHeight_ * 16), 256, 2048);
  return gfx::kResultOk;
}

// Reserves a w by h cell, filling shelves from left to right and from top to bottom, and opens a
// new page when the last one has no room below. One free texel to the right and below keeps linear
// filtering from picking up a neighbouring glyph. Returns false for a glyph larger than a page or
// when no texture can be made.
bool FreeTypeFont::place(int w, int h, int* page, int* x, int* y) {
  if (w + 1 > pageSize_ || h + 1 > pageSize_) return false;
  // On a 256 texel page, glyphs 100 wide land at x 0 and 101; the third would end at 303, so it
  // starts a new shelf below the tallest glyph of this one.
  if (pages_.empty() || shelfX_ + w + 1 > pageSize_) {
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (pages_.empty() || shelfY_ + h + 1 > pageSize_) {
    gfx::Texture* t = nullptr;
    if (Failed(device_->createTexture(pageSize_, pageSize_, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t)) ||
        !t)
      return false;
    gfx::LockedRect lr;
    if (Succeeded(t->lockRect(0, &lr, nullptr, 0)) && lr.bits) {
      // Cleared row by row because the pitch may be larger than the row's own bytes. Zero alpha
      // makes the gaps between glyphs transparent.
      for (int row = 0; row < pageSize_; ++row)
        std::memset(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(row) * lr.pitch, 0,
                    static_cast<size_t>(pageSize_) * 4);
      t->unlockRect(0);
    }
    pages_.push_back(t);
    shelfX_ = shelfY_ = shelfH_ = 0;
  }
  *page = static_cast<int>(pages_.size()) - 1;
  *x = shelfX_;
  *y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h + 1);
  return true;
}

// Returns the cached glyph, or renders it and copies it to a page on first use. The reference
// stays valid while further glyphs are added, because unordered_map does not move its elements
// when it grows.
const FreeTypeFont::Glyph& FreeTypeFont::glyph(wchar_t c) {
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  std::vector<uint8_t> coverage;
  {
    // Held for the FreeType work alone. The glyph slot belongs to the face and is overwritten by
    // the next load, so its bitmap is copied to `coverage` before the lock is dropped.
    std::lock_guard<std::mutex> lock(FaceLock());
    FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(c));
    FT_Int32 flags = mono_ ? (FT_LOAD_TARGET_MONO | FT_LOAD_DEFAULT) : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Glyph(face_, index, flags) == 0) {
      FT_GlyphSlot slot = face_->glyph;
      // Both act on the loaded outline and so must come before rendering. Emboldening can also
      // widen the advance, which is why it is read afterwards.
      if (embolden_) FT_GlyphSlot_Embolden(slot);
      if (oblique_) FT_GlyphSlot_Oblique(slot);
      // Rounds from 64ths to whole pixels: 8.5 pixels is 544, and (544 + 32) >> 6 gives 9.
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& b = slot->bitmap;
        g.w = static_cast<int>(b.width);
        g.h = static_cast<int>(b.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        coverage.assign(static_cast<size_t>(g.w) * g.h, 0);
        for (int y = 0; y < g.h; ++y) {
          const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
          for (int x = 0; x < g.w; ++x) {
            // One-bit bitmaps store the leftmost pixel in the highest bit: x = 10 is read from
            // byte 1, bit 5. Either mode ends up as 0 to 255 coverage.
            uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
            coverage[static_cast<size_t>(y) * g.w + x] = v;
          }
        }
      }
    }
  }
  // A blank such as a space has no bitmap and takes no page space; it keeps its advance with page
  // -1.
  if (g.w > 0 && g.h > 0 && place(g.w, g.h, &g.page, &g.x, &g.y)) {
    gfx::Texture* t = pages_[g.page];
    gfx::Rect r{g.x, g.y, g.x + g.w, g.y + g.h};
    gfx::LockedRect lr;
    if (Succeeded(t->lockRect(0, &lr, &r, 0)) && lr.bits) {
      for (int y = 0; y < g.h; ++y) {
        uint8_t* dst = static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
        for (int x = 0; x < g.w; ++x) {
          // The colour is white and the coverage goes into alpha, so the vertex colour that
          // flush() modulates with sets the text colour and its opacity.
          dst[x * 4 + 0] = 255;
          dst[x * 4 + 1] = 255;
          dst[x * 4 + 2] = 255;
          dst[x * 4 + 3] = coverage[static_cast<size_t>(y) * g.w + x];
        }
      }
      t->unlockRect(0);
    } else {
      g.page = -1;
    }
  } else {
    g.page = -1;
  }
  return glyphs_.emplace(c, g).first->second;
}

// The advance of a character at pen position `pen` of its line.
int FreeTypeFont::advanceOf(wchar_t c, int pen, uint32_t format) {
  if (c == L'\t') {
    if (!(format & kTextExpandTabs)) return 0;
    int stop = std::max(1, glyph(L' ').advance * 8);
    // Tab stops lie eight spaces apart. With a space of 6 pixels they are 48 apart: from pen 50
    // the advance is 46, to 96. A pen already on a stop moves on by a whole stop.
    return stop - pen % stop;
  }
  // Other control characters take no width, in step with drawText, which draws nothing below 0x20.
  if (c < 0x20) return 0;
  return glyph(c).advance;
}

// Splits the text into lines at line breaks and, with kTextWordBreak and a positive width, at
// blanks. Empty text still gives one empty line, so measuring it yields one line height.
std::vector<FreeTypeFont::LineSpan> FreeTypeFont::layout(std::wstring_view text, uint32_t format, int maxWidth) {
  std::vector<LineSpan> lines;
  const bool breakLines = !(format & kTextSingleLine);
  const bool wrap = (format & kTextWordBreak) && maxWidth > 0;
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    LineSpan line;
    line.start = i;
    int pen = 0;
    size_t lastBlank = SIZE_MAX;  // index of the last blank of the line
    int widthAtBlank = 0;
    bool wrapped = false;
    while (i < n) {
      wchar_t c = text[i];
      if (breakLines && (c == L'\n' || c == L'\r')) break;
      int adv = advanceOf(c, pen, format);
      // A blank never causes a wrap itself, so trailing blanks may run past the edge. Requiring i
      // > line.start puts at least one character on a line, without which a glyph wider than
      // maxWidth would loop forever.
      if (wrap && c != L' ' && pen + adv > maxWidth && i > line.start) {
        // Goes back to the last blank and drops it. With 10 pixel characters and a width of 60,
        // "aaa bbb" overflows at the last b: the line becomes "aaa", 30 wide, and the next starts
        // at index 4. A word with no blank before it is cut where it overflows.
        if (lastBlank != SIZE_MAX) {
          line.end = lastBlank;
          line.width = widthAtBlank;
          i = lastBlank + 1;
        } else {
          line.end = i;
          line.width = pen;
        }
        wrapped = true;
        break;
      }
      if (c == L' ') {
        lastBlank = i;
        widthAtBlank = pen;
      }
      pen += adv;
      ++i;
    }
    if (!wrapped) {
      line.end = i;
      line.width = pen;
      lines.push_back(line);
      if (i >= n) break;
      // A carriage return followed by a line feed counts as one break; either one alone is a break
      // too.
      if (text[i] == L'\r' && i + 1 < n && text[i + 1] == L'\n') ++i;
      ++i;
      if (i >= n) break;  // a final line feed opens no empty line
      continue;
    }
    lines.push_back(line);
  }
  return lines;
}

// Lays the text out in the rectangle and queues a quad for each visible glyph. Returns the height
// of the whole block, including lines that were clipped away, or 0 without a rectangle, a face,
// text to draw or a usable sprite.
int FreeTypeFont::drawText(Sprite* sprite, std::wstring_view text, gfx::Rect* rect, uint32_t format,
                           uint32_t color) {
  if (!rect || !face_) return 0;
  const int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  std::vector<LineSpan> lines = layout(text, format, rw);
  const int blockHeight = static_cast<int>(lines.size()) * lineHeight_;
  int widest = 0;
  for (const LineSpan& l : lines) widest = std::max(widest, l.width);
  // Measuring changes the right and bottom edges and draws nothing. It comes before the empty text
  // test, so empty text measures 0 wide and one line high.
  if (format & kTextCalcRect) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + blockHeight;
    return blockHeight;
  }
  if (text.empty()) return 0;

  // A caller's sprite is used only while begun: the glyphs then join its queue in order, take its
  // transform and flags, and appear when it is flushed. Otherwise the font's own sprite draws them
  // before this call returns.
  Sprite* target = sprite && sprite->begun() ? sprite : nullptr;
  if (!target) {
    if (!sprite_ && Failed(CreateSprite(device_, &sprite_))) sprite_ = nullptr;
    if (!sprite_ || Failed(sprite_->begin(kSpriteAlphaBlend))) return 0;
  }
  Sprite* s = target ? target : sprite_;

  int y = rect->top;
  // A 24 pixel block in a 100 pixel rectangle starts 38 down. A block taller than the rectangle
  // gives a negative offset and sticks out at both ends.
  if (format & kTextVCenter) y = rect->top + (rh - blockHeight) / 2;
  else if (format & kTextBottom) y = rect->bottom - blockHeight;
  const bool clip = !(format & kTextNoClip);
  for (const LineSpan& l : lines) {
    int x = rect->left;
    if (format & kTextCenter) x = rect->left + (rw - l.width) / 2;
    else if (format & kTextRight) x = rect->right - l.width;
    int pen = 0;
    for (size_t k = l.start; k < l.end; ++k) {
      wchar_t c = text[k];
      // Has to be given the same pen values as layout() used, or tab widths would differ from the
      // measured line.
      int adv = advanceOf(c, pen, format);
      if (c >= 0x20) {
        const Glyph& g = glyph(c);
        if (g.page >= 0) {
          // The glyph's top counts upwards from the baseline while y grows downwards: with an
          // ascent of 18 and a top of 14, the bitmap starts 4 pixels below the line's top.
          float x0 = static_cast<float>(x + pen + g.left), y0 = static_cast<float>(y + ascent_ - g.top);
          float x1 = x0 + g.w, y1 = y0 + g.h;
          float u0 = static_cast<float>(g.x), v0 = static_cast<float>(g.y);
          float u1 = u0 + g.w, v1 = v0 + g.h;
          bool visible = true;
          if (clip) {
            // Cut the quad to the rectangle, moving its texture coordinates along.
            float cx0 = std::max(x0, static_cast<float>(rect->left)), cy0 = std::max(y0, static_cast<float>(rect->top));
            float cx1 = std::min(x1, static_cast<float>(rect->right)),
                  cy1 = std::min(y1, static_cast<float>(rect->bottom));
            if (cx0 >= cx1 || cy0 >= cy1) {
              visible = false;
            } else {
              // Glyphs are drawn at one texel per pixel, so pixels cut off equal texels skipped: a
              // quad from x 7 to 15 cut at 10 moves u0 from 20 to 23.
              u0 += cx0 - x0;
              u1 -= x1 - cx1;
              v0 += cy0 - y0;
              v1 -= y1 - cy1;
              x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
            }
          }
          if (visible) {
            const float size = static_cast<float>(pageSize_);
            const float corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
            // Texel positions become the 0 to 1 range of the page.
            const float uvs[8] = {u0 / size, v0 / size, u1 / size, v0 / size, u0 / size, v1 / size, u1 / size, v1 / size};
            s->drawQuad(pages_[g.page], corners, uvs, color);
          }
        }
      }
      pen += adv;
    }
    y += lineHeight_;
  }
  // Ending the font's own sprite flushes the queued glyphs and puts back the render states that
  // were saved.
  if (!target) sprite_->end();
  return blockHeight;
}

}  // namespace

// ---- fonts ----

uint32_t Font::release() {
  // The count is kept in a local because the object may be gone by the return.
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Converts from Shift_JIS by way of UTF-8, then shares drawText; its results and its changes to
// the rectangle are the same.
int Font::drawTextA(Sprite* sprite, std::string_view text, gfx::Rect* rect, uint32_t format, uint32_t color) {
  std::string utf8;
  host::SjisToUtf8(text, &utf8);
  return drawText(sprite, host::Utf8ToWide(utf8), rect, format, color);
}

// A forced failure comes first, then a test's maker, then the FreeType font. The maker is called
// before the arguments are checked, so it may be given a null device or a zero height.
Result CreateFont(gfx::Device* device, const FontDesc& desc, Font** out) {
  if (!out) return gfx::kResultInvalidArg;
  *out = nullptr;
  if (TakeFailure(&Hooks::failFonts)) return gfx::kResultOutOfMemory;
  testing::FontMaker maker;
  {
    std::lock_guard<std::mutex> g(TheHooks().lock);
    // Copied under the lock and called outside it, so a maker can itself call CreateFont or
    // SetFontMaker without deadlock.
    maker = TheHooks().maker;
  }
  if (maker) return maker(device, desc, out);
  if (!device || desc.height == 0) return gfx::kResultInvalidArg;
  FreeTypeFont* font = new (std::nothrow) FreeTypeFont(device, desc);
  if (!font) return gfx::kResultOutOfMemory;
  Result r = font->open();
  if (Failed(r)) {
    // open() has let go of FaceLock by now; the destructor run by this release may need to take
    // it.
    font->release();
    return r;
  }
  *out = font;
  return gfx::kResultOk;
}

// Reports which face a description would get, without opening it. Null outputs are skipped, and on
// failure none of them is written.
bool ResolveFontFace(const FontDesc& desc, std::string* file, int* faceIndex, std::string* family) {
  std::lock_guard<std::mutex> g(FaceLock());
  ResolvedFace rf;
  if (!Resolve(desc, &rf)) return false;
  if (file) *file = rf.file;
  if (faceIndex) *faceIndex = rf.index;
  if (family) *family = rf.family;
  return true;
}

// ---- sprite transforms ----

SpriteTransform SpriteTransform::Rotation(float radians) {
  SpriteTransform t;
  const float c = std::cos(radians), s = std::sin(radians);
  t.a = c;
  t.b = s;
  t.c = -s;
  t.d = c;
  return t;
}

SpriteTransform SpriteTransform::Translation(float x, float y) {
  SpriteTransform t;
  t.tx = x;
  t.ty = y;
  return t;
}

// Combines two transforms so that this one is applied first and n to its result. Order matters: tx
// = 10, ty = 0 followed by a quarter turn (a = 0, b = 1, c = -1, d = 0) without offset gives tx =
// 0, ty = 10.
SpriteTransform SpriteTransform::then(const SpriteTransform& n) const {
  SpriteTransform r;
  r.a = n.a * a + n.c * b;
  r.b = n.b * a + n.d * b;
  r.c = n.a * c + n.c * d;
  r.d = n.b * c + n.d * d;
  r.tx = n.a * tx + n.c * ty + n.tx;
  r.ty = n.b * tx + n.d * ty + n.ty;
  return r;
}

void SpriteTransform::apply(float x, float y, float* outX, float* outY) const {
  *outX = a * x + c * y + tx;
  *outY = b * x + d * y + ty;
}

// ---- sprites ----

Result CreateSprite(gfx::Device* device, Sprite** out) {
  if (!out) return gfx::kResultInvalidArg;
  *out = nullptr;
  if (!device) return gfx::kResultInvalidArg;
  // Taken after the argument checks, so a call with a null device does not use up a forced
  // failure.
  if (TakeFailure(&Hooks::failSprites)) return gfx::kResultOutOfMemory;
  Sprite* s = new (std::nothrow) Sprite(device);
  if (!s) return gfx::kResultOutOfMemory;
  *out = s;
  return gfx::kResultOk;
}

// Quads still queued hold texture references; a sprite dropped before its flush gives them back
// here without drawing.
Sprite::~Sprite() {
  for (gfx::Texture* t : textures_) {
    if (t) t->release();
  }
}

uint32_t Sprite::release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Stores the flags for flush() and leaves the device alone. A second begin without end fails, and
// the transform carries over from earlier use.
Result Sprite::begin(uint32_t flags) {
  if (begun_) return gfx::kErrInvalidCall;
  begun_ = true;
  flags_ = flags;
  return gfx::kResultOk;
}

Result Sprite::end() {
  if (!begun_) return gfx::kErrInvalidCall;
  // Flushes while begun_ is still set, because flush() refuses otherwise. The sprite is ended even
  // when drawing failed.
  Result r = flush();
  begun_ = false;
  return r;
}

// Affects quads added from now on; those already queued had their corners transformed by drawQuad.
Result Sprite::setTransform(const SpriteTransform& t) {
  transform_ = t;
  return gfx::kResultOk;
}

// Draws a texture, or the part in src, at its own size with its top left at (x, y). Src {16, 0,
// 32, 16} of a 64 by 32 texture gives a 16 by 16 quad with u 0.25 to 0.5 and v 0 to 0.5. Without a
// texture src sets just the size, and without either the quad is empty.
Result Sprite::draw(gfx::Texture* texture, const gfx::Rect* src, float x, float y, uint32_t color) {
  gfx::Rect r{};
  float tw = 1, th = 1;
  if (texture) {
    const gfx::SurfaceDesc& d = texture->desc();
    tw = static_cast<float>(d.width);
    th = static_cast<float>(d.height);
    r = src ? *src : gfx::Rect{0, 0, d.width, d.height};
  } else if (src) {
    r = *src;
  }
  const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
  const float corners[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
  const float u0 = r.left / tw, v0 = r.top / th, u1 = r.right / tw, v1 = r.bottom / th;
  const float uvs[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
  return drawQuad(texture, corners, uvs, color);
}

// Queues one quad, its corners in the order top left, top right, bottom left, bottom right. It
// adds exactly four vertices, six indices and one texture entry, null included; flush() computes
// its offsets from that ratio.
Result Sprite::drawQuad(gfx::Texture* texture, const float corners[8], const float uvs[8], uint32_t color) {
  if (!begun_ || !corners) return gfx::kErrInvalidCall;
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  for (int k = 0; k < 4; ++k) {
    gfx::TransformedVertex v{};
    transform_.apply(corners[k * 2], corners[k * 2 + 1], &v.x, &v.y);
    // Texel centres onto pixel centres.
    v.x -= 0.5f;
    v.y -= 0.5f;
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.diffuse = color;
    v.specular = 0;
    v.u = uvs ? uvs[k * 2] : 0.0f;
    v.v = uvs ? uvs[k * 2 + 1] : 0.0f;
    vertices_.push_back(v);
  }
  // Two triangles sharing the diagonal, both wound the same way. Indices count from the start of
  // the whole vertex list, not from the quad.
  for (uint32_t i : {0u, 1u, 2u, 3u, 2u, 1u}) indices_.push_back(base + i);
  // Keeps the texture alive until the flush, even if the caller releases it in the meantime.
  if (texture) texture->addRef();
  textures_.push_back(texture);
  return gfx::kResultOk;
}

// Draws the queued quads in order, then empties the queue and leaves the sprite begun. An empty
// queue returns before any device state is touched. The vertex format is not put back, and texture
// stage 0 is left without a texture.
Result Sprite::flush() {
  if (!begun_) return gfx::kErrInvalidCall;
  if (textures_.empty()) return gfx::kResultOk;
  gfx::Device* dev = device_;
  using gfx::RenderState;
  // States changed below and put back afterwards, unless kSpriteDontSaveState is set. A render
  // state newly set in this function has to be added here too, or it leaks to the caller.
  const RenderState saved[] = {RenderState::AlphaBlendEnable, RenderState::SrcBlend,       RenderState::DestBlend,
                               RenderState::BlendOp,          RenderState::SeparateAlphaBlendEnable,
                               RenderState::AlphaTestEnable,  RenderState::ZEnable,        RenderState::CullMode,
                               RenderState::SpecularEnable};
  uint32_t old[std::size(saved)] = {};
  uint32_t oldMin = 0, oldMag = 0, oldU = 0, oldV = 0;
  using gfx::StageState;
  const StageState stages[] = {StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2,
                               StageState::AlphaOp, StageState::AlphaArg1, StageState::AlphaArg2};
  uint32_t oldStage[std::size(stages)] = {};
  // Marks the stage states that could be read; the others are not put back, as their old value is
  // unknown.
  bool stageKept[std::size(stages)] = {};
  const bool keep = !(flags_ & kSpriteDontSaveState);
  if (keep) {
    for (size_t i = 0; i < std::size(saved); ++i) dev->getRenderState(saved[i], &old[i]);
    for (size_t i = 0; i < std::size(stages); ++i)
      stageKept[i] = !Failed(dev->getTextureStageState(0, stages[i], &oldStage[i]));
    dev->getSamplerState(0, gfx::SamplerState::MinFilter, &oldMin);
    dev->getSamplerState(0, gfx::SamplerState::MagFilter, &oldMag);
    dev->getSamplerState(0, gfx::SamplerState::AddressU, &oldU);
    dev->getSamplerState(0, gfx::SamplerState::AddressV, &oldV);
  }
  const bool blend = (flags_ & kSpriteAlphaBlend) != 0;
  dev->setRenderState(RenderState::AlphaBlendEnable, blend ? 1 : 0);
  dev->setRenderState(RenderState::SrcBlend, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
  dev->setRenderState(RenderState::DestBlend, static_cast<uint32_t>(gfx::Blend::InvSrcAlpha));
  dev->setRenderState(RenderState::BlendOp, static_cast<uint32_t>(gfx::BlendOp::Add));
  dev->setRenderState(RenderState::SeparateAlphaBlendEnable, 0);
  dev->setRenderState(RenderState::AlphaTestEnable, 0);
  dev->setRenderState(RenderState::ZEnable, 0);
  dev->setRenderState(RenderState::CullMode, static_cast<uint32_t>(gfx::CullMode::None));
  dev->setRenderState(RenderState::SpecularEnable, 0);
  dev->setSamplerState(0, gfx::SamplerState::MinFilter, static_cast<uint32_t>(gfx::TextureFilterType::Linear));
  dev->setSamplerState(0, gfx::SamplerState::MagFilter, static_cast<uint32_t>(gfx::TextureFilterType::Linear));
  dev->setSamplerState(0, gfx::SamplerState::AddressU, static_cast<uint32_t>(gfx::TextureAddress::Clamp));
  dev->setSamplerState(0, gfx::SamplerState::AddressV, static_cast<uint32_t>(gfx::TextureAddress::Clamp));
  dev->setTextureStageState(0, gfx::StageState::ColorOp, static_cast<uint32_t>(gfx::StageOp::Modulate));
  dev->setTextureStageState(0, gfx::StageState::ColorArg1, static_cast<uint32_t>(gfx::StageArg::Texture));
  dev->setTextureStageState(0, gfx::StageState::ColorArg2, static_cast<uint32_t>(gfx::StageArg::Diffuse));
  dev->setTextureStageState(0, gfx::StageState::AlphaOp, static_cast<uint32_t>(gfx::StageOp::Modulate));
  dev->setTextureStageState(0, gfx::StageState::AlphaArg1, static_cast<uint32_t>(gfx::StageArg::Texture));
  dev->setTextureStageState(0, gfx::StageState::AlphaArg2, static_cast<uint32_t>(gfx::StageArg::Diffuse));
  dev->setVertexFormat(gfx::kFvfScreenVertex);

  // One draw per run of quads on the same texture.
  Result result = gfx::kResultOk;
  size_t q = 0;
  const size_t quads = textures_.size();
  while (q < quads) {
    // Only neighbouring quads are merged, because reordering would change what overlaps what:
    // textures A A B A make three draws.
    size_t e = q + 1;
    while (e < quads && textures_[e] == textures_[q]) ++e;
    dev->setTexture(0, textures_[q]);
    // A run from quad 2 up to 5 starts at vertex 8 and index 12, with 12 vertices and 6 triangles.
    // The vertex pointer stays at the list's start, since the indices are absolute.
    Result r = dev->drawIndexedUP(gfx::PrimitiveType::TriangleList, static_cast<uint32_t>(q * 4),
                                  static_cast<uint32_t>((e - q) * 4), static_cast<uint32_t>((e - q) * 2),
                                  indices_.data() + q * 6, vertices_.data(), sizeof(gfx::TransformedVertex));
    // A failed run does not stop the later ones; the last failure is what the caller gets.
    if (Failed(r)) result = r;
    q = e;
  }
  dev->setTexture(0, nullptr);
  if (keep) {
    for (size_t i = 0; i < std::size(saved); ++i) dev->setRenderState(saved[i], old[i]);
    dev->setSamplerState(0, gfx::SamplerState::MinFilter, oldMin);
    dev->setSamplerState(0, gfx::SamplerState::MagFilter, oldMag);
    dev->setSamplerState(0, gfx::SamplerState::AddressU, oldU);
    dev->setSamplerState(0, gfx::SamplerState::AddressV, oldV);
    // The stage as the caller had it (its diffuse alpha may be in use).
    for (size_t i = 0; i < std::size(stages); ++i)
      if (stageKept[i]) dev->setTextureStageState(0, stages[i], oldStage[i]);
  }
  for (gfx::Texture* t : textures_) {
    if (t) t->release();
  }
  textures_.clear();
  vertices_.clear();
  indices_.clear();
  return result;
}

// ---- lines ----

Line::Line(gfx::Device* device) : device_(device) {}

Line::~Line() {
  if (sprite_) sprite_->release();
}

uint32_t Line::release() {
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// A line owns a sprite of its own, so a failure to create that sprite, forced ones included, is
// reported as out of memory.
Result CreateLine(gfx::Device* device, Line** out) {
  if (!out) return gfx::kResultInvalidArg;
  *out = nullptr;
  if (!device) return gfx::kResultInvalidArg;
  if (TakeFailure(&Hooks::failLines)) return gfx::kResultOutOfMemory;
  Line* l = new (std::nothrow) Line(device);
  if (!l) return gfx::kResultOutOfMemory;
  if (Failed(CreateSprite(device, &l->sprite_))) {
    l->sprite_ = nullptr;
    l->release();
    return gfx::kResultOutOfMemory;
  }
  *out = l;
  return gfx::kResultOk;
}

Result Line::setWidth(float width) {
  // Written as a negated test so that NaN is refused along with zero and negative widths; the old
  // width then stays.
  if (!(width > 0.0f)) return gfx::kResultInvalidArg;
  width_ = width;
  return gfx::kResultOk;
}

Result Line::begin() {
  if (begun_) return gfx::kErrInvalidCall;
  Result r = sprite_->begin(kSpriteAlphaBlend);
  if (Succeeded(r)) begun_ = true;
  return r;
}

// begun_ is cleared before the flush, so the line can begin again even if drawing fails.
Result Line::end() {
  if (!begun_) return gfx::kErrInvalidCall;
  begun_ = false;
  return sprite_->end();
}

// Draws a run of connected segments through count points stored as x, y pairs; three points give
// two segments. Outside begin and end it opens and closes the batch itself, so the lines are drawn
// at once.
Result Line::draw(const float* points, int count, uint32_t color) {
  if (!points || count < 2) return gfx::kResultInvalidArg;
  const bool own = !begun_;
  if (own && Failed(begin())) return gfx::kErrInvalidCall;
  const float half = width_ * 0.5f;
  for (int i = 0; i + 1 < count; ++i) {
    float x0 = points[i * 2], y0 = points[i * 2 + 1], x1 = points[i * 2 + 2], y1 = points[i * 2 + 3];
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    // Repeated points have no direction, and the division by len below would fail for them.
    if (len <= 0.0f) continue;
    // The segment's normal, scaled to half the width. From (0, 0) to (10, 0) with width 2 it is
    // (0, 1), so the quad covers y from -1 to 1. Segments are separate quads, with no join added
    // at the corners.
    float nx = -dy / len * half, ny = dx / len * half;
    const float corners[8] = {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x0 - nx, y0 - ny, x1 - nx, y1 - ny};
    sprite_->drawQuad(nullptr, corners, nullptr, color);
  }
  return own ? end() : gfx::kResultOk;
}

}  // namespace gfxx
