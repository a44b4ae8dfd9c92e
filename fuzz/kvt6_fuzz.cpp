// Fuzz target of the character data file reader: any bytes load or fail cleanly,
// and every block a load takes is given back when the table is freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Dxtools/Kvt6Data.h"

namespace {

// Touches every record a loaded table points at, so a bad pointer shows at once.
unsigned Walk(const Kvt6Data* data) {
  unsigned sum = 0;
  for (unsigned n = 0; n < kKvt6PatternSlots; ++n) {
    const Kvt6Pattern* p = GetKvt6Pattern(data, static_cast<int>(n));
    if (!p) continue;
    for (unsigned i = 0; i < p->frameCount(); ++i) {
      const Kvt6Frame* f = GetKvt6Frame(data, static_cast<int>(n), static_cast<int>(i));
      sum += f->AFDL;
      if (f->status) sum += f->status->ASSS + (f->status->ASV0 ? f->status->ASV0->mode : 0u) +
                            (f->status->AST0 ? f->status->AST0->byteValue : 0u);
      if (f->attack) sum += static_cast<unsigned>(f->attack->ATGD);
      for (unsigned s = 0; f->conditionSlots && s < f->conditionSlotCount; ++s) {
        if (f->conditionSlots[s]) sum += static_cast<unsigned>(f->conditionSlots[s]->IFTP);
      }
      for (unsigned s = 0; f->effectSlots && s < f->effectSlotCount; ++s) {
        if (f->effectSlots[s]) sum += static_cast<unsigned>(f->effectSlots[s]->EFNO);
      }
      for (unsigned s = 0; f->HRNM_slots && s < f->HRNM_slotCount; ++s) sum += static_cast<unsigned>(IsBoxSet(f->HRNM_slots[s]));
      for (unsigned s = 0; f->HRAT_slots && s < f->HRAT_slotCount; ++s) sum += static_cast<unsigned>(IsBoxSet(f->HRAT_slots[s]));
    }
  }
  return sum;
}

const uint8_t kHeader[40] = {'K', 'e', 'l', 'v', 'o', 't', '6', 'D', 'a', 't', 'a', 'F', 'i', 'l', 'e', 0,
                             0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                             '_', 'S', 'T', 'R', 0,   0,   0,   0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  int before = LiveBlockCount;
  Kvt6Data* data = NewKvt6Data();
  if (!data) return 0;
  Kvt6ReadError error;
  // The input as a whole file, then again behind a valid header (so that inputs
  // without the signature still reach the tag reader), into the same table: the
  // second load meets the patterns of the first.
  LoadKvt6DataBuffer(bytes, size, data, &error);
  if (size < sizeof kHeader || std::memcmp(bytes, kHeader, sizeof kHeader) != 0) {
    std::vector<uint8_t> framed(kHeader, kHeader + sizeof kHeader);
    framed.insert(framed.end(), bytes, bytes + size);
    LoadKvt6DataBuffer(framed.data(), framed.size(), data, &error);
  }
  volatile unsigned sink = Walk(data);
  (void)sink;
  FreeKvt6Data(data);
  if (LiveBlockCount != before) std::abort();  // a block was lost
  return 0;
}
