// Page textures of a stage's parts block and each part's page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/StagePages.h"
#include "formats/pani_writer.h"
#include "support/cpu_texture_graphics.h"

namespace {

using testsupport::PAniGraphicPlan;
using testsupport::PAniPartPlan;
using testsupport::PAniPlan;

// Pages 0 and 2 of side 4 (page 1 has no pixels); parts naming pages 0, 2, 3 (past
// the pages built), 1 (empty), -1 and 1000.
std::vector<uint8_t> PartsBlock() {
  PAniPlan plan;
  for (int page : {0, 2}) {
    PAniGraphicPlan g;
    g.number = page;
    g.name = "page";
    g.side = 4;
    g.pixels.assign(4 * 4 * 4, 0);
    for (size_t i = 0; i < g.pixels.size(); i += 4) {
      g.pixels[i] = 0x05;      // blue
      g.pixels[i + 1] = 0x10;  // green
      g.pixels[i + 2] = static_cast<uint8_t>(0xF0 + page);
      g.pixels[i + 3] = 0x80;
    }
    plan.graphics.push_back(g);
  }
  int pages[] = {0, 2, 3, 1, -1, 1000};
  for (int i = 0; i < 6; ++i) {
    PAniPartPlan part;
    part.number = i;
    part.name = "part";
    part.graphic = pages[i];
    plan.parts.push_back(part);
  }
  return testsupport::WritePAniLegacy(plan);
}

class StagePages : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeStagePageTextures();
    StageParts = {nullptr, 0};
  }
  testsupport::CpuTextureGraphics graphics_;
};

TEST_F(StagePages, PartsNameTheirPages) {
  std::vector<uint8_t> block = PartsBlock();
  StageParts = {block.data(), block.size()};
  ASSERT_EQ(BuildStagePageTextures(), 1);
  EXPECT_EQ(StagePartsTextureCount, 3);
  EXPECT_NE(StagePartsTextures[0], nullptr);
  EXPECT_EQ(StagePartsTextures[1], nullptr);
  EXPECT_NE(StagePartsTextures[2], nullptr);
  struct Case {
    int part;
    TextureHandle texture;
  };
  const Case cases[] = {{0, StagePartsTextures[0]}, {1, StagePartsTextures[2]}, {2, nullptr}, {3, nullptr},
                        {4, nullptr},               {5, nullptr},               {6, nullptr}, {-1, nullptr},
                        {1000, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(GetStagePartTexture(c.part), c.texture) << c.part;
  // A 32-bit display: the pixels as they are.
  EXPECT_EQ(testsupport::TextureArgb(StagePartsTextures[2])[0], 0x80F21005u);

  FreeStagePageTextures();
  EXPECT_EQ(StagePartsTextureCount, 0);
  EXPECT_EQ(GetStagePartTexture(0), nullptr);
}

TEST_F(StagePages, SixteenBitPages) {
  graphics_.UseDesktopFormat(gfx::Format::R5G6B5);
  std::vector<uint8_t> block = PartsBlock();
  StageParts = {block.data(), block.size()};
  ASSERT_EQ(BuildStagePageTextures(), 1);
  TextureWrapper* w = HandleWrapper(StagePartsTextures[0]);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->texture->desc().format, gfx::Format::A4R4G4B4);
  // Four bits a channel; a non-zero channel below 16 stays visible as 1.
  std::vector<uint8_t> bytes = testsupport::TextureBytes(StagePartsTextures[0]);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 0x8F11);
}

TEST_F(StagePages, CopyPixels) {
  struct Case {
    gfx::Format format;
    uint8_t pixel[4];  // blue, green, red, alpha
    uint32_t stored;   // the texel as the format holds it
  };
  const Case cases[] = {
      {gfx::Format::A8R8G8B8, {0x05, 0x10, 0xFF, 0x80}, 0x80FF1005u},
      {gfx::Format::A4R4G4B4, {0x05, 0x10, 0xFF, 0x80}, 0x8F11},
      {gfx::Format::A4R4G4B4, {0x00, 0x0F, 0x01, 0xFF}, 0xF110},
      {gfx::Format::A4R4G4B4, {0x00, 0x00, 0x00, 0x00}, 0x0000},
      {gfx::Format::A4R4G4B4, {0x2F, 0xE0, 0x11, 0x10}, 0x11E2},
  };
  for (const Case& c : cases) {
    TextureHandle texture = CreateTexture(2, 1, c.format);
    ASSERT_NE(HandleWrapper(texture), nullptr);
    uint8_t pixels[8];
    std::memcpy(pixels, c.pixel, 4);
    std::memcpy(pixels + 4, c.pixel, 4);
    EXPECT_EQ(CopyPixelsToTexture(texture, pixels, 2, 1), 1);
    std::vector<uint8_t> bytes = testsupport::TextureBytes(texture);
    uint32_t texel = 0;
    int size = c.format == gfx::Format::A8R8G8B8 ? 4 : 2;
    for (int i = 0; i < size; ++i) texel |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    EXPECT_EQ(texel, c.stored & (size == 4 ? 0xFFFFFFFFu : 0xFFFFu)) << std::hex << c.stored;
    FreeTexture(texture);
  }
  EXPECT_EQ(CopyPixelsToTexture(nullptr, nullptr, 1, 1), 0);
}

TEST_F(StagePages, NothingToBuild) {
  EXPECT_EQ(BuildStagePageTextures(), 0);
  std::vector<uint8_t> block = PartsBlock();
  // Cut inside the header, cut inside the page block's table, a page cut short.
  for (size_t size : {size_t{100}, size_t{40043}, block.size() - 1}) {
    StageParts = {block.data(), size};
    int built = BuildStagePageTextures();
    EXPECT_EQ(built, size == block.size() - 1 ? 1 : 0) << size;
  }
  // The last page was cut short: not built, and no part gets it.
  EXPECT_EQ(StagePartsTextures[2], nullptr);
  EXPECT_EQ(GetStagePartTexture(1), nullptr);
  EXPECT_NE(GetStagePartTexture(0), nullptr);
}

}  // namespace
