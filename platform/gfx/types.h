/*
 * Gives textures, the device and the effect code one set of plain value types to pass between
 * them. Formats, pools and states are enums over uint32_t, so a state's value can travel as a bare
 * 32-bit word and be cast at either end. Result comes from the host layer, and the failures added
 * here share its type, so one Failed check covers both. The structs own nothing; a pointer inside
 * one is only as good as the object it came from.
 */
#pragma once
// The graphics layer's basic types: pixel formats, pools, rectangles, states and
// result codes. The format numbers are the classic Direct3D 9 ones, so format
// values read from data files and the names the program prints keep their meaning.
#include <cstdint>

#include "host/result.h"

namespace gfx {

using Result = host::Result;
using host::kResultFail;
using host::kResultInvalidArg;
using host::kResultOk;
using host::Failed;
using host::Succeeded;
using host::kResultOutOfMemory;

// Layer-specific failures.
constexpr Result kErrInvalidCall = static_cast<Result>(0x88760B01u);
// The literals are unsigned and need the cast to become a Result. Their low words differ from
// Direct3D 9's own error codes, so the two sets cannot be compared.
constexpr Result kErrNotAvailable = static_cast<Result>(0x88760B02u);
constexpr Result kErrDeviceLost = static_cast<Result>(0x88760B03u);
constexpr Result kErrDeviceNotReset = static_cast<Result>(0x88760B04u);
constexpr Result kErrWrongThread = static_cast<Result>(0x88760B05u);
// Texture::unlockRect returns this for an injected failure and leaves the texture locked.
constexpr Result kErrWasStillDrawing = static_cast<Result>(0x88760B06u);

// The first character lands in the lowest byte, so 'D','X','T','1' gives 0x31545844. Going through
// uint8_t keeps a negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Plain numbers and four-character codes share one 32-bit range without clashing, because the
// plain numbers end at 117. Being listed here does not make a format usable: Texture::Create asks
// the format checks for the requested usage.
enum class Format : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  R3G3B2 = 27,
  A8 = 28,
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,
  A2B10G10R10 = 31,
  A8B8G8R8 = 32,
  X8B8G8R8 = 33,
  G16R16 = 34,
  A2R10G10B10 = 35,
  A16B16G16R16 = 36,
  A8P8 = 40,
  P8 = 41,
  L8 = 50,
  A8L8 = 51,
  A4L4 = 52,
  V8U8 = 60,
  L6V5U5 = 61,
  X8L8V8U8 = 62,
  Q8W8V8U8 = 63,
  V16U16 = 64,
  A2W10V10U10 = 67,
  UYVY = FourCC('U', 'Y', 'V', 'Y'),
  R8G8_B8G8 = FourCC('R', 'G', 'B', 'G'),
  YUY2 = FourCC('Y', 'U', 'Y', '2'),
  G8R8_G8B8 = FourCC('G', 'R', 'G', 'B'),
  DXT1 = FourCC('D', 'X', 'T', '1'),
  DXT2 = FourCC('D', 'X', 'T', '2'),
  DXT3 = FourCC('D', 'X', 'T', '3'),
  DXT4 = FourCC('D', 'X', 'T', '4'),
  DXT5 = FourCC('D', 'X', 'T', '5'),
  D16_LOCKABLE = 70,
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D24X8 = 77,
  D24X4S4 = 79,
  D16 = 80,
  L16 = 81,
  D32F_LOCKABLE = 82,
  D24FS8 = 83,
  VERTEXDATA = 100,
  INDEX16 = 101,
  INDEX32 = 102,
  Q16W16V16U16 = 110,
  MULTI2_ARGB8 = FourCC('M', 'E', 'T', '1'),
  R16F = 111,
  G16R16F = 112,
  A16B16G16R16F = 113,
  R32F = 114,
  G32R32F = 115,
  A32B32G32R32F = 116,
  CxV8U8 = 117,
};

// Texture::Create accepts render targets and depth buffers in Default only.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

// Usage bits of a texture.
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageDynamic = 0x200;

enum class ResourceType : uint32_t { Surface = 1, Texture = 3 };

// Right and bottom are exclusive: a whole 64x32 level is 0, 0, 64, 32. Texture::lockRect rejects
// empty and reversed rectangles.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The pitch is in bytes from one row to the next, or from one row of blocks to the next for
// compressed formats. It belongs to the whole level, even when only a part is locked.
struct LockedRect {
  int pitch = 0;
  void* bits = nullptr;
};

// What a texture level (or a surface) is.
struct SurfaceDesc {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Surface;
  uint32_t usage = 0;
  Pool pool = Pool::Default;
  uint32_t multiSampleType = 0;
  uint32_t multiSampleQuality = 0;
  int width = 0;
  int height = 0;
};

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  Format format = Format::Unknown;
};

// The vertex the device draws: pre-transformed screen coordinates (x, y in pixels,
// z in 0..1, rhw = 1/w), diffuse and specular ARGB, one texture coordinate pair.
struct TransformedVertex {
  // The field order is the memory layout: position at byte 0, diffuse at 16, specular at 20,
  // texture coordinates at 24.
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(TransformedVertex) == 32, "the vertex is 32 bytes");

// The one vertex format the device knows: position with rhw, diffuse, specular, one
// texture coordinate set.
constexpr uint32_t kFvfTransformed = 0x004;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTex1 = 0x100;
// The four bits add up to 0x1C4. A change here has to go together with the fields of
// TransformedVertex.
constexpr uint32_t kFvfScreenVertex = kFvfTransformed | kFvfDiffuse | kFvfSpecular | kFvfTex1;

enum class PrimitiveType : uint32_t { LineList = 2, TriangleList = 4 };

// Clear flags.
constexpr uint32_t kClearTarget = 0x1;
constexpr uint32_t kClearZBuffer = 0x2;
constexpr uint32_t kClearStencil = 0x4;

// Numbered from 0 without gaps so that Count, here 27, can size a table indexed by state. These
// are not Direct3D 9's state numbers, and new states belong before Count.
enum class RenderState : uint32_t {
  ZEnable,
  ZWriteEnable,
  ZFunc,
  AlphaTestEnable,
  AlphaRef,
  AlphaFunc,
  MultiSampleAntialias,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  BlendOp,
  SeparateAlphaBlendEnable,
  SrcBlendAlpha,
  DestBlendAlpha,
  BlendOpAlpha,
  ColorVertex,
  FogEnable,
  FillMode,
  ShadeMode,
  DitherEnable,
  SpecularEnable,
  CullMode,
  LastPixel,
  Lighting,
  NormalizeNormals,
  ColorWriteEnable,
  ScissorTestEnable,
  Count
};

// Values run on from 1, so zero is no valid blend. Effect files can name the first ten;
// SrcAlphaSat and the two Both values have no name there.
enum class Blend : uint32_t {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor,
  SrcAlphaSat,
  BothSrcAlpha,     // source SrcAlpha, destination InvSrcAlpha
  BothInvSrcAlpha,  // source InvSrcAlpha, destination SrcAlpha
};

enum class BlendOp : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };

enum class CompareFunc : uint32_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

enum class CullMode : uint32_t { None = 1, Clockwise, CounterClockwise };
enum class FillMode : uint32_t { Point = 1, Wireframe, Solid };
enum class ShadeMode : uint32_t { Flat = 1, Gouraud };

// Indexes from 0 with Count last, like RenderState.
enum class StageState : uint32_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  TexCoordIndex,
  Count
};

enum class StageOp : uint32_t {
  Disable = 1,
  SelectArg1,
  SelectArg2,
  Modulate,
  Modulate2x,
  Modulate4x,
  Add,
};

// The values have a gap between 2 and 4, so they cannot be used as a dense index.
enum class StageArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2, Specular = 4 };

enum class SamplerState : uint32_t { AddressU, AddressV, MagFilter, MinFilter, MipFilter, MaxAnisotropy, Count };

enum class TextureAddress : uint32_t { Wrap = 1, Mirror, Clamp, Border };

// Explicit numbers with a gap after 3. Effect files choose between Point and Linear only.
enum class TextureFilterType : uint32_t {
  None = 0,
  Point = 1,
  Linear = 2,
  Anisotropic = 3,
  PyramidalQuad = 6,
  GaussianQuad = 7,
};

// The default covers the full depth range but has no area, so width and height must be filled in.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

}  // namespace gfx
