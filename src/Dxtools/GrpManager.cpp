#include "Dxtools/GrpManager.h"

DrawList DefaultDrawList;
int CurrentTextureFilter = 1;

void InitGrpManager() {}
void ShutdownGrpManager() {}
void ClearDrawList(DrawList* list) {
  if (list) list->commandCount = 0;
}
int RenderDrawList(DrawList* list) { return 1; }
void ClearDrawListRegistry() {}

void SubmitSprite(DrawList* list, float x, float y, float w, float h, TextureHandle texture, float sx,
                  float sy, float sw, float sh, uint32_t color, uint32_t specular, int layer) {
  if (list) ++list->commandCount;
}
