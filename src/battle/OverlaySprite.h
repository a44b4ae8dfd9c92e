#pragma once
// Overlay drawing above the battle layers (HUD, story, winner screens, particles): each
// function submits to the default draw list at layer + 256 and otherwise passes its
// arguments through; the submitter's result.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpSprite.h"

// A solid rectangle, the colour on all four corners.
int DrawOverlayRect(int x, int y, int width, int height, uint32_t colour, int layer);
int DrawOverlaySprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, uint32_t colour, uint32_t colour2, int layer);
// The two top corners opaque black, the bottom ones as given.
int DrawOverlayShadedSprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight, uint32_t bottomLeft, uint32_t bottomRight, int layer);
// Scaled and rotated about a pivot (angles in degrees), at depth 0, no second colour.
int DrawOverlayTransformedSprite(TextureHandle texture, int x, int y, int width, int height, float pivotX,
                                 float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                 float rotationX, float rotationY, float rotationZ, uint32_t colour, int layer);
int DrawOverlayMatrixSprite(TextureHandle texture, const Matrix4* matrix, int width, int height, float pivotX,
                            float pivotY, int sourceX, int sourceY, int sourceWidth, int sourceHeight, uint32_t colour,
                            int layer);
