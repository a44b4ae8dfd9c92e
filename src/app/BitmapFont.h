#pragma once
// Two-byte (Shift-JIS) text from .fnt bitmap fonts: glyphs written straight into a
// lockable texture, or glyph sheets: the characters a screen needs rendered once
// into 256 x 256 pages of equal cells, described by a small ini file and drawn cell
// by cell as sprites.
//
// .fnt layout: u16 header word, u16 glyph width, u16 glyph height, u8 pixels per
// byte, u8 bits per pixel (1, 2 or 4), then from offset 8 to 65030 a table of u16
// glyph numbers indexed by (code - 0x8100), 0xFFFF for none, then the glyph bitmaps:
// glyph g at 65030 + g x height x (width / pixels per byte), rows top first, the
// leftmost pixel of a byte in its highest bits.
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"

constexpr size_t kFontIndexOffset = 8;
constexpr size_t kFontGlyphOffset = 65030;
constexpr unsigned kFontFirstCode = 0x8100;
constexpr unsigned kFontIndexEntries = (kFontGlyphOffset - kFontIndexOffset) / 2;  // codes up to 0xFFFE
constexpr uint16_t kFontNoGlyph = 0xFFFF;
// The full-width space, drawn for one-byte characters.
constexpr unsigned kFontSpaceCode = 0x8140;

// A view of a .fnt file held by its user.
struct BitmapFont {
  uint16_t header = 0;
  uint16_t glyphWidth = 0;
  uint16_t glyphHeight = 0;
  uint8_t pixelsPerByte = 0;
  uint8_t bitsPerPixel = 0;
  const uint8_t* indexTable = nullptr;  // little-endian u16 entries
  const uint8_t* glyphs = nullptr;
  size_t glyphBytes = 0;  // bytes from `glyphs` to the end of the file
};

// Fills the view of the file's `size` bytes; 0 (view cleared) for null bytes, a file
// shorter than its index table, a zero width, height or pixels-per-byte, bits per
// pixel other than 1, 2 or 4, or more bits per byte than a byte holds.
int MapBitmapFont(const void* bytes, size_t size, BitmapFont* view);
// The glyph number of a two-byte code, or -1 when the font has none (codes outside
// 0x8100-0xFFFE included).
int FontGlyphNumber(const BitmapFont* font, unsigned code);
// The character at the text: its code (0x8140 for a one-byte character 0x20-0x7E, 0
// at the end of the text or for a text ending inside a two-byte character) and the
// bytes it takes (1 or 2).
int ReadFontChar(const char* text, unsigned* code);

// Pixel formats glyphs are written in.
enum class GlyphFormat { None, A8R8G8B8, A4R4G4B4 };
// A locked pixel area: `width` x `height` pixels, rows `pitch` bytes apart.
struct GlyphTarget {
  void* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  GlyphFormat format = GlyphFormat::None;
};
// Writes glyph `glyph` with its top-left at (x, y), clipped to the area on every
// edge. Level 0 leaves a pixel as it is; a set 1-bit pixel is the colour at alpha
// 255; level i of 2 and 4 bits is the colour at alpha i x 255 / (levels - 1). In
// A4R4G4B4 each channel is reduced to 4 bits (0 stays 0, 1-15 become 1, higher
// values are shifted right by 4). 1 when the glyph was written, 0 for no glyph, a
// glyph outside the file or an area of no known format.
int WriteGlyphPixels(const GlyphTarget& target, const BitmapFont* font, int glyph, int x, int y, uint32_t colour);
// The 4-bit reduction of one 8-bit channel.
inline uint32_t ReduceChannelTo4Bits(uint32_t v) { return v == 0 ? 0 : (v < 16 ? 1 : v >> 4); }

// Writes the glyph of the character at the text into the texture (which it locks
// and leaves locked; formats other than A8R8G8B8 and A4R4G4B4 get nothing); returns
// the bytes the character takes (1 or 2).
int DrawFontGlyph(const char* text, TextureHandle texture, const BitmapFont* font, int x, int y, uint32_t colour);
// Writes a text (`length` bytes, or 0 for the whole text; it ends at its NUL
// either way) into TextCanvasTexture from x 0, advancing by the glyph width.
void DrawFontText(int length, const BitmapFont* font, int y, const char* text, uint32_t colour);

// A glyph sheet in memory.
struct WordTextureInfo {
  int page = 0;  // pages of 256 x 256
  int width = 0;   // cell width
  int height = 0;  // cell height
  int pitch = 0;   // pen advance
  int num = 0;     // characters
  char* chars = nullptr;  // num two-byte codes in cell order and a NUL
};

constexpr int kWordPageSize = 256;

// Cells on one page of a sheet with cells of width x height; 0 when a cell does
// not fit (a zero or negative side, or one above 256).
int WordCellsPerPage(int width, int height);
// Where cell n lies: its page and its top-left on that page; 0 when the cell size
// gives no cells a page.
int WordCellPlace(int width, int height, int n, int* page, int* x, int* y);

// Reads a sheet description (section Data: Page, Num, Width, Height, Pitch, Char).
// An unreadable file, or one whose cells do not fit a page, gives a record of zeros
// without character text. Null only when out of memory.
WordTextureInfo* LoadWordTexture(const char* iniPath);
void FreeWordTextureInfo(WordTextureInfo* info);
// The cell of the two-byte character at the text, or -1 for a one-byte character,
// a character not in the sheet or the end of the text.
int FindWordChar(const char* text, const WordTextureInfo* info);
// Draws a text from a sheet's pages (a DynArray of TextureHandles) on the
// DefaultDrawList: cell by cell at the pen, which moves by the pitch per character
// found; characters not in the sheet take one byte and leave the pen.
void DrawWordText(const WordTextureInfo* info, const DynArray* pages, int x, int y, const char* text,
                  uint32_t colour, int layer);

// The sheet builder.
struct WordCharset {
  const uint8_t* font = nullptr;  // the .fnt file bytes (held by the caller)
  size_t fontSize = 0;
  int cellWidth = 18;
  int cellHeight = 24;
  int pitch = 16;
  DynArray chars;  // uint16 codes (first byte high) by value, in order of first appearance
};

void InitWordCharset(WordCharset* builder);
// Adds the two-byte characters of the text not collected yet.
void CollectWordChars(const char* text, WordCharset* builder);
int HasWordChar(const WordCharset* builder, unsigned code);
// The description of the builder's sheet; null when its cells do not fit a page or
// out of memory.
WordTextureInfo* MakeWordTextureInfo(const WordCharset* builder);
// Writes the description to the ini file; 1 when every key was written, else 0.
int SaveWordTexture(const WordCharset* builder, const char* iniPath);
// Renders the sheet's pages: a DynArray (run-time family) of TextureHandles, to be
// freed with FreeWordPages; null when the font or the cell size is refused or a
// texture cannot be made.
DynArray* BuildGlyphPages(const WordCharset* builder);
// Frees every page and the list.
void FreeWordPages(DynArray* pages);
void FreeWordCharset(WordCharset* builder);
