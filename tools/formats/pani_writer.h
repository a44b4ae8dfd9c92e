#pragma once
// Writes parts-animation files from one description, in both forms: the tagged form
// ("PAniDataFile") and the version-2 legacy binary form. Values are given as the
// reader holds them after loading (placement x and y without the legacy offsets,
// zooms in thousandths, angles in ten-thousandths of a turn), so the two files of
// one description load into the same data. A tag writer builds odd tagged files.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct PAniPlacementPlan {
  int slot = 0;
  int part = 0;
  int priority = 0;  // 0-255 to fit the legacy byte
  int x = 0, y = 0;
  int pa = 0;
  int zoomX = 1000, zoomY = 1000;  // thousandths
  int angle = 0;                   // ten-thousandths of a turn
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t second = 0;             // low three bytes
  uint8_t reverse = 0, additive = 0, filter = 0;
};

struct PAniSetPlan {
  int number = 0;
  std::string name;
  std::vector<PAniPlacementPlan> placements;
};

struct PAniPartPlan {
  int number = 0;
  std::string name;
  int graphic = 0;
  int tx = 0;
  int uv[4] = {0, 0, 0, 0};
  int size[2] = {0, 0};
  int pivot[2] = {0, 0};
  int joint[2] = {0, 0};  // tagged form only (the legacy form has none)
};

struct PAniGraphicPlan {
  int number = 0;  // the legacy form holds pages 0-49
  std::string name;
  int type = -1;   // -1: the side, as the legacy form sets it
  int side = 0;    // square pages of side x side pixels
  std::vector<uint8_t> pixels;  // blue, green, red, alpha; empty: a pattern
};

struct PAniPlan {
  std::vector<PAniSetPlan> sets;
  std::vector<PAniPartPlan> parts;
  std::vector<PAniGraphicPlan> graphics;
};

// The pattern pixels of a graphic left without any.
std::vector<uint8_t> PAniPatternPixels(int side, int seed);

// Little-endian tags and values.
class PAniTagWriter {
 public:
  PAniTagWriter& Signature();  // "PAniDataFile" and a NUL in 32 bytes
  PAniTagWriter& Tag(const char* tag);
  PAniTagWriter& Word(uint32_t value);
  PAniTagWriter& Int(int32_t value) { return Word(static_cast<uint32_t>(value)); }
  PAniTagWriter& Float(float value);
  PAniTagWriter& Byte(uint8_t value);
  PAniTagWriter& Name(const std::string& name);  // 32 bytes, NUL-padded
  PAniTagWriter& Bytes(const std::vector<uint8_t>& bytes);
  const std::vector<uint8_t>& bytes() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

std::vector<uint8_t> WritePAniTagged(const PAniPlan& plan);
std::vector<uint8_t> WritePAniLegacy(const PAniPlan& plan);

// Offsets inside a legacy file.
constexpr size_t kPAniLegacySetOffsets = 40;
constexpr size_t kPAniLegacyPartOffsets = 4040;
constexpr size_t kPAniLegacySetNames = 8040;
constexpr size_t kPAniLegacyPageBlock = 40040;

}  // namespace testsupport
