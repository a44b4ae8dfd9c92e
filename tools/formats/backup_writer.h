#pragma once
// Images of the board's backup memory: record copies with their CRC-32 and tag,
// placed into the EEPROM and SRAM files of a board folder, and the game records'
// bodies built field by field.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The standard reflected CRC-32 (0xEDB88320), computed bit by bit.
uint32_t Crc32Bitwise(const uint8_t* bytes, size_t size);

// Little-endian helpers on a byte vector.
void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value);
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at);
int64_t Get64(const std::vector<uint8_t>& bytes, size_t at);

// Puts the tag (when `withTag`) at 4 and the CRC of bytes 4 on at 0.
void SealCopy(std::vector<uint8_t>* copy, bool withTag, uint32_t tag);

// A store file of the board folder as bytes (`size` long; missing bytes read as
// `erased`), and writing it back.
std::vector<uint8_t> ReadStore(const std::string& path, size_t size, uint8_t erased);
bool WriteStore(const std::string& path, const std::vector<uint8_t>& store);

constexpr size_t kEepromSize = 0x2000;
constexpr size_t kSramSize = 0x10000;
constexpr uint32_t kGameTag = 0x4B545157u;  // "KTQW", first character in the top byte

// The stored 192 bytes of a settings record with the fifteen values, sealed.
std::vector<uint8_t> SettingsCopy(const int32_t values[15]);
// The default settings values.
extern const int32_t kDefaultSettingsValues[15];

// The bookkeeping record's two stored copies in the SRAM.
constexpr size_t kBookkeepingCopySize = 1536;
constexpr size_t kBookkeepingCopyAt[2] = {0x4000, 0x4600};

// A row of the ranking table (32 bytes): the score, up to three initials (the rest
// zero), the character, style and palette.
struct RankingRowPlan {
  int64_t score = 0;
  std::string initials;
  int32_t character = 0, style = 0, palette = 0;
};
void PutRankingRow(std::vector<uint8_t>* bytes, size_t at, const RankingRowPlan& row);

}  // namespace testsupport
