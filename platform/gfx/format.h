#pragma once
// Pixel formats: sizes, pitches and conversion to and from 32-bit ARGB words
// (0xAARRGGBB, so a word in memory is the bytes B, G, R, A).
#include <cstddef>
#include <cstdint>

#include "gfx/types.h"

namespace gfx {

bool IsCompressedFormat(Format f);
bool IsDepthFormat(Format f);
// Bytes of one 4 x 4 block of a compressed format (0 for others).
int FormatBlockBytes(Format f);
// Bytes of one pixel of an uncompressed format (0 for compressed or unknown ones).
int FormatPixelBytes(Format f);
// True for the formats a texture can hold and the device can sample.
bool IsTextureFormat(Format f);
// True for the formats a render target can have.
bool IsRenderTargetFormat(Format f);
// The formats whose alpha channel samples as 1.
bool FormatHasAlpha(Format f);

// Bytes of one row (a row of blocks for compressed formats) and the number of rows.
int FormatRowPitch(Format f, int width);
int FormatRowCount(Format f, int height);
// Bytes of a whole image; 0 when the size does not fit or the format is unknown.
size_t FormatImageBytes(Format f, int width, int height);

// Converts a width x height image with rows `pitch` bytes apart into ARGB words,
// `dst` holding width x height words row after row. False for formats it cannot read.
bool DecodeToArgb(Format f, const uint8_t* src, int pitch, int width, int height, uint32_t* dst);
// The reverse: ARGB words (tight rows) into the format. Compressed formats are
// encoded with the cluster fit. False for formats it cannot write.
bool EncodeFromArgb(Format f, const uint32_t* src, int width, int height, uint8_t* dst, int pitch);

}  // namespace gfx
