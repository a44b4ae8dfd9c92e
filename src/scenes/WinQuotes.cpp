/*
 * Turns a character's quote file into a fixed table, picks one record to suit the battle's outcome
 * and shows its text character by character. LoadWinQuotes fills WinQuoteTable and WinQuoteCount,
 * and ChooseWinQuote reads them with the battle globals to return an index. The chosen text then
 * takes two routes: CleanMessageText makes the string DrawWinQuoteText walks, and
 * RenderMessageTexture paints the raw text into the canvas that walk cuts its cells from. Both
 * must count lines and columns alike. MessageCanvas, QuoteTypingCount and QuoteGlyphAdvance have
 * to be set before drawing.
 */
#include "scenes/WinQuotes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/BitmapFont.h"
#include "app/FileAccess.h"
#include "app/PackedFile.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/RoundJudge.h"
#include "host/files.h"
#include "host/trace.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/SceneManager.h"

WinQuote WinQuoteTable[kWinQuoteSlots];
int32_t WinQuoteCount = 0;
TextureHandle MessageCanvas = nullptr;
int32_t QuoteTypingCount = 0;
int32_t QuoteGlyphAdvance = 0;

namespace {

constexpr unsigned kLineBreakCode = 0x81A1;  // "■"
constexpr int kTextLayer = 777;
constexpr int kMaxRubyChars = 100;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsField(char c) { return c == 0 || c == '\r' || c == '\n' || IsBlank(c); }

// A token's leading integer: optional sign and digits, saturated to the int range.
int32_t TokenInt(const char* p) {
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    // Capping after each digit keeps the 64-bit value from overflowing on a long number. The cap
    // is 2147483648, one above INT32_MAX, so that "-2147483648" still comes out exactly.
    v = std::min<int64_t>(v * 10 + (*p++ - '0'), INT32_MAX + int64_t{1});
  }
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Copies up to the first character `stop` accepts, cut to fit `capacity` - 1 bytes.
template <typename Stop>
void CopyField(char* out, size_t capacity, const char* p, Stop stop) {
  size_t n = 0;
  // The scan goes on past a full buffer without storing, so n ends as the field's length. With a
  // capacity of 32, a 40-byte field keeps 31 bytes and its terminator. The capacity must be at
  // least 1.
  while (!stop(p[n]) && p[n] != 0) {
    if (n + 1 < capacity) out[n] = p[n];
    ++n;
  }
  out[std::min(n, capacity - 1)] = 0;
}

void RemoveExtension(char* name) {
  char* dot = std::strrchr(name, '.');
  if (dot) *dot = 0;
}

void WriteWmt(const char* name) {
  char path[96];
  int n = std::snprintf(path, sizeof path, ".\\data\\%.32s.wmt", name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return;
  const size_t size = WinQuoteImageSize();
  uint8_t* image = static_cast<uint8_t*>(HeapAllocCounted(size));
  if (!image) return;
  WriteWinQuoteImage(image);
  int fd = host::OpenForWrite(path);
  if (fd >= 0) {
    size_t written = 0;
    host::WriteOpenFile(fd, image, size, &written);
    host::CloseOpenFile(fd);
  }
  HeapFreeCounted(image);
}

// The two-byte code at p (first byte high); 0 when the text ends inside it.
unsigned CodeAt(const char* p) {
  // The second byte is read only when the first is not the terminator. The casts below stop bytes
  // from 0x80 up being sign-extended into the code.
  if (p[0] == 0 || p[1] == 0) return 0;
  return static_cast<unsigned>(static_cast<uint8_t>(p[0])) << 8 | static_cast<uint8_t>(p[1]);
}

}  // namespace

int BuildWinQuotePath(char* out, size_t capacity, const char* name, int ex) {
  if (!out || capacity == 0) return 0;
  int n = std::snprintf(out, capacity, ".\\story\\battle\\%.32s%s_win.txt", name ? name : "", ex ? "Ex" : "");
  // snprintf returns the length it wanted, so a cut path is detected here and emptied rather than
  // left naming another file.
  if (n < 0 || static_cast<size_t>(n) >= capacity) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

int ParseWinQuotes(const char* text) {
  // Clearing the records as well as the count lets index 0 stand for an empty quote when nothing
  // is loaded.
  std::memset(WinQuoteTable, 0, sizeof WinQuoteTable);
  WinQuoteCount = 0;
  if (!text) return 0;
  const char* p = SkipBlanksAndComments(text);
  while (*p && WinQuoteCount < kWinQuoteSlots && std::strncmp(p, "END", 3) != 0) {
    WinQuote& q = WinQuoteTable[WinQuoteCount++];
    // The cast keeps the low eight bits, so "-1" gives 255, the number that matches any opponent.
    q.opponent = static_cast<uint8_t>(TokenInt(p));
    p = NextToken(p);
    q.flags = static_cast<uint16_t>(TokenInt(p));
    p = NextToken(p);
    q.picture = static_cast<uint16_t>(TokenInt(p));
    p = NextToken(p);
    CopyField(q.voice, sizeof q.voice, p, EndsField);
    RemoveExtension(q.voice);
    // The voice token ends at a blank, so the text starts after the blanks; a voice
    // at the line's end leaves the text empty.
    while (!EndsField(*p)) ++p;
    while (IsBlank(*p)) ++p;
    // Blanks belong to the text, so this field ends at a CR and not at EndsField. p stays at the
    // text's start, and SkipLine moves on from there.
    CopyField(q.text, sizeof q.text, p, [](char c) { return c == '\r'; });
    p = SkipBlanksAndComments(SkipLine(p));
  }
  return WinQuoteCount;
}

size_t WinQuoteImageSize() { return 4 + sizeof(WinQuote) * static_cast<size_t>(WinQuoteCount); }

void WriteWinQuoteImage(uint8_t* out) {
  const uint32_t count = static_cast<uint32_t>(WinQuoteCount);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(count >> (8 * i));
  std::memcpy(out + 4, WinQuoteTable, sizeof(WinQuote) * count);
}

int LoadWinQuotes(int charaIndex) {
  // Without this an unreadable file would leave the previous winner's quotes in the table.
  ParseWinQuotes(nullptr);
  const CharaListEntry* entry = GetCharaListEntry(charaIndex);
  const char* name = entry ? entry->Name : "";
  const int ex = Winner < 2 && SideArcadeProgress[Winner].exVariant == 1 ? 1 : 0;
  char path[96];
  if (BuildWinQuotePath(path, sizeof path, name, ex)) {
    uint8_t* text = LoadWholeFile(path);
    if (text) {
      ParseWinQuotes(reinterpret_cast<const char*>(text));
      HeapFreeCounted(text);
    }
  }
  // The copy is written even when no text was read; it then holds just the four count bytes, all
  // zero.
  WriteWmt(name);
  return 1;
}

int ChooseWinQuote(uint8_t* usage) {
  if (TagRules() || TeamRules() || WinQuoteCount <= 0) return 0;
  const bool arcade = GameMode == GameMode::Arcade;
  int candidates[kWinQuoteSlots];
  int count = 0, best = -1;
  // One pass keeps the candidates of the highest priority seen so far. Priorities 0, 0, 1, 0, 1
  // restart the list at the third record and leave indices 2 and 4.
  for (int i = 0; i < WinQuoteCount && i < kWinQuoteSlots; ++i) {
    const WinQuote& q = WinQuoteTable[i];
    if (q.opponent != 255 && q.opponent != LoserChara) continue;
    int priority = 0;
    if (q.flags & kQuoteArcadeWin) {
      if (!arcade || HumanLost != 0) continue;
      priority = 1;
    }
    // A record with both arcade flags cannot qualify, because the two tests want opposite values
    // of HumanLost.
    if (q.flags & kQuoteArcadeLoss) {
      if (!arcade || HumanLost == 0) continue;
      priority = 2;
    }
    // The low-priority flag lowers the rank but not the conditions above: an arcade-win record
    // still needs an arcade win, then competes with unflagged ones.
    if (q.flags & kQuoteLowPriority) priority = 0;
    if (priority > best) {
      best = priority;
      count = 0;
    }
    if (priority == best) candidates[count++] = i;
  }
  if (count == 0) return 0;
  if (usage) {
    uint8_t least = 255;
    for (int k = 0; k < count; ++k) least = std::min(least, usage[candidates[k]]);
    int kept = 0;
    // The list is compacted in place; kept does not pass k, so no unread candidate is overwritten.
    // Uses of 2, 1 and 1 leave the last two.
    for (int k = 0; k < count; ++k)
      if (usage[candidates[k]] == least) candidates[kept++] = candidates[k];
    count = kept;
  }
  const int chosen = candidates[static_cast<unsigned>(NextRandom()) % static_cast<unsigned>(count)];
  // The count stops at 255, as wrapping to 0 would make a much-used quote look unused.
  if (usage && usage[chosen] < 255) ++usage[chosen];
  return chosen;
}

char* CleanMessageText(const char* text, int mode) {
  if (!text) return nullptr;
  // The two extra zero bytes end the string for CodeAt even when 512 bytes of text are stored.
  char* out = static_cast<char*>(HeapAllocCounted(kCleanMessageBytes + 2));
  if (!out) return nullptr;
  std::memset(out, 0, kCleanMessageBytes + 2);
  size_t n = 0;
  bool ruby = false;
  auto put = [&](char a, char b) {
    if (n + 2 > kCleanMessageBytes) return;
    out[n++] = a;
    out[n++] = b;
  };
  for (const char* p = text; *p;) {
    const char c = *p;
    if (c == '<') {
      ruby = true;
      ++p;
    } else if (c == '>') {
      ruby = false;
      ++p;
    } else if (c == '\r') {
      if (mode == 1) break;
      if (mode == 0 && !ruby) put('\r', '\n');
      p += p[1] == '\n' ? 2 : 1;
    } else if (c == '\\') {
      // This test sees only the start of a character, since two-byte characters are stepped over
      // whole. A Shift-JIS second byte of 0x5C is therefore not taken for a backslash.
      if (mode == 0) break;
      ++p;
    } else {
      // A text ending inside a two-byte character stops there.
      if (p[1] == 0) break;
      if (!ruby) put(p[0], p[1]);
      p += 2;
    }
  }
  return out;
}

TextureHandle RenderMessageTexture(const BitmapFont* mainFont, const char* text, const BitmapFont* rubyFont) {
  if (!mainFont || !mainFont->glyphs) return nullptr;
  const bool sixteen = Adapter && FormatBitsPerPixel(Adapter->desktopFormat) == 16;
  TextureHandle canvas = CreateSystemMemTexture(kMessageCanvasWidth, kMessageCanvasHeight,
                                                sixteen ? gfx::Format::A4R4G4B4 : gfx::Format::A8R8G8B8);
  TextureWrapper* w = HandleWrapper(canvas);
  if (!w) {
    FreeTexture(canvas);
    return nullptr;
  }
  void* bits = LockTexture(w, nullptr);
  if (!bits) {
    FreeTexture(canvas);
    return nullptr;
  }
  std::memset(bits, 0, static_cast<size_t>(w->lockedPitch) * w->desc.height);
  const int gw = mainFont->glyphWidth, gh = mainFont->glyphHeight;
  const int rw = rubyFont ? rubyFont->glyphWidth : 0, rh = rubyFont ? rubyFont->glyphHeight : 0;
  int x = 32, y = 0, n = 0, rubyX = 0;
  bool ruby = false;
  for (const char* p = text ? text : ""; *p && *p != '\\';) {
    if (*p == '<') {
      int r = 0;
      for (const char* q = p + 1; *q && *q != '>' && r < kMaxRubyChars; q += q[1] ? 2 : 1) ++r;
      // Ruby is placed in 20-pixel steps and centred on the character before the tag. With n = 5,
      // two ruby characters and rw = 10, it starts at 100 - 20 + 32 = 112.
      rubyX = 20 * n - (r * rw + 20) / 2 + 32;
      ruby = true;
      ++p;
      continue;
    }
    if (*p == '>') {
      ruby = false;
      ++p;
      continue;
    }
    if (p[1] == 0) break;
    if (ruby) {
      // Text rows fill the canvas from y 0 and ruby from y 256, so a ruby glyph reaching y 512 is
      // left out.
      if (rubyFont && y + kMessageRubyTop + rh < kMessageCanvasHeight / 2)
        DrawFontGlyph(p, canvas, rubyFont, rubyX, y + kMessageRubyTop, 0xFFFFFFFFu);
      rubyX += rw;
    } else if (CodeAt(p) == kLineBreakCode) {
      // The break takes no cell, and n restarts because ruby positions count from the row's start.
      y += gh;
      x = 32;
      n = 0;
    } else {
      DrawFontGlyph(p, canvas, mainFont, x, y, 0xFFFFFFFFu);
      x += gw;
      ++n;
    }
    p += 2;
  }
  UnlockTexture(w);
  return canvas;
}

int DrawWinQuoteText(const char* cleanedText) {
  if (!cleanedText) return 1;
  const int c = QuoteTypingCount;
  const int adv = QuoteGlyphAdvance;
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;
  int j = 0, line = 0, column = 0;
  int result = 0;
  auto drawRuby = [&](int k, int width) {
    if (MessageCanvas && width > 0)
      SubmitSprite(nullptr, MessageCanvas, 48, 335 + 30 * k, width, 22, 0, kMessageRubyTop + 24 * k, width, 24,
                   0xFFFFFFFFu, 0, kTextLayer);
  };
  const char* p = cleanedText;
  for (;; p += 2, ++j) {
    const unsigned code = CodeAt(p);
    if (code == 0) {
      result = 1;
      break;
    }
    // Character j starts after frame 2j and gains 8 alpha a frame. At c = 25, character 10 has 8 *
    // 5 = 40. The first invisible character ends the walk with result 0.
    const int alpha = std::min(8 * std::max(c - 2 * j, 0), 255);
    if (alpha == 0) break;
    const uint32_t a = static_cast<uint32_t>(alpha) << 24;
    const int x = 80 + adv * column, y = 338 + 30 * line;
    if (code == kLineBreakCode) {
      drawRuby(line, kMessageCanvasWidth);
      ++line;
      column = 0;
      continue;
    }
    if (code >= 0x8740 && code <= 0x8743) {
      const int k = static_cast<int>(code - 0x8740);
      // The picture is 64 wide but ends at this column's right edge, so it reaches back over
      // earlier columns. Code 0x8742 gives k = 2, the cell at 64, 0.
      if (FontExTexture)
        SubmitSprite(nullptr, FontExTexture, x + adv - 64, y, 64, 32, (k / 2) * 64, (k % 2) * 32, 64, 32,
                     a | 0xFFFFFFu, 0, kTextLayer);
    } else if (code == 0x81DD) {
      if (FontExTexture)
        SubmitSprite(nullptr, FontExTexture, x, y + 4, adv, 22, 0, 64, 32, 32, a | 0xFFFFFFu, 0, kTextLayer);
    } else if (MessageCanvas) {
      const int sx = 32 + 24 * column, sy = 24 * line;
      SubmitSprite(nullptr, MessageCanvas, x, y + 4, adv, 22, sx, sy, 24, 24, a | 0xFFFFFFu, 0, kTextLayer);
      // The same cell in black, one pixel down and right and one layer below, forms the shadow.
      SubmitSprite(nullptr, MessageCanvas, x + 1, y + 5, adv, 22, sx, sy, 24, 24, a, 0, kTextLayer - 1);
    }
    ++column;
  }
  // The line being typed shows its ruby as far as its characters.
  drawRuby(line, result ? kMessageCanvasWidth : adv * column);
  CurrentTextureFilter = filter;
  return result;
}
