// A fighter's character as a match loads it: project and palette paths, the old
// data set, palette files, and the steps in order (project, palette, page usage,
// pages built for the used pages with that palette, clean-up).
#include <string>
#include <vector>

#include "project_test_util.h"
#include "support/cpu_texture_graphics.h"

namespace {

using namespace projecttest;
using testsupport::ProjectPlan;
using testsupport::WriteProjectText;

TEST(CharacterSet, PathsOfAStem) {
  struct Case {
    int old;
    int number;
    const char* project;
  };
  for (const Case& c : {Case{0, 0, ".\\data\\ryu_0.txt"}, Case{1, 0, ".\\data\\old\\ryu_0.txt"},
                        Case{0, 3, ".\\data\\ryu_3.txt"}, Case{1, 12, ".\\data\\old\\ryu_12.txt"}}) {
    char path[64];
    ASSERT_EQ(FormatCharacterProjectPath(path, sizeof path, kCharacterDataFolder, "ryu", c.number, c.old), 1);
    EXPECT_STREQ(path, c.project);
  }
  char path[64];
  ASSERT_EQ(FormatCharacterPalettePath(path, sizeof path, kCharacterDataFolder, "ryu"), 1);
  EXPECT_STREQ(path, ".\\data\\ryu.pal");
  // Paths that do not fit are refused, not cut.
  char small[16];
  EXPECT_EQ(FormatCharacterProjectPath(small, sizeof small, kCharacterDataFolder, "ryu", 0, 1), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(FormatCharacterProjectPath(small, 16, kCharacterDataFolder, "ryu", 0, 0), 0);
  EXPECT_EQ(FormatCharacterPalettePath(small, 11, kCharacterDataFolder, "ryu"), 0);
  EXPECT_EQ(FormatCharacterPalettePath(small, 16, kCharacterDataFolder, "ryu"), 1);
}

TEST(CharacterSet, PaletteFiles) {
  NoLeaks leaks;
  testsupport::TempDir dir;
  std::vector<uint8_t> red = FlatPalette(255, 0, 0), green = FlatPalette(0, 255, 0), blue = FlatPalette(0, 0, 255);
  Write(dir, "three.pal", PaletteFileBytes(3, {red, green, blue}));
  Write(dir, "short.pal", PaletteFileBytes(5, {red, green}));  // says 5, holds 2
  Write(dir, "tiny.pal", std::vector<uint8_t>{1, 0});
  Write(dir, "none.pal", PaletteFileBytes(0, {red}));
  struct Case {
    const char* file;
    int number;
    const std::vector<uint8_t>* want;  // null: nothing copied
  };
  const Case cases[] = {
      {"three.pal", 0, &red},     {"three.pal", 2, &blue},    {"three.pal", 3, nullptr},
      {"three.pal", -1, nullptr}, {"short.pal", 1, &green},   {"short.pal", 2, nullptr},
      {"short.pal", 4, nullptr},  {"tiny.pal", 0, nullptr},   {"none.pal", 0, nullptr},
      {"missing.pal", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.number));
    std::vector<uint8_t> out(1024, 0xAB);
    EXPECT_EQ(LoadPaletteFromFile(WinPath(dir, c.file).c_str(), c.number, out.data()), c.want ? 1 : 0);
    EXPECT_EQ(out, c.want ? *c.want : std::vector<uint8_t>(1024, 0xAB));
  }
}

// A character folder: ".\data" with the project ryu_0.txt, its data file, a
// sprite-cut file of three pages of which the frames draw pages 0 and 2, and the
// palette file ryu.pal; ".\data\old" with a project of its own.
class Fighter : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(dir_, "data/ryu.dat", DataFileBytes({SpritePattern(0, "current", 2, 0), SpritePattern(1, "walk", 1, 2)}));
    Write(dir_, "data/ryu.tnl", testsupport::WriteTarnelFile(SpritePlan(3, {{0}, {1}, {2}})));
    Write(dir_, "data/ryu_0.txt", WriteProjectText(ProjectPlan::Of("ryu", {"ryu.dat"}, {"ryu.tnl"})));
    Write(dir_, "data/ryu.pal", PaletteFileBytes(2, {FlatPalette(200, 100, 50), FlatPalette(10, 20, 30)}));
    Write(dir_, "data/old/ryu.dat", DataFileBytes({SpritePattern(0, "old", 1, 1)}));
    Write(dir_, "data/old/ryu.tnl", testsupport::WriteTarnelFile(SpritePlan(3, {{0}, {1}, {2}})));
    Write(dir_, "data/old/ryu_0.txt", WriteProjectText(ProjectPlan::Of("ryu", {"ryu.dat"}, {"ryu.tnl"})));
  }

  // What each step saw.
  struct Seen {
    bool data, sprites, anyPage, pixels;
  };
  static void Record(void* context) {
    auto* self = static_cast<Fighter*>(context);
    const CharacterDataSet& s = self->set_;
    bool anyPage = false;
    if (s.sprites) {
      for (int p = 0; p < s.sprites->pageCount; ++p) anyPage |= GetTarnelPage(s.sprites, p) != nullptr;
    }
    self->seen_.push_back({s.data != nullptr, s.sprites != nullptr, anyPage, s.sprites && s.sprites->pixelPool});
  }

  int Load(const FighterCharacterRequest& request) {
    seen_.clear();
    return LoadFighterCharacter(&set_, request, &Fighter::Record, this);
  }

  // Pixel (x, y) of page p as ARGB, 0 when the page has no texture. Pages of
  // indexed images hold 5 bits a channel, so only the top 5 bits are given.
  uint32_t PagePixel(int page, int x, int y) {
    std::vector<uint32_t> px = testsupport::TextureArgb(GetTarnelPage(set_.sprites, page));
    return px.empty() ? 0 : Top5(px[static_cast<size_t>(y) * 256 + x]);
  }
  static uint32_t Top5(uint32_t argb) { return argb & 0xFFF8F8F8u; }

  testsupport::CpuTextureGraphics graphics_;
  GameKeepPixels keepPixels_;
  testsupport::TempDir dir_;
  WorkingDir here_{dir_.path()};
  NoLeaks leaks_;  // checked once the set below is freed
  Set set_;
  std::vector<Seen> seen_;
};

TEST_F(Fighter, StepsInOrder) {
  ASSERT_EQ(Load({"ryu", 0, 0, 1}), 1) << ErrorText();
  EXPECT_EQ(Title(set_.data, 0), "current");
  // Project, palette, page usage, pages, clean-up: the pages come after the map,
  // and the pixels go with the building.
  ASSERT_EQ(seen_.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen_[i].data);
    EXPECT_TRUE(seen_[i].sprites);
    EXPECT_EQ(seen_[i].anyPage, i >= 3);
    EXPECT_EQ(seen_[i].pixels, i < 3);
  }
  // Only the pages the frames draw have textures, in palette 1.
  EXPECT_NE(GetTarnelPage(set_.sprites, 0), nullptr);
  EXPECT_EQ(GetTarnelPage(set_.sprites, 1), nullptr);
  EXPECT_NE(GetTarnelPage(set_.sprites, 2), nullptr);
  EXPECT_EQ(PagePixel(0, 0, 0), Top5(0xFF0A141Eu));
  // Image 2 sits at its own place on page 2.
  EXPECT_EQ(PagePixel(2, 64, 0), Top5(0xFF0A141Eu));
}

TEST_F(Fighter, PalettesTheFileDoesNotHoldLeaveTheSpriteCutPalette) {
  ASSERT_EQ(Load({"ryu", 0, 0, 0}), 1);
  EXPECT_EQ(PagePixel(0, 0, 0), Top5(0xFFC86432u));
  // Palette 2 is beyond the file's count: the sprite-cut file's own entry 5.
  ASSERT_EQ(Load({"ryu", 0, 0, 2}), 1);
  const testsupport::TarnelFilePlan plan = SpritePlan(1, {});
  const uint8_t* own = plan.palette.data() + 4 * 5;
  EXPECT_EQ(PagePixel(0, 0, 0), Top5(0xFF000000u | own[0] << 16 | own[1] << 8 | own[2]));
  ASSERT_EQ(Load({"ryu", 0, 0, -1}), 1);
  EXPECT_EQ(PagePixel(0, 0, 0), Top5(0xFF000000u | own[0] << 16 | own[1] << 8 | own[2]));
}

TEST_F(Fighter, TheOldDataSet) {
  ASSERT_EQ(Load({"ryu", 0, 1, 1}), 1) << ErrorText();
  EXPECT_EQ(Title(set_.data, 0), "old");
  EXPECT_EQ(Title(set_.data, 1), "(none)");
  // Its frames draw image 1 only: page 1. The palette is the one beside the
  // current data set.
  EXPECT_EQ(GetTarnelPage(set_.sprites, 0), nullptr);
  EXPECT_NE(GetTarnelPage(set_.sprites, 1), nullptr);
  EXPECT_EQ(PagePixel(1, 32, 0), Top5(0xFF0A141Eu));
}

TEST_F(Fighter, AMissingProjectLeavesTheSetEmpty) {
  ASSERT_EQ(Load({"ryu", 0, 0, 0}), 1);
  // Another data number has no project: the old contents are gone, every step runs.
  EXPECT_EQ(Load({"ryu", 5, 0, 0}), 0);
  EXPECT_EQ(set_.data, nullptr);
  EXPECT_EQ(set_.sprites, nullptr);
  EXPECT_EQ(seen_.size(), 5u);
  EXPECT_EQ(Load({nullptr, 0, 0, 0}), 0);
  EXPECT_EQ(Load({std::string(300, 'x').c_str(), 0, 0, 0}), 0);
  EXPECT_EQ(seen_.size(), 5u);
  LoadFighterCharacter(&set_, {"ryu", 0, 0, 0}, nullptr, nullptr);
  EXPECT_NE(set_.data, nullptr);
}

}  // namespace
