// Fuzz target of the stage build: any bytes as a stage data file expand (or build
// nothing), run a few frames of the layer passes with their spawns and conditions,
// draw, and give every block and texture back when the stage is freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "fuzz_cpu_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InstallCpuDevice();
  static bool ready = false;
  if (!ready) {
    InitGrpManager();
    CreateDrawList(&DefaultDrawList, kDefaultDrawListBuckets, 4000);
    InitCellTextureCache();
    ready = true;
  }
  int blocks = LiveBlockCount, textures = LiveTextureCount;

  SeedRandomStreams();
  StageRaw = static_cast<uint8_t*>(HeapAllocCounted(size + 1));
  if (!StageRaw) return 0;
  if (size) std::memcpy(StageRaw, data, size);
  StageRawSize = size;
  CurrentStage = 1;
  ExpandStageData();
  for (int frame = 0; frame < 8; ++frame) {
    AdvanceStageLayers();
    MoveStageLayers();
    RunStageLayerActions();
    CheckStageLayerConditions();
    ClearDrawList(&DefaultDrawList);
    DrawStage(nullptr, 1.0f);
  }
  ClearDrawList(&DefaultDrawList);
  FreeStage();
  FlushCellTextureCache();
  if (LiveBlockCount != blocks || LiveTextureCount != textures) std::abort();
  return 0;
}
