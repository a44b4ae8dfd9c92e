#pragma once
// The BMP and PNG codecs under the image services (the one place that holds them).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfxx {

// Width, height and channel count (1 to 4) of a PNG file in memory.
bool PngInfo(const uint8_t* data, size_t size, int* width, int* height, int* channels);
// A BMP or PNG file in memory as R, G, B, A bytes, rows top-down.
bool DecodeRgba(const uint8_t* data, size_t size, std::vector<uint8_t>* rgba, int* width, int* height);
// R, G, B (3 channels) or R, G, B, A (4) bytes, rows top-down, as a PNG file.
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out);

}  // namespace gfxx
