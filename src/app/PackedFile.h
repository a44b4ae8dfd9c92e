#pragma once
// The packed ".EX3" copies of text and picture files (a 72-byte header and a
// byte-pair-encoded image), and the token walk of the line-list text files.
#include <cstddef>
#include <cstdint>

constexpr size_t kPackedHeaderBytes = 72;
constexpr size_t kPackedSizeOffset = 68;
// Deepest pending expansion the unpacker holds (an acyclic pair table nests at most
// 256 deep, which needs at most 257 entries).
constexpr int kUnpackStackDepth = 512;

// Frees what the slot holds (counted) and clears it; then, for an image that is
// well formed, stores a new counted buffer of the stated size + 1 (zero-terminated)
// holding the unpacked bytes and returns that size. 0 when the image is shorter
// than its header, states a size of 0, cannot be expanded into that size (more
// bytes than stated, a malformed or cyclic pair table) or the buffer cannot be had.
// Bytes the stream does not produce up to the stated size are zero.
int UnpackTextFile(const uint8_t* image, uint8_t** slot, size_t length);
// Expands the stream of a packed image (from offset 72) into `output`, which holds
// `capacity` bytes; the number of bytes produced, or -1 when the image is refused.
long UnpackBytePairs(uint8_t* output, size_t capacity, const uint8_t* image, size_t length);

// The position after the next line end (CR, and an LF after it), or the terminator.
const char* SkipLine(const char* text);
// Skips line ends, TABs, spaces and "//" comments (through their line end).
const char* SkipBlanksAndComments(const char* text);
// Skips TABs, spaces and "//" comments (through their line end).
const char* SkipSpacesAndComments(const char* text);
// From a token to the next one on the same line: see the walk in PackedFile.cpp.
const char* NextToken(const char* text);
