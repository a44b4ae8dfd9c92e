/*
 * Turns the square pixel pages packed in the stage parts data into textures and maps part numbers
 * to the texture of their page. StageParts must hold the bytes before BuildStagePageTextures runs;
 * lookups then read the part table until FreeStagePageTextures clears it.
 */
#include "battle/StagePages.h"

#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "battle/Stage.h"

StagePartsBlock StageParts = {nullptr, 0};
TextureHandle StagePartsTextures[kStagePages] = {};
int StagePartsTextureCount = 0;
TextureHandle StagePartTextures[kStageParts] = {};

namespace {

constexpr size_t kPartOffsets = 4040;
constexpr size_t kPageBlockOffset = 40040;
constexpr size_t kPageOffsets = 28;
constexpr size_t kPageSizes = 3428;
constexpr size_t kPageHeader = 3628;
constexpr int64_t kLargestPage = 4096;

int64_t Le32(const uint8_t* b) { return StageLe32(b); }
bool Inside(int64_t offset, int64_t count, size_t size) { return StageBytesInside(offset, count, size); }

}  // namespace

int CopyPixelsToTexture(TextureHandle texture, const uint8_t* pixels, int width, int height) {
  TextureWrapper* w = HandleWrapper(texture);
  if (!w || !pixels || !LockTexture(w, nullptr)) return 0;
  BlitPixelsToTexture(nullptr, w, pixels, kTarnelSource32, width, height);
  UnlockTexture(w);
  return 1;
}

// Returns 0, with the previous textures already freed, when the page block doesn't fit in the
// data. A bad page or part is skipped and the result is still 1.
int BuildStagePageTextures() {
  FreeStagePageTextures();
  const uint8_t* b = StageParts.bytes;
  size_t size = StageParts.size;
  if (!b || !Inside(kPageBlockOffset, 4, size)) return 0;
  int64_t block = Le32(b + kPageBlockOffset);
  if (!Inside(block, kPageHeader, size)) return 0;
  for (int j = 0; j < kStagePages; ++j) {
    int64_t offset = Le32(b + block + kPageOffsets + 4 * j);
    if (offset == 0) continue;
    // Counted before the checks, so a rejected page keeps its index with a null texture: pages 0
    // and 2 alone give a count of 3.
    StagePartsTextureCount = j + 1;
    int64_t side = Le32(b + block + kPageSizes + 4 * j);
    // Page offsets start at the block, part records at the start of the data. Capping side first
    // keeps the byte count at or below 4096 * 4096 * 4.
    if (side <= 0 || side > kLargestPage || !Inside(block + offset, side * side * 4, size)) continue;
    StagePartsTextures[j] = MakeGraphicTexture(b + block + offset, static_cast<int>(side), static_cast<int>(side), true);
  }
  for (int i = 0; i < kStageParts; ++i) {
    int64_t record = Le32(b + kPartOffsets + 4 * i);
    if (record == 0 || !Inside(record, 4, size)) continue;
    int64_t page = Le32(b + record);
    if (page >= 0 && page < StagePartsTextureCount) StagePartTextures[i] = StagePartsTextures[page];
  }
  return 1;
}

void FreeStagePageTextures() {
  for (TextureHandle& texture : StagePartsTextures) {
    FreeTexture(texture);
    texture = nullptr;
  }
  // These are copies of the page handles just freed, so they are only cleared.
  for (TextureHandle& texture : StagePartTextures) texture = nullptr;
  StagePartsTextureCount = 0;
}

// Null for a part out of range or without a built page.
TextureHandle GetStagePartTexture(int part) {
  return part >= 0 && part < kStageParts ? StagePartTextures[part] : nullptr;
}
