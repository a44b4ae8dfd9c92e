#pragma once
// Overlay drawing above the battle layers: the default draw list at layer + 256.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

// A texture region as a sprite; the submitter's result.
int DrawOverlaySprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, uint32_t colour, uint32_t colour2, int layer);
