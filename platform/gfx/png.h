#pragma once
// PNG files of ARGB pictures (screen captures).
#include <cstdint>
#include <string>

namespace gfx {

// Writes width x height ARGB words (rows top to bottom) as an 8-bit RGB PNG, through
// a temporary file renamed over the target. False on any failure.
bool WritePngRgb(const std::string& path, int width, int height, const uint32_t* argb);

}  // namespace gfx
