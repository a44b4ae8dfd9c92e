// The reading rules a file can lean on: signature, storing, tag shorthands and
// value lists, and the look-ups of the table.
#include <cmath>
#include <cstring>

#include "kvt6_test_util.h"

namespace {

using namespace kvt6test;

// --- frame tags --------------------------------------------------------------------------

struct FrameCase {
  // Shown in the trace together with the storage form, since one case runs in both.
  const char* name;
  // Writes just the tags between the frame's opening word and its FEND, so the same function
  // serves both storage forms.
  std::function<void(Bytes&)> tags;
  // An ASSERT inside such a function leaves that function alone. It keeps the lines after it from
  // using a null pointer, but the loop over the cases goes on.
  std::function<void(const Kvt6Frame&)> check;
  // Has a default so that a case can leave it out; it is set where the expected slot tables depend
  // on the pooled form.
  bool pooledOnly = false;
};

// Tags act in file order. AFFL 3, 4 and 5 pack an end mode and a flag: 4 gives mode 2 and bit 0,
// so an earlier AFFE of 0x10 becomes 0x11. An AFFE that comes later replaces the whole byte, so
// 0x1F4 leaves 0xF4 and the bit set by AFFL is gone. AFTN likewise overwrites the angles given
// before it: AFAX drops from 0.3 to 0 while AFAY becomes 0.5.
const FrameCase kFrameCases[] = {
    {"AFFL 3 is end mode 1 with flag bit 0",
     [](Bytes& b) { b.Tag("AFST").Tag("AFFL").Word(3).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFFL, 1); EXPECT_EQ(f.AFFE, 0x01); }},
    {"AFFL 4 is end mode 2 with flag bit 0",
     [](Bytes& b) { b.Tag("AFST").Tag("AFFE").Word(0x10).Tag("AFFL").Word(4).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFFL, 2); EXPECT_EQ(f.AFFE, 0x11); }},
    {"AFFL 5 is end mode 2 with flag bit 1",
     [](Bytes& b) { b.Tag("AFST").Tag("AFFL").Word(5).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFFL, 2); EXPECT_EQ(f.AFFE, 0x02); }},
    {"AFFL 7 is stored as it is",
     [](Bytes& b) { b.Tag("AFST").Tag("AFFL").Word(7).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFFL, 7); EXPECT_EQ(f.AFFE, 0); }},
    {"AFFE after AFFL 4 replaces the flag byte",
     [](Bytes& b) { b.Tag("AFST").Tag("AFFL").Word(4).Tag("AFFE").Word(0x1F4).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFFL, 2); EXPECT_EQ(f.AFFE, 0xF4); }},
    {"AFTN 1, 0 turns Y by a half",
     [](Bytes& b) { b.Tag("AFST").Tag("AFAX").Float(0.3f).Tag("AFTN").Word(1).Word(0).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFAY, 0.5f); EXPECT_EQ(f.AFAX, 0.0f); }},
    {"AFAN sets the Z angle",
     [](Bytes& b) { b.Tag("AFST").Tag("AFAZ").Float(0.1f).Tag("AFAN").Float(-0.25f).Tag("AFED"); },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.AFAZ, -0.25f); }},
    {"a new frame's defaults",
     [](Bytes& b) {},
     [](const Kvt6Frame& f) {
       EXPECT_EQ(f.AFZM_x, 1.0f);
       EXPECT_EQ(f.AFZM_y, 1.0f);
       // The three colours are bytes, so the sum can reach 765 only when each of them is 255.
       EXPECT_EQ(f.AFRG_red + f.AFRG_green + f.AFRG_blue, 3 * 255);
       EXPECT_EQ(f.AFAL_alpha, 0);
       EXPECT_EQ(f.attack, nullptr);
     }},
    {"values keep their low bits",
     [](Bytes& b) { b.Tag("AFST").Tag("AFGP").Word(0x00010002).Word(0xFFFF8000).Tag("AFDL").Word(0x12345).Tag("AFRG").Word(0x1FF).Word(0x100).Word(0x7F).Tag("AFED"); },
     [](const Kvt6Frame& f) {
       // Words are cut to the width of their field, not clipped to its range: 0x00010002 keeps 2,
       // and 0xFFFF8000 keeps 0x8000, which is -32768 as a signed 16-bit value. In the same way
       // 0x12345 becomes 0x2345 and a red of 0x1FF becomes 0xFF.
       EXPECT_EQ(f.AFGP_kind, 2);
       EXPECT_EQ(f.AFGP_number, -32768);
       EXPECT_EQ(f.AFDL, 0x2345);
       EXPECT_EQ(f.AFRG_red, 0xFF);
       EXPECT_EQ(f.AFRG_green, 0);
       EXPECT_EQ(f.AFRG_blue, 0x7F);
     }},
    {"ATVV splits its two words",
     [](Bytes& b) { b.Tag("ATST").Tag("ATVV").Word(3u << 16 | 4).Word(5u << 16 | 6).Tag("ATED"); },
     [](const Kvt6Frame& f) {
       // The high half of a word comes first: 3 << 16 | 4 gives ATAT 3 and ATGS 4, and the second
       // word gives ATCA 5 and ATKZ 6.
       ASSERT_NE(f.attack, nullptr);
       EXPECT_EQ(f.attack->ATAT, 3);
       EXPECT_EQ(f.attack->ATGS, 4);
       EXPECT_EQ(f.attack->ATCA, 5);
       EXPECT_EQ(f.attack->ATKZ, 6);
     }},
    {"IFPR with 12 values keeps 10 and stays in step",
     [](Bytes& b) {
       // FSNI stands before IFST because a pooled frame refuses a condition slot not below its
       // declared count. The unpooled run of the case reads the same tag without harm.
       b.Tag("FSNI").Word(2).Tag("IFST").Word(1).Tag("IFPR").Word(12);
       for (int i = 1; i <= 12; ++i) b.Int(i * 10);
       b.Tag("IFTP").Int(-4).Tag("IFED");
     },
     [](const Kvt6Frame& f) {
       const FrameCondition* c = f.conditionSlots[1];
       ASSERT_NE(c, nullptr);
       EXPECT_EQ(c->IFPR[0], 10);
       // Value i is written as i * 10, so the tenth and last one kept is 100; 110 and 120 are read
       // and dropped.
       EXPECT_EQ(c->IFPR[9], 100);
       EXPECT_EQ(c->IFTP, -4);
     }},
    {"EFPR with 14 values keeps 12 and stays in step",
     [](Bytes& b) {
       b.Tag("FSNE").Word(1).Tag("EFST").Word(0).Tag("EFPR").Word(14);
       for (int i = 1; i <= 14; ++i) b.Int(-i);
       b.Tag("EFNO").Int(77).Tag("EFTP").Int(8).Tag("EFED");
     },
     [](const Kvt6Frame& f) {
       const FrameEffectCommand* e = f.effectSlots[0];
       ASSERT_NE(e, nullptr);
       // Index 11 is the last of the 12 kept values; -13 and -14 are read past before EFNO.
       EXPECT_EQ(e->EFPR[11], -12);
       EXPECT_EQ(e->EFNO, 77);
       EXPECT_EQ(e->EFTP, 8);
     }},
    {"FSNH 4 without an HRNM or HRNS tag ends with no HRNM slots",
     [](Bytes& b) { b.Tag("FSNH").Word(4).Tag("FSNA").Word(2).Tag("HRAT").Word(1).Int(0).Int(0).Int(5).Int(5); },
     [](const Kvt6Frame& f) {
       // FSNH only announces a count; the slot table is made when the first HRNM or HRNS arrives.
       // None comes here, so count and pointer both end empty, while the one HRAT brings its table
       // of two into being with slot 0 still null. Unpooled frames have slot limits of their own,
       // so this holds for the pooled form alone.
       EXPECT_EQ(f.HRNM_slotCount, 0);
       EXPECT_EQ(f.HRNM_slots, nullptr);
       EXPECT_EQ(f.HRAT_slotCount, 2);
       EXPECT_EQ(f.HRAT_slots[0], nullptr);
       EXPECT_EQ(f.HRAT_slots[1]->x2, 5);
     },
     true},
    {"HRNS shares box k, counting HRNM and HRAT boxes together",
     [](Bytes& b) {
       // Boxes are numbered in the order read, whichever tag made them: the HRNM box is 0 and the
       // HRAT box is 1. HRNS with slot 2 and k 1 therefore points an HRNM slot at the HRAT box,
       // whose x1 is 3. Slot 1 is never filled and stays null.
       b.Tag("FSNH").Word(3).Tag("FSNA").Word(1);
       b.Tag("HRNM").Word(0).Int(1).Int(1).Int(2).Int(2);
       b.Tag("HRAT").Word(0).Int(3).Int(3).Int(4).Int(4);
       b.Tag("HRNS").Word(2).Word(1);
     },
     [](const Kvt6Frame& f) {
       ASSERT_NE(f.HRNM_slots[2], nullptr);
       EXPECT_EQ(f.HRNM_slots[2]->x1, 3);
       EXPECT_EQ(f.HRNM_slots[1], nullptr);
     }},
    {"ASSM takes a status record made earlier",
     [](Bytes& b) {
       // This is status record 0, the first one made, which the ASSM after it names. AST0 carries
       // a word, four integers and two floats, so floats[1] being 7 shows that its payload was
       // read to the end.
       b.Tag("ASST").Tag("ASMX").Int(-9).Tag("AST0").Word(1).Int(2).Int(3).Int(4).Int(5).Float(6).Float(7).Tag("ASED");
       b.Tag("ASSM").Word(0);
     },
     [](const Kvt6Frame& f) {
       ASSERT_NE(f.status, nullptr);
       EXPECT_EQ(f.status->ASMX, -9);
       ASSERT_NE(f.status->AST0, nullptr);
       EXPECT_EQ(f.status->AST0->floats[1], 7.0f);
     }},
    {"ASVC before any vector makes one with mode 0",
     [](Bytes& b) { b.Tag("ASST").Tag("ASVC").Int(-1).Int(2).Tag("ASED"); },
     [](const Kvt6Frame& f) {
       // The two values of ASVC go to the front of the new vector, and the places it does not
       // give, such as values[3], are zero.
       ASSERT_NE(f.status->ASV0, nullptr);
       EXPECT_EQ(f.status->ASV0->mode, 0);
       EXPECT_EQ(f.status->ASV0->values[0], -1);
       EXPECT_EQ(f.status->ASV0->values[3], 0);
     }},
    {"ASCL 0, 0 makes no vector; ASSE adds only to empty nibbles",
     [](Bytes& b) {
       b.Tag("ASST").Tag("ASCL").Word(0).Word(0).Tag("ASED");
     },
     [](const Kvt6Frame& f) { EXPECT_EQ(f.status->ASV0, nullptr); }},
    {"ASSE keeps a set nibble",
     [](Bytes& b) { b.Tag("ASST").Tag("ASCL").Word(1).Word(0).Tag("ASSE").Word(1).Word(1).Tag("ASED"); },
     [](const Kvt6Frame& f) {
       // ASCL 1, 0 fills one nibble of the mode and leaves the other empty. ASSE then offers a
       // value for both, but only the empty one takes it, which gives 0x12.
       ASSERT_NE(f.status->ASV0, nullptr);
       EXPECT_EQ(f.status->ASV0->mode, 0x12);
     }},
    {"ASVX resets the vector",
     [](Bytes& b) { b.Tag("ASST").Tag("ASV0").Word(0x22).Int(1).Int(2).Int(3).Int(4).Tag("ASVX").Tag("ASED"); },
     [](const Kvt6Frame& f) {
       // After ASVX the vector still exists, with mode 0x11 and zero values. That differs from a
       // vector first made by ASVC, which starts with mode 0.
       EXPECT_EQ(f.status->ASV0->mode, 0x11);
       EXPECT_EQ(f.status->ASV0->values[2], 0);
     }},
    {"read-and-ignored status tags keep the stream in step",
     [](Bytes& b) {
       // The payloads differ in length, five words for ASV1 and one for each of the others, and
       // must be consumed in full although nothing is kept. ASV1 must not create the vector that
       // ASV0 would; ASCT is the one value here that is stored.
       b.Tag("ASST").Tag("ASV1").Word(1).Word(2).Word(3).Word(4).Word(5);
       b.Tag("ASF2").Word(1).Tag("ASF3").Word(2).Tag("ASDF").Word(3).Tag("ASKV").Word(4).Tag("ASCT").Word(9).Tag("ASED");
     },
     [](const Kvt6Frame& f) {
       EXPECT_EQ(f.status->ASCT, 9);
       EXPECT_EQ(f.status->ASV0, nullptr);
     }},
};

TEST(Kvt6Edge, FrameTags) {
  for (const FrameCase& c : kFrameCases) {
    for (Form form : {Form::Pooled, Form::Unpooled}) {
      if (c.pooledOnly && form != Form::Pooled) continue;
      SCOPED_TRACE(std::string(c.name) + " (" + FormName(form) + ")");
      Table t;
      // A failed load stops the test here, since the checks need a frame to look at; the reason
      // given by the reader is printed with it.
      ASSERT_EQ(t.Load(OneFrameFile(form, c.tags)), 1) << t.error().text;
      const Kvt6Frame* f = GetKvt6Frame(t.get(), 1, 0);
      ASSERT_NE(f, nullptr);
      c.check(*f);
    }
  }
}

// Tags without payload that stand for a value.
TEST(Kvt6Edge, ShorthandTags) {
  // The getters are plain function pointers, which works because the lambdas below capture
  // nothing. `tag` has five places for four letters and the NUL.
  struct Shorthand {
    const char* block;  // AFST, ASST or ATST
    char tag[5];
    int (*get)(const Kvt6Frame&);
    int value;
  };
  // Folds two checks into one number: a shorthand for Y must also clear X, which the long form set
  // to 5. If X is left over, the getter returns -1000, which matches no expected value.
  auto y = [](const Kvt6Frame& f) { return f.AFOF_x == 0 ? f.AFOF_y : -1000; };
  auto dl = [](const Kvt6Frame& f) { return static_cast<int>(f.AFDL); };
  auto fl = [](const Kvt6Frame& f) { return static_cast<int>(f.AFFL); };
  auto ss = [](const Kvt6Frame& f) { return static_cast<int>(f.status->ASSS); };
  auto sp = [](const Kvt6Frame& f) { return static_cast<int>(f.attack->ATSP); };
  const Shorthand kCases[] = {
      {"AFST", "AFY7", y, 7},  {"AFST", "AFY8", y, 8},  {"AFST", "AFY9", y, 9},  {"AFST", "AFYX", y, 10},
      {"AFST", "AFY1", y, 11}, {"AFST", "AFY2", y, 12}, {"AFST", "AFY3", y, 13}, {"AFST", "AFD1", dl, 1},
      {"AFST", "AFD2", dl, 2}, {"AFST", "AFD3", dl, 3}, {"AFST", "AFD4", dl, 4}, {"AFST", "AFD5", dl, 5},
      {"AFST", "AFD6", dl, 6}, {"AFST", "AFD7", dl, 7}, {"AFST", "AFD8", dl, 8}, {"AFST", "AFD9", dl, 9},
      {"AFST", "AFF1", fl, 1}, {"AFST", "AFF2", fl, 2}, {"ASST", "ASS1", ss, 1}, {"ASST", "ASS2", ss, 2},
      {"ATST", "ATS1", sp, 1}, {"ATST", "ATS2", sp, 2}, {"ATST", "ATS3", sp, 3}, {"ATST", "ATS4", sp, 4},
      {"ATST", "ATS5", sp, 5}, {"ATST", "ATS6", sp, 6},
  };
  for (const Shorthand& c : kCases) {
    SCOPED_TRACE(c.tag);
    Table t;
    ASSERT_EQ(t.Load(OneFrameFile(Form::Pooled, [&](Bytes& b) {
                // The closing tag keeps the first two letters of the opening one: AFST ends with
                // AFED, ASST with ASED and ATST with ATED.
                char end[5] = {c.block[0], c.block[1], 'E', 'D', 0};
                // A long-form value first, which the shorthand replaces.
                b.Raw(c.block, 4);
                // None of these values equals an expected one: Y starts at 5 where 7 to 13 are
                // expected, AFDL at 99 against 1 to 9, and AFFL at 0 against 1 or 2. A shorthand
                // that was ignored would thus be noticed. The other two blocks start from a fresh
                // record.
                if (c.block[1] == 'F') b.Tag("AFOF").Int(5).Int(5).Tag("AFDL").Word(99).Tag("AFFL").Word(0);
                b.Raw(c.tag, 4).Raw(end, 4);
              })),
              1)
        << t.error().text;
    EXPECT_EQ(c.get(*GetKvt6Frame(t.get(), 1, 0)), c.value);
  }
}

// --- whole files ---------------------------------------------------------------------------

void PooledFrames(Bytes& b, int frames) {
  // Frame i gets AFDL i + 1, so a check can tell from the value which frame it was given. With 0
  // frames just the count block is written, which a pooled pattern may have without being stored.
  b.Pds2(static_cast<uint32_t>(frames), 0, 0, 0, 0, 0);
  for (int i = 0; i < frames; ++i) b.Word(0).Tag("AFST").Tag("AFDL").Word(static_cast<uint32_t>(i + 1)).Tag("AFED").Tag("FEND");
}

// For a refused file `check` is nullptr, which makes an empty function; the test tests for that
// before calling it.
struct FileCase {
  const char* name;
  std::function<void(Bytes&)> build;  // the whole file
  int result;
  std::function<void(const Kvt6Data&)> check;
};

const FileCase kFileCases[] = {
    {"bytes 16-31 of the signature area are not examined",
     [](Bytes& b) {
       // The literal is split after \0 because an octal escape takes up to three digits: "\0"
       // followed directly by "01" would become the single character \001. The name has 15
       // letters, so with its NUL it fills bytes 0 to 15, and the hex digits fill the rest of the
       // 32.
       b.Raw("Kelvot6DataFile\0" "0123456789abcdef", 32).Tag("_STR").Word(0xFFFFFFFF);
       b.Tag("PSTR").Int(4);
       PooledFrames(b, 1);
       b.Tag("PEND").Tag("_END");
     },
     1, [](const Kvt6Data& d) { EXPECT_NE(GetKvt6Frame(&d, 4, 0), nullptr); }},
    {"a signature without its NUL is refused",
     [](Bytes& b) { b.Raw("Kelvot6DataFileX0123456789abcdef", 32).Tag("_STR").Word(0).Tag("_END"); }, 0, nullptr},
    {"a file without _STR is refused",
     [](Bytes& b) { b.Raw("Kelvot6DataFile\0", 16).Raw("0123456789abcdef", 16).Tag("_END"); }, 0, nullptr},
    {"an empty file is refused", [](Bytes& b) {}, 0, nullptr},
    {"a file of the signature alone is refused", [](Bytes& b) { b.Raw("Kelvot6DataFile\0", 16); }, 0, nullptr},
    {"just the header and _END is an empty character", [](Bytes& b) { b.Header().Tag("_END"); }, 1,
     [](const Kvt6Data& d) { EXPECT_EQ(GetKvt6Pattern(&d, 0), nullptr); }},
    {"a pattern with a title but no frame block is not stored",
     [](Bytes& b) {
       // PTIT has no length word, unlike PTT2, so the title is padded with NULs to its fixed 32
       // bytes.
       b.Header().Tag("PSTR").Int(5).Tag("PTIT").Raw("title-only\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32);
       b.Tag("PEND").Tag("_END");
     },
     1, [](const Kvt6Data& d) { EXPECT_EQ(GetKvt6Pattern(&d, 5), nullptr); }},
    {"PDS2 of size 0 and PDS2 with no frames store nothing",
     [](Bytes& b) {
       // Two ways of having no frames: a count block of 0 bytes, which gives no counts at all, and
       // a full block whose frame count is 0.
       b.Header().Tag("PSTR").Int(5).Tag("PDS2").Word(0).Tag("PEND");
       b.Tag("PSTR").Int(6);
       PooledFrames(b, 0);
       b.Tag("PEND").Tag("_END");
     },
     1, [](const Kvt6Data& d) {
       EXPECT_EQ(GetKvt6Pattern(&d, 5), nullptr);
       EXPECT_EQ(GetKvt6Pattern(&d, 6), nullptr);
     }},
    {"PDST with frame count 0 stores a frameless pattern",
     [](Bytes& b) { b.Header().Tag("PSTR").Int(5).Tag("PSTS").Int(8).Tag("PDST").Word(0).Tag("PEND").Tag("_END"); }, 1,
     [](const Kvt6Data& d) {
       const Kvt6Pattern* p = GetKvt6Pattern(&d, 5);
       // PDST with 0 differs from PDS2 with 0: the pattern is stored with its PSTS, but it has no
       // frame 0 to look up.
       ASSERT_NE(p, nullptr);
       EXPECT_EQ(p->frameCount(), 0u);
       EXPECT_EQ(p->storageForm, kKvt6Unpooled);
       EXPECT_EQ(p->PSTS, 8);
       EXPECT_EQ(GetKvt6Frame(&d, 5, 0), nullptr);
     }},
    {"patterns -1 and 1000 are read whole and not stored",
     [](Bytes& b) {
       b.Header();
       // Pattern 3 comes last, so finding it with both frames proves that the two patterns outside
       // 0 to 999 were read through to their PEND.
       for (int n : {-1, 1000, 3}) {
         b.Tag("PSTR").Int(n).Tag("PSTS").Int(n);
         PooledFrames(b, 2);
         b.Tag("PEND");
       }
       b.Tag("_END");
     },
     1, [](const Kvt6Data& d) {
       // All other slots are looked at, so a pattern stored under a wrapped or clipped number,
       // such as 1000 kept as 999, would show up.
       for (unsigned n = 0; n < kKvt6PatternSlots; ++n) {
         if (n != 3) {
          EXPECT_EQ(GetKvt6Pattern(&d, static_cast<int>(n)), nullptr) << n;
        }
       }
       ASSERT_NE(GetKvt6Pattern(&d, 3), nullptr);
       EXPECT_EQ(GetKvt6Pattern(&d, 3)->PSTS, 3);
       EXPECT_EQ(GetKvt6Frame(&d, 3, 1)->AFDL, 2);
     }},
    {"of two blocks with frames for one number the first stays",
     [](Bytes& b) {
       b.Header();
       // The number serves as PSTS and as frame count, so 1 and 1 identify the first block, and 2
       // and 2 would mean the second had replaced it.
       for (int psts : {1, 2}) {
         b.Tag("PSTR").Int(12).Tag("PSTS").Int(psts);
         PooledFrames(b, psts);
         b.Tag("PEND");
       }
       b.Tag("_END");
     },
     1, [](const Kvt6Data& d) {
       EXPECT_EQ(GetKvt6Pattern(&d, 12)->PSTS, 1);
       EXPECT_EQ(GetKvt6Pattern(&d, 12)->frameCount(), 1u);
     }},
    {"a frameless pattern gives way to a later one with frames",
     [](Bytes& b) {
       // The exception to the rule above: the first pattern stays only if it has frames. A
       // frameless one is replaced, here by a block with PSTS 2 and three frames.
       b.Header().Tag("PSTR").Int(12).Tag("PSTS").Int(1).Tag("PDST").Word(0).Tag("PEND");
       b.Tag("PSTR").Int(12).Tag("PSTS").Int(2);
       PooledFrames(b, 3);
       b.Tag("PEND").Tag("_END");
     },
     1, [](const Kvt6Data& d) {
       EXPECT_EQ(GetKvt6Pattern(&d, 12)->PSTS, 2);
       EXPECT_EQ(GetKvt6Pattern(&d, 12)->frameCount(), 3u);
     }},
    {"unknown payload-free tags are skipped at every level",
     [](Bytes& b) {
       // One unknown tag for each level: file, pattern, frame and the AFST block. Skipping takes
       // just the four bytes of the tag, as the reader cannot know of a payload; the AFD4 after
       // the last one must still take effect.
       b.Header().Tag("ZZZ0").Tag("PSTR").Int(2).Tag("ZZZ1").Pds2(1, 0, 0, 0, 0, 0);
       b.Word(0).Tag("ZZZ2").Tag("AFST").Tag("ZZZ3").Tag("AFD4").Tag("AFED").Tag("FEND").Tag("PEND").Tag("_END");
     },
     1, [](const Kvt6Data& d) { EXPECT_EQ(GetKvt6Frame(&d, 2, 0)->AFDL, 4); }},
};

TEST(Kvt6Edge, WholeFiles) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    Bytes b;
    c.build(b);
    Table t;
    EXPECT_EQ(t.Load(b.bytes()), c.result) << t.error().text;
    // Holds for refused files too, even the empty one: the mode is set before the content is
    // judged.
    EXPECT_EQ(t->mode, 1);
    if (c.result == 0) {
      EXPECT_STRNE(t.error().text, "");
    }
    // Calling an empty std::function throws std::bad_function_call, so the cases without a check
    // are passed over.
    if (c.check) c.check(*t.get());
  }
}

TEST(Kvt6Edge, LookUps) {
  Table t;
  // A new table has mode 0; it becomes 1 with the first attempt to load.
  EXPECT_EQ(t->mode, 0);
  Bytes b;
  b.Header().Tag("PSTR").Int(0);
  PooledFrames(b, 2);
  b.Tag("PEND").Tag("_END");
  ASSERT_EQ(t.Load(b.bytes()), 1);
  // Pattern 0 has two frames, so frame 1 is the last and frame 2 the first past the end. The
  // pattern numbers cover an unused slot, the last slot 999, the first number beyond it and the
  // lowest integer.
  struct {
    int pattern, frame;
    bool found;
  } kCases[] = {{0, 0, true}, {0, 1, true}, {0, 2, false}, {0, -1, false}, {-1, 0, false},
                {1, 0, false}, {999, 0, false}, {1000, 0, false}, {INT32_MIN, 0, false}};
  for (const auto& c : kCases) {
    EXPECT_EQ(GetKvt6Frame(t.get(), c.pattern, c.frame) != nullptr, c.found) << c.pattern << "/" << c.frame;
  }
  // A null table is answered with null, so callers may look things up without testing the table
  // first.
  EXPECT_EQ(GetKvt6Frame(nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetKvt6Pattern(nullptr, 0), nullptr);
}

TEST(Kvt6Edge, IsBoxSet) {
  // A box with no width (x from 5 to 5) or no height (y from 3 to 3) is not set. The last case
  // runs from x 4 to -4 and still counts, so the corners may come in either order.
  struct {
    FrameBox box;
    int set;
  } kCases[] = {{{0, 0, 0, 0}, 0}, {{5, 0, 5, 9}, 0}, {{0, 3, 9, 3}, 0}, {{0, 0, 1, 1}, 1}, {{4, -2, -4, 2}, 1}};
  for (const auto& c : kCases) {
    EXPECT_EQ(IsBoxSet(&c.box), c.set) << c.box.x1 << "," << c.box.y1 << "," << c.box.x2 << "," << c.box.y2;
  }
  EXPECT_EQ(IsBoxSet(nullptr), 0);
}

TEST(Kvt6Edge, NewFrameAttackIsZero) {
  int before = LiveBlockCount;
  FrameAttack* a = NewFrameAttack();
  ASSERT_NE(a, nullptr);
  FrameAttack zero;
  // memset also clears padding bytes, which memcmp compares along with the fields; initializing
  // the fields alone need not do that.
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(a, &zero, sizeof zero), 0);
  // The caller owns the record and must return it through the counted free, or the block count
  // compared below would stay one too high.
  HeapFreeCounted(a);
  EXPECT_EQ(LiveBlockCount, before);
}

}  // namespace
