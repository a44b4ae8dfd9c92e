/*
 * Builds a fighter's files, and the shared effect data, from a plan and stores them under a root
 * folder by their game paths. Backslash paths become host paths in one place, so the rest works
 * with names as the game spells them. Generated pattern n draws image n, whose one cell lies on
 * page n, so the data file and the sprite file must be made with the same page count. Parts the
 * plan leaves empty or turns off get no file.
 */
#include "support/test_fighter.h"

#include "formats/battle_tables_writer.h"
#include "formats/file_io.h"
#include "formats/kvt6_writer.h"
#include "formats/palette_writer.h"
#include "formats/project_writer.h"
#include "formats/tarnel_writer.h"
#include "formats/wav_writer.h"

namespace testsupport {

namespace {

// Drops a leading ".\" and turns the other backslashes round: with root "/tmp/t", ".\data\x.txt"
// becomes "/tmp/t/data/x.txt".
std::string HostPath(const std::string& root, const std::string& gamePath) {
  std::string rest = gamePath;
  if (rest.rfind(".\\", 0) == 0) rest = rest.substr(2);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return root + "/" + rest;
}

// Image i in slot i: one 32 x 32 cell at its own place on page i.
TarnelFilePlan Sprites(int pages) {
  TarnelFilePlan plan;
  for (int i = 0; i < 256; ++i) {
    // Entry i starts with the bytes i, 10, 20, so no two indices share a colour.
    plan.palette[4 * i] = static_cast<uint8_t>(i);
    plan.palette[4 * i + 1] = 10;
    plan.palette[4 * i + 2] = 20;
  }
  plan.pageCount = pages;
  plan.cellSize = 32;
  for (int i = 0; i < pages; ++i) {
    TarnelImagePlan image;
    image.slot = i;
    image.name = "image" + std::to_string(i);
    image.right = 31;
    image.bottom = 31;
    image.cells.push_back({128, 224, 32, 32, 0, 0, i, false});
    image.blocks.push_back(std::vector<uint8_t>(32 * 32, kTestFighterPixel));
    plan.images.push_back(image);
  }
  return plan;
}

std::vector<uint8_t> Data(int patterns) {
  kvt6::File file;
  for (int n = 0; n < patterns; ++n) {
    kvt6::Pattern p;
    p.number = n;
    p.title = "pattern" + std::to_string(n);
    kvt6::Frame f;
    f.AFDL = 4;
    f.AFGP_kind = 0;
    f.AFGP_number = static_cast<int16_t>(n);
    p.frames.push_back(f);
    file.patterns.push_back(p);
  }
  return kvt6::WriteKvt6File(file, kvt6::Form::Pooled);
}

}  // namespace

bool WriteGameFile(const std::string& root, const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  std::string path = HostPath(root, gamePath);
  // The parent folders are made first, so a caller can write into an empty root.
  MakeDirs(path.substr(0, path.rfind('/')));
  return WriteFile(path, bytes);
}

bool WriteGameFile(const std::string& root, const std::string& gamePath, const std::string& text) {
  return WriteGameFile(root, gamePath, std::vector<uint8_t>(text.begin(), text.end()));
}

void WriteTestFighter(const std::string& root, const TestFighterPlan& plan) {
  // selectPreview is tested first, so it wins when oldDataSet is set as well.
  std::string folder = plan.selectPreview ? ".\\data\\_csel\\" : plan.oldDataSet ? ".\\data\\old\\" : ".\\data\\";
  const std::string& stem = plan.stem;
  WriteGameFile(root, folder + stem + ".dat",
                plan.data ? kvt6::WriteKvt6File(*plan.data, kvt6::Form::Pooled) : Data(plan.pages));
  WriteGameFile(root, folder + stem + ".tnl", WriteTarnelFile(Sprites(plan.pages)));
  if (plan.project) {
    // With the default stem and number this gives "kestrel_0"; a preview gives "csel_kestrel" and
    // leaves the number out.
    std::string name = plan.selectPreview ? "csel_" + stem : stem + "_" + std::to_string(plan.dataNumber);
    WriteGameFile(root, folder + name + ".txt",
                  WriteProjectText(ProjectPlan::Of(stem, {stem + ".dat"}, {stem + ".tnl"})));
  }
  if (plan.commands) {
    WriteGameFile(root, folder + stem + "_" + std::to_string(plan.dataNumber) + "_c.txt",
                  WriteCommandFileText(*plan.commands));
  }
  if (plan.cpu) WriteGameFile(root, ".\\data\\" + stem + ".cpf", WriteCpfFile(*plan.cpu));
  if (!plan.palettes.empty()) {
    std::vector<std::vector<uint8_t>> palettes;
    for (const auto& c : plan.palettes) palettes.push_back(FlatPalette(c[0], c[1], c[2]));
    // A field of zero or more is written as it stands, so the count can differ from the palettes
    // that follow: 5 with two palettes claims five.
    uint32_t count = plan.paletteCountField >= 0 ? static_cast<uint32_t>(plan.paletteCountField)
                                                 : static_cast<uint32_t>(palettes.size());
    WriteGameFile(root, (plan.selectPreview ? folder : std::string(".\\data\\")) + stem + ".pal",
                  PaletteFileBytes(count, palettes));
  }
  if (!plan.sounds.empty()) {
    SeListPlan list;
    for (const auto& [key, name] : plan.sounds) list.sounds.push_back({key, name});
    WriteGameFile(root, SeListPath(stem), WriteSeListText(list));
    if (plan.soundFiles) {
      WavLayout layout;
      layout.channels = 1;
      layout.rate = 22050;
      // The sound is built once and the same bytes are written under each listed name.
      std::vector<uint8_t> wav = MakeWav(layout, PcmBytes(SineFrames(1, 22050, 441, 440.0, 0.25), 16));
      for (const auto& sound : plan.sounds) WriteGameFile(root, ".\\se\\battle_se\\" + sound.second + ".wav", wav);
    }
  }
}

void WriteTestEffectData(const std::string& root) {
  WriteGameFile(root, ".\\data\\effect.dat", Data(1));
  WriteGameFile(root, ".\\data\\effect.tnl", WriteTarnelFile(Sprites(1)));
  WriteGameFile(root, ".\\data\\effect.txt",
                WriteProjectText(ProjectPlan::Of("effect", {"effect.dat"}, {"effect.tnl"})));
}

}  // namespace testsupport
