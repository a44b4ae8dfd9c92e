// The kelvotqz program itself, run headless from scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/kelvot4_writer.h"
#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"
#include "support/gfx_images.h"
#include "support/golden.h"
#include "support/test_env.h"

namespace {

using testsupport::Kvt4FixBox;
using testsupport::Kvt4FixFrame;
using testsupport::Kvt4FixPattern;
using testsupport::Kvt4Fixture;
using testsupport::PutLe16;
using testsupport::PutLe32;

// A frame whose every field the dialog shows and stores back unchanged.
Kvt4FixFrame Frame(int n) {
  // The values depend on n where they can, so that frames mixed up by a load or a save show as
  // changed bytes. For n = 1 the cell is 10005, the offset (-3, 41) and the wait 3.
  Kvt4FixFrame f;
  f.anim.assign(44, 0);
  PutLe16(f.anim, 0, static_cast<uint16_t>(n % 2 ? 10005 : 12));  // cell
  // Negative numbers are stored as their 16-bit two's complement: -3 becomes 65533, bytes FD FF.
  PutLe16(f.anim, 2, static_cast<uint16_t>(-3 * n));                // offset X
  PutLe16(f.anim, 4, static_cast<uint16_t>(40 + n));                // offset Y
  PutLe16(f.anim, 6, static_cast<uint16_t>(2 + n));                 // wait
  f.anim[8] = 1;     // transform
  f.anim[9] = 2;     // blend
  f.anim[10] = 128;  // depth
  f.anim[11] = 1;    // anime flag
  f.anim[12] = 3;    // jump
  f.anim[14] = 5;    // priority
  PutLe16(f.anim, 16, 256);
  PutLe16(f.anim, 18, 300);
  f.anim[20] = 1;    // interpolate
  f.anim[22] = 2;    // loop count
  PutLe16(f.anim, 36, static_cast<uint16_t>(-250));  // rotation
  f.status.assign(56, 0);
  f.status[1] = 1;                                       // clear Y
  PutLe16(f.status, 8, static_cast<uint16_t>(-7));       // X velocity
  PutLe16(f.status, 18, 3);                              // Y acceleration
  f.status[24] = 1;                                      // stance
  f.status[25] = 2;                                      // normal cancel
  f.status[28] = n == 1 ? 1 : 0;                         // attack appears
  // The top and bottom bits are both set, so a value cut short or clamped as a signed number on
  // its way through the dialog would not survive the comparison.
  PutLe32(f.status, 36, 0x80000001u);                    // movement flags
  PutLe32(f.status, 40, (2u << 16) | (1u << 20) | 2u);   // action flags
  PutLe16(f.status, 48, 900);                            // max X velocity
  // A box is its slot number followed by two corners. Slots 0 and 41 are far apart, so the slots
  // between them must stay empty through a load and a save.
  f.boxes = {Kvt4FixBox{0, -20, -80, 20, 0}, Kvt4FixBox{41, 5, -60, 45, -20}};
  f.attack.assign(88, 0);
  PutLe16(f.attack, 72, static_cast<uint16_t>(100 + n));  // power
  std::vector<uint8_t> condition(52, 0);
  PutLe16(condition, 0, 2);
  PutLe32(condition, 4, static_cast<uint32_t>(-5));
  std::vector<uint8_t> far(52, 0);
  PutLe16(far, 0, 7);
  PutLe32(far, 48, 99);
  // Conditions are pairs of slot and 52-byte record. Slots 0 and 5 leave a gap, which catches code
  // that packs the records together and loses their slot numbers.
  f.conditions = {{0, condition}, {5, far}};
  std::vector<uint8_t> effect(52, 0);
  PutLe16(effect, 0, 1);
  PutLe16(effect, 2, 3);
  PutLe32(effect, 4, 12345);
  PutLe16(effect, 42, static_cast<uint16_t>(-2));
  f.effects = {{0, effect}};
  return f;
}

// Patterns 0 (three frames) and 5 (four frames); `edited` holds the changes the
// script makes.
Kvt4Fixture Character(bool edited) {
  // The edited form must stay in step with kLoadEditAndSave: a changed value in the script needs
  // the same change here, or the byte comparisons fail.
  Kvt4Fixture fx;
  Kvt4FixPattern p0;
  p0.number = 0;
  p0.moveClass = 1;
  p0.moveLevel = 10;
  for (int n = 0; n < 3; ++n) p0.frames.push_back(Frame(n));
  Kvt4FixPattern p5;
  p5.number = 5;
  p5.moveClass = 2;
  for (int n = 0; n < 4; ++n) p5.frames.push_back(Frame(n));
  if (edited) {
    // The references point into the local patterns, so these edits must come before fx.patterns
    // copies p0 and p5. They are taken after the last push_back, which could otherwise move the
    // frames and leave them dangling.
    Kvt4FixFrame& f = p0.frames[1];
    // Matches "type 1000 -37" with frame 1 of pattern 0 selected; the frame held -3 before.
    PutLe16(f.anim, 2, static_cast<uint16_t>(-37));
    PutLe16(f.status, 8, 250);
    f.status[29] = 1;  // can act
    Kvt4FixFrame& g = p5.frames[2];
    PutLe16(g.anim, 6, 9);
    // Just the record in slot 0 changes; the one in slot 5 keeps its bytes and must come through
    // the save unchanged.
    PutLe16(g.conditions[0].second, 0, 4);
    p5.moveClass = 3;
  }
  fx.patterns = {p0, p5};
  fx.parts = testsupport::MakeKvt4PartsFile({{0, "body"}, {12, "arm"}});
  fx.cg = testsupport::MakeKvt4CgFile({{5, "kick.png"}});
  // The palettes as the graphics upload leaves them (entry 0 green, no pure
  // black), so a load and a save keep the bytes.
  for (int p = 0; p < 8; ++p) {
    // The eight palettes start at byte 20 and take 256 entries of 4 bytes each, so palette 1
    // starts at 20 + 1024 = 1044.
    uint8_t* pal = fx.cg.data() + 20 + 1024 * p;
    pal[1] = 255;
    for (int i = 1; i < 256; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = 1;
  }
  fx.names = {{0, "stand"}, {5, "kick"}};
  return fx;
}

// Gives the fixture as a string, the type ReadFile results are compared with. Building it from
// iterators keeps the zero bytes, where a C string would stop at the first.
std::string Bytes(const Kvt4Fixture& fx) {
  std::vector<uint8_t> b = testsupport::WriteKvt4Fixture(fx);
  return std::string(b.begin(), b.end());
}

struct ScriptResult {
  testsupport::RunResult result;
  std::string log;
};

// Runs the program on a script inside dir and collects its result and log. Entries in env are
// added to the offscreen platform setting, so a test can switch on a special condition for its own
// run.
ScriptResult RunScript(const testsupport::TempDir& dir, const std::string& script,
                       const std::vector<std::string>& env = {}) {
  testsupport::WriteFile(dir / "script.txt", script);
  ScriptResult r;
  std::vector<std::string> all = {"QT_QPA_PLATFORM=offscreen"};
  all.insert(all.end(), env.begin(), env.end());
  r.result = testsupport::RunProgram(
      {testsupport::BinaryDir() + "/kelvotqz", "--script", "script.txt", "--log", "log.txt"}, all,
      dir.path(), 60);
  r.log = testsupport::ReadFile(dir / "log.txt");
  return r;
}

// LOAD DATA of chara.dat, the edits of Character(true), SAVE DATA as out.dat.
constexpr char kLoadEditAndSave[] =
    "click 1026\n"
    "open chara.dat\n"
    "select 1006 1\n"
    "type 1000 -37\n"
    "type 1015 250\n"
    "tick 1041 on\n"
    "select 1048 5\n"
    "select 1006 2\n"
    "type 1002 9\n"
    "select 1101 3\n"
    "select 1049 4\n"
    "click 1025\n"
    "save out.dat\n";

TEST(ScriptRunTest, EditsTwoPatternsAndSavesExactlyThoseBytes) {
  testsupport::TempDir dir;
  const std::string original = Bytes(Character(false));
  const std::string edited = Bytes(Character(true));
  // The edits replace values in place and must not change the length, or comparing saved and
  // original byte by byte below would make no sense.
  ASSERT_EQ(original.size(), edited.size());
  testsupport::WriteFile(dir / "chara.dat", original);
  ScriptResult r = RunScript(dir,
                    std::string(kLoadEditAndSave) +
                    "capture preview.png\n"
                    "key esc\n"
                    "answer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  EXPECT_NE(r.log.find("title KelvotQZ ver.4.85  chara.dat\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("save dialog [chara.dat]"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("message [確認] 終了していいですか？\nanswer yes\n"), std::string::npos) << r.log;

  const std::string saved = testsupport::ReadFile(dir / "out.dat");
  // The loop below indexes original by positions in saved, so the sizes must agree before it runs.
  ASSERT_EQ(saved.size(), original.size());
  // Comparing inside EXPECT_TRUE keeps two whole binary files out of the failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(saved == edited) << "the saved file differs from the fixture with the edits";
  size_t changed = 0;
  for (size_t i = 0; i < saved.size(); ++i) changed += saved[i] != original[i];
  // Guards against an empty test: if the script's edits and the fixture's both did nothing, the
  // comparison above would still pass.
  EXPECT_GT(changed, 0u);
  EXPECT_TRUE(testsupport::ReadFile(dir / "lastsave.dat") == edited) << "the copy beside the save";
  EXPECT_TRUE(testsupport::ReadFile(dir / "lastdata.dat") == edited) << "the exit's copy";
  const std::string settings = testsupport::ReadFile(dir / "kelvot4.inf");
  ASSERT_EQ(settings.size(), 256u);
  // The name sits at the front of the 256 bytes and ends at a zero. It stays the loaded chara.dat,
  // although the data was saved as out.dat.
  EXPECT_STREQ(settings.c_str(), "chara.dat");
  EXPECT_GT(testsupport::ReadFile(dir / "preview.png").size(), 0u);
}

// Three sprite-cut cells inserted at frame 1 of pattern 0, a hurt box spanned
// with the mouse on the first of them.
Kvt4Fixture WithInsertedCells() {
  Kvt4Fixture fx = Character(false);
  std::vector<Kvt4FixFrame>& frames = fx.patterns[0].frames;
  // Frame 1 is the insertion point and the existing jumps go to 3, so they move up by the three
  // new frames, to 6. This runs before the insertion, so the new frames keep a jump of 0.
  for (Kvt4FixFrame& f : frames) f.anim[12] = static_cast<uint8_t>(f.anim[12] + 3);  // jumps at or after 1
  std::vector<Kvt4FixFrame> added;
  for (int i = 0; i < 3; ++i) {
    Kvt4FixFrame f;
    f.anim.assign(44, 0);
    // Cells 10005, 10006 and 10007 follow from the 5 and the 3 typed in the dialog, a first image
    // and a count. The fixture's graphics hold image 5 alone, yet all three numbers are expected.
    PutLe16(f.anim, 0, static_cast<uint16_t>(10005 + i));
    f.status.assign(56, 0);
    added.push_back(f);
  }
  // The drag from (454, 227) to (404, 327) covers 50 by 100 pixels. Subtracting 546 from x and 251
  // from y gives the corners: 404 - 546 = -142, 454 - 546 = -92, 227 - 251 = -24 and 327 - 251 =
  // 76. The smaller x comes first although the mouse moved left.
  added[0].boxes = {Kvt4FixBox{1, -142, -24, -92, 76}};
  // The new cells go in after frame 0, so the former frames 1 and 2 become 4 and 5.
  frames.insert(frames.begin() + 1, added.begin(), added.end());
  return fx;
}

TEST(ScriptRunTest, InsertsCellsAndSpansABoxWithTheMouse) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", Bytes(Character(false)));
  // Frame 1 is selected before the insertion, and that is where the first new cell lands, so the
  // box drawn afterwards belongs to it. "click 1" closes the cell dialog before the mouse lines
  // reach the main one.
  ScriptResult r = RunScript(dir,
                             "click 1026\n"
                             "open chara.dat\n"
                             "select 1006 1\n"
                             "click 1190\n"
                             "type 1108 5\n"
                             "type 1110 3\n"
                             "click 1188\n"
                             "capture cells.png\n"
                             "click 1\n"
                             "select 1053 1\n"
                             "tick 1059 on\n"
                             "mouse move 454 227\n"
                             "mouse ldown 454 227\n"
                             "mouse move 404 327\n"
                             "mouse lup 404 327\n"
                             "click 1025\n"
                             "save out.dat\n"
                             "click 1150\n"
                             "answer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  EXPECT_NE(r.log.find("title パターンセレクト\ndialog 105\n"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("dialog 105 ended 1\n"), std::string::npos) << r.log;
  const std::string saved = testsupport::ReadFile(dir / "out.dat");
  const std::string want = Bytes(WithInsertedCells());
  EXPECT_EQ(saved.size(), want.size());
  EXPECT_TRUE(saved == want) << "the saved file differs from the fixture with the cells and the box";
  EXPECT_GT(testsupport::ReadFile(dir / "cells.png").size(), 0u);
}

TEST(ScriptRunTest, ANameIsStoredInShiftJisWithoutWhatItCannotHold) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", Bytes(Character(false)));
  ScriptResult r = RunScript(dir,
                             "click 1026\n"
                             "open chara.dat\n"
                             "click 1152\n"
                             "type 1109 立ちé😀b\n"
                             "click 1\n"
                             "click 1025\n"
                             "save out.dat\n"
                             "click 1150\n"
                             "answer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  const std::string saved = testsupport::ReadFile(dir / "out.dat");
  // Without this check, a short file would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GT(saved.size(), 16384u);
  // The names fill the last 16384 bytes, 64 for each of 256 patterns. Pattern 0 comes first there,
  // and it is the current one because the script selects no other.
  const std::string name = saved.substr(saved.size() - 16384, 64);
  // 97 A7 is 立 and 82 BF is ち; é and the emoji have no Shift-JIS form and are dropped, while b
  // stays. The literal is split because "\xbfb" would be read as one longer hex escape.
  EXPECT_STREQ(name.c_str(), "\x97\xa7\x82\xbf" "b");
}

TEST(ScriptRunTest, TheNextStartReopensTheCharacter) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", Bytes(Character(false)));
  std::string settings(256, '\0');
  // "chara.dat" has nine characters, so replacing nine zeros keeps the settings at 256 bytes with
  // zeros after the name.
  settings.replace(0, 9, "chara.dat");
  testsupport::WriteFile(dir / "kelvot4.inf", settings);
  // The script opens nothing, so the title and the exit's copy checked below can come just from
  // the name in the settings.
  ScriptResult r = RunScript(dir, "click 1150\nanswer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  EXPECT_NE(r.log.find("title KelvotQZ ver.4.85  chara.dat\n"), std::string::npos) << r.log;
  EXPECT_TRUE(testsupport::ReadFile(dir / "lastdata.dat") == Bytes(Character(false)));
}

TEST(ScriptRunTest, AMissingAnswerOrAWrongLineEndsTheRunWithAnError) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Script lines are counted from 1. The cases cover a question left open, a wrong kind of answer,
  // a bad answer word, a script that stops too early, an action the open dialog cannot do and an
  // unknown action.
  const Case cases[] = {
      {"click 1150\n", "error: the script does not answer the message box"},
      {"click 1026\n", "error: the script does not answer the open dialog"},
      {"click 1026\nanswer yes\n", "error: line 2 does not answer the open dialog"},
      {"click 1150\nanswer ok\n", "error: line 2: the answer is yes or no"},
      {"type 1000 5\n", "error: the script ended while dialog 101 is open"},
      {"click 1056\nclick 1150\n", "error: line 2: dialog 114 cannot do 'click'"},
      {"answer yes\n", "error: line 1: nothing is asking for 'answer'"},
      {"click 1150\nanswer yes\nclick 1094\n", "error: line 3: the editor has closed"},
      {"frobnicate 3\n", "error: line 1: unknown action 'frobnicate'"},
      {"select 1048 256\n", "error: line 1: dialog 101 cannot do 'select'"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps settings and logs of one run from reaching the next.
    testsupport::TempDir dir;
    ScriptResult r = RunScript(dir, c.script);
    // The program must stop by itself with code 2; a script error that left it waiting for input
    // would show up here as a timeout.
    EXPECT_FALSE(r.result.timedOut) << c.script;
    EXPECT_EQ(r.result.exitCode, 2) << c.script << r.log;
    EXPECT_NE(r.log.find(c.error), std::string::npos) << c.script << "\n" << r.log;
  }
}

}  // namespace

namespace {

// Counts matches of part in text. The search resumes one character after each hit, so overlapping
// matches count too: "aa" occurs twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pattern 0: frame 0 shows sprite-cut image 0 (a 64 x 48 checker of palette
// colours and transparent index 0), frame 1 parts set 0 (one 32 x 32 part of
// four coloured quarters at the top left of its 256 x 256 page); each with a
// hurt box.
Kvt4Fixture WithGraphics() {
  Kvt4Fixture fx = Character(false);
  testsupport::TarnelFilePlan cg;
  // Each index gets its own colour, so a wrong palette lookup changes the picture: entry 0 is
  // (255, 0, 128) and entry 255 is (0, 255, 255).
  for (int i = 0; i < 256; ++i) {
    cg.palette[4 * i] = static_cast<uint8_t>(255 - i);
    cg.palette[4 * i + 1] = static_cast<uint8_t>(i);
    cg.palette[4 * i + 2] = static_cast<uint8_t>(128 + i / 2);
  }
  testsupport::TarnelImagePlan pic;
  pic.pixelType = 0;
  pic.right = 255;
  pic.bottom = 255;
  testsupport::TarnelCellPlan cell;
  cell.x = 96, cell.y = 176, cell.width = 64, cell.height = 48;
  pic.cells.push_back(cell);
  std::vector<uint8_t> block(64 * 48);
  // Squares are 8 pixels wide, alternating index 0 with a gradient. The gradient runs from 1 to at
  // most 4 * 47 + 63 + 1 = 252, so it fits a byte and never falls on the transparent 0. At x = 8,
  // y = 0 it is 9.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) block[y * 64 + x] = ((x / 8 + y / 8) % 2) ? static_cast<uint8_t>(4 * y + x + 1) : 0;
  pic.blocks.push_back(block);
  cg.images.push_back(pic);
  fx.cg = testsupport::WriteTarnelFile(testsupport::CompleteTarnelPlan(cg));

  testsupport::PAniPlan parts;
  testsupport::PAniGraphicPlan g;
  g.number = 0;
  g.side = 256;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
      // The index picks a quarter by row and column: x = 20, y = 5 gives 0 * 2 + 1, the second
      // colour. Outside the 32 x 32 corner the pixel is 0, fully transparent.
      const uint32_t c = x < 32 && y < 32 ? colours[(y / 16) * 2 + x / 16] : 0;
      // Bytes go out lowest first, so 0xFFFF0000 is written as 00 00 FF FF.
      for (int k = 0; k < 4; ++k) g.pixels.push_back(static_cast<uint8_t>(c >> (8 * k)));
    }
  parts.graphics.push_back(g);
  testsupport::PAniPartPlan part;
  part.number = 0;
  part.uv[2] = part.uv[3] = 32;
  part.size[0] = part.size[1] = 32;
  // Half of the part's size of 32, which puts the pivot at its centre.
  part.pivot[0] = part.pivot[1] = 16;
  parts.parts.push_back(part);
  testsupport::PAniSetPlan set;
  set.number = 0;
  testsupport::PAniPlacementPlan pl;
  pl.part = 0;
  set.placements.push_back(pl);
  parts.sets.push_back(set);
  fx.parts = testsupport::WritePAniLegacy(parts);

  std::vector<Kvt4FixFrame>& frames = fx.patterns[0].frames;
  // Drops the third frame; the loop below then rewrites the two that remain.
  frames.resize(2);
  for (int n = 0; n < 2; ++n) {
    Kvt4FixFrame& f = frames[n];
    // Clearing the whole record removes the offsets, rotation, scale and blending that Frame sets,
    // so the picture depends on the cell alone.
    f.anim.assign(44, 0);
    PutLe16(f.anim, 0, static_cast<uint16_t>(n == 0 ? 10000 : 0));
    f.status.assign(56, 0);
    f.attack.clear();
    f.conditions.clear();
    f.effects.clear();
    f.boxes = {Kvt4FixBox{0, -20, -40, 20, -4}};
  }
  return fx;
}

// The ASSERTs leave just this function, so after a bad capture the calling test goes on to compare
// its other pictures.
void ExpectCaptureMatches(const testsupport::TempDir& dir, const char* file, const char* golden) {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(testsupport::GfxReadPng(dir / file, &w, &h, &px)) << file;
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  testsupport::MatchGolden(golden, w, h, px);
}

}  // namespace

TEST(ScriptRunTest, WithoutADisplayObjectItWarnsOnceThenEditsAndSaves) {
  testsupport::TempDir dir;
  const std::string original = Bytes(Character(false));
  const std::string edited = Bytes(Character(true));
  testsupport::WriteFile(dir / "chara.dat", original);
  // The warning appears at startup, so "answer ok" has to come before the first click. The three
  // clicks after the save use the preview again and must not raise a second warning.
  ScriptResult r = RunScript(dir,
                             std::string("answer ok\n") + kLoadEditAndSave +
                             "click 1089\n"
                             "click 1090\n"
                             "click 1091\n"
                             "key esc\n"
                             "answer yes\n",
                             {"CVOS_EDITORGFX_UNAVAILABLE=1"});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  EXPECT_EQ(Occurrences(r.log, "message [警告]"), 1u) << r.log;
  EXPECT_TRUE(testsupport::ReadFile(dir / "out.dat") == edited);
}

TEST(ScriptRunTest, TheLoadedCharactersFramesShowInThePreview) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", Bytes(WithGraphics()));
  // The first two "key esc" lines close the cell dialogs and leave frame 1 selected, so parts2.png
  // shows the parts frame after click 1091. The last one reaches the main dialog and asks to quit.
  ScriptResult r = RunScript(dir,
                             "click 1026\n"
                             "open chara.dat\n"
                             "select 1006 0\n"
                             "capture cg.png\n"
                             "select 1006 1\n"
                             "capture parts.png\n"
                             "click 1065\n"
                             "capture cell_parts.png\n"
                             "key esc\n"
                             "click 1190\n"
                             "capture cell_cg.png\n"
                             "key esc\n"
                             "click 1091\n"
                             "capture parts2.png\n"
                             "key esc\n"
                             "answer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  ExpectCaptureMatches(dir, "cg.png", "editor_run_preview_cg.png");
  ExpectCaptureMatches(dir, "parts.png", "editor_run_preview_parts.png");
  ExpectCaptureMatches(dir, "parts2.png", "editor_run_preview_parts_x2.png");
  // The cell-select dialog's pictures of parts set 0 and sprite-cut image 0.
  ExpectCaptureMatches(dir, "cell_parts.png", "editor_run_cell_select_parts.png");
  ExpectCaptureMatches(dir, "cell_cg.png", "editor_run_cell_select_cg.png");
}

// When the display takes the surfaces away, the next activation restores them
// (their pixels cleared) and uploads the graphics again: the preview is the same
// picture as before, not the cleared slots.
TEST(ScriptRunTest, ActivationAfterLostSurfacesUploadsTheGraphicsAgain) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", Bytes(WithGraphics()));
  // Nothing is opened again after the loss, so the pixels must come from what the editor still
  // holds. Going to frame 1 and back selects frame 0 anew before the capture.
  ScriptResult r = RunScript(dir,
                             "click 1026\n"
                             "open chara.dat\n"
                             "select 1006 0\n"
                             "lose-surfaces\n"
                             "activate\n"
                             "select 1006 1\n"
                             "select 1006 0\n"
                             "capture cg.png\n"
                             "key esc\n"
                             "answer yes\n");
  ASSERT_EQ(r.result.exitCode, 0) << r.result.output << r.log;
  // This is the same golden picture as in the undisturbed run above, so restored but blank
  // surfaces would fail here.
  ExpectCaptureMatches(dir, "cg.png", "editor_run_preview_cg.png");
  // The upload wrote the slots again (an activation with nothing lost writes none).
  size_t at = r.log.find("activate ");
  // The position is used as an offset below, and npos there would point outside the log.
  ASSERT_NE(at, std::string::npos) << r.log;
  // "activate " is nine characters long, so the pointer lands on the number after it, and atoi
  // stops at the first character that is no digit.
  EXPECT_GT(std::atoi(r.log.c_str() + at + 9), 0) << r.log;
}
