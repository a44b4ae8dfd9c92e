/*
 * Turns image files held in memory into single-level textures. The file is decoded to pixels, a
 * texture with power-of-two sides is created, and the rows are copied into its top left corner.
 * Callers own the returned texture and can ask for the file's own size, which they need to tell
 * the picture from the unused rest.
 */
#include "Dxtools/D3D_Images.h"

#include <cstdint>
#include <cstring>

#include "gfx/format.h"

namespace {
// Rounds up from 1 and stops at 16384: 640 gives 1024, 512 stays 512.
int PowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 14)) p <<= 1;
  return p;
}
}  // namespace

// The two layers number their formats alike.
bool GetImageInfoInMemory(const void* data, size_t size, ImageFileInfo* info) {
  gfxx::ImageInfo file;
  if (!info || !gfxx::GetImageInfoFromMemory(data, size, &file)) return false;
  info->width = file.width;
  info->height = file.height;
  info->format = gfxx::TextureFormatForFile(file.format);
  return true;
}

gfx::Texture* CreateImageTexture(gfx::Device* device, int width, int height, gfx::Format format, gfx::Pool pool) {
  if (!device || width <= 0 || height <= 0) return nullptr;
  if (format == gfx::Format::Unknown) format = gfx::Format::A8R8G8B8;
  gfx::Texture* t = nullptr;
  if (gfx::Failed(device->createTexture(PowerOfTwo(width), PowerOfTwo(height), 1, 0, format, pool, &t))) return nullptr;
  return t;
}

gfx::Texture* CreateTextureFromPixels(gfx::Device* device, const gfxx::Image& image, gfx::Pool pool) {
  gfx::Format format = image.format;
  int bpp = gfxx::BytesPerPixel(image.format);
  // Rows are copied as raw bytes, so both layers must agree on the size of a pixel.
  if (image.pixels.empty() || bpp == 0 || gfx::FormatPixelBytes(format) != bpp) return nullptr;
  gfx::Texture* t = CreateImageTexture(device, image.width, image.height, format, pool);
  if (!t) return nullptr;
  gfx::LockedRect lr;
  if (gfx::Failed(t->lockRect(0, &lr, nullptr, 0)) || !lr.bits) {
    t->release();
    return nullptr;
  }
  auto* bits = static_cast<uint8_t*>(lr.bits);
  for (int y = 0; y < image.height; ++y) {
    // Source and target rows are stepped separately because the texture's pitch may be larger than
    // the picture's row.
    std::memcpy(bits + static_cast<size_t>(y) * lr.pitch, image.Row(y), static_cast<size_t>(image.width) * bpp);
  }
  t->unlockRect(0);
  return t;
}

gfx::Texture* CreateTextureFromImageInMemory(gfx::Device* device, const void* data, size_t size, gfx::Format format,
                                             gfx::Pool pool, ImageFileInfo* info) {
  if (!device) return nullptr;
  gfxx::Image image;
  gfxx::ImageInfo file;
  if (!gfxx::LoadImageFromMemory(data, size, format, &image, &file)) return nullptr;
  // Filled before the texture is made, so it can be set even when null is returned. A 640 x 480
  // file reports that size although its texture is 1024 x 512.
  if (info) {
    info->width = file.width;
    info->height = file.height;
    info->format = gfxx::TextureFormatForFile(file.format);
  }
  return CreateTextureFromPixels(device, image, pool);
}
