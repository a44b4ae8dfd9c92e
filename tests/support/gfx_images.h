#pragma once
// Image files for graphics tests: BMP and PNG files made in memory from ARGB words,
// and PNG files read back.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An uncompressed BMP (24 bits, or 32 bits with the alpha byte kept) of width x height
// ARGB words given top row first.
std::vector<uint8_t> GfxMakeBmp(int width, int height, const std::vector<uint32_t>& argb, int bits = 24);
// A PNG with alpha of the same words.
std::vector<uint8_t> GfxMakePng(int width, int height, const std::vector<uint32_t>& argb);
// Reads a PNG file as ARGB words; false when it cannot.
bool GfxReadPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* argb);

// Colour helpers for pixel checks.
inline int GfxChannel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFFu); }
// How many distinct colours (4 bits a channel) a picture holds, counted over a
// coarse grid of its pixels: a flat or blank capture has one.
int GfxDistinctColours(const std::vector<uint32_t>& argb);
// True when every channel of the two colours differs by at most `tolerance`.
bool GfxNear(uint32_t a, uint32_t b, int tolerance = 1);
std::string GfxHex(uint32_t c);

// Compares a picture (ARGB words, alpha ignored) with the reviewed golden file
// tests/golden/<name>: "" when every channel is within `tolerance`, otherwise what
// differs. With CVOS_WRITE_GOLDEN=1 it writes the file instead and gives "written"
// (look at the picture before committing it).
std::string GfxCompareGolden(const std::string& name, int width, int height, const std::vector<uint32_t>& argb,
                             int tolerance = 3);

}  // namespace testsupport
