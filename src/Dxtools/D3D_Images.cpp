#include "Dxtools/D3D_Images.h"

#include <climits>
#include <cstdint>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {
int PowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 14)) p <<= 1;
  return p;
}
}  // namespace

bool GetImageInfoInMemory(const void* data, size_t size, ImageFileInfo* info) {
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX) || !info) return false;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp)) return false;
  if (w <= 0 || h <= 0) return false;
  info->width = w;
  info->height = h;
  info->format = (comp == 2 || comp == 4) ? gfx::Format::A8R8G8B8 : gfx::Format::X8R8G8B8;
  return true;
}

gfx::Texture* CreateImageTexture(gfx::Device* device, int width, int height, gfx::Format format, gfx::Pool pool) {
  if (!device || width <= 0 || height <= 0) return nullptr;
  if (format == gfx::Format::Unknown) format = gfx::Format::A8R8G8B8;
  gfx::Texture* t = nullptr;
  if (gfx::Failed(device->createTexture(PowerOfTwo(width), PowerOfTwo(height), 1, 0, format, pool, &t))) return nullptr;
  return t;
}

gfx::Texture* CreateTextureFromImageInMemory(gfx::Device* device, const void* data, size_t size, gfx::Format format,
                                             gfx::Pool pool, ImageFileInfo* info) {
  ImageFileInfo local;
  if (!info) info = &local;
  if (!device || !GetImageInfoInMemory(data, size, info)) return nullptr;
  int w = 0, h = 0, comp = 0;
  stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp, 4);
  if (!rgba) return nullptr;
  gfx::Texture* t = CreateImageTexture(device, w, h, format == gfx::Format::Unknown ? info->format : format, pool);
  if (!t) {
    stbi_image_free(rgba);
    return nullptr;
  }
  const gfx::SurfaceDesc& d = t->desc();
  std::vector<uint32_t> argb(static_cast<size_t>(d.width) * d.height, 0u);
  for (int y = 0; y < h; ++y) {
    const stbi_uc* src = rgba + static_cast<size_t>(y) * w * 4;
    uint32_t* dst = &argb[static_cast<size_t>(y) * d.width];
    for (int x = 0; x < w; ++x, src += 4) {
      dst[x] = (static_cast<uint32_t>(src[3]) << 24) | (static_cast<uint32_t>(src[0]) << 16) |
               (static_cast<uint32_t>(src[1]) << 8) | src[2];
    }
  }
  stbi_image_free(rgba);
  if (gfx::Failed(gfx::WriteSurfacePixels(t->surface(), argb.data()))) {
    t->release();
    return nullptr;
  }
  return t;
}
