// The practice menu on the OpenGL device: one reviewed picture of the enemy page,
// faded in over a frozen scene (a few coloured blocks), with ENEMY STATUS on CPU so
// the guarded rows show their dashes, drawn with a fixture system font.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "battle/BattleState.h"
#include "battle/GameMode.h"
#include "formats/file_io.h"
#include "formats/sysfont_writer.h"
#include "formats/text_raster.h"
#include "scenes/Practice.h"
#include "scenes/PracticeMenu.h"
#include "scenes/SceneManager.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

// Characters 0x20-0x7F in 32 x 32 cells, 16 to a row, white on transparent.
bool WriteFixtureSysFont(const testsupport::TempDir& dir, std::string* error) {
  // Without the face the function stops before it writes a file and leaves the reason in error for
  // the caller's assertion.
  std::unique_ptr<testsupport::TextFace> face = testsupport::TextFace::Open("DejaVu Sans", error);
  if (!face) return false;
  face->SetPixelSize(22);
  testsupport::SysFontPlan plan;
  plan.texWidth = 512;
  plan.texHeight = 256;
  plan.fontWidth = plan.fontHeight = 32;
  plan.fontWidthNum = 16;
  plan.defaultWidth = 16;
  testsupport::GreyBitmap sheet(512, 256);
  for (int c = 0x20; c < 0x7F; ++c) {
    // The cell number gives column and row: 'A' is 0x41, so cell 33, column 1 and row 2, drawn
    // from x 33 with its baseline at 66 plus the ascender. The 95 characters fit the sheet's 16 x
    // 8 cells.
    const int cell = c - 0x20;
    const std::string text(1, static_cast<char>(c));
    const int advance = face->Advance(static_cast<char32_t>(c));
    plan.widths[static_cast<unsigned char>(c)] = std::max(8, advance + 2);  // in cell texels
    face->Draw(&sheet, text, cell % 16 * 32 + 1, cell / 16 * 32 + 2 + face->Ascender());
  }
  std::vector<uint32_t> px(sheet.values.size());
  // The grey value becomes the alpha and the colour is plain white, so smooth edges turn into
  // partial transparency.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(sheet.values[i]) << 24 | 0xFFFFFFu;
  return testsupport::WriteFile(dir / "grp/system/DBGFNT00.png", testsupport::GfxMakePng(512, 256, px)) &&
         testsupport::WriteFile(dir / "_sysfont.ini", testsupport::WriteSysFontIni({plan}));
}

TEST(PracticeMenuOnDevice, TheEnemyPageLooksAsReviewed) {
  testsupport::GfxTestGraphics g{640, 480};
  ASSERT_TRUE(g.ok()) << "no OpenGL device";
  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFixtureSysFont(dir, &error)) << error;
  // The font files are found through the working folder, so this has to come after they are
  // written and before LoadSysFonts.
  testsupport::WorkingDir cwd(dir.path());
  LoadSysFonts();
  ASSERT_GT(SysFonts[0].FontWidthNum, 0);

  GameMode = GameMode::Practice;
  CurrentScene = SceneId::Battle;
  HumanSide = 0;
  TrainingSettings = {};
  TrainingSettings.dummyStance = 3;
  TrainingSettings.counterHit = 2;
  PracticeFlags = 0;
  // The menu opens on the saved page and row, so no input is needed to reach the enemy page.
  SavedTrainingPage = 1;
  SavedTrainingCursor = 4;
  Paused = 1;
  TrainingMenuRequest = 1;
  TrainingMenuOpen = 1;
  std::memset(InputRecords, 0, sizeof InputRecords);
  // Thirty frames let the fade-in finish. The list is cleared before each one, so only the last
  // frame's menu remains to be drawn.
  for (int i = 0; i < 30; ++i) {
    ClearDrawList(&DefaultDrawList);
    RunTrainingMenu();
  }
  ASSERT_NE(CurrentTrainingMenu, nullptr);
  // The frozen scene under the menu.
  const uint32_t blocks[] = {0xFFC04040, 0xFF40A040, 0xFF4060C0, 0xFFC0A040};
  // The blocks are queued after the menu yet appear beneath it: the layer, here 100, decides the
  // order and not the time of the call.
  for (int i = 0; i < 4; ++i)
    SubmitColourRect(nullptr, 40 + i * 150, 120 + (i % 2) * 120, 120, 200, blocks[i], blocks[i], blocks[i], blocks[i],
                     100);

  SetRenderTargetTexture(nullptr);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF283830u, 1.0f, 0);
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  // The pixels are read before the clean-up and compared after it, so a mismatch cannot leave the
  // globals changed for later tests.
  const std::vector<uint32_t> px = g.Read(nullptr);

  CurrentScene = SceneId::Title;  // ends the menu without a result
  RunTrainingMenu();
  ClearDrawList(nullptr);
  ReleaseSysFonts();
  SysFonts[0] = SysFonts[1] = {};
  TrainingSettings = {};
  SavedTrainingPage = SavedTrainingCursor = 0;
  Paused = 0;

  ASSERT_EQ(px.size(), 640u * 480u);
  std::string result = testsupport::GfxCompareGolden("practice_menu.png", 640, 480, px);
  // A newly written picture has not been compared with anything, so the test is skipped rather
  // than passed.
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/practice_menu.png";
  EXPECT_EQ(result, "");
}

}  // namespace
