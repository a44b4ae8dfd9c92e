#pragma once
// Win quotes: the winner's quote file parsed into a fixed table (with its binary
// copy under .\data), the choice by opponent, arcade outcome and use in the run,
// the message clean-up shared with the story player, the canvas the quote and its
// ruby are rendered into once, and the typed drawing of the quote.
#include <cstddef>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct BitmapFont;

#pragma pack(push, 1)
struct WinQuote {
  uint8_t opponent;  // character number, 255 any
  uint8_t unused;
  uint16_t flags;    // bit 0 arcade win only, bit 1 arcade loss only, bit 8 lowest priority
  uint16_t picture;  // the winner picture variant
  char voice[32];    // without extension
  char text[256];    // Shift-JIS; "■" a new line, <ruby>, a backslash ends it
};
#pragma pack(pop)
static_assert(sizeof(WinQuote) == 294, "a win quote record is 294 bytes");

constexpr int kWinQuoteSlots = 100;
constexpr uint16_t kQuoteArcadeWin = 1;
constexpr uint16_t kQuoteArcadeLoss = 2;
constexpr uint16_t kQuoteLowPriority = 0x100;
// The longest cleaned message, in bytes.
constexpr size_t kCleanMessageBytes = 512;
constexpr int kMessageCanvasWidth = 512;
constexpr int kMessageCanvasHeight = 1024;
constexpr int kMessageRubyTop = 256;

extern WinQuote WinQuoteTable[kWinQuoteSlots];
extern int32_t WinQuoteCount;

// The quote file's path for a character name (the Ex form when `ex`): 0 when the
// name does not fit.
int BuildWinQuotePath(char* out, size_t capacity, const char* name, int ex);
// Parses a quote file's text (NUL-terminated) into the table; the record count.
int ParseWinQuotes(const char* text);
// Clears the table, reads the winner's quote file (the Ex one when the battle's
// winner side plays the Ex story), parses it and writes the .wmt copy -> 1.
int LoadWinQuotes(int charaIndex);
// The .wmt image of the table: the count, then the records.
size_t WinQuoteImageSize();
void WriteWinQuoteImage(uint8_t* out);

// The chosen quote index (0 when nothing qualifies); with a usage table the
// least-used candidates are drawn from and the chosen one's count rises.
int ChooseWinQuote(uint8_t* usage);

// A heap copy (HeapAllocCounted, the caller frees it) in two-byte units, ruby
// dropped; mode 0 keeps CR LF and ends at a backslash, mode 1 ends at a CR, other
// modes drop both. Null for a null text or when memory runs out.
char* CleanMessageText(const char* text, int mode);
// 1 for a Shift-JIS lead byte.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The 512 x 1024 message canvas with the text's glyphs and ruby, left unlocked;
// null without a main font or when the texture cannot be made.
TextureHandle RenderMessageTexture(const BitmapFont* mainFont, const char* text, const BitmapFont* rubyFont);

// What the typed drawing reads: the canvas, frames since typing began, the main
// font's advance.
extern TextureHandle MessageCanvas;
extern int32_t QuoteTypingCount;
extern int32_t QuoteGlyphAdvance;
// Draws the cleaned quote as far as it is typed -> 1 once every character shows
// (also without text), 0 while typing.
int DrawWinQuoteText(const char* cleanedText);
