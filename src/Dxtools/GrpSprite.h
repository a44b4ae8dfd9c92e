#pragma once
// Sprite submission: rectangles, texture regions, colours and a layer turned into
// draw commands; the texture-coordinate rule, the rotated and transformed quads and
// the small matrix and colour helpers around them.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"

// A 4 x 4 matrix; vectors are rows multiplied from the left.
struct Matrix4 {
  float m[4][4];
};

struct Vec4 {
  float x, y, z, w;
};

// The cosine and sine of an angle.
struct CosSin {
  float cos, sin;
};

struct QuadCorner {
  float x, y, z;
};

// The argument block of SubmitQuadParams.
struct QuadParams {
  TextureHandle texture;
  QuadCorner corners[4];  // top-left, top-right, bottom-left, bottom-right
  int sourceX, sourceY, sourceWidth, sourceHeight;
  uint32_t diffuse[4];
  uint32_t specular[4];  // the first applies to all corners
  int layer;
};

extern Matrix4 SpriteViewMatrix;
extern Matrix4 SpriteProjMatrix;

// Every submitter: a null list is the DefaultDrawList; 1 when the command was linked,
// 0 when no command block could be had or the layer lies outside the list.
int SubmitSprite(DrawList* list, TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, uint32_t argb, uint32_t specular, int layer);
int SubmitSpriteGradient(DrawList* list, TextureHandle texture, int x, int y, int width, int height, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, uint32_t topLeft, uint32_t topRight,
                         uint32_t bottomLeft, uint32_t bottomRight, int layer);
int SubmitColourRect(DrawList* list, int x, int y, int width, int height, uint32_t topLeft, uint32_t topRight,
                     uint32_t bottomLeft, uint32_t bottomRight, int layer);
int SubmitTextureQuad(DrawList* list, TextureHandle texture, int x, int y, int width, int height, uint32_t argb,
                      int layer);
int SubmitTextureAt(TextureHandle texture, int x, int y, uint32_t argb, int layer);
// 0 (nothing submitted) when z > 500.
int SubmitSpriteRotated(DrawList* list, TextureHandle texture, int x, int y, int z, int width, int height,
                        float pivotX, float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                        float rotationX, float rotationY, float rotationZ, uint32_t argb, uint32_t specular,
                        int layer);
int SubmitSpriteTransformed(DrawList* list, TextureHandle texture, const Matrix4* matrix, int width, int height,
                            float pivotX, float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                            uint32_t argb, int layer);
int SubmitPreparedQuad(DrawList* list, const DrawCommand* prepared, int layer);
// Corners (top-left, top-right, bottom-left, bottom-right) divided by their w, with
// their texture coordinates and colours and no specular; in `state` when given (a
// capture of the current state taken for a run of quads), else the current state.
int SubmitProjectedQuad(DrawList* list, const Vec4 corners[4], gfx::Texture* texture, const float us[4],
                        const float vs[4], const uint32_t diffuse[4], int layer, const DrawState* state = nullptr);
int SubmitQuadParams(DrawList* list, const QuadParams* params);
int SubmitLine(int x0, int y0, int x1, int y1, uint32_t argb0, uint32_t argb1, int layer);

void SetQuadTexture(DrawCommand* command, TextureHandle texture, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight);
void SetQuadPositions(DrawCommand* command, const QuadCorner corners[4]);
// Each point divided by its w (a w of 0 counts as 1) into the command's vertices.
inline void ProjectVertices(const Vec4* v, int count, DrawCommand* command) {
  for (int i = 0; i < count; ++i) {
    ScreenVertex& s = command->vertices[i];
    // A division by 1 changes no value: points with w 0 or 1 are copied.
    if (v[i].w == 0.0f || v[i].w == 1.0f) {
      s.x = v[i].x;
      s.y = v[i].y;
      s.z = v[i].z;
      s.rhw = 1.0f;
      continue;
    }
    const float w = v[i].w;
    s.x = v[i].x / w;
    s.y = v[i].y / w;
    s.z = v[i].z / w;
    s.rhw = 1.0f / w;
  }
}
inline void ProjectQuadVertices(const Vec4 vectors[4], DrawCommand* command) { ProjectVertices(vectors, 4, command); }
void ProjectTriangleVertices(const Vec4 vectors[3], DrawCommand* command);
void ProjectQuadInPlace(DrawCommand* command);

void MatrixIdentity(Matrix4* out);
inline void MatrixMultiply(Matrix4* out, const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    const float a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2], a3 = a.m[i][3];
    for (int j = 0; j < 4; ++j) r.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
  }
  *out = r;
}
// The yaw-pitch-roll rotation: yaw ry about Y, pitch rx about X, roll rz about Z (radians).
void MatrixRotationXYZ(Matrix4* out, float rx, float ry, float rz);
// The same from the angles' cosines and sines.
void MatrixRotationCosSin(Matrix4* out, CosSin x, CosSin y, CosSin z);
CosSin CosSinOf(float radians);
// Rotation about one axis (radians); a positive angle about Z turns +x towards +y.
void MatrixRotationX(Matrix4* out, float radians);
void MatrixRotationY(Matrix4* out, float radians);
void MatrixRotationZ(Matrix4* out, float radians);
void MatrixRotationZ(Matrix4* out, CosSin turn);
// matrix := matrix x the scaling, translation or rotation: with row vectors the new
// step applies after those already in the matrix.
void MultiplyScaling(Matrix4* matrix, float x, float y, float z);
void MultiplyTranslation(Matrix4* matrix, float x, float y, float z);
void MultiplyRotationX(Matrix4* matrix, float radians);
void MultiplyRotationY(Matrix4* matrix, float radians);
void MultiplyRotationZ(Matrix4* matrix, float radians);
inline Vec4 TransformPoint(const Matrix4& m, float x, float y, float z) {
  return Vec4{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
              x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
              x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
              x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}
// Left-handed perspective (vertical field of view in radians) and look-at, row vectors.
void MatrixPerspectiveFovLH(Matrix4* out, float fovY, float aspect, float nearZ, float farZ);
void MatrixLookAtLH(Matrix4* out, const float eye[3], const float at[3], const float up[3]);
void ResetSpriteViewMatrix();
void ResetSpriteProjMatrix();

uint32_t MultiplyColours(uint32_t a, uint32_t b);
uint32_t LerpColourRGB(uint32_t a, uint32_t b, float t);
uint32_t LerpColourARGB(uint32_t a, uint32_t b, float t);
