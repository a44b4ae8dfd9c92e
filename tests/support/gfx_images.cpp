/*
 * Builds BMP and PNG files in memory from ARGB words, reads PNGs back, and compares pictures with
 * tolerance. GfxCompareGolden ties the pieces together: it either encodes the picture through
 * GfxMakePng and writes it, or loads the golden through GfxReadPng and checks pixel by pixel with
 * GfxNear, printing mismatches with GfxHex. Pictures are flat vectors, top row first, where pixel
 * (x, y) sits at y * width + x.
 */
#include "gfx_images.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_env.h"

namespace testsupport {

namespace {
// Low byte first, since BMP fields are little-endian; 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> GfxMakeBmp(int width, int height, const std::vector<uint32_t>& argb, int bits) {
  int bpp = bits == 32 ? 4 : 3;
  // BMP rows are padded to a multiple of four bytes: at 24 bits, a width of 2 needs 6 bytes and
  // gives (6 + 3) & ~3 = 8, while a width of 4 needs 12 and stays 12.
  int rowBytes = (width * bpp + 3) & ~3;
  uint32_t dataBytes = static_cast<uint32_t>(rowBytes) * height;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  // The file size: a 14-byte file header, a 40-byte info header, then the pixel rows. The 54
  // written two fields later is the offset of those rows.
  Put32(b, 54 + dataBytes);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));  // positive: rows bottom to top
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits == 32 ? 32 : 24));
  Put32(b, 0);
  Put32(b, dataBytes);
  // Horizontal and vertical resolution in pixels per metre, about 72 dots per inch.
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  // The positive height in the header promises the bottom row first, so the top-down input is
  // walked backwards.
  for (int y = height - 1; y >= 0; --y) {
    size_t start = b.size();
    for (int x = 0; x < width; ++x) {
      uint32_t c = argb[static_cast<size_t>(y) * width + x];
      b.push_back(static_cast<uint8_t>(c));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c >> 16));
      if (bpp == 4) b.push_back(static_cast<uint8_t>(c >> 24));
    }
    while (b.size() - start < static_cast<size_t>(rowBytes)) b.push_back(0);
  }
  return b;
}

std::vector<uint8_t> GfxMakePng(int width, int height, const std::vector<uint32_t>& argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  // An ARGB word lies in little-endian memory as B, G, R, A, so this format lets libpng take the
  // words without swapping channels.
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> out;
  // With a null buffer libpng only reports the size needed, which the second call then fills.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr)) return out;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr)) out.clear();
  out.resize(size);
  return out;
}

bool GfxReadPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  // The header read above supplies the dimensions, so the buffer is sized before the pixels are
  // decoded. When decoding fails, argb has already been overwritten, but width and height are
  // untouched.
  argb->assign(static_cast<size_t>(image.width) * image.height, 0u);
  if (!png_image_finish_read(&image, nullptr, argb->data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

bool GfxNear(uint32_t a, uint32_t b, int tolerance) {
  // Shifts 0, 8, 16 and 24 cover blue, green, red and alpha, so a caller that wants alpha ignored
  // must make it equal first.
  for (int s = 0; s < 32; s += 8) {
    if (std::abs(GfxChannel(a, s) - GfxChannel(b, s)) > tolerance) return false;
  }
  return true;
}

std::string GfxHex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", c);
  return buf;
}

}  // namespace testsupport

namespace testsupport {

std::string GfxCompareGolden(const std::string& name, int width, int height, const std::vector<uint32_t>& argb,
                             int tolerance) {
  const std::string golden = SourceDir() + "/tests/golden/" + name;
  // Only the first character is tested. The result "written" is not empty, so a caller that takes
  // "" as a match does not count a writing run as a pass.
  if (const char* w = std::getenv("CVOS_WRITE_GOLDEN"); w && *w == '1') {
    return WriteFile(golden, GfxMakePng(width, height, argb)) ? "written" : "cannot write " + golden;
  }
  int gw = 0, gh = 0;
  std::vector<uint32_t> want;
  if (!GfxReadPng(golden, &gw, &gh, &want)) return golden + " is missing: run with CVOS_WRITE_GOLDEN=1 and review it";
  // The pixel loop indexes both vectors with one counter, so sizes must agree before it starts.
  if (gw != width || gh != height || want.size() != argb.size()) {
    return golden + " is " + std::to_string(gw) + " x " + std::to_string(gh) + ", the picture " + std::to_string(width) +
           " x " + std::to_string(height);
  }
  std::string report;
  int differ = 0;
  for (size_t i = 0; i < argb.size(); ++i) {
    // Forcing both alphas to 0xFF makes that channel's difference zero, leaving only the colour to
    // compare.
    if (GfxNear(argb[i] | 0xFF000000u, want[i] | 0xFF000000u, tolerance)) continue;
    // Every mismatch is counted but only the first five are spelled out. The index is turned back
    // into a position: at width 640, index 1300 is pixel (20, 2).
    if (differ++ < 5) {
      report += "pixel (" + std::to_string(i % static_cast<size_t>(width)) + ", " +
                std::to_string(i / static_cast<size_t>(width)) + "): " + GfxHex(argb[i]) + " vs " + GfxHex(want[i]) + "\n";
    }
  }
  if (differ) report += std::to_string(differ) + " pixels differ from " + golden;
  return report;
}

int GfxDistinctColours(const std::vector<uint32_t>& argb) {
  std::vector<uint32_t> seen;
  // Steps through the flat index, so samples shift sideways between rows at most widths: at width
  // 640, row 0 ends with x = 582 and row 1 begins with x = 39. An empty picture gives 0.
  for (size_t i = 0; i < argb.size(); i += 97) {
    // Drops alpha and the low four bits of each channel, so 0x12 and 0x1F count as the same level
    // and slight noise rarely adds colours.
    uint32_t c = argb[i] & 0xF0F0F0u;
    bool found = false;
    for (uint32_t s : seen) found = found || s == c;
    if (!found) seen.push_back(c);
  }
  return static_cast<int>(seen.size());
}

}  // namespace testsupport
