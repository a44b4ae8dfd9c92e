#include "battle/OverlaySprite.h"

#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"

int DrawOverlaySprite(TextureHandle texture, int x, int y, int width, int height, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, uint32_t colour, uint32_t colour2, int layer) {
  return SubmitSprite(&DefaultDrawList, texture, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                      colour, colour2, layer + 256);
}
