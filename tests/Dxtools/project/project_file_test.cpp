// Reading project files: the name and its fallback, the three file lists with
// FileNum and File%02d, the DataFile File fallback, and counts, names and paths
// that a project file can get wrong.
#include <string>
#include <vector>

#include "project_test_util.h"

namespace {

using namespace projecttest;
using testsupport::ProjectFileListPlan;
using testsupport::ProjectPlan;
using testsupport::WriteProjectText;

// Turns plans into project files on disk, reads them back with LoadProjectFile and compares the
// name and the three file lists with what each case expects. Cases builds the table, using small
// helpers that fill in a plan, and one test writes, loads and frees a project per row. The
// remaining tests cover path length, unreadable paths and making an empty project directly. A
// refused project comes back as null, and one that loads has to be released with FreeProjectFile.
std::vector<std::string> Names(const DynArray& list) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < list.count; ++i) out.push_back(list.As<ProjectFileName>()[i].name);
  return out;
}

// std::nullopt leaves a key out of the file, while an empty string writes the key without a value;
// the cases need both. The integers in numbered are the numbers in the File%02d keys.
ProjectFileListPlan List(std::optional<std::string> fileNum, std::map<int, std::string> numbered,
                         std::optional<std::string> file = std::nullopt) {
  ProjectFileListPlan l;
  l.fileNum = std::move(fileNum);
  l.numbered = std::move(numbered);
  l.file = std::move(file);
  return l;
}

// Starts with all three file sections absent, so a case about names depends on nothing else.
// Assigning a List to a section later replaces its present flag along with the rest.
ProjectPlan Named(const std::string& name) {
  ProjectPlan s;
  s.projectName = name;
  s.data.present = s.tarnel.present = s.pani.present = false;
  return s;
}

// The longer names all begin with this one, so a name wrongly cut to 64 characters would show up
// as k64.
const std::string k64(64, 'n');
const std::string k65 = k64 + "x";
const std::string k70 = k64 + "tail6";

// When loads is false the project must be null, and the name and lists are not looked at.
struct Case {
  const char* what;
  ProjectPlan plan;
  bool loads;
  std::string name;
  std::vector<std::string> data, tarnel, pani;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The plan is taken by value, so the blocks below can go on changing one plan without altering
  // the cases already added.
  auto add = [&](const char* what, ProjectPlan plan, bool loads, std::string name = "", std::vector<std::string> data = {},
                 std::vector<std::string> tarnel = {}, std::vector<std::string> pani = {}) {
    cases.push_back({what, std::move(plan), loads, std::move(name), std::move(data), std::move(tarnel), std::move(pani)});
  };

  add("the name of System", Named("ryu"), true, "ryu");
  {
    ProjectPlan s = Named("");
    s.projectFile = "ken";
    add("an empty System name falls back to Project File", s, true, "ken");
    s.projectName.reset();
    add("a missing System name falls back to Project File", s, true, "ken");
    s.projectFile = "";
    add("no name at all is no project", s, false);
  }
  {
    ProjectPlan s = Named("");
    s.projectName.reset();
    add("both names missing is no project", s, false);
  }
  add("a name of 70 characters is cut to 64", Named(k70), true, k64);
  add("a comment and trailing blanks end the value", Named("ryu \t // the first style"), true, "ryu");
  {
    ProjectPlan s = Named("ryu");
    s.lineEnd = "\n";
    add("bare LF line ends make one line: no key is found", s, false);
  }

  // Data files.
  {
    ProjectPlan s = Named("p");
    s.data = List("2", {{0, "a.dat"}, {1, "b.dat"}});
    add("FileNum 2 lists File00 and File01", s, true, "p", {"a.dat", "b.dat"});
    s.data = List(std::nullopt, {}, "one.dat");
    add("without FileNum the File key is the one data file", s, true, "p", {"one.dat"});
    s.data = List("0", {{0, "zero.dat"}}, "one.dat");
    add("FileNum 0 takes the File key too", s, true, "p", {"one.dat"});
    s.data = List("abc", {}, "one.dat");
    add("a FileNum that is no number counts as 0", s, true, "p", {"one.dat"});
    s.data = List("2", {{0, "a.dat"}, {1, "b.dat"}}, "one.dat");
    add("a FileNum list leaves the File key aside", s, true, "p", {"a.dat", "b.dat"});
    s.data = List("1", {{0, "a.dat"}, {1, "b.dat"}});
    add("keys at or past FileNum are not listed", s, true, "p", {"a.dat"});
    s.data = List(std::nullopt, {}, "");
    add("an empty File key lists nothing", s, true, "p", {});
    s.data = List("3", {{0, "a.dat"}, {2, "c.dat"}});
    add("a missing key in the middle names nothing", s, true, "p", {"a.dat", "c.dat"});
    // Only entry 0 keeps its place when its key is missing. Above, a missing File01 closes the
    // list up to two names; here File00 leaves "" ahead of b.dat. Without that, a later file would
    // become the first, which matters for sprite-cut and parts lists, where only the first entry
    // is loaded.
    s.data = List("2", {{1, "b.dat"}});
    add("a missing File00 stays an empty first entry", s, true, "p", {"", "b.dat"});
    s.data = List("2", {{0, ""}, {1, "b.dat"}});
    add("an empty File00 stays an empty first entry", s, true, "p", {"", "b.dat"});
    s.data = List("3", {{0, "a.dat"}});
    // File1 lacks the leading zero and File002 has one too many, so neither is read as a numbered
    // key. Of the two File01 lines the earlier gives first.dat, and File02 is absent and adds
    // nothing.
    s.data.extraLines = {"File1=one.dat", "File002=two.dat", "File01=first.dat", "File01=second.dat"};
    add("only keys spelt as File%02d count, the first of a key wins", s, true, "p", {"a.dat", "first.dat"});
    s.data = List("-1", {{0, "a.dat"}});
    add("a negative FileNum refuses the project", s, false);
    // The list must be built from the keys present: reserving or storing two billion entries is
    // not workable. The width in %02d is a minimum, so entry 1999999999 is spelt File1999999999,
    // and it lies just below the count.
    s.data = List("2000000000", {{0, "a.dat"}, {1999999999, "z.dat"}});
    add("a huge FileNum lists only the keys that exist", s, true, "p", {"a.dat", "z.dat"});
    // Were the value to wrap to a negative number, the project would be refused like the -1 case.
    s.data = List("99999999999999999999", {{0, "a.dat"}, {7, "h.dat"}});
    add("a FileNum beyond int is held as the largest", s, true, "p", {"a.dat", "h.dat"});
    s.data = List("2", {{0, k64}, {1, "b.dat"}});
    add("a file name of 64 characters is kept", s, true, "p", {k64, "b.dat"});
    // Entry 0 is too long and becomes "", holding the first place; entry 1 is too long as well and
    // is dropped, which leaves c.dat second.
    s.data = List("3", {{0, k65}, {1, k70}, {2, "c.dat"}});
    add("a longer file name is not cut into another name", s, true, "p", {"", "c.dat"});
    s.data = List(std::nullopt, {}, k65);
    add("a longer File name is not cut either", s, true, "p", {""});
  }

  // Sprite-cut and parts-animation files: no File fallback.
  {
    ProjectPlan s = Named("p");
    s.tarnel = List(std::nullopt, {{0, "t0.tnl"}}, "t.tnl");
    s.pani = List(std::nullopt, {{0, "p0.pan"}}, "p.pan");
    add("TarnelFile and PAniFile have no File fallback", s, true, "p", {}, {}, {});
    s.tarnel = List("2", {{0, "t0.tnl"}, {1, "t1.tnl"}});
    s.pani = List("1", {{0, "p0.pan"}});
    add("TarnelFile and PAniFile list by FileNum", s, true, "p", {}, {"t0.tnl", "t1.tnl"}, {"p0.pan"});
    s.pani = List("-3", {{0, "p0.pan"}});
    add("a negative PAniFile count refuses the project", s, false);
  }
  return cases;
}

TEST(ProjectFile, Cases) {
  testsupport::TempDir dir;
  int n = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    NoLeaks leaks;
    std::string name = "proj" + std::to_string(n++) + ".txt";
    Write(dir, name, WriteProjectText(c.plan));
    std::string path = WinPath(dir, name);
    Kvt6Project* p = LoadProjectFile(path.c_str());
    // A mismatch here ends the whole test, not just this row, since p could not be used
    // afterwards.
    ASSERT_EQ(p != nullptr, c.loads);
    if (!p) continue;
    EXPECT_EQ(std::string(p->path), path);
    EXPECT_EQ(std::string(p->ProjectName), c.name);
    EXPECT_EQ(Names(p->dataFiles), c.data);
    EXPECT_EQ(Names(p->tarnelFiles), c.tarnel);
    EXPECT_EQ(Names(p->paniFiles), c.pani);
    FreeProjectFile(p);
  }
}

TEST(ProjectFile, UnreadableOrOverlongPathsGiveNull) {
  NoLeaks leaks;
  testsupport::TempDir dir;
  EXPECT_EQ(LoadProjectFile(nullptr), nullptr);
  EXPECT_EQ(LoadProjectFile(WinPath(dir, "missing.txt").c_str()), nullptr);

  // 255 characters is the longest path a project keeps.
  std::string text = WriteProjectText(Named("long"));
  std::string base = WinPath(dir, "");
  // The 4 is the length of ".txt". With a base of 40 characters the name gets 211, and 40 + 211 +
  // 4 = 255. The sum is unsigned, so the temporary folder's path has to stay below 251 characters.
  std::string name255(255 - base.size() - 4, 'a');
  Write(dir, name255 + ".txt", text);
  std::string path255 = base + name255 + ".txt";
  ASSERT_EQ(path255.size(), 255u);
  Kvt6Project* p = LoadProjectFile(path255.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->path), path255);
  FreeProjectFile(p);

  std::string name256 = name255 + "b";
  // The file is written as well, so the null result comes from the 256-character path and not from
  // a missing file.
  Write(dir, name256 + ".txt", text);
  EXPECT_EQ(LoadProjectFile((base + name256 + ".txt").c_str()), nullptr);
}

TEST(ProjectFile, InitAndFree) {
  NoLeaks leaks;
  Kvt6Project* p = InitProjectFile(".\\data\\x_0.txt", "x");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dataFiles.count, 0u);
  EXPECT_EQ(p->dataFiles.elemSize, static_cast<int>(sizeof(ProjectFileName)));
  FreeProjectFile(p);
  FreeProjectFile(nullptr);
  // Limits match the reader's path limit of 255, but a 65-character name is refused here, whereas
  // a longer name read from a project file is cut to 64.
  EXPECT_EQ(InitProjectFile(std::string(256, 'p').c_str(), "x"), nullptr);
  EXPECT_EQ(InitProjectFile("x", std::string(65, 'n').c_str()), nullptr);
}

}  // namespace
