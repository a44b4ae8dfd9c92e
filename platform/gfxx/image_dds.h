#pragma once
// The DDS file reader: header, pixel-format and the first mip level of the first
// surface, uncompressed or block-compressed (DXT1, DXT3, DXT5).
#include <cstddef>
#include <cstdint>

#include "gfxx/image.h"

namespace gfxx {

struct DdsLayout {
  ImageInfo info;
  size_t dataOffset = 0;  // where level 0 starts
  size_t levelBytes = 0;  // bytes of level 0
};

bool IsDdsFile(const void* data, size_t size);
// Reads the header; false for a file this reader cannot decode or one whose
// level 0 is not all there.
bool ReadDdsLayout(const void* data, size_t size, DdsLayout* layout);
// Level 0 in A8R8G8B8 (block formats) or in the file's own format.
bool DecodeDds(const void* data, size_t size, Image* out, ImageInfo* info);

}  // namespace gfxx
