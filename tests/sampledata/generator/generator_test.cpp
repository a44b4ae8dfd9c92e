// make-sample-data as a program: one seed gives one byte-identical tree and other
// seeds another; a matching manifest means nothing to do; files it does not list
// are never touched; every path goes through one case-folding map; files are
// written whole; bad arguments and unwritable folders give a message and a
// non-zero exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "../sample_set.h"
#include "SampleData.h"
#include "SampleTree.h"

namespace {

namespace fs = std::filesystem;
using sampledata::SampleTree;

// Both texts are optional, and err comes before out, so a caller that wants only the output passes
// nullptr first. Each call replaces the old text, which lets a test reuse one string.
int RunGenerator(const std::vector<std::string>& args, std::string* err = nullptr, std::string* out = nullptr) {
  std::string o, e;
  int code = sampledata::RunMakeSampleData(args, o, e);
  if (err) *err = e;
  if (out) *out = o;
  return code;
}

// Every file under `dir` (relative path -> bytes).
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Folders are skipped, so an empty one leaves no trace in the map. The generic form uses
    // forward slashes, which lets the keys be compared with the manifest's paths.
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = testsupport::ReadFile(e.path().string());
  }
  return files;
}

// Runs the generator into a tree in memory, with no disk involved. The keys are the folded paths.
// A failure is reported here, but the files gathered so far are still returned.
std::map<std::string, std::vector<uint8_t>> InMemory(uint64_t seed) {
  SampleTree tree;
  std::string error;
  EXPECT_TRUE(sampledata::WriteSampleData(tree.Sink(), seed, &error)) << error;
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& [folded, file] : tree.files()) files[folded] = file.bytes;
  return files;
}

TEST(SampleGenerator, OneSeedOneTreeOtherSeedsDiffer) {
  const std::string& first = sampletest::SampleSetDir();
  testsupport::TempDir again;
  ASSERT_EQ(RunGenerator({"--out", again.path(), "--seed", "1"}), 0);
  std::map<std::string, std::string> a = Tree(first), b = Tree(again.path());
  // Two empty trees would also compare equal, so the set must first prove to hold a real number of
  // files.
  ASSERT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
  auto one = InMemory(1), two = InMemory(2);
  // A seed may change the bytes but not the number of files. The lookup below throws, and so fails
  // the test, if seed 2 lacks a path of seed 1.
  ASSERT_EQ(one.size(), two.size());
  int differ = 0;
  for (const auto& [path, bytes] : one) differ += two.at(path) != bytes;
  EXPECT_GT(differ, 0) << "seed 2 wrote the tree of seed 1";
}

TEST(SampleGenerator, TheManifestListsEveryFileAndComesLast) {
  std::string manifest = sampletest::SetFile(sampledata::kManifestName);
  std::vector<std::string> lines = sampletest::Lines(manifest);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "sample-data " + std::to_string(sampledata::kSampleDataVersion));
  EXPECT_EQ(lines[1], "seed 1");
  std::map<std::string, std::string> files = Tree(sampletest::SampleSetDir());
  // The manifest does not list itself, so it is taken out before the counts are compared.
  files.erase(sampledata::kManifestName);
  // The loop below goes only from the manifest to the disk; a file on disk that the manifest
  // leaves out shows up here as a count that does not match.
  ASSERT_EQ(lines.size() - 2, files.size());
  for (size_t i = 2; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    size_t size = 0;
    std::string hash, path;
    // Fields are split at white space, so a path holding a space would be cut short and not be
    // found.
    row >> size >> hash >> path;
    ASSERT_TRUE(files.count(path)) << lines[i];
    EXPECT_EQ(files[path].size(), size) << path;
    std::vector<uint8_t> bytes(files[path].begin(), files[path].end());
    // Sixteen hex digits and the closing zero. The hash is padded on the left, so 0xab is written
    // as fourteen zeros and then ab.
    char want[17];
    std::snprintf(want, sizeof want, "%016llx", static_cast<unsigned long long>(sampledata::HashBytes(bytes)));
    EXPECT_EQ(hash, want) << path;
  }
  // Nothing half-written stays behind.
  for (const auto& [path, bytes] : Tree(sampletest::SampleSetDir())) EXPECT_EQ(path.find(".part-"), std::string::npos);
}

TEST(SampleGenerator, AMatchingManifestMeansNothingToDoAndOtherFilesStay) {
  testsupport::TempDir dir;
  // Files the set does not list, one inside a folder the set uses (spelt otherwise).
  ASSERT_TRUE(testsupport::WriteFile(dir / "DATA/mine.txt", std::string("mine")));
  ASSERT_TRUE(testsupport::WriteFile(dir / "notes.txt", std::string("notes")));
  ASSERT_EQ(RunGenerator({"--out", dir.path(), "--seed", "1"}), 0);
  // This relies on a file system that tells case apart, where data and DATA are two different
  // folders.
  EXPECT_FALSE(fs::exists(dir / "data")) << "a second data folder beside DATA";
  EXPECT_TRUE(fs::exists(dir / "DATA/brakka_0.txt"));
  std::map<std::string, std::string> before = Tree(dir.path());
  struct stat st {};
  ASSERT_EQ(stat((dir / "DATA/brakka.kv6").c_str(), &st), 0);
  // Equal bytes cannot tell an untouched file from one rewritten with the same contents, so the
  // modification time is compared too, down to the nanosecond.
  auto stamp = st.st_mtim;

  std::string out;
  ASSERT_EQ(RunGenerator({"--out", dir.path(), "--seed", "1"}, nullptr, &out), 0);
  EXPECT_NE(out.find("already holds"), std::string::npos) << out;
  ASSERT_EQ(stat((dir / "DATA/brakka.kv6").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, stamp.tv_sec);
  EXPECT_EQ(st.st_mtim.tv_nsec, stamp.tv_nsec);
  EXPECT_EQ(Tree(dir.path()), before);

  // A spoilt file: only it is written again; the unlisted files keep their bytes.
  ASSERT_TRUE(testsupport::WriteFile(dir / "DATA/brakka_0.txt", std::string("spoilt")));
  ASSERT_EQ(RunGenerator({"--out", dir.path(), "--seed", "1"}, nullptr, &out), 0);
  // The leading space keeps a count such as 11 or 21 from matching.
  EXPECT_NE(out.find(" 1 files written"), std::string::npos) << out;
  EXPECT_EQ(Tree(dir.path()), before);
  // Another seed rewrites what differs, still leaving the others alone.
  ASSERT_EQ(RunGenerator({"--out", dir.path(), "--seed", "7"}), 0);
  EXPECT_EQ(testsupport::ReadFile(dir / "DATA/mine.txt"), "mine");
  EXPECT_EQ(testsupport::ReadFile(dir / "notes.txt"), "notes");
  EXPECT_NE(testsupport::ReadFile(dir / "DATA/brakka.pal"), before["DATA/brakka.pal"]);
}

TEST(SampleGenerator, PathsFoldOntoOneFolder) {
  SampleTree tree;
  ASSERT_TRUE(tree.Add(".\\Grp\\system\\a.png", {1}));
  ASSERT_TRUE(tree.Add("grp\\SYSTEM\\b.png", {2}));
  ASSERT_TRUE(tree.Add("grp/other/c.png", {3}));
  std::vector<std::string> paths;
  for (const auto& [folded, file] : tree.files()) paths.push_back(file.path);
  // The expected order is that of the folded keys, not of the adds, so other comes before system.
  EXPECT_EQ(paths, (std::vector<std::string>{"Grp/other/c.png", "Grp/system/a.png", "Grp/system/b.png"}));
  struct Bad {
    const char* path;
  };
  // Refused in turn: a known file in other case, an empty path, a path with no name left, a parent
  // step at the start and in the middle, a file used as a folder, and a folder used as a file.
  for (const Bad& b : {Bad{".\\GRP\\System\\A.PNG"}, Bad{""}, Bad{".\\"}, Bad{"..\\x.txt"}, Bad{"a\\..\\b.txt"},
                       Bad{"grp\\system\\a.png\\inner.txt"}, Bad{"grp"}}) {
    SCOPED_TRACE(b.path);
    EXPECT_FALSE(tree.Add(b.path, {9}));
    EXPECT_FALSE(tree.error().empty());
  }
  testsupport::TempDir dir;
  // The refused adds must leave the tree usable, as it is still written whole here.
  sampledata::WriteReport r = sampledata::WriteTree(tree, dir.path(), 5);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(testsupport::ReadFile(dir / "Grp/system/b.png"), std::string(1, '\2'));
  EXPECT_TRUE(sampledata::ManifestMatches(dir.path(), 5));
  EXPECT_FALSE(sampledata::ManifestMatches(dir.path(), 6));
}

TEST(SampleGenerator, BadArgumentsAndFoldersFail) {
  testsupport::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  ASSERT_TRUE(testsupport::WriteFile(dir / "file", std::string("x")));
  ASSERT_TRUE(testsupport::WriteFile(dir / "blocked/data", std::string("a file where a folder goes")));
  // Exit code 2 means the arguments were refused, 1 that writing failed. A seed must be a plain
  // number that fits: a sign, trailing letters or too many digits are errors and must not be
  // wrapped or cut short.
  const Case cases[] = {
      {{}, 2, "usage"},
      {{"--out", dir.path()}, 2, "usage"},
      {{"--seed", "1"}, 2, "usage"},
      {{"--out", dir / "o", "--seed", "-1"}, 2, "seed"},
      {{"--out", dir / "o", "--seed", "12x"}, 2, "seed"},
      {{"--out", dir / "o", "--seed", "99999999999999999999999"}, 2, "seed"},
      {{"--out", dir / "o", "--seed", "1", "--fast"}, 2, "unexpected"},
      {{"--out", dir / "file", "--seed", "1"}, 1, "cannot"},
      {{"--out", dir / "blocked", "--seed", "1"}, 1, "cannot"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunGenerator(c.args, &err), c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // Bad arguments have to be found before the output folder is made.
  EXPECT_FALSE(fs::exists(dir / "o"));
  // A failed run must leave no manifest, or a later run could take the folder for a finished set.
  EXPECT_FALSE(fs::exists(dir / (std::string("blocked/") + sampledata::kManifestName)));
}

TEST(SampleGenerator, TheProgramRuns) {
  testsupport::TempDir dir;
  std::string program = testsupport::BinaryDir() + "/tools/sampledata/make-sample-data";
  testsupport::RunResult r = testsupport::RunProgram({program, "--out", dir / "set", "--seed", "3"}, {}, dir.path(), 600);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The set folder did not exist before, so the program has to create it.
  EXPECT_TRUE(sampledata::ManifestMatches(dir / "set", 3));
  r = testsupport::RunProgram({program, "--seed", "3"}, {}, dir.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("usage"), std::string::npos);
}

}  // namespace
