/*
 * Turns sprites, rectangles and lines into queued screen-space commands, and supplies the colour
 * and matrix arithmetic around them. A quad submitter takes a block with BeginQuad, writes
 * positions, texture, coordinates and colours, and hands it to Finish, which links it into the
 * layer's bucket; drawing happens when the list is rendered. Pool blocks keep their old contents,
 * so a submitter has to write each field that rendering reads. A null list stands for
 * DefaultDrawList, and submitters return 1 when the command was linked and 0 when it was not.
 */
#include "Dxtools/GrpSprite.h"

#include <cmath>
#include <cstring>

Matrix4 SpriteViewMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
Matrix4 SpriteProjMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

namespace {

// Turns degrees into radians: 90 becomes about 1.5708.
constexpr float kDegrees = 0.017453292f;

// The common start of every quad submitter: the state given, else the current one.
DrawCommand* BeginQuad(DrawList** list, const DrawState* state = nullptr) {
  // Written back through the pointer, so that the caller's Finish links into the list the block
  // came from.
  if (!*list) *list = &DefaultDrawList;
  DrawCommand* c = AllocQuadCommand(*list);
  if (!c) return nullptr;
  StartQuadCommand(c, state);
  // A reused block still carries its old link, and LinkDrawCommand refuses a command whose `next`
  // is set.
  c->next = nullptr;
  // Clears the previous user's texture, which linking would otherwise reference again.
  c->texture = nullptr;
  return c;
}

// The texture must be set before this call, because linking is what takes the reference. A layer
// outside the table gives 0, and the block then stays taken until the list is cleared.
int Finish(DrawList* list, DrawCommand* c, int layer) { return LinkDrawCommand(c, list->table, layer); }

// Corners go top-left, top-right, bottom-left, bottom-right, the order the batch indices rely on.
// An rhw of 1 marks plain pixel positions without perspective.
void SetRect(DrawCommand* c, int x, int y, int width, int height) {
  float l = static_cast<float>(x), t = static_cast<float>(y);
  float r = static_cast<float>(x + width), b = static_cast<float>(y + height);
  const float xs[4] = {l, r, l, r};
  const float ys[4] = {t, t, b, b};
  for (int i = 0; i < 4; ++i) {
    c->vertices[i].x = xs[i];
    c->vertices[i].y = ys[i];
    c->vertices[i].z = 0.0f;
    c->vertices[i].rhw = 1.0f;
  }
}

// The four diffuse colours follow the corner order; the specular colour is shared.
void SetColours(DrawCommand* c, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t specular) {
  const uint32_t d[4] = {tl, tr, bl, br};
  for (int i = 0; i < 4; ++i) {
    c->vertices[i].diffuse = d[i];
    c->vertices[i].specular = specular;
  }
}

// Spans from 0 to the given ends without a half-texel shift; passing 0, 0 suits untextured quads.
void SetWholeUv(DrawCommand* c, float u1, float v1) {
  const float us[4] = {0.0f, u1, 0.0f, u1};
  const float vs[4] = {0.0f, 0.0f, v1, v1};
  for (int i = 0; i < 4; ++i) {
    c->vertices[i].u = us[i];
    c->vertices[i].v = vs[i];
  }
}

// Returns a borrowed pointer, or null when the handle has no wrapper; the command gets its own
// reference on linking.
gfx::Texture* HandleTexture(TextureHandle h) {
  TextureWrapper* w = HandleWrapper(h);
  return w ? w->texture : nullptr;
}

// Shift 24 picks alpha, 16 red, 8 green and 0 blue.
uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

// Division by a texture size: by a power of two the exact reciprocal multiplies, which
// rounds exactly as the division does, without its cost.
class Divisor {
 public:
  // For 256, 256 & 255 is 0, so the exact 1/256 is multiplied; 300 is divided. Testing size > 0
  // matters because 0 would pass the bit test as well.
  explicit Divisor(int size)
      : d_(static_cast<float>(size)), pow2_(size > 0 && (size & (size - 1)) == 0), inv_(pow2_ ? 1.0f / d_ : 0.0f) {}
  float Of(float v) const { return pow2_ ? v * inv_ : v / d_; }

 private:
  float d_;
  bool pow2_;
  float inv_;
};

// A zero vector stays zero instead of being divided by its length.
void Normalise(float v[3]) {
  float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n == 0.0f) return;
  for (int i = 0; i < 3; ++i) v[i] /= n;
}

// `out` must not be `a` or `b`, since components written early are still read as inputs later.
void Cross(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void MatrixIdentity(Matrix4* out) { *out = IdentityMatrix(); }

// Angles are radians here and in the three functions below, unlike the degrees of
// SubmitSpriteRotated.
void MatrixRotationXYZ(Matrix4* out, float rx, float ry, float rz) {
  MatrixRotationCosSin(out, CosSinOf(rx), CosSinOf(ry), CosSinOf(rz));
}

void MatrixRotationX(Matrix4* out, float radians) { *out = RotationXMatrix(CosSinOf(radians)); }
void MatrixRotationY(Matrix4* out, float radians) { *out = RotationYMatrix(CosSinOf(radians)); }
void MatrixRotationZ(Matrix4* out, float radians) { *out = RotationZMatrix(CosSinOf(radians)); }


// Maps a source rectangle in texels to texture coordinates. Without a texture the command is left
// untextured with coordinates from 0 to 1.
void SetQuadTexture(DrawCommand* command, TextureHandle texture, int sourceX, int sourceY, int sourceWidth,
                    int sourceHeight) {
  TextureWrapper* w = HandleWrapper(texture);
  if (!w || !w->texture) {
    command->texture = nullptr;
    SetWholeUv(command, 1.0f, 1.0f);
    return;
  }
  const Divisor W(w->desc.width), H(w->desc.height);
  float hu = W.Of(0.5f), hv = H.Of(0.5f);
  // The left and top edges move in by half a texel, while the right and bottom ones land on the
  // rectangle's end. In a texture 256 wide, source x 64 and width 32 give uL = 64.5/256 and uR =
  // 96/256, as the half texel added to uL is taken off again.
  float uL = W.Of(static_cast<float>(sourceX)) + hu;
  float vT = H.Of(static_cast<float>(sourceY)) + hv;
  float uR = uL + W.Of(static_cast<float>(sourceWidth)) - hu;
  float vB = vT + H.Of(static_cast<float>(sourceHeight)) - hv;
  const float us[4] = {uL, uR, uL, uR};
  const float vs[4] = {vT, vT, vB, vB};
  for (int i = 0; i < 4; ++i) {
    command->vertices[i].u = us[i];
    command->vertices[i].v = vs[i];
  }
  // Stored without a reference; linking adds one.
  command->texture = w->texture;
}

void SetQuadPositions(DrawCommand* command, const QuadCorner corners[4]) {
  for (int i = 0; i < 4; ++i) {
    command->vertices[i].x = corners[i].x;
    command->vertices[i].y = corners[i].y;
    command->vertices[i].z = corners[i].z;
    command->vertices[i].rhw = 1.0f;
  }
}

void ProjectTriangleVertices(const Vec4 vectors[3], DrawCommand* command) { ProjectVertices(vectors, 3, command); }

// On entry rhw holds w, on return its reciprocal: x 200 with w 2 becomes x 100 with rhw 0.5. Run
// it once per quad, since a second run would divide by 0.5 and bring 200 back. With w 0 the
// position is kept and rhw becomes 1.
void ProjectQuadInPlace(DrawCommand* command) {
  for (ScreenVertex& s : command->vertices) {
    float w = s.rhw;
    if (w == 0.0f) {
      s.rhw = 1.0f;
    } else if (w != 1.0f) {
      s.x /= w;
      s.y /= w;
      s.z /= w;
      s.rhw = 1.0f / w;
    }
  }
}

// The common path of the sprites that are plain rectangles. Diffuse colours are taken per corner,
// but specular[0] serves the whole quad.
int SubmitQuadParams(DrawList* list, const QuadParams* params) {
  if (!params) return 0;
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  SetQuadPositions(c, params->corners);
  SetQuadTexture(c, params->texture, params->sourceX, params->sourceY, params->sourceWidth, params->sourceHeight);
  SetColours(c, params->diffuse[0], params->diffuse[1], params->diffuse[2], params->diffuse[3], params->specular[0]);
  return Finish(list, c, params->layer);
}

namespace {
QuadParams RectParams(TextureHandle texture, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                      int layer) {
  // Colours start at 0, fully transparent, so callers have to fill in diffuse.
  QuadParams p{};
  p.texture = texture;
  float l = static_cast<float>(x), t = static_cast<float>(y);
  float r = static_cast<float>(x + width), b = static_cast<float>(y + height);
  p.corners[0] = {l, t, 0.0f};
  p.corners[1] = {r, t, 0.0f};
  p.corners[2] = {l, b, 0.0f};
  p.corners[3] = {r, b, 0.0f};
  p.sourceX = sx;
  p.sourceY = sy;
  p.sourceWidth = sw;
  p.sourceHeight = sh;
  p.layer = layer;
  return p;
}
}  // namespace

// Destination and source sizes are independent, so a 32-texel source drawn 64 pixels wide is
// stretched to double.
int SubmitSprite(DrawList* list, TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, uint32_t argb, uint32_t specular, int layer) {
  QuadParams p = RectParams(texture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, layer);
  for (int i = 0; i < 4; ++i) {
    p.diffuse[i] = argb;
    p.specular[i] = specular;
  }
  return SubmitQuadParams(list, &p);
}

// The specular colour stays 0 from RectParams.
int SubmitSpriteGradient(DrawList* list, TextureHandle texture, int x, int y, int width, int height, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight, uint32_t topLeft, uint32_t topRight,
                         uint32_t bottomLeft, uint32_t bottomRight, int layer) {
  QuadParams p = RectParams(texture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, layer);
  p.diffuse[0] = topLeft;
  p.diffuse[1] = topRight;
  p.diffuse[2] = bottomLeft;
  p.diffuse[3] = bottomRight;
  return SubmitQuadParams(list, &p);
}

// Leaves the texture null as BeginQuad set it, so just the corner colours reach the vertices.
int SubmitColourRect(DrawList* list, int x, int y, int width, int height, uint32_t topLeft, uint32_t topRight,
                     uint32_t bottomLeft, uint32_t bottomRight, int layer) {
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  SetRect(c, x, y, width, height);
  SetWholeUv(c, 0.0f, 0.0f);
  SetColours(c, topLeft, topRight, bottomLeft, bottomRight, 0);
  return Finish(list, c, layer);
}

// Stretches the whole texture over the rectangle. If the handle yields no texture, the rectangle
// is still queued in the plain colour.
int SubmitTextureQuad(DrawList* list, TextureHandle texture, int x, int y, int width, int height, uint32_t argb,
                      int layer) {
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  SetRect(c, x, y, width, height);
  SetWholeUv(c, 1.0f, 1.0f);
  SetColours(c, argb, argb, argb, argb, 0);
  c->texture = HandleTexture(texture);
  return Finish(list, c, layer);
}

// Draws at the texture's own size into the default list. A handle without a wrapper gives a quad
// of zero width and height, which is still linked.
int SubmitTextureAt(TextureHandle texture, int x, int y, uint32_t argb, int layer) {
  DrawList* list = nullptr;
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  TextureWrapper* w = HandleWrapper(texture);
  int aw = w ? w->desc.width : 0, ah = w ? w->desc.height : 0;
  SetRect(c, x, y, aw, ah);
  float u1 = w ? static_cast<float>(aw) * w->invWidth : 0.0f;
  float v1 = w ? static_cast<float>(ah) * w->invHeight : 0.0f;
  SetWholeUv(c, u1, v1);
  SetColours(c, argb, argb, argb, argb, 0);
  c->texture = HandleTexture(texture);
  return Finish(list, c, layer);
}

// Rotates about the pivot, in degrees, and places the pivot at (x, y). The position's z serves
// only as a limit: above 500 the sprite is dropped before a block is taken.
int SubmitSpriteRotated(DrawList* list, TextureHandle texture, int x, int y, int z, int width, int height,
                        float pivotX, float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                        float rotationX, float rotationY, float rotationZ, uint32_t argb, uint32_t specular,
                        int layer) {
  if (z > 500) return 0;
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // Corners relative to the pivot: a 100 by 50 sprite with pivot (50, 25) has corners at plus or
  // minus 50 and 25.
  const float cx[4] = {-pivotX, w - pivotX, -pivotX, w - pivotX};
  const float cy[4] = {-pivotY, -pivotY, h - pivotY, h - pivotY};
  // identity x Rz x Rx x Ry x translation x view x projection x scaling (1, 1, 0), with
  // the view and projection reset to identity: a rotation by an angle of 0 and the
  // identity factors change no value, so only the real rotations are multiplied, and
  // the translation and the flattening go straight into the corners (z 0, w 1). Of the
  // product only the upper-left 2 x 2 block reaches the corners.
  float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
  // Tilting about X or Y squashes the sprite without perspective; 60 degrees about Y alone halves
  // its width, as cos 60 is 0.5.
  if (rotationX != 0.0f || rotationY != 0.0f) {
    Matrix4 m = IdentityMatrix(), t;
    if (rotationZ != 0.0f) m = RotationZMatrix(CosSinOf(rotationZ * kDegrees));
    if (rotationX != 0.0f) {
      // The product goes to `t` because `m` is still an input.
      MatrixMultiply(&t, m, RotationXMatrix(CosSinOf(rotationX * kDegrees)));
      m = t;
    }
    if (rotationY != 0.0f) {
      MatrixMultiply(&t, m, RotationYMatrix(CosSinOf(rotationY * kDegrees)));
      m = t;
    }
    m00 = m.m[0][0], m01 = m.m[0][1], m10 = m.m[1][0], m11 = m.m[1][1];
  } else if (rotationZ != 0.0f) {
    const float a = rotationZ * kDegrees, cz = std::cos(a), sz = std::sin(a);
    m00 = cz, m01 = sz, m10 = -sz, m11 = cz;  // RotationZ's entries
  }
  // The corner arithmetic below does not read these matrices, but they are shared, so a view or
  // projection set earlier is lost after this call.
  ResetSpriteViewMatrix();
  ResetSpriteProjMatrix();
  const float tx = static_cast<float>(x), ty = static_cast<float>(y);
  for (int i = 0; i < 4; ++i) {
    ScreenVertex& s = c->vertices[i];
    // With the corners above, 90 degrees about Z and position (200, 100), the top-left corner
    // (-50, -25) goes to x = 25 + 200 = 225 and y = -50 + 100 = 50.
    s.x = cx[i] * m00 + cy[i] * m10 + tx;
    s.y = cx[i] * m01 + cy[i] * m11 + ty;
    s.z = 0.0f;
    s.rhw = 1.0f;
  }
  SetQuadTexture(c, texture, sourceX, sourceY, sourceWidth, sourceHeight);
  SetColours(c, argb, argb, argb, argb, specular);
  return Finish(list, c, layer);
}

// No position is passed, so the matrix must carry the translation as well. It receives corners
// measured from the pivot, and the results are then projected into the command's vertices.
int SubmitSpriteTransformed(DrawList* list, TextureHandle texture, const Matrix4* matrix, int width, int height,
                            float pivotX, float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                            uint32_t argb, int layer) {
  if (!matrix) return 0;
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  const float cx[4] = {-pivotX, w - pivotX, -pivotX, w - pivotX};
  const float cy[4] = {-pivotY, -pivotY, h - pivotY, h - pivotY};
  Vec4 v[4];
  for (int i = 0; i < 4; ++i) v[i] = TransformPoint(*matrix, cx[i], cy[i], 0.0f);
  ProjectQuadVertices(v, c);
  SetQuadTexture(c, texture, sourceX, sourceY, sourceWidth, sourceHeight);
  SetColours(c, argb, argb, argb, argb, 0);
  return Finish(list, c, layer);
}

// Copies vertices and texture but not the prepared command's draw state, link or layer. The source
// stays untouched, so it can be submitted repeatedly.
int SubmitPreparedQuad(DrawList* list, const DrawCommand* prepared, int layer) {
  if (!prepared) return 0;
  DrawCommand* c = BeginQuad(&list);
  if (!c) return 0;
  std::memcpy(c->vertices, prepared->vertices, sizeof c->vertices);
  c->texture = prepared->texture;
  return Finish(list, c, layer);
}

// Does not use BeginQuad, because the block must be counted and marked as a line. It fills just
// the first two vertices, which is what the renderer copies for this kind.
int SubmitLine(int x0, int y0, int x1, int y1, uint32_t argb0, uint32_t argb1, int layer) {
  DrawList* list = &DefaultDrawList;
  DrawCommand* c = AllocLineCommand(list);
  if (!c) return 0;
  c->kind = kDrawKindLine;
  c->next = nullptr;
  CaptureDrawState(&c->state);
  c->texture = nullptr;
  const float xs[2] = {static_cast<float>(x0), static_cast<float>(x1)};
  const float ys[2] = {static_cast<float>(y0), static_cast<float>(y1)};
  const uint32_t cs[2] = {argb0, argb1};
  for (int i = 0; i < 2; ++i) {
    c->vertices[i] = ScreenVertex{xs[i], ys[i], 0.0f, 1.0f, cs[i], 0u, 0.0f, 0.0f};
  }
  return Finish(list, c, layer);
}

// Works per channel with 255 as one and drops fractions: 0x80 with 0x40 gives 64 / 255 * 128 =
// 32.1, so 32. Equal colours are returned unchanged, not multiplied.
uint32_t MultiplyColours(uint32_t a, uint32_t b) {
  if (a == b) return a;
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float v = static_cast<float>(Channel(b, shift)) / 255.0f * static_cast<float>(Channel(a, shift));
    r |= (static_cast<uint32_t>(v) & 0xFFu) << shift;
  }
  return r;
}

// Goes from `a` at t 0 to `b` at t 1. Between the ends alpha stays that of `a`, while t of 1 or
// more returns `b` with its own alpha. A channel from 100 to 200 at t 0.25 gives 50 + 75 = 125.
uint32_t LerpColourRGB(uint32_t a, uint32_t b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  uint32_t r = a & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Both shares are cut to integers before adding, so two channels of 255 at t 0.5 give 127 +
    // 127 = 254.
    uint32_t v = static_cast<uint32_t>(t * static_cast<float>(Channel(b, shift))) +
                 static_cast<uint32_t>((1.0f - t) * static_cast<float>(Channel(a, shift)));
    r |= (v & 0xFFu) << shift;
  }
  return r;
}

// Runs the opposite way to LerpColourRGB: t 0 gives `b` and t 1 gives `a`. Alpha is blended too.
uint32_t LerpColourARGB(uint32_t a, uint32_t b, float t) {
  if (t <= 0.0f) return b;
  if (t >= 1.0f) return a;
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = static_cast<uint32_t>(t * static_cast<float>(Channel(a, shift))) +
                 static_cast<uint32_t>((1.0f - t) * static_cast<float>(Channel(b, shift)));
    r |= (v & 0xFFu) << shift;
  }
  return r;
}

// fovY is in radians; nearZ and farZ must differ, and aspect must not be 0. Depth maps to 0 at
// nearZ and 1 at farZ: with 1 and 101 the factors are 1.01 and -1.01, so z 101 gives (102.01 -
// 1.01) / 101 = 1.
void MatrixPerspectiveFovLH(Matrix4* out, float fovY, float aspect, float nearZ, float farZ) {
  *out = Matrix4{};
  float ys = 1.0f / std::tan(fovY / 2.0f);
  out->m[0][0] = ys / aspect;
  out->m[1][1] = ys;
  out->m[2][2] = farZ / (farZ - nearZ);
  // Copies view-space z into w, which the later division uses for perspective.
  out->m[2][3] = 1.0f;
  out->m[3][2] = -nearZ * farZ / (farZ - nearZ);
}

// Builds the camera axes from the viewing direction. `up` must not be parallel to that direction
// and `eye` must differ from `at`, or the x axis becomes zero and the matrix flattens the scene.
void MatrixLookAtLH(Matrix4* out, const float eye[3], const float at[3], const float up[3]) {
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  Normalise(z);
  float x[3], y[3];
  Cross(x, up, z);
  Normalise(x);
  // Needs no normalising, since z and x are already perpendicular unit vectors.
  Cross(y, z, x);
  MatrixIdentity(out);
  for (int i = 0; i < 3; ++i) {
    // The axes fill columns because points are multiplied as row vectors.
    out->m[i][0] = x[i];
    out->m[i][1] = y[i];
    out->m[i][2] = z[i];
  }
  // Moves the eye to the origin. For an eye at (0, 0, -5) looking at the origin, the z entry is 5,
  // so the target lies at depth 5.
  out->m[3][0] = -Dot(x, eye);
  out->m[3][1] = -Dot(y, eye);
  out->m[3][2] = -Dot(z, eye);
}
