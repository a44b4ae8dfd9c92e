/*
 * Turns a move list and its trailing ini sections into one command text, using the plan's line end
 * throughout. The flag helpers make the decimal digit strings that a caller puts into a move's
 * flag fields.
 */
#include "formats/command_file_writer.h"

namespace testsupport {

namespace {
std::string Digits(uint32_t bits, uint32_t firstBit, int count) {
  // Digits run from the highest bit down and lose their leading zeros: 0x13 over seven bits is
  // 0010011, returned as 10011.
  std::string s;
  for (int d = count - 1; d >= 0; --d) s += (bits & (firstBit << d)) ? '1' : '0';
  size_t nz = s.find_first_not_of('0');
  return nz == std::string::npos ? "0" : s.substr(nz);
}
}  // namespace

std::string MoveFlagNumber(unsigned cancelClass, uint32_t bits) {
  std::string low = Digits(bits, 0x1, 7);
  // Padding to seven places keeps the class in the eighth digit: class 2 with bits 0x5 gives
  // 20000101, class 0 just 101.
  if (cancelClass == 0) return low;
  while (low.size() < 7) low.insert(low.begin(), '0');
  return std::to_string(cancelClass % 10) + low;
}

std::string MoveFlagNumber2(uint32_t bits) { return Digits(bits, 0x100, 7); }

std::string WriteCommandFileText(const CommandFilePlan& plan) {
  const std::string& e = plan.lineEnd;
  std::string out;
  for (const std::string& line : plan.preamble) out += line + e;
  for (const CommandMovePlan& m : plan.moves) {
    if (!m.comment.empty()) out += "// " + m.comment + e;
    out += std::to_string(m.number) + " " + m.command + " " + m.flags1 + " " + m.flags2 + " " +
           std::to_string(m.pattern) + " " + std::to_string(m.meterCost) + " " + std::to_string(m.partnerMode) + " " +
           std::to_string(m.useLimit) + " " + std::to_string(m.airLimit) + e;
  }
  out += "END" + e + e;
  out += WriteIniSections(plan.sections, e);
  return out;
}

}  // namespace testsupport
