// Writes the sample set's story scripts (openings, endings, talks) and a few small
// scripts of every command into the folder given, as seeds for the story player's
// fuzz target.
#include <string>
#include <vector>

#include "formats/story_script_writer.h"
#include "sampledata/media/Story.h"
#include "support/test_env.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  int n = 0;
  bool ok = sampledata::media::WriteStory([&](const std::string& path, std::vector<uint8_t> bytes) {
    if (path.find("_win.txt") != std::string::npos || path.find("staffroll") != std::string::npos) return true;
    return testsupport::WriteFile(dir + "/sample" + std::to_string(n++) + ".txt", bytes);
  });
  testsupport::StoryScriptBuilder b;
  b.Command("FC", "0 1 0").Command("FW", "0 1 1 4 2 3").Command("FG", "1 1").Command("WI", "2 10 300 0");
  b.Message("MD", "0 2", {"あい<る>う", "い"}).Command("KW").Message("MP", "2 1", {"う"});
  b.Message("MS", "3 1 0 0 0", {"あ"}).Command("QS", "8").Command("YS", "4 0").Command("QE").Command("CM", "30");
  b.Command("CZ", "20").Command("EF", "0 3 10 0 0 0").Command("XY", "2 6").Command("GF", "0 0");
  b.Command("XH", "102 0").Command("CS", "0 1").Command("XW", "1 5").Command("WB").Command("XR", "50.0");
  b.Command("BS", "1").Command("CD", "56 0").Command("AC", "3 10 1").Command("XA", "1 20").Command("ED");
  ok = ok && testsupport::WriteFile(dir + "/commands.txt", b.Text());
  return ok ? 0 : 1;
}
