// Writes a few ranking tables, each followed by the bytes the target reads after it.
#include <cstring>
#include <string>
#include <vector>

#include "arcade/RankingTable.h"
#include "support/test_env.h"

namespace {
bool Save(const std::string& dir, const char* name, const RankingTable& table, const std::vector<uint8_t>& tail) {
  // The raw table comes first because the target takes its first sizeof(RankingTable) bytes as the
  // table and reads its later values from the tail.
  std::vector<uint8_t> bytes(sizeof table);
  std::memcpy(bytes.data(), &table, sizeof table);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return testsupport::WriteFile(dir + "/" + name, bytes);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  RankingTable defaults;
  SetDefaultRanking(&defaults);
  RankingTable odd = defaults;
  for (int i = 0; i < kRankingRows; ++i) {
    odd.rows[i].score = -1 - i;
    // Copies four letters without the terminating NUL.
    std::memcpy(odd.rows[i].initials, "WXYZ", 4);
    odd.rows[i].character = i == 0 ? 1000 : -i;
    odd.rows[i].style = 7 * i - 20;
    // Row 3 gets the lowest 32-bit int, written as a subtraction because 2147483648 does not fit
    // an int literal; row 2 gets 2000.
    odd.rows[i].palette = i == 3 ? -2147483647 - 1 : 1000 * i;
  }
  std::vector<uint8_t> tail(200);
  // The cast keeps the low eight bits: index 0 gives 11, index 1 gives 48 and index 7 gives 270 -
  // 256 = 14.
  for (size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<uint8_t>(i * 37 + 11);
  bool ok = Save(dir, "defaults", defaults, {}) && Save(dir, "defaults-tail", defaults, tail) &&
            Save(dir, "odd", odd, tail);
  return ok ? 0 : 1;
}
