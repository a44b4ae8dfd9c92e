#pragma once
// Image files and pixel surfaces: decoding BMP, PNG and DDS files held in memory,
// reading their description, copying pixels between surfaces of different formats,
// and saving a surface as a BMP or PNG file. Everything here works on CPU pixels.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/types.h"

namespace gfxx {

// Pixel formats are the device's own. Multi-byte pixels are stored little-endian:
// an A8R8G8B8 pixel is the bytes B, G, R, A.
using Format = gfx::Format;

// Kinds of image file.
enum class FileType : int { Bmp = 0, Png = 3, Dds = 4 };

// What a file holds, without decoding it.
struct ImageInfo {
  int width = 0;
  int height = 0;
  Format format = Format::Unknown;  // the file's own pixel format
  FileType fileType = FileType::Bmp;
  int mipLevels = 1;
};

// A view of pixels owned by someone else.
struct Surface {
  Format format = Format::Unknown;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
  uint8_t* bits = nullptr;
};

// Pixels owned by the image, rows tightly packed.
struct Image {
  Format format = Format::Unknown;
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<uint8_t> pixels;

  // Sizes the image (pixels zeroed); false for a format that cannot be held or a
  // size that is not positive.
  bool Allocate(Format f, int w, int h);
  Surface View();
  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * pitch; }
};

// Largest width or height accepted from a file.
constexpr int kMaxImageSide = 16384;

// Bytes per pixel of a format surfaces can hold (A8R8G8B8, X8R8G8B8, R8G8B8,
// R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, A8, L8, A8L8); 0 for any other.
int BytesPerPixel(Format f);
bool HasAlpha(Format f);

// The format a texture takes when it keeps a file's own format: formats surfaces
// cannot hold (palettes, luminance, block-compressed) become X8R8G8B8 or A8R8G8B8.
Format TextureFormatForFile(Format fileFormat);

// The description of an image file in memory; false when it is no BMP, PNG or DDS
// file this layer can decode.
bool GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);

// Decodes an image file in memory into `out` in the given format (Unknown: the
// file's texture format, see TextureFormatForFile). The image has the file's size.
bool LoadImageFromMemory(const void* data, size_t size, Format format, Image* out,
                         ImageInfo* info = nullptr);

// Copies `src` into `dst`, converting the pixel format, without scaling or filtering:
// pixel (x, y) of dst takes pixel (x, y) of src; dst pixels outside src become
// transparent black. False when either format cannot be held.
bool CopySurface(const Surface& src, const Surface& dst);

// Encodes a surface as a BMP (32 bits with alpha formats, else 24) or PNG file.
bool SaveImageToMemory(FileType type, const Surface& src, std::vector<uint8_t>* out);
bool SaveImageToFile(std::string_view path, FileType type, const Surface& src);

// The file-size field of a BMP file's header, checked against the bytes there: 0 when
// the data is no BMP, the field is 0 or it claims more bytes than `available`.
size_t BmpFileSizeFromHeader(const void* data, size_t available);

}  // namespace gfxx
