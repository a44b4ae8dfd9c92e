/*
 * Turns screen-space or matrix-placed quads into entries of the shared default draw list, fixing
 * the corner colours, depth or second colour that overlay callers need not choose. The five
 * wrappers hold no state and do not call one another, so they can be used in any order. What lands
 * in front is decided by the layer sum handed to the submitter, and the integer it returns goes
 * straight back to the caller.
 */
#include "battle/OverlaySprite.h"

#include "Dxtools/GrpManager.h"

namespace {
// Callers count layers from zero: layer 0 becomes 256 and layer 200 becomes 456. Nothing clamps
// the sum, so a negative layer falls below 256.
constexpr int kOverlayLayers = 256;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
}  // namespace

int DrawOverlayRect(int x, int y, int width, int height, uint32_t colour, int layer) {
  return SubmitColourRect(&DefaultDrawList, x, y, width, height, colour, colour, colour, colour,
                          layer + kOverlayLayers);
}

int DrawOverlaySprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, uint32_t colour, uint32_t colour2, int layer) {
  return SubmitSprite(&DefaultDrawList, texture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                      colour, colour2, layer + kOverlayLayers);
}

int DrawOverlayShadedSprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight, uint32_t bottomLeft, uint32_t bottomRight, int layer) {
  // The corner colours go in as the top pair, then the bottom pair; swapping the pairs would turn
  // the shading upside down.
  return SubmitSpriteGradient(&DefaultDrawList, texture, x, y, width, height, sourceX, sourceY, sourceWidth,
                              sourceHeight, kOpaqueBlack, kOpaqueBlack, bottomLeft, bottomRight,
                              layer + kOverlayLayers);
}

int DrawOverlayTransformedSprite(TextureHandle texture, int x, int y, int width, int height, float pivotX,
                                 float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                 float rotationX, float rotationY, float rotationZ, uint32_t colour, int layer) {
  return SubmitSpriteRotated(&DefaultDrawList, texture, x, y, 0, width, height, pivotX, pivotY, sourceX, sourceY,
                             sourceWidth, sourceHeight, rotationX, rotationY, rotationZ, colour, 0,
                             layer + kOverlayLayers);
}

int DrawOverlayMatrixSprite(TextureHandle texture, const Matrix4* matrix, int width, int height, float pivotX,
                            float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight, uint32_t colour,
                            int layer) {
  // The matrix alone places the quad, which is why this variant has no x and y.
  return SubmitSpriteTransformed(&DefaultDrawList, texture, matrix, width, height, pivotX, pivotY, sourceX, sourceY,
                                 sourceWidth, sourceHeight, colour, layer + kOverlayLayers);
}
