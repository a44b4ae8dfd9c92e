#pragma once
// Drawing helpers the character select layers share.
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

namespace cseldraw {

TextureHandle LoadCselPicture(const char* format, int number);
void FreePicture(TextureHandle* t);
// Alpha and a grey level, both 0-1, as one colour.
uint32_t GreyArgb(float level, float alpha);
// A grey 0-255 without alpha (an added colour).
uint32_t Grey(int value);
// A w x h cell of a sheet at (sx, sy) drawn unscaled; nothing without the sheet.
void Part(TextureHandle t, int x, int y, int w, int h, int sx, int sy, uint32_t argb, uint32_t specular, int layer);
// The whole picture stretched over w x h.
void Whole(TextureHandle t, int x, int y, int w, int h, uint32_t argb, int layer);
// v + step kept within lo and hi.
float Toward(float v, float step, float lo, float hi);

// Sets the blend mode and the texture filter for a scope, then puts them back.
class ScopedDrawState {
 public:
  ScopedDrawState(uint8_t blend, uint8_t filter);
  ~ScopedDrawState();
  ScopedDrawState(const ScopedDrawState&) = delete;
  ScopedDrawState& operator=(const ScopedDrawState&) = delete;

 private:
  uint8_t blend_, filter_;
};

}  // namespace cseldraw
