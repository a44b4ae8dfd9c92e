// The batch data tools: decompose, .cgd graphics lists, data-only batches, the
// effect-use report and the compare report.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/CharacterFile.h"
#include "editor/ControlIds.h"
#include "editor/DataTools.h"
#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "editor/chardata/editor_fixture.h"
#include "formats/kelvot4_writer.h"
#include "host/sjis.h"

namespace {

using namespace editor;
using testsupport::GetLe32;

// Runs the batch tools end to end: a test fills a store, saves it as a data file in the scratch
// folder, lets a tool load or write files, and checks what lands on disk. File and folder choices
// come from the queues in ui_, so they are pushed before the call that asks for them. The batches
// load into the store they are given, so later checks see the last file that loaded. The tools
// write Shift-JIS while the literals here are UTF-8; this helper converts them, and a failed
// conversion fails the test.
std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(host::Utf8ToSjis(utf8, &out)) << utf8;
  return out;
}

class DataToolsTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    // The base goes first: it makes the scratch folder current and installs the fake interface.
    EditorTest::SetUp();
    store_ = NewStore();
    InitCharacterStore(*store_);
  }
  // A full data file of `s` under `name`.
  void SaveAs(CharacterStore& s, const std::string& name) {
    HeapBlock image;
    // A failed ASSERT leaves this helper but not the calling test, which goes on without the file.
    ASSERT_TRUE(BuildCharacterImage(s, false, false, &image));
    ASSERT_TRUE(testsupport::WriteFile(Path(name), std::vector<uint8_t>(image.data(), image.data() + image.size())));
  }
  // Builds the list from the graphics the store holds at that moment, so call it again after
  // changing them.
  std::vector<uint8_t> Cgd() {
    std::vector<uint8_t> out;
    EXPECT_TRUE(BuildGraphicsList(*store_, &out));
    return out;
  }
  std::unique_ptr<CharacterStore> store_;
};

TEST_F(DataToolsTest, BaseNameFromTheDataPath) {
  // With no data path set the name falls back to Output.
  EXPECT_EQ(ToolsBaseName(*store_), "Output");
  // The folder is removed before the extension, so the dot in a.b does not count and noext stays
  // whole. Only the last extension goes: ryu.v2.dat gives ryu.v2.
  const char* cases[][2] = {{"C:\\chars\\ryu.v2.dat", "ryu.v2"}, {"chara", "chara"}, {"a.b\\noext", "noext"}};
  for (auto& c : cases) {
    ASSERT_TRUE(SetCurrentDataPath(*store_, c[0]));
    EXPECT_EQ(ToolsBaseName(*store_), c[1]) << c[0];
  }
  ControlTable t;
  ToolsDialog dialog(*store_);
  t.Open(dialog);
  // The path from the last case is still in the store, and the dialog fills its field from it.
  EXPECT_EQ(t.Text(tools115::kBaseName), "noext");
}

TEST_F(DataToolsTest, DecomposeWritesTheImagesByteForByte) {
  // Neither graphics: the folder is still asked for, nothing is written.
  ui_.folderAnswers.push_back(dir_.path());
  DecomposeData(*store_, nullptr, "x");
  // The used-up answer proves that the folder was asked for.
  EXPECT_TRUE(ui_.folderAnswers.empty());
  EXPECT_FALSE(Exists("x.cg"));
  EXPECT_FALSE(Exists("x.pat"));

  GiveGraphics(*store_);
  // The queue is empty again, so this is a cancel and must write nothing although the graphics are
  // now loaded.
  DecomposeData(*store_, nullptr, "x");  // cancelled
  EXPECT_FALSE(Exists("x.cg"));
  ui_.folderAnswers.push_back(dir_.path());
  DecomposeData(*store_, nullptr, "x");
  EXPECT_EQ(ReadBytes("x.cg"), std::vector<uint8_t>(store_->cgImage.data(), store_->cgImage.data() + store_->cgImage.size()));
  EXPECT_EQ(ReadBytes("x.pat"),
            std::vector<uint8_t>(store_->partsImage.data(), store_->partsImage.data() + store_->partsImage.size()));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DataToolsTest, GraphicsListHeadWordsAndSections) {
  std::vector<uint8_t> cg = testsupport::MakeKvt4CgFile({{2, "a.bmp"}, {7, "b.bmp"}});
  std::vector<uint8_t> parts = testsupport::MakeKvt4PartsFile({{0, "body"}, {3, "arm"}});
  ASSERT_TRUE(store_->cgImage.Assign(cg.data(), cg.size()));
  std::vector<uint8_t> onlyCg = Cgd();
  // The sprite-cut section is its 20272-byte header plus one 72-byte head for each of the two
  // images, 20416 bytes; nothing else of the images goes in.
  const uint32_t sizeB = 20272 + 72 * 2;
  ASSERT_EQ(onlyCg.size(), 16 + sizeB);
  // The list opens with four words: size and offset of the parts section, then size and offset of
  // the sprite-cut section. Without parts the first two are 0 and the sprite cuts start right
  // after these 16 bytes.
  EXPECT_EQ(GetLe32(onlyCg, 0), 0u);
  EXPECT_EQ(GetLe32(onlyCg, 4), 0u);
  EXPECT_EQ(GetLe32(onlyCg, 8), sizeB);
  EXPECT_EQ(GetLe32(onlyCg, 12), 16u);
  // The header with offsets into the section, every other byte as it was.
  for (size_t i = 0; i < 20272; ++i) {
    // Skips the 3000 four-byte image offsets, 8260 to 20259, which are rewritten and checked
    // below.
    if (i >= 8260 && i < 8260 + 12000) continue;
    ASSERT_EQ(onlyCg[16 + i], cg[i]) << i;
  }
  for (int n = 0; n < 3000; ++n) {
    // Heads are packed in index order and their offsets count from the start of the section: image
    // 2 is at 20272, image 7 at 20344. An unused slot holds FFFFFFFF, not 0.
    const uint32_t expected = n == 2 ? 20272 : n == 7 ? 20272 + 72 : 0xFFFFFFFFu;
    ASSERT_EQ(GetLe32(onlyCg, 16 + 8260 + 4 * n), expected) << n;
  }
  // The source's own table gives the place of the original head: 8260 + 8 is slot 2, and 8260 + 28
  // below is slot 7.
  EXPECT_EQ(std::memcmp(&onlyCg[16 + 20272], &cg[GetLe32(cg, 8260 + 8)], 72), 0);
  EXPECT_EQ(std::memcmp(&onlyCg[16 + 20272 + 72], &cg[GetLe32(cg, 8260 + 28)], 72), 0);

  store_->cgImage.Release();
  ASSERT_TRUE(store_->partsImage.Assign(parts.data(), parts.size()));
  std::vector<uint8_t> onlyParts = Cgd();
  // 51884 is the 40044-byte parts header plus a block of 11840 bytes.
  ASSERT_EQ(onlyParts.size(), 16u + 51884);
  EXPECT_EQ(GetLe32(onlyParts, 0), 51884u);
  EXPECT_EQ(GetLe32(onlyParts, 4), 16u);
  EXPECT_EQ(GetLe32(onlyParts, 8), 0u);
  // Even with no sprite cuts their offset word is 16, not 0, so the size of 0 is what tells that
  // they are absent.
  EXPECT_EQ(GetLe32(onlyParts, 12), 16u);
  EXPECT_EQ(std::memcmp(&onlyParts[16], parts.data(), 40044), 0);
  // The word at 40040 locates this block in the source; in the list it follows the header
  // directly.
  EXPECT_EQ(std::memcmp(&onlyParts[16 + 40044], &parts[GetLe32(parts, 40040)], 11840), 0);

  ASSERT_TRUE(store_->cgImage.Assign(cg.data(), cg.size()));
  std::vector<uint8_t> both = Cgd();
  // With both present the sprite cuts start behind the parts, at 16 + 51884 = 51900.
  EXPECT_EQ(GetLe32(both, 12), 16u + 51884);
  EXPECT_EQ(both.size(), 16u + 51884 + sizeB);

  // Written through the file: the same bytes.
  ASSERT_TRUE(WriteGraphicsListFile(*store_, "both.cgd"));
  EXPECT_EQ(ReadBytes("both.cgd"), both);
}

TEST_F(DataToolsTest, GraphicsListRefusesPartsItCannotCopy) {
  struct Case {
    const char* name;
    uint32_t at, value;
  } cases[] = {{"version 3", 0, 3}, {"page block outside", 40040, 0x7FFFFFF0u}};
  for (const Case& c : cases) {
    std::vector<uint8_t> parts = testsupport::MakeKvt4PartsFile({{0, "body"}});
    testsupport::PutLe32(parts, c.at, c.value);
    ASSERT_TRUE(store_->partsImage.Assign(parts.data(), parts.size()));
    std::vector<uint8_t> out;
    EXPECT_FALSE(BuildGraphicsList(*store_, &out)) << c.name;
    EXPECT_FALSE(WriteGraphicsListFile(*store_, "x.cgd")) << c.name;
    // A refused list must not leave an empty or partial file behind.
    EXPECT_FALSE(Exists("x.cgd")) << c.name;
  }
  // A parts image cut short of its header.
  std::vector<uint8_t> cut(1000, 0);
  // Word 0 reads as 2 and not as the refused 3, so this case turns on the length.
  cut[0] = 2;
  ASSERT_TRUE(store_->partsImage.Assign(cut.data(), cut.size()));
  std::vector<uint8_t> out;
  EXPECT_FALSE(BuildGraphicsList(*store_, &out));
}

// A character whose pattern 1 frame 0 carries the given effects.
void GiveEffects(CharacterStore& s, std::initializer_list<Kvt4Effect> effects) {
  Kvt4Pattern& p = s.patterns[1];
  // A pattern without frames is passed over by the report, so the effects need a frame count to be
  // seen.
  p.frameCount = 2;
  int slot = 0;
  // A condition holds 8 effects, so the ninth goes to slot 0 of the next condition. Slots beyond
  // the given list are not cleared, so a shorter second call would leave old effects behind.
  for (const Kvt4Effect& e : effects) p.conditions[slot / 8].effects[slot % 8] = e, ++slot;
}

Kvt4Effect Effect(int16_t type, int16_t number, std::initializer_list<int32_t> params) {
  // Zero-filled, so parameters left out read as 0.
  Kvt4Effect e{};
  e.type = type;
  e.number = number;
  int i = 0;
  for (int32_t v : params) e.params[i++] = v;
  return e;
}

TEST_F(DataToolsTest, EffectUseKeysForRangesAndLists) {
  // Only type 9 with numbers 0 to 3 leaves keys here. Numbers 0 and 1 give a range of first key
  // and count: 120 with 3 yields 122, 121 and 120, highest first. A count of 0 still gives one
  // key, -1 gives none, and a huge one stops at 1000 keys, 2999 down to 2000. Numbers 2 and 3 list
  // keys in the first five parameters, where 0 is skipped, so the 99 in sixth place is not used.
  GiveEffects(*store_, {Effect(9, 0, {120, 0, 3}), Effect(9, 0, {500, 0, -1}), Effect(9, 1, {7, 0, 0}),
                        Effect(9, 2, {4, 0, 9, 0, 11, 99}), Effect(9, 3, {0, 5}), Effect(8, 0, {300, 0, 1}),
                        Effect(9, 4, {301, 0, 1}), Effect(9, 1, {-2, 0, 2}), Effect(9, 1, {2000, 0, 0x7FFFFFFF})});
  store_->patterns[2].conditions[0].effects[0] = Effect(9, 0, {600, 0, 1});  // an empty pattern
  IniWriter ini;
  ASSERT_TRUE(ini.Open("use.txt"));
  AddEffectUse(*store_, "me.dat", ini);
  ASSERT_TRUE(ini.Close());
  std::string text = testsupport::ReadFile(Path("use.txt"));
  // Numbers 0 and 2 go to the common section, 1 and 3 to the one named after the file. Keys are
  // padded to three characters with the sign included, so -1 becomes -01.
  std::string expected = "[DefaultEff]\r\n122=using\r\n121=using\r\n120=using\r\n004=using\r\n009=using\r\n011=using\r\n"
                         "[me.dat]\r\n007=using\r\n005=using\r\n-01=using\r\n-02=using\r\n";
  for (int k = 2999; k >= 2000; --k) expected += std::to_string(k) + "=using\r\n";
  EXPECT_EQ(text, expected);
}

TEST_F(DataToolsTest, EffectUseReportAccumulatesOverRunsAndSkipsFilesThatFail) {
  GiveGraphics(*store_);
  GiveEffects(*store_, {Effect(9, 0, {10, 0, 1}), Effect(9, 1, {20, 0, 1})});
  SaveAs(*store_, "one.dat");
  // These take the same two slots as the effects above, so two.dat holds none of the keys of
  // one.dat.
  GiveEffects(*store_, {Effect(9, 2, {30}), Effect(9, 3, {40})});
  SaveAs(*store_, "two.dat");
  testsupport::WriteFile(Path("bad.dat"), std::string("not a data file"));
  ui_.openAnswers.push_back({".\\one.dat"});
  WriteEffectUseReport(*store_, nullptr);
  ui_.openAnswers.push_back({".\\two.dat", ".\\bad.dat"});
  WriteEffectUseReport(*store_, nullptr);
  // The second run adds to the existing file: 030 joins the common section beside 010, and two.dat
  // gets its own. The file that failed has no section and leaves one message.
  EXPECT_EQ(testsupport::ReadFile(Path("EffUse.txt")),
            "[DefaultEff]\r\n010=using\r\n030=using\r\n[one.dat]\r\n020=using\r\n[two.dat]\r\n040=using\r\n");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgNotDataFile);
}

TEST_F(DataToolsTest, BatchesWriteDataOnlyFilesAndListsBesideEachLoadedFile) {
  GiveGraphics(*store_);
  store_->patterns[0].frameCount = 1;
  SaveAs(*store_, "a.dat");
  store_->patterns[1].frameCount = 2;
  SaveAs(*store_, "b.dat");
  testsupport::WriteFile(Path("bad.dat"), std::string("junk"));
  // The bad file stands in the middle to show that the batch skips it and goes on to b.dat.
  ui_.openAnswers.push_back({".\\a.dat", ".\\bad.dat", ".\\b.dat"});
  BulkWriteDataOnly(*store_, nullptr);
  for (const char* f : {"a.dof", "a_list.txt", "b.dof", "b_list.txt"}) EXPECT_TRUE(Exists(f)) << f;
  EXPECT_FALSE(Exists("bad.dof"));
  EXPECT_FALSE(Exists("bad_list.txt"));
  EXPECT_EQ(std::string(store_->currentDataPath), ".\\b.dat");
  EXPECT_TRUE(Exists("lastload.dat"));

  ui_.openAnswers.push_back({".\\a.dat", ".\\bad.dat", ".\\b.dat"});
  BulkWriteGraphicsLists(*store_, nullptr);
  EXPECT_TRUE(Exists("a.cgd"));
  EXPECT_TRUE(Exists("b.cgd"));
  EXPECT_FALSE(Exists("bad.cgd"));
  // b.dat was loaded last, so a list built from the store now must equal the one written for it.
  EXPECT_EQ(ReadBytes("b.cgd"), Cgd());
}

// ---- Compare report ----

Kvt4Box Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return {x1, y1, x2, y2}; }

TEST_F(DataToolsTest, CompareReportByteForByte) {
  auto one = NewStore();
  auto two = NewStore();
  InitCharacterStore(*one);
  InitCharacterStore(*two);
  GiveGraphics(*one);
  GiveGraphics(*two);
  auto frames = [](CharacterStore& s, int p, int n) { s.patterns[p].frameCount = static_cast<uint8_t>(n); };
  // 1 added, 2 deleted, 3 frame counts.
  frames(*two, 1, 2);
  // A pattern counts as added or deleted by its frame count alone: 0 against 2 is new, 1 against 0
  // is gone.
  frames(*one, 2, 1);
  frames(*one, 3, 2);
  frames(*two, 3, 3);
  // 4 (a crouching pattern by its defaults): frame 0 graphic (its wait differs too), frame 1 the status lines, frame 2 boxes.
  frames(*one, 4, 3);
  frames(*two, 4, 3);
  SetPatternName(*two, 4, Sjis("新しい名前").c_str());
  one->patterns[4].anims[0].cell = 0;
  // Cells from 10000 up name sprite cuts, so 10005 is cut 5, kick.png, while cell 0 is parts set
  // 0, body. The wait differs on this frame too, but the expected report has just the graphic line
  // for it.
  two->patterns[4].anims[0].cell = 10005;
  two->patterns[4].anims[0].wait = 3;
  Kvt4Pattern& a4 = one->patterns[4];
  Kvt4Pattern& b4 = two->patterns[4];
  // The wait is printed unsigned, as 65535 and not -1.
  a4.anims[1].wait = 65535;
  b4.anims[1].wait = 2;
  b4.statuses[1].velX = -5;
  b4.statuses[1].accelY = 7;
  b4.statuses[1].stance = 1;
  b4.statuses[1].normalCancel = 2;
  b4.statuses[1].specialCancel = 3;
  b4.statuses[1].canAct = 1;
  b4.statuses[1].actionFlags = 1;
  // The slot of a box decides its kind: here 0 is an overlap box, 3 a hurt box, 11 a clash box,
  // and 40 and up attack boxes. A box on one side alone is reported as added or gone, one on both
  // sides as changed.
  b4.boxes[2][0] = Box(1, 1, 4, 4);           // overlap added
  a4.boxes[2][11] = Box(2, 2, 6, 6);          // clash gone
  a4.boxes[2][3] = Box(1, 1, 3, 3);
  b4.boxes[2][3] = Box(1, 2, 3, 3);           // hurt changed
  // 5: frame 0 attack added and hurt gone; frame 1 attack changed with its records.
  frames(*one, 5, 2);
  frames(*two, 5, 2);
  Kvt4Pattern& a5 = one->patterns[5];
  Kvt4Pattern& b5 = two->patterns[5];
  b5.boxes[0][40] = Box(0, 0, 9, 9);
  a5.boxes[0][1] = Box(0, 0, 9, 9);
  a5.boxes[1][0] = Box(0, 0, 9, 9);
  b5.boxes[1][0] = Box(1, 0, 9, 9);           // overlap changed
  a5.boxes[1][41] = Box(0, 0, 9, 9);
  b5.boxes[1][41] = Box(0, 3, 9, 9);
  a5.attacks[1].power = 100;
  b5.attacks[1].power = -20;
  a5.attacks[1].guardReduction = 5;
  b5.attacks[1].guardReduction = 6;
  b5.attacks[1].hitFlags = 1;
  a5.attacks[1].correctionMode = 1;
  a5.attacks[1].correctionValue = 80;
  // The value is 80 on both sides and only the mode differs, which must still be reported: mode 1
  // prints as multiplying, mode 2 as subtracting.
  b5.attacks[1].correctionMode = 2;
  b5.attacks[1].correctionValue = 80;
  // 6: only a clash box's second corner and an attack box's second corner differ.
  frames(*one, 6, 1);
  frames(*two, 6, 1);
  // For these two kinds of box a different second corner alone is no change, so pattern 6 takes
  // the default branch below and is reported as the same.
  one->patterns[6].boxes[0][11] = Box(1, 1, 5, 5);
  two->patterns[6].boxes[0][11] = Box(1, 1, 9, 5);
  one->patterns[6].boxes[0][42] = Box(1, 1, 5, 5);
  two->patterns[6].boxes[0][42] = Box(1, 1, 5, 8);
  // 7: hurt gone, attack gone.
  frames(*one, 7, 1);
  frames(*two, 7, 1);
  one->patterns[7].boxes[0][8] = Box(1, 1, 5, 5);
  one->patterns[7].boxes[0][47] = Box(1, 1, 5, 5);
  SaveAs(*one, "old.dat");
  SaveAs(*two, "new.dat");

  std::string expected = Sjis("\r\n比較ファイル1：old.dat\r\n比較ファイル2：new.dat\r\n\r\n");
  auto name = [&](int p) { return std::string(one->patternNames[p]); };
  auto head = [&](int p) {
    char n[16];
    std::snprintf(n, sizeof n, "%03d", p);
    return Sjis("\r\n■Pattern") + n + Sjis("： ") + name(p);
  };
  const std::string same = Sjis("\r\n\t---同じでした---") + "\r\n";
  // The report has an entry for each of the 256 patterns, and those empty on both sides count as
  // the same.
  for (int p = 0; p < 256; ++p) {
    switch (p) {
      // Patterns 1 to 3 get one line and no closing line end, because their frames are not
      // compared. Entries with frame lines, and unchanged ones, do end with one.
      case 1: expected += head(p) + Sjis("\r\n\t※パターンが新規に追加されています"); break;
      case 2: expected += head(p) + Sjis("\r\n\t※パターンが削除されています"); break;
      case 3: expected += head(p) + Sjis("\r\n\tフレーム枚数に違いがあります  2 <-> 3"); break;
      case 4:
        // The names differ, so the heading shows both; elsewhere one name is enough.
        expected += head(p) + " <-> " + std::string(two->patternNames[4]) +
                    Sjis("\r\n\t >Frame_000 グラフィックに違いがあります  body <-> kick.png"
                         "\r\n\t >Frame_001 フレームウェイトに違いがあります  65535 <-> 2"
                         "\r\n\t >Frame_001 ベクトル設定に違いがあります"
                         "\r\n\t\t VX:0 VY:0 AddX:0 AddY:0 <-> VX:-5 VY:0 AddX:0 AddY:7"
                         "\r\n\t >Frame_001 状態に違いがあります  しゃがみ <-> 空中"
                         "\r\n\t >Frame_001 通常キャンセルに違いがあります  不可 <-> いつでも"
                         "\r\n\t >Frame_001 必殺技キャンセルに違いがあります  不可 <-> DAMAGE時"
                         "\r\n\t >Frame_001 行動可能状態に違いがあります  0 <-> 1"
                         "\r\n\t >Frame_001 特殊フラグに違いがあります"
                         "\r\n\t >Frame_002 重なり判定が新規追加されています"
                         "\r\n\t >Frame_002 相殺判定が消滅しています"
                         "\r\n\t >Frame_002 喰らい判定に変化がありました") +
                    "\r\n";
        break;
      case 5:
        expected += head(p) + Sjis("\r\n\t >Frame_000 喰らい判定が消滅しています"
                                   "\r\n\t >Frame_000 攻撃判定が新規追加されています"
                                   "\r\n\t >Frame_001 重なり判定に変化がありました"
                                   "\r\n\t >Frame_001 攻撃判定に変化がありました"
                                   "\r\n\t >Frame_001 攻撃力に違いがあります  100 <-> -20"
                                   "\r\n\t >Frame_001 VS攻撃力に違いがあります  5 <-> 6"
                                   "\r\n\t >Frame_001 ヒット属性フラグに違いがあります"
                                   "\r\n\t >Frame_001 補整値に違いがあります  乗算80% <-> 減算80%") +
                    "\r\n";
        break;
      case 7:
        expected += head(p) + Sjis("\r\n\t >Frame_000 喰らい判定が消滅しています"
                                   "\r\n\t >Frame_000 攻撃判定が消滅しています") +
                    "\r\n";
        break;
      default: expected += head(p) + same; break;
    }
  }
  ASSERT_EQ(CompareCharacterFiles("old.dat", "new.dat"), 1);
  const std::string report = testsupport::ReadFile(Path("Compare.txt"));
  EXPECT_EQ(report.size(), expected.size());
  // Show the first difference readably.
  size_t at = 0;
  while (at < report.size() && at < expected.size() && report[at] == expected[at]) ++at;
  std::string got8, want8;
  // The excerpt starts up to 40 bytes before the difference and may cut a two-byte character, so
  // the results of the conversions are not checked. The position never passes the end of either
  // text, which keeps substr in range.
  host::SjisToUtf8(report.substr(at > 40 ? at - 40 : 0, 120), &got8);
  host::SjisToUtf8(expected.substr(at > 40 ? at - 40 : 0, 120), &want8);
  EXPECT_TRUE(report == expected) << "at " << at << "\ngot:  " << got8 << "\nwant: " << want8;
}

TEST_F(DataToolsTest, CompareNeedsTwoReadableFiles) {
  SaveAs(*store_, "one.dat");
  // An empty name, a missing file and an unreadable one return 0, and the check below shows that
  // no report was begun.
  EXPECT_EQ(CompareCharacterFiles("", "one.dat"), 0);
  EXPECT_EQ(CompareCharacterFiles("one.dat", "missing.dat"), 0);
  testsupport::WriteFile(Path("bad.dat"), std::string(2000, 'x'));
  EXPECT_EQ(CompareCharacterFiles("one.dat", "bad.dat"), 0);
  EXPECT_FALSE(Exists("Compare.txt"));
  // A data-only file names graphics it does not hold: its cells name nothing.
  GiveGraphics(*store_);
  store_->patterns[0].frameCount = 1;
  SaveAs(*store_, "full.dat");
  HeapBlock dof;
  // With the last flag set the image is data only, without the graphics that SaveAs includes.
  ASSERT_TRUE(BuildCharacterImage(*store_, false, true, &dof));
  testsupport::WriteFile(Path("data.dof"), std::vector<uint8_t>(dof.data(), dof.data() + dof.size()));
  EXPECT_EQ(CompareCharacterFiles("full.dat", "data.dof"), 1);
  const std::string report = testsupport::ReadFile(Path("Compare.txt"));
  // Cell 0 is body in the full file and has no name in the other, so the line ends right after the
  // arrow and its blank.
  EXPECT_NE(report.find(Sjis("グラフィックに違いがあります  body <-> \r\n")), std::string::npos);
}

TEST_F(DataToolsTest, CompareDialogPicksBothFilesThenWritesTheReport) {
  SaveAs(*store_, "one.dat");
  ControlTable t;
  CompareDialog dialog;
  t.Open(dialog);
  ui_.openAnswers.push_back({Path("one.dat")});
  t.Click(compare117::kPick1);
  EXPECT_EQ(t.Text(compare117::kFile1), Path("one.dat"));
  // OK ends the dialog either way, but a report needs both names.
  t.Click(kIdOk);  // only one file chosen: no report
  EXPECT_TRUE(t.ended());
  EXPECT_FALSE(Exists("Compare.txt"));

  // The first dialog has ended, so the complete run gets a fresh table and dialog. Choosing the
  // same file twice is accepted.
  ControlTable t2;
  CompareDialog dialog2;
  t2.Open(dialog2);
  ui_.openAnswers.push_back({Path("one.dat")});
  ui_.openAnswers.push_back({Path("one.dat")});
  t2.Click(compare117::kPick1);
  t2.Click(compare117::kPick2);
  t2.Click(kIdOk);
  EXPECT_TRUE(Exists("Compare.txt"));
}

}  // namespace
