/*
 * Assembles backup records in byte vectors and moves whole store images between files and memory.
 * Numbers are laid down low byte first through Put32, a 64-bit score as two halves. SealCopy comes
 * last on a record, since its checksum covers everything from byte 4 on and a later change would
 * no longer match.
 */
#include "formats/backup_writer.h"

#include "formats/file_io.h"

namespace testsupport {

const int32_t kDefaultSettingsValues[15] = {static_cast<int32_t>(0xF0FF0010u), 2, 2, 2, 2, 2, 0, 0, 0, 1, 0, 0, 0,
                                            1, 0};

uint32_t Crc32Bitwise(const uint8_t* bytes, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  // Writing past the end grows the vector, zero-filling any gap; Get32 instead throws when out of
  // range.
  if (bytes->size() < at + 4) bytes->resize(at + 4);
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes.at(at + i);
  return v;
}

int64_t Get64(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int64_t>(static_cast<uint64_t>(Get32(bytes, at)) | static_cast<uint64_t>(Get32(bytes, at + 4)) << 32);
}

void SealCopy(std::vector<uint8_t>* copy, bool withTag, uint32_t tag) {
  // The tag goes in first because the checksum includes it.
  if (withTag) Put32(copy, 4, tag);
  Put32(copy, 0, Crc32Bitwise(copy->data() + 4, copy->size() - 4));
}

std::vector<uint8_t> ReadStore(const std::string& path, size_t size, uint8_t erased) {
  std::string file = ReadFile(path);
  std::vector<uint8_t> store(size, erased);
  for (size_t i = 0; i < file.size() && i < size; ++i) store[i] = static_cast<uint8_t>(file[i]);
  return store;
}

bool WriteStore(const std::string& path, const std::vector<uint8_t>& store) { return WriteFile(path, store); }

void PutRankingRow(std::vector<uint8_t>* bytes, size_t at, const RankingRowPlan& row) {
  const uint64_t score = static_cast<uint64_t>(row.score);
  Put32(bytes, at, static_cast<uint32_t>(score));
  Put32(bytes, at + 4, static_cast<uint32_t>(score >> 32));
  // Initials after the third are dropped, and short names are padded with zeros.
  for (size_t i = 0; i < 8; ++i) (*bytes)[at + 8 + i] = i < 3 && i < row.initials.size() ? static_cast<uint8_t>(row.initials[i]) : 0;
  Put32(bytes, at + 16, static_cast<uint32_t>(row.character));
  Put32(bytes, at + 20, static_cast<uint32_t>(row.style));
  Put32(bytes, at + 24, static_cast<uint32_t>(row.palette));
  Put32(bytes, at + 28, 0);
}

std::vector<uint8_t> SettingsCopy(const int32_t values[15]) {
  std::vector<uint8_t> copy(192, 0);
  for (int i = 0; i < 15; ++i) Put32(&copy, 8 + 4 * i, static_cast<uint32_t>(values[i]));
  // The filler starts right behind the fifteen values, 8 + 4 * 15 = 68, and falls by two per byte
  // from 0xFF to 9.
  for (size_t k = 0; 68 + k < copy.size(); ++k) copy[68 + k] = static_cast<uint8_t>(0xFF - 2 * k);
  SealCopy(&copy, true, kGameTag);
  return copy;
}

}  // namespace testsupport
