// Fuzz target of the parts-animation reader, both forms: any bytes load or are
// refused cleanly, every record of a loaded file can be walked, and freeing gives
// every texture back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Dxtools/PAniFiles.h"
#include "fuzz_cpu_device.h"

namespace {

// Folds a field into the checksum in unsigned arithmetic, so no field value can make
// the walk itself overflow.
template <typename T>
void Add(unsigned& sum, T value) {
  sum = sum * 31u + static_cast<unsigned>(value);
}

unsigned Walk(const PAniData* d) {
  unsigned sum = 0;
  for (unsigned i = 0; i < d->sets.count; ++i) {
    for (int k = 0; k < kPAniPlacementSlots; ++k) {
      if (const PAniPlacement* p = GetPAniPlacement(d, static_cast<int>(i), k)) {
        Add(sum, p->PRID);
        Add(sum, p->PRCL);
        Add(sum, p->PRRV);
      }
    }
  }
  for (int i = 0; i < kPAniPartCount; ++i) {
    if (const PAniPart* p = GetPAniPart(d, i)) {
      Add(sum, p->PPTP);
      Add(sum, p->PPUV[3]);
      Add(sum, p->name[31]);
    }
  }
  for (unsigned i = 0; i < d->graphics.count; ++i) {
    if (const PAniGraphic* g = GetPAniGraphic(d, static_cast<int>(i))) {
      Add(sum, g->PGTP);
      if (TextureWrapper* w = HandleWrapper(g->texture)) Add(sum, w->usedWidth);
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InstallCpuDevice();
  int textures = LiveTextureCount;
  volatile unsigned sink = 0;
  for (int keep = 0; keep < 2; ++keep) {
    if (PAniData* d = ReadPAniData(data, size, keep)) {
      sink = sink + Walk(d);
      FreePAniData(d);
    }
  }
  // The legacy reader on any bytes, whatever their start.
  if (PAniData* d = ConvertLegacyPAni(data, size)) {
    sink = sink + Walk(d);
    FreePAniData(d);
  }
  if (LiveTextureCount != textures) std::abort();
  return 0;
}
