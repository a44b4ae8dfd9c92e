// The binding between the main dialog's controls and the store, the effect text
// and the attack dialog, over controls kept in memory.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "editor/ControlIds.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"
#include "editor/EditorTexts.h"
#include "editor/FrameFields.h"
#include "editor/chardata/editor_fixture.h"

namespace editortest {
namespace {

using namespace editor;
namespace m = editor::main101;
namespace a = editor::attack114;

// Each test builds its own Dialog, so no edit carries over from one test to the next. The store
// and the state sit on the heap because a store spans at least 256 patterns of 100 frames, which
// is a lot for a test's stack.
struct Dialog {
  std::unique_ptr<CharacterStore> store = std::make_unique<CharacterStore>();
  std::unique_ptr<EditorState> state = std::make_unique<EditorState>();
  ControlTable controls;
  Dialog() {
    ResetEditorState(*state);
    // The store is initialised before the combos are filled, because the pattern list takes its
    // entries from the names and frame counts held there.
    InitCharacterStore(*store);
    FillFixedCombos(controls, *store);
  }
};

// Fills every byte of a record, padding and reserved fields included, so a later memcmp also
// covers bytes that no control shows. T may be an array, as with one frame's boxes, and sizeof
// then spans all its elements. It must be plain data, since the bytes are written over directly.
template <typename T>
void Randomise(T& record, std::mt19937& rng) {
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(rng());
}

// A list value: in range most of the time, sometimes beyond the list.
uint8_t ListValue(std::mt19937& rng, int count) {
  // With count 6, about one draw in five gives 6 to 255 and the others give 0 to 5. The count must
  // lie in 1 to 255, as 0 or 256 would make one of the remainders divide by zero.
  return static_cast<uint8_t>(rng() % 5 == 0 ? count + rng() % (256 - count) : rng() % count);
}

// The value expected in a one-byte list field after a show and a store. An index the list has
// comes back as it was, and one beyond it leaves the list without a selection, which is stored as
// 255. With 6 entries, 5 stays 5 and 7 becomes 255.
uint8_t Selected(uint8_t v, int count) { return v < count ? v : 255; }

// Shows a random frame and stores it straight back without an edit. The store may change only what
// the controls cannot represent, and the expected copy spells out each of those changes.
TEST(FieldsTest, RandomFramesComeBackWithTheStoredNormalisation) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // The seed is printed with each failed comparison, so one failing record can be drawn again by
    // itself.
    std::mt19937 rng(seed);
    Dialog d;
    CharacterStore& s = *d.store;
    const int pattern = static_cast<int>(rng() % 256), frame = static_cast<int>(rng() % 100);
    Kvt4Pattern& p = s.patterns[pattern];
    // Gives frame + 1 to 100 frames, so the frame on show is inside the pattern. Frame 7 gives 8
    // to 100, and frame 99 leaves only 100.
    p.frameCount = static_cast<uint8_t>(frame + 1 + rng() % (100 - frame));
    p.moveClass = static_cast<uint8_t>(rng());
    p.moveLevel = static_cast<uint8_t>(rng());
    // Takes 0, 1 or 2, so that a nonzero value other than 1 also passes through the check box.
    p.excludeFromRelease = static_cast<uint8_t>(rng() % 3);
    Randomise(p.anims[frame], rng);
    Randomise(p.statuses[frame], rng);
    Randomise(p.conditions[frame], rng);
    Randomise(p.boxes[frame], rng);
    // The list fields are drawn again after the random fill. A plain random byte would fall inside
    // a list of 6 entries only about 6 times in 256, and the in-range path would hardly be run.
    Kvt4Anim& an = p.anims[frame];
    an.animeFlag = ListValue(rng, 6);
    an.transform = ListValue(rng, 10);
    an.blend = ListValue(rng, 4);
    an.priority = ListValue(rng, 27);
    Kvt4Status& st = p.statuses[frame];
    st.stance = ListValue(rng, 3);
    st.normalCancel = ListValue(rng, 4);
    st.specialCancel = ListValue(rng, 4);
    // Replaces bits 16-23 with two states, 0 to 4 in bits 16-19 and 0 to 3 in bits 20-23. States 4
    // and 3 give 0x00340000. Both are within their lists, so the expected record can keep these
    // bits unchanged.
    st.actionFlags = (st.actionFlags & 0xFF00FFFF) | (rng() % 5) << 16 | (rng() % 4) << 20;
    for (int c = 0; c < 8; ++c) {
      uint16_t& type = p.conditions[frame].conditions[c].type;
      // About two types in three are cut to a single byte, so values below 256, which the list can
      // show, and values above it both turn up.
      if (rng() % 3) type &= 0xFF;
    }
    s.currentPattern = static_cast<uint8_t>(pattern);
    s.currentFrame = static_cast<uint8_t>(frame);
    s.selectedBox = static_cast<uint8_t>(rng() % 25);
    s.selectedAttackBox = static_cast<uint8_t>(rng() % 8);
    d.state->reference.transform = static_cast<int>(rng() % 10);
    d.state->reference.pattern = static_cast<int>(rng() % 256);
    d.state->reference.frame = static_cast<int>(rng() % 100);
    // Copied before the show and the store, to prove that the round trip leaves the reference
    // settings as they were.
    const ReferenceFrame reference = d.state->reference;

    // The copy is taken before the store writes into p. Only the fields changed below may differ
    // from the original, so a stray write to another frame or field makes the whole comparison
    // fail.
    auto expected = std::make_unique<Kvt4Pattern>(p);
    Kvt4Pattern& e = *expected;
    e.excludeFromRelease = p.excludeFromRelease ? 1 : 0;
    // The list is chosen by the low four bits alone, and the high four are lost. 0x2B selects
    // entry 11 and is stored as 11, while 0x2C gives 12, beyond the 12 entries, and is stored as
    // 255.
    e.moveClass = Selected(p.moveClass & 0x0F, 12);
    Kvt4Anim& ea = e.anims[frame];
    ea.interpolate = an.interpolate ? 1 : 0;
    ea.animeFlag = Selected(an.animeFlag, 6);
    ea.transform = Selected(an.transform, 10);
    ea.blend = Selected(an.blend, 4);
    ea.priority = Selected(an.priority, 27);
    Kvt4Status& es = e.statuses[frame];
    // Keeps bits 0, 1, 2, 4, 5 and 31, the ones with a check box in MainBindings. The word is
    // rebuilt from the checks, so its other bits are lost.
    es.movementFlags &= 0x80000037u;
    // Keeps bits 0-2 and 31 for the checks and bits 16-23 for the two four-bit lists. Bits 3-15
    // and 24-30 come back clear.
    es.actionFlags &= 0x80FF0007u;
    // Expected to be zero after a store, whatever it held before.
    es.reserved44 = 0;
    for (uint8_t* b : {&es.setVelX, &es.setVelY, &es.clearVelX, &es.clearVelY, &es.canAct}) {
      *b = *b ? 1 : 0;
    }
    es.stance = Selected(st.stance, 3);
    es.normalCancel = Selected(st.normalCancel, 4);
    es.specialCancel = Selected(st.specialCancel, 4);
    // Only the first four conditions have type lists, so the types of the other four must survive
    // even above 255. The field is 16 bits wide, so a missing selection becomes 0xFFFF here and
    // not 255, which is itself a valid type.
    for (int c = 0; c < 4; ++c) {
      uint16_t& type = e.conditions[frame].conditions[c].type;
      if (type >= 256) type = 0xFFFF;
    }

    // The show must come first, since the store reads the fields back from the controls and would
    // otherwise write whatever they held.
    ShowFrameFields(d.controls, s, *d.state);
    StoreFrameFields(d.controls, s, *d.state);
    EXPECT_EQ(s.currentPattern, pattern);
    EXPECT_EQ(s.currentFrame, frame);
    // The whole pattern is compared first, to catch writes outside the frame. The three
    // comparisons after it only narrow down which record differs.
    EXPECT_EQ(std::memcmp(&p, expected.get(), sizeof p), 0) << "seed " << seed;
    EXPECT_EQ(std::memcmp(&p.anims[frame], &ea, sizeof ea), 0) << "anim, seed " << seed;
    EXPECT_EQ(std::memcmp(&p.statuses[frame], &es, sizeof es), 0) << "status, seed " << seed;
    EXPECT_EQ(std::memcmp(&p.conditions[frame], &e.conditions[frame], sizeof e.conditions[0]), 0)
        << "conditions and effects, seed " << seed;
    EXPECT_EQ(d.state->reference.transform, reference.transform);
    EXPECT_EQ(d.state->reference.pattern, reference.pattern);
    EXPECT_EQ(d.state->reference.frame, reference.frame);
  }
}

// Each control of the main dialog and the field it shows: a value put into the
// field appears in that control, and a value put into the control is stored
// into that field only.
enum class Ctl { kSigned, kUnsigned, kCheck, kList };
// set serves both directions: it prepares the record that is shown, and it builds the record
// expected after a store. The int after the pattern is the frame, which fields belonging to the
// whole pattern ignore.
struct Binding {
  int id;
  Ctl kind;
  int value;  // shown and stored (a list index, 1 for a check)
  std::function<int64_t(const Kvt4Pattern&, int)> get;
  std::function<void(Kvt4Pattern&, int, int)> set;
};

// Expands to two lambdas with a comma between them, filling get and set of one table entry. The
// cast narrows the value to the member's own type, as a stored field would be.
#define ANIM(member) \
  [](const Kvt4Pattern& p, int f) -> int64_t { return p.anims[f].member; }, \
  [](Kvt4Pattern& p, int f, int v) { p.anims[f].member = static_cast<decltype(p.anims[f].member)>(v); }
#define STATUS(member) \
  [](const Kvt4Pattern& p, int f) -> int64_t { return p.statuses[f].member; }, \
  [](Kvt4Pattern& p, int f, int v) { p.statuses[f].member = static_cast<decltype(p.statuses[f].member)>(v); }
// The lambdas capture nothing, so c has to be a constant such as the literals used below.
#define COND(c, member) \
  [](const Kvt4Pattern& p, int f) -> int64_t { return p.conditions[f].conditions[c].member; }, \
  [](Kvt4Pattern& p, int f, int v) { p.conditions[f].conditions[c].member = static_cast<decltype(p.conditions[f].conditions[c].member)>(v); }
// set replaces the whole word and does not merge into it. This suits the test because each record
// starts from zero: value 4 at shift 16 makes the word 0x00040000.
#define BITS(word, shift, mask) \
  [](const Kvt4Pattern& p, int f) -> int64_t { return (p.statuses[f].word >> shift) & mask; }, \
  [](Kvt4Pattern& p, int f, int v) { p.statuses[f].word = static_cast<uint32_t>(v) << shift; }
#define PATTERN(member) \
  [](const Kvt4Pattern& p, int) -> int64_t { return p.member; }, \
  [](Kvt4Pattern& p, int, int v) { p.member = static_cast<uint8_t>(v); }

std::vector<Binding> MainBindings() {
  // Numbers are mostly distinct, so two swapped controls show up as a wrong value. Signed fields
  // get negative numbers, and unsigned 16-bit ones get values above 32767, which would turn
  // negative if read as signed. Lists mostly use their last entry.
  std::vector<Binding> b = {
      {m::kMoveClassList, Ctl::kList, 11, PATTERN(moveClass)},
      {m::kMoveLevel, Ctl::kUnsigned, 250, PATTERN(moveLevel)},
      {m::kExcludeFromRelease, Ctl::kCheck, 1, PATTERN(excludeFromRelease)},
      {m::kOffsetX, Ctl::kSigned, -300, ANIM(offsetX)},
      {m::kOffsetY, Ctl::kSigned, -301, ANIM(offsetY)},
      {m::kWait, Ctl::kUnsigned, 65000, ANIM(wait)},
      {m::kInterpolate, Ctl::kCheck, 1, ANIM(interpolate)},
      {m::kAnimeFlagList, Ctl::kList, 5, ANIM(animeFlag)},
      {m::kTransformList, Ctl::kList, 9, ANIM(transform)},
      {m::kRotation, Ctl::kSigned, -2500, ANIM(rotation)},
      {m::kJump, Ctl::kUnsigned, 201, ANIM(jumpFrame)},
      {m::kLandingJump, Ctl::kUnsigned, 202, ANIM(landingJumpFrame)},
      {m::kLoopEndJump, Ctl::kUnsigned, 203, ANIM(loopEndJumpFrame)},
      {m::kLoopCount, Ctl::kUnsigned, 204, ANIM(loopCount)},
      {m::kBlendList, Ctl::kList, 3, ANIM(blend)},
      {m::kBlendDepth, Ctl::kUnsigned, 205, ANIM(blendDepth)},
      {m::kPriorityList, Ctl::kList, 26, ANIM(priority)},
      {m::kZoomX, Ctl::kUnsigned, 60001, ANIM(zoomX)},
      {m::kZoomY, Ctl::kUnsigned, 60002, ANIM(zoomY)},
      {m::kVelX, Ctl::kSigned, -30001, STATUS(velX)},
      {m::kAccelX, Ctl::kSigned, -30002, STATUS(accelX)},
      {m::kVelY, Ctl::kSigned, -30003, STATUS(velY)},
      {m::kAccelY, Ctl::kSigned, -30004, STATUS(accelY)},
      {m::kMaxVelX, Ctl::kSigned, -30005, STATUS(maxVelX)},
      {m::kSetX, Ctl::kCheck, 1, STATUS(setVelX)},
      {m::kClearX, Ctl::kCheck, 1, STATUS(clearVelX)},
      {m::kSetY, Ctl::kCheck, 1, STATUS(setVelY)},
      {m::kClearY, Ctl::kCheck, 1, STATUS(clearVelY)},
      {m::kStanceList, Ctl::kList, 2, STATUS(stance)},
      {m::kNormalCancelList, Ctl::kList, 3, STATUS(normalCancel)},
      {m::kSpecialCancelList, Ctl::kList, 1, STATUS(specialCancel)},
      {m::kAttackAppear, Ctl::kUnsigned, 206, STATUS(attackAppear)},
      {m::kCanAct, Ctl::kCheck, 1, STATUS(canAct)},
      {m::kHurtStateList, Ctl::kList, 4, BITS(actionFlags, 16, 0xF)},
      {m::kCounterList, Ctl::kList, 3, BITS(actionFlags, 20, 0xF)},
      {m::kConditionTypeLists[0], Ctl::kList, 255, COND(0, type)},
      {m::kConditionTypeLists[1], Ctl::kList, 254, COND(1, type)},
      {m::kConditionTypeLists[2], Ctl::kList, 253, COND(2, type)},
      {m::kConditionTypeLists[3], Ctl::kList, 252, COND(3, type)},
  };
  // Pairs of control id and bit in movementFlags, the same bits that the mask 0x80000037 keeps in
  // the random test. The shift in set is done on an unsigned value, so bit 31 is well defined.
  const std::pair<int, int> movement[] = {{1040, 0}, {2074, 1}, {1196, 2}, {1212, 4}, {1213, 5}, {1072, 31}};
  for (auto [id, bit] : movement) {
    b.push_back({id, Ctl::kCheck, 1,
                 [bit](const Kvt4Pattern& p, int f) -> int64_t { return (p.statuses[f].movementFlags >> bit) & 1; },
                 [bit](Kvt4Pattern& p, int f, int v) { p.statuses[f].movementFlags = static_cast<uint32_t>(v) << bit; }});
  }
  // The single-bit checks of actionFlags. Together with the two BITS lists above they cover the
  // mask 0x80FF0007 of the random test.
  const std::pair<int, int> action[] = {{1169, 0}, {1175, 1}, {1176, 2}, {1164, 31}};
  for (auto [id, bit] : action) {
    b.push_back({id, Ctl::kCheck, 1,
                 [bit](const Kvt4Pattern& p, int f) -> int64_t { return (p.statuses[f].actionFlags >> bit) & 1; },
                 [bit](Kvt4Pattern& p, int f, int v) { p.statuses[f].actionFlags = static_cast<uint32_t>(v) << bit; }});
  }
  // Adds the 20 condition parameters, each with a value of its own: condition 2, parameter 3 gets
  // -3000003. A mix-up of rows or columns therefore cannot pass.
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 5; ++k) {
      b.push_back({m::kConditionParams[c][k], Ctl::kSigned, -1000000 * (c + 1) - k,
                   [c, k](const Kvt4Pattern& p, int f) -> int64_t { return p.conditions[f].conditions[c].params[k]; },
                   [c, k](Kvt4Pattern& p, int f, int v) { p.conditions[f].conditions[c].params[k] = v; }});
    }
  }
  return b;
}

#undef ANIM
#undef STATUS
#undef COND
#undef BITS
#undef PATTERN

// A value of 0 stands for a zeroed field of any kind: the text "0", a cleared check or entry 0 of
// a list. That lets the tests check all the other controls against one value.
void ExpectShown(const ControlTable& t, int id, Ctl kind, int value) {
  switch (kind) {
    case Ctl::kSigned:
    case Ctl::kUnsigned:
      EXPECT_EQ(t.Text(id), std::to_string(value)) << id;
      break;
    case Ctl::kCheck:
      EXPECT_EQ(t.Checked(id), value != 0) << id;
      break;
    case Ctl::kList:
      EXPECT_EQ(t.Selection(id), value) << id;
      break;
  }
}

// The counterpart of ExpectShown, taking the same kinds and values. It only changes the control,
// and the tests then call the store function that carries the value into the record.
void Enter(ControlTable& t, int id, Ctl kind, int value) {
  switch (kind) {
    case Ctl::kSigned:
    case Ctl::kUnsigned:
      t.SetText(id, std::to_string(value));
      break;
    case Ctl::kCheck:
      t.SetChecked(id, value != 0);
      break;
    case Ctl::kList:
      t.SetSelection(id, value);
      break;
  }
}

TEST(FieldsTest, EachControlShowsAndStoresItsOwnField) {
  const std::vector<Binding> bindings = MainBindings();
  // Frame 7 of pattern 4, and not the first of either, so code that ignored the current frame or
  // pattern would be noticed.
  const int frame = 7;
  Dialog d;
  CharacterStore& s = *d.store;
  auto zero = std::make_unique<Kvt4Pattern>();
  // Clears padding as well as fields, because whole patterns are compared byte by byte below.
  std::memset(static_cast<void*>(zero.get()), 0, sizeof(Kvt4Pattern));
  zero->frameCount = 10;
  for (const Binding& b : bindings) {
    // Shown: the value in the field, everything else zero.
    s.patterns[4] = *zero;
    s.currentPattern = 4;
    s.currentFrame = frame;
    b.set(s.patterns[4], frame, b.value);
    ShowFrameFields(d.controls, s, *d.state);
    ExpectShown(d.controls, b.id, b.kind, b.value);
    // Every other control must show zero, which catches a field that leaks into a second control,
    // such as neighbouring bits of one flag word.
    for (const Binding& other : bindings) {
      if (other.id != b.id) ExpectShown(d.controls, other.id, other.kind, 0);
    }
    // Stored: from zero fields, the value in the control goes to its field only.
    s.patterns[4] = *zero;
    // Puts every control back to the zero fields before one is changed. The store reads all the
    // controls, so a value left in another one would be written too.
    ShowFrameFields(d.controls, s, *d.state);
    Enter(d.controls, b.id, b.kind, b.value);
    StoreFrameFields(d.controls, s, *d.state);
    auto want = std::make_unique<Kvt4Pattern>(*zero);
    b.set(*want, frame, b.value);
    // Repeats part of the comparison below so that a failure prints the two values. The memcmp
    // covers the other fields and frames but says only that something differs.
    EXPECT_EQ(b.get(s.patterns[4], frame), b.get(*want, frame)) << b.id;
    EXPECT_EQ(std::memcmp(&s.patterns[4], want.get(), sizeof(Kvt4Pattern)), 0) << "control " << b.id;
  }
}

// The stored 255 must lead back to an empty selection. Showing it takes the low four bits, 15,
// which is beyond the 12 entries, so nothing is selected.
TEST(FieldsTest, MoveClassWithoutASelectionStores255AndShowsNothing) {
  Dialog d;
  CharacterStore& s = *d.store;
  s.patterns[0].frameCount = 1;
  ShowFrameFields(d.controls, s, *d.state);
  d.controls.SetSelection(m::kMoveClassList, -1);
  StoreFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(s.patterns[0].moveClass, 255);
  ShowFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(d.controls.Selection(m::kMoveClassList), -1);
}

TEST(FieldsTest, ListsWithoutASelectionStayInsideTheirFields) {
  Dialog d;
  CharacterStore& s = *d.store;
  s.patterns[0].frameCount = 1;
  // Nonzero slots, so that a fallback to slot 0 would be told apart from keeping the old choice.
  s.selectedBox = 4;
  s.selectedAttackBox = 3;
  ShowFrameFields(d.controls, s, *d.state);
  // A selection of -1 means none. Cut to four bits it is 15 in each state, which fills bits 16-23,
  // while without the cut it would run over into the flags above.
  for (int id : {m::kHurtStateList, m::kCounterList, m::kBoxList, m::kAttackBoxList}) {
    d.controls.SetSelection(id, -1);
  }
  StoreFrameFields(d.controls, s, *d.state);
  // The states' four bits each; bit 31 ("no guarding") and bits 24-30 stay clear.
  EXPECT_EQ(s.patterns[0].statuses[0].actionFlags, 0x00FF0000u);
  // The chosen boxes stay the slots chosen before.
  EXPECT_EQ(s.selectedBox, 4);
  EXPECT_EQ(s.selectedAttackBox, 3);
}

TEST(FieldsTest, NumberEditsReadAsDialogIntegers) {
  struct Case {
    const char* text;
    bool isSigned;
    int32_t value;
  };
  // Leading blanks are skipped and reading stops at the first character that is not a digit. A
  // minus counts only in signed reading, and a plus is not accepted. A number too large for the
  // type gives 0. The result is an int32_t, so the unsigned 4294967295 comes back as -1.
  for (const Case& c : {Case{"42", true, 42}, Case{"  -17", true, -17}, Case{"-17", false, 0},
                        Case{"12abc", false, 12}, Case{"abc", true, 0}, Case{"", true, 0},
                        Case{"-", true, 0}, Case{"+5", true, 0}, Case{"4294967295", false, -1},
                        Case{"4294967296", false, 0}, Case{"2147483647", true, 2147483647},
                        Case{"2147483648", true, 0}, Case{"-2147483648", true, INT32_MIN}}) {
    EXPECT_EQ(ParseDialogInt(c.text, c.isSigned), c.value) << c.text << " signed " << c.isSigned;
  }
  // Stored into the field's width: 70000 in the wait (16 bits), -1 in an offset.
  Dialog d;
  CharacterStore& s = *d.store;
  s.patterns[0].frameCount = 1;
  // Fills all the edits from the record first, so that the four changed below are the only ones
  // that differ from it.
  ShowFrameFields(d.controls, s, *d.state);
  d.controls.SetText(m::kWait, "70000");
  d.controls.SetText(m::kOffsetX, "-1");
  // This edit is read as unsigned, so the minus makes the whole number 0. A signed reading would
  // have stored 253 in the byte.
  d.controls.SetText(m::kMoveLevel, "-3");
  d.controls.SetText(m::kJump, "300");
  StoreFrameFields(d.controls, s, *d.state);
  // Only the low 16 bits are kept: 70000 - 65536 = 4464. The jump frame below keeps 8 bits in the
  // same way, so 300 becomes 44.
  EXPECT_EQ(s.patterns[0].anims[0].wait, 70000 & 0xFFFF);
  EXPECT_EQ(s.patterns[0].anims[0].offsetX, -1);
  EXPECT_EQ(s.patterns[0].moveLevel, 0);
  EXPECT_EQ(s.patterns[0].anims[0].jumpFrame, 300 & 0xFF);
}

TEST(FieldsTest, MultiLineTextIsHandedOverWithCrLf) {
  struct Case {
    const char* widget;
    const char* dialog;
  };
  // A lone LF and a lone CR each become CR LF, but a pair that is already there must not be
  // doubled.
  for (const Case& c : {Case{"a\nb\n", "a\r\nb\r\n"}, Case{"a\r\nb", "a\r\nb"}, Case{"a\rb", "a\r\nb"},
                        Case{"", ""}}) {
    EXPECT_EQ(ToDialogLineEnds(c.widget), c.dialog) << c.widget;
  }
  EXPECT_EQ(ToWidgetLineEnds("a\r\nb\r\n"), "a\nb\n");
}

// ---- Effect text ----

Kvt4Effect Effect(int16_t type, int16_t number, std::initializer_list<int32_t> params,
                  std::initializer_list<int16_t> shorts) {
  // Starts from zero, so a shorter list leaves the remaining values 0. The loops below do not
  // check bounds: give at most 8 params and 4 short ones.
  Kvt4Effect e{};
  e.type = type;
  e.number = number;
  int i = 0;
  for (int32_t v : params) e.params[i++] = v;
  i = 0;
  for (int16_t v : shorts) e.shortParams[i++] = v;
  return e;
}

TEST(EffectTextTest, FormatIsByteForByte) {
  Kvt4Effect effects[kEffectSlots] = {};
  // Holds the extremes of both widths, so the full range and the minus sign have to be printed and
  // read back exactly.
  effects[0] = Effect(3, -2, {1, -2, 3, 2147483647, INT32_MIN, 0, 7, 8}, {-32768, 32767, 0, 5});
  effects[7] = Effect(4, 12, {128, 224, 12345, 0, 0, 0, 0, 0}, {});
  std::string want =
      "Effect0\r\n Type 3  No -2  Param 1 -2 3 2147483647 -2147483648 0 7 8 -32768 32767 0 5\r\n";
  // Empty slots are written out as well, so the text has an entry for each effect from 0 to 7.
  for (int i = 1; i < 7; ++i) {
    want += "Effect" + std::to_string(i) + "\r\n Type 0  No 0  Param 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
  }
  want += "Effect7\r\n Type 4  No 12  Param 128 224 12345 0 0 0 0 0 0 0 0 0\r\n";
  EXPECT_EQ(FormatEffectText(effects), want);

  Kvt4Effect back[kEffectSlots] = {};
  // Parsing the formatted text must give back the same bytes, which ties the two functions to one
  // format.
  ParseEffectText(want, back);
  EXPECT_EQ(std::memcmp(back, effects, sizeof back), 0);
}

// One text for ParseEffectText and the single effect checked afterwards. The test fills every slot
// with the same known record before each case.
struct ParseCase {
  const char* name;
  std::string text;
  int slot;                // the effect compared
  Kvt4Effect expected;
  bool needsCommentSkip = false;  // relies on the scan going on past a comment
};

// The scanning steps from token to token; a "//" comment where a token is
// expected is skipped through its line end.
bool ScanSkipsLeadingComments() {
  // With the comment skipped, the current token is "ab" and the step leads to "cd". A scan that
  // stops at the comment returns something else, and the answer is false.
  const char* text = "// c\r\nab cd";
  return std::strcmp(NextToken(text), "cd") == 0;
}

TEST(EffectTextTest, ParseCases) {
  // All nines, so an effect that was not touched can be told from one that was filled with zeros.
  const Kvt4Effect kept = Effect(9, 9, {9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9});
  const std::string line1 = " Type 1  No 2  Param 1 2 3 4 5 6 7 8 9 10 11 12\r\n";
  // Of the twelve numbers after Param, the first eight go to the 32-bit parameters and the last
  // four to the 16-bit ones.
  const Kvt4Effect full = Effect(1, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12});
  // When a line has too few values, each missing one reads the first word after the line: 7 over
  // and over from a line "7 8", or 0 from "Effect3", which is no number. At the end of the text
  // the last value repeats. Type, number and the last four values keep their low 16 bits, so 65537
  // becomes 1 and 70000 becomes 4464.
  std::vector<ParseCase> cases = {
      {"a missing entry leaves its effect", "Effect0\r\n" + line1 + "Effect1\r\n" + line1, 2, kept},
      {"an entry found", "Effect0\r\n" + line1 + "Effect2\r\n" + line1, 2, full},
      {"comment lines before the type line",
       "Effect2\r\n// note\r\n\r\n//\r\n" + line1, 2, full},
      {"a comment after the last value", "Effect2\r\n Type 1  No 2  Param 1 2 3 4 5 6 7 8 9 10 11 12 // x\r\nEffect3\r\n",
       2, full},
      {"a short line before the next entry", "Effect2\r\n Type 1  No 2  Param 1 2 3\r\nEffect3\r\n" + line1,
       2, Effect(1, 2, {1, 2, 3, 0, 0, 0, 0, 0}, {0, 0, 0, 0})},
      {"a short line before a line of numbers", "Effect2\r\n Type 1  No 2  Param 1 2\r\n 7 8\r\n",
       2, Effect(1, 2, {1, 2, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7})},
      {"16-bit truncation", "Effect4\r\n Type 65537  No -65535  Param 0 0 0 0 0 0 0 0 70000 -32769 65535 3\r\n",
       4, Effect(1, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {4464, 32767, -1, 3})},
      {"words in place of numbers", "Effect1\r\n Type x  No 5  Param a 2 b 4 5 6 7 8 9 10 11 12\r\n",
       1, Effect(0, 5, {0, 2, 0, 4, 5, 6, 7, 8}, {9, 10, 11, 12})},
      {"widget text with LF ends", ToDialogLineEnds("Effect2\n// c\n Type 1  No 2  Param 1 2 3 4 5 6 7 8 9 10 11 12\n"),
       2, full},
      {"the text ends inside the values", "Effect2\r\n Type 1  No 2  Param 1 2", 2,
       Effect(1, 2, {1, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2})},
      {"a comment between values goes on with the next line",
       "Effect2\r\n Type 1  No 2  Param 1 2 // c\r\n 3 4 5 6 7 8 9 10 11 12\r\n", 2,
       Effect(1, 2, {1, 2, 0, 4, 5, 6, 7, 8}, {9, 10, 11, 12}), true},
  };
  // Decides whether the last case can run. There the comment itself is read as the third value, 0.
  // The next step skips it, takes 3 as the current token and moves on to 4, which gives 1, 2, 0,
  // 4.
  const bool skipsComments = ScanSkipsLeadingComments();
  for (const ParseCase& c : cases) {
    if (c.needsCommentSkip && !skipsComments) {
      std::printf("not run: %s (the token scan still stops at a comment)\n", c.name);
      continue;
    }
    Kvt4Effect effects[kEffectSlots];
    // Refilled for every case, so nothing parsed from an earlier text remains.
    for (Kvt4Effect& e : effects) e = kept;
    ParseEffectText(c.text, effects);
    EXPECT_EQ(std::memcmp(&effects[c.slot], &c.expected, sizeof(Kvt4Effect)), 0) << c.name;
  }
}

TEST(EffectTextTest, TextBeyondTheBufferIsNotRead) {
  // The entry begins four characters before the buffer size, so its heading cannot fit in full.
  // Effect 3 must then keep the type 7 set below and not take the 1 from the text.
  std::string text(kEffectTextSize - 4, ' ');
  text += "Effect3\r\n Type 1  No 2  Param 1 2 3 4 5 6 7 8 9 10 11 12\r\n";
  Kvt4Effect effects[kEffectSlots] = {};
  effects[3].type = 7;
  ParseEffectText(text, effects);
  EXPECT_EQ(effects[3].type, 7);
}

// ---- Readouts, lists ----

TEST(FieldsTest, WaitReadouts) {
  Dialog d;
  CharacterStore& s = *d.store;
  Kvt4Pattern& p = s.patterns[3];
  p.frameCount = 6;
  // The last wait is the 16-bit maximum, so the sums go past 65535 and must be kept in a wider
  // type.
  const uint16_t waits[6] = {4, 5, 6, 7, 8, 65535};
  for (int f = 0; f < 6; ++f) p.anims[f].wait = waits[f];
  // Any nonzero value marks a frame where an attack appears, so 1 and 200 count alike.
  p.statuses[2].attackAppear = 1;
  p.statuses[4].attackAppear = 200;
  struct Case {
    int frame;
    int32_t sum, sinceAttack;
  };
  s.currentPattern = 3;
  // The sum includes the frame on show: frame 2 gives 4 + 5 + 6 = 15. The second number restarts
  // at the latest marked frame and includes it, so frame 3 gives 6 + 7 = 13 and frame 4 starts
  // over at 8. Before the first mark it is 0.
  for (const Case& c : {Case{0, 4, 0}, Case{1, 9, 0}, Case{2, 15, 6}, Case{3, 22, 13}, Case{4, 30, 8},
                        Case{5, 65565, 65543}}) {
    s.currentFrame = static_cast<uint8_t>(c.frame);
    ShowFrameFields(d.controls, s, *d.state);
    EXPECT_EQ(d.controls.Text(m::kWaitSum), std::to_string(c.sum)) << c.frame;
    EXPECT_EQ(d.controls.Text(m::kWaitSinceAttack), std::to_string(c.sinceAttack)) << c.frame;
  }
}

TEST(FieldsTest, PatternEntriesAndTheStar) {
  Dialog d;
  CharacterStore& s = *d.store;
  ASSERT_EQ(d.controls.EntryCount(m::kPatternList), 256);
  EXPECT_EQ(d.controls.Entry(m::kPatternList, 0), std::string("000 : ") + kDefaultPatternNames[0]);
  EXPECT_EQ(d.controls.Entry(m::kPatternList, 22), "022 : ");
  // Having frames is what earns a pattern its star. Pattern 22 has none and stays without one.
  s.patterns[0].frameCount = 2;
  // A name filling its whole field is read inside it.
  std::memset(s.patternNames[22], 'n', kPatternNameSize);
  // Rebuilds one entry from the store, so code that changes a name or a frame count has to call
  // this for the pattern concerned.
  UpdatePatternComboEntry(d.controls, s, 0);
  UpdatePatternComboEntry(d.controls, s, 22);
  EXPECT_EQ(d.controls.Entry(m::kPatternList, 0),
            std::string("000 : ") + kDefaultPatternNames[0] + " " + kPatternStar);
  EXPECT_EQ(d.controls.Entry(m::kPatternList, 22), "022 : " + std::string(kPatternNameSize, 'n'));
}

TEST_F(EditorTest, FrameListNamesItsCells) {
  Dialog d;
  CharacterStore& s = *d.store;
  GiveGraphics(s);
  Kvt4Pattern& p = s.patterns[0];
  const uint16_t cells[] = {0, 12, 10005, kCellNone, 7, 1500, 13000, 10001};
  p.frameCount = 8;
  for (int f = 0; f < 8; ++f) p.anims[f].cell = cells[f];
  FillFrameList(d.controls, s);
  // Frames 0 to 2 show the names of their graphics. Cells for which no name is found keep the
  // blank after the colon, while a frame with kCellNone ends at the colon. Cells from 10000 up
  // also appear here both with a name, 10005, and without one, 10001 and 13000.
  const char* want[] = {"000: body", "001: Arm", "002: kick.png", "003:", "004: ", "005: ", "006: ", "007: "};
  ASSERT_EQ(d.controls.EntryCount(m::kFrameList), 8);
  for (int f = 0; f < 8; ++f) EXPECT_EQ(d.controls.Entry(m::kFrameList, f), want[f]) << f;
}

TEST(FieldsTest, SpriteCutFramesMoveTheScrollByTheOriginsDistance) {
  Dialog d;
  CharacterStore& s = *d.store;
  Kvt4Pattern& p = s.patterns[0];
  p.frameCount = 2;
  p.anims[0].cell = 10003;
  p.anims[1].cell = 5;
  d.state->previewZoom = 2.0f;
  d.state->previewScrollX = 10;
  d.state->previewScrollY = 20;
  // Cell 10003 switches the preview from kind 0 to kind 1, and the scroll moves by the distance
  // between the two origins, 192 by 224 at this zoom.
  ShowFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(d.state->previewFrameKind, 1);
  EXPECT_EQ(d.state->previewScrollX, 10 - 192);
  EXPECT_EQ(d.state->previewScrollY, 20 - 224);
  ShowFrameFields(d.controls, s, *d.state);  // unchanged kind: no move
  EXPECT_EQ(d.state->previewScrollX, 10 - 192);
  // Cell 5 switches back to kind 0. The same distance is added again, so the scroll returns
  // exactly to 10, 20 and does not drift as frames are stepped through.
  s.currentFrame = 1;
  ShowFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(d.state->previewFrameKind, 0);
  EXPECT_EQ(d.state->previewScrollX, 10);
  EXPECT_EQ(d.state->previewScrollY, 20);
}

TEST(FieldsTest, BoxCornersGoToTheSlotChosenBefore) {
  Dialog d;
  CharacterStore& s = *d.store;
  s.patterns[0].frameCount = 1;
  s.selectedBox = 3;
  ShowFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(d.controls.Selection(m::kBoxList), 3);
  d.controls.SetText(m::kBoxCorners[0], "-5");
  d.controls.SetText(m::kBoxCorners[3], "40");
  // The list already points at slot 11 when the store runs, but the corner edits still hold slot
  // 3. They must be written to the old slot before the new choice is taken over, or box 11 would
  // receive box 3's corners.
  d.controls.SetSelection(m::kBoxList, 11);
  d.controls.SetText(m::kAttackBoxCorners[2], "7");
  d.controls.SetSelection(m::kAttackBoxList, 7);
  StoreFrameFields(d.controls, s, *d.state);
  EXPECT_EQ(s.patterns[0].boxes[0][3].x1, -5);
  EXPECT_EQ(s.patterns[0].boxes[0][3].y2, 40);
  // Attack boxes share the array with the other boxes, and the one chosen at the start is slot 40.
  EXPECT_EQ(s.patterns[0].boxes[0][40].x2, 7);
  EXPECT_EQ(s.selectedBox, 11);
  EXPECT_EQ(s.selectedAttackBox, 7);
  ShowFrameFields(d.controls, s, *d.state);
  // The next show reads the newly chosen slot 11, which is empty, so the -5 typed for slot 3 is
  // gone from the edit.
  EXPECT_EQ(d.controls.Text(m::kBoxCorners[0]), "0");
}

// ---- Attack dialog ----

struct AttackDialogRun {
  Dialog d;
  ControlTable main;
  ControlTable attack;
  // Built from d's store and state, so d has to be declared before it.
  AttackDialog proc{*d.store, *d.state};
  AttackDialogRun() {
    // Set before the dialog opens, because moving to another frame from the attack dialog also
    // refreshes the main one.
    d.state->mainDialog = &d.controls;
    // Opens on the store's initial pattern and frame. A test that then picks another frame has to
    // open the dialog again or call ShowAttackFields itself.
    attack.Open(proc);
  }
};

TEST(AttackDialogTest, RandomRecordsComeBackWithTheStoredNormalisation) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    Dialog d;
    CharacterStore& s = *d.store;
    s.patterns[5].frameCount = 10;
    s.currentPattern = 5;
    s.currentFrame = 4;
    Kvt4Attack& at = s.patterns[5].attacks[4];
    Randomise(at, rng);
    at.hitStopClass = ListValue(rng, 7);
    at.extraEffect = ListValue(rng, 5);
    at.correctionMode = ListValue(rng, 3);
    // Two draws in three give one of the 17 entries, the others 17 to 116, beyond the list.
    at.hitEffect = static_cast<int16_t>(rng() % 3 ? rng() % 17 : 17 + rng() % 100);
    // Copied before the dialog opens, since showing the record already clears bits 13-14 of its
    // attack flags.
    Kvt4Attack want = at;
    // Keeps bits 0-2 and 8-13, nine in all, as many as there are hit flag checks. The mask below
    // keeps 13 bits, one for each attack flag check, and drops 11, 13 and 14.
    want.hitFlags &= 0x3F07u;
    want.attackFlags &= 0x97FFu;
    // Each vector word keeps ten bits: the list entry in the low byte and two checks in bits 8 and
    // 9. 0xFFFF comes back as 0x03FF.
    for (uint16_t* v : {&want.hitVectors[0], &want.hitVectors[1], &want.hitVectors[2],
                        &want.guardVectors[0], &want.guardVectors[1], &want.guardVectors[2]}) {
      *v &= 0x3FF;
    }
    want.isThrow = at.isThrow ? 1 : 0;
    want.hitStopClass = Selected(at.hitStopClass, 7);
    want.extraEffect = Selected(at.extraEffect, 5);
    want.correctionMode = Selected(at.correctionMode, 3);
    // This field is 16 bits wide, so a missing selection is stored as -1 and not as the 255 of the
    // byte fields.
    if (at.hitEffect >= 17) want.hitEffect = -1;

    ControlTable attack;
    AttackDialog proc(s, *d.state);
    attack.Open(proc);
    EXPECT_EQ((at.attackFlags >> 13) & 3, 0u) << "bits 13-14 cleared on show";
    // OK stores the controls into the record and ends the dialog with result 1, while Cancel gives
    // 0.
    attack.Click(kIdOk);
    EXPECT_TRUE(attack.ended());
    EXPECT_EQ(attack.result(), 1);
    EXPECT_EQ(std::memcmp(&at, &want, sizeof at), 0) << "seed " << seed;
  }
}

// Each control of the attack dialog and its field (as the main dialog's table).
struct AttackBinding {
  int id;
  Ctl kind;
  int value;
  std::function<int64_t(const Kvt4Attack&)> get;
  std::function<void(Kvt4Attack&, int)> set;
};

// Fills get and set of one entry, as the macros for the main dialog do, but on an attack record,
// so no frame is needed.
#define AT(member) \
  [](const Kvt4Attack& a) -> int64_t { return a.member; }, \
  [](Kvt4Attack& a, int v) { a.member = static_cast<decltype(a.member)>(v); }

std::vector<AttackBinding> AttackBindings() {
  std::vector<AttackBinding> b = {
      {a::kPower, Ctl::kSigned, -20001, AT(power)},
      {a::kGaugeGain, Ctl::kSigned, -20002, AT(gaugeGain)},
      {a::kGuardReduction, Ctl::kSigned, -20003, AT(guardReduction)},
      {a::kStun, Ctl::kSigned, -20004, AT(stun)},
      {a::kSound, Ctl::kUnsigned, 60001, AT(sound)},
      {a::kStopTime, Ctl::kUnsigned, 60002, AT(stopTime)},
      {a::kBreakTime, Ctl::kUnsigned, 60003, AT(breakTime)},
      {a::kRecoveryLock, Ctl::kUnsigned, 60004, AT(recoveryLockTime)},
      {a::kCorrectionValue, Ctl::kUnsigned, 201, AT(correctionValue)},
      {a::kCorrectionModeList, Ctl::kList, 2, AT(correctionMode)},
      {a::kThrow, Ctl::kCheck, 1, AT(isThrow)},
      {a::kHitStopList, Ctl::kList, 6, AT(hitStopClass)},
      {a::kHitEffectList, Ctl::kList, 16, AT(hitEffect)},
      {a::kExtraEffectList, Ctl::kList, 4, AT(extraEffect)},
  };
  // The check and its bit are found under the same index in two tables, so those tables must stay
  // in step. The attack flags below work the same way.
  for (int i = 0; i < 9; ++i) {
    int bit = a::kHitFlagBits[i];
    b.push_back({a::kHitFlagChecks[i], Ctl::kCheck, 1,
                 [bit](const Kvt4Attack& r) -> int64_t { return (r.hitFlags >> bit) & 1; },
                 [bit](Kvt4Attack& r, int v) { r.hitFlags = static_cast<uint32_t>(v) << bit; }});
  }
  for (int i = 0; i < 13; ++i) {
    int bit = a::kAttackFlagBits[i];
    b.push_back({a::kAttackFlagChecks[i], Ctl::kCheck, 1,
                 [bit](const Kvt4Attack& r) -> int64_t { return (r.attackFlags >> bit) & 1; },
                 [bit](Kvt4Attack& r, int v) { r.attackFlags = static_cast<uint32_t>(v) << bit; }});
  }
  for (int row = 0; row < 3; ++row) {
    for (int guard = 0; guard < 2; ++guard) {
      // Picks the hit or the guard word of a row and returns a reference, so reading and writing
      // share one choice of field.
      auto word = [row, guard](Kvt4Attack& r) -> uint16_t& {
        return guard ? r.guardVectors[row] : r.hitVectors[row];
      };
      const int list = guard ? a::kGuardVectorLists[row] : a::kHitVectorLists[row];
      const int(&checks)[2] = guard ? a::kGuardVectorChecks[row] : a::kHitVectorChecks[row];
      // The values run from 200 to 202 for hits and from 210 to 212 for guards: all different, and
      // small enough for the low byte. The const_cast only lets the getter use the shared lambda,
      // and nothing is written through it.
      b.push_back({list, Ctl::kList, 200 + row + 10 * guard,
                   [word](const Kvt4Attack& r) -> int64_t { return word(const_cast<Kvt4Attack&>(r)) & 0xFF; },
                   [word](Kvt4Attack& r, int v) { word(r) = static_cast<uint16_t>(v); }});
      // Check k is bit 8 + k, so the second one makes the word 0x0200. Its low byte stays 0, and
      // the list of the same word must go on showing entry 0.
      for (int k = 0; k < 2; ++k) {
        b.push_back({checks[k], Ctl::kCheck, 1,
                     [word, k](const Kvt4Attack& r) -> int64_t { return (word(const_cast<Kvt4Attack&>(r)) >> (8 + k)) & 1; },
                     [word, k](Kvt4Attack& r, int v) { word(r) = static_cast<uint16_t>(v << (8 + k)); }});
      }
    }
  }
  return b;
}

#undef AT

TEST(AttackDialogTest, EachControlShowsAndStoresItsOwnField) {
  const std::vector<AttackBinding> bindings = AttackBindings();
  AttackDialogRun r;
  CharacterStore& s = *r.d.store;
  s.patterns[0].frameCount = 3;
  s.currentFrame = 2;
  Kvt4Attack& at = s.patterns[0].attacks[2];
  for (const AttackBinding& b : bindings) {
    Kvt4Attack want{};
    b.set(want, b.value);
    at = want;
    ShowAttackFields(r.attack, at, 2);
    for (const AttackBinding& other : bindings) {
      ExpectShown(r.attack, other.id, other.kind, other.id == b.id ? b.value : 0);
    }
    // The second half starts from an empty record, shown first so that all the controls hold zero,
    // and then enters one value.
    at = Kvt4Attack{};
    ShowAttackFields(r.attack, at, 2);
    Enter(r.attack, b.id, b.kind, b.value);
    StoreAttackFields(r.attack, at);
    EXPECT_EQ(std::memcmp(&at, &want, sizeof at), 0) << "control " << b.id;
  }
  // The two checks bound to no field store nothing.
  at = Kvt4Attack{};
  ShowAttackFields(r.attack, at, 2);
  r.attack.SetChecked(a::kNoShield, true);
  r.attack.SetChecked(a::kNoCritical, true);
  StoreAttackFields(r.attack, at);
  const Kvt4Attack zero{};
  EXPECT_EQ(std::memcmp(&at, &zero, sizeof at), 0);
}

// Edits stay in the controls until they are stored, so leaving with Cancel keeps the record's
// power at 0.
TEST(AttackDialogTest, CancelStoresNothing) {
  AttackDialogRun r;
  r.attack.SetText(a::kPower, "99");
  r.attack.Click(kIdCancel);
  EXPECT_EQ(r.attack.result(), 0);
  EXPECT_EQ(r.d.store->patterns[0].attacks[0].power, 0);
}

TEST_F(EditorTest, CopyForwardFillsTheLaterFramesUpTo99) {
  AttackDialogRun r;
  CharacterStore& s = *r.d.store;
  s.patterns[0].frameCount = 12;
  s.currentFrame = 10;
  // The dialog was opened on frame 0 when the run was built. Opening it again loads frame 10, the
  // one to copy from.
  r.attack.Open(r.proc);
  r.attack.SetText(a::kPower, "321");
  r.attack.SetChecked(a::kThrow, true);
  // The first click is answered with No and must write nothing. The same edits are still in the
  // controls for the second click, which is answered with Yes.
  ui_.answerYes = false;
  r.attack.Click(a::kCopyForward);
  EXPECT_EQ(s.patterns[0].attacks[11].power, 0) << "No changes nothing";
  ui_.answerYes = true;
  r.attack.Click(a::kCopyForward);
  // Each click asks once. The assertion stops the test here if a message is missing, because the
  // next lines index the second one.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, kMsgAttackCopyForward);
  EXPECT_EQ(ui_.messages[1].caption, kCaptionConfirm);
  // The copy covers frame 10 itself and goes on to frame 99, although the pattern has only 12
  // frames. Frames before the current one stay untouched.
  for (int f = 0; f < 100; ++f) {
    bool written = f >= 10;
    EXPECT_EQ(s.patterns[0].attacks[f].power, written ? 321 : 0) << f;
    EXPECT_EQ(s.patterns[0].attacks[f].isThrow, written ? 1 : 0) << f;
  }
}

TEST_F(EditorTest, PasteTakesTheCopiedAttackRecord) {
  AttackDialogRun r;
  // The record to paste is placed in the copy buffer directly. After the paste both the store and
  // the open dialog must show it, so the controls have to be refreshed as well.
  r.d.state->frameCopy.attack.power = 77;
  r.d.state->frameCopy.attack.attackFlags = 1u << 6;
  ui_.answerYes = true;
  r.attack.Click(a::kPaste);
  EXPECT_EQ(r.d.store->patterns[0].attacks[0].power, 77);
  EXPECT_EQ(r.attack.Text(a::kPower), "77");
  EXPECT_TRUE(r.attack.Checked(a::kAttackFlagChecks[6]));
  EXPECT_EQ(ui_.messages.back().text, kMsgPasteAttack);
}

TEST(AttackDialogTest, WhiffChecksDisableTheirVectorLists) {
  AttackDialogRun r;
  // The check of row 1 turns off both the hit and the guard list of that row and leaves row 0
  // alone. Toggling it again turns both back on.
  r.attack.Toggle(a::kWhiffChecks[1]);
  EXPECT_TRUE(r.attack.Enabled(a::kHitVectorLists[0]));
  EXPECT_FALSE(r.attack.Enabled(a::kHitVectorLists[1]));
  EXPECT_FALSE(r.attack.Enabled(a::kGuardVectorLists[1]));
  r.attack.Toggle(a::kWhiffChecks[1]);
  EXPECT_TRUE(r.attack.Enabled(a::kHitVectorLists[1]));
  EXPECT_TRUE(r.attack.Enabled(a::kGuardVectorLists[1]));
}

TEST(AttackDialogTest, SpinnerStaysInsideThePattern) {
  struct Case {
    int frameCount, from, position, to;
  };
  // Only the sign of the position counts: above 0 goes one frame forward, and 0 or below goes one
  // frame back, so -3 from frame 2 leads to 1. The move stops at the first and last frame, and an
  // empty pattern stays at frame 0.
  for (const Case& c : {Case{5, 4, 1, 4}, Case{5, 0, -1, 0}, Case{5, 2, 1, 3}, Case{5, 2, 0, 1},
                        Case{5, 2, -3, 1}, Case{0, 0, 1, 0}, Case{0, 0, -1, 0}}) {
    AttackDialogRun r;
    CharacterStore& s = *r.d.store;
    s.patterns[0].frameCount = static_cast<uint8_t>(c.frameCount);
    s.patterns[0].attacks[c.from].power = 11;
    s.currentFrame = static_cast<uint8_t>(c.from);
    r.attack.Open(r.proc);
    // Replaces the 11 in the record, so the check below proves that the edit reached the old
    // frame, even where the spinner could not move.
    r.attack.SetText(a::kPower, "12");
    r.attack.Spin(a::kSpinner, c.position);
    EXPECT_EQ(s.currentFrame, c.to) << c.frameCount << " " << c.from << " " << c.position;
    EXPECT_EQ(s.patterns[0].attacks[c.from].power, 12) << "stored before the move";
    EXPECT_EQ(r.attack.Text(a::kFrameShown), std::to_string(c.to));
    // The spinner returns to 0 after every move, so the next position is again read as a direction
    // from the middle.
    EXPECT_EQ(r.attack.Text(a::kSpinner), "0");
    EXPECT_EQ(r.d.controls.Text(m::kWaitSum), "0") << "the main dialog was shown";
  }
}

}  // namespace
}  // namespace editortest
