/*
 * Builds textured quads, moves them with 4 x 4 matrices and draws them in batches. SetUpQuad or
 * SetUpSpriteQuad fills a SpriteQuad, AddQuad turns it into vertices and indices in the shared
 * batch, and FlushQuads hands the batch to the device. Current matrix, batch and scene flag are
 * shared through Pipeline(). Texture, blend and filter take effect when the batch is drawn, so
 * flush queued quads before changing them. Points are row vectors: in a product the left matrix
 * acts first, and the translation sits in elements 12-14.
 */
#include "editor/SpriteQuads.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace editor {

namespace {

// Slightly less than a true degree, so 180 times it falls just short of pi; BuildAngleTables
// corrects for this.
constexpr float kDegree = 0.017452778f;  // 3.1415 / 180

struct Rotation3 {
  float m[3][3];
};

// The result applies a first, then b. It has to start at zero because the loop adds into it.
Rotation3 Mul3(const Rotation3& a, const Rotation3& b) {
  Rotation3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
  return r;
}

// With row vectors, Rz turns +x toward +y, Rx turns +y toward +z and Ry turns +x toward +z.
Rotation3 Rz(float c, float s) { return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}; }
Rotation3 Rx(float c, float s) { return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}}; }
Rotation3 Ry(float c, float s) { return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}}; }

// Puts the rotation in the upper 3 x 3 part and the move in the last row, the layout TransformQuad
// reads.
void Compose(float* out, const Rotation3& r, float tx, float ty, float tz) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i * 4 + j] = r.m[i][j];
    out[i * 4 + 3] = 0.0f;
  }
  out[12] = tx;
  out[13] = ty;
  out[14] = tz;
  out[15] = 1.0f;
}

int32_t Degrees(int32_t a) {
  // The remainder keeps the sign in C++, so -90 stays -90 and is raised to 270. The result is a
  // valid index into the 360-entry tables.
  int32_t r = a % 360;
  return r < 0 ? r + 360 : r;
}

// Keeps the low 16 bits and reads them as signed, so 65535 becomes -1.
float SignedLow16(int32_t v) { return static_cast<float>(static_cast<int16_t>(v & 0xFFFF)); }

// Texture coordinates on a 256 x 256 page with the left and top bias.
void PageCoordinates(SpriteQuad* q, float u, float v, float texelWidth, float texelHeight) {
  // The bias is about half a texel on the left and a fifth at the top. It is taken off again for
  // right and bottom, so only the left and top edges move: u 64 and width 32 give 0.25195 to
  // 0.375.
  float left = u / 256.0f + 0.00195f;
  float top = v / 256.0f + 0.0008f;
  float right = texelWidth / 256.0f + left - 0.00195f;
  float bottom = texelHeight / 256.0f + top - 0.0008f;
  // Corners go top left, top right, bottom left, bottom right. Positions and the indices in
  // AddQuad depend on the same order.
  const float us[4] = {left, right, left, right};
  const float vs[4] = {top, top, bottom, bottom};
  for (int k = 0; k < 4; ++k) {
    q->texCoords[k][0] = us[k];
    q->texCoords[k][1] = 0.0f;
    q->texCoords[k][2] = vs[k];
    q->texCoords[k][3] = 0.0f;
  }
}

}  // namespace

QuadPipeline& Pipeline() {
  static auto* pipeline = [] {
    auto* p = new QuadPipeline();
    // Until a matrix is set, TransformQuad leaves positions unchanged.
    GetIdentityMatrix(p->current);
    return p;
  }();
  return *pipeline;
}

// The tables must be filled before MakeRotationMatrixInt is used, which reads them from
// Graphics().
void BuildAngleTables(AngleTables* t) {
  for (int d = 0; d < 360; ++d) {
    float a = static_cast<float>(d) * kDegree;
    t->sine[d] = std::sin(a);
    t->cosine[d] = std::cos(a);
    t->tangent[d] = std::tan(a);
  }
  // The shortened pi would leave about 0.00009 here and half that in the cosine of 90. Exact zeros
  // keep half turns free of a slight skew.
  t->sine[180] = 0.0f;
  t->cosine[90] = 0.0f;
}

// Drops quads that are queued but not yet drawn.
void ResetQuadBatch() {
  QuadBatch& b = Pipeline().batch;
  b.vertexCount = 0;
  b.indexCount = 0;
}

float* GetIdentityMatrix(float* m) {
  // Every fifth element, 0, 5, 10 and 15, lies on the diagonal.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

void SetCurrentMatrix(const float* m) { std::memcpy(Pipeline().current, m, sizeof(Matrix)); }

void MultiplyMatrix(float* out, const float* a, const float* b) {
  // Computes b x a, so b acts on a point before a does. The local result lets out be the same
  // matrix as a or b, which SetUpSpriteQuad makes use of.
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += b[i * 4 + k] * a[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  std::memcpy(out, r, sizeof r);
}

// Whole degrees from the tables, for any integer angle. Turns about z by a3 first, then about x by
// a1, then about y by a2.
void MakeRotationMatrixInt(float* out, float tx, float ty, float tz, int32_t a1, int32_t a2, int32_t a3) {
  const AngleTables& t = Graphics().angles;
  int32_t d1 = Degrees(a1), d2 = Degrees(a2), d3 = Degrees(a3);
  Rotation3 r = Mul3(Mul3(Rz(t.cosine[d3], t.sine[d3]), Rx(t.cosine[d1], t.sine[d1])),
                     Ry(t.cosine[d2], t.sine[d2]));
  Compose(out, r, tx, ty, tz);
}

// Same order of turns as the integer form, but computed directly, so fractions of a degree count.
void MakeRotationMatrix(float* out, float tx, float ty, float tz, float a1, float a2, float a3) {
  float r1 = a1 * kDegree, r2 = a2 * kDegree, r3 = a3 * kDegree;
  Rotation3 r = Mul3(Mul3(Rz(std::cos(r3), std::sin(r3)), Rx(std::cos(r1), std::sin(r1))),
                     Ry(std::cos(r2), std::sin(r2)));
  Compose(out, r, tx, ty, tz);
}

// The reverse order: y first, then x, then z. The angles still belong to x, y and z in that
// sequence.
void MakeRotationMatrixYXZ(float* out, float tx, float ty, float tz, float a1, float a2, float a3) {
  float r1 = a1 * kDegree, r2 = a2 * kDegree, r3 = a3 * kDegree;
  Rotation3 r = Mul3(Mul3(Ry(std::cos(r2), std::sin(r2)), Rx(std::cos(r1), std::sin(r1))),
                     Rz(std::cos(r3), std::sin(r3)));
  Compose(out, r, tx, ty, tz);
}

// Added straight to the last row, so the move happens after the matrix's rotation and is not
// turned by it.
void TranslateMatrix(float* m, float dx, float dy, float dz) {
  m[12] += dx;
  m[13] += dy;
  m[14] += dz;
}

void ScaleMatrix(float* m, float sx, float sy, float sz) {
  const float s[3] = {sx, sy, sz};
  // Scales by column, so the stretch follows the axes after rotation. The translation row keeps
  // its values.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i * 4 + j] *= s[j];
}

void TransformQuad(SpriteQuad* out, const SpriteQuad* in) {
  const float* m = Pipeline().current;
  // Collected here first, so in and out may be the same quad. There is no perspective division.
  float p[4][3];
  for (int k = 0; k < 4; ++k) {
    float x = in->position[k][0], y = in->position[k][1], z = in->position[k][2];
    for (int j = 0; j < 3; ++j) p[k][j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
  }
  std::memcpy(out->position, p, sizeof p);
}

void SetScreenCentre(float x, float y, float depth) {
  float* c = Pipeline().screenCentre;
  c[0] = x;
  c[1] = y;
  c[2] = depth;
}

void InitQuad(SpriteQuad* q) {
  const GraphicsState& g = Graphics();
  q->header[0] = 0;
  q->header[1] = 80;
  q->header[2] = 3;
  // Only the low byte is set, with the blend in the upper four bits and the filter in the lower:
  // blend 1 and filter 2 give 0x12. The upper 24 bits keep what the quad held before.
  q->stateWord = (q->stateWord & 0xFFFFFF00u) |
                 static_cast<uint32_t>((g.defaultBlend * 16 + g.defaultFilter) & 0xFF);
  q->slotWord = 0xFFFFFFFFu;
}

// Positions are plain screen pixels and do not pass through the current matrix. The slot word
// stays all ones, as InitQuad leaves it.
void SetUpQuad(SpriteQuad* q, int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
               int32_t texelWidth, int32_t texelHeight, uint32_t colour) {
  InitQuad(q);
  const float xs[4] = {static_cast<float>(x), static_cast<float>(x + width), static_cast<float>(x),
                       static_cast<float>(x + width)};
  const float ys[4] = {static_cast<float>(y), static_cast<float>(y), static_cast<float>(y + height),
                       static_cast<float>(y + height)};
  for (int k = 0; k < 4; ++k) {
    q->position[k][0] = xs[k];
    q->position[k][1] = ys[k];
    q->position[k][2] = 0.0f;
  }
  PageCoordinates(q, SignedLow16(u), SignedLow16(v), SignedLow16(texelWidth), SignedLow16(texelHeight));
  for (int k = 0; k < 4; ++k) {
    q->diffuse[k] = colour;
    q->specular[k] = 0;
  }
}

// The corners are laid out around the pivot, zoomed, turned by the angles, placed relative to the
// screen centre, flipped and offset, and finally moved back by 320, 240.
void SetUpSpriteQuad(SpriteQuad* q, int32_t slot, int32_t x, int32_t y, int32_t z, int32_t width,
                     int32_t height, float zoomX, float zoomY, int32_t pivotX, int32_t pivotY,
                     int32_t offsetX, int32_t offsetY, int32_t u, int32_t v, int32_t texelWidth,
                     int32_t texelHeight, float angleX, float angleY, float angleZ, uint32_t colour,
                     uint32_t specular, int32_t flipMode) {
  SetScreenCentre(320, 240, 500);
  float flip[16], place[16], centre[16], zoom[16];
  const float ox = static_cast<float>(offsetX), oy = static_cast<float>(offsetY);
  // Pushes the quad 500 into the screen, so a turn about x or y can bring a corner nearer without
  // it reaching depth 0 at once.
  const float oz = static_cast<float>(z) + 500.0f;
  switch (flipMode) {
    case 1: MakeRotationMatrixInt(flip, ox, oy, oz, 0, 180, 0); break;
    case 2: MakeRotationMatrixInt(flip, ox, oy, oz, 180, 0, 0); break;
    case 3: MakeRotationMatrixInt(flip, ox, oy, oz, 0, 0, 180); break;
    case 4: MakeRotationMatrixInt(flip, ox, oy, oz, 0, 0, 90); break;
    case 5: MakeRotationMatrixInt(flip, ox, oy, oz, 0, 0, 270); break;
    default:
      GetIdentityMatrix(flip);
      TranslateMatrix(flip, ox, oy, oz);
      break;
  }
  MakeRotationMatrix(place, static_cast<float>(x - 320), static_cast<float>(y - 240), 0.0f, angleX,
                     angleY, angleZ);
  // Placing comes before flipping, so the flip mirrors about the screen centre and not the
  // sprite's own middle. In mode 1, x 100 becomes -220, then 220, and ends at 540 plus the offset.
  MultiplyMatrix(place, flip, place);  // place x flip
  GetIdentityMatrix(centre);
  TranslateMatrix(centre, 320, 240, 0);
  MultiplyMatrix(place, centre, place);  // place x centre
  GetIdentityMatrix(zoom);
  ScaleMatrix(zoom, zoomX, zoomY, 1.0f);

  InitQuad(q);
  const float px = static_cast<float>(pivotX), py = static_cast<float>(pivotY);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The pivot is the origin, so zoom and angles leave it in place.
  const float xs[4] = {-px, w - px, -px, w - px};
  const float ys[4] = {-py, -py, h - py, h - py};
  for (int k = 0; k < 4; ++k) {
    q->position[k][0] = xs[k];
    q->position[k][1] = ys[k];
    q->position[k][2] = 0.0f;
  }
  // Zoom goes first, so it stretches the sprite along its own axes before it is turned.
  SetCurrentMatrix(zoom);
  TransformQuad(q, q);
  // Stays the current matrix after the return, so a caller that needs another one must set it
  // again.
  SetCurrentMatrix(place);
  TransformQuad(q, q);
  // u and v are wrapped to 0-255 here, unlike in SetUpQuad, which takes them as signed 16-bit
  // values.
  PageCoordinates(q, static_cast<float>(u & 0xFF), static_cast<float>(v & 0xFF), SignedLow16(texelWidth),
                  SignedLow16(texelHeight));
  bool inFront = true;
  // If a corner is at depth 0 or behind, the colours keep their earlier values and the slot word
  // stays all ones.
  for (int k = 0; k < 4; ++k) inFront = inFront && q->position[k][2] > 0.0f;
  if (inFront) {
    for (int k = 0; k < 4; ++k) {
      q->diffuse[k] = colour;
      q->specular[k] = specular;
    }
    // Only the low half takes the slot; the upper half is still all ones from InitQuad, so slot 5
    // gives 0xFFFF0005.
    q->slotWord = (q->slotWord & 0xFFFF0000u) | (static_cast<uint32_t>(slot) & 0xFFFFu);
  }
}

// Links n nodes of three words each: address of the next node, n, and 0. The last node's link is
// -1. The array must hold 3 * n words; with n of 0 nothing is written.
uintptr_t* InitNodeList(uintptr_t* nodes, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uintptr_t* node = nodes + 3 * i;
    node[0] = i + 1 < n ? reinterpret_cast<uintptr_t>(nodes + 3 * (i + 1)) : static_cast<uintptr_t>(-1);
    node[1] = static_cast<uintptr_t>(n);
    node[2] = 0;
  }
  return nodes;
}

int BeginPreviewScene() {
  std::atomic<int32_t>& busy = Pipeline().sceneBusy;
  // Waits until no other scene is open. The flag stays taken even when this returns 0, so each
  // call needs its EndPreviewScene, and a second call before that would wait for good.
  while (busy.exchange(1, std::memory_order_acquire) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  GraphicsState& g = Graphics();
  if (!g.device) return 0;
  edgfx::Result r = edgfx::BeginScene(g.device);
  if (r != edgfx::kOk) {
    RecordDirect3DError(r);
    return 0;
  }
  return 1;
}

int EndPreviewScene() {
  GraphicsState& g = Graphics();
  int result = 0;
  if (g.device) result = edgfx::EndScene(g.device) == edgfx::kOk ? 1 : 0;
  // Cleared after the scene has ended, and also without a device, so the next BeginPreviewScene
  // can go on.
  Pipeline().sceneBusy.store(0, std::memory_order_release);
  return result;
}

void SetTextureSlot(int32_t slot) {
  GraphicsState& g = Graphics();
  if (!g.device) return;
  // A number outside the table selects no texture instead of reading past the slots.
  edgfx::Surface* s = slot >= 0 && slot < g.table.count ? g.table.slots[slot].surface : nullptr;
  edgfx::SetTexture(g.device, 0, s);
}

void SetEditorBlendMode(int32_t mode) {
  using edgfx::RenderState;
  edgfx::Device3D* d = Graphics().device;
  if (!d) return;
  // Switched on before the mode is looked at, so an unknown mode still enables blending and keeps
  // the earlier factors.
  edgfx::SetRenderState(d, RenderState::AlphaBlendEnable, 1);
  uint32_t src = 0, dest = 0;
  switch (mode) {
    // The result is source times src plus destination times dest. Mode 1 mixes by alpha, 2 adds
    // light, 3 and 5 darken by the source colour, and 4 shows the source through the inverted
    // destination.
    case 1: src = edgfx::kBlendSrcAlpha; dest = edgfx::kBlendInvSrcAlpha; break;
    case 2: src = edgfx::kBlendSrcAlpha; dest = edgfx::kBlendOne; break;
    case 3:
    case 5: src = edgfx::kBlendZero; dest = edgfx::kBlendInvSrcColor; break;
    case 4: src = edgfx::kBlendInvDestColor; dest = edgfx::kBlendZero; break;
    default: return;
  }
  edgfx::SetRenderState(d, RenderState::SrcBlend, src);
  edgfx::SetRenderState(d, RenderState::DestBlend, dest);
}

void SetFilterMode(int32_t mode) {
  edgfx::Device3D* d = Graphics().device;
  // Other modes leave the filter as it is.
  if (!d || (mode != 1 && mode != 2)) return;
  uint32_t f = mode == 1 ? edgfx::kFilterPoint : edgfx::kFilterLinear;
  edgfx::SetStageState(d, 0, edgfx::StageState::MagFilter, f);
  edgfx::SetStageState(d, 0, edgfx::StageState::MinFilter, f);
}

void AddQuad(const SpriteQuad* q) {
  QuadBatch& b = Pipeline().batch;
  // Makes room when four more vertices would not fit, so a quad is never split between two
  // batches.
  if (b.vertexCount + 4 > kBatchVertices) FlushQuads();
  if (b.vertexCount + 4 > kBatchVertices) return;  // no device to draw the full batch
  const uint16_t n = b.vertexCount;
  for (int k = 0; k < 4; ++k) {
    edgfx::TransformedVertex& v = b.vertices[n + k];
    v.x = q->position[k][0];
    v.y = q->position[k][1];
    v.z = q->position[k][2];
    // Depths that truncate to 0 take the rhw of z = 0 instead of an infinite one.
    float whole = std::trunc(v.z);
    // The fraction of the depth is dropped: 4.9 gives 1/4. A depth that is not finite takes 100 as
    // well.
    v.rhw = (v.z == 0.0f || whole == 0.0f || !std::isfinite(whole)) ? 100.0f : 1.0f / whole;
    v.diffuse = q->diffuse[k];
    v.specular = q->specular[k];
    v.tu1 = q->texCoords[k][0];
    v.tu2 = q->texCoords[k][1];
    v.tv1 = q->texCoords[k][2];
    v.tv2 = q->texCoords[k][3];
    b.indices[b.indexCount++] = static_cast<uint16_t>(n + k);
  }
  // The loop wrote n to n + 3, and these two complete the second triangle. For n = 4 the indices
  // are 4, 5, 6 and 7, 6, 5, both wound the same way.
  b.indices[b.indexCount++] = static_cast<uint16_t>(n + 2);
  b.indices[b.indexCount++] = static_cast<uint16_t>(n + 1);
  b.vertexCount = static_cast<uint16_t>(n + 4);
}

void FlushQuads() {
  GraphicsState& g = Graphics();
  // Without a device the batch is kept, which is why AddQuad checks for room a second time.
  if (!g.device) return;
  QuadBatch& b = Pipeline().batch;
  edgfx::DrawIndexedPrimitive(g.device, edgfx::Primitive::TriangleList, edgfx::kFvfTransformedTex2,
                              b.vertices, b.vertexCount, b.indices, b.indexCount, edgfx::kDrawWait);
  b.vertexCount = 0;
  b.indexCount = 0;
}

}  // namespace editor
