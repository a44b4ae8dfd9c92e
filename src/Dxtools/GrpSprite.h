#pragma once
// Sprite submission: rectangles, texture regions, colours and a layer turned into
// draw commands; the texture-coordinate rule, the rotated and transformed quads and
// the small matrix and colour helpers around them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"

// A 4 x 4 matrix; vectors are rows multiplied from the left.
struct Matrix4 {
  float m[4][4];
};

struct Vec4 {
  float x, y, z, w;
};

namespace grpdetail {
// Four floats worked on at once; each lane rounds as the scalar operation does.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t Mask __attribute__((vector_size(16)));  // a lane comparison: all bits set where true
inline Lanes Splat(float v) { return Lanes{v, v, v, v}; }
inline Lanes RowOf(const Matrix4& m, int i) {
  Lanes r;
  std::memcpy(&r, m.m[i], sizeof r);
  return r;
}
}  // namespace grpdetail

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

inline Matrix4 IdentityMatrix() { return Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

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
  using grpdetail::Splat;
  const grpdetail::Lanes b0 = grpdetail::RowOf(b, 0), b1 = grpdetail::RowOf(b, 1), b2 = grpdetail::RowOf(b, 2),
                         b3 = grpdetail::RowOf(b, 3);
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    // r[i][j] = a[i][0] b[0][j] + a[i][1] b[1][j] + a[i][2] b[2][j] + a[i][3] b[3][j], summed in that order.
    const grpdetail::Lanes row =
        Splat(a.m[i][0]) * b0 + Splat(a.m[i][1]) * b1 + Splat(a.m[i][2]) * b2 + Splat(a.m[i][3]) * b3;
    std::memcpy(r.m[i], &row, sizeof row);
  }
  *out = r;
}
// Rotations about one axis from the angle's cosine and sine.
inline Matrix4 RotationXMatrix(CosSin t) {
  return Matrix4{{{1, 0, 0, 0}, {0, t.cos, t.sin, 0}, {0, -t.sin, t.cos, 0}, {0, 0, 0, 1}}};
}
inline Matrix4 RotationYMatrix(CosSin t) {
  return Matrix4{{{t.cos, 0, -t.sin, 0}, {0, 1, 0, 0}, {t.sin, 0, t.cos, 0}, {0, 0, 0, 1}}};
}
inline Matrix4 RotationZMatrix(CosSin t) {
  return Matrix4{{{t.cos, t.sin, 0, 0}, {-t.sin, t.cos, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}
// The yaw-pitch-roll rotation: yaw ry about Y, pitch rx about X, roll rz about Z (radians).
void MatrixRotationXYZ(Matrix4* out, float rx, float ry, float rz);
// The same from the angles' cosines and sines.
inline void MatrixRotationCosSin(Matrix4* out, CosSin x, CosSin y, CosSin z) {
  Matrix4 m;
  MatrixMultiply(&m, RotationZMatrix(z), RotationXMatrix(x));
  MatrixMultiply(out, m, RotationYMatrix(y));
}
// The sine of a zero is that zero and its cosine 1, exactly: no call needed.
inline CosSin CosSinOf(float radians) {
  if (radians == 0.0f) return CosSin{1.0f, radians};
  return CosSin{std::cos(radians), std::sin(radians)};
}
// Rotation about one axis (radians); a positive angle about Z turns +x towards +y.
void MatrixRotationX(Matrix4* out, float radians);
void MatrixRotationY(Matrix4* out, float radians);
void MatrixRotationZ(Matrix4* out, float radians);
inline void MatrixRotationZ(Matrix4* out, CosSin turn) { *out = RotationZMatrix(turn); }
// matrix := matrix x the scaling, translation or rotation: with row vectors the new
// step applies after those already in the matrix.
inline void MultiplyScaling(Matrix4* matrix, float x, float y, float z) {
  const Matrix4 s = {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
  MatrixMultiply(matrix, *matrix, s);
}
inline void MultiplyTranslation(Matrix4* matrix, float x, float y, float z) {
  const Matrix4 t = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
  MatrixMultiply(matrix, *matrix, t);
}
inline void MultiplyRotationX(Matrix4* matrix, float radians) {
  MatrixMultiply(matrix, *matrix, RotationXMatrix(CosSinOf(radians)));
}
inline void MultiplyRotationY(Matrix4* matrix, float radians) {
  MatrixMultiply(matrix, *matrix, RotationYMatrix(CosSinOf(radians)));
}
inline void MultiplyRotationZ(Matrix4* matrix, float radians) {
  MatrixMultiply(matrix, *matrix, RotationZMatrix(CosSinOf(radians)));
}

inline Vec4 TransformPoint(const Matrix4& m, float x, float y, float z) {
  using grpdetail::RowOf;
  using grpdetail::Splat;
  // Each coordinate x m[0][j] + y m[1][j] + z m[2][j] + m[3][j], summed in that order.
  const grpdetail::Lanes v = Splat(x) * RowOf(m, 0) + Splat(y) * RowOf(m, 1) + Splat(z) * RowOf(m, 2) + RowOf(m, 3);
  Vec4 r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
// A quad command's kind and draw state: `state` when given, else the current one.
inline void StartQuadCommand(DrawCommand* c, const DrawState* state) {
  c->kind = kDrawKindQuad;
  if (state) {
    c->state = *state;
  } else {
    CaptureDrawState(&c->state);
  }
}

// Quads of one shape (corners top-left, top-right, bottom-left, bottom-right), texture,
// texture coordinates and colours (no specular), each through its own matrix and
// divided by its w, as TransformPoint and ProjectQuadVertices do, into a pooled
// command of `list` (null: the DefaultDrawList) at `layer`. In `state` when given (a
// capture of the current state taken for the run), else the state current at each quad.
class TransformedQuadRun {
 public:
  using Lanes = grpdetail::Lanes;

  TransformedQuadRun(DrawList* list, const float corners[4][3], gfx::Texture* texture, const float us[4],
                     const float vs[4], const uint32_t diffuse[4], int layer, const DrawState* state = nullptr)
      : list_(list ? list : &DefaultDrawList), texture_(texture), layer_(layer), state_(state) {
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 3; ++k) point_[i][k] = corners[i][k];
      attributes_[i] = {diffuse[i], 0u, us[i], vs[i]};
    }
  }

  // Rows of the matrix; 1 when the quad was linked.
  int Submit(Lanes r0, Lanes r1, Lanes r2, Lanes r3) const {
    DrawCommand* c = AllocQuadCommand(list_);
    if (!c) return 0;
    c->next = nullptr;
    Header(c);
    Transform(c, r0, r1, r2, r3);
    return LinkDrawCommand(c, list_->table, layer_);
  }
  int Submit(const Matrix4& m) const {
    return Submit(grpdetail::RowOf(m, 0), grpdetail::RowOf(m, 1), grpdetail::RowOf(m, 2), grpdetail::RowOf(m, 3));
  }

  // `count` quads, the k-th through the rows `rows(k, r)` puts in r[0..3]: the same as
  // Submit for each in turn.
  template <class Rows>
  void SubmitMany(int count, Rows rows) const {
    SubmitEach(count, [&](int k, DrawCommand* c) {
      Lanes r[4];
      rows(k, r);
      Transform(c, r[0], r[1], r[2], r[3]);
    });
  }

  // `count` quads turned about z by `turn(k)` (a CosSin) and moved by (x, y): the rows
  // (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), (x, y, 0, 1), the same as SubmitMany with
  // them. Only x and y of a corner depend on the turn (worked out two corners at a
  // time); its z and w are the run's.
  template <class Turn>
  void SubmitTurned(int count, float x, float y, Turn turn) const {
    const Lanes zRow = {0.0f, 0.0f, 1.0f, 0.0f}, move = {x, y, 0.0f, 1.0f};
    const Lanes unturnedX = {1.0f, 0.0f, 0.0f, 0.0f}, unturnedY = {0.0f, 1.0f, 0.0f, 0.0f};
    Lanes zw[4];  // lanes 2 and 3 of each transformed corner
    bool unit = true;
    for (int i = 0; i < 4; ++i) {
      zw[i] = Transformed(i, unturnedX, unturnedY, zRow, move);
      unit = unit && zw[i][3] == 1.0f;
    }
    if (!unit) {  // points to divide by their w
      SubmitMany(count, [&](int k, Lanes r[4]) {
        const CosSin t = turn(k);
        r[0] = Lanes{t.cos, t.sin, 0.0f, 0.0f};
        r[1] = Lanes{-t.sin, t.cos, 0.0f, 0.0f};
        r[2] = zRow;
        r[3] = move;
      });
      return;
    }
    // Corners (0, 1) and (2, 3) side by side as (x, y, x', y'): TransformPoint's sums of
    // those lanes, z times the row's zero included.
    Lanes px[2], py[2], pz[2];
    for (int p = 0; p < 2; ++p) {
      const float* a = point_[2 * p];
      const float* b = point_[2 * p + 1];
      px[p] = Lanes{a[0], a[0], b[0], b[0]};
      py[p] = Lanes{a[1], a[1], b[1], b[1]};
      pz[p] = Lanes{a[2], a[2], b[2], b[2]} * grpdetail::Splat(0.0f);
    }
    const Lanes xy = {x, y, x, y};
    SubmitEach(count, [&](int k, DrawCommand* c) {
      const CosSin t = turn(k);
      const Lanes cs = {t.cos, t.sin, t.cos, t.sin}, sc = {-t.sin, t.cos, -t.sin, t.cos};
      const Lanes pair[2] = {px[0] * cs + py[0] * sc + pz[0] + xy, px[1] * cs + py[1] * sc + pz[1] + xy};
      for (int i = 0; i < 4; ++i) {
        const Lanes& q = pair[i / 2];
        const Lanes v = i % 2 == 0 ? __builtin_shufflevector(q, zw[i], 0, 1, 6, 7)
                                   : __builtin_shufflevector(q, zw[i], 2, 3, 6, 7);
        Store(c, i, v);
      }
    });
  }

 private:
  struct Attributes {
    uint32_t diffuse, specular;
    float u, v;
  };

  // Everything of the command but its link and vertex positions.
  void Header(DrawCommand* c) const {
    StartQuadCommand(c, state_);
    c->texture = texture_;
  }

  void Store(DrawCommand* c, int i, Lanes position) const {
    ScreenVertex& s = c->vertices[i];
    std::memcpy(&s.x, &position, sizeof position);
    std::memcpy(&s.diffuse, &attributes_[i], sizeof attributes_[i]);
  }

  // Corner i through the rows: TransformPoint's sums.
  Lanes Transformed(int i, Lanes r0, Lanes r1, Lanes r2, Lanes r3) const {
    using grpdetail::Splat;
    return Splat(point_[i][0]) * r0 + Splat(point_[i][1]) * r1 + Splat(point_[i][2]) * r2 + r3;
  }

  // The corners through the rows, divided by their w.
  void Transform(DrawCommand* c, Lanes r0, Lanes r1, Lanes r2, Lanes r3) const {
    Lanes v[4];
    for (int i = 0; i < 4; ++i) v[i] = Transformed(i, r0, r1, r2, r3);
    // Points with w 1 (the usual case) are already projected.
    const Lanes w = {v[0][3], v[1][3], v[2][3], v[3][3]};
    const grpdetail::Mask unit = w == grpdetail::Splat(1.0f);
    uint64_t halves[2];
    std::memcpy(halves, &unit, sizeof halves);
    if ((halves[0] & halves[1]) != ~uint64_t{0}) {
      for (int i = 0; i < 4; ++i) {
        const float wi = v[i][3];
        v[i][3] = 1.0f;
        if (wi != 0.0f && wi != 1.0f) v[i] = v[i] / grpdetail::Splat(wi);  // x / w, y / w, z / w, 1 / w
      }
    }
    for (int i = 0; i < 4; ++i) Store(c, i, v[i]);
  }

  // Takes `count` blocks (the pooled ones in one go, then one at a time as the pool
  // grows), has `fill(k, c)` write the k-th one's vertices and links each in turn.
  template <class FillFn>
  void SubmitEach(int count, FillFn fill) const {
    DrawBucket* table = list_->table;
    DynArray* pool = list_->pool;
    int k = 0;
    if (table && pool && layer_ >= 0 && layer_ < table[0].bucketCount) {
      const int first = list_->nextFree;
      const int taken = first < 0 ? 0 : std::min(count, static_cast<int>(pool->count) - first);
      if (taken > 0) {
        list_->nextFree = first + taken;
        list_->quadCount += taken;
        DrawLink* head = table[layer_].next;
        DrawCommand* referenced = table[0].referenced;
        for (; k < taken; ++k) {
          auto* c = static_cast<DrawCommand*>(pool->PointerAt(static_cast<unsigned>(first + k)));
          Header(c);
          fill(k, c);
          c->next = head;
          head = c;
          if (texture_) {
            texture_->addRef();
            c->nextReferenced = referenced;
            referenced = c;
          }
        }
        table[layer_].next = head;
        table[0].referenced = referenced;
      }
    }
    for (; k < count; ++k) {  // blocks the pool must grow for, or a list that links none
      DrawCommand* c = AllocQuadCommand(list_);
      if (!c) continue;
      c->next = nullptr;
      Header(c);
      fill(k, c);
      LinkDrawCommand(c, list_->table, layer_);
    }
  }

  DrawList* list_;
  gfx::Texture* texture_;
  int layer_;
  const DrawState* state_;
  float point_[4][3];
  Attributes attributes_[4];
};

// Left-handed perspective (vertical field of view in radians) and look-at, row vectors.
void MatrixPerspectiveFovLH(Matrix4* out, float fovY, float aspect, float nearZ, float farZ);
void MatrixLookAtLH(Matrix4* out, const float eye[3], const float at[3], const float up[3]);
inline void ResetSpriteViewMatrix() { SpriteViewMatrix = IdentityMatrix(); }
inline void ResetSpriteProjMatrix() { SpriteProjMatrix = IdentityMatrix(); }

uint32_t MultiplyColours(uint32_t a, uint32_t b);
uint32_t LerpColourRGB(uint32_t a, uint32_t b, float t);
uint32_t LerpColourARGB(uint32_t a, uint32_t b, float t);
