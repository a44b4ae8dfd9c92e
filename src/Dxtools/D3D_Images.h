#pragma once
// Textures from image files held in memory (BMP, PNG and DDS, decoded by gfxx) and
// from decoded images, placed at the top left of a power-of-two allocation.
#include <cstddef>

#include "gfx/device.h"
#include "gfxx/image.h"

struct ImageFileInfo {
  int width = 0;
  int height = 0;
  gfx::Format format = gfx::Format::Unknown;  // the format a texture of the file takes
};

// Size and texture format of an image file in memory; false when it is no image.
bool GetImageInfoInMemory(const void* data, size_t size, ImageFileInfo* info);
// An empty texture (transparent black) of at least width x height, allocated at
// power-of-two sizes; null on failure.
gfx::Texture* CreateImageTexture(gfx::Device* device, int width, int height, gfx::Format format, gfx::Pool pool);
// A texture in the image's format holding its pixels at the top left (the rest
// transparent black); null on failure.
gfx::Texture* CreateTextureFromPixels(gfx::Device* device, const gfxx::Image& image, gfx::Pool pool);
// The decoded file in such a texture. Format Unknown takes the file's own.
gfx::Texture* CreateTextureFromImageInMemory(gfx::Device* device, const void* data, size_t size, gfx::Format format,
                                             gfx::Pool pool, ImageFileInfo* info);
