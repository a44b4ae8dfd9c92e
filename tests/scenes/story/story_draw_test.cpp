// What a story frame queues: portraits (even face slot at x 96, odd at 544 mirrored,
// silhouettes), name plates with their backing, message glyphs with shadows, the ruby
// strip and the page cursor; and the message texture RenderStoryText writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "story_fixture.h"
#include "support/gfx_test_graphics.h"

namespace {

using storytest::Next;
using testsupport::StoryScriptBuilder;

struct Quad {
  int layer;
  gfx::Texture* texture;
  int texW;          // allocated width of the picture, 0 for none
  float x, y;        // top-left vertex
  float w, h;
  float u0, u1, v0;  // in texels
  uint32_t colour;   // top-left vertex
  uint32_t bottom;   // bottom-left vertex
};

std::vector<Quad> Queued(int layer) {
  std::vector<Quad> out;
  const DrawList& list = DefaultDrawList;
  for (DrawLink* l = list.table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
    auto* c = static_cast<DrawCommand*>(l);
    const int tw = c->texture ? static_cast<int>(c->texture->desc().width) : 0;
    const int th = c->texture ? static_cast<int>(c->texture->desc().height) : 0;
    const auto& v = c->vertices;
    out.push_back({layer, c->texture, tw, v[0].x, v[0].y, v[3].x - v[0].x, v[3].y - v[0].y, v[0].u * tw, v[3].u * tw,
                   v[0].v * th, v[0].diffuse, v[2].diffuse});
  }
  std::reverse(out.begin(), out.end());  // submission order
  return out;
}

std::vector<Quad> OfWidth(int layer, int texW) {
  std::vector<Quad> out;
  for (const Quad& q : Queued(layer))
    if (q.texW == texW) out.push_back(q);
  return out;
}

gfx::Texture* TextureOf(TextureHandle t) { return t && *t ? (*t)->texture : nullptr; }

class StoryDraw : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cwd_.entered()); }
  // Window 1 speaks first, then window 0: both are the last speakers of their sides.
  void TwoSpeakers(const std::string& extra = "") {
    StoryScriptBuilder b;
    b.Command("FC", "0 1 0");
    b.Command("FC", "1 2 0");
    b.Message("MD", "1 0", {"あ"});
    b.Command(extra.empty() ? "NS" : extra.substr(0, 2), extra.size() > 3 ? extra.substr(3) : "");
    b.Message("MD", "0 0", {"あい"});
    b.Command("KW");
    ASSERT_TRUE(data_.Load(b.Text()));
    data_.Run(3);
    data_.Run(1, Next());
    data_.Run(1, Next());
    for (int i = 0; i < 3 && StorySpeakerWindow != 0; ++i) data_.Run(1);
    ASSERT_EQ(StorySpeakerWindow, 0);
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
  storytest::StoryData data_{dir_.path()};
};

TEST_F(StoryDraw, ThePortraitsStandAtTheirSidesAndTheOtherSideDims) {
  TwoSpeakers();
  data_.Run(20);
  // The speaker (even slot 0, 128 x 256): lit, centred on x 96, bottom at 480.
  std::vector<Quad> lit = OfWidth(461 + 256, 128);
  ASSERT_EQ(lit.size(), 1u);
  EXPECT_FLOAT_EQ(lit[0].x, 96 - 64);
  EXPECT_FLOAT_EQ(lit[0].y, 480 - 256);
  EXPECT_LT(lit[0].u0, lit[0].u1);
  EXPECT_EQ(lit[0].colour, 0xFFFFFFFFu);
  // Window 1 (odd slot 1, 64 x 128): dimmed, slid 16 right and down, mirrored.
  std::vector<Quad> dim = OfWidth(460 + 256, 64);
  ASSERT_EQ(dim.size(), 1u);
  EXPECT_FLOAT_EQ(dim[0].x, 544 + 16 - 32);
  EXPECT_FLOAT_EQ(dim[0].y, 480 - 128 + 16);
  EXPECT_GT(dim[0].u0, dim[0].u1) << "mirrored";
  EXPECT_EQ(dim[0].colour, 0xFF646464u) << "brightness 100";
  // Plates: centred on 160 and 480, bottom at 464, each with a 256 x 32 backing.
  std::vector<Quad> plate0 = OfWidth(462 + 256, 128);
  ASSERT_EQ(plate0.size(), 1u);
  EXPECT_FLOAT_EQ(plate0[0].x, 160 - 64);
  EXPECT_FLOAT_EQ(plate0[0].y, 464 - 32);
  std::vector<Quad> plate1 = OfWidth(461 + 256, 64);
  ASSERT_EQ(plate1.size(), 1u);
  EXPECT_FLOAT_EQ(plate1[0].x, 480 - 32);
  std::vector<Quad> backing = OfWidth(462 + 256, 256);
  ASSERT_EQ(backing.size(), 1u);
  EXPECT_FLOAT_EQ(backing[0].x, 0);
  EXPECT_FLOAT_EQ(backing[0].y, 464 - 32 + 26);
  EXPECT_FLOAT_EQ(backing[0].w, 256);
  EXPECT_NEAR(backing[0].v0, 204, 0.5f);
  std::vector<Quad> backing1 = OfWidth(461 + 256, 256);
  ASSERT_EQ(backing1.size(), 1u);
  EXPECT_FLOAT_EQ(backing1[0].x, 384);
  EXPECT_GT(backing1[0].u0, backing1[0].u1);
}

TEST_F(StoryDraw, AFaceStyleDrawsASilhouette) {
  TwoSpeakers("FG 0 1");
  data_.Run(10);
  std::vector<Quad> parts = OfWidth(461 + 256, 128);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_FLOAT_EQ(parts[0].h, 256 * 4 / 5);
  EXPECT_EQ(parts[0].colour, 0xFF000000u) << "the top four fifths opaque black";
  EXPECT_FLOAT_EQ(parts[1].y, 480 - 256 + 256 * 4 / 5);
  EXPECT_EQ(parts[1].colour, 0xFF000000u) << "the bottom fifth shaded from black";
  EXPECT_EQ(parts[1].bottom, 0xFFFFFFFFu);
}

TEST_F(StoryDraw, GlyphsHaveShadowsAndTheCursorCycles) {
  TwoSpeakers();
  data_.Run(1);
  gfx::Texture* text = TextureOf(StoryWindows[0].texture);
  ASSERT_NE(text, nullptr);
  std::vector<Quad> white, shadow;
  for (const Quad& q : Queued(718))
    if (q.texture == text && q.v0 < 256) white.push_back(q);
  for (const Quad& q : Queued(717))
    if (q.texture == text) shadow.push_back(q);
  ASSERT_EQ(white.size(), 2u);
  ASSERT_EQ(shadow.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(white[j].x, 64 + 20 * j);
    EXPECT_FLOAT_EQ(white[j].y, 54);
    EXPECT_FLOAT_EQ(white[j].w, 20);
    EXPECT_FLOAT_EQ(white[j].h, 24);
    EXPECT_NEAR(white[j].u0, 32 + 24 * j, 0.5f);
    EXPECT_FLOAT_EQ(shadow[j].x, white[j].x + 1);
    EXPECT_FLOAT_EQ(shadow[j].y, white[j].y + 1);
    EXPECT_EQ(shadow[j].colour, 0xFF404040u);
    EXPECT_EQ(white[j].colour, 0xFFFFFFFFu);
  }
  // The cursor after the last character, three 24-pixel frames every 8 counted frames.
  std::vector<float> cells;
  for (int i = 0; i < 24; ++i) {
    data_.Run(1);
    std::vector<Quad> cursor = OfWidth(718, 512);
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_FLOAT_EQ(cursor[0].x, 64 + 40);
    EXPECT_NEAR(cursor[0].v0, 488, 0.5f);
    const float want = 440 + 24 * ((StoryFrameCounter / 8) % 3);
    EXPECT_NEAR(cursor[0].u0, want, 0.5f);
    if (cells.empty() || cells.back() != want) cells.push_back(want);
  }
  EXPECT_GE(cells.size(), 3u);
}

TEST_F(StoryDraw, ARubyIsCentredOverItsCharacterEightPixelsAboveTheLine) {
  StoryScriptBuilder b;
  b.Message("MD", "0 0", {"あいう<る>"});
  b.Command("KW");
  ASSERT_TRUE(data_.Load(b.Text()));
  data_.Run(1, Next());
  data_.Run(1);
  TextureHandle t = StoryWindows[0].texture;
  ASSERT_NE(t, nullptr);
  TextureWrapper* w = HandleWrapper(t);
  EXPECT_EQ(w->desc.width, 1024u);
  EXPECT_EQ(w->desc.height, 512u);
  // The texture: glyph boxes from x 32 in steps of 24; the 16-pixel ruby box at
  // 20 x 3 - (20 + 16) / 2 + 32 = 74, 256 rows down.
  const auto* px = static_cast<const uint32_t*>(LockTexture(w, nullptr));
  ASSERT_NE(px, nullptr);
  const int pitch = w->lockedPitch / 4;
  auto lit = [&](int x, int y) { return (px[y * pitch + x] >> 24) != 0; };
  for (int j = 0; j < 3; ++j) {
    EXPECT_TRUE(lit(32 + 24 * j + 1, 1)) << j;
    EXPECT_FALSE(lit(32 + 24 * j, 1)) << j;
  }
  EXPECT_FALSE(lit(32 + 24 * 3 + 1, 1)) << "the ruby is no main glyph";
  EXPECT_TRUE(lit(74 + 1, 256 + 1));
  EXPECT_TRUE(lit(74 + 14, 256 + 1));
  EXPECT_FALSE(lit(74, 256 + 1));
  EXPECT_FALSE(lit(74 + 15, 256 + 1));
  UnlockTexture(w);
  // On screen the strip stands at window x - 32 and 8 above the row, so the ruby's
  // centre (64 - 32 + 74 + 8) meets the third character's (64 + 40 + 10).
  std::vector<Quad> strip;
  for (const Quad& q : Queued(718))
    if (q.texture == TextureOf(t) && q.v0 >= 255) strip.push_back(q);
  ASSERT_EQ(strip.size(), 1u);
  EXPECT_FLOAT_EQ(strip[0].x, 64 - 32);
  EXPECT_FLOAT_EQ(strip[0].y, 54 - 8);
  EXPECT_FLOAT_EQ(strip[0].w, 32 + 3 * 20);
}

TEST_F(StoryDraw, XcTurnsTheSceneDrawingOff) {
  TwoSpeakers("XC");
  data_.Run(1);
  EXPECT_EQ(StorySceneDrawing, 0);
  EXPECT_TRUE(Queued(717).empty());
  EXPECT_TRUE(Queued(718).empty());
}

}  // namespace
