#pragma once
// Texture files: a picture found by its base name (".dds", ".png", then ".bmp"), a
// picture used as an alpha mask, and a colour BMP with an optional mask picture
// whose blue channel becomes the alpha. Each loader first builds the finished image
// in memory (the *Image calls) and then makes the texture from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Dxtools/D3D_Tools.h"
#include "app/FileAccess.h"
#include "gfxx/image.h"

// One picture in memory. A size of 0 means the picture must be a BMP file whose
// header gives its size; `available` bounds what that header may claim.
struct ImageSource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t available = 0;
};

// Finds base + ".dds", ".png" or ".bmp" (the first that exists as a file and opens),
// reads it whole with the given chunk size (at least 2048 bytes; 0 keeps the
// default) and sleep between chunks, and returns 1 with the open reader (which the
// caller closes and deletes). 0 with *reader null when none can be read.
int OpenTextureFile(const char* basePath, AsyncFileReader** reader, uint32_t chunkBytes, uint32_t sleepMs);

// The image a texture is made of: the colour picture converted to `format`
// (Unknown: the picture's own texture format) at its own size, and with a mask its
// alpha := the mask pixel's blue byte inside the overlap of the two pictures.
// Without a colour picture the mask's size and transparent black are used; with
// neither, a 2 x 2 transparent image. 0 when the colour picture is no BMP while its
// size is 0, or a picture needed for the size cannot be decoded.
int ComposeTextureImage(const ImageSource& color, const ImageSource& mask, gfxx::Format format,
                        gfxx::Image* out);

// The picture-pair format for a desktop of the given bits: A4R4G4B4 on a 16-bit
// desktop, else A8R8G8B8.
gfxx::Format PairTextureFormat(int desktopBits);
// The mask name of an image path: the path without its extension + "_m.bmp" (the
// whole path + "_m.bmp" when its name has no extension).
std::string MakeMaskFileName(const char* imagePath);

// The images of the loaders below.
int LoadTextureFileImage(uint32_t sleepMs, uint32_t chunkBytes, const char* basePath, gfxx::Image* out);
int LoadAlphaTextureImage(const char* basePath, gfxx::Image* out);
int LoadTexturePairImage(const char* maskPath, const char* colorPath, int desktopBits, gfxx::Image* out);
int LoadTextureWithMaskImage(const char* imagePath, int maskFlag, int desktopBits, gfxx::Image* out);

// The texture of the picture found by OpenTextureFile, in the file's own format.
TextureHandle LoadTextureFile(uint32_t sleepMs, uint32_t chunkBytes, const char* basePath);
// An A8 texture whose alpha is the found picture's blue byte (or its only byte).
TextureHandle LoadAlphaTexture(const char* basePath);
// Colour BMP and optional mask picture, each read with LoadTextFile (so packed
// copies are preferred), in the pair format of the adapter's desktop format; null
// when both reads fail.
TextureHandle LoadTexturePair(const char* maskPath, const char* colorPath);
// With the flag the mask is MakeMaskFileName(imagePath).
TextureHandle LoadTextureWithMask(const char* imagePath, int maskFlag);

// Makes a managed texture holding the image, under the device lock: allocated at
// power-of-two sizes, used size the image's, pixels in the image's format at the top
// left, the rest transparent black. Null when it cannot be made.
TextureHandle CreateTextureFromImage(const gfxx::Image& image);
