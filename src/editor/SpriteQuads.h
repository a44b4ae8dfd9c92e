#pragma once
// Sprite quads of the preview: 4 x 4 matrices (row-major, row vectors: the
// translation sits in elements 12-14), the quad record placed with pivot, zoom,
// rotation, flip and offset around the 640 x 480 screen centre, the batch of
// pre-transformed vertices drawn as an indexed triangle list, the blend and filter
// presets, texture binding and the scene bracket whose busy flag keeps two threads
// from drawing at once.
#include <atomic>
#include <cstdint>

#include "editor/EditorGraphics.h"

namespace editor {

using Matrix = float[16];

// 41 words.
struct SpriteQuad {
  uint32_t header[3];    // 0, 80, 3
  float position[4][3];  // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  float texCoords[4][4]; // tu1, tu2, tv1, tv2 per vertex (tu1 and tv1 used)
  uint32_t diffuse[4];
  uint32_t specular[4];
  uint32_t slotWord;     // low 16 bits the texture slot (0xFFFF none), high 16 spare
  uint32_t stateWord;    // low byte: default blend x 16 + default filter
};
static_assert(sizeof(SpriteQuad) == 41 * 4);

constexpr int kMaxBatchQuads = 5000;
constexpr int kBatchVertices = 20000;
constexpr int kBatchIndices = 65536;

struct QuadBatch {
  edgfx::TransformedVertex vertices[kBatchVertices];
  uint16_t indices[kBatchIndices];
  uint16_t vertexCount;
  uint16_t indexCount;
};

// Process-wide pipeline state (touched inside a scene only).
struct QuadPipeline {
  QuadBatch batch;
  Matrix current;
  float screenCentre[3];
  std::atomic<int32_t> sceneBusy;
};
QuadPipeline& Pipeline();

// Sine, cosine and tangent of every whole degree (pi taken as 3.1415).
void BuildAngleTables(AngleTables* tables);
void ResetQuadBatch();

float* GetIdentityMatrix(float* m);
void SetCurrentMatrix(const float* m);
// out = b x a.
void MultiplyMatrix(float* out, const float* a, const float* b);
void MakeRotationMatrixInt(float* out, float tx, float ty, float tz, int32_t a1, int32_t a2, int32_t a3);
void MakeRotationMatrix(float* out, float tx, float ty, float tz, float a1, float a2, float a3);
void MakeRotationMatrixYXZ(float* out, float tx, float ty, float tz, float a1, float a2, float a3);
void TranslateMatrix(float* m, float dx, float dy, float dz);
void ScaleMatrix(float* m, float sx, float sy, float sz);
void TransformQuad(SpriteQuad* out, const SpriteQuad* in);
void SetScreenCentre(float x, float y, float depth);

void InitQuad(SpriteQuad* quad);
void SetUpQuad(SpriteQuad* quad, int32_t x, int32_t y, int32_t width, int32_t height, int32_t u,
               int32_t v, int32_t texelWidth, int32_t texelHeight, uint32_t colour);
void SetUpSpriteQuad(SpriteQuad* quad, int32_t slot, int32_t x, int32_t y, int32_t z, int32_t width,
                     int32_t height, float zoomX, float zoomY, int32_t pivotX, int32_t pivotY,
                     int32_t offsetX, int32_t offsetY, int32_t u, int32_t v, int32_t texelWidth,
                     int32_t texelHeight, float angleX, float angleY, float angleZ, uint32_t colour,
                     uint32_t specular, int32_t flipMode);
// Links n nodes of three words: next node's address (-1 in the last), n, 0.
uintptr_t* InitNodeList(uintptr_t* nodes, int32_t n);

int BeginPreviewScene();
int EndPreviewScene();
void SetTextureSlot(int32_t slot);
void SetEditorBlendMode(int32_t mode);
void SetFilterMode(int32_t mode);
// A full batch is drawn first.
void AddQuad(const SpriteQuad* quad);
void FlushQuads();

}  // namespace editor
