// Pattern files, LOAD PT / LOAD CG with their relink by name, and PalChange.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/CharacterFile.h"
#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "editor/PatternFile.h"
#include "editor/chardata/editor_fixture.h"
#include "support/test_env.h"

namespace {

using namespace editor;
using testsupport::MakeKvt4CgFile;
using testsupport::MakeKvt4PartsFile;

// Runs saving and loading of pattern, parts, image and palette files against a real store, with
// the file dialogs answered from queues in ui_. A test usually gives the store its graphics first,
// then sets frame cells, queues a path, calls the loader and compares the cells, since relinking
// needs the names of the old graphics. In a cell, a small number is a parts set, 10000 plus a slot
// is an image, and kCellNone is neither. This counter is shared by the tests and tells how often a
// load asked for an upload.
int g_uploads = 0;
// Passed by address to SetUploadGraphics, so it cannot hold state of its own and counts in the
// global.
int CountUpload(CharacterStore&) { return ++g_uploads; }

class PatternFileTest : public editortest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    store_ = NewStore();
    InitCharacterStore(*store_);
    // Reset here because the global outlives the fixture object of each test.
    g_uploads = 0;
    SetUploadGraphics(&CountUpload);
  }
  void TearDown() override {
    // Takes the counter out again, so that it does not stay installed after the test.
    SetUploadGraphics(nullptr);
    EditorTest::TearDown();
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    testsupport::WriteFile(Path(name), bytes);
  }
  // Pattern 0 with one frame per cell given.
  void Frames(std::initializer_list<uint16_t> cells, int pattern = 0) {
    // Sets the frame count and that many cells; later frames keep their old cells, so a shorter
    // list does not clear a longer one.
    Kvt4Pattern& p = store_->patterns[pattern];
    p.frameCount = static_cast<uint8_t>(cells.size());
    int f = 0;
    for (uint16_t c : cells) p.anims[f++].cell = c;
  }
  uint16_t Cell(int f, int pattern = 0) const { return store_->patterns[pattern].anims[f].cell; }
  std::string LastMessage() const { return ui_.messages.empty() ? "" : ui_.messages.back().text; }

  std::unique_ptr<CharacterStore> store_;
};

TEST_F(PatternFileTest, SavedPatternBytesAreTheRecordAndOneNamePerFrame) {
  std::vector<uint8_t> parts = MakeKvt4PartsFile({{3, "body"}});
  std::vector<uint8_t> cg = MakeKvt4CgFile({{7, "punch.bmp"}});
  ASSERT_TRUE(store_->partsImage.Assign(parts.data(), parts.size()));
  ASSERT_TRUE(store_->cgImage.Assign(cg.data(), cg.size()));
  store_->currentPattern = 4;
  // One frame for each outcome: parts set 3, image slot 7, no cell, an image slot that is empty
  // and a parts set that is missing.
  Frames({3, 10007, kCellNone, 10008, 5}, 4);
  // Fields other than the cells are changed too, so the comparison shows that the whole record is
  // written.
  store_->patterns[4].excludeFromRelease = 1;
  store_->patterns[4].anims[1].wait = 9;
  ui_.saveAnswers.push_back("one.ani");
  ASSERT_EQ(SavePatternFile(*store_, nullptr), 1);

  std::vector<uint8_t> bytes = ReadBytes("one.ani");
  ASSERT_EQ(bytes.size(), 140404u + 5 * 32);
  EXPECT_EQ(std::memcmp(bytes.data(), &store_->patterns[4], 140404), 0);
  // Takes all 32 bytes, zeros included, so leftover bytes behind a short name would fail the
  // comparison.
  auto name = [&](int f) { return std::string(reinterpret_cast<char*>(&bytes[140404 + 32 * f]), 32); };
  EXPECT_EQ(name(0), std::string("body") + std::string(28, '\0'));
  EXPECT_EQ(name(1), std::string("punch.bmp") + std::string(23, '\0'));
  for (int f : {2, 3, 4}) EXPECT_EQ(name(f), std::string(32, '\0')) << f;  // none, absent slot, absent set
  ASSERT_EQ(ui_.saveInitialNames.size(), 1u);
  EXPECT_EQ(ui_.saveInitialNames[0], "");
}

TEST_F(PatternFileTest, SaveCancelledOrUncreatableWritesNothing) {
  // With no answer queued the dialog counts as cancelled: the result is 0, without a message. A
  // path that cannot be created gives 0 with one.
  EXPECT_EQ(SavePatternFile(*store_, nullptr), 0);
  EXPECT_TRUE(ui_.messages.empty());
  ui_.saveAnswers.push_back("no_such_folder\\one.ani");
  EXPECT_EQ(SavePatternFile(*store_, nullptr), 0);
  EXPECT_EQ(LastMessage(), kMsgCannotOpenFile);
}

TEST_F(PatternFileTest, LoadAniRelinksByExactName) {
  // Saved from a character whose images sit at slots 1 and set 2.
  std::vector<uint8_t> oldCg = MakeKvt4CgFile({{1, "ABC.BMP"}, {2, "kick.png"}});
  std::vector<uint8_t> oldParts = MakeKvt4PartsFile({{2, "arm"}});
  ASSERT_TRUE(store_->cgImage.Assign(oldCg.data(), oldCg.size()));
  ASSERT_TRUE(store_->partsImage.Assign(oldParts.data(), oldParts.size()));
  Frames({10001, 10002, 2, kCellNone});
  store_->patterns[0].excludeFromRelease = 1;
  // The names are taken from the store's graphics at this moment, so both images must be assigned
  // before the file is built.
  Write("p.ani", BuildPatternFile(*store_, 0));

  // The other character: ABC.BMP is abc.bmp now (a case change), kick.png at slot 9, arm at set 5.
  auto other = NewStore();
  InitCharacterStore(*other);
  std::vector<uint8_t> cg = MakeKvt4CgFile({{0, "abc.bmp"}, {9, "kick.png"}, {12, "kick.png"}});
  std::vector<uint8_t> parts = MakeKvt4PartsFile({{5, "arm"}});
  ASSERT_TRUE(other->cgImage.Assign(cg.data(), cg.size()));
  ASSERT_TRUE(other->partsImage.Assign(parts.data(), parts.size()));
  // The file was built from pattern 0 but is loaded into the current pattern, here 7.
  other->currentPattern = 7;
  ui_.openAnswers.push_back({Path("p.ani")});
  ASSERT_EQ(LoadPatternFile(*other, nullptr), 1);
  const Kvt4Pattern& p = other->patterns[7];
  EXPECT_EQ(p.frameCount, 4);
  EXPECT_EQ(p.excludeFromRelease, 1);
  // The old number is kept when the name is missing; matching without regard to case would have
  // given 10000.
  EXPECT_EQ(p.anims[0].cell, 10001);  // a case change is not found
  // Slots 9 and 12 both hold kick.png, and the lower one wins.
  EXPECT_EQ(p.anims[1].cell, 10009);  // the first slot of that name
  EXPECT_EQ(p.anims[2].cell, 5);
  EXPECT_EQ(p.anims[3].cell, kCellNone);
}

TEST_F(PatternFileTest, LoadAniRefusesShortOrOversizedFilesAndLeavesThePattern) {
  Frames({1, 2, 3});
  std::vector<uint8_t> good = BuildPatternFile(*store_, 0);
  // One byte short of the last name, so the record itself is complete but the names are not.
  std::vector<uint8_t> shortNames(good.begin(), good.end() - 1);
  std::vector<uint8_t> shortRecord(good.begin(), good.begin() + 1000);
  std::vector<uint8_t> tooMany = good;
  // Byte 0 is the frame count. The file is then sized to suit 101 frames, so the count is what
  // gets it refused, not the length.
  tooMany[0] = 101;
  tooMany.resize(140404 + 32 * 101);
  // The store now differs from all three files, so a load that wrote anything before refusing
  // would show.
  Frames({7});
  const std::vector<uint8_t> before = BuildPatternFile(*store_, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"names.ani", shortNames}, {"record.ani", shortRecord}, {"many.ani", tooMany}};
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    ui_.openAnswers.push_back({Path(c.name)});
    EXPECT_EQ(LoadPatternFile(*store_, nullptr), 0) << c.name;
    EXPECT_EQ(LastMessage(), kMsgNotDataFile) << c.name;
    EXPECT_EQ(BuildPatternFile(*store_, 0), before) << c.name;
  }
  ui_.openAnswers.push_back({Path("missing.ani")});
  EXPECT_EQ(LoadPatternFile(*store_, nullptr), 0);
  EXPECT_EQ(LastMessage(), kMsgCannotOpenFile);
}

TEST_F(PatternFileTest, LoadCgRelinksByNameWithoutExtension) {
  std::vector<uint8_t> oldCg =
      MakeKvt4CgFile({{0, "ABC.BMP"}, {1, "gone.bmp"}, {2, "twin.bmp"}, {3, "noext"}});
  ASSERT_TRUE(store_->cgImage.Assign(oldCg.data(), oldCg.size()));
  // The cells are, in order, four images, a parts set, no cell, and two numbers that match no old
  // image and must stay.
  Frames({10000, 10001, 10002, 10003, 5, kCellNone, 13000, 12999});
  // A second pattern shows that relinking goes beyond the current one.
  Frames({10000}, 1);
  Write("new.cg", MakeKvt4CgFile({{4, "x.bmp"}, {6, "abc.png"}, {8, "TWIN.tga"}, {9, "twin.bmp"},
                                  {11, "NoExt"}}));
  ui_.openAnswers.push_back({Path("new.cg")});
  ASSERT_EQ(LoadCgFile(*store_, nullptr), 1);
  EXPECT_EQ(g_uploads, 1);
  // ABC finds abc.png at slot 6 and twin takes slot 8 before 9, both whatever their case or
  // extension. The missing gone.bmp keeps 10001.
  const uint16_t expected[] = {10006, 10001, 10008, 10011, 5, kCellNone, 13000, 12999};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(Cell(f), expected[f]) << f;
  EXPECT_EQ(Cell(0, 1), 10006);
  // The new image names are upper-cased in place.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(GetCgImageHead(store_->cgImage, 6))), "ABC.PNG");
}

TEST_F(PatternFileTest, LoadPtRelinksByWholeNameAndFallsBackToSetZero) {
  std::vector<uint8_t> oldParts =
      MakeKvt4PartsFile({{1, "Body"}, {2, "gone"}, {3, "arm"}, {4, "arm.x"}});
  ASSERT_TRUE(store_->partsImage.Assign(oldParts.data(), oldParts.size()));
  // Sets 1 to 4 have old names to look up. The image cell, the empty cell and 1500 are not parts
  // sets with a name and stay.
  Frames({1, 2, 3, 4, 10003, kCellNone, 1500});
  Write("new.pat", MakeKvt4PartsFile({{0, "z"}, {7, "BODY"}, {8, "ARM"}, {9, "arm"}, {10, "arm.y"}}));
  ui_.openAnswers.push_back({Path("new.pat")});
  ASSERT_EQ(LoadPartsFile(*store_, nullptr), 1);
  EXPECT_EQ(g_uploads, 1);
  // Case kept; missing to set 0; two equal new names to the lower; no extension cut.
  const uint16_t expected[] = {7, 0, 8, 0, 10003, kCellNone, 1500};
  for (int f = 0; f < 7; ++f) EXPECT_EQ(Cell(f), expected[f]) << f;
}

TEST_F(PatternFileTest, LoadPtWithoutAPartsFileBeforeKeepsEveryCell) {
  // Without old names there is nothing to look up, so even 999 stays and is not sent to set 0.
  Frames({1, 2, 999});
  Write("new.pat", MakeKvt4PartsFile({{0, "a"}, {1, "b"}}));
  ui_.openAnswers.push_back({Path("new.pat")});
  ASSERT_EQ(LoadPartsFile(*store_, nullptr), 1);
  EXPECT_TRUE(store_->partsImage.loaded());
  EXPECT_EQ(Cell(0), 1);
  EXPECT_EQ(Cell(1), 2);
  EXPECT_EQ(Cell(2), 999);
}

TEST_F(PatternFileTest, RefusedGraphicsLeaveNoneLoaded) {
  std::vector<uint8_t> v3 = MakeKvt4PartsFile({{0, "a"}});
  // The first word is the version and the second the signature; each is spoiled in a file that is
  // otherwise good, to get its own message.
  testsupport::PutLe32(v3, 0, 3);
  std::vector<uint8_t> badSig = MakeKvt4PartsFile({{0, "a"}});
  testsupport::PutLe32(badSig, 4, 0x7654321);
  std::vector<uint8_t> badCg = MakeKvt4CgFile({{0, "a"}});
  badCg[10] = '2';
  Write("v3.pat", v3);
  Write("sig.pat", badSig);
  Write("bad.cg", badCg);
  Write("empty.cg", {});
  struct Case {
    const char* file;
    bool cg;
    const char* message;
  } cases[] = {{"v3.pat", false, kMsgWrongVersion},
               {"sig.pat", false, kMsgNotGraphicsData},
               {"bad.cg", true, kMsgNotGraphicsData},
               {"empty.cg", true, kMsgNotGraphicsData}};
  for (const Case& c : cases) {
    // Given afresh for each case, because a refused file leaves its kind of graphics unloaded.
    GiveGraphics(*store_);
    Frames({10000, 12});
    ui_.openAnswers.push_back({Path(c.file)});
    EXPECT_EQ(c.cg ? LoadCgFile(*store_, nullptr) : LoadPartsFile(*store_, nullptr), 0) << c.file;
    EXPECT_EQ(LastMessage(), c.message) << c.file;
    EXPECT_EQ(ui_.messages.back().caption, kCaptionError);
    // The old graphics of the refused kind are gone, but the other kind and the cells are
    // untouched.
    EXPECT_FALSE((c.cg ? store_->cgImage : store_->partsImage).loaded()) << c.file;
    EXPECT_TRUE((c.cg ? store_->partsImage : store_->cgImage).loaded()) << c.file;
    EXPECT_EQ(Cell(0), 10000);
    EXPECT_EQ(Cell(1), 12);
  }
  EXPECT_EQ(g_uploads, 0);
  // A file that cannot be opened changes nothing.
  GiveGraphics(*store_);
  ui_.openAnswers.push_back({Path("missing.pat")});
  // The open fails before the old graphics are dropped, so they stay loaded, unlike after a
  // refused file.
  EXPECT_EQ(LoadPartsFile(*store_, nullptr), 0);
  EXPECT_EQ(LastMessage(), kMsgCannotOpenFile);
  EXPECT_TRUE(store_->partsImage.loaded());
}

TEST_F(PatternFileTest, PalChangeReadsThePalBesideTheDataFile) {
  std::vector<uint8_t> pal(4 + 1024 * 4, 7);
  Write("chara.pal", pal);
  // No CurrentDataPath: nothing happens.
  store_->paletteIndex = 9;
  // The index stays 9, so the missing path is noticed before anything is stored.
  LoadPaletteSet(*store_, 3);
  EXPECT_EQ(store_->paletteIndex, 9);
  EXPECT_FALSE(store_->paletteSetImage.loaded());

  // The palette's path comes from this one with the extension changed, so chara.dat leads to
  // chara.pal.
  ASSERT_TRUE(SetCurrentDataPath(*store_, "chara.dat"));
  LoadPaletteSet(*store_, 3);
  EXPECT_EQ(store_->paletteIndex, 3);
  ASSERT_TRUE(store_->paletteSetImage.loaded());
  EXPECT_EQ(store_->paletteSetImage.size(), pal.size());
  EXPECT_EQ(g_uploads, 1);
  // The index is held to 0 to 31: 40 becomes 31 and -2 becomes 0.
  LoadPaletteSet(*store_, 40);
  EXPECT_EQ(store_->paletteIndex, 31);
  LoadPaletteSet(*store_, -2);
  EXPECT_EQ(store_->paletteIndex, 0);
  // Without its .pal no palette set is loaded and nothing is uploaded.
  ASSERT_TRUE(SetCurrentDataPath(*store_, "other.dat"));
  LoadPaletteSet(*store_, 1);
  // The set loaded earlier is dropped, so the colours of the previous character do not remain.
  EXPECT_FALSE(store_->paletteSetImage.loaded());
  // One upload each for 3, 40 and -2, and none for the load without a .pal file.
  EXPECT_EQ(g_uploads, 3);
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
