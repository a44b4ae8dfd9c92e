/*
 * Encodes packed 32-bit pixels as an 8-bit RGB PNG in a temporary file beside the target, then
 * renames it into place only if encoding and closing both succeed.
 */
#include "gfx/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace gfx {

namespace {
// libpng reports errors by longjmp; this keeps the file handle safe across it.
bool WriteRows(FILE* f, int width, int height, const uint32_t* argb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Built before setjmp, so an error jump lands within its lifetime and the return still frees it.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are contiguous with no padding; widening before the multiply avoids int overflow on
    // large images.
    const uint32_t* src = argb + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The casts keep the low 8 bits, so 0xFF102030 is stored as 10 20 30 and alpha is dropped.
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool WritePngRgb(const std::string& path, int width, int height, const uint32_t* argb) {
  if (width <= 0 || height <= 0 || !argb) return false;
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = WriteRows(f, width, height, argb);
  // Closing comes first in the expression so it runs even after a failed encode; it also flushes
  // buffered data, which can fail.
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace gfx
