// Filling a data set from a project: the data files' precedence, the first
// sprite-cut and parts file only, the project's folder, and what each failure
// leaves (result, error text, members) in the loading order data, sprites, parts.
#include <optional>
#include <string>
#include <vector>

#include "project_test_util.h"
#include "support/cpu_texture_graphics.h"

namespace {

using namespace projecttest;
using testsupport::ProjectFileListPlan;
using testsupport::ProjectPlan;
using testsupport::WriteProjectText;

// Writes good, cut and garbage data, sprite-cut and parts files into a temporary folder, then
// loads projects that name them in different combinations. Most checks go through LoadKvt6Project,
// which takes a path and empties the set first; LoadProjectData is also called directly with an
// already read project. After a load the tests look at the result, the set's three members and the
// error text. That text lives outside the set, so it has to be cleared before a load whose text is
// checked. This name has 64 characters, the most a file entry holds.
const std::string k64(64, 'n');

// Files of one kind differ in something a test can read back, such as a title, frame count, image
// count or parts name, so a check can tell which file was loaded. Test bodies end before the
// fixture's members are destroyed, so graphics_ and dir_ outlive every set declared in a test.
class ProjectData : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(dir_, "a.dat", DataFileBytes({SpritePattern(12, "A12", 2), SpritePattern(13, "A13", 1)}));
    Write(dir_, "b.dat",
          DataFileBytes({SpritePattern(12, "B12", 1), SpritePattern(14, "B14", 3)}, w::Form::Unpooled));
    // A valid data file under the bare 64-character name. If the loader cut a longer name to 64
    // characters it would find this file and succeed, where the table below expects a failure.
    Write(dir_, k64, DataFileBytes({SpritePattern(1, "prefix", 1)}));
    std::vector<uint8_t> cut = DataFileBytes({SpritePattern(1, "cut1", 1), SpritePattern(2, "cut2", 4)});
    // Dropping the last 30 bytes leaves a file that starts well and ends early. Its load has to
    // fail as a whole, without leaving the patterns that came before the cut.
    cut.resize(cut.size() - 30);
    Write(dir_, "cut.dat", cut);
    Write(dir_, "garbage.dat", std::string("this is not a character data file at all"));
    Write(dir_, "chara.tnl", testsupport::WriteTarnelFile(SpritePlan(2, {{0}, {1}})));
    // Three images on one page, against two images on two pages in chara.tnl, so the counts show
    // which file was read.
    Write(dir_, "other.tnl", testsupport::WriteTarnelFile(SpritePlan(1, {{0}, {0}, {0}})));
    Write(dir_, "garbage.tnl", std::string("Tarnel Kit3 but nothing after it"));
    Write(dir_, "chara.pan", PartsFileBytes("parts"));
    Write(dir_, "other.pan", PartsFileBytes("other"));
    Write(dir_, "garbage.pan", std::string("no parts in here"));
    ClearProjectErrorText();
  }

  // Returns the path in the form the loader needs: these tests mostly run without changing the
  // working folder, so the listed files are found only through the folder part of this path.
  std::string Project(const std::string& name, const ProjectPlan& plan) {
    Write(dir_, name, WriteProjectText(plan));
    return WinPath(dir_, name);
  }

  // The length is bounded by the array, so a name that fills it without a terminator is still read
  // correctly. A missing first parts set gives "(none)".
  static std::string PartsName(const CharacterDataSet& set) {
    const PAniPartSet* s = GetPAniPartSet(set.parts, 0);
    return s ? std::string(s->name, strnlen(s->name, sizeof s->name)) : "(none)";
  }

  testsupport::CpuTextureGraphics graphics_;
  GameKeepPixels keepPixels_;
  testsupport::TempDir dir_;
};

TEST_F(ProjectData, TheLastListedDataFileWins) {
  NoLeaks leaks;
  {
    // b.dat, listed last, is read first: its 12 stays; 13 and 14 come from the one
    // file that has them.
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, Project("ab.txt", ProjectPlan::Of("ab", {"a.dat", "b.dat"})).c_str()), 1);
    ASSERT_NE(set.data, nullptr);
    EXPECT_EQ(set.data->mode, 1);
    EXPECT_EQ(Title(set.data, 12), "B12");
    // Pattern 12 has one frame in b.dat and two in a.dat, so the count shows that the frames come
    // from the same file as the title.
    EXPECT_EQ(GetKvt6Pattern(set.data, 12)->frameCount(), 1u);
    EXPECT_EQ(Title(set.data, 13), "A13");
    EXPECT_EQ(Title(set.data, 14), "B14");
  }
  {
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, Project("ba.txt", ProjectPlan::Of("ba", {"b.dat", "a.dat"})).c_str()), 1);
    EXPECT_EQ(Title(set.data, 12), "A12");
    EXPECT_EQ(GetKvt6Pattern(set.data, 12)->frameCount(), 2u);
    EXPECT_EQ(Title(set.data, 14), "B14");
  }
}

TEST_F(ProjectData, OnlyTheFirstSpriteCutAndPartsFilesLoad) {
  NoLeaks leaks;
  {
    Set set;
    ProjectPlan plan = ProjectPlan::Of("p", {}, {"chara.tnl", "other.tnl"}, {"chara.pan", "other.pan"});
    ASSERT_EQ(LoadKvt6Project(&set, Project("first.txt", plan).c_str()), 1) << ErrorText();
    ASSERT_NE(set.sprites, nullptr);
    EXPECT_EQ(set.sprites->imageCount, 2);
    EXPECT_EQ(set.sprites->pageCount, 2);
    EXPECT_NE(set.sprites->pixelPool, nullptr);  // parsed with the pixels kept
    EXPECT_EQ(PartsName(set), "parts");
    EXPECT_EQ(set.data, nullptr);
  }
  {
    // A later entry that names nothing loadable does not matter.
    Set set;
    ProjectPlan plan = ProjectPlan::Of("p", {}, {"chara.tnl", "missing.tnl"}, {"chara.pan", "garbage.pan"});
    EXPECT_EQ(LoadKvt6Project(&set, Project("later.txt", plan).c_str()), 1);
    EXPECT_EQ(ErrorText(), "");
  }
  {
    // A first entry that cannot be loaded fails, whatever follows.
    Set set;
    ProjectPlan plan = ProjectPlan::Of("p", {}, {"missing.tnl", "chara.tnl"});
    EXPECT_EQ(LoadKvt6Project(&set, Project("missing.txt", plan).c_str()), 0);
    EXPECT_EQ(set.sprites, nullptr);
    EXPECT_EQ(ErrorText(), kProjectNoTarnelText);
  }
}

TEST_F(ProjectData, APathWithoutBackslashLooksInTheWorkingFolder) {
  NoLeaks leaks;
  // The project sits in "sub" and names "a.dat", which only the working folder
  // holds: a path without a backslash has ".\" as its folder.
  Write(dir_, "sub/proj.txt", WriteProjectText(ProjectPlan::Of("p", {"a.dat"}, {"chara.tnl"})));
  WorkingDir here(dir_.path());
  {
    Set set;
    EXPECT_EQ(LoadKvt6Project(&set, "sub/proj.txt"), 1) << ErrorText();
    EXPECT_EQ(Title(set.data, 13), "A13");
    EXPECT_NE(set.sprites, nullptr);
  }
  {
    // With a backslash the project's own folder is used, where "a.dat" is missing.
    Set set;
    // The same project file as above, so only the separator changes the outcome. Its sprite-cut
    // file is not in "sub" either, but data loads first and therefore sets the text.
    EXPECT_EQ(LoadKvt6Project(&set, ".\\sub\\proj.txt"), 0);
    EXPECT_EQ(ErrorText(), kProjectNoDataText);
  }
  {
    Write(dir_, "here.txt", WriteProjectText(ProjectPlan::Of("p", {"b.dat"})));
    Set set;
    EXPECT_EQ(LoadKvt6Project(&set, "here.txt"), 1);
    EXPECT_EQ(Title(set.data, 14), "B14");
  }
}

TEST_F(ProjectData, FailuresInLoadingOrder) {
  ProjectFileListPlan noKeys;
  noKeys.fileNum = "2";
  ProjectPlan fallback = ProjectPlan::Of("p", {});
  fallback.data.present = true;
  fallback.data.file = "a.dat";
  ProjectPlan noFirstSprite = ProjectPlan::Of("p", {"a.dat"}, {}, {"chara.pan"});
  noFirstSprite.tarnel = noKeys;
  // FileNum 1 covers File00 alone, and that key is absent. The loadable chara.tnl sits at File01,
  // past the count, so it cannot stand in for the first entry.
  noFirstSprite.tarnel.fileNum = "1";
  noFirstSprite.tarnel.numbered[1] = "chara.tnl";
  ProjectPlan noDataKeys = ProjectPlan::Of("p", {});
  noDataKeys.data = noKeys;
  ProjectPlan nameless = ProjectPlan::Of("", {"a.dat"});

  // The three flags say which members are filled afterwards, also when the load fails.
  struct Row {
    const char* what;
    std::optional<ProjectPlan> plan;  // none: no project file
    int result;
    std::string text;  // what the error text is afterwards
    bool data, sprites, parts;
  };
  const std::string none;
  // A failure stops the load but keeps what came before it. With a.dat good and missing.tnl
  // absent, data stays filled and parts stays null, although chara.pan could be read.
  const Row rows[] = {
      {"everything loads", ProjectPlan::Of("p", {"a.dat"}, {"chara.tnl"}, {"chara.pan"}), 1, none, true, true, true},
      {"a project that lists nothing", ProjectPlan::Of("p", {}), 1, none, false, false, false},
      {"the single File data key", fallback, 1, none, true, false, false},
      {"one data file missing, one read", ProjectPlan::Of("p", {"a.dat", "missing.dat"}), 1, none, true, false,
       false},
      {"sprites alone", ProjectPlan::Of("p", {}, {"chara.tnl"}), 1, none, false, true, false},
      {"every data file missing", ProjectPlan::Of("p", {"missing.dat", "gone.dat"}, {"chara.tnl"}), 0,
       kProjectNoDataText, false, false, false},
      {"a data file that is none", ProjectPlan::Of("p", {"garbage.dat"}), 0, kProjectNoDataText, false, false, false},
      {"a data file cut short", ProjectPlan::Of("p", {"cut.dat"}), 0, kProjectNoDataText, false, false, false},
      {"FileNum without the keys", noDataKeys, 0, kProjectNoDataText, false, false, false},
      {"a data file name too long (its first 64 characters name a file)", ProjectPlan::Of("p", {k64 + ".dat"}), 0,
       kProjectNoDataText, false, false, false},
      {"sprite-cut file missing", ProjectPlan::Of("p", {"a.dat"}, {"missing.tnl"}, {"chara.pan"}), 0,
       kProjectNoTarnelText, true, false, false},
      {"sprite-cut file that is none", ProjectPlan::Of("p", {"a.dat"}, {"garbage.tnl"}), 0, kProjectNoTarnelText,
       true, false, false},
      {"no first sprite-cut entry", noFirstSprite, 0, kProjectNoTarnelText, true, false, false},
      {"parts file missing", ProjectPlan::Of("p", {"a.dat"}, {"chara.tnl"}, {"missing.pan"}), 0, kProjectNoPAniText,
       true, true, false},
      {"parts file that is none", ProjectPlan::Of("p", {"a.dat"}, {"chara.tnl"}, {"garbage.pan"}), 0,
       kProjectNoPAniText, true, true, false},
      {"no project file", std::nullopt, 0, none, false, false, false},
      {"a nameless project", nameless, 0, none, false, false, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Declared ahead of the set, so it is destroyed after it and checks once the set has freed its
    // members.
    NoLeaks leaks;
    ClearProjectErrorText();
    std::string name = "row" + std::to_string(n++) + ".txt";
    // A row without a plan gets a path nothing was written to; the running number keeps it apart
    // from the files of earlier rows.
    std::string path = row.plan ? Project(name, *row.plan) : WinPath(dir_, name);
    Set set;
    EXPECT_EQ(LoadKvt6Project(&set, path.c_str()), row.result);
    EXPECT_EQ(ErrorText(), row.text);
    EXPECT_EQ(set.data != nullptr, row.data);
    EXPECT_EQ(set.sprites != nullptr, row.sprites);
    EXPECT_EQ(set.parts != nullptr, row.parts);
    // Each row that expects data lists a.dat, so pattern 12 has to be there.
    if (set.data) {
      EXPECT_NE(Title(set.data, 12), "(none)");
    }
  }
}

TEST_F(ProjectData, LoadingAgainReplacesWhatTheSetHeld) {
  NoLeaks leaks;
  Set set;
  std::string full = Project("full.txt", ProjectPlan::Of("p", {"a.dat"}, {"chara.tnl"}, {"chara.pan"}));
  ASSERT_EQ(LoadKvt6Project(&set, full.c_str()), 1);
  // LoadProjectData on a filled set frees each member it loads anew.
  Kvt6Project* other = LoadProjectFile(Project("other.txt", ProjectPlan::Of("o", {"b.dat"}, {"other.tnl"},
                                                                            {"other.pan"})).c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(LoadProjectData(other, &set), 1);
  // The project is freed before the set is examined, so what was loaded must not depend on it.
  FreeProjectFile(other);
  EXPECT_EQ(Title(set.data, 12), "B12");
  // Pattern 13 exists only in a.dat. Its absence shows that the data table was replaced and not
  // merged with the old one.
  EXPECT_EQ(Title(set.data, 13), "(none)");
  EXPECT_EQ(set.sprites->imageCount, 3);
  EXPECT_EQ(PartsName(set), "other");
  // LoadKvt6Project frees everything first, also when the new project fails.
  EXPECT_EQ(LoadKvt6Project(&set, WinPath(dir_, "missing.txt").c_str()), 0);
  EXPECT_EQ(set.data, nullptr);
  EXPECT_EQ(set.sprites, nullptr);
  EXPECT_EQ(set.parts, nullptr);
}

// Refusals happen before anything is loaded: the set stays empty, and the error text stays as
// SetUp cleared it.
TEST_F(ProjectData, NullArguments) {
  NoLeaks leaks;
  Set set;
  EXPECT_EQ(LoadProjectData(nullptr, &set), 0);
  Kvt6Project* p = LoadProjectFile(Project("p.txt", ProjectPlan::Of("p", {"a.dat"})).c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LoadProjectData(p, nullptr), 0);
  // A project whose name was emptied is refused without a text.
  p->ProjectName[0] = '\0';
  EXPECT_EQ(LoadProjectData(p, &set), 0);
  EXPECT_EQ(set.data, nullptr);
  EXPECT_EQ(ErrorText(), "");
  FreeProjectFile(p);
  EXPECT_EQ(LoadKvt6Project(nullptr, "x"), 0);
  EXPECT_EQ(LoadKvt6Project(&set, nullptr), 0);
}

}  // namespace
