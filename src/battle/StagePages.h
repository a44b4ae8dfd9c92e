#pragma once
// Page textures of a stage whose parts block carries its own pages (the legacy
// parts-animation form: set offsets at 40, part offsets at 4040, the page block's
// offset at 40040), and each part's page texture as the stage drawing reads it.
#include <cstddef>
#include <cstdint>

#include "Dxtools/D3D_Tools.h"

constexpr int kStagePages = 50;
constexpr int kStageParts = 1000;

// The stage's copy of its parts block (null when the stage has none); the stage
// loading sets and frees it.
struct StagePartsBlock {
  const uint8_t* bytes;
  size_t size;
};
extern StagePartsBlock StageParts;

// The page textures (one more than the highest page with pixels; gaps are null)
// and, per part, the texture of the page it names (null for a page not built).
extern TextureHandle StagePartsTextures[kStagePages];
extern int StagePartsTextureCount;
extern TextureHandle StagePartTextures[kStageParts];

// 1 when pages were built from StageParts; 0 when there is nothing to build.
int BuildStagePageTextures();
void FreeStagePageTextures();
// Writes rows of 32-bit pixels (blue, green, red, alpha) into the texture: as they
// are for A8R8G8B8, 4 bits a channel for A4R4G4B4 (a non-zero channel below 16
// becomes 1). 1 when written.
int CopyPixelsToTexture(TextureHandle texture, const uint8_t* pixels, int width, int height);
// The page texture of part `part`, or null.
TextureHandle GetStagePartTexture(int part);
