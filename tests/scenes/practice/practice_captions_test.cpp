// The practice menu's help texts from .\grp\Training\Training.ini and the glyph cache
// kept beside it: written when missing, left alone while the characters match,
// rewritten when a new one appears, and a failed write leaving the old files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "app/BitmapFont.h"
#include "formats/fnt_writer.h"
#include "scenes/PracticeMenu.h"
#include "scenes/SceneManager.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

// Shift-JIS あ い う.
const std::string kA = "\x82\xA0", kI = "\x82\xA2", kU = "\x82\xA4";

// LargeFontFile points into font_ from SetUp to TearDown, so font_ must not be resized while a
// test runs. dir_ stands before cwd_ because members are built in order and cwd_ needs its path;
// the code under test then finds .\grp\Training inside the temporary folder.
class PracticeCaptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_.ok()) << "no OpenGL device";
    testsupport::FntPlan plan;
    plan.width = 16;
    plan.height = 16;
    // The codes are the bytes of kA, kI and kU, lead byte high: "\x82\xA0" is 0x82A0. A test that
    // uses another two-byte character needs its glyph added here.
    for (uint16_t code : {0x82A0, 0x82A2, 0x82A4})
      plan.glyphs.push_back(testsupport::FntGlyphFromRows(code, {"1111111111111111", "1..............1"}));
    font_ = testsupport::MakeFnt(plan);
    LargeFontFile = font_.data();
    LargeFontFileSize = font_.size();
  }
  void TearDown() override {
    // The captions go first, while the font bytes are still in place. The globals are then cleared
    // because font_ dies with the fixture.
    FreeTrainingCaptions();
    LargeFontFile = nullptr;
    LargeFontFileSize = 0;
  }
  std::string Path(const std::string& name) { return dir_ / ("grp/Training/" + name); }
  // The section header is added here, so body holds only the key lines, and each call passes the
  // complete list of keys it wants.
  void WriteIni(const std::string& body) {
    ASSERT_TRUE(testsupport::WriteFile(Path("Training.ini"), "[string]\r\n" + body));
  }

  testsupport::GfxTestGraphics g_{64, 64};
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  std::vector<uint8_t> font_;
};

TEST_F(PracticeCaptions, KeysValuesAndTheLengthCut) {
  // 300 characters against a limit of 256, so the "long" check below sees a cut and not a value
  // that happened to fit.
  const std::string longText(300, 'x');
  WriteIni("continue = " + kA + kI + "\r\nlife03 = RECOVER " + kU + "\r\nempty =\r\nlong = " + longText + "\r\n");
  EXPECT_EQ(LoadTrainingCaptions(), 1);
  ASSERT_NE(FindTrainingCaption("continue"), nullptr);
  EXPECT_EQ(std::string(FindTrainingCaption("continue")), kA + kI);
  EXPECT_EQ(std::string(FindTrainingCaption("life03")), "RECOVER " + kU);
  EXPECT_EQ(FindTrainingCaption("empty"), nullptr) << "an empty value adds no caption";
  // "life" is only the start of the stored key "life03", so the lookup has to compare whole keys.
  EXPECT_EQ(FindTrainingCaption("life"), nullptr);
  ASSERT_NE(FindTrainingCaption("long"), nullptr);
  EXPECT_EQ(std::string(FindTrainingCaption("long")).size(), 256u);
}

TEST_F(PracticeCaptions, WithoutTheFileNoHelpTexts) {
  // A missing Training.ini still counts as success (1), and it must not lead to a cache file being
  // written.
  EXPECT_EQ(LoadTrainingCaptions(), 1);
  EXPECT_EQ(FindTrainingCaption("continue"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(Path("TMFont.ini")));
}

TEST_F(PracticeCaptions, GlyphCacheWrittenOnceKeptThenRewritten) {
  WriteIni("continue = " + kA + kI + "\r\n");
  ASSERT_EQ(LoadTrainingCaptions(), 1);
  const std::string ini = testsupport::ReadFile(Path("TMFont.ini"));
  ASSERT_NE(ini.find("Num"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(Path("TMFont00.bmp")));
  ASSERT_NE(TrainingGlyphInfo, nullptr);
  // kA and kI are two distinct characters, so two glyphs, which fit on a single page.
  EXPECT_EQ(TrainingGlyphInfo->num, 2);
  ASSERT_NE(TrainingGlyphPages, nullptr);
  EXPECT_EQ(TrainingGlyphPages->count, 1u);

  // The same characters: nothing is written (a marked page stays as it is).
  std::string page = testsupport::ReadFile(Path("TMFont00.bmp"));
  // The extra bytes act as a tracer: any rewrite of the page would drop them, even one that
  // produced an identical picture.
  ASSERT_TRUE(testsupport::WriteFile(Path("TMFont00.bmp"), page + "mark"));
  FreeTrainingCaptions();
  ASSERT_EQ(LoadTrainingCaptions(), 1);
  EXPECT_EQ(testsupport::ReadFile(Path("TMFont00.bmp")), page + "mark");
  EXPECT_EQ(testsupport::ReadFile(Path("TMFont.ini")), ini);

  // A new character: both are written again.
  WriteIni("continue = " + kA + kI + "\r\nexit = " + kU + "\r\n");
  // This load follows the earlier one without FreeTrainingCaptions, so it also covers loading over
  // captions already held. kU is the third distinct character, which makes num 3.
  ASSERT_EQ(LoadTrainingCaptions(), 1);
  EXPECT_EQ(testsupport::ReadFile(Path("TMFont00.bmp")).find("mark"), std::string::npos);
  EXPECT_NE(testsupport::ReadFile(Path("TMFont.ini")), ini);
  EXPECT_EQ(TrainingGlyphInfo->num, 3);
}

TEST_F(PracticeCaptions, AFailedCacheWriteIsReportedAndLeavesTheOldFiles) {
  WriteIni("continue = " + kA + "\r\n");
  ASSERT_EQ(LoadTrainingCaptions(), 1);
  const std::string ini = testsupport::ReadFile(Path("TMFont.ini"));
  // The page cannot be replaced: a folder stands in its place.
  std::filesystem::remove(Path("TMFont00.bmp"));
  // The inner folder x keeps TMFont00.bmp from being empty, so a plain remove cannot clear it out
  // of the way either.
  std::filesystem::create_directories(Path("TMFont00.bmp/x"));
  WriteIni("continue = " + kA + kU + "\r\n");
  // kU is not in the cache, which forces the write that fails. The result 0 reports only the
  // cache: the new texts are in place all the same.
  EXPECT_EQ(LoadTrainingCaptions(), 0);
  EXPECT_EQ(testsupport::ReadFile(Path("TMFont.ini")), ini) << "the old sheet description stays";
  EXPECT_EQ(std::string(FindTrainingCaption("continue")), kA + kU) << "the texts still load";
}

}  // namespace
