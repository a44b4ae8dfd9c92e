// Damaged and oversized files: every count, slot, reference and length is checked
// against the records and the bytes present; a bad file fails with a reason and
// leaves the patterns completed before the fault.
#include <cstring>

#include "host/heap.h"
#include "kvt6_test_util.h"
#include "support/test_env.h"

namespace {

using namespace kvt6test;
namespace w = testsupport::kvt6;

// Pattern 7 with one frame, read before the damage.
void GoodPattern(Bytes& b) {
  // The word after the count block opens the frame and FEND closes it. Since PEND follows at once,
  // pattern 7 is complete and stored before the reader meets the damaged block.
  b.Tag("PSTR").Int(7).Pds2(1, 0, 0, 0, 0, 0).Word(0).Tag("AFST").Tag("AFD5").Tag("AFED").Tag("FEND").Tag("PEND");
}

// Header, pattern 7, then pattern 1 whose frame block `block` writes (PDS2/PDST with
// frames), PEND and _END.
std::vector<uint8_t> DamagedFile(const std::function<void(Bytes&)>& block) {
  // Pattern 7 has to come before pattern 1: the tests look it up after a failed load to show that
  // a fault takes back nothing already stored.
  Bytes b;
  b.Header();
  GoodPattern(b);
  b.Tag("PSTR").Int(1);
  block(b);
  // The proper ending is written whatever `block` did, so a failure comes from the block itself
  // and not from a file that stops early. It also lets the clipping tests below use the same
  // builder and expect a result of 1.
  b.Tag("PEND").Tag("_END");
  return b.bytes();
}

// Pattern 1 as one frame in `form` with the given frame tags.
std::function<void(Bytes&)> Frame(Form form, std::function<void(Bytes&)> tags) {
  // `form` and `tags` are captured by copy because the returned function is stored in kDamages and
  // runs long after this call has ended; references to the parameters would dangle.
  return [form, tags](Bytes& b) {
    if (form == Form::Pooled) {
      // One frame, two boxes and a single record in the other four pools. The cases below go just
      // past these numbers: a third HRNM box, a second ASST, or an HRNS naming box 2 when the pool
      // holds boxes 0 and 1.
      b.Pds2(1, 2, 1, 1, 1, 1);
    } else {
      // This form declares a frame count and no pools, so its cases test fixed slot limits (30 for
      // HRNM, 8 for HRAT, 6 for IFST, 8 for EFST) and references to records not yet made.
      b.Tag("PDST").Word(1);
    }
    // A frame starts with one word ahead of its tags in both forms. Leaving it out would make the
    // reader take the first tag for that word.
    b.Word(0);
    tags(b);
    b.Tag("FEND");
  };
}

// The array reference accepts just four-letter literals with their NUL, checked at compile time.
// The four values are x1, y1, x2 and y2, so a box written here has x2 equal to 3, which the
// large-pool case below relies on.
void Box(Bytes& b, const char (&tag)[5], uint32_t slot) { b.Tag(tag).Word(slot).Int(1).Int(2).Int(3).Int(4); }

// `block` writes the whole frame block, not just frame tags, so that a case can also damage the
// PDS2 or PDST part. Cases with a sound frame around the fault go through Frame().
struct Damage {
  const char* name;
  std::function<void(Bytes&)> block;
  const char* reason;  // part of the error text
};

// The huge counts sit where 32-bit arithmetic wraps: 0x40000000 values of 4 bytes make
// 0x100000000, which is 0 in 32 bits, so a check on the multiplied size would let the count pass.
// Slot cases use the first number past the limit, such as slot 2 with FSNH 2. HRNS and HRAS share
// the slot check of HRNM and HRAT, which is why a bad HRAS slot is reported as an HRAT slot.
const Damage kDamages[] = {
    {"PTT2 longer than the data", [](Bytes& b) { b.Tag("PTT2").Word(0xFFFFFFF0u); }, "PTT2 holds"},
    {"PDS2 count block longer than the data", [](Bytes& b) { b.Tag("PDS2").Word(0x7FFFFFFF); }, "count block"},
    {"PDS2 frame count beyond the data", [](Bytes& b) { b.Pds2(0x7FFFFFFF, 0, 0, 0, 0, 0); }, "frames, more than"},
    {"PDST frame count beyond the data", [](Bytes& b) { b.Tag("PDST").Word(0xFFFFFFFFu); }, "frames, more than"},
    {"a second frame block", [](Bytes& b) { Frame(Form::Pooled, [](Bytes&) {})(b); b.Tag("PDST").Word(0); },
     "second frame block"},
    {"ATHV count beyond the data",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("ATST").Tag("ATHV").Word(0x40000000); }), "ATHV holds"},
    {"IFPR count beyond the data",
     Frame(Form::Unpooled, [](Bytes& b) { b.Tag("IFST").Word(0).Tag("IFPR").Word(0xFFFFFFFFu); }), "IFPR holds"},
    // Slots past the slot count, and slot tags before their slot-count tag.
    {"pooled HRNM slot past FSNH", Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNH").Word(2); Box(b, "HRNM", 2); }),
     "HRNM slot 2 is not below"},
    {"pooled HRNM before FSNH", Frame(Form::Pooled, [](Bytes& b) { Box(b, "HRNM", 0); b.Tag("FSNH").Word(4); }),
     "HRNM slot 0 is not below the frame's HRNM slot count 0"},
    {"pooled FSNH changed after its table was made",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNH").Word(1); Box(b, "HRNM", 0); b.Tag("FSNH").Word(8); Box(b, "HRNM", 5); }),
     "slot count 8 after"},
    {"pooled HRAT slot past FSNA", Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNA").Word(1); Box(b, "HRAT", 1); }),
     "HRAT slot 1"},
    {"pooled HRAS slot past FSNA",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNA").Word(1); Box(b, "HRAT", 0); b.Tag("HRAS").Word(1).Word(0); }),
     "HRAT slot 1"},
    {"pooled IFST slot past FSNI",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNI").Word(3).Tag("IFST").Word(3).Tag("IFED"); }), "condition slot 3"},
    {"pooled EFST without FSNE", Frame(Form::Pooled, [](Bytes& b) { b.Tag("EFST").Word(0).Tag("EFED"); }),
     "effect slot 0"},
    {"unpooled HRNM slot 30", Frame(Form::Unpooled, [](Bytes& b) { Box(b, "HRNM", 30); }), "HRNM slot 30"},
    {"unpooled HRNS slot 30", Frame(Form::Unpooled, [](Bytes& b) { Box(b, "HRNM", 0); b.Tag("HRNS").Word(30).Word(0); }),
     "HRNM slot 30"},
    {"unpooled HRAT slot 8", Frame(Form::Unpooled, [](Bytes& b) { Box(b, "HRAT", 8); }), "HRAT slot 8"},
    {"unpooled IFST slot 6", Frame(Form::Unpooled, [](Bytes& b) { b.Tag("IFST").Word(6).Tag("IFED"); }),
     "condition slot 6"},
    {"unpooled EFST slot 8", Frame(Form::Unpooled, [](Bytes& b) { b.Tag("EFST").Word(8).Tag("EFED"); }),
     "effect slot 8"},
    {"unpooled slot number with the sign bit", Frame(Form::Unpooled, [](Bytes& b) { Box(b, "HRNM", 0x80000000u); }),
     "HRNM slot 2147483648"},
    // References past the records.
    {"pooled HRNS k beyond the box pool",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNH").Word(1).Tag("HRNS").Word(0).Word(2); }),
     "HRNS names box 2 beyond"},
    {"pooled HRAS k beyond the box pool",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNA").Word(1).Tag("HRAS").Word(0).Word(0xFFFFFFFFu); }), "HRAS names box"},
    {"unpooled HRNS before any box", Frame(Form::Unpooled, [](Bytes& b) { b.Tag("HRNS").Word(0).Word(0); }),
     "only 0 boxes were made"},
    {"pooled ASSM beyond the status pool", Frame(Form::Pooled, [](Bytes& b) { b.Tag("ASSM").Word(1); }),
     "ASSM names status 1 beyond"},
    {"unpooled ASSM before any ASST", Frame(Form::Unpooled, [](Bytes& b) { b.Tag("ASSM").Word(0); }),
     "only 0 status records"},
    // More records than the count block declares.
    {"more boxes than declared",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNH").Word(3); Box(b, "HRNM", 0); Box(b, "HRNM", 1); Box(b, "HRNM", 2); }),
     "more than the 2 boxes"},
    {"more status records than declared",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("ASST").Tag("ASED").Tag("ASST").Tag("ASED"); }),
     "status record 1 is more than the 1"},
    {"more attack records than declared",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("ATST").Tag("ATED").Tag("ATST").Tag("ATED"); }), "attack record 1"},
    {"more condition records than declared",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNI").Word(2).Tag("IFST").Word(0).Tag("IFED").Tag("IFST").Word(1).Tag("IFED"); }),
     "condition record 1"},
    {"more effect records than declared",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("FSNE").Word(2).Tag("EFST").Word(0).Tag("EFED").Tag("EFST").Word(1).Tag("EFED"); }),
     "effect record 1"},
    // An unknown tag with a payload: its words are read as tags, and checked as such.
    {"an unknown tag whose payload reads as HRNM",
     Frame(Form::Pooled, [](Bytes& b) { b.Tag("XPAY").Tag("HRNM").Word(99); }), "HRNM slot 99"},
};

// Each case loads into a fresh table, so a pattern left by one case cannot satisfy the look-ups of
// the next.
TEST(Kvt6Damaged, BadFilesFailWithTheirReasonAndKeepEarlierPatterns) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    Table t;
    EXPECT_EQ(t.Load(DamagedFile(d.block)), 0);
    // The reason is searched for anywhere in the text, which leaves room for the offset, pattern
    // and frame that the message gives ahead of it.
    EXPECT_NE(std::strstr(t.error().text, d.reason), nullptr) << t.error().text;
    EXPECT_NE(GetKvt6Frame(t.get(), 7, 0), nullptr);
    // The fault lies before pattern 1's PEND, so the half-read pattern must be dropped and not
    // stored with the frames it had so far.
    EXPECT_EQ(GetKvt6Pattern(t.get(), 1), nullptr);
  }
}

// Limits of the records that a file may exceed without harm: the excess is skipped.
TEST(Kvt6Damaged, OversizedValuesAreClippedAndTheStreamStaysInStep) {
  {
    // The length word says 40 while the title holds 32, so the last 8 characters, 23456789, must
    // be read past and dropped.
    SCOPED_TRACE("PTT2 of 40 bytes keeps 32");
    Table t;
    ASSERT_EQ(t.Load(DamagedFile([](Bytes& b) {
                b.Tag("PTT2").Word(40).Raw("0123456789012345678901234567890123456789", 40).Tag("PSTS").Int(-6);
                Frame(Form::Pooled, [](Bytes&) {})(b);
              })),
              1)
        << t.error().text;
    const Kvt6Pattern* p = GetKvt6Pattern(t.get(), 1);
    // The kept 32 bytes are all digits with no NUL among them, so the string is built with an
    // explicit length. Reading PTIT as a C string would run past those bytes.
    EXPECT_EQ(std::string(p->PTIT, 32), "01234567890123456789012345678901");
    EXPECT_EQ(p->PSTS, -6);
  }
  {
    // The block is ten words: a frame count of 2, seven zeros, then two filler words. The first
    // eight are the 32 bytes in use; the filler must neither change a count nor be taken for the
    // start of frame 0.
    SCOPED_TRACE("PDS2 of 40 bytes uses the first 32");
    Table t;
    ASSERT_EQ(t.Load(DamagedFile([](Bytes& b) {
                b.Tag("PDS2").Word(40).Word(2).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0xAAAAAAAA).Word(0xBBBBBBBB);
                for (int i = 0; i < 2; ++i) b.Word(0).Tag("AFST").Tag("AFD3").Tag("AFED").Tag("FEND");
              })),
              1)
        << t.error().text;
    EXPECT_EQ(GetKvt6Pattern(t.get(), 1)->frameCount(), 2u);
    // Frame 1 is the last of the two, so its AFDL of 3, set by AFD3, shows that both frames were
    // read in full.
    EXPECT_EQ(GetKvt6Frame(t.get(), 1, 1)->AFDL, 3);
  }
  {
    // Value i is stored at index i - 1, so index 7 holds 8, the last one kept. The second list is
    // negative, which would expose a value of one list landing in the other.
    SCOPED_TRACE("ATHV and ATGV of 10 values keep 8");
    Table t;
    ASSERT_EQ(t.Load(DamagedFile(Frame(Form::Pooled, [](Bytes& b) {
                b.Tag("ATST").Tag("ATHV").Word(10);
                for (int i = 1; i <= 10; ++i) b.Int(i);
                b.Tag("ATGV").Word(10);
                for (int i = 1; i <= 10; ++i) b.Int(-i);
                b.Tag("ATBT").Int(42).Tag("ATED");
              }))),
              1)
        << t.error().text;
    const FrameAttack* a = GetKvt6Frame(t.get(), 1, 0)->attack;
    EXPECT_EQ(a->ATHV[7], 8);
    EXPECT_EQ(a->ATGV[7], -8);
    EXPECT_EQ(a->ATBT, 42);
  }
  {
    // The count 70000 does not fit in 16 bits: plain truncation would leave 70000 - 65536 = 4464,
    // while the expected result is the largest value, 65535.
    SCOPED_TRACE("a status pool over 16 bits is held to 65535");
    Table t;
    ASSERT_EQ(t.Load(DamagedFile([](Bytes& b) {
                b.Pds2(1, 0, 0, 0, 0, 70000).Word(0).Tag("ASST").Tag("ASMX").Int(3).Tag("ASED").Tag("FEND");
                // The padding makes the file long enough for such a pool to be believable, as the
                // next case shows that a pool is also held down by the data present. It adds
                // 600000 bytes; at 8 bytes for a bare ASST and ASED pair that is room for 75000
                // records. ZPAD is an unknown tag without payload, so it is skipped.
                for (int i = 0; i < 150000; ++i) b.Tag("ZPAD");
              })),
              1)
        << t.error().text;
    EXPECT_EQ(GetKvt6Pattern(t.get(), 1)->statusCount, 0xFFFF);
    EXPECT_EQ(GetKvt6Frame(t.get(), 1, 0)->status->ASMX, 3);
  }
  {
    // Five pools of 0x40000000 records are declared in a file of a few dozen words. The load must
    // still succeed, because the single box in use fits the reduced pool.
    SCOPED_TRACE("a pool declared far beyond the data is not allocated whole");
    Table t;
    ASSERT_EQ(t.Load(DamagedFile([](Bytes& b) {
                b.Pds2(1, 0x40000000, 0x40000000, 0x40000000, 0x40000000, 0x40000000).Word(0).Tag("FSNH").Word(1);
                Box(b, "HRNM", 0);
                b.Tag("FEND");
              })),
              1)
        << t.error().text;
    const Kvt6Pattern* p = GetKvt6Pattern(t.get(), 1);
    // The bound of 100 is loose on purpose of the check: it proves the reduction without fixing
    // the exact size the reader settles on.
    EXPECT_LT(p->boxCount, 100u);
    EXPECT_LT(p->statusCount, 100u);
    EXPECT_EQ(GetKvt6Frame(t.get(), 1, 0)->HRNM_slots[0]->x2, 3);
  }
}

// Unpooled slots and records given twice: the later one stays, nothing is lost.
TEST(Kvt6Damaged, UnpooledRecordsGivenTwiceReplaceTheirPredecessor) {
  Table t;
  ASSERT_EQ(t.Load(OneFrameFile(Form::Unpooled, [](Bytes& b) {
              // Both boxes go to slot 3 and both still count for HRNS, in the order made: the
              // first is box 0, the second box 1. Slot 4 then takes box 0 and after it box 1, so
              // both slots end with x1 equal to 2.
              b.Tag("HRNM").Word(3).Int(1).Int(1).Int(1).Int(1);
              b.Tag("HRNM").Word(3).Int(2).Int(2).Int(2).Int(2);
              b.Tag("HRNS").Word(4).Word(0).Tag("HRNS").Word(4).Word(1);
              b.Tag("ATST").Tag("ATGD").Int(1).Tag("ATED").Tag("ATST").Tag("ATGD").Int(2).Tag("ATED");
              b.Tag("EFST").Word(2).Tag("EFNO").Int(1).Tag("EFED").Tag("EFST").Word(2).Tag("EFNO").Int(2).Tag("EFED");
              b.Tag("IFST").Word(5).Tag("IFTP").Int(1).Tag("IFED").Tag("IFST").Word(5).Tag("IFTP").Int(2).Tag("IFED");
              // A status given, then taken from itself, then read into again.
              b.Tag("ASST").Tag("ASV0").Word(0x11).Int(1).Int(2).Int(3).Int(4).Tag("ASED");
              // Record 0 is the one the frame already holds. Taking it again must leave it alive
              // with its vector, as the next ASST goes on reading into it.
              b.Tag("ASSM").Word(0);
              b.Tag("ASST").Tag("ASVC").Int(9).Int(9).Tag("ASED");
            })),
            1)
      << t.error().text;
  const Kvt6Frame* f = GetKvt6Frame(t.get(), 1, 0);
  EXPECT_EQ(f->HRNM_slots[3]->x1, 2);
  EXPECT_EQ(f->HRNM_slots[4]->x1, 2);
  EXPECT_EQ(f->attack->ATGD, 2);
  EXPECT_EQ(f->effectSlots[2]->EFNO, 2);
  EXPECT_EQ(f->conditionSlots[5]->IFTP, 2);
  ASSERT_NE(f->status->ASV0, nullptr);
  EXPECT_EQ(f->status->ASV0->mode, 0x11);
  // ASVC replaced the first two values, while mode 0x11 and the last value 4 remain from the first
  // ASST. A newly made vector would show mode 0 and a last value of 0 instead.
  EXPECT_EQ(f->status->ASV0->values[0], 9);
  EXPECT_EQ(f->status->ASV0->values[3], 4);
}

// Every cut of a file fails (its _END is gone) without reading past the cut, and
// keeps exactly the patterns completed before it, as the whole file gives them.
TEST(Kvt6Damaged, EveryCutOfAFileFailsAndKeepsTheCompletedPatterns) {
  const w::File sample = w::SampleCharacter();
  const w::WriteOptions options{.shortTags = true, .shareRepeats = true, .ignoredTags = true};
  for (w::Form form : {w::Form::Pooled, w::Form::Unpooled}) {
    SCOPED_TRACE(form == w::Form::Pooled ? "pooled" : "unpooled");
    const std::vector<uint8_t> whole = w::WriteKvt6File(sample, form, options);
    // The expected content depends on form and options, since what a load gives back need not
    // equal the sample that was written.
    const w::File full = w::ExpectedAfterLoad(sample, form, options);
    // Number of patterns the previous cut kept. More bytes can add patterns but never take one
    // away, which the ASSERT_GE below checks.
    size_t seen = 0;
    // The loop starts with an empty file and stops one byte short of the whole, because the uncut
    // file would load and break the expected result of 0.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      // A copy of just the kept bytes, so that a read past the cut is caught.
      std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
      Table t;
      ASSERT_EQ(t.Load(part), 0) << cut;
      ASSERT_STRNE(t.error().text, "") << cut;
      size_t stored = 0;
      for (const w::Pattern& p : full.patterns) stored += GetKvt6Pattern(t.get(), p.number) != nullptr;
      ASSERT_GE(stored, seen) << cut;
      if (stored != seen) {
        // A pattern is stored only once it is complete: the first cut that keeps it
        // holds it (and those before it) as the whole file does.
        w::File got = w::FromKvt6Data(*t.get());
        w::File prefix;
        // Taking the first `stored` patterns works because patterns complete in file order, so
        // what a cut keeps is a prefix of the full list.
        prefix.patterns.assign(full.patterns.begin(), full.patterns.begin() + static_cast<long>(stored));
        ASSERT_EQ(w::Dump(got), w::Dump(prefix)) << cut;
        seen = stored;
      }
    }
    // The longest cut lacks just the last byte of _END, so all patterns are complete by then.
    // Without this check a reader that stored nothing would pass the loop.
    EXPECT_EQ(seen, full.patterns.size());
  }
}

// Any single damaged byte gives a load that succeeds or fails, never a fault or a
// leak (the sanitizers and the table's block count watch).
TEST(Kvt6Damaged, EveryDamagedByteIsSurvived) {
  w::File sample = w::SampleCharacter();
  sample.patterns.resize(2);  // patterns 0 and 12 hold every kind of record
  for (w::Form form : {w::Form::Pooled, w::Form::Unpooled}) {
    const std::vector<uint8_t> whole = w::WriteKvt6File(sample, form, {.shortTags = true, .shareRepeats = true});
    {
      for (size_t at = 0; at < whole.size(); ++at) {
        std::vector<uint8_t> bad = whole;
        // Flipping all eight bits changes the byte whatever it was. A zero becomes 0xFF, so damage
        // to the high byte of a small count turns it into a huge one, and damage to a tag letter
        // makes the tag unknown.
        bad[at] ^= 0xFF;
        Table t;
        int result = t.Load(bad);
        // Both results are allowed, since a changed byte may fall in a plain value or in the part
        // of the signature area that is not examined.
        ASSERT_TRUE(result == 0 || result == 1);
        if (result == 0) {
          ASSERT_STRNE(t.error().text, "") << at;
        }
      }
    }
  }
}

TEST(Kvt6Damaged, ReasonNamesFileOffsetPatternAndFrame) {
  testsupport::TempDir dir;
  // HRAT slots in an unpooled frame run from 0 to 7, so slot 9 fails inside frame 0 of pattern 1,
  // the place the message has to name.
  std::vector<uint8_t> bytes = DamagedFile(Frame(Form::Unpooled, [](Bytes& b) { Box(b, "HRAT", 9); }));
  ASSERT_TRUE(testsupport::WriteFile(dir / "bad.dat", bytes));
  std::string path = dir / "bad.dat";
  Table t;
  Kvt6ReadError error;
  EXPECT_EQ(LoadKvt6DataFile(path.c_str(), t.get(), &error), 0);
  // A search from position 0 that returns 0 means the text begins with the path; the same words
  // further on would not count.
  EXPECT_EQ(std::string(error.text).rfind(path + ": offset ", 0), 0u) << error.text;
  EXPECT_NE(std::strstr(error.text, "pattern 1, frame 0: HRAT slot 9"), nullptr) << error.text;
  // The header takes 40 bytes: 32 of signature area, the _STR tag and its word. The fault must lie
  // after it, and at most at the end of the file.
  EXPECT_GT(error.offset, 40u);
  EXPECT_LE(error.offset, bytes.size());
}

TEST(Kvt6Damaged, UnreadableFilesAndMissingTables) {
  Table t;
  Kvt6ReadError error;
  EXPECT_EQ(LoadKvt6DataFile("no\\such\\file.dat", t.get(), &error), 0);
  EXPECT_NE(std::strstr(error.text, "cannot be read"), nullptr);
  EXPECT_EQ(t->mode, 1);  // set before the file is opened
  EXPECT_EQ(LoadKvt6DataFile("x.dat", nullptr, &error), 0);
  EXPECT_STRNE(error.text, "");
  // No bytes and no table are separate cases: the first call fails for want of data, the second
  // must also cope with having nowhere to put a reason.
  EXPECT_EQ(LoadKvt6DataBuffer(nullptr, 0, t.get(), &error), 0);
  EXPECT_EQ(LoadKvt6DataBuffer(nullptr, 0, nullptr, nullptr), 0);
  FreeKvt6Data(nullptr);
}

TEST(Kvt6Damaged, OutOfMemoryFailsCleanly) {
  int before = LiveBlockCount;
  // The next heap allocation fails, so no table can be made, and the block count must come back to
  // its earlier value.
  host::FailNextHeapAllocs(1);
  EXPECT_EQ(NewKvt6Data(), nullptr);
  // The setting is global, so it is cleared here; a failure not yet used up would otherwise hit
  // the next allocation, in this test or a later one.
  host::FailNextHeapAllocs(0);
  EXPECT_EQ(LiveBlockCount, before);

  const std::vector<uint8_t> file = w::WriteKvt6File(w::SampleCharacter(), w::Form::Unpooled);
  for (int fails : {1, 2, 3}) {
    Table t;
    // Armed after the table exists, so that the failures strike the load and not the making of the
    // table.
    host::FailNextHeapAllocs(fails);
    EXPECT_EQ(t.Load(file), 0);
    host::FailNextHeapAllocs(0);
    EXPECT_NE(std::strstr(t.error().text, "out of memory"), nullptr) << t.error().text;
  }
}

}  // namespace
