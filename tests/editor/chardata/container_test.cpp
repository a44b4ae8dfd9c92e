// The Kelvot4 container: writer, reader, data-only files and automatic copies.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>

#include "editor/CharacterFile.h"
#include "editor/EditorSettings.h"
#include "editor/EditorTexts.h"
#include "editor/FileUtil.h"
#include "editor_fixture.h"

namespace editortest {
namespace {

using namespace editor;
using testsupport::GetLe16;
using testsupport::GetLe32;
using testsupport::Kvt4FixBox;
using testsupport::Kvt4FixFrame;
using testsupport::Kvt4FixPattern;
using testsupport::Kvt4Fixture;

// Takes the raw memory of a record, so it suits plain structs whose layout in memory is also their
// layout in the file.
template <typename T>
std::vector<uint8_t> Bytes(const T& record) {
  std::vector<uint8_t> out(sizeof record);
  std::memcpy(out.data(), &record, sizeof record);
  return out;
}

// Copies the block, so that two images can be compared by content and a failure prints their
// bytes.
std::vector<uint8_t> ToVector(const HeapBlock& b) {
  return std::vector<uint8_t>(b.data(), b.data() + b.size());
}

class ContainerTest : public EditorTest {};

// Two patterns written by the editor equal a file built by hand from the layout.
TEST_F(ContainerTest, TwoPatternFileMatchesTheLayoutByteForByte) {
  // The store is filled with both data that must be stored and data that must be dropped. The same
  // file is then built by the fixture writer, which gets the kept parts alone, and the two must be
  // equal.
  auto store = NewStore();
  GiveGraphics(*store);
  Kvt4Pattern& a = store->patterns[3];
  a.frameCount = 2;
  a.moveClass = 0xC3;  // flag bits without a control are kept
  a.moveLevel = 7;
  a.excludeFromRelease = 1;  // no effect outside release mode, never stored
  a.anims[0].cell = 10005;
  a.anims[0].wait = 4;
  a.anims[0].rotation = -250;
  a.anims[0].reserved23[0] = 0x5A;  // reserved bytes go along raw
  a.statuses[0].velX = -3;
  a.statuses[0].actionFlags = 0x80030001;
  a.boxes[0][0] = {1, 2, 3, 4};
  a.boxes[0][1] = {0, 0, 0, 0};
  a.boxes[0][2] = {5, 5, 5, 9};      // a vertical line: not present
  a.boxes[0][11] = {-10, -20, 10, 20};
  a.boxes[0][30] = {1, 1, 2, 2};     // slots 25-39 are never stored
  a.boxes[0][41] = {7, 8, 9, 10};
  a.attacks[0].power = 100;
  // Frame 0 has a box in slot 41, which is an attack box, and so its attack record is kept.
  a.attacks[0].hitFlags = kHitGuardStand | kHitKnockDown;
  a.conditions[0].conditions[0].type = 3;
  a.conditions[0].conditions[0].params[0] = 17;
  a.conditions[0].conditions[2].params[4] = 99;  // type 0: not stored
  a.conditions[0].conditions[7].type = 255;
  // Any type other than 0 counts as used, so -1 is stored.
  a.conditions[0].effects[1].type = -1;
  a.conditions[0].effects[1].shortParams[3] = 12;
  a.anims[1].cell = 12;
  a.boxes[1][24] = {-1, -1, 1, 1};
  a.attacks[1].power = 55;  // no attack box on this frame: not stored
  a.anims[2].cell = 99;     // beyond the frame count
  // The second pattern has neither boxes nor conditions. It covers a block that consists of its
  // head and one frame record.
  Kvt4Pattern& b = store->patterns[200];
  b.frameCount = 1;
  b.moveClass = 5;
  b.anims[0].cell = kCellNone;
  store->patterns[100].anims[0].cell = 7;  // no frames: not stored
  SetPatternName(*store, 3, "abc");
  SetPatternName(*store, 200, "\x97\xa7\x82\xbf");

  // The test dialog hands out these names in order. With none left it acts as cancelled.
  ui_.saveAnswers.push_back("two.dat");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 1);
  std::vector<uint8_t> file = ReadBytes("two.dat");

  Kvt4Fixture fx;
  Kvt4FixPattern pa;
  pa.number = 3;
  pa.moveClass = 0xC3;
  pa.moveLevel = 7;
  Kvt4FixFrame f0;
  f0.anim = Bytes(a.anims[0]);
  f0.status = Bytes(a.statuses[0]);
  // Of the boxes set in frame 0, slots 0, 11 and 41 remain. Slot 1 is all zero, slot 2 has no
  // width and slot 30 is in the range that is not stored.
  f0.boxes = {Kvt4FixBox{0, 1, 2, 3, 4}, Kvt4FixBox{11, -10, -20, 10, 20}, Kvt4FixBox{41, 7, 8, 9, 10}};
  f0.attack = Bytes(a.attacks[0]);
  // Condition slots 0 and 7 have a type and are kept. Slot 2 has a parameter but type 0, so it is
  // absent here.
  f0.conditions = {{0, Bytes(a.conditions[0].conditions[0])}, {7, Bytes(a.conditions[0].conditions[7])}};
  f0.effects = {{1, Bytes(a.conditions[0].effects[1])}};
  Kvt4FixFrame f1;
  f1.anim = Bytes(a.anims[1]);
  f1.status = Bytes(a.statuses[1]);
  f1.boxes = {Kvt4FixBox{24, -1, -1, 1, 1}};
  pa.frames = {f0, f1};
  Kvt4FixPattern pb;
  pb.number = 200;
  pb.moveClass = 5;
  Kvt4FixFrame g0;
  g0.anim = Bytes(b.anims[0]);
  g0.status = Bytes(b.statuses[0]);
  pb.frames = {g0};
  fx.patterns = {pa, pb};
  // The graphics images are expected in the file unchanged, byte for byte.
  fx.parts = ToVector(store->partsImage);
  fx.cg = ToVector(store->cgImage);
  fx.names = {{3, "abc"}, {200, "\x97\xa7\x82\xbf"}};
  EXPECT_EQ(file, testsupport::WriteKvt4Fixture(fx));

  // The figures themselves: F frames, B boxes, A attacks, C conditions, E effects.
  const uint32_t sizeA = 68 + 216 * 2 + 8 * 4 + 88 * 1 + 52 * (2 + 1);
  // One frame with nothing in the pools: 68 + 216 = 284 bytes.
  const uint32_t sizeB = 68 + 216 * 1;
  // 68 + 432 + 32 + 88 + 156 = 776, from two frames, four boxes, one attack, and two conditions
  // plus one effect.
  ASSERT_EQ(sizeA, 776u);
  // The length of 8 is needed: without it the string would stop at the zero byte that ends the
  // signature.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), std::string("Kelvot4\0", 8));
  EXPECT_EQ(GetLe32(file, 16), 1u);
  // The first block follows the header and its table of 256 offsets: 68 + 4 * 256 = 1092. The next
  // one starts right behind it, at 1092 + 776 = 1868.
  EXPECT_EQ(GetLe32(file, 68 + 4 * 3), 1092u);
  EXPECT_EQ(GetLe32(file, 68 + 4 * 200), 1092u + sizeA);
  // Pattern 100 has a cell set but no frames, and pattern 0 was never given any. Both get the mark
  // for no block.
  EXPECT_EQ(GetLe32(file, 68 + 4 * 100), 0xFFFFFFFFu);
  EXPECT_EQ(GetLe32(file, 68 + 4 * 0), 0xFFFFFFFFu);
  const uint32_t end = 1092 + sizeA + sizeB;
  // The parts image starts where the last block ends: 1092 + 776 + 284 = 2152. The sprite-cut
  // image follows it, and the names close the file with 256 * 64 = 16384 bytes.
  EXPECT_EQ(GetLe32(file, 20), end);
  EXPECT_EQ(GetLe32(file, 24), store->partsImage.size());
  EXPECT_EQ(GetLe32(file, 28), end + store->partsImage.size());
  EXPECT_EQ(GetLe32(file, 32), store->cgImage.size());
  EXPECT_EQ(file.size(), end + store->partsImage.size() + store->cgImage.size() + 16384);
  // Block of pattern 3: head, then the pools at 68 + 216F, + 8B, + 88A, + 52C.
  const size_t blockA = 1092;
  EXPECT_EQ(GetLe32(file, blockA + 0), 2u);
  EXPECT_EQ(GetLe32(file, blockA + 4), 0xC3u);
  EXPECT_EQ(GetLe32(file, blockA + 8), 7u);
  // Pool offsets count from the start of the block. Two frame records end at 68 + 432 = 500, four
  // boxes at 532, one attack at 620 and two conditions at 724, where the effects begin.
  EXPECT_EQ(GetLe32(file, blockA + 12), 500u);
  EXPECT_EQ(GetLe32(file, blockA + 16), 532u);
  EXPECT_EQ(GetLe32(file, blockA + 20), 620u);
  EXPECT_EQ(GetLe32(file, blockA + 24), 724u);
  const size_t rec0 = blockA + 68;
  // From here on a frame record holds 16-bit indices into the pools, with 0xFFFF for none.
  // Conditions start at 116, effects at 132 and boxes at 148, two bytes each.
  EXPECT_EQ(GetLe16(file, rec0 + 100), 0);        // attack
  EXPECT_EQ(GetLe16(file, rec0 + 116), 0);        // condition 1
  EXPECT_EQ(GetLe16(file, rec0 + 118), 0xFFFF);   // condition 2
  EXPECT_EQ(GetLe16(file, rec0 + 116 + 14), 1);   // condition 8
  EXPECT_EQ(GetLe16(file, rec0 + 134), 0);        // effect 2
  EXPECT_EQ(GetLe16(file, rec0 + 148), 0);        // overlap box
  EXPECT_EQ(GetLe16(file, rec0 + 150), 0xFFFF);   // hurt box 1, all zero
  EXPECT_EQ(GetLe16(file, rec0 + 152), 0xFFFF);   // hurt box 2, a line
  EXPECT_EQ(GetLe16(file, rec0 + 170), 1);        // clash box (slot 11)
  // Slots 25-39 have no index, so slot 40 follows slot 24 directly. Slot 41 is therefore entry 26,
  // at 148 + 2 * 26 = 200.
  EXPECT_EQ(GetLe16(file, rec0 + 200), 2);        // attack box 2 (slot 41)
  const size_t rec1 = rec0 + 216;
  EXPECT_EQ(GetLe16(file, rec1 + 100), 0xFFFF);   // no attack box: no attack record
  // Box indices run on through the whole block. Frame 0 used 0, 1 and 2, so the first box of frame
  // 1 is number 3.
  EXPECT_EQ(GetLe16(file, rec1 + 196), 3);        // slot 24, the fourth box
  // Block of pattern 200: every pool empty.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetLe32(file, blockA + sizeA + 12 + 4 * i), 0xFFFFFFFFu);
}

// The store as it comes back from a save and a load.
void Normalise(const Kvt4Pattern& in, Kvt4Pattern* out) {
  // Whatever is not copied below stays zero, including excludeFromRelease and the frames past the
  // count. The cast to void* tells the compiler that filling a struct as raw memory is intended.
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  // A pattern without frames has no block in the file, so its move class and level are lost as
  // well.
  if (in.frameCount == 0) return;
  out->frameCount = in.frameCount;
  out->moveClass = in.moveClass;
  out->moveLevel = in.moveLevel;
  for (int f = 0; f < in.frameCount; ++f) {
    out->anims[f] = in.anims[f];
    out->statuses[f] = in.statuses[f];
    bool attackBox = false;
    for (int s = 0; s < kBoxSlots; ++s) {
      if (s >= 25 && s < 40) continue;
      // A box without width or height is not stored and comes back as zeros, even if its other
      // coordinates were set.
      if (IsBoxPresent(in.boxes[f][s])) {
        out->boxes[f][s] = in.boxes[f][s];
        if (s >= 40) attackBox = true;
      }
    }
    // The attack record depends on the boxes: without a box in slots 40-47 it is dropped, whatever
    // it holds. The flag can be read only after the loop over the slots.
    if (attackBox) out->attacks[f] = in.attacks[f];
    for (int i = 0; i < 8; ++i) {
      // Type 0 marks an unused entry, so its parameters are dropped along with it.
      if (in.conditions[f].conditions[i].type) out->conditions[f].conditions[i] = in.conditions[f].conditions[i];
      if (in.conditions[f].effects[i].type) out->conditions[f].effects[i] = in.conditions[f].effects[i];
    }
  }
}

// Fills the patterns with random bytes and then adjusts them, so that kept and dropped data both
// occur often. The fixed seed makes each run use the same data.
void FillRandom(CharacterStore& s, uint32_t seed) {
  std::mt19937 rng(seed);
  auto* bytes = reinterpret_cast<uint8_t*>(s.patterns);
  for (size_t i = 0; i < sizeof s.patterns; ++i) bytes[i] = static_cast<uint8_t>(rng());
  for (int n = 0; n < kPatternCount; ++n) {
    Kvt4Pattern& p = s.patterns[n];
    // Each third pattern gets no frames. The others get 0 to 100, since a raw random byte could
    // exceed the limit of 100 slots.
    p.frameCount = static_cast<uint8_t>(n % 3 == 0 ? 0 : rng() % 101);
    p.excludeFromRelease = rng() % 2;
    for (int f = 0; f < kMaxFrames; ++f) {
      for (int slot = 0; slot < kBoxSlots; ++slot) {
        // Makes about a third of the boxes into lines without width, which a save leaves out.
        if (rng() % 3 == 0) s.patterns[n].boxes[f][slot].x2 = s.patterns[n].boxes[f][slot].x1;
      }
      if (rng() % 2) {
        // Flattens all eight attack boxes in about half of the frames. Random boxes alone would
        // hardly ever leave a frame without one, and the dropping of attack records would go
        // untested.
        for (int k = 40; k < 48; ++k) p.boxes[f][k].y2 = p.boxes[f][k].y1;
      }
      for (int i = 0; i < 8; ++i) {
        // A random type is almost never 0, so about half of the entries are made unused on
        // purpose.
        if (rng() % 2) p.conditions[f].conditions[i].type = 0;
        if (rng() % 2) p.conditions[f].effects[i].type = 0;
      }
    }
  }
  for (int n = 0; n < kPatternCount; ++n) {
    std::string name = "pattern " + std::to_string(n);
    SetPatternName(s, n, name.c_str());
  }
}

TEST_F(ContainerTest, SaveThenLoadNormalisesAndASecondSaveIsIdentical) {
  auto original = NewStore();
  GiveGraphics(*original);
  FillRandom(*original, 1234);
  ui_.saveAnswers.push_back("chara.dat");
  ASSERT_EQ(SaveCharacterFile(*original, nullptr, kSaveWithDialog, false), 1);

  auto loaded = NewStore();
  loaded->patterns[7].frameCount = 9;  // whatever was there goes
  ASSERT_EQ(LoadCharacterFile(*loaded, nullptr, "chara.dat", false), 1);
  EXPECT_TRUE(ui_.messages.empty());

  // One pattern holds 100 frames of records and boxes, so it is kept on the heap and reused for
  // each comparison.
  auto expected = std::make_unique<Kvt4Pattern>();
  for (int n = 0; n < kPatternCount; ++n) {
    Normalise(original->patterns[n], expected.get());
    ASSERT_EQ(std::memcmp(expected.get(), &loaded->patterns[n], sizeof(Kvt4Pattern)), 0)
        << "pattern " << n;
  }
  // Names have a block of their own, so they also survive for patterns that have no frames.
  EXPECT_EQ(std::memcmp(original->patternNames, loaded->patternNames, sizeof loaded->patternNames), 0);
  EXPECT_EQ(ToVector(loaded->partsImage), ToVector(original->partsImage));
  EXPECT_EQ(ToVector(loaded->cgImage), ToVector(original->cgImage));
  EXPECT_STREQ(loaded->currentDataPath, "chara.dat");
  ASSERT_FALSE(ui_.titles.empty());
  EXPECT_EQ(ui_.titles.back(), "KelvotQZ ver.4.85  chara.dat");

  ui_.saveAnswers.push_back("again.dat");
  ASSERT_EQ(SaveCharacterFile(*loaded, nullptr, kSaveWithDialog, false), 1);
  EXPECT_EQ(ui_.saveInitialNames.back(), "chara.dat");  // pre-filled with the loaded path
  // The first round trip has already dropped what a file cannot hold. The second save has nothing
  // more to lose, so the files must match.
  EXPECT_EQ(ReadBytes("again.dat"), ReadBytes("chara.dat"));
}

TEST_F(ContainerTest, ACharacterWithoutFramesIsAHeaderTheGraphicsAndTheNames) {
  auto store = NewStore();
  GiveGraphics(*store);
  // Clears the patterns after the graphics are in place; the images stay loaded, and the save
  // below needs them.
  InitCharacterStore(*store);
  ui_.saveAnswers.push_back("empty.dat");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 1);
  std::vector<uint8_t> file = ReadBytes("empty.dat");
  for (int n = 0; n < kPatternCount; ++n) ASSERT_EQ(GetLe32(file, 68 + 4 * n), 0xFFFFFFFFu);
  // With no blocks, the parts image follows the offset table directly.
  EXPECT_EQ(GetLe32(file, 20), 1092u);
  EXPECT_EQ(file.size(), 1092u + store->partsImage.size() + store->cgImage.size() + 16384);
  EXPECT_EQ(std::memcmp(file.data() + file.size() - 16384, store->patternNames, 16384), 0);
}

TEST_F(ContainerTest, WithoutGraphicsNothingIsSaved) {
  auto store = NewStore();
  store->patterns[0].frameCount = 1;
  // The check for graphics comes before the dialog, so the user is not asked for a name in vain.
  EXPECT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgNoGraphics);
  EXPECT_EQ(ui_.messages[0].caption, kCaptionError);
  EXPECT_TRUE(ui_.saveInitialNames.empty());  // no dialog was opened

  // One kind of graphics is enough for a save, not for an automatic copy.
  GiveGraphics(*store);
  // Leaves the parts as the only graphics. The save still works, but its automatic copy is skipped
  // without failing the save.
  store->cgImage.Release();
  ui_.saveAnswers.push_back("parts_only.dat");
  EXPECT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 1);
  EXPECT_TRUE(Exists("parts_only.dat"));
  EXPECT_FALSE(Exists("lastsave.dat"));
}

TEST_F(ContainerTest, AFileThatCannotBeCreatedIsReported) {
  auto store = NewStore();
  GiveGraphics(*store);
  // The dialog answer names a folder that does not exist, so opening the file for writing fails.
  ui_.saveAnswers.push_back("no_such_folder\\x.dat");
  EXPECT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 0);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages.back().text, kMsgCannotOpenFile);
}

TEST_F(ContainerTest, ReleaseModeLeavesOutExcludedPatternsAndNamesButNotInTheCopies) {
  auto store = NewStore();
  GiveGraphics(*store);
  InitCharacterStore(*store);
  store->patterns[1].frameCount = 1;
  store->patterns[1].excludeFromRelease = 1;
  store->patterns[2].frameCount = 1;
  // This path is used at the end of the test, where it shows that the release save did not take
  // its place.
  SetCurrentDataPath(*store, "old.dat");
  store->releaseMode = true;

  ui_.saveAnswers.push_back("release.dat");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 1);
  EXPECT_EQ(ui_.saveInitialNames.back(), "");  // release saves start with an empty name
  std::vector<uint8_t> rel = ReadBytes("release.dat");
  EXPECT_EQ(GetLe32(rel, 68 + 4 * 1), 0xFFFFFFFFu);
  // The excluded pattern takes no room, so pattern 2 gets the first block.
  EXPECT_EQ(GetLe32(rel, 68 + 4 * 2), 1092u);
  EXPECT_EQ(std::vector<uint8_t>(rel.end() - 16384, rel.end()), std::vector<uint8_t>(16384, 0));

  // The copy written before the save, and any other copy, keeps everything.
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveLastData, false), 1);
  for (const char* copy : {"lastsave.dat", "lastdata.dat"}) {
    SCOPED_TRACE(copy);
    std::vector<uint8_t> full = ReadBytes(copy);
    EXPECT_NE(GetLe32(full, 68 + 4 * 1), 0xFFFFFFFFu);
    EXPECT_NE(GetLe32(full, 68 + 4 * 2), 0xFFFFFFFFu);
    EXPECT_EQ(std::memcmp(full.data() + full.size() - 16384, store->patternNames, 16384), 0);
  }

  // Out of release mode the dialog starts with the current path (".dof" for data only).
  store->releaseMode = false;
  // No answer is queued, so the dialog is cancelled and 0 is returned without a file. The proposed
  // name is recorded all the same.
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, true), 0);  // cancelled
  EXPECT_EQ(ui_.saveInitialNames.back(), "old.dof");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 0);
  EXPECT_EQ(ui_.saveInitialNames.back(), "old.dat");
}

TEST_F(ContainerTest, AutomaticCopiesRotateAndNeedBothGraphics) {
  struct Case {
    int mode;
    const char* name;
    const char* older;
  };
  // The three modes share one rotation and differ only in their file names. Each gets a store of
  // its own, so the rounds do not depend on each other.
  for (const Case& c : {Case{kSaveLastData, "lastdata.dat", "lastdata2.dat"},
                        Case{kSaveLastSave, "lastsave.dat", "lastsave2.dat"},
                        Case{kSaveLastLoad, "lastload.dat", "lastload2.dat"}}) {
    SCOPED_TRACE(c.name);
    auto store = NewStore();
    GiveGraphics(*store);
    store->patterns[0].frameCount = 1;
    ASSERT_EQ(SaveCharacterFile(*store, nullptr, c.mode, false), 1);
    std::vector<uint8_t> first = ReadBytes(c.name);
    EXPECT_FALSE(Exists(c.older));

    // One more pattern with a frame makes each generation a different file. Without that, the
    // rotation could not be told from a copy that was never moved.
    store->patterns[1].frameCount = 1;
    ASSERT_EQ(SaveCharacterFile(*store, nullptr, c.mode, false), 1);
    std::vector<uint8_t> second = ReadBytes(c.name);
    // Guards the next check, which would mean little if both generations were equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadBytes(c.older), first);

    // A read-only older copy is replaced all the same.
    ASSERT_EQ(::chmod(Path(c.older).c_str(), 0444), 0);
    store->patterns[2].frameCount = 1;
    ASSERT_EQ(SaveCharacterFile(*store, nullptr, c.mode, true), 1);
    EXPECT_EQ(ReadBytes(c.older), second);
    std::vector<uint8_t> third = ReadBytes(c.name);
    EXPECT_NE(GetLe32(third, 24), 0u);  // a full copy even when asked for data only
    // The sprite-cut offset plus its size plus the names give the file length, so the graphics are
    // really in the file.
    EXPECT_EQ(third.size(), GetLe32(third, 28) + GetLe32(third, 32) + 16384);

    // Without both graphics no copy is written and the old ones stay.
    store->cgImage.Release();
    // The refusal has to come before the rotation. Otherwise the newest copy would be moved away
    // with nothing to replace it.
    EXPECT_EQ(SaveCharacterFile(*store, nullptr, c.mode, false), 0);
    EXPECT_EQ(ReadBytes(c.name), third);
    EXPECT_EQ(ReadBytes(c.older), second);
  }
  // The refused copies report nothing: a copy the user did not ask for must not interrupt with a
  // message.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ContainerTest, CopiesAreWrittenBeforeSavingAndBeforeLoading) {
  auto store = NewStore();
  GiveGraphics(*store);
  store->patterns[4].frameCount = 3;
  ui_.saveAnswers.push_back("a.dat");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, false), 1);
  // The automatic copy is made from the same store as the save, so outside release mode the two
  // files are equal.
  EXPECT_EQ(ReadBytes("lastsave.dat"), ReadBytes("a.dat"));

  // Loading another character first copies the one about to be replaced.
  auto other = NewStore();
  GiveGraphics(*other);
  other->patterns[9].frameCount = 1;
  ui_.saveAnswers.push_back("b.dat");
  ASSERT_EQ(SaveCharacterFile(*other, nullptr, kSaveWithDialog, false), 1);
  ASSERT_EQ(LoadCharacterFile(*store, nullptr, "b.dat", false), 1);
  // The copy must be taken before the load overwrites the store. It holds the character with
  // pattern 4, the same content as a.dat.
  EXPECT_EQ(ReadBytes("lastload.dat"), ReadBytes("a.dat"));
  // Pattern 4 has no block in b.dat. A load therefore has to clear patterns that the file does not
  // mention.
  EXPECT_EQ(store->patterns[4].frameCount, 0);
  EXPECT_EQ(store->patterns[9].frameCount, 1);
}

TEST_F(ContainerTest, DataOnlyFileAndItsGraphicsList) {
  auto store = NewStore();
  GiveGraphics(*store);
  InitCharacterStore(*store);
  store->patterns[5].frameCount = 2;
  SetCurrentDataPath(*store, "chara.dat");
  // Saves without a dialog. For data only, the extension of the current path is replaced, so
  // chara.dat leads to chara.dof.
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveToCurrentPath, true), 1);
  EXPECT_FALSE(Exists("lastsave.dat"));  // no copy outside the dialog

  std::vector<uint8_t> dof = ReadBytes("chara.dof");
  const uint32_t end = GetLe32(dof, 20);
  EXPECT_EQ(GetLe32(dof, 24), store->partsImage.size());  // written as for a full file
  EXPECT_EQ(GetLe32(dof, 28), end + store->partsImage.size());
  EXPECT_EQ(GetLe32(dof, 32), store->cgImage.size());
  // The header still gives offsets and sizes for the graphics, but the names follow the blocks
  // directly, at the place where the parts would start.
  ASSERT_EQ(dof.size(), end + 16384u);
  EXPECT_EQ(std::memcmp(dof.data() + end, store->patternNames, 16384), 0);

  // The list names the graphics by slot number, because the data file itself does not contain
  // them. The empty slots in between get no line.
  EXPECT_EQ(testsupport::ReadFile(Path("chara_list.txt")),
            "[PartsData]\r\nNo0000=body\r\nNo0012=Arm\r\n"
            "[CgData]\r\nNo0000=PUNCH.BMP\r\nNo0005=KICK.PNG\r\n");
  // The loaded sprite-cut data keeps the upper-cased names.
  EXPECT_STREQ(reinterpret_cast<char*>(GetCgImageHead(store->cgImage, 5)), "KICK.PNG");

  // A slot removed from the sprite-cut data keeps its old key in the list.
  std::memset(store->cgImage.data() + kCgImageOffsetsOffset + 4 * 5, 0xFF, 4);
  ui_.saveAnswers.push_back("chara.dof");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, true), 1);
  EXPECT_EQ(ui_.saveInitialNames.back(), "chara.dof");
  EXPECT_EQ(testsupport::ReadFile(Path("chara_list.txt")),
            "[PartsData]\r\nNo0000=body\r\nNo0012=Arm\r\n"
            "[CgData]\r\nNo0000=PUNCH.BMP\r\nNo0005=KICK.PNG\r\n");

  // A target without an extension gets the list appended to its name.
  ui_.saveAnswers.push_back("plain");
  ASSERT_EQ(SaveCharacterFile(*store, nullptr, kSaveWithDialog, true), 1);
  EXPECT_TRUE(Exists("plain_list.txt"));
}

TEST_F(ContainerTest, LoadingDataOnlyKeepsGraphicsNamesPathAndTitle) {
  auto source = NewStore();
  GiveGraphics(*source);
  source->patterns[8].frameCount = 4;
  SetPatternName(*source, 8, "from the dof");
  ui_.saveAnswers.push_back("x.dof");
  ASSERT_EQ(SaveCharacterFile(*source, nullptr, kSaveWithDialog, true), 1);

  auto store = NewStore();
  // Graphics that differ from those of the source, so that a replaced image would be noticed.
  std::vector<uint8_t> otherCg = testsupport::MakeKvt4CgFile({{1, "OTHER"}});
  ASSERT_TRUE(store->cgImage.Assign(otherCg.data(), otherCg.size()));
  SetPatternName(*store, 8, "mine");
  SetCurrentDataPath(*store, "mine.dat");
  // The last argument asks for data only: the patterns are taken, and the rest of the store stays.
  ASSERT_EQ(LoadCharacterFile(*store, nullptr, "x.dof", true), 1);
  EXPECT_EQ(store->patterns[8].frameCount, 4);
  EXPECT_EQ(ToVector(store->cgImage), otherCg);
  EXPECT_FALSE(store->partsImage.loaded());
  EXPECT_STREQ(store->patternNames[8], "mine");
  EXPECT_STREQ(store->currentDataPath, "mine.dat");
  EXPECT_TRUE(ui_.titles.empty());

  // Opened as a full file, the graphics its header names are not there: refused.
  store->patterns[8].frameCount = 1;
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "x.dof", false), 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgNotDataFile);
  EXPECT_EQ(store->patterns[8].frameCount, 1);
}

// A valid full file to break in the table below: two patterns and graphics.
Kvt4Fixture SampleFixture() {
  // Slot 40 is an attack box, so each frame has its attack record as a saved file would. The
  // records are filled with the bytes 1, 2 and 3, which lets a reader test tell attacks,
  // conditions and effects apart.
  Kvt4Fixture fx;
  Kvt4FixPattern p;
  p.number = 2;
  Kvt4FixFrame f;
  f.boxes = {Kvt4FixBox{0, 0, 0, 4, 4}, Kvt4FixBox{40, 1, 1, 5, 5}};
  f.attack = std::vector<uint8_t>(88, 1);
  f.conditions = {{0, std::vector<uint8_t>(52, 2)}};
  f.effects = {{3, std::vector<uint8_t>(52, 3)}};
  p.frames = {f, f};
  fx.patterns.push_back(p);
  // The same pattern is added again under number 250. Its block comes last, so cutting the file
  // there damages that block and leaves the first one whole.
  p.number = 250;
  fx.patterns.push_back(p);
  fx.parts = testsupport::MakeKvt4PartsFile({{0, "a"}});
  fx.cg = testsupport::MakeKvt4CgFile({{0, "b"}});
  fx.names = {{2, "two"}};
  return fx;
}

TEST_F(ContainerTest, MalformedFilesAreRefusedWithoutReadingPastThem) {
  const std::vector<uint8_t> good = testsupport::WriteKvt4Fixture(SampleFixture());
  // The offsets are read from the good file, so the table does not depend on how long the blocks
  // are.
  const size_t block2 = GetLe32(good, 68 + 4 * 2);
  const size_t block250 = GetLe32(good, 68 + 4 * 250);
  const size_t rec = block2 + 68;
  struct Case {
    const char* what;
    bool blocksBroken;  // false: the blocks are sound, a later section is not
    std::function<void(std::vector<uint8_t>&)> breakIt;
  };
  using testsupport::PutLe16;
  using testsupport::PutLe32;
  // 0xFFFE is used for the box index because 0xFFFF would mean none and be valid. An offset of
  // 0xFFFFFFF0 plus the 68-byte head would wrap to 52 in 32 bits and seem to fit. Cutting block
  // 250 after 300 bytes of frames leaves less than the 432 that two frames need. The offset 10
  // bytes before the end has no room for a head.
  const Case cases[] = {
      {"header cut short", true, [](std::vector<uint8_t>& b) { b.resize(1000); }},
      {"signature", true, [](std::vector<uint8_t>& b) { b[3] = 'X'; }},
      {"version 2", true, [](std::vector<uint8_t>& b) { PutLe32(b, 16, 2); }},
      {"block offset past the end", true,
       [](std::vector<uint8_t>& b) { PutLe32(b, 68 + 4 * 7, static_cast<uint32_t>(b.size()) - 10); }},
      {"block offset near 4 GiB", true, [](std::vector<uint8_t>& b) { PutLe32(b, 68 + 4 * 7, 0xFFFFFFF0u); }},
      {"101 frames", true, [&](std::vector<uint8_t>& b) { PutLe32(b, block250, 101); }},
      {"frames past the end", true, [&](std::vector<uint8_t>& b) { b.resize(block250 + 68 + 300); }},
      {"box index past the end", true, [&](std::vector<uint8_t>& b) { PutLe16(b, rec + 148, 0xFFFE); }},
      {"attack index without a pool", true,
       [&](std::vector<uint8_t>& b) { PutLe32(b, block2 + 16, 0xFFFFFFFFu); }},
      {"condition pool offset past the end", true,
       [&](std::vector<uint8_t>& b) { PutLe32(b, block2 + 20, 0x7FFFFFFFu); }},
      {"effect index past the end", true, [&](std::vector<uint8_t>& b) { PutLe16(b, rec + 138, 40000); }},
      {"parts size past the end", false, [](std::vector<uint8_t>& b) { PutLe32(b, 24, 0xFFFFFF00u); }},
      {"sprite-cut offset past the end", false,
       [](std::vector<uint8_t>& b) { PutLe32(b, 28, static_cast<uint32_t>(b.size())); }},
      {"name block cut short", false, [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    c.breakIt(bad);
    // CheckPatternBlocks covers the header and the blocks. The last three cases pass it and are
    // refused only by the full load, which also checks the graphics and the names.
    EXPECT_EQ(CheckPatternBlocks(bad.data(), bad.size()), !c.blocksBroken);
    ASSERT_TRUE(testsupport::WriteFile(Path("bad.dat"), bad));
    auto store = NewStore();
    // With both graphics present an automatic copy would be possible. Its absence below shows that
    // the file is checked before anything is copied.
    GiveGraphics(*store);
    // A value that the file does not contain; if it is still there afterwards, the store was not
    // touched.
    store->patterns[2].frameCount = 77;
    ui_.messages.clear();
    EXPECT_EQ(LoadCharacterFile(*store, nullptr, "bad.dat", false), 0);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, kMsgNotDataFile);
    EXPECT_EQ(ui_.messages[0].caption, kCaptionError);
    EXPECT_EQ(store->patterns[2].frameCount, 77);  // nothing replaced
    EXPECT_FALSE(Exists("lastload.dat"));           // and nothing copied
  }
  // The untouched file loads.
  ASSERT_TRUE(testsupport::WriteFile(Path("good.dat"), good));
  auto store = NewStore();
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "good.dat", false), 1);
  EXPECT_EQ(store->patterns[2].frameCount, 2);
  // Each byte of the attack record was 1 in the fixture. The effect records were filled with 3, so
  // a 16-bit type reads as 0x0303.
  EXPECT_EQ(store->patterns[2].attacks[1].reserved4[0], 1);
  EXPECT_EQ(store->patterns[2].conditions[0].effects[3].type, 0x0303);
  EXPECT_STREQ(store->patternNames[2], "two");
}

TEST_F(ContainerTest, ABlockHoldsAtMostOneHundredFrames) {
  // Tests both sides of the limit: 100 frames fill the slots of a pattern exactly, and 101 would
  // write past them.
  for (int frames : {100, 101}) {
    SCOPED_TRACE(frames);
    Kvt4Fixture fx;
    Kvt4FixPattern p;
    p.number = 9;
    p.frames.resize(frames);  // plain frames: every index none
    fx.patterns = {p};
    std::vector<uint8_t> file = testsupport::WriteKvt4Fixture(fx);
    auto target = NewStore();
    EXPECT_EQ(DecodePatternBlocks(file.data(), file.size(), target->patterns), frames <= 100);
    EXPECT_EQ(target->patterns[9].frameCount, frames <= 100 ? frames : 0);
  }
}

TEST_F(ContainerTest, DecodeRefusesBrokenBlocksAndLeavesTheTargetAlone) {
  std::vector<uint8_t> bad = testsupport::WriteKvt4Fixture(SampleFixture());
  // Puts 200 in the frame count of pattern 2, the first field of its block.
  testsupport::PutLe32(bad, GetLe32(bad, 68 + 4 * 2), 200);
  auto target = NewStore();
  // Pattern 0 has no block in the file. If the target were cleared before the check, its count
  // would be 0 instead of 5.
  target->patterns[0].frameCount = 5;
  EXPECT_FALSE(DecodePatternBlocks(bad.data(), bad.size(), target->patterns));
  EXPECT_EQ(target->patterns[0].frameCount, 5);
  EXPECT_FALSE(DecodePatternBlocks(nullptr, 0, target->patterns));
}

TEST_F(ContainerTest, UnterminatedNamesAreCutToTheirField) {
  Kvt4Fixture fx = SampleFixture();
  // 64 characters fill the name field completely and leave no room for the terminator. The load
  // has to give up the last one, which leaves 63.
  fx.names = {{255, std::string(64, 'N')}};
  ASSERT_TRUE(testsupport::WriteFile(Path("names.dat"), testsupport::WriteKvt4Fixture(fx)));
  auto store = NewStore();
  ASSERT_EQ(LoadCharacterFile(*store, nullptr, "names.dat", false), 1);
  EXPECT_EQ(std::strlen(store->patternNames[255]), 63u);
}

TEST_F(ContainerTest, UnreadableFilesFailQuietly) {
  // An empty file is treated like a missing one: the load returns 0 without a message, unlike a
  // file with wrong content.
  ASSERT_TRUE(testsupport::WriteFile(Path("empty.dat"), std::string()));
  auto store = NewStore();
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "empty.dat", false), 0);
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "missing.dat", false), 0);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ContainerTest, APathTooLongToRememberIsRefusedBeforeAnythingChanges) {
  // 200 + 1 + 60 + 4 gives 265 characters. They are split between a folder and a file name because
  // common file systems limit a single name to 255.
  std::string folder(200, 'd');
  std::string name = folder + "\\" + std::string(60, 'f') + ".dat";
  // The file exists and is valid, so the length of the path is the one reason left for a refusal.
  ASSERT_TRUE(testsupport::WriteFile(Path(folder + "/" + std::string(60, 'f') + ".dat"),
                                     testsupport::WriteKvt4Fixture(SampleFixture())));
  auto store = NewStore();
  SetCurrentDataPath(*store, "keep.dat");
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, name.c_str(), false), 0);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, kMsgCannotOpenFile);
  EXPECT_STREQ(store->currentDataPath, "keep.dat");
  EXPECT_EQ(store->patterns[2].frameCount, 0);
  // A data-only load does not remember the path, so it may be long.
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, name.c_str(), true), 1);
}

TEST_F(ContainerTest, HeaderCheckAndLoadThroughTheDialog) {
  // 2000 bytes are longer than the header of 1092, so this file fails on its signature and not on
  // its size.
  ASSERT_TRUE(testsupport::WriteFile(Path("text.dat"), std::string(2000, 'x')));
  std::string shortFile = "Kelvot4";
  // The signature is right here, but 500 bytes are too short for the header.
  shortFile.resize(500, '\0');
  ASSERT_TRUE(testsupport::WriteFile(Path("short.dat"), shortFile));
  std::vector<uint8_t> v7 = testsupport::WriteKvt4Fixture(SampleFixture());
  testsupport::PutLe32(v7, 16, 7);
  ASSERT_TRUE(testsupport::WriteFile(Path("v7.dat"), v7));
  ASSERT_TRUE(testsupport::WriteFile(Path("good.dat"), testsupport::WriteKvt4Fixture(SampleFixture())));
  struct Case {
    const char* file;
    int version;
    const char* message;
  };
  // The check returns the version it finds, or -1 with a message. Version 7 is not an error at
  // this level; refusing it is left to the caller.
  for (const Case& c : {Case{"missing.dat", -1, kMsgCannotOpenFile}, Case{"text.dat", -1, kMsgNotDataFile},
                        Case{"short.dat", -1, kMsgNotDataFile}, Case{"v7.dat", 7, nullptr},
                        Case{"good.dat", 1, nullptr}}) {
    SCOPED_TRACE(c.file);
    ui_.messages.clear();
    EXPECT_EQ(CheckCharacterHeader(c.file, nullptr), c.version);
    if (c.message) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
  }

  auto store = NewStore();
  ui_.messages.clear();
  // No answer is queued yet, so the dialog counts as cancelled.
  EXPECT_EQ(LoadCharacterWithDialog(*store, nullptr, false), 0);  // cancelled
  ui_.openAnswers.push_back({"v7.dat"});
  EXPECT_EQ(LoadCharacterWithDialog(*store, nullptr, false), 0);  // other version: no message
  EXPECT_TRUE(ui_.messages.empty());
  ui_.openAnswers.push_back({"good.dat"});
  EXPECT_EQ(LoadCharacterWithDialog(*store, nullptr, false), 1);
  EXPECT_STREQ(store->currentDataPath, "good.dat");
}

// The upload hook is a plain function pointer and cannot carry state of its own, so the count is
// global. The test resets it before use.
int g_uploads = 0;
int CountUpload(CharacterStore&) { return ++g_uploads; }

TEST_F(ContainerTest, AFullLoadUploadsTheGraphicsAndDropsThePaletteSet) {
  ASSERT_TRUE(testsupport::WriteFile(Path("good.dat"), testsupport::WriteKvt4Fixture(SampleFixture())));
  auto store = NewStore();
  // Stands for a palette set loaded earlier. A data-only load must keep it, a full load must drop
  // it.
  ASSERT_TRUE(store->paletteSetImage.Allocate(1028));
  SetUploadGraphics(&CountUpload);
  g_uploads = 0;
  // The same file is loaded twice. With data only, the graphics in it are ignored and the hook is
  // not called.
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "good.dat", true), 1);
  EXPECT_EQ(g_uploads, 0);
  EXPECT_TRUE(store->paletteSetImage.loaded());
  EXPECT_EQ(LoadCharacterFile(*store, nullptr, "good.dat", false), 1);
  EXPECT_EQ(g_uploads, 1);
  EXPECT_FALSE(store->paletteSetImage.loaded());
  // The hook outlives the test, so it is removed; otherwise loads in later tests would go on
  // counting.
  SetUploadGraphics(nullptr);
}

TEST_F(ContainerTest, SettingsFileRemembersTheLoadedCharacter) {
  auto store = NewStore();
  ASSERT_TRUE(SaveEditorSettings(*store));
  // The file has a fixed size of 256 bytes, padded with zeros. An empty path therefore gives zeros
  // throughout, and loading it returns 0.
  EXPECT_EQ(ReadBytes("kelvot4.inf"), std::vector<uint8_t>(256, 0));
  EXPECT_EQ(LoadEditorSettings(*store, nullptr), 0);

  // A path to a file that is gone: no message, no title.
  SetCurrentDataPath(*store, "gone.dat");
  ASSERT_TRUE(SaveEditorSettings(*store));
  EXPECT_EQ(ReadBytes("kelvot4.inf").size(), 256u);
  // A second store is used, so that the path it ends up with can only come from the settings file.
  auto fresh = NewStore();
  EXPECT_EQ(LoadEditorSettings(*fresh, nullptr), 0);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.titles.empty());

  // 256 bytes without a terminator are no path.
  ASSERT_TRUE(testsupport::WriteFile(Path("kelvot4.inf"), std::string(256, 'a')));
  EXPECT_EQ(LoadEditorSettings(*fresh, nullptr), 0);
  // The 256 characters must not be taken over: read as a string, they would run past the end of
  // the buffer.
  EXPECT_STREQ(fresh->currentDataPath, "");

  ASSERT_TRUE(testsupport::WriteFile(Path("good.dat"), testsupport::WriteKvt4Fixture(SampleFixture())));
  SetCurrentDataPath(*store, "good.dat");
  ASSERT_TRUE(SaveEditorSettings(*store));
  // Success means that the character itself was loaded, not just its path: pattern 250 has its two
  // frames.
  EXPECT_EQ(LoadEditorSettings(*fresh, nullptr), 1);
  EXPECT_STREQ(fresh->currentDataPath, "good.dat");
  EXPECT_EQ(fresh->patterns[250].frameCount, 2);
}

}  // namespace
}  // namespace editortest
