#pragma once
// Draw-command lists.
// STAND-IN: lists that accept submissions and draw nothing; the real lists replace it.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

struct DrawList {
  int commandCount = 0;
};

extern DrawList DefaultDrawList;
extern int CurrentTextureFilter;

void InitGrpManager();
void ShutdownGrpManager();
void ClearDrawList(DrawList* list);
int RenderDrawList(DrawList* list);
// Empties the per-frame registry of lists.
void ClearDrawListRegistry();

// Sprite submission.
void SubmitSprite(DrawList* list, float x, float y, float w, float h, TextureHandle texture, float sx,
                  float sy, float sw, float sh, uint32_t color, uint32_t specular, int layer);
