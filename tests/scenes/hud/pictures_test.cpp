// The per-player HUD pictures (face, swatch and cut-ins by the character's TagType,
// loaded from a scratch data folder) and the character counters drawn from the
// current member's command data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "formats/battle_tables_writer.h"
#include "formats/file_io.h"
#include "hud_fixture.h"
#include "support/gfx_images.h"
#include "support/test_env.h"

namespace {

using hudtest::Cell;
using hudtest::CellsOf;
using hudtest::HudTest;

// The fixture builds a scratch picture folder and a five-character list, then lets the real loader
// read them. Each test loads pictures for a player slot and asks GetCutInTexture, through CutInOf,
// whose cut-ins that slot shows.
class HudPictures : public HudTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    HudTest::SetUp();
    FreeAllPlayerHudTextures();
    testsupport::CharaSelectPlan list;
    // The character's name is passed twice to Of, and tagType stays text, just as it is written to
    // the list file.
    auto entry = [](int n, const char* name, const char* tag) {
      testsupport::CharaSelectEntryPlan e = testsupport::CharaSelectEntryPlan::Of(n, name, name);
      e.tagType = tag;
      return e;
    };
    testsupport::CharaSelectEntryPlan ibis = entry(1, "Ibis", "1");
    // File1 names entry 0, so TagType 1 can resolve to character 0, while File2 names a character
    // that is not in the list and resolves to nothing.
    ibis.file1 = "Wren";
    ibis.file2 = "Nobody";
    list.entries = {entry(0, "Wren", "0"), ibis, entry(2, "Kite", "2"), entry(3, "Lark", "3"), entry(4, "Moth", "7")};
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
    // Cut-in n, i is (n + 1) x 16 wide and (i + 1) x 16 high, so its size names it.
    for (int n = 0; n < 5; ++n) {
      // For n = 2 and i = 3 this writes cut_0203 at 48 x 64, so both numbers can be read back from
      // the loaded size.
      for (int i = 0; i < 5; ++i) Picture("Grp/cut/cut_0" + std::to_string(n) + "0" + std::to_string(i), 16 * (n + 1), 16 * (i + 1));
      Picture("Grp/Gauge_OS/Face/face0" + std::to_string(n) + "_03", 256, 96);
      Picture("Grp/C_Sel_OS/Palette/color_c0" + std::to_string(n), 256, 64);
    }
  }
  void TearDown() override {
    FreeAllPlayerHudTextures();
    FreeCharaList();
    HudTest::TearDown();
  }
  // The folders up to the last slash are created first, because the file cannot be written without
  // them. A failed ASSERT_TRUE leaves just this helper; SetUp goes on with the failure recorded.
  void Picture(const std::string& path, int w, int h) {
    const std::string full = dir_.path() + "/" + path + ".png";
    testsupport::MakeDirs(full.substr(0, full.rfind('/')));
    ASSERT_TRUE(testsupport::WriteFile(full, testsupport::GfxMakePng(w, h, std::vector<uint32_t>(w * h, 0xFFFFFFFFu))));
  }
  // The character number whose cut-in `i` the slot shows, -1 for none.
  static int CutInOf(int slot, int i) {
    // The width gives the character back: 48 / 16 - 1 = 2. The height is checked on the way, so a
    // picture of the right character but the wrong index still fails.
    const TextureWrapper* w = HandleWrapper(GetCutInTexture(slot, i));
    if (!w) return -1;
    EXPECT_EQ(w->usedHeight, 16 * (i + 1));
    return w->usedWidth / 16 - 1;
  }

  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

TEST_F(HudPictures, CutInsFollowTheTagType) {
  struct Case {
    int player, chara;
    int shown;  // character number of the cut-ins the slot shows; -1 none
  };
  const Case cases[] = {
      {0, 0, 0},   // TagType 0: its own
      {2, 0, 0},
      {1, 1, 0},   // TagType 1: the character File1 names
      {3, 1, -1},  // players 2 and 3 take File2: no such character
      {0, 4, -1},  // other TagTypes load none
  };
  for (const Case& c : cases) {
    // The trace number packs both values: 31 means player 3 with character 1.
    SCOPED_TRACE(c.player * 10 + c.chara);
    EXPECT_EQ(LoadPlayerHudTextures(c.player, c.chara, 3), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CutInOf(c.player, i), c.shown) << i;
    EXPECT_NE(HudPlayerTextures[c.player].face, nullptr);
    EXPECT_NE(HudPlayerTextures[c.player].swatch, nullptr);
    // Player 0 appears in two cases, and the later one expects no cut-ins, so the slot has to be
    // empty again before the next case.
    FreePlayerHudTextures(c.player);
    EXPECT_EQ(HudPlayerTextures[c.player].face, nullptr);
  }
}

TEST_F(HudPictures, PartnersOfTagTypesTwoAndThreeShowTheirLeadSlotsCutIns) {
  for (int chara : {2, 3}) {
    SCOPED_TRACE(chara);
    LoadPlayerHudTextures(0, 0, 3);
    LoadPlayerHudTextures(1, chara, 3);
    LoadPlayerHudTextures(2, chara, 3);
    LoadPlayerHudTextures(3, chara, 3);
    // This reads the slot's own pointer, whereas CutInOf goes through GetCutInTexture. The pair
    // shows that the lead slot's picture is found at lookup and is not stored in slot 3.
    EXPECT_EQ(HudPlayerTextures[3].cutIns[0], nullptr) << "nothing loaded for players 2 and 3";
    EXPECT_EQ(CutInOf(1, 2), chara);
    EXPECT_EQ(CutInOf(3, 2), chara) << "slot 3 shows slot 1's";
    EXPECT_EQ(CutInOf(2, 4), 0) << "slot 2 shows slot 0's";
    FreeAllPlayerHudTextures();
  }
}

TEST_F(HudPictures, CutInsOutsideTheSlotsAndPicturesAreNull) {
  LoadPlayerHudTextures(0, 0, 3);
  LoadPlayerHudTextures(1, 0, 3);
  struct Case {
    int slot, index;
  };
  // The cases sit on both sides of the valid ranges, slots 0 to 3 and pictures 0 to 4, plus values
  // far outside them.
  const Case cases[] = {{4, 0}, {-1, 0}, {255, 1}, {0, 5}, {0, 6}, {1, -1}, {1, 200}};
  for (const Case& c : cases) EXPECT_EQ(GetCutInTexture(c.slot, c.index), nullptr) << c.slot << " " << c.index;
  EXPECT_NE(GetCutInTexture(1, 4), nullptr);
}

TEST_F(HudPictures, CountersComeFromTheCommandDataAndARangeCheckedCounter) {
  // Both slots share one CommandData, so what differs between the players comes from their
  // character and their own counters.
  CommandData data;
  PlayerSlots[0].commandData = &data;
  PlayerSlots[1].commandData = &data;
  F(0).chara = 2;  // TagType 2
  F(1).chara = 0;  // TagType 0: no hearts
  data.DestroyNum = 1;
  data.TagHeart = 3;
  F(0).vars[0] = 4;
  F(0).useCounters[3] = 2;
  Frame();
  std::vector<Cell> pips;
  // The texture column u tells the cell kinds apart: 0 is a pip, 16 an icon, 32 a full heart and
  // 48 an empty one. The x range limits the pips to one side of the screen.
  for (const Cell& c : CellsOf(HudGaugeSheets[4], 716))
    if (c.x < 320 && c.x >= 104 && std::fabs(c.u - 0) < 1) pips.push_back(c);
  ASSERT_EQ(pips.size(), 13u);
  int white = 0;
  for (const Cell& p : pips) white += p.colour == 0xFFFFFFFFu;
  EXPECT_EQ(white, 9) << "13 - the counter";
  int full = 0, empty = 0;
  for (const Cell& c : CellsOf(HudGaugeSheets[4], 716)) {
    if (std::fabs(c.u - 32) < 1) ++full;
    if (std::fabs(c.u - 48) < 1) ++empty;
  }
  // The counter of 2 shows as empty hearts, which leaves 3 of the 5 full.
  EXPECT_EQ(full, 3);
  EXPECT_EQ(empty, 2);
  data.DestroyNum = 2;
  F(0).vars[1] = 7;
  data.TagHeart = 12;  // no such counter
  Frame();
  int icons = 0, hearts = 0;
  for (const Cell& c : CellsOf(HudGaugeSheets[4], 716)) {
    icons += std::fabs(c.u - 16) < 1 && c.x < 320;
    hearts += std::fabs(c.u - 32) < 1 || std::fabs(c.u - 48) < 1;
  }
  EXPECT_EQ(icons, 1);
  EXPECT_EQ(hearts, 0);
}

}  // namespace
