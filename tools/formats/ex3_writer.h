#pragma once
// Writes packed ".EX3" images: a 72-byte header (4 unread bytes, a 64-byte name,
// the unpacked size) and byte-pair-encoded blocks, each a pair table, a 16-bit
// big-endian packed length and the packed bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Packs `data` in blocks of at most `blockBytes` input bytes.
std::vector<uint8_t> PackEx3(const std::vector<uint8_t>& data, const std::string& name = "data.txt",
                             size_t blockBytes = 4096);
std::vector<uint8_t> PackEx3(const std::string& text, const std::string& name = "data.txt");

// Just the header with a stated size, followed by `stream` as given.
std::vector<uint8_t> Ex3WithStream(int32_t statedSize, const std::vector<uint8_t>& stream,
                                   const std::string& name = "data.txt");

// One encoded pair table (left[c] == c marks a literal code).
std::vector<uint8_t> EncodePairTable(const uint8_t left[256], const uint8_t right[256]);

}  // namespace testsupport
