#pragma once
// A fighter on disk for the battle tests: its project, data file, sprite-cut file,
// palette file, sound list and sounds, written under a root folder the way the game
// finds them (".\data", ".\se\battle_se").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/command_file_writer.h"
#include "formats/cpf_writer.h"
#include "formats/kvt6_writer.h"

namespace testsupport {

struct TestFighterPlan {
  std::string stem = "kestrel";
  int dataNumber = 0;
  bool oldDataSet = false;  // the project and its files under data\old
  bool project = true;      // false: no project file (the data files stay)
  // The palette file's palettes, each one flat colour; empty: no palette file.
  std::vector<std::array<uint8_t, 3>> palettes = {{200, 40, 40}, {40, 200, 40}};
  // Sound-list lines (key, file name); each name gets a short WAV in se\battle_se
  // unless `soundFiles` is false. Empty: no sound list.
  std::vector<std::pair<std::string, std::string>> sounds;
  bool soundFiles = true;
  int pages = 2;  // sprite-cut pages: image i on page i, drawn by pattern i
  // The character data in place of one plain pattern a page (its frames draw the
  // page images by number).
  std::optional<kvt6::File> data;
  // The command file ("<stem>_<n>_c.txt" beside the project); none when empty.
  std::optional<CommandFilePlan> commands;
  // The computer-player file (".\data\<stem>.cpf"); none when empty.
  std::optional<CpfFilePlan> cpu;
  // The character select's preview instead: project ".\data\_csel\csel_<stem>.txt"
  // with its files and "<stem>.pal" in that folder.
  bool selectPreview = false;
  // The palette file's count field; negative: the number of palettes written.
  int paletteCountField = -1;
};

// The colour index every cell pixel of the fighter holds.
constexpr uint8_t kTestFighterPixel = 5;

// Writes a file given by its game path (".\data\x.txt") under `root`.
bool WriteGameFile(const std::string& root, const std::string& gamePath, const std::vector<uint8_t>& bytes);
bool WriteGameFile(const std::string& root, const std::string& gamePath, const std::string& text);
void WriteTestFighter(const std::string& root, const TestFighterPlan& plan);
// The shared effect data's project (".\data\effect.txt") with one pattern and one page.
void WriteTestEffectData(const std::string& root);

}  // namespace testsupport
