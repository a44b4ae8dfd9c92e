// The sprite quad pipeline without drawing: angle tables, matrices, quad corners
// and texture coordinates, the batch's vertices and indices, presets and the
// scene bracket without a device.
#include "editor/SpriteQuads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace editor;

class Quads : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildAngleTables(&Graphics().angles);
    Graphics().defaultBlend = 1;
    Graphics().defaultFilter = 1;
    ResetQuadBatch();
  }
  void TearDown() override { ResetQuadBatch(); }
};

TEST_F(Quads, AngleTablesTakePiAsThreePointOneFourOneFive) {
  const AngleTables& t = Graphics().angles;
  EXPECT_EQ(t.sine[180], 0.0f);
  EXPECT_EQ(t.cosine[90], 0.0f);
  EXPECT_NE(t.cosine[270], 0.0f);
  EXPECT_NEAR(t.cosine[270], -0.000139f, 0.000005f);
  EXPECT_NEAR(t.sine[90], 1.0f, 1e-6f);
  EXPECT_EQ(t.sine[0], 0.0f);
  EXPECT_NEAR(t.tangent[45], std::tan(45 * 0.017452778), 1e-5);
  float m[16];
  MakeRotationMatrix(m, 0, 0, 0, 0, 0, 90);
  EXPECT_NE(m[0], 0.0f);
  EXPECT_NEAR(m[0], 4.6e-5f, 0.2e-5f);
}

TEST_F(Quads, MatrixProductsRunInTheStatedOrder) {
  float s[16], t[16], out[16];
  GetIdentityMatrix(s);
  ScaleMatrix(s, 2, 3, 4);
  GetIdentityMatrix(t);
  TranslateMatrix(t, 10, 20, 30);
  // out = t x s: a row vector is translated, then scaled.
  MultiplyMatrix(out, s, t);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[5], 3.0f);
  EXPECT_EQ(out[10], 4.0f);
  EXPECT_EQ(out[12], 20.0f);
  EXPECT_EQ(out[13], 60.0f);
  EXPECT_EQ(out[14], 120.0f);
  // The output may be an input.
  MultiplyMatrix(t, t, s);
  EXPECT_EQ(t[12], 10.0f);
  EXPECT_EQ(t[0], 2.0f);
  // ScaleMatrix keeps the fourth row.
  ScaleMatrix(t, 0.5f, 1, 1);
  EXPECT_EQ(t[0], 1.0f);
  EXPECT_EQ(t[12], 10.0f);
}

TEST_F(Quads, RotationsComposeZThenXThenY) {
  float m[16];
  // Rz(90) x Rx(0) x Ry(0): (1, 0, 0) goes to (0, 1, 0); translation in the fourth row.
  MakeRotationMatrixInt(m, 5, 6, 7, 0, 0, 90);
  EXPECT_EQ(m[0], 0.0f);
  EXPECT_NEAR(m[1], 1.0f, 1e-6f);
  EXPECT_EQ(m[3], 0.0f);
  EXPECT_EQ(m[12], 5.0f);
  EXPECT_EQ(m[15], 1.0f);
  // Negative angles wrap: -90 is 270.
  float a[16], b[16];
  MakeRotationMatrixInt(a, 0, 0, 0, -90, 0, 0);
  MakeRotationMatrixInt(b, 0, 0, 0, 270, 0, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]);
  MakeRotationMatrixInt(a, 0, 0, 0, 0, 720 + 30, 0);
  MakeRotationMatrixInt(b, 0, 0, 0, 0, 30, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a[i], b[i]);
  // Z then X then Y, against the other order.
  float zxy[16], yxz[16];
  MakeRotationMatrix(zxy, 0, 0, 0, 30, 40, 50);
  MakeRotationMatrixYXZ(yxz, 0, 0, 0, 30, 40, 50);
  double c1 = std::cos(30 * 0.017452778), s1 = std::sin(30 * 0.017452778);
  double c2 = std::cos(40 * 0.017452778), s2 = std::sin(40 * 0.017452778);
  double c3 = std::cos(50 * 0.017452778), s3 = std::sin(50 * 0.017452778);
  // Row 0 of Rz x Rx x Ry: (c3 c2 - s3 s1 s2, s3 c1, c3 s2 + s3 s1 c2).
  EXPECT_NEAR(zxy[0], c3 * c2 - s3 * s1 * s2, 1e-5);
  EXPECT_NEAR(zxy[1], s3 * c1, 1e-5);
  EXPECT_NEAR(zxy[2], c3 * s2 + s3 * s1 * c2, 1e-5);
  // Row 0 of Ry x Rx x Rz: (c2 c3 + s2 s1 s3, c2 s3 - s2 s1 c3, s2 c1).
  EXPECT_NEAR(yxz[0], c2 * c3 + s2 * s1 * s3, 1e-5);
  EXPECT_NEAR(yxz[1], c2 * s3 - s2 * s1 * c3, 1e-5);
  EXPECT_NEAR(yxz[2], s2 * c1, 1e-5);
}

TEST_F(Quads, TheBackgroundQuad) {
  SpriteQuad q;
  std::memset(&q, 0xAB, sizeof q);
  SetUpQuad(&q, 0, 0, 640, 480, 0, 0, 0, 0, 0xFF102030u);
  EXPECT_EQ(q.header[0], 0u);
  EXPECT_EQ(q.header[1], 80u);
  EXPECT_EQ(q.header[2], 3u);
  EXPECT_EQ(q.stateWord & 0xFF, 0x11u);
  EXPECT_EQ(q.slotWord, 0xFFFFFFFFu);
  const float pos[4][2] = {{0, 0}, {640, 0}, {0, 480}, {640, 480}};
  const float uv[4][2] = {{0.00195f, 0.0008f}, {0, 0.0008f}, {0.00195f, 0}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.position[k][0], pos[k][0]);
    EXPECT_EQ(q.position[k][1], pos[k][1]);
    EXPECT_EQ(q.position[k][2], 0.0f);
    EXPECT_FLOAT_EQ(q.texCoords[k][0], uv[k][0]) << k;
    EXPECT_FLOAT_EQ(q.texCoords[k][2], uv[k][1]) << k;
    EXPECT_EQ(q.diffuse[k], 0xFF102030u);
    EXPECT_EQ(q.specular[k], 0u);
  }
}

TEST_F(Quads, TexelSizesAreSignedSixteenBitValues) {
  SpriteQuad q{};
  // A mirrored texel rectangle (width negated) and a value past 16 bits.
  SetUpQuad(&q, 0, 0, 10, 10, 0x10000 + 64, 32, -16, 0x10000 + 8, 0);
  EXPECT_FLOAT_EQ(q.texCoords[0][0], 64 / 256.0f + 0.00195f);
  EXPECT_FLOAT_EQ(q.texCoords[1][0], 48 / 256.0f);
  EXPECT_FLOAT_EQ(q.texCoords[2][2], 40 / 256.0f);
  SetUpSpriteQuad(&q, 12, 320, 240, 0, 10, 10, 1, 1, 0, 0, 0, 0, 0x1FF, 0x100, 0xFFFF, 4, 0, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(q.texCoords[0][0], 255 / 256.0f + 0.00195f);  // u, v: the low 8 bits
  EXPECT_FLOAT_EQ(q.texCoords[0][2], 0.0008f);
  EXPECT_FLOAT_EQ(q.texCoords[1][0], 254 / 256.0f);             // texel width -1
}

TEST_F(Quads, SpriteCornersForEveryFlipMode) {
  struct Case {
    int flip;
    float corners[4][2];
  } cases[] = {
      {0, {{320, 240}, {420, 240}, {320, 290}, {420, 290}}},
      {1, {{320, 240}, {220, 240}, {320, 290}, {220, 290}}},
      {2, {{320, 240}, {420, 240}, {320, 190}, {420, 190}}},
      {3, {{320, 240}, {220, 240}, {320, 190}, {220, 190}}},
      {4, {{320, 240}, {320, 340}, {270, 240}, {270, 340}}},
      {5, {{320, 240}, {320, 140}, {370, 240}, {370, 140}}},
      {6, {{320, 240}, {420, 240}, {320, 290}, {420, 290}}},
      {-1, {{320, 240}, {420, 240}, {320, 290}, {420, 290}}},
  };
  for (const Case& c : cases) {
    SpriteQuad q{};
    SetUpSpriteQuad(&q, 12, 320, 240, 0, 100, 50, 1, 1, 0, 0, 0, 0, 0, 0, 100, 50, 0, 0, 0, 0xFFFFFFFFu, 0x00FF0000u,
                    c.flip);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(q.position[k][0], c.corners[k][0], 0.05f) << "flip " << c.flip << " corner " << k;
      EXPECT_NEAR(q.position[k][1], c.corners[k][1], 0.05f) << "flip " << c.flip << " corner " << k;
      EXPECT_FLOAT_EQ(q.position[k][2], 500.0f);
    }
  }
  // Turned 270 degrees the cosine is not forced to 0: (100, 0) lands a little left.
  SpriteQuad q{};
  SetUpSpriteQuad(&q, 12, 420, 240, 0, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 5);
  EXPECT_LT(q.position[0][0], 320.0f);
  EXPECT_NEAR(q.position[0][0], 320.0f - 0.0139f, 0.001f);
  EXPECT_NEAR(q.position[0][1], 140.0f, 0.001f);
  // Turned 90 degrees it is: exactly (0, 100) from the centre.
  SetUpSpriteQuad(&q, 12, 420, 240, 0, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 4);
  EXPECT_EQ(q.position[0][0], 320.0f);
  EXPECT_EQ(q.position[0][1], 340.0f);
}

TEST_F(Quads, PivotZoomOffsetAndRotation) {
  SpriteQuad q{};
  // Zoom 2 about the pivot (10, 5), moved by the offset (3, -4).
  SetUpSpriteQuad(&q, 12, 100, 100, 0, 20, 10, 2, 2, 10, 5, 3, -4, 0, 0, 20, 10, 0, 0, 0, 0, 0, 0);
  const float want[4][2] = {{83, 86}, {123, 86}, {83, 106}, {123, 106}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(q.position[k][0], want[k][0]) << k;
    EXPECT_FLOAT_EQ(q.position[k][1], want[k][1]) << k;
  }
  // Rotation about the pivot: angle 90 turns the corner (10, 0) from the pivot to about (0, 10).
  SetUpSpriteQuad(&q, 12, 200, 200, 0, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 90, 0, 0, 0);
  EXPECT_NEAR(q.position[1][0], 200.0f, 0.01f);
  EXPECT_NEAR(q.position[1][1], 210.0f, 0.01f);
  // A depth of z + 500 and the current matrix is the placement.
  SetUpSpriteQuad(&q, 12, 320, 240, 20, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(q.position[0][2], 520.0f);
  EXPECT_FLOAT_EQ(Pipeline().current[14], 520.0f);
  EXPECT_FLOAT_EQ(Pipeline().screenCentre[2], 500.0f);
}

TEST_F(Quads, OnlyAQuadInFrontTakesItsColoursAndSlot) {
  SpriteQuad q;
  std::memset(&q, 0, sizeof q);
  for (int k = 0; k < 4; ++k) q.diffuse[k] = 0x11111111u;
  SetUpSpriteQuad(&q, 0x10000 + 17, 320, 240, -600, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0xFF00FF00u,
                  0x00000010u, 0);
  EXPECT_EQ(q.slotWord, 0xFFFFFFFFu);
  EXPECT_EQ(q.diffuse[0], 0x11111111u);
  SetUpSpriteQuad(&q, 0x10000 + 17, 320, 240, 0, 10, 10, 1, 1, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0xFF00FF00u,
                  0x00000010u, 0);
  EXPECT_EQ(q.slotWord, 0xFFFF0011u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.diffuse[k], 0xFF00FF00u);
    EXPECT_EQ(q.specular[k], 0x10u);
  }
}

TEST_F(Quads, TheBatchWritesVerticesAndIndicesFromItsCounts) {
  SpriteQuad q{};
  SetUpQuad(&q, 0, 0, 8, 8, 0, 0, 8, 8, 0xFFFFFFFFu);
  AddQuad(&q);
  AddQuad(&q);
  QuadBatch& b = Pipeline().batch;
  ASSERT_EQ(b.vertexCount, 8);
  ASSERT_EQ(b.indexCount, 12);
  AddQuad(&q);
  const uint16_t want[6] = {8, 9, 10, 11, 10, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.indices[12 + i], want[i]);
  EXPECT_EQ(b.vertexCount, 12);
  EXPECT_EQ(b.indexCount, 18);
  const edgfx::TransformedVertex& v = b.vertices[9];
  EXPECT_EQ(v.x, 8.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v.tu1, q.texCoords[1][0]);
  EXPECT_EQ(v.tv1, q.texCoords[1][2]);
}

TEST_F(Quads, RhwFromTheTruncatedDepth) {
  struct Case {
    float z, rhw;
  } cases[] = {{0.0f, 100.0f}, {500.0f, 0.002f}, {520.7f, 1.0f / 520.0f}, {2.9f, 0.5f},
               {0.5f, 100.0f}, {-0.5f, 100.0f},  {-4.0f, -0.25f}};
  for (const Case& c : cases) {
    ResetQuadBatch();
    SpriteQuad q{};
    SetUpQuad(&q, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    for (auto& p : q.position) p[2] = c.z;
    AddQuad(&q);
    EXPECT_FLOAT_EQ(Pipeline().batch.vertices[0].rhw, c.rhw) << c.z;
    EXPECT_TRUE(std::isfinite(Pipeline().batch.vertices[0].rhw));
  }
}

TEST_F(Quads, AFullBatchNeverWritesPastItsArrays) {
  // Without a device nothing can be drawn: the quad past 5,000 is dropped.
  ASSERT_EQ(Graphics().device, nullptr);
  SpriteQuad q{};
  SetUpQuad(&q, 0, 0, 1, 1, 0, 0, 1, 1, 0);
  for (int i = 0; i < kMaxBatchQuads; ++i) AddQuad(&q);
  EXPECT_EQ(Pipeline().batch.vertexCount, 20000);
  EXPECT_EQ(Pipeline().batch.indexCount, 30000);
  AddQuad(&q);
  EXPECT_EQ(Pipeline().batch.vertexCount, 20000);
  EXPECT_EQ(Pipeline().batch.indexCount, 30000);
}

TEST_F(Quads, NodeListsLinkInArrayOrder) {
  uintptr_t nodes[9];
  EXPECT_EQ(InitNodeList(nodes, 3), nodes);
  EXPECT_EQ(nodes[0], reinterpret_cast<uintptr_t>(&nodes[3]));
  EXPECT_EQ(nodes[3], reinterpret_cast<uintptr_t>(&nodes[6]));
  EXPECT_EQ(nodes[6], static_cast<uintptr_t>(-1));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[3 * i + 1], 3u);
    EXPECT_EQ(nodes[3 * i + 2], 0u);
  }
}

TEST_F(Quads, WithoutADeviceScenesGiveZeroAndTheFlagComesBack) {
  EXPECT_EQ(BeginPreviewScene(), 0);
  EXPECT_EQ(Pipeline().sceneBusy.load(), 1);
  EXPECT_EQ(EndPreviewScene(), 0);
  EXPECT_EQ(Pipeline().sceneBusy.load(), 0);
  SetTextureSlot(12);
  SetEditorBlendMode(2);
  SetFilterMode(2);
  FlushQuads();
  EXPECT_EQ(BeginPreviewScene(), 0);
  EXPECT_EQ(EndPreviewScene(), 0);
}

}  // namespace
