#include "battle/OverlaySprite.h"

#include "Dxtools/GrpManager.h"

int DrawOverlaySprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, uint32_t colour, uint32_t colour2, int layer) {
  SubmitSprite(&DefaultDrawList, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
               static_cast<float>(height), texture, static_cast<float>(sourceX), static_cast<float>(sourceY),
               static_cast<float>(sourceWidth), static_cast<float>(sourceHeight), colour, colour2, layer + 256);
  return 1;
}
