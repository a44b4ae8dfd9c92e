// Sprite submission: corners, texture coordinates, colours and the helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Dxtools/GrpSprite.h"
#include "support/gfx_test_graphics.h"

namespace {

// Inspects the queued commands instead of pixels: each test submits to a layer of the default list
// and examines the newest command there. The recording graphics object is declared before the
// textures, so it exists when they are created and is destroyed after TearDown has freed them.
class Sprites : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeTexture(t256);
    FreeTexture(t100x50);
  }
  // The command submitted last to the default list's layer.
  DrawCommand* Last(int layer) {
    // A layer's table entry heads a linked list with the newest command first. Arriving at a
    // header, or at null, means the layer is empty and gives null.
    DrawLink* l = DefaultDrawList.table[layer].next;
    return l && l->kind != kDrawKindHeader ? static_cast<DrawCommand*>(l) : nullptr;
  }
  testsupport::GfxRecordingGraphics g;
  TextureHandle t256 = CreateTexture(256, 256, gfx::Format::A8R8G8B8);
  TextureHandle t100x50 = CreateTexture(100, 50, gfx::Format::A8R8G8B8);
};

// The starting edge gets half a texel added and the far edge gets none: sx = 16 with sw = 8 on a
// 256 texture gives 16.5 / 256 and 24 / 256. Negative sizes follow the same rule, so sy = 64 with
// sh = -16 gives 64.5 / 256 and 48 / 256.
TEST_F(Sprites, SourceRectanglesMapWithHalfTexelTerms) {
  struct Case {
    int sx, sy, sw, sh;
    float uL, vT, uR, vB;
  };
  const Case kCases[] = {
      {0, 0, 32, 32, 0.5f / 256, 0.5f / 256, 32.0f / 256, 32.0f / 256},
      {32, 0, -32, 32, 32.5f / 256, 0.5f / 256, 0.0f, 32.0f / 256},  // mirrored
      {16, 64, 8, -16, 16.5f / 256, 64.5f / 256, 24.0f / 256, 48.0f / 256},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(SubmitSprite(nullptr, t256, 10, 20, 30, 40, c.sx, c.sy, c.sw, c.sh, 0x80FF0000, 0x00101010, 7), 1);
    DrawCommand* cmd = Last(7);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->texture, (*t256)->texture);
    // Corners are ordered top left, top right, bottom left, bottom right, here and in every other
    // quad.
    const float us[4] = {c.uL, c.uR, c.uL, c.uR}, vs[4] = {c.vT, c.vT, c.vB, c.vB};
    const float xs[4] = {10, 40, 10, 40}, ys[4] = {20, 20, 60, 60};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(cmd->vertices[i].u, us[i]) << i;
      EXPECT_FLOAT_EQ(cmd->vertices[i].v, vs[i]) << i;
      EXPECT_EQ(cmd->vertices[i].x, xs[i]);
      EXPECT_EQ(cmd->vertices[i].y, ys[i]);
      EXPECT_EQ(cmd->vertices[i].z, 0.0f);
      EXPECT_EQ(cmd->vertices[i].rhw, 1.0f);
      EXPECT_EQ(cmd->vertices[i].diffuse, 0x80FF0000u);
      EXPECT_EQ(cmd->vertices[i].specular, 0x00101010u);
    }
  }
}

TEST_F(Sprites, NoTextureMeansAPlainQuadOverTheWholeRange) {
  // A handle that wraps no texture has to behave like a null handle. Its size is 0 x 0, so the
  // source rectangle cannot be scaled by it; the rectangle (3, 3, 2, 2) is ignored and the
  // coordinates run to 1.
  TextureHandle empty = WrapTexture(nullptr, 0, 0);
  for (TextureHandle h : {static_cast<TextureHandle>(nullptr), empty}) {
    SubmitSprite(nullptr, h, 0, 0, 8, 8, 3, 3, 2, 2, 0xFFFFFFFF, 0, 1);
    DrawCommand* c = Last(1);
    EXPECT_EQ(c->texture, nullptr);
    EXPECT_EQ(c->vertices[3].u, 1.0f);
    EXPECT_EQ(c->vertices[3].v, 1.0f);
  }
  FreeTexture(empty);
}

TEST_F(Sprites, WholeTextureQuads) {
  // 100 x 50 is allocated 128 x 64.
  ASSERT_EQ(SubmitTextureAt(t100x50, 5, 6, 0xFF00FF00, 2), 1);
  DrawCommand* at = Last(2);
  // The quad takes the allocated size and not the requested 100 x 50, so one texel covers one
  // pixel over the full 0 to 1 range.
  EXPECT_EQ(at->vertices[3].x, 5.0f + 128.0f);
  EXPECT_EQ(at->vertices[3].y, 6.0f + 64.0f);
  EXPECT_FLOAT_EQ(at->vertices[3].u, 1.0f);
  EXPECT_FLOAT_EQ(at->vertices[3].v, 1.0f);
  EXPECT_EQ(at->vertices[0].u, 0.0f);
  ASSERT_EQ(SubmitTextureQuad(nullptr, t100x50, 0, 0, 640, 480, 0xFFFFFFFF, 3), 1);
  DrawCommand* q = Last(3);
  EXPECT_EQ(q->vertices[3].x, 640.0f);
  EXPECT_EQ(q->vertices[3].u, 1.0f);  // the whole 128 x 64 stretched, no half texels
  EXPECT_EQ(q->vertices[0].u, 0.0f);
  EXPECT_EQ(q->texture, (*t100x50)->texture);
  // Without a texture there is no size to use. The submission still succeeds, but all four corners
  // fall on the given point.
  ASSERT_EQ(SubmitTextureAt(nullptr, 9, 9, 0xFFFFFFFF, 4), 1);
  for (const ScreenVertex& v : Last(4)->vertices) {
    EXPECT_EQ(v.x, 9.0f);
    EXPECT_EQ(v.y, 9.0f);
  }
}

TEST_F(Sprites, ColoursPerCorner) {
  SubmitColourRect(nullptr, 1, 2, 3, 4, 0x11111111, 0x22222222, 0x33333333, 0x44444444, 5);
  DrawCommand* r = Last(5);
  EXPECT_EQ(r->texture, nullptr);
  const uint32_t expect[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r->vertices[i].diffuse, expect[i]);
    EXPECT_EQ(r->vertices[i].specular, 0u);
    EXPECT_EQ(r->vertices[i].u, 0.0f);
  }
  SubmitSpriteGradient(nullptr, t256, 0, 0, 4, 4, 0, 0, 4, 4, 1, 2, 3, 4, 6);
  // Corner i must receive colour i + 1, which pins the argument order to the corner order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Last(6)->vertices[i].diffuse, static_cast<uint32_t>(i + 1));
  // Value initialisation zeroes the corners and colours that are not set below, so only the chosen
  // fields can produce the expected values.
  QuadParams p{};
  p.texture = t256;
  p.corners[1] = {5, 0, 0};
  p.corners[3] = {5, 5, 0.5f};
  p.diffuse[2] = 7;
  p.specular[0] = 9;
  p.specular[3] = 99;  // only the first is used
  p.layer = 8;
  ASSERT_EQ(SubmitQuadParams(nullptr, &p), 1);
  DrawCommand* c = Last(8);
  EXPECT_EQ(c->vertices[3].z, 0.5f);
  EXPECT_EQ(c->vertices[2].diffuse, 7u);
  for (const ScreenVertex& v : c->vertices) EXPECT_EQ(v.specular, 9u);
}

TEST_F(Sprites, LinesAndPreparedQuads) {
  ASSERT_EQ(SubmitLine(1, 2, 3, 4, 0xFF0000FF, 0xFF00FF00, 9), 1);
  DrawCommand* l = Last(9);
  EXPECT_EQ(l->kind, kDrawKindLine);
  EXPECT_EQ(l->vertices[1].x, 3.0f);
  EXPECT_EQ(l->vertices[1].diffuse, 0xFF00FF00u);
  // Lines have a counter of their own, apart from quadCount, and use only the first two vertices.
  EXPECT_EQ(DefaultDrawList.lineCount, 1);

  DrawCommand prepared{};
  // Depth and rhw differ from the 0 and 1 of plain sprites, so a submission that rebuilt or
  // projected the vertices would show.
  for (int i = 0; i < 4; ++i) prepared.vertices[i] = ScreenVertex{float(i), 2, 0.25f, 0.5f, 3, 4, 0.1f, 0.2f};
  prepared.texture = (*t256)->texture;
  // The prepared command's own state is zero. The expected 2 can only come from the global at the
  // time of submission.
  CurrentBlendMode = 2;
  ASSERT_EQ(SubmitPreparedQuad(nullptr, &prepared, 10), 1);
  CurrentBlendMode = 1;
  DrawCommand* c = Last(10);
  EXPECT_EQ(c->vertices[3].x, 3.0f);
  EXPECT_EQ(c->vertices[3].rhw, 0.5f);
  EXPECT_EQ(c->texture, (*t256)->texture);
  EXPECT_EQ(c->state.blendMode, 2);
}

TEST_F(Sprites, SubmissionsCaptureTheCurrentState) {
  CurrentBlendMode = 6;
  CurrentTextureFilter = 2;
  CurrentEffectIndex = 4;
  SubmitSprite(nullptr, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 11);
  // The globals are put back before the command is examined, so the values found in it must have
  // been copied when it was submitted.
  CurrentBlendMode = CurrentTextureFilter = 1;
  CurrentEffectIndex = 0;
  DrawCommand* c = Last(11);
  EXPECT_EQ(c->state.blendMode, 6);
  EXPECT_EQ(c->state.textureFilter, 2);
  EXPECT_EQ(c->state.effectIndex, 4);
  EXPECT_EQ(c->state.reserved, 0);
  EXPECT_EQ(c->state.renderTarget, BackBufferSurface);
}

TEST_F(Sprites, RotatedSpritesTurnAboutThePivotAndRefuseDepthsBeyond500) {
  // Depth 501 is refused with 0 and nothing is queued; 500 is the last value tested as accepted.
  EXPECT_EQ(SubmitSpriteRotated(nullptr, t256, 100, 100, 501, 10, 20, 5, 10, 0, 0, 10, 20, 0, 0, 0, 0xFFFFFFFF, 0, 12), 0);
  EXPECT_EQ(Last(12), nullptr);
  ASSERT_EQ(SubmitSpriteRotated(nullptr, t256, 100, 100, 500, 10, 20, 5, 10, 0, 0, 10, 20, 0, 0, 0, 0xFFFFFFFF, 0, 12), 1);
  struct Case {
    float rx, ry, rz;
    float x[4], y[4];
  };
  // A 10 x 20 sprite with its pivot (5, 10) placed at (100, 100).
  const Case kCases[] = {
      {0, 0, 0, {95, 105, 95, 105}, {90, 90, 110, 110}},
      {0, 0, 90, {110, 110, 90, 90}, {95, 105, 95, 105}},
      {0, 180, 0, {105, 95, 105, 95}, {90, 90, 110, 110}},  // turned about y: mirrored
      {180, 0, 0, {95, 105, 95, 105}, {110, 110, 90, 90}},  // turned about x: flipped
  };
  for (const Case& c : kCases) {
    // The angles are in degrees. With a 90 degree turn about z, the top left corner is (-5, -10)
    // from the pivot, turns to (10, -5) and lands at (110, 95).
    SubmitSpriteRotated(nullptr, t256, 100, 100, 0, 10, 20, 5, 10, 0, 0, 10, 20, c.rx, c.ry, c.rz, 0xFFFFFFFF, 0x01, 13);
    DrawCommand* cmd = Last(13);
    for (int i = 0; i < 4; ++i) {
      // Sine and cosine of a half turn are not exact in float, so the positions are compared
      // within a tolerance.
      EXPECT_NEAR(cmd->vertices[i].x, c.x[i], 1e-3) << c.rx << c.ry << c.rz << " corner " << i;
      EXPECT_NEAR(cmd->vertices[i].y, c.y[i], 1e-3) << c.rx << c.ry << c.rz << " corner " << i;
      EXPECT_EQ(cmd->vertices[i].z, 0.0f);
      EXPECT_EQ(cmd->vertices[i].rhw, 1.0f);
      EXPECT_EQ(cmd->vertices[i].specular, 1u);
    }
  }
}

TEST_F(Sprites, TransformedSpritesAreProjected) {
  // Scale by 2, move to (50, 60), and a w of 2 for every point: the projection halves all.
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyScaling(&m, 2, 2, 1);
  MultiplyTranslation(&m, 50, 60, 0);
  Matrix4 w;
  MatrixIdentity(&w);
  w.m[3][3] = 2;
  // Points are row vectors, so the matrix written first is applied first: scale, move, then the w
  // of 2.
  MatrixMultiply(&m, m, w);
  ASSERT_EQ(SubmitSpriteTransformed(nullptr, t256, &m, 10, 10, 5, 5, 0, 0, 10, 10, 0xFFFFFFFF, 14), 1);
  DrawCommand* c = Last(14);
  // The corner is (-5, -5) from the pivot, becomes -10 after scaling and 40 after the move, and is
  // halved to 20.
  EXPECT_FLOAT_EQ(c->vertices[0].x, (50 - 10) / 2.0f);
  EXPECT_FLOAT_EQ(c->vertices[3].y, (60 + 10) / 2.0f);
  EXPECT_FLOAT_EQ(c->vertices[0].rhw, 0.5f);
  EXPECT_EQ(c->vertices[0].specular, 0u);
}

// On entry the rhw field holds w, and on return it holds 1 / w with the position divided. For w =
// -4, y goes from 4 to -1 and rhw becomes -0.25, so negative values are divided like any other. A
// w of 0 cannot be divided by and leaves the position as it was.
TEST(SpriteMath, ProjectionInPlaceReadsWFromTheRhwSlot) {
  DrawCommand c{};
  const float ws[4] = {0.0f, 1.0f, 2.0f, -4.0f};
  for (int i = 0; i < 4; ++i) c.vertices[i] = ScreenVertex{8, 4, 2, ws[i], 0, 0, 0, 0};
  ProjectQuadInPlace(&c);
  EXPECT_EQ(c.vertices[0].x, 8.0f);  // w 0: position kept, rhw 1
  EXPECT_EQ(c.vertices[0].rhw, 1.0f);
  EXPECT_EQ(c.vertices[1].x, 8.0f);
  EXPECT_EQ(c.vertices[1].rhw, 1.0f);
  EXPECT_EQ(c.vertices[2].x, 4.0f);
  EXPECT_EQ(c.vertices[2].z, 1.0f);
  EXPECT_EQ(c.vertices[2].rhw, 0.5f);
  EXPECT_EQ(c.vertices[3].y, -1.0f);
  EXPECT_EQ(c.vertices[3].rhw, -0.25f);

  // Here w arrives in a separate vector instead of the rhw field, and the same rule for 0 applies.
  Vec4 v[4] = {{2, 4, 6, 0}, {2, 4, 6, 2}, {1, 1, 1, 1}, {0, 0, 0, 4}};
  ProjectQuadVertices(v, &c);
  EXPECT_EQ(c.vertices[0].x, 2.0f);
  EXPECT_EQ(c.vertices[0].rhw, 1.0f);
  EXPECT_EQ(c.vertices[1].z, 3.0f);
  EXPECT_EQ(c.vertices[1].rhw, 0.5f);
}

TEST(SpriteMath, YawPitchRollTurnsRollFirstThenPitchThenYaw) {
  Matrix4 m;
  // The angles are radians, unlike those of SubmitSpriteRotated. Three different non-zero angles
  // make the result depend on the order of the turns.
  const float rx = 0.3f, ry = 0.5f, rz = 0.7f;
  MatrixRotationXYZ(&m, rx, ry, rz);
  // The point (1, 0, 0) turned about z by rz, then x by rx, then y by ry.
  float x = std::cos(rz), y = std::sin(rz), z = 0;
  float y2 = y * std::cos(rx) - z * std::sin(rx), z2 = y * std::sin(rx) + z * std::cos(rx);
  // The point starts on the x axis, so z is 0 until the turn about x lifts y into it; the turn
  // about y then mixes that z with x.
  float x3 = x * std::cos(ry) + z2 * std::sin(ry), z3 = -x * std::sin(ry) + z2 * std::cos(ry);
  Vec4 p = TransformPoint(m, 1, 0, 0);
  EXPECT_NEAR(p.x, x3, 1e-5);
  EXPECT_NEAR(p.y, y2, 1e-5);
  EXPECT_NEAR(p.z, z3, 1e-5);
  EXPECT_NEAR(p.w, 1.0f, 1e-6);
}

TEST(SpriteMath, ColourHelpers) {
  // Two equal colours come back unchanged here, where the channel product 0x80 x 0x80 / 255 would
  // be 0x40. The next line changes a single bit and does get the product.
  EXPECT_EQ(MultiplyColours(0x80808080, 0x80808080), 0x80808080u);
  EXPECT_EQ(MultiplyColours(0x80808080, 0x80808081), 0x40404040u);
  EXPECT_EQ(MultiplyColours(0xFFFFFFFF, 0x00FF8000), 0x00FF8000u);
  // Between the ends the alpha comes from the first colour and 127.5 is cut to 0x7F. At a weight
  // of 1 the whole second colour is returned, its alpha included.
  EXPECT_EQ(LerpColourRGB(0xFF000000, 0x00FFFFFF, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(LerpColourRGB(0x12345678, 0x9ABCDEF0, 0.0f), 0x12345678u);
  EXPECT_EQ(LerpColourRGB(0x12345678, 0x9ABCDEF0, 1.0f), 0x9ABCDEF0u);
  // The weight runs the other way from LerpColourRGB: 0 gives the second colour and 1 the first.
  // At 0.25 alpha is 63.75, cut to 0x3F, and the other channels are 191.25, cut to 0xBF.
  EXPECT_EQ(LerpColourARGB(0xFF000000, 0x00FFFFFF, 0.0f), 0x00FFFFFFu);
  EXPECT_EQ(LerpColourARGB(0xFF000000, 0x00FFFFFF, 1.0f), 0xFF000000u);
  EXPECT_EQ(LerpColourARGB(0xFF000000, 0x00FFFFFF, 0.25f), 0x3FBFBFBFu);
}

TEST(SpriteMath, ViewMatricesResetToIdentity) {
  // The matrices are globals. One off-diagonal and one diagonal element are spoiled first, so a
  // reset that does nothing would fail.
  SpriteViewMatrix.m[0][1] = 3;
  SpriteProjMatrix.m[3][3] = 0;
  ResetSpriteViewMatrix();
  ResetSpriteProjMatrix();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(SpriteViewMatrix.m[i][j], i == j ? 1.0f : 0.0f);
      EXPECT_EQ(SpriteProjMatrix.m[i][j], i == j ? 1.0f : 0.0f);
    }
  }
}

}  // namespace

namespace {

// A corner through a matrix and divided by its w, one scalar operation at a time.
ScreenVertex ScalarCorner(const Matrix4& m, const float p[3]) {
  float v[4];
  // The corner is a row vector with an implied w of 1, so row 3 of the matrix is added as the
  // translation.
  for (int j = 0; j < 4; ++j) v[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
  ScreenVertex s{v[0], v[1], v[2], 1.0f, 0, 0, 0, 0};
  // A w of 0 or 1 keeps the position and an rhw of 1. Each coordinate is divided directly, because
  // multiplying by a rounded reciprocal could change the last bit, and the results are compared
  // bit for bit.
  if (v[3] != 0.0f && v[3] != 1.0f) s = ScreenVertex{v[0] / v[3], v[1] / v[3], v[2] / v[3], 1.0f / v[3], 0, 0, 0, 0};
  return s;
}

// Bit patterns are compared because float equality would accept -0 for 0 and would reject a NaN
// even against the same NaN. The infinite corners produce NaN, since infinity times 0 is NaN.
void ExpectSameBits(const ScreenVertex& got, const ScreenVertex& want, const char* what, int corner) {
  const float g[4] = {got.x, got.y, got.z, got.rhw}, w[4] = {want.x, want.y, want.z, want.rhw};
  for (int k = 0; k < 4; ++k) {
    uint32_t a, b;
    std::memcpy(&a, &g[k], 4);
    std::memcpy(&b, &w[k], 4);
    EXPECT_EQ(a, b) << what << ", corner " << corner << ", coordinate " << k;
  }
}

}  // namespace

TEST_F(Sprites, QuadRunsTransformAsThePointTransformDoes) {
  const float inf = INFINITY;
  struct Case {
    const char* what;
    float corners[4][3];
    float angle, x, y;
  };
  const Case kCases[] = {
      {"a ring quad", {{0, -40, 5}, {12.3f, -38.1f, 5}, {0, -90, 0}, {27.8f, -85.6f, 0}}, 0.7f, 320, 240},
      {"no turn, no move", {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, 0.0f, 0, 0},
      {"negative zeros", {{-0.0f, -0.0f, -0.0f}, {0, -0.0f, 0}, {-0.0f, 3, -0.0f}, {2, 2, 0}}, -0.0f, 0, 0},
      {"a half turn from far away", {{1e6f, -3, 7}, {-1e6f, 3, -7}, {0.5f, 0.25f, 0}, {-2, 9, 1}}, 3.14159f, -8000, 1e-3f},
      {"an infinite corner", {{inf, 0, 0}, {1, 1, 0}, {0, 0, inf}, {1, 0, 0}}, 0.3f, 10, 20},
  };
  const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  const uint32_t colours[4] = {1, 2, 3, 4};
  for (const Case& c : kCases) {
    const CosSin t = CosSinOf(c.angle);
    // The matrix holds the same turn and move that SubmitTurned receives, so both routes must
    // agree with the scalar reference.
    Matrix4 m = RotationZMatrix(t);
    m.m[3][0] = c.x;
    m.m[3][1] = c.y;
    const TransformedQuadRun run(nullptr, c.corners, nullptr, us, vs, colours, 30);
    ClearDrawList(nullptr);
    run.SubmitTurned(1, c.x, c.y, [&](int) { return t; });
    // The command is copied by value, since the list that owns it is cleared before the second
    // submission.
    const DrawCommand turned = *Last(30);
    ClearDrawList(nullptr);
    ASSERT_EQ(run.Submit(m), 1);
    const DrawCommand whole = *Last(30);
    for (int i = 0; i < 4; ++i) {
      const ScreenVertex want = ScalarCorner(m, c.corners[i]);
      ExpectSameBits(turned.vertices[i], want, c.what, i);
      ExpectSameBits(whole.vertices[i], want, c.what, i);
      EXPECT_EQ(turned.vertices[i].diffuse, colours[i]);
      EXPECT_EQ(turned.vertices[i].u, us[i]);
    }
  }
  // A matrix with a w of its own: every point is divided.
  Matrix4 projective;
  MatrixIdentity(&projective);
  // This makes w equal to z / 2 + 1, so the corners get 2, 4, 0 and 1. The first two are divided;
  // the last two take the cases that keep the position.
  projective.m[2][3] = 0.5f;
  const float corners[4][3] = {{1, 2, 2}, {3, 4, 6}, {5, 6, -2}, {7, 8, 0}};
  const TransformedQuadRun run(nullptr, corners, nullptr, us, vs, colours, 30);
  ClearDrawList(nullptr);
  ASSERT_EQ(run.Submit(projective), 1);
  for (int i = 0; i < 4; ++i) ExpectSameBits(Last(30)->vertices[i], ScalarCorner(projective, corners[i]), "projective", i);
}

TEST_F(Sprites, QuadRunsLinkInOrderPastTheEndOfThePool) {
  // More quads than pooled blocks: the pool grows and the latest is still first in its layer.
  ResetCommandPool(nullptr);
  // With a pool of three blocks, the seven quads below force it to grow in the middle of a run.
  GrowCommandPool(nullptr, 3);
  ClearDrawList(nullptr);
  const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const float us[4] = {}, vs[4] = {};
  const uint32_t colours[4] = {};
  gfx::Texture* t = (*t256)->texture;
  // Each queued command holds one reference to its texture, so seven quads add seven and clearing
  // the list gives them back.
  const uint32_t refs = t->refCount();
  const TransformedQuadRun run(nullptr, corners, t, us, vs, colours, 31);
  run.SubmitTurned(5, 0, 0, [](int) { return CosSin{1.0f, 0.0f}; });
  // The callback fills the four matrix rows for quad k. Row 3 moves it by 100 + k in x, and as
  // corner 0 is the origin, its x identifies the quad.
  run.SubmitMany(2, [](int k, TransformedQuadRun::Lanes r[4]) {
    r[0] = TransformedQuadRun::Lanes{1, 0, 0, 0};
    r[1] = TransformedQuadRun::Lanes{0, 1, 0, 0};
    r[2] = TransformedQuadRun::Lanes{0, 0, 1, 0};
    r[3] = TransformedQuadRun::Lanes{static_cast<float>(100 + k), 0, 0, 1};
  });
  EXPECT_EQ(DefaultDrawList.quadCount, 7);
  EXPECT_EQ(t->refCount(), refs + 7);
  // Newest first: the two moved quads (101, then 100), then the five turned ones.
  std::vector<float> xs;
  for (DrawLink* l = DefaultDrawList.table[31].next; l && l->kind != kDrawKindHeader; l = l->next)
    xs.push_back(static_cast<DrawCommand*>(l)->vertices[0].x);
  EXPECT_EQ(xs, (std::vector<float>{101, 100, 0, 0, 0, 0, 0}));
  ClearDrawList(nullptr);
  EXPECT_EQ(t->refCount(), refs);
}
