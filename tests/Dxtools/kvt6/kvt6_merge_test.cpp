// Several data files read into one table: the last listed first, so the last listed
// file that defines a pattern with frames gives it.
#include <cstring>

#include "kvt6_test_util.h"
#include "support/test_env.h"

namespace {

using namespace kvt6test;
namespace w = testsupport::kvt6;

w::Pattern Pat(int number, const char* title, int frames) {
  w::Pattern p;
  p.number = number;
  p.title = title;
  for (int i = 0; i < frames; ++i) {
    w::Frame f;
    f.AFDL = static_cast<uint16_t>(i + 1);
    f.AFGP_number = static_cast<int16_t>(number);
    p.frames.push_back(f);
  }
  return p;
}

class Kvt6Merge : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, std::vector<w::Pattern> patterns, w::Form form) {
    w::File f;
    f.patterns = std::move(patterns);
    std::string path = dir_ / name;
    EXPECT_TRUE(testsupport::WriteFile(path, w::WriteKvt6File(f, form)));
    return path;
  }
  std::string Title(const Table& t, int n) {
    const Kvt6Pattern* p = GetKvt6Pattern(t.get(), n);
    return p ? std::string(p->PTIT, strnlen(p->PTIT, sizeof p->PTIT)) : "(none)";
  }
  testsupport::TempDir dir_;
};

TEST_F(Kvt6Merge, LastListedFileWins) {
  // B is read first. Both define 12 with frames: B's stays. B's 14 and 20 are
  // frameless (unpooled, no frames), so A's, read after, take their place.
  std::string a = Write("a.dat",
                        {Pat(12, "A12", 2), Pat(13, "A13", 1), Pat(14, "A14", 1), Pat(20, "A20", 3)},
                        w::Form::Pooled);
  std::string b = Write("b.dat", {Pat(12, "B12", 1), Pat(14, "B14", 0), Pat(15, "B15", 1), Pat(20, "B20", 0)},
                        w::Form::Unpooled);
  const char* paths[] = {a.c_str(), b.c_str()};
  Table t;
  Kvt6ReadError error;
  EXPECT_EQ(LoadKvt6DataFiles(paths, 2, t.get(), &error), 2) << error.text;
  EXPECT_STREQ(error.text, "");
  EXPECT_EQ(Title(t, 12), "B12");
  EXPECT_EQ(Title(t, 13), "A13");
  EXPECT_EQ(Title(t, 14), "A14");
  EXPECT_EQ(Title(t, 15), "B15");
  EXPECT_EQ(Title(t, 20), "A20");
  EXPECT_EQ(GetKvt6Pattern(t.get(), 12)->frameCount(), 1u);
  EXPECT_EQ(GetKvt6Pattern(t.get(), 12)->storageForm, kKvt6Unpooled);
  EXPECT_EQ(GetKvt6Pattern(t.get(), 20)->frameCount(), 3u);
  EXPECT_EQ(t->mode, 1);

  // The same two files listed the other way round.
  const char* reversed[] = {b.c_str(), a.c_str()};
  Table u;
  EXPECT_EQ(LoadKvt6DataFiles(reversed, 2, u.get()), 2);
  EXPECT_EQ(Title(u, 12), "A12");
  EXPECT_EQ(Title(u, 14), "A14");
  EXPECT_EQ(Title(u, 20), "A20");
}

TEST_F(Kvt6Merge, FilesThatFailAddOnlyWhatTheyCompleted) {
  std::string good = Write("good.dat", {Pat(1, "good1", 1), Pat(2, "good2", 1)}, w::Form::Pooled);
  // A file cut inside its second pattern: its first pattern still counts.
  std::vector<uint8_t> bytes = w::WriteKvt6File(w::File{{Pat(2, "cut2", 1), Pat(3, "cut3", 4)}}, w::Form::Pooled);
  bytes.resize(bytes.size() - 30);
  std::string cut = dir_ / "cut.dat";
  ASSERT_TRUE(testsupport::WriteFile(cut, bytes));
  std::string missing = dir_ / "missing.dat";
  const char* paths[] = {good.c_str(), "", missing.c_str(), nullptr, cut.c_str()};
  Table t;
  Kvt6ReadError error;
  EXPECT_EQ(LoadKvt6DataFiles(paths, 5, t.get(), &error), 1);
  // The first failure met (the cut file, read first) is the one reported.
  EXPECT_NE(std::strstr(error.text, "cut.dat"), nullptr) << error.text;
  EXPECT_EQ(Title(t, 1), "good1");
  EXPECT_EQ(Title(t, 2), "cut2");
  EXPECT_EQ(Title(t, 3), "(none)");
}

TEST_F(Kvt6Merge, NoFileReadIsAFailure) {
  std::string missing = dir_ / "missing.dat";
  std::string garbage = dir_ / "garbage.dat";
  ASSERT_TRUE(testsupport::WriteFile(garbage, std::string("not a character file at all, no")));
  const char* paths[] = {missing.c_str(), garbage.c_str()};
  Table t;
  Kvt6ReadError error;
  EXPECT_EQ(LoadKvt6DataFiles(paths, 2, t.get(), &error), 0);
  EXPECT_NE(std::strstr(error.text, "garbage.dat"), nullptr) << error.text;
  EXPECT_EQ(LoadKvt6DataFiles(paths, 0, t.get(), &error), 0);
  EXPECT_STREQ(error.text, "no data file to read");
  const char* empty[] = {"", nullptr};
  EXPECT_EQ(LoadKvt6DataFiles(empty, 2, t.get(), &error), 0);
  EXPECT_EQ(LoadKvt6DataFiles(paths, 2, nullptr, &error), 0);
}

}  // namespace
