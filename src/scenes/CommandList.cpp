/*
 * Reads one character's move list from an ini file and draws it as a scrolled, indented table.
 * Loading first frees the previous list, fills a table of slots from the file's sections, derives
 * the depth of follow-ups from their parents, then loads the sheets, banner, word texture and
 * colours. Drawing only reads this shared state: it submits the header and scroll bars, then walks
 * the slots and places each visible row's name, notation, tags and frame from one row position,
 * with connectors reaching down to the follow-ups. The character and style must be set before the
 * load.
 */
#include "scenes/CommandList.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/IniFile.h"
#include "app/BitmapFont.h"
#include "app/TextureFiles.h"
#include "battle/CharaList.h"

int32_t CommandListLayer = 0;
int32_t CommandListHeaderSide = 0;
// Read when loading, not when drawing, so a new value shows only after another load.
int32_t CommandListCharacter = 0;
// Read when loading and again when the header is drawn, so changing it without a reload would put
// the new style's heading over the old rows.
int32_t CommandListStyle = 0;
int32_t CommandListTopRow = 0;

CommandEntry** CommandEntries = nullptr;
// Counts the entries read, not the slots of the table. The draw loop and the scroll bar take it as
// the number of rows.
int32_t CommandEntryCount = 0;
TextureHandle CommandSheets[4] = {};
TextureHandle CommandNameBanner = nullptr;
WordTextureInfo* CommandGlyphSheet = nullptr;
DynArray* CommandGlyphPages = nullptr;

// Packed as 0xAARRGGBB. LoadColours assigns the same six defaults again before it reads the
// configuration, so a new default has to be entered in both places.
uint32_t Col_Normal = 0xFFFFFFFFu;
uint32_t Col_EX = 0xFF6464FFu;
uint32_t Col_ETC = 0xFF64FF64u;
uint32_t Col_AD = 0xFFFF64FFu;
uint32_t Col_AAD = 0xFFFF64FFu;
uint32_t Col_LA = 0xFFFF6464u;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Limit handed to the ini readers; the buffers are declared one character longer for the
// terminator.
constexpr int kTextChars = 256;

struct CommandTag {
  int number;
  // Compared byte by byte with the list file. Some literals are split before a letter b, because
  // C++ would otherwise read that letter as one more digit of the hex escape in front of it.
  const char* text;  // Shift-JIS
  // Source rectangle on the sheet. Tags are drawn at this size, so width is also the space a tag
  // takes up in the row.
  int x, y, width, height;
  int sheet;
};

// Tags 1-9 go at the row's left edge, 10-19 after the notation, 20 and above before it.
constexpr CommandTag kTags[] = {
    {1, "HIT\x92\x86", 32, 32, 80, 16, 0},                                                     // HIT中
    {2, "\x92\xCD\x82\xDD\x92\x86", 112, 32, 80, 16, 0},                                       // 掴み中
    {3, "\x90\xDD\x92u\x8C\xE3", 192, 32, 80, 16, 0},                                          // 設置後
    {4, "\x92\x85\x92n\x8E\x9E", 272, 32, 80, 16, 0},                                          // 着地時
    {5, "BEMAX", 352, 32, 80, 16, 0},                                                          // BEMAX
    {6, "\x83K\x81[\x83h\x92\x86\x92\xC7", 32, 48, 80, 16, 0},                                 // ガード中追
    {7, "\x83o\x83" "b\x83N\x83_\x83" "b\x83V\x83\x85\x92\x86\x92\xC7", 112, 48, 112, 16, 0},  // バックダッシュ中追
    {10, "\x8B\xF3\x92\x86\x89\xC2", 0, 0, 48, 24, 2},                                         // 空中可
    {11, "\x83z\x81[\x83\x8B\x83h\x89\xC2", 48, 0, 64, 24, 2},                                 // ホールド可
    {12, "\x92\xC7\x89\xC1\x93\xFC\x97\xCD\x97L", 112, 0, 64, 24, 2},                          // 追加入力有
    {13, "100%", 176, 0, 96, 24, 2},                                                           // 100%
    {14, "150%", 272, 0, 96, 24, 2},                                                           // 150%
    {15, "A\x82\xC9\x88\xDA\x8Ds", 368, 0, 64, 24, 2},                                         // Aに移行
    {16, "B\x82\xC9\x88\xDA\x8Ds", 432, 0, 64, 24, 2},                                         // Bに移行
    {20, "\x8B\xF3\x92\x86", 0, 24, 48, 24, 2},                                                // 空中
    {21, "MH", 0, 48, 112, 24, 2},                                                             // MH
    {22, "BH", 112, 48, 128, 24, 2},                                                           // BH
    {23, "MHB", 240, 48, 208, 24, 2},                                                          // MHB
    {24, "HEAT", 48, 48, 64, 24, 2},                                                           // HEAT
    {25, "\x83K\x81[\x83h\x92\x86", 48, 24, 80, 24, 2},                                        // ガード中
    {26, "\x83o\x83" "b\x83N\x83_\x83" "b\x83V\x83\x85\x92\x86", 128, 24, 128, 24, 2},         // バックダッシュ中
    {27, "LA", 0, 72, 256, 24, 2},                                                             // LA
    {28, "LA\x8B\xF3\x92\x86", 256, 72, 256, 24, 2},                                           // LA空中
    {29, "\x83i\x83" "C\x83t\x82\xCC\x8B\xDF\x82\xAD\x82\xC5", 0, 120, 96, 24, 2},             // ナイフの近くで
    {30, "\x8B\xF3\x92\x86\x8E\xF3\x90g\x89\xC2\x94\x5C\x8E\x9E", 96, 120, 112, 24, 2},        // 空中受身可能時
};

// Null for a number that is not in the table; both loops in DrawCommandTags skip such a tag.
const CommandTag* TagOf(int number) {
  for (const CommandTag& t : kTags) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

int Layer() { return CommandListLayer + 256; }

// A sprite of a sheet; nothing when the sheet did not load or the cell lies outside
// its picture.
void Sheet(int sheet, int sx, int sy, int sw, int sh, int x, int y, int w, int h, uint32_t colour, int layer) {
  // A handle points to a slot that holds the texture, so both levels are tested before the
  // picture's size is read.
  TextureHandle t = CommandSheets[sheet];
  if (!t || !*t) return;
  // A cell may touch the edge but not cross it: on a picture 512 wide, sx 480 with sw 32 is drawn
  // and with sw 33 is not.
  if (sx < 0 || sy < 0 || sx + sw > (*t)->usedWidth || sy + sh > (*t)->usedHeight) return;
  SubmitSprite(nullptr, t, x, y, w, h, sx, sy, sw, sh, colour, 0, layer);
}

void Cell(int sheet, int sx, int sy, int sw, int sh, int x, int y, uint32_t colour = kWhite) {
  Sheet(sheet, sx, sy, sw, sh, x, y, sw, sh, colour, Layer());
}

// The copy belongs to the caller and goes back through HeapFreeCounted. Null when the allocation
// fails, which the readers of name and command allow for.
char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(HeapAllocCounted(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

void FreeEntry(CommandEntry* e) {
  if (!e) return;
  HeapFreeCounted(e->name);
  HeapFreeCounted(e->command);
  HeapFreeCounted(e);
}

// The old text is freed before the new one is copied, so text must not point into the field
// itself. A repeated key therefore leaves the last value.
void ReplaceText(char** field, const char* text) {
  HeapFreeCounted(*field);
  *field = CopyText(text);
}

// One entry section from the cursor at its header.
CommandEntry* ReadEntry(IniFile* ini, int index) {
  auto* e = static_cast<CommandEntry*>(HeapAllocCounted(sizeof(CommandEntry)));
  if (!e) return nullptr;
  // Zeroing gives null texts, no tags, no children, type 0 and depth 0, so a key missing from the
  // section still leaves a usable entry.
  std::memset(e, 0, sizeof *e);
  e->index = index;
  char key[kIniKeyChars + 1];
  char value[kTextChars + 1];
  while (ini->NextLine(key)) {
    if (std::strcmp(key, "Name") == 0 || std::strcmp(key, "Cmd") == 0 || std::strcmp(key, "CmdSub") == 0) {
      // Cleared for each key, so that a read which stores nothing gives an empty text and not the
      // text of the line before.
      value[0] = '\0';
      ini->GetString(kTextChars, value);
      // Of the three keys accepted above, only Name starts with N.
      if (key[0] == 'N') {
        ReplaceText(&e->name, value);
      } else if (std::strcmp(key, "Cmd") == 0) {
        ReplaceText(&e->command, value);
      } else {
        AddCommandTag(e, value);
      }
    } else if (std::strcmp(key, "Type") == 0) {
      e->type = static_cast<int16_t>(ini->GetInt(0));
    } else if (std::strcmp(key, "Child") == 0) {
      // Distances are kept in one byte, so 256 becomes 0. Zero would make an entry its own
      // follow-up and is left out below.
      uint8_t distance = static_cast<uint8_t>(ini->GetInt(0) & 0xFF);
      // An eleventh follow-up has no room in the entry and is dropped.
      if (distance && e->childCount < kCommandEntryChildren) e->children[e->childCount++] = distance;
    }
  }
  return e;
}

// The file gives red, green, blue, alpha in decimal: "255,100,100,255" becomes 0xFFFF6464. Fewer
// than four numbers give the fallback, and each number keeps only its low eight bits, so 256
// counts as 0.
uint32_t ReadColour(HeapIniFile* ini, const char* key, uint32_t fallback) {
  char value[kTextChars + 1] = {};
  if (ini->GetKeyString("Data", key, value, kTextChars) <= 0) return fallback;
  int r = 0, g = 0, b = 0, a = 0;
  if (std::sscanf(value, "%d,%d,%d,%d", &r, &g, &b, &a) != 4) return fallback;
  return static_cast<uint32_t>(a & 0xFF) << 24 | static_cast<uint32_t>(r & 0xFF) << 16 |
         static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF);
}

void LoadColours() {
  // Set back first because the current values serve as fallbacks below; otherwise a key missing
  // this time would keep the colour of an earlier load.
  Col_Normal = 0xFFFFFFFFu;
  Col_EX = 0xFF6464FFu;
  Col_ETC = 0xFF64FF64u;
  Col_AD = 0xFFFF64FFu;
  Col_AAD = 0xFFFF64FFu;
  Col_LA = 0xFFFF6464u;
  HeapIniFile* ini = NewHeapIniFile();
  if (!ini) return;
  if (ini->Load(".\\grp\\command\\CommandCfg.ini") && ini->SelectSection("Data")) {
    // The two arrays run in parallel: the colour at an index is read from the key at the same
    // index.
    uint32_t* colours[] = {&Col_Normal, &Col_EX, &Col_AD, &Col_AAD, &Col_LA, &Col_ETC};
    const char* keys[] = {"Col_Normal", "Col_EX", "Col_AD", "Col_AAD", "Col_LA", "Col_ETC"};
    for (int i = 0; i < 6; ++i) *colours[i] = ReadColour(ini, keys[i], *colours[i]);
  }
  DeleteHeapIniFile(ini);
}

// Notation glyphs: source x on sheet 0 (row 96), offsets, small-glyph layer, advance.
struct NotationGlyph {
  int sourceX;  // -1: nothing drawn
  int dx, dy;
  // Added to the layer. The small signs advance by less than the 24 pixels they are drawn with and
  // so overlap their neighbours; they go one layer up.
  int small;
  int advance;
};

NotationGlyph GlyphOf(char c) {
  // The cells on the sheet run clockwise round a numeric keypad starting at 8: 8, 9, 6, 3, 2, 1,
  // 4, 7. So '6' is cell 2 at x 32 + 48 = 80. The digits 0 and 5 share cell 0 with 8.
  static constexpr int kDigitCell[10] = {0, 5, 4, 3, 6, 0, 2, 7, 0, 1};
  if (c >= '0' && c <= '9') return {32 + 24 * kDigitCell[c - '0'], 0, 0, 0, 24};
  if (c >= 'A' && c <= 'D') return {224 + 24 * (c - 'A'), 0, -2, 0, 24};
  switch (c) {
    case '+': return {368, -4, -2, 1, 16};
    case '.': return {320, -4, -2, 1, 16};
    case 'o': return {344, -6, -2, 1, 12};
    case ' ': return {-1, 0, 0, 0, 8};
    // An unknown character draws nothing and takes no width, so it leaves no gap in the notation.
    default: return {-1, 0, 0, 0, 0};
  }
}

}  // namespace

int AddCommandTag(CommandEntry* entry, const char* text) {
  if (!entry || !text) return 0;
  for (const CommandTag& t : kTags) {
    // The match is exact; a trailing space is enough to make a text unknown.
    if (std::strcmp(t.text, text) != 0) continue;
    // A ninth tag has no room in the entry and is dropped.
    if (entry->tagCount >= kCommandEntryTags) return 0;
    entry->tags[entry->tagCount++] = static_cast<uint8_t>(t.number);
    return t.number;
  }
  return 0;
}

// Needs CommandEntries allocated and cleared and the count at 0, as LoadCommandList leaves them:
// it stores into the table without a test and adds to the count.
int ParseCommandListFile(const char* path) {
  IniFile ini;
  if (!ini.Load(path) || !ini.SelectSection("CommandList") || !ini.index) return 0;
  const unsigned sections = ini.index->count;
  for (unsigned k = 1; k < sections; ++k) {
    // The first section of the index takes no slot, so section 1 fills slot 0. An entry that
    // cannot be allocated leaves its slot null instead of moving the later ones up, because child
    // distances count slots.
    const int n = static_cast<int>(k - 1);
    auto* section = static_cast<const IniSectionEntry*>(ini.index->PointerAt(k));
    ini.cursor = section->position;
    if (n >= kCommandEntrySlots) break;
    CommandEntry* e = ReadEntry(&ini, n);
    if (!e) continue;
    CommandEntries[n] = e;
    ++CommandEntryCount;
  }
  // Runs upwards after all slots are filled. Distances are at least 1, so a parent's depth is
  // final before its follow-ups read it. If slot 3 names distances 1 and 2, slots 4 and 5 get
  // depth 1; if slot 4 then names distance 1, slot 5 ends at depth 2.
  for (int i = 0; i < kCommandEntrySlots; ++i) {
    const CommandEntry* e = CommandEntries[i];
    if (!e) continue;
    for (int c = 0; c < e->childCount; ++c) {
      const int j = i + e->children[c];
      // A follow-up beyond the last slot is ignored.
      if (j < kCommandEntrySlots && CommandEntries[j]) CommandEntries[j]->depth = static_cast<int16_t>(e->depth + 1);
    }
  }
  return 1;
}

// An unknown character or a failed table allocation stops early with nothing loaded. A list file
// that fails does not: the pictures still load and 0 is returned at the end, so FreeCommandList is
// needed after either result.
int LoadCommandList() {
  FreeCommandList();
  CommandEntryCount = 0;
  CommandListTopRow = 0;
  const CharaListEntry* chara = GetCharaListEntry(CommandListCharacter);
  if (!chara) return 0;
  CommandEntries = static_cast<CommandEntry**>(HeapAllocCounted(sizeof(CommandEntry*) * kCommandEntrySlots));
  if (!CommandEntries) return 0;
  std::memset(CommandEntries, 0, sizeof(CommandEntry*) * kCommandEntrySlots);
  // One byte longer than the field and zeroed, so the name is terminated even when it fills the
  // whole field.
  char name[sizeof chara->Name + 1] = {};
  std::memcpy(name, chara->Name, sizeof chara->Name);
  char path[384];
  std::snprintf(path, sizeof path, ".\\grp\\command\\com_txt\\_cl_%s_%d.txt", name, CommandListStyle);
  int result = ParseCommandListFile(path);

  for (int i = 0; i < 4; ++i) {
    std::snprintf(path, sizeof path, ".\\grp\\command\\sys_com%02d.bmp", i);
    CommandSheets[i] = LoadTexturePair(nullptr, path);
  }
  std::snprintf(path, sizeof path, ".\\grp\\command\\com_cname\\com_cname%02d.bmp", CommandListCharacter);
  CommandNameBanner = LoadTexturePair(nullptr, path);
  std::snprintf(path, sizeof path, ".\\grp\\command\\com_wordtex\\_cl_%02d_%d.ini", CommandListCharacter,
                CommandListStyle);
  CommandGlyphSheet = LoadWordTexture(path);
  CommandGlyphPages = new (std::nothrow) DynArray;
  if (CommandGlyphPages) {
    // Mode and element size are set before the first Push, since the array is to hold texture
    // handles.
    CommandGlyphPages->pointerMode = 1;
    CommandGlyphPages->elemSize = sizeof(TextureHandle);
    std::snprintf(path, sizeof path, ".\\grp\\command\\com_wordtex\\_cl_%02d_%d", CommandListCharacter,
                  CommandListStyle);
    TextureHandle page = LoadTextureFile(0, 0, path);
    // A page the array did not take has no other owner and is freed here.
    if (page && !host::Succeeded(CommandGlyphPages->Push(page))) FreeTexture(page);
  }
  LoadColours();
  return result;
}

// Each pointer is set to null once its object is freed, so a second call finds nothing to free
// twice and DrawCommandList skips the rows.
int FreeCommandList() {
  if (CommandEntries) {
    for (int i = 0; i < kCommandEntrySlots; ++i) FreeEntry(CommandEntries[i]);
    HeapFreeCounted(CommandEntries);
    CommandEntries = nullptr;
  }
  CommandEntryCount = 0;
  for (TextureHandle& t : CommandSheets) {
    if (t) FreeTexture(t);
    t = nullptr;
  }
  if (CommandNameBanner) FreeTexture(CommandNameBanner);
  CommandNameBanner = nullptr;
  FreeWordPages(CommandGlyphPages);
  CommandGlyphPages = nullptr;
  FreeWordTextureInfo(CommandGlyphSheet);
  CommandGlyphSheet = nullptr;
  return 1;
}

// Adds up the same advances that DrawCommandText moves its pen by, so tags placed after this width
// meet the end of the notation. "236+A" gives 3 * 24 + 16 + 24 = 112.
int CommandTextWidth(const char* text) {
  if (!text) return 0;
  int w = 0;
  for (const char* p = text; *p; ++p) w += GlyphOf(*p).advance;
  return w;
}

int DrawCommandTags(int x, int y, const CommandEntry* entry) {
  if (!entry || entry->tagCount == 0) return 0;
  const int w = CommandTextWidth(entry->command);
  // The notation begins at a fixed x 336 whatever the row's indent. An entry without notation has
  // its tags placed around x 436 instead.
  int start = w == 0 ? 436 : 336;
  int shift = 0;
  int p = w + start + 2;
  for (int i = 0; i < entry->tagCount; ++i) {
    const CommandTag* t = TagOf(entry->tags[i]);
    if (!t || t->number < 10 || t->number > 19) continue;
    // First pass: measures how far the tags after the notation reach. With a notation 200 wide and
    // tag 13, p is 336 + 200 + 2 + 96 = 634, so everything moves left by 26 and the tag ends at
    // 608.
    p += t->width;
    if (p >= 608) shift = p - 608;
  }
  start -= shift;
  int right = w + start + 2;
  int left = start;
  for (int i = 0; i < entry->tagCount; ++i) {
    const CommandTag* t = TagOf(entry->tags[i]);
    if (!t) continue;
    if (t->number <= 9) {
      Cell(0, t->x, t->y, t->width, t->height, x, y + 4);
    } else if (t->number <= 19) {
      Cell(2, t->x, t->y, t->width, t->height, right, y);
      right += t->width;
    } else {
      // These tags are stacked leftwards, so the first one listed stands next to the notation.
      left -= t->width;
      Cell(2, t->x, t->y, t->width, t->height, left, y);
    }
  }
  return shift;
}

// Tags come first because their shift also moves the notation. They are drawn even when there is
// no notation. The argument x places only the tags at the left edge.
void DrawCommandText(int x, int y, const CommandEntry* entry) {
  if (!entry) return;
  const int shift = DrawCommandTags(x, y, entry);
  if (!entry->command) return;
  int pen = 336 - shift;
  for (const char* p = entry->command; *p; ++p) {
    const NotationGlyph g = GlyphOf(*p);
    if (g.sourceX >= 0) {
      Sheet(0, g.sourceX, 96, 24, 24, pen + g.dx, y + g.dy, 24, 24, kWhite, Layer() + g.small);
    }
    pen += g.advance;
  }
}

void DrawCommandFrame(int x, int y, const CommandEntry* entry) {
  if (!entry) return;
  const int d = entry->depth;
  // Stays green, without a badge, for a type the switch does not know.
  uint32_t colour = 0xFF00FF00u;
  int badgeX = -1, badgeW = 0, frameSheet = 1;
  switch (entry->type) {
    case 0: colour = Col_Normal; break;
    case 1: colour = Col_EX, badgeX = 0, badgeW = 80; break;
    case 2: colour = Col_ETC, frameSheet = 3; break;
    case 10: colour = Col_AD, badgeX = 80, badgeW = 96; break;
    case 11: colour = Col_AAD, badgeX = 176, badgeW = 176; break;
    case 100: colour = Col_LA, badgeX = 352, badgeW = 80; break;
    default: break;
  }
  // The caller's x grows by 32 per depth and the same amount is taken off here, so badges end at x
  // 600 and frames at 608 on every level. At depth 2, x is 96 and the badge ends at 96 + 568 - 64
  // = 600.
  if (badgeX >= 0) Cell(2, badgeX, 96, badgeW, 24, x + 568 - 32 * d - badgeW, y);
  if (d > 0) {
    Cell(0, 192, 0, 112, 32, x, y + 28);
    Cell(0, 464, 0, 16, 64, x - 16, y, colour);
  }
  Sheet(frameSheet, 0, 0, 512, 64, x, y, 576 - 32 * d, 64, colour, Layer());
}

// The row may be negative: a parent scrolled off the top still has to draw the lines to follow-ups
// that are in view. Each piece is tested against the window on its own.
void DrawCommandConnectors(int row, int y, int x, const CommandEntry* entry) {
  if (!entry || entry->childCount == 0) return;
  auto piece = [&](int cell, int r, int py) {
    if (r >= 0 && r < kCommandRowsShown) Cell(0, cell, 0, 32, 32, x, py);
  };
  piece(0, row, y + 24);
  int next = 0;  // the child reached next
  for (int j = 1; next < entry->childCount; ++j) {
    // Two pieces of 32 pixels cover each 52-pixel row, starting 4 above its top. For distances 1
    // and 3, row 1 gets a branch (cell 96), row 2 passes straight through (cell 128) and row 3
    // gets the end piece (cell 64).
    const int q = y + 48 + 52 * (j - 1);
    piece(j == 1 ? 32 : 128, row + j, q);
    if (j == entry->children[next]) {
      ++next;
      piece(next < entry->childCount ? 96 : 64, row + j, q + 32);
    } else {
      piece(128, row + j, q + 32);
    }
    // Distances are at most 255; a list not in rising order ends at the bound.
    if (j >= 255) break;
  }
}

void DrawCommandScrollBar(int bx) {
  const int n = CommandEntryCount;
  const int t = CommandListTopRow;
  // An empty list has no thumb.
  if (n > 0) {
    // Track pixels per entry; the track is 326 high from y 89. With 20 entries and top row 5 the
    // unit is 16.3, the thumb starts at 81 + 89 = 170 and is 114 long.
    const double unit = 326.0 / n;
    const int top = static_cast<int>(unit * t) + 89;
    // When the last entry is in view the length is what remains of the track, so rounding cannot
    // leave the thumb short of its end at 415. A list that fits the window fills the whole track.
    const int length = t + kCommandRowsShown < n ? static_cast<int>(unit * kCommandRowsShown)
                                                  : 326 - static_cast<int>(unit * t);
    SubmitColourRect(nullptr, bx + 3, top, 10, length, kWhite, kWhite, kWhite, kWhite, Layer());
  }
  Cell(0, 0, 32, 16, 224, bx, 72);
  Cell(0, 16, 32, 16, 144, bx, 296);
}

void DrawCommandEntryName(int y, const CommandEntry* entry, int x) {
  if (!entry || !entry->name) return;
  // Type 2 rows have the frame of sheet 3, and their name sits 22 pixels lower.
  if (entry->type == 2) y += 22;
  DrawWordText(CommandGlyphSheet, CommandGlyphPages, x, y, entry->name, kWhite, Layer());
  DrawWordText(CommandGlyphSheet, CommandGlyphPages, x + 2, y + 2, entry->name, 0xFF000000u, Layer());
}

int DrawCommandList() {
  const int style = CommandListStyle;
  // Submitted without going through Sheet, so the null test is made here.
  if (CommandNameBanner) SubmitSprite(nullptr, CommandNameBanner, 352, 16, 256, 32, 0, 0, 256, 32, kWhite, 0, Layer());
  Cell(0, 32, 168 + 24 * style, 208, 24, 400, 48);
  Cell(0, 64 * (style + 5), 192, 64, 64, 560, 8);
  Cell(0, 408, 96, 64, 48, 144, 8);
  Sheet(0, 480, 96, 32, 48, 208, 8, 512, 48, kWhite, Layer());
  Cell(0, 240 + 96 * CommandListHeaderSide, 168, 96, 24, 32, 24);
  Cell(0, 240, 192, 24, 24, 8, 24);
  Cell(0, 264, 192, 24, 24, 128, 24);
  Sheet(0, 480, 0, 48, 72, 0, 0, 640, 72, kWhite, Layer());

  DrawCommandScrollBar(16);
  DrawCommandScrollBar(608);

  if (CommandEntries) {
    // Starts at the first slot and not at the top row, because entries above the window may own
    // connectors that reach into it. Their name, notation and frame are held back by the tests on
    // r.
    for (int i = 0; i < CommandEntryCount && i < kCommandEntrySlots; ++i) {
      const CommandEntry* e = CommandEntries[i];
      if (!e) continue;
      const int r = i - CommandListTopRow;
      const int y = 72 + 52 * r;
      const int x = 32 * (e->depth + 1);
      if (r >= 0) {
        DrawCommandEntryName(y, e, x + 8);
        DrawCommandText(x, y + 24, e);
      }
      DrawCommandConnectors(r, y, x, e);
      if (r >= 0) DrawCommandFrame(x, y, e);
      // Follow-ups lie below their parent, so nothing after the last visible row can add to the
      // picture.
      if (r >= kCommandRowsShown - 1) break;
    }
  }
  const uint32_t dark = 0x80000000u;
  SubmitColourRect(nullptr, 0, 0, 640, 480, dark, dark, dark, dark, Layer());
  return 1;
}
