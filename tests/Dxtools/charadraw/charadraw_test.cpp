// Character frame drawing: the commands a frame of the fixture character puts into
// the draw list (corners, texture coordinates, colours, layers, technique and its
// parameters), and one reviewed picture of it, on the OpenGL device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Draw.h"
#include "chara_fixture.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace {

using namespace charafixture;
using testsupport::GfxHex;

constexpr int kLayer = 300;

std::vector<DrawCommand*> Layer(int layer, DrawList* list = &DefaultDrawList) {
  std::vector<DrawCommand*> out;
  for (DrawLink* l = list->table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next)
    out.push_back(static_cast<DrawCommand*>(l));
  return out;
}

int CommandCount() {
  int n = 0;
  for (DrawLink* l = DefaultDrawList.table[0].next; l && l != kDrawListEnd; l = l->next) n += l->kind != kDrawKindHeader;
  return n;
}

EffectBinding* BindingOf(const DrawCommand* c) {
  int i = c->state.effectIndex;
  if (i <= 0 || !EffectBindingList || static_cast<unsigned>(i) >= EffectBindingList->count) return nullptr;
  return static_cast<EffectBinding*>(EffectBindingList->PointerAt(static_cast<unsigned>(i)));
}

std::vector<float> Param(EffectBinding* b, const char* name) {
  gfxx::EffectHandle h = b->holder.effect->getParameterByName(name);
  for (unsigned i = 0; i < b->params.count; ++i) {
    auto* p = static_cast<EffectParam*>(b->params.PointerAt(i));
    if (p->handle != h) continue;
    std::vector<float> v(p->byteCount / sizeof(float));
    std::memcpy(v.data(), p->value, v.size() * sizeof(float));
    return v;
  }
  return {};
}

void ExpectCorners(const DrawCommand* c, const float (&xy)[4][2], float tolerance = 1e-3f) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c->vertices[i].x, xy[i][0], tolerance) << "corner " << i;
    EXPECT_NEAR(c->vertices[i].y, xy[i][1], tolerance) << "corner " << i;
    EXPECT_NEAR(c->vertices[i].rhw, 1.0f, 1e-6) << "corner " << i;
  }
}

void ExpectUv(const DrawCommand* c, float u0, float v0, float u1, float v1) {
  const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(c->vertices[i].u, us[i]) << "corner " << i;
    EXPECT_FLOAT_EQ(c->vertices[i].v, vs[i]) << "corner " << i;
  }
}

void ExpectColours(const DrawCommand* c, uint32_t diffuse, uint32_t specular) {
  for (const ScreenVertex& v : c->vertices) {
    EXPECT_EQ(v.diffuse, diffuse) << GfxHex(v.diffuse);
    EXPECT_EQ(v.specular, specular) << GfxHex(v.specular);
  }
}

Matrix4 Translation(float x, float y) {
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyTranslation(&m, x, y, 0.0f);
  return m;
}

class CharaDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g.ok()) << "no OpenGL device";
    ASSERT_TRUE(scene.ok());
    FreeCellTextureCache();
    InitCellTextureCache();
    LoadShaderTechniques();
    ASSERT_TRUE(chara.ok());
    screen = Translation(320, 400);
  }
  void TearDown() override {
    ClearDrawList(nullptr);
    ClearEffectBindings();
    FreeCellTextureCache();
  }
  CharaFrameDraw Draw(const FrameCursor* cursor) {
    CharaFrameDraw d{};
    d.layer = kLayer;
    d.modulate = 0xFFFFFFFFu;
    d.secondColour = 0x00102030u;
    d.cacheKeyBase = 0x01000000;
    d.edgeColour[0] = 1.0f;
    d.edgeColour[3] = 0.5f;
    d.cursor = cursor;
    d.matrix = &screen;
    d.data = chara.data;
    d.sprites = chara.sprites;
    d.parts = chara.parts;
    return d;
  }
  static FrameCursor Cursor(int frame, int easing = 0, float fraction = 0.0f, int next = -1) {
    FrameCursor c{};
    c.frame = frame;
    c.easing = easing;
    c.fraction = fraction;
    c.nextFrame = next;
    return c;
  }

  testsupport::GfxTestGraphics g{640, 480};
  testsupport::EffectScene scene;
  Character chara;
  Matrix4 screen;
};

TEST_F(CharaDraw, ASpriteFrameIsOneQuadThroughTheCharacterTechnique) {
  FrameCursor cur = Cursor(kSprite);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  std::vector<DrawCommand*> cmds = Layer(kLayer);
  ASSERT_EQ(cmds.size(), 1u);
  const DrawCommand* c = cmds[0];
  // Image (112, 160)-(143, 223) about its point (128, 224): (-16, -64)-(16, 0); moved
  // by the offset (10, -20), zoomed (2, 1), then placed at (320, 400).
  const float corners[4][2] = {{308, 316}, {372, 316}, {308, 380}, {372, 380}};
  ExpectCorners(c, corners);
  // A 32 x 64 texture: from a quarter texel to the whole image.
  ExpectUv(c, 0.25f / 32, 0.25f / 64, 1.0f, 1.0f);
  ExpectColours(c, 0xC8C86432u, 0x00102030u);
  EXPECT_EQ(c->state.blendMode, 2);
  EXPECT_EQ(c->state.textureFilter, 1);
  ASSERT_NE(c->texture, nullptr);
  EXPECT_EQ(c->texture->desc().format, gfx::Format::A1R5G5B5);
  // The cell texture is cached under the key base ORed with the image number.
  CellTextureEntry e{};
  ASSERT_EQ(CellTextureCount(), 1);
  ASSERT_TRUE(GetCellTextureEntry(0, &e));
  EXPECT_EQ(e.key, 0x01000005);

  EffectBinding* b = BindingOf(c);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->technique, FindEffectEntry("TecCharaDraw")->technique);
  EXPECT_EQ(Param(b, "fTexelN"), (std::vector<float>{1.0f / 32, 1.0f / 64}));
  EXPECT_EQ(Param(b, "fTexelX"), (std::vector<float>{1.0f / 32 / 2.0f, 1.0f / 64}));
  EXPECT_EQ(Param(b, "fEdgeColor"), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.5f}));
  // Everything is put back.
  EXPECT_EQ(CurrentEffectIndex, 0);
  EXPECT_EQ(CurrentBlendMode, 1);
  EXPECT_EQ(CurrentTextureFilter, 1);
}

TEST_F(CharaDraw, TheShaderModeAndEdgeFlagPickTheTechnique) {
  struct Case {
    int mode, edge;
    const char* technique;  // null: none
  } cases[] = {{0, 0, "TecCharaDraw"}, {1, 0, "TecCharaDrawEx"}, {2, 0, nullptr},
               {-1, 0, nullptr},       {0, 1, "TecCharaDraw_Edge"}, {5, 1, "TecCharaDraw_Edge"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.edge);
    ClearDrawList(nullptr);
    FrameCursor cur = Cursor(kSprite);
    CharaFrameDraw d = Draw(&cur);
    d.shaderMode = k.mode;
    d.edgeFlag = k.edge;
    DrawCharaFrame(&d);
    ASSERT_EQ(Layer(kLayer).size(), 1u);
    EffectBinding* b = BindingOf(Layer(kLayer)[0]);
    if (!k.technique) {
      EXPECT_EQ(b, nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->technique, FindEffectEntry(k.technique)->technique);
  }
}

TEST_F(CharaDraw, EasingBlendsColourAlphaAndZoomTowardTheNextFrame) {
  // Linear at 0.25: a quarter of this frame, three quarters of the next.
  FrameCursor cur = Cursor(kSprite, 1, 0.25f, kSpriteNext);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  ASSERT_EQ(Layer(kLayer).size(), 1u);
  const DrawCommand* c = Layer(kLayer)[0];
  // red 200 x 0.25 + 100 x 0.75 = 125, green 175, blue 125; alpha 200 and 100 give 125.
  ExpectColours(c, 0x7D7DAF7Du, 0x00102030u);
  // Zoom x 2 x 0.25 + 1 x 0.75 = 1.25.
  const float corners[4][2] = {{312.5f, 316}, {352.5f, 316}, {312.5f, 380}, {352.5f, 380}};
  ExpectCorners(c, corners);
  EXPECT_EQ(Param(BindingOf(c), "fTexelX"), (std::vector<float>{1.0f / 32 / 1.25f, 1.0f / 64}));

  // Quadratic out at 0.5 is 0.75: red 200 x 0.75 + 100 x 0.25 = 175.
  ClearDrawList(nullptr);
  cur = Cursor(kSprite, 2, 0.5f, kSpriteNext);
  DrawCharaFrame(&d);
  EXPECT_EQ((Layer(kLayer)[0]->vertices[0].diffuse >> 16) & 0xFF, 175u);
  // Easing 0 does not blend, even with a next frame.
  ClearDrawList(nullptr);
  cur = Cursor(kSprite, 0, 0.25f, kSpriteNext);
  DrawCharaFrame(&d);
  EXPECT_EQ(Layer(kLayer)[0]->vertices[0].diffuse, 0xC8C86432u);
  // A missing next frame leaves the frame as it is.
  ClearDrawList(nullptr);
  cur = Cursor(kSprite, 1, 0.25f, 99);
  DrawCharaFrame(&d);
  EXPECT_EQ(Layer(kLayer)[0]->vertices[0].diffuse, 0xC8C86432u);
}

TEST_F(CharaDraw, ATurnedFrameIsTurnedAndDrawnWithoutTheTechnique) {
  FrameCursor cur = Cursor(kTurned);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  ASSERT_EQ(Layer(kLayer).size(), 1u);
  const DrawCommand* c = Layer(kLayer)[0];
  // A quarter turn takes (x, y) to (-y, x).
  const float corners[4][2] = {{384, 384}, {384, 416}, {320, 384}, {320, 416}};
  ExpectCorners(c, corners);
  EXPECT_EQ(BindingOf(c), nullptr);
  EXPECT_EQ(c->state.textureFilter, 1);
  ExpectColours(c, 0xFFFFFFFFu, 0x00102030u);  // blend 0: opaque white
  EXPECT_EQ(c->state.blendMode, 1);
}

TEST_F(CharaDraw, AMirroringMatrixFlipsTheQuadAndTheTexelFootprint) {
  Matrix4 mirror;
  MatrixIdentity(&mirror);
  MultiplyScaling(&mirror, -1.0f, 1.0f, 1.0f);
  MultiplyTranslation(&mirror, 320.0f, 400.0f, 0.0f);
  FrameCursor cur = Cursor(kSprite);
  CharaFrameDraw d = Draw(&cur);
  d.matrix = &mirror;
  d.mirror = 1;
  DrawCharaFrame(&d);
  const DrawCommand* c = Layer(kLayer)[0];
  const float corners[4][2] = {{332, 316}, {268, 316}, {332, 380}, {268, 380}};
  ExpectCorners(c, corners);
  ExpectUv(c, 0.25f / 32, 0.25f / 64, 1.0f, 1.0f);
  EXPECT_EQ(Param(BindingOf(c), "fTexelX"), (std::vector<float>{1.0f / 32 / -2.0f, 1.0f / 64}));

  // Half a turn about Y mirrors the frame by itself and says so in the flags.
  ClearDrawList(nullptr);
  cur = Cursor(kFlippedY);
  d.matrix = &screen;
  DrawCharaFrame(&d);
  c = Layer(kLayer)[0];
  EXPECT_NEAR(c->vertices[0].x, 336.0f, 1e-3);
  EXPECT_NEAR(c->vertices[1].x, 304.0f, 1e-3);
  Matrix4 m;
  MatrixIdentity(&m);
  EXPECT_EQ(BuildFrameTransform(&cur, &m, chara.data), kFrameFlippedY);
}

TEST_F(CharaDraw, AFullColourImageDrawsLinearUnlessItsFlagsSayNo) {
  FrameCursor cur = Cursor(kFullColour);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  const DrawCommand* c = Layer(kLayer)[0];
  EXPECT_EQ(c->state.textureFilter, 2);
  EXPECT_EQ(BindingOf(c), nullptr);
  EXPECT_NE(c->texture->desc().format, gfx::Format::A1R5G5B5);
  EXPECT_EQ(CurrentTextureFilter, 1);

  CharaSpriteDraw s{};
  s.layer = 301;
  s.blend = 1;
  s.colour = 0xFFFFFFFFu;
  s.cacheKey = 0x02000006;
  s.transformFlags = kFrameNoLinearFilter;
  s.image = 6;
  s.matrix = &screen;
  s.sprites = chara.sprites;
  DrawCharaSprite(&s);
  ASSERT_EQ(Layer(301).size(), 1u);
  EXPECT_EQ(Layer(301)[0]->state.textureFilter, 1);
}

TEST_F(CharaDraw, BlendAndAlphaDecideWhetherAndHowTheImageIsDrawn) {
  // Blend 0 with alpha 0 in the frame draws opaque.
  FrameCursor cur = Cursor(kOpaque);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  ASSERT_EQ(Layer(kLayer).size(), 1u);
  EXPECT_EQ(Layer(kLayer)[0]->vertices[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(Layer(kLayer)[0]->state.blendMode, 1);

  // The sprite draw itself: blend 2 with a colour of alpha 0 draws nothing, blend 0
  // with the same colour draws it opaque.
  CharaSpriteDraw s{};
  s.layer = 310;
  s.colour = 0x00FF8040u;
  s.cacheKey = 0x01000005;
  s.image = 5;
  s.matrix = &screen;
  s.sprites = chara.sprites;
  s.blend = 2;
  DrawCharaSprite(&s);
  EXPECT_TRUE(Layer(310).empty());
  s.blend = 0;
  DrawCharaSprite(&s);
  ASSERT_EQ(Layer(310).size(), 1u);
  EXPECT_EQ(Layer(310)[0]->vertices[0].diffuse, 0xFFFF8040u);
  EXPECT_EQ(Layer(310)[0]->state.blendMode, 1);

  // The override replaces the frame's blend; the modulate colour scales the colour.
  ClearDrawList(nullptr);
  cur = Cursor(kSprite);
  d.blendOverride = 3;
  d.modulate = 0x80FF8000u;
  DrawCharaFrame(&d);
  const DrawCommand* c = Layer(kLayer)[0];
  EXPECT_EQ(c->state.blendMode, 3);
  // 0xC8C86432 by 0x80FF8000: alpha 200 x 128 / 255 = 100, red 200, green 50, blue 0.
  EXPECT_EQ(c->vertices[0].diffuse, 0x64C83200u) << GfxHex(c->vertices[0].diffuse);
}

TEST_F(CharaDraw, NothingIsDrawnForMissingFramesImagesOrSources) {
  const int cacheBefore = CellTextureCount();
  struct Case {
    int pattern, frame;
    bool withSprites, withParts;
  } cases[] = {
      {0, kNegativeImage, true, true},  // a negative image number names no slot and no key
      {0, kNoSource, true, true},       // kind 2
      {0, kSprite, false, true},        // kind 0 without sprites
      {0, kParts, true, false},         // kind 1 without parts
      {0, 99, true, true},              // no such frame
      {7, 0, true, true},               // no such pattern
      {0, kFarRight, true, true},       // right of the screen: culled before its texture is built
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    FrameCursor cur = Cursor(k.frame);
    cur.pattern = k.pattern;
    CharaFrameDraw d = Draw(&cur);
    if (!k.withSprites) d.sprites = nullptr;
    if (!k.withParts) d.parts = nullptr;
    DrawCharaFrame(&d);
    EXPECT_EQ(CommandCount(), 0);
    EXPECT_EQ(CellTextureCount(), cacheBefore);
    EXPECT_EQ(CurrentBlendMode, 1);
  }
  CharaFrameDraw none = Draw(nullptr);
  DrawCharaFrame(&none);
  DrawCharaFrame(nullptr);

  // The sprite draw refuses numbers outside the slots before any lookup.
  for (int image : {-1, -32768, 3000, 0x7FFFFFFF, 4}) {
    CharaSpriteDraw s{};
    s.blend = 1;
    s.colour = 0xFFFFFFFFu;
    s.cacheKey = 0x01000000 | (image & 0xFFFF);
    s.image = image;
    s.sprites = chara.sprites;
    s.matrix = &screen;
    DrawCharaSprite(&s);
  }
  EXPECT_EQ(CommandCount(), 0);
  EXPECT_EQ(CellTextureCount(), cacheBefore);
}

TEST_F(CharaDraw, PartsAreDrawnBySortKeyOnTheirLayers) {
  FrameCursor cur = Cursor(kParts);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  // Sort keys 3, 1, 3, 0, 200 in slots 0-4: drawn 3, 1, 0, 2, 4. Slot 3 (key 0) goes
  // two layers up; within a layer the last submitted comes first.
  std::vector<DrawCommand*> main = Layer(kLayer);
  ASSERT_EQ(main.size(), 4u);
  ASSERT_EQ(Layer(kLayer + 2).size(), 1u);
  // Slots 4, 2, 0, 1 by their texture coordinates' left edges.
  const float lefts[4] = {64.0f / 256 + UvBiasU0, 47.0f / 256 + UvBiasU0, 0.0f / 256 + UvBiasU0,
                          32.0f / 256 + UvBiasU0};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(main[i]->vertices[0].u, lefts[i]) << i;

  // Slot 1: part 1 (32 x 32, pivot (16, 32)) zoomed 1.5 at (0, -20), additive, linear.
  const DrawCommand* p1 = main[3];
  const float corners[4][2] = {{296, 332}, {344, 332}, {296, 380}, {344, 380}};
  ExpectCorners(p1, corners);
  ExpectUv(p1, 32.0f / 256 + UvBiasU0, 0.0f + UvBiasV0, 64.0f / 256 + UvBiasU1, 32.0f / 256 + UvBiasV1);
  ExpectColours(p1, 0x80FF8040u, 0x00102030u);
  EXPECT_EQ(p1->state.blendMode, 2);
  EXPECT_EQ(p1->state.textureFilter, 2);
  ASSERT_NE(p1->texture, nullptr);
  EXPECT_EQ(BindingOf(p1), nullptr);

  // Slot 2: part 2 mirrored across: u runs from 47/256 back to 15/256; turned by an
  // eighth of a turn about its pivot (0, 0) at (20, -40).
  const DrawCommand* p2 = main[1];
  ExpectUv(p2, 47.0f / 256 + UvBiasU0, 0.0f + UvBiasV0, 15.0f / 256 + UvBiasU1, 32.0f / 256 + UvBiasV1);
  const float s = std::sqrt(0.5f) * 32;
  const float turned[4][2] = {{340, 360}, {340 + s, 360 + s}, {340 - s, 360 + s}, {340, 360 + 2 * s}};
  ExpectCorners(p2, turned);
  // Slot 4: part 3 flipped up-down.
  ExpectUv(main[0], 64.0f / 256 + UvBiasU0, 31.0f / 256 + UvBiasV0, 80.0f / 256 + UvBiasU1, -1.0f / 256 + UvBiasV1);

  // With a front layer, keys of 128 and more go to it and key 0 stays.
  ClearDrawList(nullptr);
  d.partsFrontLayer = 900;
  DrawCharaFrame(&d);
  EXPECT_EQ(Layer(kLayer).size(), 4u);
  EXPECT_TRUE(Layer(kLayer + 2).empty());
  ASSERT_EQ(Layer(900).size(), 1u);
  EXPECT_FLOAT_EQ(Layer(900)[0]->vertices[0].u, 64.0f / 256 + UvBiasU0);
}

TEST_F(CharaDraw, PartsBlendTowardTheNextFramesSet) {
  FrameCursor cur = Cursor(kParts, 1, 0.5f, kPartsNext);
  CharaFrameDraw d = Draw(&cur);
  DrawCharaFrame(&d);
  std::vector<DrawCommand*> main = Layer(kLayer);
  ASSERT_EQ(main.size(), 4u);
  const DrawCommand* p1 = main[3];
  // Half way: y -20 and -60 give -40, zoom 1.5 and 0.5 give 1, the angle 0 and 0.9
  // turns gives -0.05 (the short way), colour and second colour by bytes.
  ExpectColours(p1, 0x40FF4020u, 0x00202020u);
  Matrix4 m = screen;
  ApplyPAniPlacementTransform(GetPAniPlacement(chara.parts, 3, 1), GetPAniPlacement(chara.parts, 4, 1), &m, 0.5f);
  Vec4 pivot = TransformPoint(m, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(pivot.x, 320.0f, 1e-3);
  EXPECT_NEAR(pivot.y, 360.0f, 1e-3);
  Vec4 right = TransformPoint(m, 1.0f, 0.0f, 0.0f);
  float a = -0.05f * 6.2831853f;
  EXPECT_NEAR(right.x - pivot.x, std::cos(a), 1e-4);
  EXPECT_NEAR(right.y - pivot.y, std::sin(a), 1e-4);
  EXPECT_NEAR(GetPAniPlacementAngle(GetPAniPlacement(chara.parts, 3, 1), GetPAniPlacement(chara.parts, 4, 1), 0.5f),
              -18.0f, 1e-3);
  EXPECT_NEAR(GetPAniPlacementAngle(GetPAniPlacement(chara.parts, 4, 1), nullptr, 0.5f), 324.0f, 1e-3);
  // The top-left corner (-16, -32) of the blended part.
  Vec4 tl = TransformPoint(m, -16.0f, -32.0f, 0.0f);
  EXPECT_NEAR(p1->vertices[0].x, tl.x, 1e-3);
  EXPECT_NEAR(p1->vertices[0].y, tl.y, 1e-3);
}

TEST_F(CharaDraw, TheOverlayDrawsEveryPartAgainInGreen) {
  DrawList mine{};
  CreateDrawList(&mine, 1000, 16);
  FrameCursor cur = Cursor(kParts);
  CharaFrameDraw d = Draw(&cur);
  d.list = &mine;
  d.overlay = 1;
  DrawCharaFrame(&d);
  // The parts themselves go to the default list, the overlay to the draw's list.
  ASSERT_EQ(Layer(kLayer).size(), 4u);
  std::vector<DrawCommand*> over = Layer(kLayer, &mine);
  ASSERT_EQ(over.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(over[i]->texture, nullptr);
    EXPECT_EQ(over[i]->vertices[0].diffuse, 0x9600FF00u);
    EXPECT_EQ(over[i]->vertices[2].x, Layer(kLayer)[i]->vertices[2].x);
  }
  FreeDrawList(&mine);
}

// Row vectors: each step multiplied onto the matrix applies after the ones before it.
TEST(MatrixSteps, TranslateRotateScaleApplyInTheOrderMultiplied) {
  const float quarter = 90.0f * 0.017453292f;
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyTranslation(&m, 10.0f, 0.0f, 0.0f);
  MultiplyRotationZ(&m, quarter);
  MultiplyScaling(&m, 2.0f, 3.0f, 1.0f);
  // (1, 0) moved to (11, 0), turned to (0, 11), scaled to (0, 33).
  Vec4 v = TransformPoint(m, 1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-5);
  EXPECT_NEAR(v.y, 33.0f, 1e-5);
  EXPECT_EQ(v.w, 1.0f);
  // The single-axis turns: Z takes +x to +y, X takes +y to +z, Y takes +x to -z.
  struct Axis {
    void (*make)(Matrix4*, float);
    float in[3], out[3];
  } axes[] = {{MatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
              {MatrixRotationX, {0, 1, 0}, {0, 0, 1}},
              {MatrixRotationY, {1, 0, 0}, {0, 0, -1}}};
  for (const Axis& a : axes) {
    Matrix4 r;
    a.make(&r, quarter);
    Vec4 o = TransformPoint(r, a.in[0], a.in[1], a.in[2]);
    EXPECT_NEAR(o.x, a.out[0], 1e-6);
    EXPECT_NEAR(o.y, a.out[1], 1e-6);
    EXPECT_NEAR(o.z, a.out[2], 1e-6);
  }
  // The yaw-pitch-roll rotation of the rotated sprites is Z, then X, then Y.
  Matrix4 ypr, steps;
  MatrixRotationXYZ(&ypr, 0.3f, 0.5f, 0.7f);
  MatrixIdentity(&steps);
  MultiplyRotationZ(&steps, 0.7f);
  MultiplyRotationX(&steps, 0.3f);
  MultiplyRotationY(&steps, 0.5f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(ypr.m[i][j], steps.m[i][j], 1e-6) << i << j;
}

TEST(FrameCurves, EasingAndTurnsAsTabled) {
  struct E {
    int type;
    float t, want;
  } eases[] = {{1, 0.25f, 0.25f},  {2, 0.5f, 0.75f},   {3, 0.5f, 0.25f}, {4, 0.25f, 0.125f}, {4, 0.75f, 0.875f},
               {5, 0.25f, 0.375f}, {5, 0.75f, 0.625f}, {0, 0.3f, 1.0f},  {6, 0.3f, 1.0f},    {-1, 0.3f, 1.0f}};
  for (const E& e : eases) EXPECT_FLOAT_EQ(EaseValue(e.type, e.t), e.want) << e.type << " at " << e.t;
  struct T {
    float a, b, t, want;
  } turns[] = {
      {0.9f, 0.1f, 0.5f, 0.0f},   // through 1.0 the shorter way, then into range
      {0.25f, 0.25f, 0.5f, 0.25f}, {0.3f, 0.7f, 1.0f, 0.3f}, {0.3f, 0.7f, 0.0f, 0.7f},
      {0.1f, 0.3f, 0.5f, 0.2f},   {0.0f, -0.5f, 0.5f, 0.25f},  // -0.5 counts as the long way
      {-0.9f, -0.2f, 0.5f, -0.05f},  // -1.05 brought back by a turn
  };
  for (const T& t : turns) EXPECT_NEAR(LerpTurns(t.a, t.b, t.t), t.want, 1e-6) << t.a << " " << t.b << " " << t.t;
  for (int b = 0; b < 8; ++b) EXPECT_EQ(FrameBlendToDrawBlend(static_cast<uint8_t>(b)), b == 0 || b == 2 || b == 3 ? b : 1);
  EXPECT_EQ(FrameBlendToDrawBlend(255), 1);
  EXPECT_EQ(LerpPlacementColor(0xFF000080u, 0x00FF0000u, 0.25f), 0x3FBF0020u);
  EXPECT_EQ(LerpPlacementSecondColor(0xAA000080u, 0x55FF0000u, 0.25f), 0xAABF0020u);
}

TEST_F(CharaDraw, TheFrameTransformSaysWhatItTurned) {
  struct Case {
    int frame;
    uint32_t flags;
  } cases[] = {{kFlagsNone, 0},
               {kFlagsHalfZoom, kFrameHalfZoomX},
               {kFlagsZ, kFrameTurned},
               {kFlagsX, kFrameTurned},
               {kFlagsY180, kFrameFlippedY},
               {kFlagsY90, kFrameTurned},
               {kFlagsOrder1, kFrameTurned}};
  for (const Case& k : cases) {
    FrameCursor cur = Cursor(k.frame);
    cur.pattern = 1;
    Matrix4 m;
    MatrixIdentity(&m);
    EXPECT_EQ(BuildFrameTransform(&cur, &m, chara.data), k.flags) << k.frame;
  }
  // Order 1 turns about Z first, then X: (1, 0) goes to (0, 1), then X takes y to z.
  FrameCursor cur = Cursor(kFlagsOrder1);
  cur.pattern = 1;
  Matrix4 m;
  MatrixIdentity(&m);
  BuildFrameTransform(&cur, &m, chara.data);
  Vec4 v = TransformPoint(m, 1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-5);
  EXPECT_NEAR(v.y, 0.0f, 1e-5);  // flattened: the scaling's z is 0
  // A missing frame leaves the matrix alone.
  cur.frame = 50;
  Matrix4 same = screen;
  EXPECT_EQ(BuildFrameTransform(&cur, &same, chara.data), 0u);
  EXPECT_EQ(std::memcmp(&same, &screen, sizeof same), 0);
}

// The picture: the figure through TecCharaDraw, the same half-faded and blended
// toward the next frame, the parts set, and the figure with its red edge, on grey.
TEST_F(CharaDraw, TheFixtureCharacterLooksAsReviewed) {
  TextureHandle target = CreateRenderTarget(256, 128, gfx::Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  SetRenderTargetTexture(target);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF606060u, 1.0f, 0);
  struct Item {
    int frame, easing;
    float fraction;
    int next;
    float x;
    int edge;
  } items[] = {{kSprite, 0, 0, -1, 30, 0},
               {kSprite, 1, 0.5f, kSpriteNext, 100, 0},
               {kParts, 0, 0, -1, 180, 0},
               {kOpaque, 0, 0, -1, 240, 1}};
  std::vector<Matrix4> places;
  for (const Item& it : items) places.push_back(Translation(it.x, 120));
  for (size_t i = 0; i < std::size(items); ++i) {
    FrameCursor cur = Cursor(items[i].frame, items[i].easing, items[i].fraction, items[i].next);
    CharaFrameDraw d = Draw(&cur);
    d.matrix = &places[i];
    d.edgeFlag = items[i].edge;
    d.secondColour = 0;
    DrawCharaFrame(&d);
  }
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  std::vector<uint32_t> px = g.Read(target);
  SetRenderTargetTexture(nullptr);
  FreeTexture(target);
  ASSERT_EQ(px.size(), 256u * 128u);

  std::string result = testsupport::GfxCompareGolden("chara_frame.png", 256, 128, px);
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/chara_frame.png";
  EXPECT_EQ(result, "");
}

}  // namespace
