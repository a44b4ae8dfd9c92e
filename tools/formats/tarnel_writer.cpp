/*
 * Writes a Tarnel file, with repeatable filler for what a plan leaves out. WriteTarnelFile first
 * has CompleteTarnelPlan fill in missing palettes and cell blocks from TarnelPatternBlock. It then
 * appends each image's head and data, and after them one table with the cell records of all
 * images. Positions are poked into the fixed header as they become known.
 */
#include "formats/tarnel_writer.h"

#include <cstring>

namespace testsupport {

namespace {
constexpr size_t kHeaderSize = 20272;
constexpr size_t kHeadSize = 72;
constexpr size_t kCellRecordSize = 24;
}  // namespace

int TarnelWriterBytesPerPixel(int pixelType) {
  switch (pixelType) {
    case 0:
    case 2:
    case 3:
      return 1;
    case 1:
      return 4;
    case 4:
    case 5:
      return 2;
    default:
      // With 0 bytes per pixel, TarnelPatternBlock returns an empty block.
      return 0;
  }
}

int TarnelWriterPaletteEntries(int pixelType) {
  if (pixelType == 2 || pixelType == 4) return 256;
  if (pixelType == 3) return 1;
  return 0;
}

// A linear congruential generator, so the bytes depend only on the seed and the length. Each step
// gives its top byte, because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> TarnelPatternBlock(int pixelType, int width, int height, int seed) {
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> out(count * static_cast<size_t>(TarnelWriterBytesPerPixel(pixelType)));
  uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (auto& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

TarnelFilePlan CompleteTarnelPlan(const TarnelFilePlan& plan) {
  TarnelFilePlan out = plan;
  for (size_t i = 0; i < out.images.size(); ++i) {
    TarnelImagePlan& img = out.images[i];
    int entries = TarnelWriterPaletteEntries(img.pixelType);
    if (img.palette.empty() && entries > 0) {
      // Pixel type 1 makes four bytes per entry: 256 entries give 1024 bytes, a single entry gives
      // 4.
      img.palette = TarnelPatternBlock(1, entries, 1, 1000 + static_cast<int>(i));
    }
    // A negative depth asks for the default. Zero is kept, and makes WriteTarnelFile leave out the
    // image's palette and pixels.
    if (img.bitDepth < 0) img.bitDepth = img.pixelType == 0 ? 8 : 32;
    // Blocks pair with cells by index: surplus blocks are dropped and missing ones come up empty,
    // to be filled below.
    img.blocks.resize(img.cells.size());
    for (size_t c = 0; c < img.cells.size(); ++c) {
      if (img.blocks[c].empty()) {
        const TarnelCellPlan& cell = img.cells[c];
        img.blocks[c] = TarnelPatternBlock(img.pixelType, cell.width, cell.height,
                                           static_cast<int>(i * 1000 + c));
      }
    }
  }
  return out;
}

void PokeLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Grows the buffer with zeros when the value would run past its end; otherwise the length stays as
// it is.
void PokeLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> WriteTarnelFile(const TarnelFilePlan& given, TarnelFileLayout* layout) {
  TarnelFilePlan plan = CompleteTarnelPlan(given);
  std::vector<uint8_t> out(kHeaderSize, 0);
  std::memcpy(out.data(), "Tarnel Kit3", 11);
  // The field runs from 0x14 to 0x2014, so the palette must not exceed 8192 bytes.
  std::memcpy(out.data() + 0x14, plan.palette.data(), plan.palette.size());
  PokeLe32(out, 0x2014, static_cast<uint32_t>(plan.pageCount - 1));
  PokeLe32(out, 0x2024, static_cast<uint32_t>(plan.cellSize));
  // Slots without an image keep this value. The table ends at 0x2044 + 4 x 3000 = 0x4F24, where
  // the cell table's offset is stored, so an image's slot must be 0-2999.
  for (int slot = 0; slot < 3000; ++slot) PokeLe32(out, 0x2044 + 4 * static_cast<size_t>(slot), 0xFFFFFFFFu);

  TarnelFileLayout local;
  uint32_t firstCell = 0;
  for (const TarnelImagePlan& img : plan.images) {
    size_t head = out.size();
    local.headOffsets.push_back(head);
    PokeLe32(out, 0x2044 + 4 * static_cast<size_t>(img.slot), static_cast<uint32_t>(head));
    out.resize(head + kHeadSize, 0);
    // Long names are cut to 31 bytes, which leaves a NUL in the 32-byte field.
    std::memcpy(out.data() + head, img.name.data(), img.name.size() < 32 ? img.name.size() : 31);
    PokeLe32(out, head + 0x20, static_cast<uint32_t>(img.pixelType));
    // Bounds are inclusive: left 0 and right 255 make a width of 256.
    PokeLe32(out, head + 0x24, static_cast<uint32_t>(img.right - img.left + 1));
    PokeLe32(out, head + 0x28, static_cast<uint32_t>(img.bottom - img.top + 1));
    PokeLe32(out, head + 0x2C, static_cast<uint32_t>(img.bitDepth));
    PokeLe32(out, head + 0x30, static_cast<uint32_t>(img.left));
    PokeLe32(out, head + 0x34, static_cast<uint32_t>(img.top));
    PokeLe32(out, head + 0x38, static_cast<uint32_t>(img.right));
    PokeLe32(out, head + 0x3C, static_cast<uint32_t>(img.bottom));
    // Index of the image's first record in the shared cell table. After an image with 3 cells the
    // next one gets 3, so the table loop below must visit the images in this same order.
    PokeLe32(out, head + 0x40, firstCell);
    PokeLe16(out, head + 0x44, static_cast<uint16_t>(img.cells.size()));
    firstCell += static_cast<uint32_t>(img.cells.size());
    local.dataOffsets.push_back(out.size());
    if (img.bitDepth != 0) {
      out.insert(out.end(), img.palette.begin(), img.palette.end());
      for (const auto& block : img.blocks) out.insert(out.end(), block.begin(), block.end());
    }
  }
  local.cellTable = out.size();
  PokeLe32(out, 0x4F24, static_cast<uint32_t>(local.cellTable));
  for (const TarnelImagePlan& img : plan.images) {
    for (const TarnelCellPlan& c : img.cells) {
      size_t r = out.size();
      out.resize(r + kCellRecordSize, 0);
      PokeLe32(out, r, static_cast<uint32_t>(c.x));
      PokeLe32(out, r + 4, static_cast<uint32_t>(c.y));
      PokeLe32(out, r + 8, static_cast<uint32_t>(c.width));
      PokeLe32(out, r + 0x0C, static_cast<uint32_t>(c.height));
      PokeLe16(out, r + 0x10, static_cast<uint16_t>(c.pageX));
      PokeLe16(out, r + 0x12, static_cast<uint16_t>(c.pageY));
      PokeLe16(out, r + 0x14, static_cast<uint16_t>(c.page));
      out[r + 0x16] = c.skip ? 1 : 0;
    }
  }
  if (layout) *layout = local;
  return out;
}

}  // namespace testsupport
