/*
 * Fills a zeroed block of the full file size from the plan, then cuts off the unused end unless
 * the full size is wanted. Each pattern's index fixes its place, so the plan's order doesn't
 * matter and indexes left out stay zero.
 */
#include "formats/cpf_writer.h"

#include <algorithm>

namespace testsupport {

namespace {
void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> WriteCpfFile(const CpfFilePlan& plan) {
  std::vector<uint8_t> b(kCpfFileSize, 0);
  Put32(b, 0, static_cast<uint32_t>(plan.autoGuard));
  size_t end = kCpfPatternOffset;
  for (const CpfPatternPlan& p : plan.patterns) {
    // This check keeps the writes below inside the block: 188 + 100 * 1892 is exactly 189388.
    if (p.index < 0 || p.index > 99) continue;
    size_t base = kCpfPatternOffset + kCpfPatternSize * static_cast<size_t>(p.index);
    // Tracks the highest pattern, not the last one listed: index 1 starts at 2080 and ends at
    // 3972.
    end = std::max(end, base + kCpfPatternSize);
    for (size_t s = 0; s < p.steps.size() && s < static_cast<size_t>(kCpfSteps); ++s) {
      const CpfStepPlan& st = p.steps[s];
      size_t at = base + kCpfStepSize * s;
      b[at] = st.action;
      Put16(b, at + 2, st.duration);
      Put16(b, at + 4, st.randomExtra);
      Put16(b, at + 6, st.move);
      Put16(b, at + 8, st.pattern4);
      Put16(b, at + 10, st.word10);
      Put32(b, at + 24, st.flags);
      b[at + 32] = st.heldDirection;
      b[at + 33] = st.randomMoves;
    }
    // Offsets count from the pattern's start; 40 steps of 44 bytes fill the first 1760.
    auto v = [&](size_t off, int32_t x) { Put32(b, base + off, static_cast<uint32_t>(x)); };
    v(1760, p.distanceMin), v(1764, p.distanceMax), v(1768, p.heightTest), v(1772, p.heightMin);
    v(1776, p.heightMax), v(1780, p.chance), v(1792, p.ownStance), v(1796, p.opponentStance);
    v(1800, p.opponentFreedom), v(1804, p.threat), v(1808, p.ownPatternTest), v(1812, p.ownPattern);
    v(1816, p.ownFrame), v(1820, p.ownLife), v(1828, p.hittable), v(1832, p.interruptible);
    // The cooldown is cut to 16 bits and sign-extended: 70000 is stored as 4464.
    v(1836, static_cast<int16_t>(p.cooldown)), v(1840, p.minLevel), v(1844, p.meter), v(1860, p.weight);
  }
  if (!plan.fullSize) b.resize(end);
  return b;
}

}  // namespace testsupport
