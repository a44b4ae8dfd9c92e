// Writes a few packed images into the folder given: literal blocks, nested pairs,
// two blocks and a cut-short stream.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "support/test_env.h"

namespace {
using Bytes = std::vector<uint8_t>;

// The 72 bytes start as zeros, which also end the name copied to offset 4 without its terminator.
// The size goes to offset 68 with its low byte first: 14 becomes 0E 00 00 00.
Bytes Header(int32_t size) {
  Bytes h(72, 0);
  const char name[] = "seed.txt";
  for (size_t i = 0; i + 1 < sizeof name; ++i) h[4 + i] = static_cast<uint8_t>(name[i]);
  for (int i = 0; i < 4; ++i) h[68 + i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
  return h;
}

void Append(Bytes* b, const Bytes& more) { b->insert(b->end(), more.begin(), more.end()); }

// The packed length follows the table with its high byte first, unlike the size in the header, so
// 300 is written as 1, 44. Two bytes limit packed to 65535 bytes.
Bytes Block(const Bytes& table, const Bytes& packed) {
  Bytes b = table;
  b.push_back(static_cast<uint8_t>(packed.size() >> 8));
  b.push_back(static_cast<uint8_t>(packed.size()));
  Append(&b, packed);
  return b;
}

bool Save(const std::string& dir, const char* name, const Bytes& b) {
  return testsupport::WriteFile(dir + "/" + name, b);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  const Bytes literal = {255, 128, 254};
  std::string text = "[Data]\r\nKey=1 // note\r\n\tabc def\r\n";
  Bytes plain = Header(static_cast<int32_t>(text.size()));
  Append(&plain, Block(literal, Bytes(text.begin(), text.end())));

  // Codes 0x80 = "Ke", 0x81 = 0x80 'y', 0x82 = "\r\n".
  Bytes pairTable = {254, 127, 2, 'K', 'e', 0x80, 'y', '\r', '\n', 252};
  // The stated size counts unpacked text: 0x81 expands to "Key", so the block gives
  // "Key=1\r\nKey=2\r\n", twice 7 bytes.
  Bytes pairs = Header(14);
  Append(&pairs, Block(pairTable, {0x81, '=', '1', 0x82, 0x81, '=', '2', 0x82}));

  // The first block gives "abc" and the second "Ke" and "\r\n", so 3 + 2 + 2 = 7 bytes across
  // both.
  Bytes two = Header(7);
  Append(&two, Block(literal, {'a', 'b', 'c'}));
  Append(&two, Block(pairTable, {0x80, 0x82}));

  // The header promises 40 bytes, but only three bytes of stream follow it.
  Bytes cut = Header(40);
  Append(&cut, Bytes{0x10, 'A', 'B'});

  bool ok = Save(dir, "plain.ex3", plain) && Save(dir, "pairs.ex3", pairs) && Save(dir, "two.ex3", two) &&
            Save(dir, "cut.ex3", cut);
  return ok ? 0 : 1;
}
