#pragma once
// Textures from image files held in memory (BMP and PNG), as the texture creation
// from two images needs them.
#include <cstddef>

#include "gfx/device.h"

struct ImageFileInfo {
  int width = 0;
  int height = 0;
  gfx::Format format = gfx::Format::Unknown;  // the format the file's pixels suggest
};

// Size and pixel format of an image file in memory; false when it is no image.
bool GetImageInfoInMemory(const void* data, size_t size, ImageFileInfo* info);
// An empty texture (transparent black) of at least width x height, allocated at
// power-of-two sizes; null on failure.
gfx::Texture* CreateImageTexture(gfx::Device* device, int width, int height, gfx::Format format, gfx::Pool pool);
// A texture holding the decoded image at the top left of a power-of-two allocation
// (the rest transparent black, no scaling). Format Unknown takes the file's own.
gfx::Texture* CreateTextureFromImageInMemory(gfx::Device* device, const void* data, size_t size, gfx::Format format,
                                             gfx::Pool pool, ImageFileInfo* info);
