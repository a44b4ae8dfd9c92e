#pragma once
// Writes sprite-cut files ("Tarnel Kit3") from a description: the file palette,
// page count and cell size, and images with their own palettes, cells and pixel
// blocks of any of the six pixel types. Blocks the description leaves out are
// filled with a pattern that differs per image, cell and pixel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct TarnelCellPlan {
  int x = 0, y = 0;           // position in the image, as the file stores it
  int width = 0, height = 0;  // one cell size across, a whole number of them along
  int pageX = 0, pageY = 0, page = 0;
  bool skip = false;
};

struct TarnelImagePlan {
  int slot = 0;
  std::string name;
  int pixelType = 0;
  int bitDepth = -1;  // -1: 8 for type 0, 32 for the others
  int left = 0, top = 0, right = 0, bottom = 0;
  // The image's own palette ({red, green, blue, fourth} entries): 256 entries for
  // types 2 and 4, one for type 3. Empty: a pattern.
  std::vector<uint8_t> palette;
  std::vector<TarnelCellPlan> cells;
  // Per cell its block as the file holds it: width x height pixels of the type's
  // bytes (types 4 and 5: the index plane, then the alpha plane). Missing: a pattern.
  std::vector<std::vector<uint8_t>> blocks;
};

struct TarnelFilePlan {
  std::array<uint8_t, 1024> palette{};  // the file palette
  int pageCount = 1;
  int cellSize = 32;
  std::vector<TarnelImagePlan> images;
};

// Where the writer put things, for tests that spoil a file afterwards.
struct TarnelFileLayout {
  std::vector<size_t> headOffsets;   // per image of the description
  std::vector<size_t> dataOffsets;   // per image: its palette (or first block)
  size_t cellTable = 0;
};

// Bytes a pixel and palette entries of a pixel type, written from the file format
// itself (not from the game's reader, which the tests check against it).
int TarnelWriterBytesPerPixel(int pixelType);
int TarnelWriterPaletteEntries(int pixelType);
// The pattern block the writer uses for a cell left without one.
std::vector<uint8_t> TarnelPatternBlock(int pixelType, int width, int height, int seed);
// The description's blocks and palettes with every missing one filled in.
TarnelFilePlan CompleteTarnelPlan(const TarnelFilePlan& plan);

std::vector<uint8_t> WriteTarnelFile(const TarnelFilePlan& plan, TarnelFileLayout* layout = nullptr);

void PokeLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PokeLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

}  // namespace testsupport
