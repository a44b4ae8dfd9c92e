#pragma once
// Small picture helpers shared by the challenger and continue overlays.
#include <cstdint>
#include <cstdio>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "app/TextureFiles.h"

// A picture whose base path takes an optional number (printf format).
inline TextureHandle LoadOverlayPicture(const char* format, int number = -1) {
  char path[128];
  std::snprintf(path, sizeof path, format, number);
  return LoadTextureFile(0, 0, path);
}

inline void FreeOverlayPicture(TextureHandle* t) {
  if (*t) FreeTexture(*t);
  *t = TextureHandle{};
}

// A whole-source sprite drawn additively; nothing for a picture that did not load.
inline void SubmitAdditive(TextureHandle t, int x, int y, int w, int h, int sw, int sh, uint32_t argb, int layer) {
  if (!t) return;
  uint8_t blend = CurrentBlendMode;
  CurrentBlendMode = 2;
  SubmitSprite(nullptr, t, x, y, w, h, 0, 0, sw, sh, argb, 0, layer);
  CurrentBlendMode = blend;
}
