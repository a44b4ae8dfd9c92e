// One reviewed picture on the OpenGL device: the winner's presentation three
// seconds in, over generated pictures and a generated font, the quote half typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/RoundJudge.h"
#include "formats/battle_tables_writer.h"
#include "formats/fnt_writer.h"
#include "formats/story_script_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/WinQuotes.h"
#include "scenes/WinResult.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using Paint = std::function<uint32_t(int x, int y)>;

// Gives the scene a temporary folder with the picture, quote and data directories it works in, and
// puts the globals back afterwards. The tests fill the folder through Picture before they enter
// the scene.
class WinPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    testsupport::MakeDirs(dir_ / "story/battle");
    testsupport::MakeDirs(dir_ / "data");
    for (const char* d : {"", "/win_chara", "/win_chara_red", "/win_name"}) testsupport::MakeDirs(dir_ / "grp/win_os" + d);
  }
  void TearDown() override {
    // The scene runs once more with the title already chosen as the next one, while the character
    // list still exists; only then are the list and the settings reset.
    ChangeScene(SceneId::Title, 0);
    RunWinResultScene();
    FreeCharaList();
    // These pointers lead into a vector local to the test body, so they must not stay set for a
    // later test.
    LargeFontFile = SmallFontFile = nullptr;
    LargeFontFileSize = SmallFontFileSize = 0;
    LargeFontMetrics = {18, 18, 18, 18};
    GameMode = saved_;
    Winner = 255;
    InitArcadeProgress();
    ResetSceneState();
  }
  // Calls paint for each pixel, row by row from the top, and stores the colours as a PNG with
  // alpha in the high byte. A failed write ends only this helper: the failure is recorded and the
  // test goes on.
  void Picture(const std::string& name, int w, int h, const Paint& paint) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = paint(x, y);
    ASSERT_TRUE(testsupport::WriteFile(dir_ / ("grp/win_os/" + name + ".png"), testsupport::GfxMakePng(w, h, px)));
  }
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  // Read when the fixture is built, before a test can change the mode.
  uint32_t saved_ = GameMode;
};

// Cells of a sheet: a frame in the colour with a bar whose height tells the cell.
Paint Cells(int cw, int ch, uint32_t colour) {
  // Captures by value because the painter outlives this call. In a 72 x 48 sheet, column 3 has its
  // bar below y 48 - 6 - 3 x 4 = 30. The remainder by 8 leaves just the column, so the rows of a
  // sheet repeat the same bars.
  return [=](int x, int y) {
    int cx = x % cw, cy = y % ch, n = x / cw + (y / ch) * 8;
    bool frame = cx < 3 || cy < 3 || cx >= cw - 3 || cy >= ch - 3;
    bool bar = cx > cw / 3 && cx < 2 * cw / 3 && cy > ch - 6 - (n % 8) * (ch / 10);
    return frame || bar ? colour : 0u;
  };
}

TEST_F(WinPicture, ThePresentationThreeSecondsInLooksAsReviewed) {
  testsupport::GfxTestGraphics g{640, 480};
  ASSERT_TRUE(g.ok()) << "no OpenGL device";
  // Four bands of 64 rows, each 0x102010 brighter. The last is 0xFF408090, so no sum carries into
  // the alpha byte.
  Picture("win_wave00", 256, 256, [](int, int y) { return 0xFF102060u + static_cast<uint32_t>(y / 64) * 0x102010u; });
  Picture("win_wave01", 256, 256, [](int x, int y) { return (x / 64 + y / 64) % 2 ? 0x8040A0FFu : 0u; });
  Picture("win_cast00", 512, 64, [](int x, int y) { return (x / 32) % 2 && y > 16 && y < 48 ? 0xFFFFE080u : 0u; });
  Picture("win_spell00", 512, 64, [](int x, int y) { return (x / 8) % 3 == 0 ? 0xFF80FFE0u : 0u; });
  Picture("win_light00", 256, 256, [](int x, int y) {
    int dx = x - 128, dy = y - 128;
    return dx * dx + dy * dy < 100 * 100 ? 0x80FFFFFFu : 0u;
  });
  // x / 2 runs from 0 to 255 across the width and fills only the blue byte.
  Picture("win_line00", 512, 8, [](int x, int) { return 0xFFFFC000u | (x / 2); });
  Picture("win_player00", 256, 32, Cells(128, 32, 0xFF40A0FFu));
  Picture("win_white00", 64, 64, [](int, int) { return 0xFFFFFFFFu; });
  Picture("win_font00", 576, 96, Cells(72, 48, 0xFFFFFFFFu));
  Picture("win_font01", 576, 96, Cells(72, 48, 0xFFFFC040u));
  Picture("win_win01", 512, 80, Cells(64, 80, 0xFFFFD020u));
  Picture("win_win02", 512, 80, Cells(64, 80, 0xFFFF2020u));
  // The winner: a figure of a head and a body; the red copy; the name plate.
  auto figure = [](uint32_t colour) {
    return [=](int x, int y) -> uint32_t {
      int hx = x - 256, hy = y - 120;
      if (hx * hx + hy * hy < 60 * 60) return colour;
      if (y > 190 && y < 500 && x > 170 && x < 342) return colour;
      return 0u;
    };
  };
  // Both copies use the same shape, so any offset between them in the result comes from the scene.
  // The names carry the winner's number 3 and the picture number 1 of the quote written below.
  Picture("win_chara/win_chara_0301", 512, 512, figure(0xFFE0C0A0u));
  Picture("win_chara_red/win_charaR_0301", 512, 512, figure(0xFFFF2020u));
  Picture("win_name/win_name03", 256, 32, [](int x, int y) { return x < 200 && y > 4 && y < 28 ? 0xFFFFFFFFu : 0u; });

  // The quote font: three glyphs, a full block, a frame and a cross.
  testsupport::FntPlan font;
  font.width = font.height = 24;
  font.glyphs = {testsupport::FntGlyphFromRows(0x82A0, std::vector<std::string>(24, std::string(24, '1'))),
                 testsupport::FntGlyphFromRows(0x82A2, [] {
                   std::vector<std::string> rows(24, "1" + std::string(22, '.') + "1");
                   rows[0] = rows[23] = std::string(24, '1');
                   return rows;
                 }()),
                 testsupport::FntGlyphFromRows(0x82A4, [] {
                   std::vector<std::string> rows(24, std::string(24, '.'));
                   // Two diagonals. With an even width they never share a pixel; in rows 11 and 12
                   // they lie side by side.
                   for (int i = 0; i < 24; ++i) rows[i][i] = rows[i][23 - i] = '1';
                   return rows;
                 }())};
  std::vector<uint8_t> fontFile = testsupport::MakeFnt(font);
  // The global keeps a bare pointer, so fontFile has to live through all the frames drawn below.
  LargeFontFile = fontFile.data();
  LargeFontFileSize = fontFile.size();
  LargeFontMetrics = {20, 24, 24, 24};

  // A single record for any opponent leaves nothing to chance in the choice. Its text uses just
  // the three glyphs of the font and the line break mark.
  ASSERT_TRUE(testsupport::WriteFile(dir_ / "story/battle/hero_win.txt",
                                     testsupport::WriteWinQuoteText({{-1, 0, 1, "v", "あいうあいうあいう■ういあういあ"}})));
  testsupport::CharaSelectPlan list;
  list.entries.push_back(testsupport::CharaSelectEntryPlan::Of(3, "hero", "hero"));
  LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
  InitArcadeProgress();
  // The picture is compared with a stored one, so whatever the scene draws at random must repeat.
  SeedRandomStream(7, kGlobalRandomStream);
  GameMode = GameMode::VsPlayer;
  HumanSide = 0;
  Winner = 0;
  WinnerChara = 3;
  LoserChara = 4;
  HumanLost = 0;
  ChangeScene(SceneId::WinResult);
  // The first run is time zero, so the last is frame 180, three seconds at 60 frames a second.
  // Clearing before each run leaves only that last frame in the list.
  for (int f = 0; f < 181; ++f) {
    ClearDrawList(&DefaultDrawList);
    RunWinResultScene();
  }
  // Makes sure the picture shows the intended stage before it is compared.
  ASSERT_EQ(WinResult.subState, kWinWaiting);

  TextureHandle target = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  SetRenderTargetTexture(target);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  // The target is read back before it is unbound and freed.
  std::vector<uint32_t> all = g.Read(target);
  const int pitch = static_cast<int>((*target)->desc.width);
  SetRenderTargetTexture(nullptr);
  FreeTexture(target);
  // The 480 rows asked for come back as 512, and rows may be wider than 640 too. The loop below
  // cuts out the visible part so that the comparison sees exactly 640 x 480.
  ASSERT_EQ(all.size(), static_cast<size_t>(pitch) * 512u);
  std::vector<uint32_t> px;
  for (int y = 0; y < 480; ++y) px.insert(px.end(), all.begin() + y * pitch, all.begin() + y * pitch + 640);
  std::string result = testsupport::GfxCompareGolden("win_result_3s.png", 640, 480, px);
  // A run that has just written the reference picture has compared nothing, so it counts as
  // skipped and not as passed.
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/win_result_3s.png";
  EXPECT_EQ(result, "");
}

}  // namespace
