#pragma once
// Hand-built fixtures of the editor's files: the Kelvot4 character container,
// and small parts and sprite-cut files to hold in it. The writers build every
// byte from the file layouts themselves, independently of the editor's code.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct Kvt4FixBox {
  int slot;  // 0-24 or 40-47
  int16_t x1, y1, x2, y2;
};

struct Kvt4FixFrame {
  std::vector<uint8_t> anim;    // 44 bytes (zero-padded)
  std::vector<uint8_t> status;  // 56 bytes (zero-padded)
  std::vector<Kvt4FixBox> boxes;  // pool order: slots ascending
  std::vector<uint8_t> attack;  // 88 bytes, empty: no attack record
  std::vector<std::pair<int, std::vector<uint8_t>>> conditions;  // slot 0-7, 52 bytes
  std::vector<std::pair<int, std::vector<uint8_t>>> effects;     // slot 0-7, 52 bytes
};

struct Kvt4FixPattern {
  int number = 0;
  uint32_t moveClass = 0;
  uint32_t moveLevel = 0;
  std::vector<Kvt4FixFrame> frames;
};

struct Kvt4Fixture {
  std::vector<Kvt4FixPattern> patterns;  // ascending pattern numbers
  std::vector<uint8_t> parts;
  std::vector<uint8_t> cg;
  std::vector<std::pair<int, std::string>> names;  // pattern number, name
  bool dataOnly = false;
};

// The container's bytes.
std::vector<uint8_t> WriteKvt4Fixture(const Kvt4Fixture& fixture);

// A parts file (version 2) holding the named sets (set number, name).
std::vector<uint8_t> MakeKvt4PartsFile(const std::vector<std::pair<int, std::string>>& sets);
// A sprite-cut file ("Tarnel Kit3") holding empty images in the named slots.
std::vector<uint8_t> MakeKvt4CgFile(const std::vector<std::pair<int, std::string>>& images);

// Little-endian field access.
void PutLe16(std::vector<uint8_t>& b, size_t at, uint16_t v);
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v);
uint16_t GetLe16(const std::vector<uint8_t>& b, size_t at);
uint32_t GetLe32(const std::vector<uint8_t>& b, size_t at);

}  // namespace testsupport
