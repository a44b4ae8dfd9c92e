// The kelvotqz program run headless: LOAD CG relinking a saved character, and the
// data-only batch of the tools dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/CharacterFile.h"
#include "formats/kelvot4_writer.h"
#include "support/test_env.h"

namespace {

using testsupport::Kvt4FixFrame;
using testsupport::Kvt4FixPattern;
using testsupport::Kvt4Fixture;
using testsupport::PutLe16;

// Pattern 2 with frames on sprite-cut slots 5 and 6 and on parts set 12.
Kvt4Fixture Character(int frames) {
  Kvt4Fixture fx;
  Kvt4FixPattern p;
  p.number = 2;
  const uint16_t cells[] = {10005, 10006, 12};
  for (int n = 0; n < frames; ++n) {
    Kvt4FixFrame f;
    f.anim.assign(44, 0);
    // Cells from 10000 up name a sprite-cut slot, so 10005 is slot 5; 12 names a parts set. The
    // three values repeat: with four frames, frame 3 shows 10005 again, like frame 0.
    PutLe16(f.anim, 0, cells[n % 3]);
    PutLe16(f.anim, 6, 2);
    f.status.assign(56, 0);
    p.frames.push_back(f);
  }
  fx.patterns = {p};
  fx.parts = testsupport::MakeKvt4PartsFile({{12, "arm"}});
  // The names matter as much as the slots, since LOAD CG finds an image's new slot through its
  // name.
  fx.cg = testsupport::MakeKvt4CgFile({{5, "kick.png"}, {6, "punch.png"}});
  return fx;
}

// Runs the program with dir as its working directory, so bare names in the script such as
// chara.dat resolve there. The log is read back whatever the exit code, which lets a caller print
// it when the run fails.
testsupport::RunResult RunEditor(const testsupport::TempDir& dir, const std::string& script, std::string* log) {
  testsupport::WriteFile(dir / "script.txt", script);
  testsupport::RunResult r = testsupport::RunProgram(
      {testsupport::BinaryDir() + "/kelvotqz", "--script", "script.txt", "--log", "log.txt"},
      {"QT_QPA_PLATFORM=offscreen"}, dir.path(), 60);
  *log = testsupport::ReadFile(dir / "log.txt");
  return r;
}

// The patterns of a saved data file; null when it is no well-formed container.
std::unique_ptr<editor::Kvt4Pattern[]> Decode(const std::string& file) {
  // The array is indexed by pattern number, not by position in the file, so the fixture's sole
  // pattern is found at index 2.
  auto patterns = std::make_unique<editor::Kvt4Pattern[]>(editor::kPatternCount);
  if (!editor::DecodePatternBlocks(reinterpret_cast<const uint8_t*>(file.data()), file.size(), patterns.get())) {
    return nullptr;
  }
  return patterns;
}

TEST(GraphicsToolsRunTest, LoadCgOfARenamedFileRelinksTheSavedCells) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", testsupport::WriteKvt4Fixture(Character(4)));
  // The newer file: kick moved to slot 0 as KICK.bmp, punch is gone.
  testsupport::WriteFile(dir / "renamed.cg", testsupport::MakeKvt4CgFile({{0, "KICK.bmp"}, {3, "other.png"}}));
  std::string log;
  // A click that opens a file dialog needs its "open" or "save" line straight after it. The save
  // follows LOAD CG, so out.dat holds the relinked cells.
  testsupport::RunResult r = RunEditor(dir,
                                 "click 1026\nopen chara.dat\n"
                                 "click 1069\nopen renamed.cg\n"
                                 "click 1025\nsave out.dat\n"
                                 "key esc\nanswer yes\n",
                                 &log);
  ASSERT_EQ(r.exitCode, 0) << r.output << log;
  const std::string saved = testsupport::ReadFile(dir / "out.dat");
  std::unique_ptr<editor::Kvt4Pattern[]> patterns = Decode(saved);
  ASSERT_TRUE(patterns);
  const editor::Kvt4Pattern& p = patterns[2];
  // The checks below read anims[0] to anims[3], so a wrong frame count has to end the test here.
  ASSERT_EQ(p.frameCount, 4);
  EXPECT_EQ(p.anims[0].cell, 10000);  // kick, by its name without extension
  EXPECT_EQ(p.anims[1].cell, 10006);  // punch is missing: the old number stays
  EXPECT_EQ(p.anims[2].cell, 12);     // a parts frame is not touched
  EXPECT_EQ(p.anims[3].cell, 10000);
  editor::CharacterSections s;
  // The saved character must carry the new graphics too, not just new cell numbers. The section's
  // size is compared with renamed.cg, not its bytes.
  ASSERT_TRUE(editor::LocateCharacterSections(reinterpret_cast<const uint8_t*>(saved.data()), saved.size(), &s));
  EXPECT_EQ(s.cgSize, testsupport::ReadFile(dir / "renamed.cg").size());
}

TEST(GraphicsToolsRunTest, DataOnlyBatchWritesBothFilesOfEachSelected) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "a.dat", testsupport::WriteKvt4Fixture(Character(2)));
  testsupport::WriteFile(dir / "b.dat", testsupport::WriteKvt4Fixture(Character(3)));
  std::string log;
  testsupport::RunResult r = RunEditor(dir,
                                 "click 1035\n"
                                 "click 1257\nopen ./a.dat ./b.dat\n"
                                 "click 1\n"
                                 "key esc\nanswer yes\n",
                                 &log);
  ASSERT_EQ(r.exitCode, 0) << r.output << log;
  // Output names come from the input's base name: a.dat gives a.dof and a_list.txt. Their contents
  // are checked here just for not being empty.
  for (const char* name : {"a.dof", "a_list.txt", "b.dof", "b_list.txt"}) {
    EXPECT_FALSE(testsupport::ReadFile(dir / name).empty()) << name << "\n" << log;
  }
  // The last file of the batch is the editor's character when it closes.
  EXPECT_STREQ(testsupport::ReadFile(dir / "kelvot4.inf").c_str(), ".\\b.dat");
  // The fixture calls this image punch.png; the list holds the name in upper case.
  EXPECT_NE(testsupport::ReadFile(dir / "b_list.txt").find("PUNCH.PNG"), std::string::npos);
}

TEST(GraphicsToolsRunTest, BulkEditDialogWritesIntoTheCurrentPattern) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "chara.dat", testsupport::WriteKvt4Fixture(Character(3)));
  std::string log;
  // Pattern 2 is selected before the dialog opens, because the edits go into the current pattern
  // and the fixture has frames nowhere else.
  testsupport::RunResult r = RunEditor(dir,
                                       "click 1026\nopen chara.dat\n"
                                       "select 1048 2\n"
                                       "click 1151\n"
                                       "type 1111 3\nclick 1155\n"
                                       "select 1044 1\nclick 1156\n"
                                       "click 1\n"
                                       "click 1025\nsave out.dat\n"
                                       "key esc\nanswer yes\n",
                                       &log);
  ASSERT_EQ(r.exitCode, 0) << r.output << log;
  const std::string saved = testsupport::ReadFile(dir / "out.dat");
  std::unique_ptr<editor::Kvt4Pattern[]> patterns = Decode(saved);
  ASSERT_TRUE(patterns);
  for (int f = 0; f < 3; ++f) {
    // The fixture gives each frame a wait of 2, and the 3 typed into 1111 is added to it: 2 + 3 =
    // 5. An overwrite would leave 3.
    EXPECT_EQ(patterns[2].anims[f].wait, 5) << f;
    EXPECT_EQ(patterns[2].statuses[f].stance, 1) << f;
  }
}

}  // namespace
