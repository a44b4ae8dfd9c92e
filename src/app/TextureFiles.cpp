/*
 * Turns picture files into textures in two stages: read and decode into a gfxx::Image, then upload
 * it. Single pictures come through OpenTextureFile and an AsyncFileReader, colour and mask pairs
 * through ReadPicture; both routes meet in ComposeTextureImage, which settles size, format and
 * alpha. Only the last stage, CreateTextureFromImage, takes the device lock, so no file is read or
 * decoded while these loaders hold it. File buffers belong to the reader or the loader and must
 * outlive the composing step.
 */
#include "app/TextureFiles.h"


#include "Dxtools/D3D_Images.h"
#include "host/files.h"

namespace {

constexpr uint32_t kMinChunkBytes = 2048;
const char* const kTextureExtensions[] = {".dds", ".png", ".bmp"};

// Without an adapter the result is 0, which PairTextureFormat turns into A8R8G8B8.
int DesktopFormatBits() { return Adapter ? FormatBitsPerPixel(Adapter->desktopFormat) : 0; }

// Alpha of every pixel inside both images := the mask pixel's blue byte.
void ApplyMaskAlpha(const gfxx::Image& mask, gfxx::Image* argb) {
  int h = mask.height < argb->height ? mask.height : argb->height;
  int w = mask.width < argb->width ? mask.width : argb->width;
  for (int y = 0; y < h; ++y) {
    const uint8_t* m = mask.Row(y);
    uint8_t* d = argb->Row(y);
    for (int x = 0; x < w; ++x) d[x * 4 + 3] = m[x * 4];
  }
}

// The bytes a picture spans: its given size, or for size 0 its BMP header's size.
bool PictureBytes(const ImageSource& src, size_t* size) {
  if (!src.data) return false;
  *size = src.size ? src.size : gfxx::BmpFileSizeFromHeader(src.data, src.available);
  return *size != 0;
}

// Reads a picture file whole with LoadTextFile, so a packed copy is preferred.
ImageSource ReadPicture(const char* path, char** owned) {
  ImageSource src;
  *owned = nullptr;
  if (!path) return src;
  size_t size = 0;
  char* text = LoadTextFile(path, &size);
  if (!text) return src;
  *owned = text;
  src.data = reinterpret_cast<const uint8_t*>(text);
  src.size = 0;  // the colour picture is a BMP: its header gives the size
  src.available = size;
  return src;
}

}  // namespace

gfxx::Format PairTextureFormat(int desktopBits) {
  return desktopBits == 16 ? gfxx::Format::A4R4G4B4 : gfxx::Format::A8R8G8B8;
}

std::string MakeMaskFileName(const char* imagePath) {
  std::string path = imagePath ? imagePath : "";
  size_t dot = path.rfind('.');
  size_t sep = path.find_last_of("\\/");
  // A dot counts as an extension only after the last separator: "grp\face.bmp" gives
  // "grp\face_m.bmp", while "a.b\face" gives "a.b\face_m.bmp".
  if (dot != std::string::npos && (sep == std::string::npos || sep < dot)) path.resize(dot);
  return path + "_m.bmp";
}

int ComposeTextureImage(const ImageSource& color, const ImageSource& mask, gfxx::Format format,
                        gfxx::Image* out) {
  size_t colorSize = 0, maskSize = 0;
  bool haveColor = color.data != nullptr;
  bool haveMask = mask.data != nullptr;
  if (haveColor && !PictureBytes(color, &colorSize)) return 0;
  // An unknown mask size is no failure yet: maskSize stays 0, and with a colour picture the mask
  // is then simply left out.
  if (haveMask) PictureBytes(mask, &maskSize);

  gfxx::Image image;
  if (haveColor) {
    if (!gfxx::LoadImageFromMemory(color.data, colorSize, format, &image)) return 0;
  } else {
    gfxx::Format f = format == gfxx::Format::Unknown ? gfxx::Format::A8R8G8B8 : format;
    if (haveMask) {
      gfxx::ImageInfo info;
      // Without a colour picture the mask alone supplies the dimensions, so here an unreadable
      // mask does fail the call.
      if (!maskSize || !gfxx::GetImageInfoFromMemory(mask.data, maskSize, &info)) return 0;
      if (!image.Allocate(f, info.width, info.height)) return 0;
    } else {
      if (!image.Allocate(f, 2, 2)) return 0;
    }
  }

  gfxx::Image decodedMask;
  if (haveMask && maskSize &&
      gfxx::LoadImageFromMemory(mask.data, maskSize, gfxx::Format::A8R8G8B8, &decodedMask)) {
    if (image.format == gfxx::Format::A8R8G8B8) {
      ApplyMaskAlpha(decodedMask, &image);
    } else {
      // ApplyMaskAlpha works on 4-byte pixels only, so other formats make a round trip through an
      // A8R8G8B8 copy. If the copy cannot be made, the image stays as it was and the call still
      // succeeds.
      gfxx::Image argb;
      if (argb.Allocate(gfxx::Format::A8R8G8B8, image.width, image.height) &&
          gfxx::CopySurface(image.View(), argb.View())) {
        ApplyMaskAlpha(decodedMask, &argb);
        gfxx::CopySurface(argb.View(), image.View());
      }
    }
  }
  *out = std::move(image);
  return 1;
}

int OpenTextureFile(const char* basePath, AsyncFileReader** reader, uint32_t chunkBytes, uint32_t sleepMs) {
  if (reader) *reader = nullptr;
  if (!basePath || !reader) return 0;
  AsyncFileReader* r = NewFileReader();
  if (!r) return 0;
  for (const char* ext : kTextureExtensions) {
    std::string path = std::string(basePath) + ext;
    std::string native;
    // A missing file, a directory or a failed open moves on to the next extension; a failed read
    // further down ends the search instead.
    if (!host::ResolveExisting(path, &native) || host::IsDirectory(native)) continue;
    if (!OpenFileReader(r, path.c_str())) continue;
    // A request of 512 becomes 2048 and 65536 stays; 0 leaves the reader's own setting. Both
    // settings must be in place before the read starts.
    if (chunkBytes) r->chunkSize = chunkBytes > kMinChunkBytes ? chunkBytes : kMinChunkBytes;
    if (sleepMs) r->sleepMs = sleepMs;
    if (!ReadFileAndWait(r, 0)) break;
    *reader = r;
    return 1;
  }
  DeleteFileReader(r);
  return 0;
}

int LoadTextureFileImage(uint32_t sleepMs, uint32_t chunkBytes, const char* basePath, gfxx::Image* out) {
  AsyncFileReader* r = nullptr;
  if (!OpenTextureFile(basePath, &r, chunkBytes, sleepMs)) return 0;
  ImageSource color{r->buffer, r->bytesRead, r->bytesRead};
  // An empty file is stopped here, because a size of 0 would tell ComposeTextureImage to look for
  // a BMP header. The reader owns the bytes, so it is deleted only after composing.
  int ok = color.size ? ComposeTextureImage(color, ImageSource{}, gfxx::Format::Unknown, out) : 0;
  DeleteFileReader(r);
  return ok;
}

int LoadAlphaTextureImage(const char* basePath, gfxx::Image* out) {
  AsyncFileReader* r = nullptr;
  if (!OpenTextureFile(basePath, &r, 0, 0)) return 0;
  ImageSource mask{r->buffer, r->bytesRead, r->bytesRead};
  // The picture goes in as the mask, not the colour, so its blue byte ends up as the only channel
  // of the A8 image.
  int ok = mask.size ? ComposeTextureImage(ImageSource{}, mask, gfxx::Format::A8, out) : 0;
  DeleteFileReader(r);
  return ok;
}

int LoadTexturePairImage(const char* maskPath, const char* colorPath, int desktopBits, gfxx::Image* out) {
  char* colorText = nullptr;
  char* maskText = nullptr;
  ImageSource color = ReadPicture(colorPath, &colorText);
  ImageSource mask = ReadPicture(maskPath, &maskText);
  int ok = 0;
  // One picture is enough. With neither, composing would succeed with a blank 2 x 2 image, so that
  // case must fail here.
  if (color.data || mask.data) ok = ComposeTextureImage(color, mask, PairTextureFormat(desktopBits), out);
  HeapFreeCounted(colorText);
  HeapFreeCounted(maskText);
  return ok;
}

int LoadTextureWithMaskImage(const char* imagePath, int maskFlag, int desktopBits, gfxx::Image* out) {
  if (!maskFlag) return LoadTexturePairImage(nullptr, imagePath, desktopBits, out);
  std::string mask = MakeMaskFileName(imagePath);
  // A mask file that cannot be read does not fail the load: the colour picture is then used alone.
  return LoadTexturePairImage(mask.c_str(), imagePath, desktopBits, out);
}

TextureHandle LoadTextureFile(uint32_t sleepMs, uint32_t chunkBytes, const char* basePath) {
  gfxx::Image image;
  if (!LoadTextureFileImage(sleepMs, chunkBytes, basePath, &image)) return nullptr;
  return CreateTextureFromImage(image);
}

TextureHandle LoadAlphaTexture(const char* basePath) {
  gfxx::Image image;
  if (!LoadAlphaTextureImage(basePath, &image)) return nullptr;
  return CreateTextureFromImage(image);
}

TextureHandle LoadTexturePair(const char* maskPath, const char* colorPath) {
  gfxx::Image image;
  if (!LoadTexturePairImage(maskPath, colorPath, DesktopFormatBits(), &image)) return nullptr;
  return CreateTextureFromImage(image);
}

TextureHandle LoadTextureWithMask(const char* imagePath, int maskFlag) {
  gfxx::Image image;
  if (!LoadTextureWithMaskImage(imagePath, maskFlag, DesktopFormatBits(), &image)) return nullptr;
  return CreateTextureFromImage(image);
}

TextureHandle CreateTextureFromImage(const gfxx::Image& image) {
  EnterDeviceLock();
  gfx::Texture* t = CreateTextureFromPixels(D3DDevice, image, gfx::Pool::Managed);
  TextureHandle handle = t ? WrapTexture(t, image.width, image.height) : nullptr;
  LeaveDeviceLock();
  // A handle may exist while the texture inside it is null; it is freed so that callers need to
  // test only the handle.
  if (handle && !*handle) {
    FreeTexture(handle);
    return nullptr;
  }
  return handle;
}
