/*
 * Turns pad, recorded or CPU input into moves: it keeps a run-length history of directions and
 * buttons per fighter, matches command strings against it and starts the pattern of the first move
 * that fits. ReadFighterInputs feeds the history; FindAndStartMove filters the moves by
 * IsMoveAvailable, matches their commands and hands a match to TryMove, which applies the stance,
 * cancel and meter rules of CanUseMove before it requests the pattern. Moves and character
 * parameters come from the command file, parsed into the slot's CommandData. Damage scaling, the
 * brace timer and button queries for the screens are here as well.
 */
#include "battle/CommandInput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/IniFile.h"
#include "Dxtools/Kvt6Data.h"
#include "app/FileAccess.h"
#include "app/PackedFile.h"
#include "app/PlayerInput.h"
#include "battle/BattlePools.h"
#include "battle/BattleTables.h"
#include "battle/BattleText.h"
#include "battle/CpuPlayer.h"
#include "battle/HitDetection.h"
#include "battle/PartnerControl.h"
#include "battle/Stance.h"
#include "battle/StateMachine.h"
#include "scenes/BattleServices.h"

namespace {

constexpr uint8_t kNoDirection = 0xFF;
constexpr int kParseEnd = -1;
constexpr int kParseInvalid = -100;
constexpr float kDamageScaleFloor = 0.05f;
constexpr int16_t kDamageScaleHold = 14;
constexpr float kDamageScaleStep = 0.016666668f;
constexpr int kThrowTextChars = 256;

// Directions are laid out like a number pad, with 0 for none. kMirror swaps left and right (6
// becomes 4, 9 becomes 7), while kPointInvert turns by half a circle (9 becomes 1). Each table
// undoes itself when applied twice.
const uint8_t kMirror[10] = {0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
const uint8_t kPointInvert[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// The shared command buffer of BuildCommandString and MatchDirectionTap.
uint8_t g_commandBuffer[kCommandSymbols + 1];

// ---- history channel bytes: newest index, then 64 entries of value, pad, frames ----

size_t EntryOffset(int index) { return 2 + 4 * static_cast<size_t>(index & (kHistoryEntries - 1)); }

// The pad byte stays untouched, and memcpy moves the frame count without asking for an aligned
// byte array. Index 63 sits at byte 254, and index 64 wraps back to entry 0.
void SetHistoryEntry(uint8_t* channel, int index, InputHistoryEntry e) {
  size_t at = EntryOffset(index);
  channel[at] = e.value;
  std::memcpy(channel + at + 2, &e.frames, sizeof e.frames);
}

// A reading position that walks into the past one frame at a time. The copies have their frames
// counted down, so the stored history stays unchanged; start keeps the newest index to notice a
// full round of the ring.
struct HistoryCursor {
  const uint8_t (*history)[kInputChannelBytes];
  int start[kInputChannels];
  int current[kInputChannels];
  InputHistoryEntry copy[kInputChannels];
};

void OpenHistoryCursor(HistoryCursor& c, const uint8_t (*history)[kInputChannelBytes]) {
  c.history = history;
  for (int ch = 0; ch < kInputChannels; ++ch) {
    int newest = GetHistoryNewest(history[ch]);
    c.start[ch] = c.current[ch] = newest;
    c.copy[ch] = GetHistoryEntry(history[ch], newest);
  }
}

// Goes one frame back on each channel. A direction held for 3 frames is used up after three steps,
// and the channel then moves to the entry before it. A full round of the ring, or an entry with 0
// frames, means there is no older input, and the channel stands still from then on.
void StepHistoryCursor(HistoryCursor& c) {
  for (int ch = 0; ch < kInputChannels; ++ch) {
    InputHistoryEntry& e = c.copy[ch];
    if (e.frames == 0) continue;
    if (--e.frames != 0) continue;
    c.current[ch] = (c.current[ch] + kHistoryEntries - 1) % kHistoryEntries;
    if (c.current[ch] == c.start[ch]) {
      e = {0, 0};
    } else {
      e = GetHistoryEntry(c.history[ch], c.current[ch]);
    }
  }
}

bool IsDirectionSymbol(uint8_t s) {
  return s <= 9 || s == '-' || s == '|' || s == '>' || s == '<' || s == 'V' || s == '^';
}

// Some symbols stand for a set of directions: '>' accepts 3, 6 and 9. A digit is stored as its
// value 0 to 9 and matches that direction alone.
bool DirectionInSet(uint8_t symbol, uint8_t d) {
  switch (symbol) {
    case '-': return d == 4 || d == 6;
    case '|': return d == 2 || d == 8;
    case '>': return d == 3 || d == 6 || d == 9;
    case '<': return d == 1 || d == 4 || d == 7;
    case 'V': return d == 1 || d == 2 || d == 3;
    case '^': return d == 7 || d == 8 || d == 9;
    default: return symbol == d;
  }
}

// Reads the element ending at `pos` backwards; the position of the last symbol of
// the element to its left, kParseEnd at the start, kParseInvalid for a bad string.
int ParseCommandElement(const uint8_t* command, int pos, uint32_t* mask, uint8_t* direction) {
  *mask = 0;
  *direction = kNoDirection;
  // In "2+A" the walk starts at 'A', sees the '+' and goes on to the 2, so both have to hold on
  // one frame. In "2A" it stops after 'A' and returns the position of the 2 as the next element.
  for (;;) {
    if (pos < 0) return kParseInvalid;  // a "+" with nothing on its left
    uint8_t s = command[pos];
    if (IsDirectionSymbol(s)) {
      *direction = s;  // read right to left: the leftmost stays
    } else if (s >= 'A' && s <= 'F') {
      *mask |= 1u << (s - 'A');
    } else {
      return kParseInvalid;
    }
    if (pos >= 1 && command[pos - 1] == '+') {
      pos -= 2;
      continue;
    }
    return pos - 1 < 0 ? kParseEnd : pos - 1;
  }
}

// A button counts when the cursor stands in the first two frames of its press, where the
// counted-down frames are 1 or 2. A button held for 10 frames therefore fails until the cursor has
// gone back 8 steps. A direction just has to be in the set, however long it has been held.
bool MatchCommandElement(const HistoryCursor& c, uint8_t direction, uint32_t mask) {
  if (direction != kNoDirection && direction <= '|' && !DirectionInSet(direction, c.copy[0].value)) return false;
  for (int b = 0; b < 6; ++b) {
    if (!(mask & (1u << b))) continue;
    const InputHistoryEntry& e = c.copy[1 + b];
    if (e.value != 1 || (e.frames != 1 && e.frames != 2)) return false;
  }
  return true;
}

// Gives kCommandSymbols + 1 when no end mark is found, which MatchCommand rejects.
int CommandLength(const uint8_t* command) {
  int n = 0;
  while (n <= kCommandSymbols && command[n] != kCommandEnd) ++n;
  return n;
}

const FrameStatus& StatusOf(const BattleObject* o) { return CurrentStatus(o); }

PlayerSlot* SlotOf(BattleObject* o) { return o ? o->ownSlot : nullptr; }

// The fighter whose meter a move uses: in team battles its side's current member.
template <typename Object>
Object* MeterOwner(Object* o) {
  // Falls back to the fighter itself when the side's slot number is out of range or the slot is
  // not active, so the result is not null as long as the argument is not.
  if (!TeamRules()) return o;
  int32_t s = GetSideSlot(o->side, 0);
  if (s < 0 || s >= kFighterSlots || !PlayerSlots[s].active) return o;
  return &PlayerSlots[s].object;
}

// Zero means no limit. Below 100 the tens digit picks one of the fighter's own counters and the
// ones digit the limit: 23 allows the move while useCounters[2] is under 3. From 100 on the
// hundreds digit picks a shared counter: 205 needs GlobalUseCounters[2] under 5.
bool UseLimitHolds(const MoveEntry* m, const BattleObject* o) {
  if (m->useLimit == 0) return true;
  if (m->useLimit < 100) return o->useCounters[m->useLimit / 10] < m->useLimit % 10;
  int counter = m->useLimit / 100;
  return GlobalUseCounters[counter] < m->useLimit % 100;
}

bool PreFightBlocks(const MoveEntry* m) {
  return PreFightLock == 2 || (PreFightLock == 1 && !(m->flags & kMovePreFight));
}

// A pattern whose PSTS is not 1 counts as level 0, just like a missing one.
int PatternLevel(const BattleObject* o, int pattern) {
  if (!o->charaData || !o->charaData->data) return 0;
  const Kvt6Pattern* p = GetKvt6Pattern(o->charaData->data, pattern);
  return p && p->PSTS == 1 ? p->PLVL : 0;
}

bool SideHasSecondMember(const BattleObject* o) { return SideRecords[o->side & 1].hasSecondMember != 0; }

// ---- the command file ----

uint32_t FlagNumber(const char* token) {
  // strtoll saturates a huge number; its magnitude is taken unsigned.
  long long v = std::strtoll(token, nullptr, 10);
  // Negating as unsigned keeps the most negative value defined. The modulo keeps the last eight
  // decimal digits, one for each position of a flag number.
  unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  return static_cast<uint32_t>(m % 100000000ull);
}

// The end of a move line's fields: its line end or a comment.
bool AtFieldsEnd(const char* p) { return !*p || *p == '\r' || *p == '\n' || (p[0] == '/' && p[1] == '/'); }

// At the end of the fields the pointer stays where it is, so trailing fields that a line leaves
// out read as 0.
int FieldInt(const char*& p) {
  if (AtFieldsEnd(p)) return 0;
  int v = IniValueInt(p);
  p = NextToken(p);
  return v;
}

// The next line start past blank lines and comments; null at "END" or the end.
const char* NextMoveLine(const char* p) {
  p = SkipBlanksAndComments(p);
  if (!*p || std::strncmp(p, "END", 3) == 0) return nullptr;
  return p;
}

// Reads the fields in file order: number, command, two flag numbers, pattern, meter cost, partner
// mode, use limit, air limit. Numbers outside 0 to kMoveNumberLimit - 1 are skipped, and the first
// line of a number wins over later ones.
void ParseMoveLine(const char* p, CommandData* data) {
  int number = IniValueInt(p);
  if (number < 0 || number >= kMoveNumberLimit) return;
  if (static_cast<size_t>(number) < data->moves.size() && data->moves[number]) return;
  p = NextToken(p);
  auto m = std::make_unique<MoveEntry>();
  std::memset(m.get(), 0, sizeof *m);
  m->number = number;
  const char* commandEnd = p;
  while (!AtFieldsEnd(commandEnd) && *commandEnd != ' ' && *commandEnd != '\t') ++commandEnd;
  std::string command(p, commandEnd);
  // A command that is too long comes out empty, and MatchCommand refuses an empty command, so such
  // a move can still be started by number through TryMove but not by input.
  BuildCommandString(command.c_str(), m->command);
  if (commandEnd != p) p = NextToken(p);
  uint32_t first = 0, second = 0;
  if (!AtFieldsEnd(p)) {
    first = FlagNumber(p);
    p = NextToken(p);
  }
  if (!AtFieldsEnd(p)) {
    second = FlagNumber(p);
    p = NextToken(p);
  }
  // The eighth digit from the right is the cancel class, the seven below it are switches: 20000101
  // gives class 2 and flag bits 0 and 2, that is 0x05.
  m->cancelClass = static_cast<uint8_t>(first / 10000000);
  m->flags = DigitFlags(first % 10000000) & 0x7F;
  uint32_t d2 = DigitFlags(second % 10000000);
  // The digits of the second number set bits from 0x100 upward, so 10 sets 0x200. The digit at
  // position 5 stands for three flags at once, which CanUseMove has to tell apart from
  // kMoveNoCancel alone.
  for (int k = 0; k < 7; ++k) {
    if (!(d2 & (1u << k))) continue;
    m->flags |= k == 5 ? (kMoveClass2Cancel | kMoveForceSame | kMoveNoCancel) : (0x100u << k);
  }
  m->pattern = FieldInt(p);
  m->meterCost = FieldInt(p);
  m->partnerMode = static_cast<uint8_t>(FieldInt(p));
  m->useLimit = static_cast<uint8_t>(FieldInt(p));
  m->airLimit = static_cast<uint8_t>(FieldInt(p));
  if (data->moves.size() <= static_cast<size_t>(number)) data->moves.resize(number + 1);
  data->moves[number] = std::move(m);
}

int32_t KeyInt(IniFile& ini, const char* section, const char* key, int32_t fallback) {
  const char* v = ini.GetValue(section, key);
  return v ? IniValueInt(v) : fallback;
}

void ReadThrowParam(IniFile& ini, const char* key, ThrowParamRecord* out) {
  char text[kThrowTextChars + 1] = {};
  *out = {};
  if (ini.GetKeyString("ThrowParam", key, text, kThrowTextChars) <= 0) return;
  int a = 0, b = 0;
  std::sscanf(text, "%d,%d", &a, &b);
  out->first = static_cast<int16_t>(a);
  out->second = static_cast<int16_t>(b);
  // Presence hangs on the first value alone: "0,5" stores the 5 but leaves present at 0.
  out->present = a != 0 ? 1 : 0;
}

int32_t ShieldCounterValue(IniFile& ini, const char* key) {
  char text[kThrowTextChars + 1] = {};
  if (ini.GetKeyString("ShieldCounter", key, text, kThrowTextChars) <= 0) return 0;
  return IniValueInt(text);
}

void ReadSystemParameters(IniFile& ini, CommandData* d) {
  ReadThrowParam(ini, "Ground", &d->throwGround);
  ReadThrowParam(ini, "Air", &d->throwAir);
  d->ShieldCounterGround = ShieldCounterValue(ini, "Ground");
  d->ShieldCounterAir = ShieldCounterValue(ini, "Air");
  d->ShieldCounterCrouch = ShieldCounterValue(ini, "Crouch");
  const char* s = "Status";
  d->CancelDash_Ground = KeyInt(ini, s, "CancelDash_Ground", 0);
  d->CancelDash_Air = KeyInt(ini, s, "CancelDash_Air", 0);
  d->CancelSparkPat_Ground = KeyInt(ini, s, "CancelSparkPat_Ground", 0);
  d->CancelSparkPat_Air = KeyInt(ini, s, "CancelSparkPat_Air", 0);
  d->CancelHighJumpPat = KeyInt(ini, s, "CancelHighJumpPat", 0);
  d->AirJumpNum = static_cast<uint8_t>(KeyInt(ini, s, "AirJumpNum", 0));
  d->DestroyNum = static_cast<uint8_t>(KeyInt(ini, s, "DestroyNum", 0));
  // These two fallbacks equal the ones in GetCharaGravityAddY and GetCharaGravityMaxX, which
  // answer for a fighter without command data; change them together.
  d->CharaGravity_AddY = KeyInt(ini, s, "CharaGravity_AddY", 150);
  d->CharaGravity_MaxX = KeyInt(ini, s, "CharaGravity_MaxX", 1000);
  d->SPCritical = static_cast<uint8_t>(KeyInt(ini, s, "SPCritical", 0));
  d->TagHeart = static_cast<uint8_t>(KeyInt(ini, s, "TagHeart", 0));
  d->Flags = static_cast<uint8_t>(KeyInt(ini, s, "Flags", 0));
  d->KoRareVoice = static_cast<uint8_t>(KeyInt(ini, s, "KoRareVoice", 0));
  for (float& g : d->Guard) g = 1.0f;
  // The value is copied by its length, as it lies inside the larger INI text. sscanf leaves the
  // entries it finds no number for, so "0.5,0.8" sets the first two and keeps 1.0 in the others.
  if (const char* g = ini.GetValue(s, "Guard")) {
    char text[kThrowTextChars + 1] = {};
    std::snprintf(text, sizeof text, "%.*s", IniValueLength(g) < kThrowTextChars ? IniValueLength(g) : kThrowTextChars,
                  g);
    std::sscanf(text, "%f,%f,%f,%f", &d->Guard[0], &d->Guard[1], &d->Guard[2], &d->Guard[3]);
  }
  int num = KeyInt(ini, "ExComCheck", "Num", 0);
  if (num <= 0) return;
  if (num > kExComCheckLimit) num = kExComCheckLimit;
  d->exComChecks.resize(num);
  for (int j = 0; j < num; ++j) {
    ExComCheckEntry& e = d->exComChecks[j];
    int32_t* fields[] = {&e.CheckNum, &e.Type, &e.P0, &e.P1, &e.P2, &e.P3, &e.P4};
    const char* names[] = {"CheckNum", "Type", "P0", "P1", "P2", "P3", "P4"};
    for (int f = 0; f < 7; ++f) {
      char key[32];
      // Entry 2 is read from keys such as "002_Type"; the numbering starts at 000, and a missing
      // key reads as 0.
      std::snprintf(key, sizeof key, "%03d_%s", j, names[f]);
      *fields[f] = KeyInt(ini, "ExComCheck", key, 0);
    }
  }
}

}  // namespace

// ---- the command file ----

uint32_t DigitFlags(uint32_t value) {
  // A digit other than 0 sets its bit, counted from the right: 1020 gives bits 1 and 3, that is
  // 0x0A.
  uint32_t bits = 0;
  for (int k = 0; k < 8; ++k, value /= 10) {
    if (value % 10) bits |= 1u << k;
  }
  return bits;
}

int MaxMoveNumber(const char* text) {
  int best = 0;
  for (const char* p = NextMoveLine(text); p; p = NextMoveLine(SkipLine(p))) {
    int n = IniValueInt(p);
    if (n > best) best = n;
  }
  return best;
}

// Digits become the values 0 to 9, so a zero byte is a symbol and kCommandEnd marks the end
// instead. A text over the limit turns into the empty command and not into a cut one, which could
// match by accident. The buffer needs kCommandSymbols + 1 bytes.
void BuildCommandString(const char* text, uint8_t* buffer) {
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(kCommandSymbols)) n = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    buffer[i] = c >= '0' && c <= '9' ? static_cast<uint8_t>(c - '0') : static_cast<uint8_t>(c);
  }
  buffer[n] = kCommandEnd;
}

// Reads the same text twice: as move lines up to "END", then through an INI copy for the parameter
// sections. The caller owns the result and releases it with FreeCommandData.
CommandData* ParseCommandFile(const char* text) {
  auto* data = new (std::nothrow) CommandData();
  if (!data) return nullptr;
  int max = MaxMoveNumber(text);
  // Move numbers index the vector directly, so it is sized by the highest number found, up to the
  // limit; numbers without a line stay null.
  data->moves.resize(max < kMoveNumberLimit ? max + 1 : kMoveNumberLimit);
  for (const char* p = NextMoveLine(text); p; p = NextMoveLine(SkipLine(p))) ParseMoveLine(p, data);
  IniFile ini;
  std::string storage;
  AttachIniCopy(ini, storage, text);
  ReadSystemParameters(ini, data);
  return data;
}

// The slot's old data is freed after the new data has been parsed, so a failed load leaves the
// slot as it was. Pointers to old moves end here. With a null slot the file is parsed and dropped,
// which still returns 1.
int LoadCommandFile(const char* path, PlayerSlot* slot) {
  char* text = LoadTextFile(path);
  if (!text) return 0;
  CommandData* data = ParseCommandFile(text);
  HeapFreeCounted(text);
  if (!data) return 0;
  if (slot) {
    FreeCommandData(slot->commandData);
    slot->commandData = data;
  } else {
    FreeCommandData(data);
  }
  return 1;
}

void FreeCommandData(CommandData* data) { delete data; }

int32_t GetCharaGravityMaxX(const BattleObject* o) {
  return o && o->ownSlot && o->ownSlot->commandData ? o->ownSlot->commandData->CharaGravity_MaxX : 1000;
}

int32_t GetCharaGravityAddY(const BattleObject* o) {
  return o && o->ownSlot && o->ownSlot->commandData ? o->ownSlot->commandData->CharaGravity_AddY : 150;
}

// ---- input history ----

InputHistoryEntry GetHistoryEntry(const uint8_t* channel, int index) {
  size_t at = EntryOffset(index);
  InputHistoryEntry e;
  e.value = channel[at];
  std::memcpy(&e.frames, channel + at + 2, sizeof e.frames);
  return e;
}

int GetHistoryNewest(const uint8_t* channel) { return channel[0] & (kHistoryEntries - 1); }

// Channel 0 takes the direction, channel n the button bit n - 1. A changed value opens a new entry
// over the oldest one in the ring, an unchanged one adds a frame: direction 6 on three passes in a
// row is one entry with 3 frames.
void PushInputHistory(uint8_t (*history)[kInputChannelBytes], int direction, uint32_t buttons) {
  for (int ch = 0; ch < kInputChannels; ++ch) {
    uint8_t* channel = history[ch];
    uint8_t value = ch == 0 ? static_cast<uint8_t>(direction) : static_cast<uint8_t>((buttons >> (ch - 1)) & 1);
    int newest = GetHistoryNewest(channel);
    InputHistoryEntry e = GetHistoryEntry(channel, newest);
    if (e.value != value) {
      newest = (newest + 1) % kHistoryEntries;
      channel[0] = static_cast<uint8_t>(newest);
      e = {value, 0};
    }
    if (e.frames < kHistoryFramesMax) ++e.frames;
    SetHistoryEntry(channel, newest, e);
  }
}

// Raises the newest entry of each channel to at least kHistoryStaleFrames and keeps its value. The
// start of a held press then seems to lie further back, so matching needs more steps to reach the
// two frames that count.
void AgeInputHistory(uint8_t (*history)[kInputChannelBytes]) {
  for (int ch = 0; ch < kInputChannels; ++ch) {
    int newest = GetHistoryNewest(history[ch]);
    InputHistoryEntry e = GetHistoryEntry(history[ch], newest);
    if (e.frames < kHistoryStaleFrames) e.frames = kHistoryStaleFrames;
    SetHistoryEntry(history[ch], newest, e);
  }
}

// Flips the stored directions when a fighter off the air is due to face the other way. Clearing
// historyTurnPending is essential: this runs from several places, and as kMirror undoes itself a
// second flip would restore the old directions.
int MirrorInputHistory(PlayerSlot* slot) {
  BattleObject* o = &slot->object;
  if (StatusOf(o).ASSS == kStanceAirborne || o->facing == o->wantedFacing || o->historyTurnPending != 1) return 0;
  for (int i = 0; i < kHistoryEntries; ++i) {
    InputHistoryEntry e = GetHistoryEntry(slot->inputHistory[0], i);
    if (e.value < 10) e.value = kMirror[e.value];
    SetHistoryEntry(slot->inputHistory[0], i, e);
  }
  o->historyTurnPending = 0;
  return 1;
}

// Matches from the last element back to the first. The last one may lie up to two frames in the
// past, except that a command of one symbol must match right now. Each earlier element gets up to
// eight steps back from the frame where its right neighbour matched. "236A" thus looks for A, then
// 6, 3 and 2.
int MatchCommand(PlayerSlot* slot, const uint8_t* command) {
  if (!slot || !command || command[0] == kCommandEnd) return 0;
  int length = CommandLength(command);
  if (length > kCommandSymbols) return 0;
  HistoryCursor c;
  OpenHistoryCursor(c, slot->inputHistory);
  uint32_t mask;
  uint8_t direction;
  int next = ParseCommandElement(command, length - 1, &mask, &direction);
  if (next == kParseInvalid) return 0;
  bool matched = MatchCommandElement(c, direction, mask);
  if (!matched && length == 1) return 0;
  for (int step = 0; !matched && step < 2; ++step) {
    StepHistoryCursor(c);
    matched = MatchCommandElement(c, direction, mask);
  }
  if (!matched) return 0;
  while (next >= 0) {
    next = ParseCommandElement(command, next, &mask, &direction);
    if (next == kParseInvalid) return 0;
    // The test comes before the first step, so in "6A" the 6 may be held on the very frame of the
    // press.
    matched = MatchCommandElement(c, direction, mask);
    for (int step = 0; !matched && step < 8; ++step) {
      StepHistoryCursor(c);
      matched = MatchCommandElement(c, direction, mask);
    }
    if (!matched) return 0;
  }
  return 1;
}

int MatchMoveCommand(PlayerSlot* slot, const MoveEntry* move) {
  if (!slot || !move) return 0;
  MirrorInputHistory(slot);
  return MatchCommand(slot, move->command);
}

// Kinds 0 to 3 mean 8, 6, 2 and 4. Each command wants direction 0 shortly before the tap, so a
// direction that has been held for more than eight frames no longer matches. The shared buffer is
// overwritten on each call.
int MatchDirectionTap(int kind, PlayerSlot* slot) {
  static const char* const kTaps[] = {"08", "06", "02", "04"};
  if (!slot || kind < 0 || kind > 3) return 0;
  MirrorInputHistory(slot);
  BuildCommandString(kTaps[kind], g_commandBuffer);
  return MatchCommand(slot, g_commandBuffer);
}

// ---- the input pass ----

void ApplyDummyRecording(BattleObject* o, int slotNumber) {
  if (o->partner && !IsActiveMember(o)) return;
  // With kPracticeDummyControl set, fighters on HumanSide are left out of recording and playback;
  // without it both sides take part.
  bool armed = (PracticeFlags & kPracticeDummyControl) != 0;
  bool otherSide = (slotNumber % 2) != HumanSide;
  if (PracticeFlags & kPracticeRecording) {
    if (armed && !otherSide) return;
    DummySample s = {o->lastDirection, o->buttonState, o->buttonReleased};
    RecordDummySample(&s, slotNumber);
  } else if (PracticeFlags & kPracticePlayback) {
    if (armed && !otherSide) return;
    const DummySample* s = GetDummySample(DummyRecording.playPosition - 1, slotNumber);
    if (!s) return;
    o->lastDirection = s->direction;
    o->buttonState = s->buttonState;
    o->buttonReleased = s->buttonReleased;
  }
}

// Bit 4 of buttonState triggers the macro. The masks set the same buttons in the low bits and
// again 12 places up, where PushFighterInput picks them up for the history: 0x7007 is buttons 0 to
// 2 in both groups, 0x9009 buttons 0 and 3.
void ApplyMacroButton(BattleObject* o) {
  PlayerSlot* slot = o->ownSlot;
  if (!slot) return;
  if (o->buttonState & 0x10) {
    switch (o->lastDirection) {
      case 0:
        o->buttonState |= 0x7007;
        slot->macroState = 1;
        break;
      case 2:
        o->buttonState |= 0x3003;
        slot->macroState = 3;
        break;
      case 4:
      case 6:
        o->buttonState |= 0x9009;
        slot->macroState = 2;
        break;
      default:
        slot->macroState = 0;
        break;
    }
    return;
  }
  uint8_t stance = StatusOf(o).ASSS;
  // When bit 4 has gone but bit 16 is still set, the macro chosen with direction 0 keeps its upper
  // bits on while the fighter stands or crouches without a direction. In other cases macroState
  // falls back to 0 and the macro has to be triggered again.
  if ((o->buttonState & 0x10000) && slot->macroState == 1 && (stance == kStanceStanding || stance == kStanceCrouching) &&
      o->lastDirection == 0) {
    o->buttonState |= 0x7000;
    return;
  }
  slot->macroState = 0;
}

void PushFighterInput(PlayerSlot* slot) {
  BattleObject* o = &slot->object;
  uint8_t d = o->lastDirection;
  if (o->facing != o->wantedFacing && StatusOf(o).ASSS != kStanceAirborne && d < 10) d = kMirror[d];
  // The shift takes the upper button group, so 0x7000 arrives as buttons 0 to 2.
  PushInputHistory(slot->inputHistory, d, (o->buttonState >> 12) & 0xFFF);
  MirrorInputHistory(slot);
}

void ReadFighterInputs() {
  if (Paused) return;
  bool swap = (PracticeFlags & kPracticeDummyControl) && (PracticeFlags & kPracticeRecording);
  for (PlayerSlot* slot : FighterDrawOrder) {
    if (!slot || !slot->active) continue;
    BattleObject* o = &slot->object;
    int slotNumber = static_cast<int>(slot - PlayerSlots);
    // Under team rules each slot reads its own input record. Otherwise the side picks it, and
    // while a dummy is being recorded the two are exchanged: side 0 reads record 1 and side 1
    // reads record 0.
    int record = TeamRules() ? slotNumber : (swap ? 1 - (o->side & 1) : (o->side & 1));
    bool inverted = o->statusTimers[1] != 0;
    // During set-up no new input is fetched, but the values already held still go into the display
    // direction and the history below.
    if (BattlePhase != kPhaseSetUp) {
      if (o->controller == 0) {
        GetInputDirection(&o->lastDirection, record, &o->buttonState, &o->buttonReleased, o->facing, inverted ? 1 : 0);
        if (GameMode == GameMode::Practice && record != HumanSide && o->lastDirection == 0)
          GetStickInputDirection(HumanSide, &o->lastDirection, o->facing, inverted ? 1 : 0);
        // This order matters: recording stores the input before macro bits are added, and playback
        // puts it back before ApplyMacroButton, which then expands the macro anew.
        ApplyDummyRecording(o, slotNumber);
        ApplyMacroButton(o);
      } else {
        CpuInputStep(o);
      }
    }
    // The direction tables have ten entries, so larger values are shown as 0.
    uint8_t d = o->lastDirection < 10 ? o->lastDirection : 0;
    if (o->facing) {
      o->displayDirection = kMirror[d];
    } else {
      o->displayDirection = inverted ? kPointInvert[d] : d;
    }
    PushFighterInput(slot);
    if (Freeze == 0 && CanObjectAct(o)) TryThrowEscape(o);
  }
}

// ---- moves ----

int IsFreshFreeStart(const BattleObject* o) {
  // True on the first frame of a pattern with PSTS 1 when the slot's prevFreeState was set.
  // CanUseMove uses it to let kMoveFreshFree moves start although ASMV is 0.
  return o->currentPattern && o->currentPattern->PSTS == 1 && o->patternTime == 0 && o->ownSlot &&
                 o->ownSlot->prevFreeState != 0
             ? 1
             : 0;
}

int GetCancelClassValue(int cancelClass, const BattleObject* o) {
  const FrameStatus& s = StatusOf(o);
  if (cancelClass == 0) return o->cancelOverride == 2 ? 2 : s.ASCN;
  if (cancelClass == 1 || cancelClass == 2) return o->cancelOverride ? 2 : s.ASCS;
  return 0;
}

// Returns 0 for no cancel, 1 when the free state, the guard stance or the frame's own value
// permits it, 2 when just bit 0 of ASF1 opens it for class 2, and 3 when cancelOverride decides.
int CheckCancel(BattleObject* o, int cancelClass) {
  const FrameStatus& s = StatusOf(o);
  if (s.ASMV == 1 || IsInGuardStance(o)) return 1;
  uint16_t result = o->attackResult;
  // Class 255 asks as class 0 without an attack result, so frame values 1 and 3 fail and value 2
  // still passes.
  if (cancelClass == 255) {
    cancelClass = 0;
    result = 0;
  }
  int value = 0;
  if (cancelClass == 0) {
    if (o->cancelOverride == 2) return 3;
    value = s.ASCN;
  } else if (cancelClass == 1 || cancelClass == 2) {
    if (o->cancelOverride) return 3;
    value = s.ASCS;
  }
  // Frame value 1 needs some attack result, value 2 needs none, and value 3 needs bit 1 of the
  // result.
  if (value == 1 && result != 0) return 1;
  if (value == 2) return 1;
  if (value == 3 && (result & 2)) return 1;
  return cancelClass == 2 && (s.ASF1 & 1) ? 2 : 0;
}

// Equal levels count as a step down: from 2 to 3 gives 1, from 2 to 2 gives -1. The answer 0 is
// kept for the case that neither pattern has a level.
int CompareLevels(const BattleObject* o, int pattern) {
  int current = o->currentPattern && o->currentPattern->PSTS == 1 ? o->currentPattern->PLVL : 0;
  int target = PatternLevel(o, pattern);
  if (current == 0 && target == 0) return 0;
  return current < target ? 1 : -1;
}

// Without levels on both sides the move passes. When the type's ReverseBeat is 0 the level has to
// rise; otherwise the order is free, but a move that IsMoveUsed reports is refused.
int CheckLevelCancel(const MoveEntry* m, BattleObject* o) {
  int r = CompareLevels(o, m->pattern);
  if (r == 0) return 1;
  if (GetTypeRow(o->type).ReverseBeat == 0) return r == 1 ? 1 : 0;
  return IsMoveUsed(m->number, o) ? 0 : 1;
}

BattleObject* GetMeterHolder(BattleObject* object) { return MeterOwner(object); }

int IsInBreak(const BattleObject* object) {
  const BattleObject* o = MeterOwner(object);
  return o->breakTimer != 0 && o->breakSuspended == 0 ? 1 : 0;
}

// The order of the tests matters: a cost of 0 passes even during a break. Heat, Max and BloodHeat
// pass without a look at the meter, because BookMeterCost charges them a share of circuitMax and
// not the move's cost.
int HasMeterFor(BattleObject* object, int cost) {
  BattleObject* o = MeterOwner(object);
  if (o->circuitMode == CircuitMode::Disabled || cost == 0) return 1;
  if (o->circuitMode == kCircuitModeSmall) return 0;
  if (IsInBreak(object)) return 0;
  if (o->circuitMode != CircuitMode::Normal) return 1;
  return o->circuitMeter >= cost ? 1 : 0;
}

// Stores the cost as pending and leaves circuitMeter alone. With a circuitMax of 10000, Heat and
// Max book 4000, and BloodHeat books about 1900 or 4000 depending on statusTimers[0]. A cost of
// 65535 is stored as it is in each mode.
void BookMeterCost(int cost, BattleObject* object) {
  BattleObject* o = MeterOwner(object);
  if (o->circuitMode == CircuitMode::Normal || cost == 65535) {
    o->pendingMeterCost = cost;
  } else {
    float factor = 0.0f;
    if (o->circuitMode == CircuitMode::BloodHeat) {
      factor = o->statusTimers[0] == 10001 ? 0.4f : 0.19f;
    } else if (o->circuitMode == CircuitMode::Heat || o->circuitMode == CircuitMode::Max) {
      factor = 0.4f;
    }
    o->pendingMeterCost = static_cast<int32_t>(static_cast<float>(o->circuitMax) * factor);
  }
  o->pendingMeterMode = o->circuitMode;
}

// Returns 0 for a refusal, 2 when the fighter is free to act and 1 when the move interrupts
// something. Mode 1 skips the cancel rules but keeps the tests of stance, limits and meter.
// outFlags tells which route a busy fighter took and is written on success alone.
int CanUseMove(const MoveEntry* m, BattleObject* o, int mode, int* outFlags) {
  int flags = 0;
  const FrameStatus& s = StatusOf(o);
  if (PreFightBlocks(m)) return 0;
  if (!UseLimitHolds(m, o)) return 0;
  int free = s.ASMV;
  if (free == 0) {
    if ((m->flags & kMoveFreshFree) && IsFreshFreeStart(o)) {
      free = 1;
    } else if (mode != 1) {
      if (IsInGuardStance(o)) {
        flags |= kUseFromGuardStance;
      } else if ((s.ASF1 & 4) && m->cancelClass == 0) {
        return 0;
      } else if (o->guarding && o->stunCount < 12) {
        // Guarding with a stunCount under 12 takes the guard cancel route; from 12 on the normal
        // cancel rules below apply.
        flags |= kUseGuardCancel;
        if (!(m->flags & kMoveGuardCancel) || (m->flags & kMoveNoCancel)) return 0;
      } else {
        // Tested before kMoveNoCancel because the command file sets both flags with one digit.
        // Such a move needs cancel value 2, so a value of 1 together with a hit is not enough;
        // kMoveNoCancel without kMoveClass2Cancel refuses outright.
        if (m->flags & kMoveClass2Cancel) {
          if (GetCancelClassValue(m->cancelClass, o) != 2) return 0;
        } else if (m->flags & kMoveNoCancel) {
          return 0;
        }
        int c = CheckCancel(o, m->cancelClass);
        if (c == 0) return 0;
        if (c == 2) flags |= kUseClass2Cancel;
        if (o->attackResult & 4) flags |= kUseClashFollowUp;
      }
    }
  }
  if (m->airLimit) {
    if (o->airActionCount >= m->airLimit) return 0;
    // From the air, a move with an air limit also needs y below -8192 and airFrames of at least 0:
    // y -8000 is refused, -9000 can pass.
    if (s.ASSS == kStanceAirborne && (o->y >= -8192 || o->airFrames < 0)) return 0;
  }
  // kUseGuardCancel is set in the busy branch alone, so these moves are refused to a free fighter
  // too.
  if ((m->flags & kMoveGuardCancelOnly) && !(flags & kUseGuardCancel)) return 0;
  if (s.ASSS == kStanceStanding && !(m->flags & kMoveStanding)) return 0;
  if (s.ASSS == kStanceAirborne && !(m->flags & kMoveAir)) return 0;
  if (s.ASSS == kStanceCrouching && !(m->flags & kMoveCrouching)) return 0;
  if (!HasMeterFor(o, m->meterCost)) return 0;
  if (outFlags) *outFlags = flags;
  return 1 + free;
}

// P0 is divided by 64, so 640 gives half 10. When facing is set, P2 values 1 and 2 trade places
// before the range is chosen. Just x1 and x2 are filled in; the rest of the box stays zero.
FrameBox ExComRangeBox(int32_t p0, int32_t p2, int facing) {
  int32_t half = p0 >> 6;
  if (facing) p2 = p2 == 1 ? 2 : p2 == 2 ? 1 : p2;
  int32_t x1 = p2 == 1 ? 0 : -half;
  int32_t x2 = p2 == 1 || p2 == 2 ? half : 2 * half;
  FrameBox box = {};
  box.x1 = static_cast<int16_t>(x1);
  box.x2 = static_cast<int16_t>(x2);
  return box;
}

// The shared width must be above 0, but a shared height of 0 is enough, since the range box has no
// height of its own.
bool ExComRectsOverlap(const HitRect& a, const HitRect& b) {
  int32_t w = (a.x1 < b.x1 ? a.x1 : b.x1) - (a.x0 > b.x0 ? a.x0 : b.x0);
  int32_t h = (a.y1 < b.y1 ? a.y1 : b.y1) - (a.y0 > b.y0 ? a.y0 : b.y0);
  return w > 0 && h >= 0;
}

// Passes when a box of an effect object that has this fighter as its rootOwner meets the fighter's
// own boxes (Type 0) or a range around the fighter (Type 1). Other types fail, as does a frame
// without the boxes asked for.
int CheckExComEntry(PlayerSlot* slot, const ExComCheckEntry* e) {
  BattleObject* o = &slot->object;
  if (e->Type != 0 && e->Type != 1) return 0;
  if (e->Type == 0 && (e->P1 < 1 || (e->P0 != 0 && e->P0 != 1))) return 0;
  // The fighter's rectangles.
  HitRect own[8];
  int ownCount = 0;
  const Kvt6Frame& f = CurrentFrameOf(o);
  if (e->Type == 0) {
    // P0 0 picks box slot 0, P0 1 the slots 1 to 8, which is as many as own can hold.
    int first = e->P0 == 0 ? 0 : 1, last = e->P0 == 0 ? 0 : 8;
    for (int b = first; b <= last; ++b) {
      if (b < f.HRNM_slotCount && f.HRNM_slots && f.HRNM_slots[b]) own[ownCount++] = BoxToScreenRect(*f.HRNM_slots[b], o);
    }
  } else {
    FrameBox box = ExComRangeBox(e->P0, e->P2, o->facing);
    own[ownCount++] = BoxToScreenRect(box, o);
  }
  if (ownCount == 0) return 0;
  // A P1 of 1 means box slot 9 of the effect object. Type 1 entries come here with P1 unchecked,
  // hence the test for a negative slot in the loop.
  int effectSlot = e->P1 + 8;
  for (EffectObjectSlot& es : EffectObjects) {
    if (!es.inUse) continue;
    BattleObject* eo = &es.object;
    if (eo->kind < kObjectChildFirst || eo->rootOwner != o) continue;
    const Kvt6Frame& ef = CurrentFrameOf(eo);
    if (effectSlot < 0 || effectSlot >= ef.HRNM_slotCount || !ef.HRNM_slots || !ef.HRNM_slots[effectSlot]) continue;
    HitRect r = BoxToScreenRect(*ef.HRNM_slots[effectSlot], eo);
    for (int i = 0; i < ownCount; ++i) {
      if (ExComRectsOverlap(r, own[i])) return 1;
    }
  }
  return 0;
}

// Entries for the same move are joined by "and": one that fails blocks the move. A move without
// entries passes.
int CheckMoveExComs(PlayerSlot* slot, int number) {
  const CommandData* d = slot->commandData;
  if (!d) return 1;
  for (const ExComCheckEntry& e : d->exComChecks) {
    if (e.CheckNum == number && !CheckExComEntry(slot, &e)) return 0;
  }
  return 1;
}

// Screens a move before its command is matched. The off flag, the ExCom entries and partner mode 2
// are tested here and not in TryMove, so a caller that goes straight to TryMove has to ask here
// first if they should count.
int IsMoveAvailable(PlayerSlot* slot, int number) {
  const CommandData* d = slot ? slot->commandData : nullptr;
  if (!d || number < 0 || static_cast<size_t>(number) >= d->moves.size() || !d->moves[number]) return 0;
  const MoveEntry* m = d->moves[number].get();
  if (!CheckMoveExComs(slot, number)) return 0;
  if (m->flags & kMoveOff) return 0;
  const BattleObject* o = &slot->object;
  // Partner mode 1 needs a second member on the side and mode 2 needs the lack of one. Under tag
  // or team rules mode 1 is refused and mode 2 passes.
  if (TagRules() || TeamRules()) {
    if (m->partnerMode == 1) return 0;
  } else {
    if (m->partnerMode == 1 && !SideHasSecondMember(o)) return 0;
    if (m->partnerMode == 2 && SideHasSecondMember(o)) return 0;
  }
  if (PreFightBlocks(m)) return 0;
  return UseLimitHolds(m, o) ? 1 : 0;
}

int TryMove(PlayerSlot* slot, int number) {
  const CommandData* d = slot ? slot->commandData : nullptr;
  if (!d || number < 0 || static_cast<size_t>(number) >= d->moves.size() || !d->moves[number]) return 0;
  const MoveEntry* m = d->moves[number].get();
  BattleObject* o = &slot->object;
  // Mode 1 needs a partner who is free as well, and the use limit must hold for the partner's
  // counters in addition to the fighter's, which CanUseMove tests.
  if (m->partnerMode == 1) {
    BattleObject* p = o->partner;
    if (!p || StatusOf(p).ASMV != 1) return 0;
    if (m->useLimit && !UseLimitHolds(m, p)) return 0;
  }
  int outFlags = 0;
  int r = CanUseMove(m, o, 0, &outFlags);
  if (r == 0) return 0;
  // A result of 2 means the fighter was free, where pattern levels do not matter; they bind class
  // 0 moves that interrupt another one.
  if (r != 2 && m->cancelClass == 0) {
    if (o->invulnTimer2) o->invulnTimer2 = 1;
    if (!CheckLevelCancel(m, o)) return 0;
  }
  // Move 20 asks with 4980, or with 5980 as a class 2 cancel, so lower numbers get the higher
  // priority value.
  int priority = (5 + ((outFlags & kUseClass2Cancel) ? 1 : 0)) * 1000 - number;
  // Meter, chain move and marks follow after the request has been accepted, so a refused pattern
  // costs no meter.
  if (!RequestPattern(o, m->pattern, priority, (m->flags & kMoveForceSame) ? 1 : 0)) return 0;
  if (m->meterCost) BookMeterCost(m->meterCost, o);
  SetPendingChainMove(o, number);
  o->reactionTimer = 0;
  o->superCancelMark = (outFlags & kUseClass2Cancel) ? 1 : 0;
  o->resetInputOnPattern = (m->flags & kMoveResetInput) ? 1 : 0;
  if (outFlags & kUseClass2Cancel) o->guardHoldTimer = 0;
  if (outFlags & kUseClashFollowUp) o->freezeOnStart = 1;
  if (outFlags & kUseGuardCancel) {
    SystemStateRecord rec = {4, 0, {0, 0, 0, 0, 0}};
    PostSystemState(&rec, o);
  }
  return 1;
}

int FindAndStartMove(PlayerSlot* slot) {
  const CommandData* d = slot ? slot->commandData : nullptr;
  if (!d) return -1;
  // Lower numbers are tried first. A move that matches but is refused by TryMove does not end the
  // search, so a later move with the same command gets its turn.
  for (size_t n = 0; n < d->moves.size(); ++n) {
    int number = static_cast<int>(n);
    if (!IsMoveAvailable(slot, number)) continue;
    const MoveEntry* m = d->moves[n].get();
    if (!m) continue;
    if (MatchMoveCommand(slot, m) && TryMove(slot, number)) return number;
  }
  return -1;
}

// ---- defence values ----

void ReduceDamageScale(BattleObject* o, float fraction) {
  PlayerSlot* slot = SlotOf(o);
  if (!slot) return;
  // The cut is a share of the present scale: 1.0 with fraction 0.25 gives 0.75, and the same again
  // 0.5625. The result stays between 0.05 and 1.0, and each call restarts the hold that delays
  // recovery by 14 ticks.
  float t = fraction * slot->damageScale;
  float scale = slot->damageScale - t;
  if (scale < kDamageScaleFloor) scale = kDamageScaleFloor;
  if (scale > 1.0f) scale = 1.0f;
  slot->damageScale = scale;
  slot->damageScaleHold = kDamageScaleHold;
}

void TickDamageScale(BattleObject* o) {
  PlayerSlot* slot = SlotOf(o);
  // Hit stop freezes the hold as well as the recovery.
  if (!slot || o->hitStop) return;
  if (slot->damageScaleHold) {
    --slot->damageScaleHold;
    return;
  }
  if (slot->damageScale == 1.0f) return;
  // Recovery adds about 1/60 per tick, so 0.75 is back at full after about 15. Clamping a sum
  // above 1.0 makes the scale land on exactly 1.0f, which the equality test above relies on.
  double sum = static_cast<double>(slot->damageScale) + static_cast<double>(kDamageScaleStep);
  slot->damageScale = sum > 1.0 ? 1.0f : static_cast<float>(sum);
}

// State 0 waits for a press, state 2 is the open window and state 1 the pause after it. A press
// opens the window with the timer at 5; if it runs out without a braceHit, state 1 follows with
// the timer at 6 and leads back to 0.
void TickBraceState(PlayerSlot* slot, int pressed) {
  if (!slot) return;
  if (slot->braceTimer > 0) --slot->braceTimer;
  if (GameMode == GameMode::Practice) {
    // Setting 1 renews the timer on each tick, so the window does not run out; if the fighter has
    // dropped to another state, the next tick puts state 2 back. Setting 2 draws anew on each tick
    // between the open window and the pause.
    if (TrainingSettings.brace == 1) {
      if (slot->braceState != 2) {
        slot->braceState = 2;
        pressed = 1;
      }
      slot->braceTimer = 4;
    } else if (TrainingSettings.brace == 2) {
      if (NextRandom() & 1) {
        slot->braceState = 2;
        slot->braceTimer = 4;
        pressed = 1;
      } else {
        slot->braceState = 1;
        slot->braceTimer = 6;
        pressed = 0;
      }
    }
  }
  switch (slot->braceState) {
    case 0:
      if (pressed) {
        slot->braceState = 2;
        slot->braceTimer = 5;
      }
      break;
    case 1:
      // Restarting the timer comes before the expiry test, so pressing again and again prolongs
      // the pause.
      if (pressed) slot->braceTimer = 6;
      if (slot->braceTimer <= 0) slot->braceState = slot->braceTimer = slot->braceHit = 0;
      break;
    case 2:
      // A hit noted since the last tick keeps the window open with the timer at 4 if pressed is
      // set on this tick, and otherwise closes it straight to state 0 without the pause.
      if (slot->braceHit) {
        if (pressed) {
          slot->braceTimer = 4;
        } else {
          slot->braceState = slot->braceTimer = slot->braceHit = 0;
        }
      } else if (slot->braceTimer <= 0) {
        slot->braceState = 1;
        slot->braceTimer = 6;
      }
      break;
    default:
      break;
  }
  // A hit is seen by one tick, whatever state it met.
  slot->braceHit = 0;
}

// ---- the screens' questions ----

namespace {
// Bit b of the mask stands for button b, and one pressed button is enough. Pad numbers outside 0
// to 3 give false.
bool ButtonsPressed(int pad, uint32_t mask) {
  if (pad < 0 || pad > 3) return false;
  for (int b = 0; b < 6; ++b) {
    if ((mask & (1u << b)) && (InputRecords[pad].buttons[b] & kInputPressed)) return true;
  }
  return false;
}
}  // namespace

int IsStartPressed() {
  // Versus play listens to both pads, the other modes to the pad of HumanSide.
  if (GameMode == GameMode::VsPlayer)
    return (InputRecords[0].start & kInputPressed) || (InputRecords[1].start & kInputPressed) ? 1 : 0;
  return HumanSide < 4 && (InputRecords[HumanSide].start & kInputPressed) ? 1 : 0;
}

int IsAnyButtonPressed() {
  if (GameMode == GameMode::VsPlayer) return ButtonsPressed(0, 0x3F) || ButtonsPressed(1, 0x3F) ? 1 : 0;
  return ButtonsPressed(HumanSide, 0x3F) ? 1 : 0;
}

int IsPadButtonPressed(int pad, uint32_t mask) { return ButtonsPressed(pad, mask) ? 1 : 0; }

// The fallback 1.0 is also what ReadSystemParameters gives to an absent Guard value, so a missing
// file and a missing key act alike.
float GetCommandGuard(const PlayerSlot* slot, int index) {
  if (!slot || !slot->commandData || index < 0 || index > 3) return 1.0f;
  return slot->commandData->Guard[index];
}

int32_t GetCommandSPCritical(const PlayerSlot* slot) {
  return slot && slot->commandData ? slot->commandData->SPCritical : 0;
}

int32_t GetCommandKoRareVoice(const PlayerSlot* slot) {
  return slot && slot->commandData ? slot->commandData->KoRareVoice : 0;
}
