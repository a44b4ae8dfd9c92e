#include "gfxx/image_codecs.h"

#include <climits>
#include <cstring>

#include "gfxx/image.h"

// The codecs are compiled here, static to this file, so another user of the same
// headers elsewhere in the program cannot clash with them.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#define STBIW_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// The codecs may copy zero bytes from or to a null pointer (an empty PNG data chunk
// before any data); their copies go through a helper that skips empty ones.
static inline void* CodecCopy(void* to, const void* from, size_t n) { return n ? std::memcpy(to, from, n) : to; }
#define memcpy(to, from, n) CodecCopy(to, from, n)
#if defined(__GNUC__) && !defined(__clang__)
// Raised inside the codecs once they are inlined here, where a pop would not reach.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef memcpy

static_assert(STBI_MAX_DIMENSIONS == gfxx::kMaxImageSide, "one limit for every decoder");

namespace gfxx {

bool PngInfo(const uint8_t* data, size_t size, int* width, int* height, int* channels) {
  if (!data || size == 0 || size > INT_MAX) return false;
  return stbi_info_from_memory(data, static_cast<int>(size), width, height, channels) != 0;
}

bool DecodeRgba(const uint8_t* data, size_t size, std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!data || size == 0 || size > INT_MAX) return false;
  int w = 0, h = 0, comp = 0;
  stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!px) return false;
  if (w <= 0 || h <= 0) {
    stbi_image_free(px);
    return false;
  }
  rgba->assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  *width = w;
  *height = h;
  return true;
}

namespace {
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>* out) {
  out->clear();
  return stbi_write_png_to_func(AppendBytes, out, width, height, channels, pixels, width * channels) != 0 &&
         !out->empty();
}

}  // namespace gfxx
