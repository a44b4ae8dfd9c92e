// Writes small picture files into the folder given: BMP, PNG and DDS (plain and DXT1).
#include <squish.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfxx/image.h"
#include "support/test_env.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool Save(const std::string& dir, const char* name, const Bytes& b) {
  return testsupport::WriteFile(dir + "/" + name, b);
}

// Writes the low byte first whatever the host's byte order: 0x1007 becomes 07 10 00 00.
void Le32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A DDS header for a w x h picture: fourcc, or 32-bit masks when fourcc is 0.
Bytes DdsHeader(int w, int h, uint32_t fourcc) {
  Bytes b = {'D', 'D', 'S', ' '};
  // The header size leaves out the four magic bytes: 31 fields of 4 bytes follow, this one
  // included, so pixel data starts at byte 128.
  Le32(&b, 124);
  Le32(&b, 0x1007);
  Le32(&b, static_cast<uint32_t>(h));
  Le32(&b, static_cast<uint32_t>(w));
  // Pitch and depth stay 0 and the mipmap count is 1.
  for (int i = 0; i < 3; ++i) Le32(&b, i == 2 ? 1 : 0);
  for (int i = 0; i < 11; ++i) Le32(&b, 0);
  Le32(&b, 32);
  // The pixel format flags must agree with the fields below: 0x4 announces a fourcc, 0x41
  // announces RGB masks with alpha.
  Le32(&b, fourcc ? 0x4 : 0x41);
  Le32(&b, fourcc);
  Le32(&b, fourcc ? 0 : 32);
  Le32(&b, fourcc ? 0 : 0xFF0000);
  Le32(&b, fourcc ? 0 : 0xFF00);
  Le32(&b, fourcc ? 0 : 0xFF);
  Le32(&b, fourcc ? 0 : 0xFF000000u);
  Le32(&b, 0x1000);
  for (int i = 0; i < 4; ++i) Le32(&b, 0);
  return b;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  gfxx::Image img;
  if (!img.Allocate(gfxx::Format::A8R8G8B8, 6, 5)) return 1;
  // The cast wraps at 256, so byte 7 is 270 - 256 = 14. Alpha bytes vary too; the first is 3 * 37
  // + 11 = 122.
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  gfxx::Image opaque;
  // The same picture in a format without alpha, for the RGB files.
  if (!opaque.Allocate(gfxx::Format::X8R8G8B8, 6, 5) || !gfxx::CopySurface(img.View(), opaque.View())) return 1;

  Bytes bmp24, bmp32, pngRgb, pngRgba;
  bool ok = gfxx::SaveImageToMemory(gfxx::FileType::Bmp, opaque.View(), &bmp24) &&
            gfxx::SaveImageToMemory(gfxx::FileType::Bmp, img.View(), &bmp32) &&
            gfxx::SaveImageToMemory(gfxx::FileType::Png, opaque.View(), &pngRgb) &&
            gfxx::SaveImageToMemory(gfxx::FileType::Png, img.View(), &pngRgba);

  Bytes ddsArgb = DdsHeader(6, 5, 0);
  ddsArgb.insert(ddsArgb.end(), img.pixels.begin(), img.pixels.end());

  Bytes rgba(8 * 8 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 13);
  // DXT1 stores each 4 x 4 block in 8 bytes, so 8 x 8 pixels need 4 * 8 = 32 bytes. CompressImage
  // gets no buffer size, so the dimensions and format here must match its call.
  Bytes blocks(static_cast<size_t>(squish::GetStorageRequirements(8, 8, squish::kDxt1)));
  squish::CompressImage(rgba.data(), 8, 8, blocks.data(), squish::kDxt1 | squish::kColourRangeFit);
  // Le32 writes the low byte 0x44 first, which puts the letters D, X, T, 1 in the file in reading
  // order.
  Bytes dxt1 = DdsHeader(8, 8, 0x31545844u);  // "DXT1"
  dxt1.insert(dxt1.end(), blocks.begin(), blocks.end());

  // Nothing is saved unless all four encodings succeeded, and the first failed write stops the
  // rest.
  ok = ok && Save(dir, "rgb24.bmp", bmp24) && Save(dir, "argb32.bmp", bmp32) && Save(dir, "rgb.png", pngRgb) &&
       Save(dir, "rgba.png", pngRgba) && Save(dir, "argb.dds", ddsArgb) && Save(dir, "dxt1.dds", dxt1);
  return ok ? 0 : 1;
}
