#pragma once
// What the scenes queued on the default draw list, read back bucket by bucket
// without rendering: layer, texture, first vertex colour and filter of each command,
// its corners and where its first vertex samples the picture.
#include <cstdint>
#include <vector>

#include "Dxtools/GrpManager.h"

namespace testsupport {

struct QueuedDraw {
  int layer;
  gfx::Texture* texture;
  uint32_t colour;  // diffuse of the first vertex
  uint8_t filter;
  float x0, y0, x1, y1;  // first and last vertex positions
  int textureWidth, textureHeight;  // allocated size; 0 without a texture
  float u, v;                       // first vertex, in texels of the allocated size
};

inline std::vector<QueuedDraw> QueuedDraws(const DrawList& list = DefaultDrawList) {
  std::vector<QueuedDraw> out;
  if (!list.table) return out;
  for (int b = 0; b < list.bucketCount; ++b) {
    for (DrawLink* l = list.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
      auto* c = static_cast<DrawCommand*>(l);
      const int w = c->texture ? static_cast<int>(c->texture->desc().width) : 0;
      const int h = c->texture ? static_cast<int>(c->texture->desc().height) : 0;
      out.push_back({b, c->texture, c->vertices[0].diffuse, c->state.textureFilter, c->vertices[0].x,
                     c->vertices[0].y, c->vertices[3].x, c->vertices[3].y, w, h, c->vertices[0].u * w,
                     c->vertices[0].v * h});
    }
  }
  return out;
}

// The draws queued on one layer.
inline std::vector<QueuedDraw> QueuedOn(int layer, const DrawList& list = DefaultDrawList) {
  std::vector<QueuedDraw> out;
  for (const QueuedDraw& d : QueuedDraws(list)) {
    if (d.layer == layer) out.push_back(d);
  }
  return out;
}

}  // namespace testsupport
