/*
 * Carries values between the editor's records and the controls of the main and attack dialogs.
 * Binding tables describe plain fields once, and ShowFields and StoreFields walk the same table in
 * opposite directions; flag words, vectors, conditions, boxes and effect text have their own code
 * on both sides. The store's current pattern and frame select the record, so edits have to be
 * stored before either changes. AttackDialog follows that order when it steps through frames, and
 * then refreshes the main dialog from the same store.
 */
#include "editor/FrameFields.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "editor/ControlIds.h"
#include "editor/EditorTexts.h"
#include "editor/EditorUi.h"
#include "editor/FileUtil.h"

namespace editor {
namespace {

using namespace main101;

// Name fields have a fixed size and may be filled to the last byte without a NUL, so the length is
// bounded by the field.
std::string BoundedName(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

// Clears the list first, so filling it again does not double the entries. The order of the array
// matters: the index of an entry is the value that gets stored.
template <size_t N>
void FillList(DialogControls& d, int id, const char* const (&entries)[N]) {
  d.ClearEntries(id);
  for (const char* e : entries) d.AddEntry(id, e);
}

// These four wrappers fix the last argument of the dialog calls, which tells whether the number is
// shown and read with a sign.
void SetSigned(DialogControls& d, int id, int32_t v) { SetDialogInt(d, id, v, true); }
void SetUnsigned(DialogControls& d, int id, uint32_t v) {
  SetDialogInt(d, id, static_cast<int32_t>(v), false);
}
int32_t GetSigned(const DialogControls& d, int id) { return GetDialogInt(d, id, true); }
uint32_t GetUnsigned(const DialogControls& d, int id) {
  return static_cast<uint32_t>(GetDialogInt(d, id, false));
}

// Pattern 5 named "Jump" gives "005 : Jump", with the star text after it when `star` is set.
std::string PatternEntry(const CharacterStore& store, int pattern, bool star) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", pattern);
  std::string entry = std::string(number) + " : " +
                      BoundedName(store.patternNames[pattern], kPatternNameSize);
  if (star) entry += std::string(" ") + kPatternStar;
  return entry;
}

Kvt4Box& SelectedBoxOf(CharacterStore& s, int pattern, int frame) {
  // The remainder keeps the index inside the valid slots whatever number the selection holds.
  return s.patterns[pattern].boxes[frame][s.selectedBox % (kFirstSpecialBoxSlot + kSpecialBoxCount)];
}

Kvt4Box& SelectedAttackBoxOf(CharacterStore& s, int pattern, int frame) {
  // The attack box selection counts from 0 within its own group, so the group's first slot is
  // added.
  return s.patterns[pattern].boxes[frame][kFirstAttackBoxSlot + s.selectedAttackBox % kAttackBoxCount];
}

void ShowCorners(DialogControls& d, const int (&ids)[4], const Kvt4Box& b) {
  SetSigned(d, ids[0], b.x1);
  SetSigned(d, ids[1], b.y1);
  SetSigned(d, ids[2], b.x2);
  SetSigned(d, ids[3], b.y2);
}

void StoreCorners(const DialogControls& d, const int (&ids)[4], Kvt4Box& b) {
  // The corners are 16-bit, so a typed value outside that range keeps only its low 16 bits: 40000
  // is stored as -25536.
  b.x1 = static_cast<int16_t>(GetSigned(d, ids[0]));
  b.y1 = static_cast<int16_t>(GetSigned(d, ids[1]));
  b.x2 = static_cast<int16_t>(GetSigned(d, ids[2]));
  b.y2 = static_cast<int16_t>(GetSigned(d, ids[3]));
}

// The dialog's text conversion of a number: leading white space (line ends
// included) skipped, an optional sign, digits up to the first other character;
// 0 when no digit follows. Values beyond 32 bits saturate.
int32_t TextToInt(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops adding digits once the value is past 2147483648. It then already lies beyond either
    // limit, and a long run of digits cannot overflow the 64-bit number.
    if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    ++p;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// One control bound to one field of a record: its byte offset and width, and
// how the control shows it. Showing and storing walk the same tables.
enum class Bind : uint8_t { kSigned, kUnsigned, kCheck, kList };
struct FieldBinding {
  int id;
  uint16_t offset;
  uint8_t size;  // 1, 2 or 4 bytes
  Bind kind;
};

int64_t ReadField(const uint8_t* record, const FieldBinding& b) {
  // Starts at 0 so that the upper bytes are clear when a field of one or two bytes is copied into
  // the low end.
  uint32_t u = 0;
  std::memcpy(&u, record + b.offset, b.size);  // little-endian records
  if (b.kind == Bind::kSigned && b.size < 4) {
    // Extends the sign by flipping the sign bit and subtracting its weight. For the two bytes
    // 0xFFFE: 0xFFFE ^ 0x8000 is 32766, and 32766 - 32768 gives -2.
    int64_t sign = int64_t{1} << (8 * b.size - 1);
    return static_cast<int64_t>(u ^ static_cast<uint32_t>(sign)) - sign;
  }
  // Four signed bytes need only the cast. Checks and lists are read without a sign, so a one-byte
  // list field holding 0xFF reads as 255, not -1.
  return b.kind == Bind::kSigned ? static_cast<int32_t>(u) : static_cast<int64_t>(u);
}

void WriteField(uint8_t* record, const FieldBinding& b, int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  std::memcpy(record + b.offset, &u, b.size);  // the low bytes: the field's width
}

template <size_t N>
void ShowFields(DialogControls& d, const void* record, const FieldBinding (&table)[N]) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  for (const FieldBinding& b : table) {
    int64_t v = ReadField(bytes, b);
    switch (b.kind) {
      case Bind::kSigned:
        SetSigned(d, b.id, static_cast<int32_t>(v));
        break;
      case Bind::kUnsigned:
        SetUnsigned(d, b.id, static_cast<uint32_t>(v));
        break;
      case Bind::kCheck:
        d.SetChecked(b.id, v != 0);
        break;
      case Bind::kList:
        d.SetSelection(b.id, static_cast<int>(v));
        break;
    }
  }
}

// Writes only the bytes named in the table; the rest of the record stays. A check stores exactly 0
// or 1, so another non-zero value becomes 1 after a show and a store.
template <size_t N>
void StoreFields(const DialogControls& d, void* record, const FieldBinding (&table)[N]) {
  auto* bytes = static_cast<uint8_t*>(record);
  for (const FieldBinding& b : table) {
    int32_t v = 0;
    switch (b.kind) {
      case Bind::kSigned:
        v = GetSigned(d, b.id);
        break;
      case Bind::kUnsigned:
        v = static_cast<int32_t>(GetUnsigned(d, b.id));
        break;
      case Bind::kCheck:
        v = d.Checked(b.id) ? 1 : 0;
        break;
      case Bind::kList:
        v = d.Selection(b.id);  // -1 (nothing chosen) fills the field's width
        break;
    }
    WriteField(bytes, b, v);
  }
}

// Takes offset and width from the record type itself, so a moved or resized member needs no change
// in the tables. A width other than 1, 2 or 4 bytes does not fit ReadField.
#define FIELD(id, Record, member, kind) \
  FieldBinding { id, offsetof(Record, member), sizeof(Record::member), Bind::kind }

// The frame's cell number has no entry here, so storing the dialog leaves it as it is.
const FieldBinding kAnimFields[] = {
    FIELD(kOffsetX, Kvt4Anim, offsetX, kSigned),
    FIELD(kOffsetY, Kvt4Anim, offsetY, kSigned),
    FIELD(kWait, Kvt4Anim, wait, kUnsigned),
    FIELD(kInterpolate, Kvt4Anim, interpolate, kCheck),
    FIELD(kAnimeFlagList, Kvt4Anim, animeFlag, kList),
    FIELD(kTransformList, Kvt4Anim, transform, kList),
    FIELD(kRotation, Kvt4Anim, rotation, kSigned),
    FIELD(kJump, Kvt4Anim, jumpFrame, kUnsigned),
    FIELD(kLandingJump, Kvt4Anim, landingJumpFrame, kUnsigned),
    FIELD(kLoopEndJump, Kvt4Anim, loopEndJumpFrame, kUnsigned),
    FIELD(kLoopCount, Kvt4Anim, loopCount, kUnsigned),
    FIELD(kBlendList, Kvt4Anim, blend, kList),
    FIELD(kBlendDepth, Kvt4Anim, blendDepth, kUnsigned),
    FIELD(kPriorityList, Kvt4Anim, priority, kList),
    FIELD(kZoomX, Kvt4Anim, zoomX, kUnsigned),
    FIELD(kZoomY, Kvt4Anim, zoomY, kUnsigned),
};

// The status record's fields other than its flag words.
const FieldBinding kStatusFields[] = {
    FIELD(kVelX, Kvt4Status, velX, kSigned),
    FIELD(kAccelX, Kvt4Status, accelX, kSigned),
    FIELD(kVelY, Kvt4Status, velY, kSigned),
    FIELD(kAccelY, Kvt4Status, accelY, kSigned),
    FIELD(kMaxVelX, Kvt4Status, maxVelX, kSigned),
    FIELD(kAttackAppear, Kvt4Status, attackAppear, kUnsigned),
    FIELD(kCanAct, Kvt4Status, canAct, kCheck),
    FIELD(kSetX, Kvt4Status, setVelX, kCheck),
    FIELD(kClearX, Kvt4Status, clearVelX, kCheck),
    FIELD(kSetY, Kvt4Status, setVelY, kCheck),
    FIELD(kClearY, Kvt4Status, clearVelY, kCheck),
    FIELD(kStanceList, Kvt4Status, stance, kList),
    FIELD(kNormalCancelList, Kvt4Status, normalCancel, kList),
    FIELD(kSpecialCancelList, Kvt4Status, specialCancel, kList),
};

// The attack record's fields other than its flag and vector words.
const FieldBinding kAttackFields[] = {
    FIELD(attack114::kPower, Kvt4Attack, power, kSigned),
    FIELD(attack114::kGaugeGain, Kvt4Attack, gaugeGain, kSigned),
    FIELD(attack114::kGuardReduction, Kvt4Attack, guardReduction, kSigned),
    FIELD(attack114::kStun, Kvt4Attack, stun, kSigned),
    FIELD(attack114::kSound, Kvt4Attack, sound, kUnsigned),
    FIELD(attack114::kStopTime, Kvt4Attack, stopTime, kUnsigned),
    FIELD(attack114::kBreakTime, Kvt4Attack, breakTime, kUnsigned),
    FIELD(attack114::kRecoveryLock, Kvt4Attack, recoveryLockTime, kUnsigned),
    FIELD(attack114::kCorrectionValue, Kvt4Attack, correctionValue, kUnsigned),
    FIELD(attack114::kCorrectionModeList, Kvt4Attack, correctionMode, kList),
    FIELD(attack114::kThrow, Kvt4Attack, isThrow, kCheck),
    FIELD(attack114::kHitStopList, Kvt4Attack, hitStopClass, kList),
    FIELD(attack114::kHitEffectList, Kvt4Attack, hitEffect, kList),
    FIELD(attack114::kExtraEffectList, Kvt4Attack, extraEffect, kList),
};

#undef FIELD

}  // namespace

// ---- Lists ----

void FillPatternCombo(DialogControls& d, CharacterStore& store) {
  // Default names are filled in before the entries are built from them. Entries are only added, so
  // the caller has to clear the list first, as FillFixedCombos does. Stars come later, through
  // UpdatePatternComboEntry.
  FillDefaultPatternNames(store);
  for (int p = 0; p < kPatternCount; ++p) d.AddEntry(kPatternList, PatternEntry(store, p, false));
}

void FillFixedCombos(DialogControls& d, CharacterStore& store) {
  FillList(d, kAnimeFlagList, kAnimeFlagNames);
  FillList(d, kBlendList, kBlendNames);
  FillList(d, kTransformList, kDisplayTransformNames);
  FillList(d, kReferenceTransformList, kDisplayTransformNames);
  for (int id : kConditionTypeLists) FillList(d, id, kConditionTypeNames);
  d.ClearEntries(kBoxList);
  // The position in this list is the box slot number itself, as SelectedBoxOf expects.
  for (int slot = 0; slot < kFirstSpecialBoxSlot + kSpecialBoxCount; ++slot) {
    d.AddEntry(kBoxList, kBoxSlotNames[slot]);
  }
  d.ClearEntries(kAttackBoxList);
  // Here position 0 stands for slot kFirstAttackBoxSlot, the same shift that SelectedAttackBoxOf
  // applies.
  for (int i = 0; i < kAttackBoxCount; ++i) {
    d.AddEntry(kAttackBoxList, kBoxSlotNames[kFirstAttackBoxSlot + i]);
  }
  FillList(d, kStanceList, kStanceNames);
  FillList(d, kNormalCancelList, kCancelNames);
  FillList(d, kSpecialCancelList, kCancelNames);
  FillList(d, kCounterList, kCounterSettingNames);
  FillList(d, kPriorityList, kPriorityNames);
  FillList(d, kMoveClassList, kMoveClassNames);
  FillList(d, kHurtStateList, kHurtBoxStateNames);
  d.ClearEntries(kPatternList);
  FillPatternCombo(d, store);
}

// Rewrites one entry, with the star when the pattern has at least one frame. Entries stand in
// pattern order, so the pattern number is also the list index.
void UpdatePatternComboEntry(DialogControls& d, const CharacterStore& store, int pattern) {
  if (pattern < 0 || pattern >= kPatternCount) return;
  d.SetEntry(kPatternList, pattern,
             PatternEntry(store, pattern, store.patterns[pattern].frameCount != 0));
}

std::string CellName(CharacterStore& store, uint16_t cell) {
  // Low cell numbers name parts sets and those from kCgCellBase name image slots. A number outside
  // both ranges, or one whose data is not loaded, leaves the pointer null and gives an empty name.
  const uint8_t* name = nullptr;
  if (cell < kPartsSetCount) {
    name = GetPartsSetName(store.partsImage, cell);
  } else if (cell >= kCgCellBase && cell < kCgCellBase + kCgSlotCount) {
    name = GetCgImageHead(store.cgImage, cell - kCgCellBase);
  }
  if (!name) return {};
  return BoundedName(reinterpret_cast<const char*>(name), kCgNameSize);
}

void FillFrameList(DialogControls& d, CharacterStore& store) {
  // The chosen frame number stays chosen when the new list has it.
  const int selected = d.Selection(kFrameList);
  d.ClearEntries(kFrameList);
  const Kvt4Pattern& p = store.patterns[store.currentPattern];
  // The stored count may exceed the frame arrays, so the loop is held to their size.
  int count = p.frameCount < kMaxFrames ? p.frameCount : kMaxFrames;
  for (int f = 0; f < count; ++f) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d:", f);
    uint16_t cell = p.anims[f].cell;
    // A frame without a cell shows its number alone, such as "012:".
    if (cell == kCellNone) {
      d.AddEntry(kFrameList, number);
    } else {
      d.AddEntry(kFrameList, std::string(number) + " " + CellName(store, cell));
    }
  }
  d.SetSelection(kFrameList, selected);
}

// ---- Readouts ----

int32_t WaitSum(const Kvt4Pattern& pattern, int frame) {
  // The chosen frame's own wait is included: waits of 3, 4 and 5 give 7 for frame 1.
  int32_t sum = 0;
  for (int f = 0; f <= frame && f < kMaxFrames; ++f) sum += pattern.anims[f].wait;
  return sum;
}

// Walks back from the frame to the nearest one with a non-zero `attackAppear`, then adds the waits
// from there through the frame itself. With waits 3, 4, 5, 6 and the attack appearing at frame 1,
// frame 3 gives 4 + 5 + 6 = 15. The result is 0 when no such frame is found.
int32_t WaitSinceAttackAppears(const Kvt4Pattern& pattern, int frame) {
  if (frame >= kMaxFrames) frame = kMaxFrames - 1;
  for (int f = frame; f >= 0; --f) {
    if (pattern.statuses[f].attackAppear != 0) {
      int32_t sum = 0;
      for (int g = f; g <= frame; ++g) sum += pattern.anims[g].wait;
      return sum;
    }
  }
  return 0;
}

// ---- Effect text ----

std::string FormatEffectText(const Kvt4Effect (&effects)[kEffectSlots]) {
  // ParseEffectText finds values by their place among the words, so the order of words and numbers
  // here, and the line break after the heading, have to match what it expects.
  std::string text;
  char line[256];
  for (int i = 0; i < kEffectSlots; ++i) {
    const Kvt4Effect& e = effects[i];
    std::snprintf(line, sizeof line, "Effect%d\r\n", i);
    text += line;
    std::snprintf(line, sizeof line, " Type %d  No %d", e.type, e.number);
    text += line;
    // The eight entries of `params` come first, then the four of `shortParams`, all on the same
    // line as the type and number.
    std::snprintf(line, sizeof line, "  Param %d %d %d %d %d %d %d %d %d %d %d %d\r\n",
                  e.params[0], e.params[1], e.params[2], e.params[3], e.params[4], e.params[5],
                  e.params[6], e.params[7], e.shortParams[0], e.shortParams[1],
                  e.shortParams[2], e.shortParams[3]);
    text += line;
  }
  if (text.size() > kEffectTextSize - 1) text.resize(kEffectTextSize - 1);
  return text;
}

void ParseEffectText(const std::string& whole, Kvt4Effect (&effects)[kEffectSlots]) {
  std::string text = whole.substr(0, kEffectTextSize - 1);
  const char* start = text.c_str();
  // Each heading is searched for from the start of the text, so the blocks may stand in any order.
  // An effect whose heading is gone keeps its stored values.
  for (int i = 0; i < kEffectSlots; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Effect%d", i);
    const char* p = std::strstr(start, key);
    if (!p) continue;
    Kvt4Effect& e = effects[i];
    // Leaves the heading line, which has to end in a CR for SkipLine to stop there, and then
    // passes blank and comment lines before the values.
    p = SkipBlanksAndComments(SkipLine(p));
    p = NextToken(p);  // "Type"
    e.type = static_cast<int16_t>(TextToInt(p));
    p = NextToken(NextToken(p));  // the type, "No"
    e.number = static_cast<int16_t>(TextToInt(p));
    p = NextToken(NextToken(p));  // the number, "Param"
    // NextToken does not cross a line end. When the line has too few numbers and a heading
    // follows, TextToInt skips the line break, meets a letter and gives 0, so the remaining
    // parameters become 0.
    for (int32_t& v : e.params) {
      v = TextToInt(p);
      p = NextToken(p);
    }
    for (int16_t& v : e.shortParams) {
      v = static_cast<int16_t>(TextToInt(p));
      p = NextToken(p);
    }
  }
}

// ---- Main dialog fields ----

void ShowBoxFields(DialogControls& d, const CharacterStore& store) {
  // The box helpers return a writable reference because storing uses them too; here the boxes are
  // only read.
  CharacterStore& s = const_cast<CharacterStore&>(store);
  d.SetSelection(kBoxList, s.selectedBox);
  d.SetSelection(kAttackBoxList, s.selectedAttackBox);
  ShowCorners(d, kBoxCorners, SelectedBoxOf(s, s.currentPattern, s.currentFrame));
  ShowCorners(d, kAttackBoxCorners, SelectedAttackBoxOf(s, s.currentPattern, s.currentFrame));
}

// Besides filling the controls it can change its arguments: a current frame beyond the pattern's
// frames goes back to 0, and the preview scroll moves when the kind of frame changes. It also
// works on an empty pattern, where frame 0 is shown.
void ShowFrameFields(DialogControls& d, CharacterStore& s, EditorState& state) {
  Kvt4Pattern& p = s.patterns[s.currentPattern];
  // 1. Pattern fields.
  d.SetChecked(kExcludeFromRelease, p.excludeFromRelease != 0);
  // Only the low four bits select the class; the upper bits of the byte have no part in the list.
  d.SetSelection(kMoveClassList, p.moveClass & 0x0F);
  SetUnsigned(d, kMoveLevel, p.moveLevel);
  d.SetSelection(kPatternList, s.currentPattern);
  // 2. The frame.
  if (s.currentFrame >= p.frameCount || s.currentFrame >= kMaxFrames) s.currentFrame = 0;
  d.SetSelection(kFrameList, s.currentFrame);
  // Taken after the correction above, so all the records shown below belong to a valid frame.
  const int f = s.currentFrame;
  // 3. Effects.
  d.SetText(kEffectText, FormatEffectText(p.conditions[f].effects));
  // 4. Readouts.
  SetSigned(d, kWaitSum, WaitSum(p, f));
  SetSigned(d, kWaitSinceAttack, WaitSinceAttackAppears(p, f));
  // 5. Animation and status records.
  const Kvt4Anim& a = p.anims[f];
  ShowFields(d, &a, kAnimFields);
  const Kvt4Status& st = p.statuses[f];
  ShowFields(d, &st, kStatusFields);
  for (int i = 0; i < 6; ++i) {
    d.SetChecked(kMovementFlagChecks[i], (st.movementFlags >> kMovementFlagBits[i]) & 1);
  }
  for (int i = 0; i < 4; ++i) {
    d.SetChecked(kActionFlagChecks[i], (st.actionFlags >> kActionFlagBits[i]) & 1);
  }
  // Two four-bit numbers share the word with the single flags; each is shifted down and masked
  // before it serves as a list index.
  d.SetSelection(kHurtStateList, (st.actionFlags >> kActionHurtStateShift) & 0x0F);
  d.SetSelection(kCounterList, (st.actionFlags >> kActionCounterShift) & 0x0F);
  // Conditions 1-4.
  for (int c = 0; c < 4; ++c) {
    const Kvt4Condition& cond = p.conditions[f].conditions[c];
    d.SetSelection(kConditionTypeLists[c], cond.type);
    for (int k = 0; k < 5; ++k) SetSigned(d, kConditionParams[c][k], cond.params[k]);
  }
  ShowBoxFields(d, s);
  // 6. The kind of frame; the scroll follows the origin by the distance of the
  // two origins, in preview units.
  int32_t kind = static_cast<int16_t>(a.cell) >= kCgCellBase ? 1 : 0;
  // The scroll moves only when the kind changes; otherwise each refresh would shift the preview
  // again. One direction subtracts what the other adds, so switching there and back restores the
  // scroll: a distance of 100 would take 30 to -70 and back to 30.
  if (kind != state.previewFrameKind) {
    int dx = kPartsOriginX - kCgOriginX, dy = kPartsOriginY - kCgOriginY;
    if (kind == 1) {
      state.previewScrollX = static_cast<int16_t>(state.previewScrollX - dx);
      state.previewScrollY = static_cast<int16_t>(state.previewScrollY - dy);
    } else {
      state.previewScrollX = static_cast<int16_t>(state.previewScrollX + dx);
      state.previewScrollY = static_cast<int16_t>(state.previewScrollY + dy);
    }
    state.previewFrameKind = kind;
  }
  // 7. Reference frame.
  d.SetSelection(kReferenceTransformList, state.reference.transform);
  SetSigned(d, kReferencePattern, state.reference.pattern);
  SetSigned(d, kReferenceFrame, state.reference.frame);
}

void StoreFrameFields(DialogControls& d, CharacterStore& s, EditorState& state) {
  // The pattern on display is remembered here because `currentPattern` changes halfway through.
  // Everything below still goes to the pattern the controls were filled from.
  const int pattern = s.currentPattern;
  // An out-of-range frame falls back to 0 so that the record arrays are not indexed past their
  // end.
  const int f = s.currentFrame < kMaxFrames ? s.currentFrame : 0;
  Kvt4Pattern& p = s.patterns[pattern];
  // 1-2. Pattern fields (the whole class byte: bits 6-7 go).
  p.excludeFromRelease = d.Checked(kExcludeFromRelease) ? 1 : 0;
  p.moveClass = static_cast<uint8_t>(d.Selection(kMoveClassList));
  p.moveLevel = static_cast<uint8_t>(GetUnsigned(d, kMoveLevel));
  // 3. Effects.
  ParseEffectText(d.Text(kEffectText), p.conditions[f].effects);
  // 4. The pattern chosen in the list.
  s.currentPattern = static_cast<uint8_t>(d.Selection(kPatternList));
  // 5-6. Animation and status records; the flag words and the word after them
  // are rebuilt from the checks and lists.
  StoreFields(d, &p.anims[f], kAnimFields);
  Kvt4Status& st = p.statuses[f];
  StoreFields(d, &st, kStatusFields);
  // The words start from zero because the loops below only set bits. A cleared check thus loses
  // its bit, and so does any bit that has no control.
  st.movementFlags = 0;
  st.actionFlags = 0;
  st.reserved44 = 0;
  for (int i = 0; i < 6; ++i) {
    if (d.Checked(kMovementFlagChecks[i])) st.movementFlags |= 1u << kMovementFlagBits[i];
  }
  for (int i = 0; i < 4; ++i) {
    if (d.Checked(kActionFlagChecks[i])) st.actionFlags |= 1u << kActionFlagBits[i];
  }
  // Each list's index goes into its four bits.
  st.actionFlags |= (static_cast<uint32_t>(d.Selection(kHurtStateList)) & 0x0F) << kActionHurtStateShift;
  // The mask keeps a list value from spilling into neighbouring flags; with nothing chosen, -1 is
  // stored as 15.
  st.actionFlags |= (static_cast<uint32_t>(d.Selection(kCounterList)) & 0x0F) << kActionCounterShift;
  // 7. Conditions 1-4 (the reserved upper half stays).
  for (int c = 0; c < 4; ++c) {
    Kvt4Condition& cond = p.conditions[f].conditions[c];
    cond.type = static_cast<uint16_t>(d.Selection(kConditionTypeLists[c]));
    for (int k = 0; k < 5; ++k) cond.params[k] = GetSigned(d, kConditionParams[c][k]);
  }
  // 8. Boxes: the corners go to the slot chosen before; the new choice shows next.
  StoreCorners(d, kBoxCorners, SelectedBoxOf(s, pattern, f));
  // Read only after the corners are stored, since `selectedBox` still has to name the slot they
  // were shown from. Changed earlier, the old box's corners would overwrite the newly chosen one.
  int box = d.Selection(kBoxList);
  // With nothing chosen the list gives -1, and the earlier selection stays.
  if (box >= 0 && box < kFirstSpecialBoxSlot + kSpecialBoxCount) {
    s.selectedBox = static_cast<uint8_t>(box);
  }
  StoreCorners(d, kAttackBoxCorners, SelectedAttackBoxOf(s, pattern, f));
  int attackBox = d.Selection(kAttackBoxList);
  // The same rule holds for the attack box list, which counts within its own group.
  if (attackBox >= 0 && attackBox < kAttackBoxCount) {
    s.selectedAttackBox = static_cast<uint8_t>(attackBox);
  }
  // 9. Reference frame.
  state.reference.transform = d.Selection(kReferenceTransformList);
  // The typed reference numbers are taken as they are, without a range check here.
  state.reference.pattern = GetSigned(d, kReferencePattern);
  state.reference.frame = GetSigned(d, kReferenceFrame);
  // 10. Another pattern: its frames.
  if (s.currentPattern != pattern) FillFrameList(d, s);
}

// ---- Attack dialog ----

namespace {
using namespace attack114;

void ShowVector(DialogControls& d, int list, const int (&checks)[2], uint16_t v) {
  // The low byte is the index in the list of vector names; the two checks come from flag bits kept
  // in the same word.
  d.SetSelection(list, v & 0xFF);
  d.SetChecked(checks[0], (v & kVectorMirrorX) != 0);
  d.SetChecked(checks[1], (v & kVectorNoX) != 0);
}

uint16_t StoredVector(const DialogControls& d, int list, const int (&checks)[2]) {
  // Packs the word back: vector 5 with both checks set gives 5 + 256 + 512 = 773. The two weights
  // have to agree with the flag masks that ShowVector tests, or a value would change between
  // showing and storing.
  return static_cast<uint16_t>(d.Selection(list) + 256 * (d.Checked(checks[0]) ? 1 : 0) +
                               512 * (d.Checked(checks[1]) ? 1 : 0));
}

}  // namespace

void ShowAttackFields(DialogControls& d, Kvt4Attack& a, int frame) {
  SetUnsigned(d, kFrameShown, static_cast<uint32_t>(frame));
  ShowFields(d, &a, kAttackFields);
  for (int i = 0; i < 9; ++i) d.SetChecked(kHitFlagChecks[i], (a.hitFlags >> kHitFlagBits[i]) & 1);
  // Bits 13 and 14 are cleared in the record itself and not just left out of the display, which is
  // why `a` is not const.
  a.attackFlags &= ~((1u << 13) | (1u << 14));
  for (int i = 0; i < 13; ++i) {
    d.SetChecked(kAttackFlagChecks[i], (a.attackFlags >> kAttackFlagBits[i]) & 1);
  }
  // Each of the three rows has one vector for a hit and one for a guard, with separate lists and
  // checks.
  for (int r = 0; r < 3; ++r) {
    ShowVector(d, kHitVectorLists[r], kHitVectorChecks[r], a.hitVectors[r]);
    ShowVector(d, kGuardVectorLists[r], kGuardVectorChecks[r], a.guardVectors[r]);
  }
}

// Reads the controls in the same groups as ShowAttackFields. Values are written straight into the
// record, so calling it is what makes the edits on screen take effect.
void StoreAttackFields(const DialogControls& d, Kvt4Attack& a) {
  StoreFields(d, &a, kAttackFields);
  // Both flag words are built anew from the checks, so bits without a check do not survive.
  a.hitFlags = 0;
  for (int i = 0; i < 9; ++i) {
    if (d.Checked(kHitFlagChecks[i])) a.hitFlags |= 1u << kHitFlagBits[i];
  }
  a.attackFlags = 0;
  for (int i = 0; i < 13; ++i) {
    if (d.Checked(kAttackFlagChecks[i])) a.attackFlags |= 1u << kAttackFlagBits[i];
  }
  for (int r = 0; r < 3; ++r) {
    a.hitVectors[r] = StoredVector(d, kHitVectorLists[r], kHitVectorChecks[r]);
    a.guardVectors[r] = StoredVector(d, kGuardVectorLists[r], kGuardVectorChecks[r]);
  }
}

// Looks the record up on each call, so the result follows `currentFrame`. OnSpin uses this: the
// call before the step gives the old frame's record, the one after it the new frame's.
Kvt4Attack& AttackDialog::Current() {
  int f = store_.currentFrame < kMaxFrames ? store_.currentFrame : 0;
  return store_.patterns[store_.currentPattern].attacks[f];
}

void AttackDialog::OnInit(DialogControls& d) {
  d.Center();
  // All six vector lists receive the whole name table in order, so a list index equals the vector
  // number kept in the low byte. The lists are filled before ShowAttackFields, which can only
  // select entries that exist.
  for (int r = 0; r < 3; ++r) {
    for (int list : {kHitVectorLists[r], kGuardVectorLists[r]}) {
      d.ClearEntries(list);
      for (const auto& name : state_.vectorNames.names) {
        d.AddEntry(list, std::string(name, strnlen(name, kVectorNameSize)));
      }
    }
  }
  FillList(d, kExtraEffectList, kExtraEffectNames);
  FillList(d, kHitStopList, kHitStopNames);
  FillList(d, kHitEffectList, kHitEffectNames);
  FillList(d, kCorrectionModeList, kCorrectionModeNames);
  ShowAttackFields(d, Current(), store_.currentFrame);
}

void AttackDialog::OnCommand(DialogControls& d, int id, int code) {
  (void)code;
  switch (id) {
    case kIdOk:
      StoreAttackFields(d, Current());
      d.EndDialog(1);
      return;
    case kIdCancel:
      // Closes without reading the controls. Changes already written by a paste, a copy or a frame
      // step stay in the store.
      d.EndDialog(0);
      return;
    case kPaste:
      if (AskYesNo(d.Window(), kMsgPasteAttack)) {
        // The pasted record replaces the frame's attack at once, and the controls are filled again
        // so that a later store does not bring the old values back.
        Current() = state_.frameCopy.attack;
        ShowAttackFields(d, Current(), store_.currentFrame);
      }
      return;
    case kCopyForward:
      if (AskYesNo(d.Window(), kMsgAttackCopyForward)) {
        // Stored first, so the copies carry what is on screen and not the record as it was last
        // saved.
        StoreAttackFields(d, Current());
        Kvt4Pattern& p = store_.patterns[store_.currentPattern];
        // Runs to the end of the array and not just to the pattern's last frame, so unused frame
        // slots receive the attack too.
        for (int f = store_.currentFrame + 1; f < kMaxFrames; ++f) p.attacks[f] = Current();
      }
      return;
    default:
      break;
  }
  for (int r = 0; r < 3; ++r) {
    if (id == kWhiffChecks[r]) {
      // A checked box disables the row's two vector lists. Their selections are not cleared, and
      // StoreAttackFields still reads them.
      bool enabled = !d.Checked(id);
      d.SetEnabled(kHitVectorLists[r], enabled);
      d.SetEnabled(kGuardVectorLists[r], enabled);
    }
  }
}

void AttackDialog::OnSpin(DialogControls& d, int id, int position) {
  if (id != kSpinner) return;
  // The edits belong to the frame being left, so they are stored before `currentFrame` moves;
  // afterwards Current() would name another record.
  StoreAttackFields(d, Current());
  int count = store_.patterns[store_.currentPattern].frameCount;
  // Only the sign of the position counts: above 0 goes one frame forward, anything else one back.
  int frame = store_.currentFrame + (position > 0 ? 1 : -1);
  // The upper limit is applied before the lower one. With no frames, count - 1 is -1, and the next
  // check brings that to 0.
  if (frame > count - 1) frame = count - 1;
  if (frame < 0) frame = 0;  // also on an empty pattern
  store_.currentFrame = static_cast<uint8_t>(frame);
  // Back to the middle, so that the sign of the next position again tells the direction.
  SetDialogInt(d, kSpinner, 0, true);
  ShowAttackFields(d, Current(), store_.currentFrame);
  d.Repaint();
  // The main dialog shows the same current frame, so it is filled again to stay in step; the
  // pointer may be null, and then there is nothing to refresh.
  if (state_.mainDialog) {
    ShowFrameFields(*state_.mainDialog, store_, state_);
    state_.mainDialog->Repaint();
  }
}

}  // namespace editor
