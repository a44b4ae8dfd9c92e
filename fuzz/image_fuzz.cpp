// The image loaders: file description, decoding into several formats, the texture
// composition of a colour picture with a mask picture, and saving what decoded.
#include <cstdint>
#include <vector>

#include "app/TextureFiles.h"
#include "gfxx/image.h"

namespace {
constexpr int64_t kMaxPixels = 1 << 22;  // keeps a tiny file from asking for a huge picture

bool Small(const uint8_t* data, size_t size) {
  gfxx::ImageInfo info;
  if (!gfxx::GetImageInfoFromMemory(data, size, &info)) return true;  // refused before decoding
  return static_cast<int64_t>(info.width) * info.height <= kMaxPixels;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfxx::BmpFileSizeFromHeader(data, size);
  if (!Small(data, size)) return 0;
  for (gfxx::Format f : {gfxx::Format::Unknown, gfxx::Format::A8R8G8B8, gfxx::Format::A4R4G4B4, gfxx::Format::A8}) {
    gfxx::Image img;
    if (gfxx::LoadImageFromMemory(data, size, f, &img) && f == gfxx::Format::Unknown) {
      std::vector<uint8_t> out;
      gfxx::SaveImageToMemory(gfxx::FileType::Bmp, img.View(), &out);
    }
  }
  // The same bytes as colour and mask pictures, whole and split in two.
  size_t cut = size > 1 ? data[0] * size / 256 : 0;
  if (!Small(data + cut, size - cut) || !Small(data, cut)) return 0;
  gfxx::Image composed;
  ComposeTextureImage(ImageSource{data, 0, size}, ImageSource{data + cut, 0, size - cut}, gfxx::Format::A8R8G8B8,
                      &composed);
  ComposeTextureImage(ImageSource{data, cut, cut}, ImageSource{data + cut, size - cut, size - cut},
                      gfxx::Format::Unknown, &composed);
  ComposeTextureImage(ImageSource{}, ImageSource{data, size, size}, gfxx::Format::A8, &composed);
  return 0;
}
