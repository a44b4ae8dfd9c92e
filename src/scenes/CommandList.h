#pragma once
// A fighter's command list over the frozen battle: up to 200 framed rows with the
// move's name, its input notation as arrow and button glyphs, condition tags and a
// coloured frame and badge by the move's kind; follow-ups are indented and joined
// to their parent by connector lines. The command-list view of the pause and
// practice menus sets the request fields, loads, draws and frees.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct DynArray;
struct WordTextureInfo;

// Request and view fields.
extern int32_t CommandListLayer;       // everything at + 256, small glyphs at + 257
extern int32_t CommandListHeaderSide;  // 0 or 1
extern int32_t CommandListCharacter;   // index in the character list
extern int32_t CommandListStyle;
extern int32_t CommandListTopRow;      // first entry shown; 0 after a load

constexpr int kCommandEntrySlots = 200;
constexpr int kCommandEntryTags = 8;
constexpr int kCommandEntryChildren = 10;
constexpr int kCommandRowsShown = 7;

struct CommandEntry {
  int32_t index;
  char* name;     // or null
  char* command;  // the input notation, or null
  int16_t type;   // 0 Normal, 1 EX, 2 ETC, 10 AD, 11 AAD, 100 LA
  int16_t depth;
  uint8_t tagCount;
  uint8_t tags[kCommandEntryTags];
  uint8_t childCount;
  uint8_t children[kCommandEntryChildren];  // distances to the follow-ups
};

extern CommandEntry** CommandEntries;  // 200 slots, or null when not loaded
extern int32_t CommandEntryCount;
extern TextureHandle CommandSheets[4];
extern TextureHandle CommandNameBanner;
extern WordTextureInfo* CommandGlyphSheet;
extern DynArray* CommandGlyphPages;

// The frame colours by entry type.
extern uint32_t Col_Normal, Col_EX, Col_ETC, Col_AD, Col_AAD, Col_LA;

// 1 when the list file was read and holds "CommandList", else 0.
int LoadCommandList();
// Frees everything loaded; safe when nothing is. -> 1.
int FreeCommandList();
// One frame of the screen on the DefaultDrawList. -> 1.
int DrawCommandList();

int ParseCommandListFile(const char* path);
// Appends the tag of a known text; its number, 0 for an unknown text or a full entry.
int AddCommandTag(CommandEntry* entry, const char* text);
int CommandTextWidth(const char* text);
// Draws the tags; the shift that keeps the right-hand tags inside x 608.
int DrawCommandTags(int x, int y, const CommandEntry* entry);
void DrawCommandText(int x, int y, const CommandEntry* entry);
void DrawCommandFrame(int x, int y, const CommandEntry* entry);
void DrawCommandConnectors(int row, int y, int x, const CommandEntry* entry);
void DrawCommandScrollBar(int x);
void DrawCommandEntryName(int y, const CommandEntry* entry, int x);
