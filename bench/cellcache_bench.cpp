// Building cell textures: a 512 x 512 full-colour image assembled from 16 cells on
// four pages, kept 32-bit as character textures are and compressed to DXT5 as large
// stages are. Figures only.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/TarnelFiles.h"
#include "support/cpu_texture_graphics.h"
#include "formats/tarnel_writer.h"

namespace {

// Times BuildCellTexture into each of two formats. LargeImage writes the image file in memory,
// parses it and builds its pages before the loop starts, so the timed part is one texture built
// and freed per iteration. The deleter frees the parsed set when its owner goes.
struct SetDeleter {
  void operator()(TarnelImageSet* s) const { FreeTarnelImageSet(s); }
};

std::unique_ptr<TarnelImageSet, SetDeleter> LargeImage() {
  using namespace testsupport;
  TarnelFilePlan plan;
  plan.pageCount = 4;
  plan.cellSize = 128;
  TarnelImagePlan img;
  img.slot = 0;
  img.pixelType = 1;
  // The edges are inclusive: 0 to 511 is 512 pixels, the four 128-pixel cells of a row.
  img.right = 511;
  img.bottom = 511;
  for (int i = 0; i < 16; ++i) {
    // Each page supplies one row of the image from its 2 x 2 cells: i = 6 is cell 2 of page 1,
    // taken from (0, 128) and placed at (256, 128).
    int page = i / 4, within = i % 4;
    img.cells.push_back({(i % 4) * 128, (i / 4) * 128, 128, 128, (within % 2) * 128, (within / 2) * 128, page, false});
  }
  plan.images = {img};
  std::vector<uint8_t> file = WriteTarnelFile(plan);
  std::unique_ptr<TarnelImageSet, SetDeleter> set(ParseTarnelImageSet(file.data(), file.size(), 1));
  BuildTarnelPages(nullptr, set.get(), nullptr, 0, 0);
  return set;
}

void Build(benchmark::State& state, gfx::Format format) {
  testsupport::CpuTextureGraphics graphics;
  auto set = LargeImage();
  const TarnelImage* image = GetTarnelImage(set.get(), 0);
  for (auto _ : state) {
    TextureHandle t = BuildCellTexture(set.get(), image, format);
    benchmark::DoNotOptimize(t);
    FreeTexture(t);
  }
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}

void BM_CellTexture32(benchmark::State& state) { Build(state, gfx::Format::A8R8G8B8); }
void BM_CellTextureDxt5(benchmark::State& state) { Build(state, gfx::Format::DXT5); }

}  // namespace

BENCHMARK(BM_CellTexture32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellTextureDxt5)->Unit(benchmark::kMillisecond);
