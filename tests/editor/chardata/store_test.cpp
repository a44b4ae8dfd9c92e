// The character store: defaults, names and value lists.
#include <cstring>

#include "editor/CharacterStore.h"
#include "editor/EditorTexts.h"
#include "editor_fixture.h"

namespace editortest {
namespace {

using namespace editor;

// Pins the values a fresh store starts with and the limits on what goes into its fixed fields. The
// tests need no folder or interface, so they use TEST rather than the fixture. Several fill the
// target with other values first, because a match with fresh memory would prove nothing. A box
// counts as present when x1 differs from x2 and y1 from y2, in either order, so swapped corners
// pass.
TEST(StoreTest, BoxPresenceNeedsAnExtentBothWays) {
  struct Case {
    Kvt4Box box;
    bool present;
  };
  for (const Case& c : {Case{{0, 0, 0, 0}, false}, Case{{5, -3, 5, 40}, false}, Case{{-3, 7, 9, 7}, false},
                        Case{{0, 0, 1, 1}, true}, Case{{10, 10, -10, -10}, true}}) {
    EXPECT_EQ(IsBoxPresent(c.box), c.present) << c.box.x1 << "," << c.box.y1 << "," << c.box.x2 << "," << c.box.y2;
  }
}

TEST(StoreTest, OpeningDefaults) {
  auto store = std::make_unique<CharacterStore>();
  store->patterns[36].statuses[5].stance = 2;  // cleared first
  store->patterns[200].frameCount = 3;
  InitCharacterStore(*store);
  const Kvt4Pattern* p = store->patterns;
  EXPECT_EQ(p[200].frameCount, 0);
  // The samples reach up to frame 99 because the defaults are not limited to frames in use.
  // Patterns 35 and 36 differ in stance, so a range running one too far would show.
  for (int f : {0, 57, 99}) {
    EXPECT_EQ(p[36].statuses[f].stance, 0);
    EXPECT_EQ(p[35].statuses[f].stance, 1);
    EXPECT_EQ(p[13].statuses[f].stance, 2);
    EXPECT_EQ(p[0].statuses[f].canAct, 1);
    EXPECT_EQ(p[0].statuses[f].stance, 0);
    EXPECT_EQ(p[33].statuses[f].canAct, 1);
    EXPECT_EQ(p[33].statuses[f].stance, 1);
    EXPECT_EQ(p[17].statuses[f].canAct, 0);
    EXPECT_EQ(p[255].anims[f].animeFlag, 1);
  }
  EXPECT_STREQ(store->patternNames[0], "\x97\xa7\x82\xbf");  // "立ち"
  EXPECT_STREQ(store->patternNames[22], "");
  EXPECT_STREQ(store->patternNames[52], kDefaultPatternNames[52]);
}

TEST(StoreTest, MoveInfoDefaultsWriteTheWholeClassByte) {
  auto store = std::make_unique<CharacterStore>();
  struct Case {
    int pattern, moveClass, level;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{4, 1, 0}, Case{5, 1, 10}, Case{9, 1, 20}, Case{0, 0, 0}, Case{40, 0, 0}}) {
    // These leftovers must vanish: the class byte is replaced, not merged bit by bit, and pattern
    // 40 is set to 0 rather than left alone.
    store->patterns[c.pattern].moveClass = 0xC5;
    store->patterns[c.pattern].moveLevel = 99;
    ApplyMoveInfoDefaults(store->patterns, c.pattern);
    EXPECT_EQ(store->patterns[c.pattern].moveClass, c.moveClass) << c.pattern;
    EXPECT_EQ(store->patterns[c.pattern].moveLevel, c.level) << c.pattern;
  }
}

TEST(StoreTest, NamesAreBoundedToTheirField) {
  auto store = std::make_unique<CharacterStore>();
  std::memset(store->patternNames[4], 'x', kPatternNameSize);
  SetPatternName(*store, 3, std::string(200, 'a').c_str());
  EXPECT_EQ(std::strlen(store->patternNames[3]), 61u);
  EXPECT_EQ(store->patternNames[4][0], 'x');  // the next name is untouched

  // 60 single bytes and a two-byte character: the character does not fit whole.
  std::string text = std::string(60, 'b') + "\x97\xa7" + "c";
  // 60 + 2 = 62 passes the limit of 61, so the copy stops before the character instead of leaving
  // a lone lead byte, and c is not pulled forward.
  SetPatternName(*store, 3, text.c_str());
  EXPECT_EQ(std::string(store->patternNames[3]), std::string(60, 'b'));
  SetPatternName(*store, 3, nullptr);
  EXPECT_STREQ(store->patternNames[3], "");

  EXPECT_TRUE(SetCurrentDataPath(*store, std::string(255, 'p').c_str()));
  // Unlike a name, a path that is too long is refused and not cut, so the earlier one stays.
  EXPECT_FALSE(SetCurrentDataPath(*store, std::string(256, 'q').c_str()));
  EXPECT_EQ(store->currentDataPath[0], 'p');
}

TEST(StoreTest, ValueListsKeepTheirShiftJisBytes) {
  EXPECT_STREQ(kConditionTypeNames[0], "000 : \x82\xc8\x82\xb5");              // "000 : なし"
  EXPECT_STREQ(kConditionTypeNames[38], "038 :");
  EXPECT_STREQ(kConditionTypeNames[50], "050 EFFECT\x94\xbd\x8e\xcb\x94\xbb\x92\xe8:");
  EXPECT_STREQ(kConditionTypeNames[255], "255 :");
  EXPECT_STREQ(kPriorityNames[12], "\x8e\xe8\x91O 9");                         // "手前 9"
  EXPECT_STREQ(kDisplayTransformNames[3], "90\x81\x8b\x89\xf1\x93]");          // "90°回転"
  // The doubled backslash is one byte, 5C. Written singly it would pair with the next backslash
  // and turn \x97 into plain text.
  EXPECT_STREQ(kAttackFlagNames[0], "\x8d\xed\x82\xe8\x94\\\x97\xcd");         // "削り能力" (trail byte 0x5C)
  EXPECT_STREQ(kAttackFlagNames[11], "");
  EXPECT_STREQ(kBoxSlotNames[30], "");
  EXPECT_STREQ(kCaptionError, "\x82\xbe\x82\xdf");
}

}  // namespace
}  // namespace editortest
