// The command list: list files read into entries, the colour file, and the screen's
// layout read back from the draw list, with generated sheets of distinct sizes so
// each draw tells which sheet it took.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "battle/CharaList.h"
#include "formats/image_writer.h"
#include "scenes/CommandList.h"
#include "support/gfx_test_graphics.h"
#include "support/queued_draws.h"
#include "support/test_env.h"

namespace {

using testsupport::QueuedDraw;

// The screen's draws land 256 above CommandListLayer, which SetUp sets to 765; change the two
// together or Draw finds nothing.
constexpr int kLayer = 765 + 256;
// Allocated sizes of the generated sheets.
constexpr int kSheetW[4] = {1024, 512, 512, 512};
// Width and height together must stay unique for each sheet, and differ from the 256 by 32 name
// picture, because Of tells sheets apart by size alone.
constexpr int kSheetH[4] = {512, 64, 256, 128};

const char kHitTag[] = "HIT\x92\x86";            // tag 1
const char kGrabTag[] = "\x92\xCD\x82\xDD\x92\x86";  // tag 2
const char kAirOkTag[] = "\x8B\xF3\x92\x86\x89\xC2";  // tag 10
// A hex escape takes in every hex digit that follows it, so a plain character can directly follow
// one only if it is not a hex digit, as with z, [ and h here.
const char kHoldTag[] = "\x83z\x81[\x83\x8B\x83h\x89\xC2";   // tag 11
const char kExtraTag[] = "\x92\xC7\x89\xC1\x93\xFC\x97\xCD\x97L";  // tag 12
const char kAirTag[] = "\x8B\xF3\x92\x86";        // tag 20
const char kMhTag[] = "MH";                       // tag 21

// Runs the screen in a temporary working directory with one character and generated sheets. A test
// writes its text with List, calls LoadCommandList to fill CommandEntries, and reads the layout
// through Draw, which returns one frame's queued draws for Of to filter by sheet and texel.
class CommandList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    // Name, not File1, appears in the list file's path, which is why List writes _cl_Alpha_0.txt.
    LoadCharaList("[CharaNo_000]\r\nName=Alpha\r\nFile1=alpha\r\nFile2=0\r\n");
    for (int i = 0; i < 4; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "grp/command/sys_com%02d.bmp", i);
      Bmp(name, kSheetW[i], kSheetH[i]);
    }
    Bmp("grp/command/com_cname/com_cname00.bmp", 256, 32);
    CommandListCharacter = 0;
    CommandListStyle = 0;
    CommandListHeaderSide = 0;
    CommandListLayer = 765;
  }
  void TearDown() override {
    FreeCommandList();
    FreeCharaList();
    ClearDrawList(&DefaultDrawList);
  }
  void Bmp(const std::string& name, int w, int h) {
    testsupport::Picture p(w, h, {255, 255, 255, 255});
    ASSERT_TRUE(testsupport::WriteFile(dir_ / name, testsupport::WriteBmp(p)));
  }
  void List(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/command/com_txt/_cl_Alpha_0.txt", text));
  }
  std::vector<QueuedDraw> Draw() {
    ClearDrawList(&DefaultDrawList);
    DrawCommandList();
    return testsupport::QueuedOn(kLayer);
  }
  // Draws of one sheet whose first vertex samples the texel (u, v) (at its centre).
  static std::vector<QueuedDraw> Of(const std::vector<QueuedDraw>& draws, int sheet, float u, float v) {
    std::vector<QueuedDraw> out;
    for (const QueuedDraw& d : draws) {
      // Exact comparison holds because texel centres are halves, such as 480.5, which float stores
      // without rounding.
      if (d.textureWidth == kSheetW[sheet] && d.textureHeight == kSheetH[sheet] && d.u == u + 0.5f && d.v == v + 0.5f) {
        out.push_back(d);
      }
    }
    return out;
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

std::string Section(const std::string& name, const std::string& body) { return "[" + name + "]\r\n" + body; }

// Entries come from the sections after the first. A repeated Name or Cmd keeps the last value,
// while CmdSub and Child add to lists and an unknown CmdSub is dropped. A section without a known
// key, like e3, still takes an entry.
TEST_F(CommandList, ListFilesBecomeEntries) {
  std::string text = Section("CommandList", "Name=ignored\r\n");
  text += Section("e0", std::string("Name=first\r\nName=second\r\nType=1\r\nCmd=236A\r\nCmdSub=") + kHitTag +
                            "\r\nCmdSub=unknown\r\nCmdSub=" + kAirOkTag + "\r\nChild=1\r\nChild=256\r\nChild=258\r\n");
  text += Section("e1", "Type\r\nCmd=22\r\nCmd=623B\r\nChild=1\r\n");
  text += Section("e2", "Name=third\r\n");
  text += Section("e3", "Other=1\r\n");
  List(text);
  ASSERT_EQ(LoadCommandList(), 1);
  ASSERT_EQ(CommandEntryCount, 4);
  const CommandEntry* e0 = CommandEntries[0];
  ASSERT_NE(e0, nullptr);
  EXPECT_EQ(e0->index, 0);
  EXPECT_STREQ(e0->name, "second");
  EXPECT_STREQ(e0->command, "236A");
  EXPECT_EQ(e0->type, 1);
  ASSERT_EQ(e0->tagCount, 2);
  EXPECT_EQ(e0->tags[0], 1);
  EXPECT_EQ(e0->tags[1], 10);
  ASSERT_EQ(e0->childCount, 2) << "a Child of 256 adds no follow-up";
  // A Child is a distance down the list, cut to its low byte: 258 becomes 2, so entry 0 leads to
  // entry 2, while 256 becomes 0, which is no follow-up.
  EXPECT_EQ(e0->children[0], 1);
  EXPECT_EQ(e0->children[1], 2);
  const CommandEntry* e1 = CommandEntries[1];
  EXPECT_EQ(e1->name, nullptr);
  EXPECT_EQ(e1->type, 0);
  EXPECT_STREQ(e1->command, "623B");
  // e1 follows e0; e2 follows both e0 (depth 1) and e1 (depth 2): the later mark holds.
  EXPECT_EQ(CommandEntries[0]->depth, 0);
  EXPECT_EQ(CommandEntries[1]->depth, 1);
  EXPECT_EQ(CommandEntries[2]->depth, 2);
  EXPECT_EQ(CommandEntries[3]->depth, 0);
  EXPECT_EQ(CommandEntries[3]->name, nullptr);
  EXPECT_EQ(CommandListTopRow, 0);
}

// The first section is dropped by position, yet a section named CommandList has to exist somewhere
// or the load fails. Here it comes second and so becomes an entry itself.
TEST_F(CommandList, TheFirstSectionIsSkippedWhateverItIsCalled) {
  List(Section("Head", "Name=skipped\r\n") + Section("CommandList", "Name=kept\r\n"));
  ASSERT_EQ(LoadCommandList(), 1);
  ASSERT_EQ(CommandEntryCount, 1);
  EXPECT_STREQ(CommandEntries[0]->name, "kept");
}

// There is room for 200 entries, each with 8 tags and 10 children. The text holds 205 entry
// sections, e0 to e204, so the last five are dropped.
TEST_F(CommandList, EntriesAndTheirListsStopAtTheirRoom) {
  std::string text = Section("CommandList", "");
  std::string many = "Cmd=A\r\n";
  for (int i = 0; i < 9; ++i) many += std::string("CmdSub=") + kHitTag + "\r\n";
  for (int i = 1; i <= 11; ++i) many += "Child=" + std::to_string(i) + "\r\n";
  text += Section("e0", many);
  // Entry 199 fills the last slot and points to 199 + 100 = 299; marking a depth there would write
  // past the entries.
  for (int i = 1; i < 205; ++i) text += Section("e" + std::to_string(i), i == 199 ? "Child=100\r\n" : "Cmd=B\r\n");
  List(text);
  ASSERT_EQ(LoadCommandList(), 1);
  EXPECT_EQ(CommandEntryCount, 200);
  EXPECT_EQ(CommandEntries[0]->tagCount, 8);
  EXPECT_EQ(CommandEntries[0]->childCount, 10);
  EXPECT_EQ(CommandEntries[10]->depth, 1);
  EXPECT_EQ(CommandEntries[11]->depth, 0) << "the eleventh follow-up was dropped";
  EXPECT_EQ(CommandEntries[199]->childCount, 1);  // its follow-up lies past the last slot
}

TEST_F(CommandList, MissingListOrSectionLoadsNoEntriesButTheHeaderDraws) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
  } cases[] = {{"no file", nullptr}, {"no CommandList section", "[a]\r\nName=x\r\n[b]\r\nName=y\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away any list from an earlier pass; the result is ignored because the file may not
    // exist.
    std::remove((dir_ / "grp/command/com_txt/_cl_Alpha_0.txt").c_str());
    if (c.text) List(c.text);
    EXPECT_EQ(LoadCommandList(), 0);
    EXPECT_EQ(CommandEntryCount, 0);
    std::vector<QueuedDraw> draws = Draw();
    EXPECT_EQ(Of(draws, 0, 480, 0).size(), 1u) << "header bar";
    EXPECT_EQ(Of(draws, 0, 0, 32).size(), 2u) << "both scroll tracks";
    int plain = 0;
    // Width 0 means an untextured fill; with entries present, two white thumbs would join the
    // darkening.
    for (const QueuedDraw& d : draws) plain += d.textureWidth == 0;
    EXPECT_EQ(plain, 1) << "the darkening only: an empty list has no thumb";
  }
  CommandListCharacter = 5;  // no such character
  EXPECT_EQ(LoadCommandList(), 0);
  EXPECT_EQ(CommandEntries, nullptr);
}

// The file gives red, green, blue, alpha, while the packed colour puts alpha first, so 1,2,3,4
// becomes 0x04010203.
TEST_F(CommandList, TheColourFileOverridesTheDefaults) {
  List(Section("CommandList", "") + Section("e", "Cmd=A\r\n"));
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "grp/command/CommandCfg.ini",
                                     "[Data]\r\nCol_Normal=1,2,3,4\r\nCol_EX=\r\nCol_LA=10,20,30\r\n"));
  LoadCommandList();
  EXPECT_EQ(Col_Normal, 0x04010203u);
  EXPECT_EQ(Col_EX, 0xFF6464FFu) << "an empty value keeps the default";
  EXPECT_EQ(Col_AD, 0xFFFF64FFu) << "a missing key keeps the default";
  // Three numbers are one short, so the default stays. Filling in a full alpha would have given
  // 0xFF0A141E.
  EXPECT_EQ(Col_LA, 0xFFFF6464u);
  EXPECT_EQ(Col_ETC, 0xFF64FF64u);
}

TEST_F(CommandList, NotationGlyphsAndTheirAdvance) {
  EXPECT_EQ(CommandTextWidth("236A"), 96);
  // The advance depends on the character: 24 for a digit or A, 16 for the plus and the dot, 12 for
  // o, 8 for a space and 0 for x, 100 in all.
  EXPECT_EQ(CommandTextWidth("2+A.o x"), 24 + 16 + 24 + 16 + 12 + 8 + 0);
  EXPECT_EQ(CommandTextWidth(nullptr), 0);
  List(Section("CommandList", "") + Section("e", "Cmd=236A\r\n"));
  LoadCommandList();
  std::vector<QueuedDraw> draws = Draw();
  // Row 0: y 72, notation at y 96 from x 336.
  struct Glyph {
    float u, x, y;
  } glyphs[] = {{128, 336, 96}, {104, 360, 96}, {80, 384, 96}, {224, 408, 94}};
  for (const Glyph& g : glyphs) {
    std::vector<QueuedDraw> d = Of(draws, 0, g.u, 96);
    ASSERT_EQ(d.size(), 1u) << g.u;
    EXPECT_FLOAT_EQ(d[0].x0, g.x);
    EXPECT_FLOAT_EQ(d[0].y0, g.y);
  }
}

TEST_F(CommandList, TagsAreLaidOutAroundTheNotation) {
  std::string text = Section("CommandList", "");
  text += Section("empty", std::string("CmdSub=") + kAirTag + "\r\nCmdSub=" + kMhTag + "\r\n");
  text += Section("wide", std::string("Cmd=236236C\r\nCmdSub=") + kHoldTag + "\r\nCmdSub=" + kExtraTag + "\r\n");
  text += Section("left", std::string("Cmd=A\r\nCmdSub=") + kHitTag + "\r\nCmdSub=" + kGrabTag + "\r\n");
  List(text);
  LoadCommandList();
  std::vector<QueuedDraw> draws = Draw();
  // Row 0 (y 72, tags at y 96): leftward from 436.
  std::vector<QueuedDraw> air = Of(draws, 2, 0, 24), mh = Of(draws, 2, 0, 48);
  ASSERT_EQ(air.size(), 1u);
  ASSERT_EQ(mh.size(), 1u);
  // The first tag takes 436 - 48 = 388, and the second starts another 112 to the left.
  EXPECT_FLOAT_EQ(air[0].x0, 388);
  EXPECT_FLOAT_EQ(mh[0].x0, 276);
  // Row 1: the two right-hand tags would pass 608 and shift everything 26 left.
  std::vector<QueuedDraw> hold = Of(draws, 2, 48, 0), extra = Of(draws, 2, 112, 0);
  ASSERT_EQ(hold.size(), 1u);
  ASSERT_EQ(extra.size(), 1u);
  // Seven glyphs end the notation at 336 + 7 * 24 = 504, so unshifted tags would run from 506 to
  // 634. That is 634 - 608 = 26 too far, and 506 - 26 = 480.
  EXPECT_FLOAT_EQ(hold[0].x0, 480);
  EXPECT_FLOAT_EQ(extra[0].x1, 608);
  // The notation moved with them: its first "2" starts at 336 - 26.
  float firstArrow = 1e9f;
  // The command holds 2 twice, so the leftmost match is its first glyph.
  for (const QueuedDraw& d : Of(draws, 0, 128, 96)) firstArrow = std::min(firstArrow, d.x0);
  EXPECT_FLOAT_EQ(firstArrow, 310);
  // Row 2: both left-edge tags on one spot (x 32, y 176 + 4).
  std::vector<QueuedDraw> hit = Of(draws, 0, 32, 32), grab = Of(draws, 0, 112, 32);
  ASSERT_EQ(hit.size(), 1u);
  ASSERT_EQ(grab.size(), 1u);
  EXPECT_FLOAT_EQ(hit[0].x0, grab[0].x0);
  EXPECT_FLOAT_EQ(hit[0].y0, 72 + 2 * 52 + 24 + 4);
}

TEST_F(CommandList, RowsConnectorsAndTheScrollThumb) {
  // Twelve entries; entry 0 has follow-ups 1 and 8 rows on, entry 2 one 1 row on.
  std::string text = Section("CommandList", "");
  for (int i = 0; i < 12; ++i) {
    std::string body = "Cmd=A\r\n";
    if (i == 0) body += "Child=1\r\nChild=8\r\n";
    if (i == 2) body += "Child=1\r\n";
    text += Section("e" + std::to_string(i), body);
  }
  List(text);
  LoadCommandList();
  // Seven of the twelve rows show, so a top row of 5 puts the last entry at the bottom. Going from
  // 3 to 5 moves the thumb by 54, about 27 a row, and seven such steps make up its length of about
  // 190.
  struct Case {
    int top;
    float thumbTop, thumbLength;
    int frames;
  } cases[] = {{3, 170, 190, 7}, {5, 224, 191, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    CommandListTopRow = c.top;
    std::vector<QueuedDraw> draws = Draw();
    std::vector<QueuedDraw> thumbs;
    for (const QueuedDraw& d : draws) {
      if (d.textureWidth == 0 && d.colour == 0xFFFFFFFFu) thumbs.push_back(d);
    }
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_FLOAT_EQ(thumbs[0].y0, c.thumbTop);
    EXPECT_FLOAT_EQ(thumbs[0].y1 - thumbs[0].y0, c.thumbLength);
    EXPECT_EQ(Of(draws, 1, 0, 0).size(), static_cast<size_t>(c.frames)) << "seven rows show";
  }
  // From row 3, entry 0's line (column x 32) still runs through rows 0-5 down to
  // its follow-up 8 rows on (visible row 5), which ends it with cell 64.
  CommandListTopRow = 3;
  std::vector<QueuedDraw> draws = Draw();
  int runs = 0, ends = 0;
  for (const QueuedDraw& d : Of(draws, 0, 128, 0)) runs += d.x0 == 32;
  // Follow-up 8 shows in row 8 - 3 = 5, which puts the end cell at y 72 + 260 - 4 + 32 = 360. Its
  // owner, entry 0, is above the view, so connectors cannot be worked out from the visible entries
  // alone.
  for (const QueuedDraw& d : Of(draws, 0, 64, 0)) ends += d.x0 == 32 && d.y0 == 72 + 52 * 5 - 4 + 32;
  EXPECT_GE(runs, 5);
  EXPECT_EQ(ends, 1);
}

TEST_F(CommandList, FramesAndBadgesByType) {
  // Badges end at 600 whatever their width, so x follows from it: 600 - 80 = 520 for type 1 and
  // 600 - 176 = 424 for type 11. The colours of types 1, 2, 10 and 100 repeat the defaults of
  // Col_EX, Col_ETC, Col_AD and Col_LA.
  struct Case {
    int type;
    int sheet;
    float badgeU;  // -1 none
    float badgeX;
    uint32_t colour;
  } cases[] = {
      {0, 1, -1, 0, 0xFFFFFFFFu},   {1, 1, 0, 520, 0xFF6464FFu},  {2, 3, -1, 0, 0xFF64FF64u},
      {10, 1, 80, 504, 0xFFFF64FFu}, {11, 1, 176, 424, 0xFFFF64FFu}, {100, 1, 352, 520, 0xFFFF6464u},
      {7, 1, -1, 0, 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    List(Section("CommandList", "") + Section("e", "Type=" + std::to_string(c.type) + "\r\n"));
    // No FreeCommandList comes between the passes, so a load has to replace the entries of the one
    // before.
    LoadCommandList();
    std::vector<QueuedDraw> draws = Draw();
    std::vector<QueuedDraw> frame = Of(draws, c.sheet, 0, 0);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].colour, c.colour);
    EXPECT_FLOAT_EQ(frame[0].x0, 32);
    EXPECT_FLOAT_EQ(frame[0].x1, 608);
    if (c.badgeU >= 0) {
      std::vector<QueuedDraw> badge = Of(draws, 2, c.badgeU, 96);
      ASSERT_EQ(badge.size(), 1u);
      EXPECT_FLOAT_EQ(badge[0].x0, c.badgeX);
      EXPECT_FLOAT_EQ(badge[0].x1, 600);
    }
  }
}

}  // namespace
