// The editor's graphics outputs read by the game: the .cg and .pat that
// "データの分解" writes, and the graphics inside a saved data file, load in the
// game's readers and hold the pictures of the character the editor loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Dxtools/PAniFiles.h"
#include "Dxtools/TarnelFiles.h"
#include "formats/kelvot4_writer.h"
#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"
#include "support/cpu_texture_graphics.h"
#include "support/test_env.h"

namespace {

using namespace testsupport;

// Two images (8-bit on the file palette, which holds blacks, and 32-bit) and one
// parts page with a part and a set.
Kvt4Fixture Character() {
  // Entry 0 and every seventh entry after it are black; the others get values that depend on i, so
  // a shifted or swapped entry shows. Entry 1 is 1, 254, 0 and entry 7 is 0, 0, 0. The fourth byte
  // of an entry is left alone.
  TarnelFilePlan cg;
  cg.pageCount = 2;
  for (int i = 0; i < 256; ++i) {
    cg.palette[4 * i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i);
    cg.palette[4 * i + 1] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 255 - i);
    cg.palette[4 * i + 2] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i / 2);
  }
  TarnelImagePlan a;
  a.slot = 4;
  a.name = "stand.bmp";
  a.pixelType = 0;
  // The edges are inclusive: two 32-wide cells side by side make a 64 by 32 picture, hence 63 and
  // 31.
  a.right = 63;
  a.bottom = 31;
  a.cells = {{130, 240, 32, 32, 0, 0, 0, false}, {162, 240, 32, 32, 32, 0, 0, false}};
  TarnelImagePlan b;
  b.slot = 9;
  b.name = "glow.png";
  b.pixelType = 1;
  b.right = 31;
  b.bottom = 31;
  b.cells = {{0, 0, 32, 32, 0, 0, 1, false}};
  cg.images = {a, b};

  PAniPlan parts;
  PAniGraphicPlan g;
  g.number = 0;
  g.side = 64;
  parts.graphics = {g};
  PAniPartPlan part;
  part.number = 3;
  part.name = "hand";
  part.uv[2] = part.uv[3] = 16;
  part.size[0] = part.size[1] = 16;
  parts.parts = {part};
  PAniSetPlan set;
  set.number = 2;
  set.name = "arm";
  PAniPlacementPlan place;
  // Refers to the part by its number, 3, not by its position in the parts list, where it is first.
  place.part = 3;
  place.x = 5;
  place.y = -7;
  set.placements = {place};
  parts.sets = {set};

  Kvt4Fixture fx;
  Kvt4FixPattern p;
  p.number = 0;
  Kvt4FixFrame f;
  f.anim.assign(44, 0);
  PutLe16(f.anim, 0, 10004);
  f.status.assign(56, 0);
  p.frames = {f};
  fx.patterns = {p};
  // Both graphics are kept as finished file bytes. They go into the data file and also give the
  // expected dumps, so expected and actual data pass through the same readers.
  fx.cg = WriteTarnelFile(CompleteTarnelPlan(cg));
  fx.parts = WritePAniLegacy(parts);
  return fx;
}

// What the game sees of a sprite-cut file: images, cells, palettes and pixels.
std::string DumpCg(const std::vector<uint8_t>& bytes) {
  // A file the reader refuses gives a fixed text instead of a dump. Two refused files would
  // compare equal, so the test first checks that the expected dumps are not this text.
  TarnelImageSet* set = ParseTarnelImageSet(bytes.data(), bytes.size(), 1);
  if (!set) return "not read";
  std::ostringstream o;
  o << "images " << set->imageCount << " pages " << set->pageCount << " cell " << set->cellSize << "\n";
  o << "palette " << sizeof set->palette;
  for (uint8_t c : set->palette) o << ' ' << int(c);
  o << "\n";
  for (int n = 0; n < kTarnelSlotCount; ++n) {
    const TarnelImage* img = GetTarnelImage(set, n);
    if (!img) continue;
    // The length is capped at 32 because a name that fills its field has no terminating zero.
    o << "slot " << n << " '" << std::string(img->head.name, strnlen(img->head.name, 32)) << "' type "
      << img->head.pixelType << " cells " << img->cellCount << "\n";
    for (int c = 0; c < img->cellCount; ++c) {
      // The cells of all images share one array, so an image's own cell c is found at firstCell +
      // c.
      const TarnelCell& cell = set->cells[img->firstCell + c];
      o << "  cell " << cell.x << "," << cell.y << " page " << cell.pageCell << " span " << int(cell.span) << "\n";
    }
  }
  // The pixels are folded into one number by xor and multiply, wrapping at 64 bits. The order of
  // the bytes counts, and a failed comparison prints a short line instead of the whole pool.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < set->pixelBytes; ++i) h = (h ^ set->pixelPool[i]) * 1099511628211ull;
  o << "pixels " << set->pixelBytes << " " << std::hex << h << "\n";
  FreeTarnelImageSet(set);
  return o.str();
}

// What the game sees of a parts file: sets, parts and the graphics' textures.
std::string DumpParts(const std::vector<uint8_t>& bytes) {
  PAniData* d = ReadPAniData(bytes.data(), bytes.size(), 1);
  if (!d) return "not read";
  std::ostringstream o;
  for (unsigned i = 0; i < d->sets.count; ++i) {
    const PAniPartSet* s = GetPAniPartSet(d, static_cast<int>(i));
    // Sets that are absent or have an empty name are left out, so the dump lists named sets only.
    if (!s || !s->name[0]) continue;
    o << "set " << i << " '" << s->name << "'";
    for (const PAniPlacement* p : s->placements) {
      if (p) o << " part " << p->PRID << " at " << p->PRXY[0] << "," << p->PRXY[1];
    }
    o << "\n";
  }
  for (int i = 0; i < kPAniPartCount; ++i) {
    if (const PAniPart* p = d->parts[i]) o << "part " << i << " '" << p->name << "' uv " << p->PPUV[2] << "\n";
  }
  for (unsigned i = 0; i < d->graphics.count; ++i) {
    const PAniGraphic* g = GetPAniGraphic(d, static_cast<int>(i));
    if (!g) continue;
    std::vector<uint8_t> px = TextureBytes(g->texture);
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : px) h = (h ^ b) * 1099511628211ull;
    // The stream goes back to decimal after the hash, or the numbers of the next graphic would
    // print in hex.
    o << "graphic " << i << " side " << g->PGTP << " bytes " << px.size() << " " << std::hex << h << std::dec << "\n";
  }
  FreePAniData(d);
  return o.str();
}

// The sprite-cut image as the editor holds it after loading: entry 0 of each of
// its 8 palettes pure green, every other pure black {1, 1, 1}.
std::vector<uint8_t> FixedUp(std::vector<uint8_t> cg) {
  // The file comes in by value, so the caller's fixture stays as it was. The palettes start at
  // byte 20 and take 1024 bytes each, 256 entries of 4: palette 1 starts at 1044.
  for (int p = 0; p < 8; ++p) {
    uint8_t* pal = cg.data() + 20 + 1024 * p;
    pal[0] = 0, pal[1] = 255, pal[2] = 0;
    for (int i = 1; i < 256; ++i) {
      uint8_t* e = pal + 4 * i;
      // Just exact black is raised: entry 7 becomes 1, 1, 1 while entry 1 stays 1, 254, 0. Entry 0
      // is outside this loop, or its green would depend on what it held.
      if (e[0] == 0 && e[1] == 0 && e[2] == 0) e[0] = e[1] = e[2] = 1;
    }
  }
  return cg;
}

std::vector<uint8_t> Read(const std::string& path) {
  std::string s = ReadFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Section(const std::vector<uint8_t>& file, size_t offsetAt, size_t sizeAt) {
  const uint32_t offset = GetLe32(file, offsetAt), size = GetLe32(file, sizeAt);
  // The sum is taken in 64 bits. In 32 bits an offset of 0xFFFFFFF0 and a size of 0x20 would wrap
  // to 0x10 and pass the check. A range past the end gives an empty section.
  if (uint64_t{offset} + size > file.size()) return {};
  return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size);
}

TEST(EditorOutputs, DecomposedAndSavedGraphicsLoadInTheGame) {
  CpuTextureGraphics graphics;
  TempDir dir;
  const Kvt4Fixture fx = Character();
  ASSERT_TRUE(WriteFile(dir / "chara.dat", WriteKvt4Fixture(fx)));
  ASSERT_TRUE(MakeDirs(dir / "out"));
  WriteFile(dir / "script.txt", std::string("click 1026\nopen chara.dat\n"
                                            "click 1035\nclick 1255\nfolder out\nclick 1\n"
                                            "click 1025\nsave saved.dat\n"
                                            "key esc\nanswer yes\n"));
  RunResult r = RunProgram({BinaryDir() + "/kelvotqz", "--script", "script.txt", "--log", "log.txt"},
                           {"QT_QPA_PLATFORM=offscreen"}, dir.path(), 60);
  ASSERT_EQ(r.exitCode, 0) << r.output << ReadFile(dir / "log.txt");

  // The palette change is applied to the expected sprite-cut file only; the parts file is expected
  // to come out as it went in.
  const std::string cg = DumpCg(FixedUp(fx.cg));
  const std::string parts = DumpParts(fx.parts);
  ASSERT_NE(cg, "not read");
  ASSERT_NE(parts, "not read");
  // Equal dumps prove little if both lack the content, so the expected ones are first searched for
  // the planned image and set.
  EXPECT_NE(cg.find("slot 4 'stand.bmp' type 0 cells 2"), std::string::npos) << cg;
  EXPECT_NE(parts.find("set 2 'arm' part 3 at 5,-7"), std::string::npos) << parts;

  // Entry 0 is the forced green 0, 255, 0 and entry 1 is 1, 255 - 1, 1 / 2. Each is followed by
  // its untouched fourth byte, 0.
  EXPECT_NE(cg.find("palette 1024 0 255 0 0 1 254 0 0"), std::string::npos) << cg;

  const std::vector<uint8_t> decomposedCg = Read(dir / "out/chara.cg");
  // Compares the whole file, including bytes the dump does not print.
  EXPECT_TRUE(decomposedCg == FixedUp(fx.cg));
  EXPECT_EQ(DumpCg(decomposedCg), cg);
  EXPECT_EQ(DumpParts(Read(dir / "out/chara.pat")), parts);

  const std::vector<uint8_t> saved = Read(dir / "saved.dat");
  // The saved file holds the offset of the sprite-cut data at byte 28 and its size at byte 32; the
  // parts data has the same pair at 20 and 24.
  const std::vector<uint8_t> savedCg = Section(saved, 28, 32);
  EXPECT_EQ(savedCg, decomposedCg);
  EXPECT_EQ(DumpCg(savedCg), cg);
  EXPECT_EQ(DumpParts(Section(saved, 20, 24)), parts);
}

}  // namespace
