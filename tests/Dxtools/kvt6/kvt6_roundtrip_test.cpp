// A description written in either storage form loads back field for field.
#include <string>

#include "kvt6_test_util.h"
#include "support/test_env.h"

namespace {

using namespace kvt6test;
namespace w = testsupport::kvt6;

// One way of writing the same description. The name goes into the failure trace, so a mismatch
// tells which row was being loaded.
struct Encoding {
  const char* name;
  w::WriteOptions options;
};

// Options a row leaves out keep their defaults, so the first row is the plain encoding the others
// vary.
const Encoding kEncodings[] = {
    {"long tags", {}},
    {"short tags", {.shortTags = true}},
    {"shared records", {.shareRepeats = true}},
    {"ignored and unknown tags", {.ignoredTags = true}},
    {"PTT2 titles, status count 0", {.titleAsPtt2 = true, .statusCountZero = true}},
    {"everything", {.shortTags = true, .shareRepeats = true, .ignoredTags = true, .titleAsPtt2 = true}},
};

TEST(Kvt6RoundTrip, EveryFieldLoadsAsWrittenInBothForms) {
  const w::File sample = w::SampleCharacter();
  for (const Encoding& e : kEncodings) {
    SCOPED_TRACE(e.name);
    std::string content[2];
    for (w::Form form : {w::Form::Pooled, w::Form::Unpooled}) {
      SCOPED_TRACE(form == w::Form::Pooled ? "pooled" : "unpooled");
      Table t;
      ASSERT_EQ(t.Load(w::WriteKvt6File(sample, form, e.options)), 1) << t.error().text;
      EXPECT_EQ(t->mode, 1);
      // The expectation is built from the same form and options as the bytes, because what the
      // table holds after loading depends on both.
      EXPECT_EQ(t.Dump(), w::Dump(w::ExpectedAfterLoad(sample, form, e.options)));
      // Kept without the form details, pooled at 0 and unpooled at 1, so the two loads can be
      // compared once the inner loop ends.
      content[form == w::Form::Pooled ? 0 : 1] = t.Dump(false);
    }
    // Apart from what the forms lay out differently, both hold the description itself.
    EXPECT_EQ(content[0], content[1]);
    // Two loads that lost the same field would still equal each other; comparing one with the
    // sample itself rules that out.
    EXPECT_EQ(content[0], w::Dump(sample, false));
  }
}

TEST(Kvt6RoundTrip, PooledFramesShareRecordsUnpooledFramesOwnCopies) {
  const w::File sample = w::SampleCharacter();
  // Both files are written with sharing on, so the differences below come from the storage form
  // alone.
  const w::WriteOptions share{.shareRepeats = true};
  Table pooled, unpooled;
  ASSERT_EQ(pooled.Load(w::WriteKvt6File(sample, w::Form::Pooled, share)), 1);
  ASSERT_EQ(unpooled.Load(w::WriteKvt6File(sample, w::Form::Unpooled, share)), 1);
  // Frame 1 of pattern 0 repeats frame 0's status and its first HRNM box (ASSM, HRNS).
  Kvt6Frame* p0 = GetKvt6Frame(pooled.get(), 0, 0);
  Kvt6Frame* p1 = GetKvt6Frame(pooled.get(), 0, 1);
  // These checks compare addresses, not contents: the box sits in slot 0 of frame 0 and slot 1 of
  // frame 1, yet is one record.
  EXPECT_EQ(p0->status, p1->status);
  EXPECT_EQ(p0->HRNM_slots[0], p1->HRNM_slots[1]);
  Kvt6Frame* u0 = GetKvt6Frame(unpooled.get(), 0, 0);
  Kvt6Frame* u1 = GetKvt6Frame(unpooled.get(), 0, 1);
  EXPECT_NE(u0->status, u1->status);
  // The copy has to go deeper than the status record: duplicating only the outer record would pass
  // the line above and fail here.
  EXPECT_NE(u0->status->ASV0, u1->status->ASV0);
  EXPECT_NE(u0->HRNM_slots[0], u1->HRNM_slots[1]);
  EXPECT_EQ(GetKvt6Pattern(pooled.get(), 0)->storageForm, kKvt6Pooled);
  EXPECT_EQ(GetKvt6Pattern(unpooled.get(), 0)->storageForm, kKvt6Unpooled);
}

TEST(Kvt6RoundTrip, LoadsFromAFileByItsWindowsPath) {
  testsupport::TempDir dir;
  const w::File sample = w::SampleCharacter();
  ASSERT_TRUE(testsupport::WriteFile(dir / "Chara.kvt", w::WriteKvt6File(sample, w::Form::Pooled)));
  std::string path = dir.path() + "\\chara.KVT";  // backslash and other case, as the data names it
  Table t;
  Kvt6ReadError error;
  // This call bypasses the table's own Load, so its message lands in the local error, not in
  // t.error().
  ASSERT_EQ(LoadKvt6DataFile(path.c_str(), t.get(), &error), 1) << error.text;
  EXPECT_STREQ(error.text, "");
  EXPECT_EQ(t.Dump(), w::Dump(w::ExpectedAfterLoad(sample, w::Form::Pooled)));
}

TEST(Kvt6RoundTrip, EveryPatternSlotLoads) {
  const w::File big = w::LargeCharacter(1000, 2);
  Table t;
  ASSERT_EQ(t.Load(w::WriteKvt6File(big, w::Form::Pooled, {.shareRepeats = true})), 1) << t.error().text;
  EXPECT_EQ(t.Dump(), w::Dump(w::ExpectedAfterLoad(big, w::Form::Pooled, {.shareRepeats = true})));
  // Numbers count from zero, so 1000 patterns of 2 frames end at pattern 999, frame 1.
  EXPECT_NE(GetKvt6Frame(t.get(), 999, 1), nullptr);
}

}  // namespace
