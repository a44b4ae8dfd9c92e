/*
 * Writes a character as a stream of four-letter tags, predicts what loading that stream should
 * give, and prints characters as text so that two can be compared. WriteKvt6File runs one
 * PatternWriter per pattern; it collects the frame bytes and record counts in its own buffer, so
 * the counts can be written ahead of the frames. ExpectedAfterLoad follows the same form and
 * options, so a change to what is shared or counted in the writer has to be made there too.
 * SampleCharacter and LargeCharacter supply the content, one by hand-picked edge values and one by
 * a seeded generator.
 */
#include "formats/kvt6_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace testsupport::kvt6 {

// --- Bytes ------------------------------------------------------------------------------

Bytes& Bytes::Header() {
  // The array is zero-filled past the text, so the signature takes exactly 32 bytes. With the tag
  // and the zero word the header is 40 bytes long.
  char sig[32] = "Kelvot6DataFile";
  Raw(sig, sizeof sig);
  Tag("_STR");
  return Word(0);
}

// The array reference accepts only four-letter literals and drops their terminator. Tags picked at
// run time through a pointer have to go through Raw with a length of 4.
Bytes& Bytes::Tag(const char (&tag)[5]) { return Raw(tag, 4); }

Bytes& Bytes::Word(uint32_t v) {
  const uint8_t w[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  b_.insert(b_.end(), w, w + 4);
  return *this;
}

// Stores the bit pattern, not a converted number: 1.0f becomes 0x3F800000, written as 00 00 80 3F.
Bytes& Bytes::Float(float v) {
  uint32_t w;
  std::memcpy(&w, &v, sizeof w);
  return Word(w);
}

// Writes no length of its own, so a reader must know n from the tag or from a word written before.
Bytes& Bytes::Raw(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  b_.insert(b_.end(), p, p + n);
  return *this;
}

Bytes& Bytes::Pds2(uint32_t frames, uint32_t boxes, uint32_t effects, uint32_t conditions,
                   uint32_t attacks, uint32_t statuses) {
  // The 32 is the byte size of the eight words that follow. The order of the counts is fixed, and
  // the sixth and eighth words are zero.
  Tag("PDS2").Word(32);
  return Word(frames).Word(boxes).Word(effects).Word(conditions).Word(attacks).Word(0).Word(statuses).Word(0);
}

namespace {

// --- writing ----------------------------------------------------------------------------

bool SameBox(const Box& a, const Box& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

bool SameStatus(const Status& a, const Status& b) {
  // Compares bits rather than values, so 0.0f and -0.0f count as different, and two NaNs with the
  // same bits as equal. A status is thus shared only if the copy would be written identically.
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // Presence is compared first: a missing vector differs from one full of zeros, and the lines
  // below may then read both sides once one is known to be set.
  if (a.vector.has_value() != b.vector.has_value() || a.t0.has_value() != b.t0.has_value()) return false;
  if (a.vector && (a.vector->mode != b.vector->mode || !same(a.vector->values, b.vector->values))) return false;
  if (a.t0 && (a.t0->byteValue != b.t0->byteValue || !same(a.t0->values, b.t0->values) ||
               !same(a.t0->floats, b.t0->floats))) {
    return false;
  }
  return a.ASMX == b.ASMX && a.ASSS == b.ASSS && a.ASYS == b.ASYS && a.ASCN == b.ASCN && a.ASCS == b.ASCS &&
         a.ASAA == b.ASAA && a.ASMV == b.ASMV && a.ASCT == b.ASCT && a.ASF0 == b.ASF0 && a.ASF1 == b.ASF1;
}

// The index of a status equal to `s` in `made`, or -1.
int FindStatus(const std::vector<const Status*>& made, const Status& s) {
  for (size_t i = 0; i < made.size(); ++i) {
    if (SameStatus(*made[i], s)) return static_cast<int>(i);
  }
  return -1;
}

template <typename M>
unsigned TableSize(unsigned declared, const M& slots) {
  // The declared size can only be raised, so a used slot always fits: declared 0 with slot 7 gives
  // 8, declared 10 with slot 2 stays 10.
  unsigned n = declared;
  for (const auto& [slot, value] : slots) n = std::max(n, slot + 1);
  return n;
}

// Holds the state of one pattern. Shared boxes and statuses are named by their index in these
// lists, which start empty for each pattern, so references never cross patterns. The status
// pointers refer to the caller's frames, which must stay in place while the writer is in use.
struct PatternWriter {
  const WriteOptions& opt;
  Form form;
  Bytes out;
  std::vector<Box> boxes;           // boxes made so far (HRNM and HRAT), for HRNS/HRAS
  std::vector<const Status*> statuses;  // status records made so far, for ASSM
  unsigned attacks = 0, conditions = 0, effects = 0;

  void Animation(const Frame& f) {
    out.Tag("AFST");
    if (opt.ignoredTags) out.Tag("AUNK");
    // The full form writes each field even at its default. The short form below leaves out
    // defaults and uses the compact tags, so it relies on a reader that starts from 255 for the
    // AFRG colours, 1.0 for AFZM and zero for the rest.
    if (!opt.shortTags) {
      out.Tag("AFGP").Int(f.AFGP_kind).Int(f.AFGP_number);
      out.Tag("AFOF").Int(f.AFOF_x).Int(f.AFOF_y);
      out.Tag("AFDL").Word(f.AFDL);
      out.Tag("AFFL").Word(f.AFFL);
      out.Tag("AFFE").Word(f.AFFE);
      out.Tag("AFJP").Int(f.AFJP);
      out.Tag("AFJC").Int(f.AFJC);
      out.Tag("AFCT").Int(f.AFCT);
      out.Tag("AFLP").Int(f.AFLP);
      out.Tag("AFRG").Word(f.AFRG_red).Word(f.AFRG_green).Word(f.AFRG_blue);
      out.Tag("AFAL").Word(f.AFAL_blend).Word(f.AFAL_alpha);
      out.Tag("AFHK").Word(f.AFHK);
      out.Tag("AFAX").Float(f.AFAX);
      out.Tag("AFAY").Float(f.AFAY);
      out.Tag("AFAZ").Float(f.AFAZ);
      out.Tag("AFRT").Word(f.AFRT);
      out.Tag("AFPR").Int(f.AFPR);
      out.Tag("AFZM").Float(f.AFZM_x).Float(f.AFZM_y);
      out.Tag("AFED");
      return;
    }
    if (f.AFGP_kind || f.AFGP_number) out.Tag("AFGP").Int(f.AFGP_kind).Int(f.AFGP_number);
    static const char* const kY[] = {"AFY7", "AFY8", "AFY9", "AFYX", "AFY1", "AFY2", "AFY3"};
    // These tags carry the y offset in their name and imply x = 0: y 9 gives AFY9, 10 gives AFYX
    // and 13 gives AFY3. With x = 1 and y = 13 the full AFOF is needed.
    if (f.AFOF_x == 0 && f.AFOF_y >= 7 && f.AFOF_y <= 13) {
      out.Raw(kY[f.AFOF_y - 7], 4);
    } else if (f.AFOF_x || f.AFOF_y) {
      out.Tag("AFOF").Int(f.AFOF_x).Int(f.AFOF_y);
    }
    // Values 1-9 become part of the tag, so 3 is written as AFD3 with no word after it.
    if (f.AFDL >= 1 && f.AFDL <= 9) {
      char t[5] = {'A', 'F', 'D', static_cast<char>('0' + f.AFDL), 0};
      out.Raw(t, 4);
    } else if (f.AFDL) {
      out.Tag("AFDL").Word(f.AFDL);
    }
    // Three pairs of AFFL and AFFE fold into one AFFL word: 1 and 1 give 3, 2 and 1 give 4, 2 and
    // 2 give 5. Other pairs are written apart, so 2 and 0x0C become AFF2 followed by AFFE 12.
    if (f.AFFL == 1 && f.AFFE == 1) {
      out.Tag("AFFL").Word(3);
    } else if (f.AFFL == 2 && f.AFFE == 1) {
      out.Tag("AFFL").Word(4);
    } else if (f.AFFL == 2 && f.AFFE == 2) {
      out.Tag("AFFL").Word(5);
    } else {
      if (f.AFFL == 1) out.Tag("AFF1");
      else if (f.AFFL == 2) out.Tag("AFF2");
      else if (f.AFFL) out.Tag("AFFL").Word(f.AFFL);
      if (f.AFFE) out.Tag("AFFE").Word(f.AFFE);
    }
    if (f.AFJP) out.Tag("AFJP").Int(f.AFJP);
    if (f.AFJC) out.Tag("AFJC").Int(f.AFJC);
    if (f.AFCT) out.Tag("AFCT").Int(f.AFCT);
    if (f.AFLP) out.Tag("AFLP").Int(f.AFLP);
    if (f.AFRG_red != 255 || f.AFRG_green != 255 || f.AFRG_blue != 255) {
      out.Tag("AFRG").Word(f.AFRG_red).Word(f.AFRG_green).Word(f.AFRG_blue);
    }
    if (f.AFAL_blend || f.AFAL_alpha) out.Tag("AFAL").Word(f.AFAL_blend).Word(f.AFAL_alpha);
    if (f.AFHK) out.Tag("AFHK").Word(f.AFHK);
    // AFTN holds just two flags, each standing for 0 or 0.5, so it fits only if both angles have
    // one of these values. The y flag comes first: AFAX 0.5 with AFAY 0 gives AFTN 0 1. With 0.25
    // on either axis both are written as floats.
    bool halfX = f.AFAX == 0.0f || f.AFAX == 0.5f;
    bool halfY = f.AFAY == 0.0f || f.AFAY == 0.5f;
    if (halfX && halfY && (f.AFAX != 0.0f || f.AFAY != 0.0f)) {
      out.Tag("AFTN").Word(f.AFAY != 0.0f).Word(f.AFAX != 0.0f);
    } else {
      if (f.AFAX != 0.0f) out.Tag("AFAX").Float(f.AFAX);
      if (f.AFAY != 0.0f) out.Tag("AFAY").Float(f.AFAY);
    }
    // The short form writes AFAZ under the tag AFAN, so both spellings get covered.
    if (f.AFAZ != 0.0f) out.Tag("AFAN").Float(f.AFAZ);
    if (f.AFRT) out.Tag("AFRT").Word(f.AFRT);
    if (f.AFPR) out.Tag("AFPR").Int(f.AFPR);
    if (f.AFZM_x != 1.0f || f.AFZM_y != 1.0f) out.Tag("AFZM").Float(f.AFZM_x).Float(f.AFZM_y);
    out.Tag("AFED");
  }

  void VectorTags(const Vector& v) {
    if (!opt.shortTags) {
      out.Tag("ASV0").Word(v.mode).Int(v.values[0]).Int(v.values[1]).Int(v.values[2]).Int(v.values[3]);
      return;
    }
    bool zero = !v.values[0] && !v.values[1] && !v.values[2] && !v.values[3];
    // ASVX has no operands, so it can stand only for mode 0x11 with four zero values.
    if (v.mode == 0x11 && zero) {
      out.Tag("ASVX");
      return;
    }
    // Each half of the mode is 0, 1 or 2 in the split form: a 1 is flagged in ASCL, a 2 in ASSE,
    // high half first. Mode 0x12 gives ASCL 1 0 and ASSE 0 1, and mode 0x00 gives neither. A half
    // above 2, as in 0x33, cannot be split and falls back to ASV0.
    unsigned high = v.mode >> 4, low = v.mode & 0x0F;
    if (high > 2 || low > 2) {
      out.Tag("ASV0").Word(v.mode).Int(v.values[0]).Int(v.values[1]).Int(v.values[2]).Int(v.values[3]);
      return;
    }
    if (high == 1 || low == 1) out.Tag("ASCL").Word(high == 1).Word(low == 1);
    if (high == 2 || low == 2) out.Tag("ASSE").Word(high == 2).Word(low == 2);
    out.Tag("ASVC").Int(v.values[0]).Int(v.values[1]);
    out.Tag("ASVA").Int(v.values[2]).Int(v.values[3]);
  }

  void StatusBlock(const Status& s) {
    out.Tag("ASST");
    // These tags come before the real ones. Each has its own number of operands, so a reader must
    // skip exactly that many words to find the next tag.
    if (opt.ignoredTags) {
      out.Tag("ASV1").Word(1).Word(2).Word(3).Word(4).Word(5);
      out.Tag("ASF2").Word(7).Tag("ASF3").Word(8).Tag("ASDF").Word(9).Tag("ASKV").Word(10);
      out.Tag("AUNK");
    }
    // An absent vector or AST0 is left out even in the full form, because absence is a state of
    // its own and not the same as zeros.
    if (s.vector) VectorTags(*s.vector);
    if (s.t0) {
      const T0& t = *s.t0;
      out.Tag("AST0").Word(t.byteValue).Int(t.values[0]).Int(t.values[1]).Int(t.values[2]).Int(t.values[3]);
      out.Float(t.floats[0]).Float(t.floats[1]);
    }
    bool all = !opt.shortTags;
    if (all || s.ASMX) out.Tag("ASMX").Int(s.ASMX);
    if (opt.shortTags && (s.ASSS == 1 || s.ASSS == 2)) {
      out.Tag(s.ASSS == 1 ? "ASS1" : "ASS2");
    } else if (all || s.ASSS) {
      out.Tag("ASSS").Word(s.ASSS);
    }
    if (all || s.ASYS) out.Tag("ASYS").Word(s.ASYS);
    if (all || s.ASCN) out.Tag("ASCN").Word(s.ASCN);
    if (all || s.ASCS) out.Tag("ASCS").Word(s.ASCS);
    if (all || s.ASAA) out.Tag("ASAA").Word(s.ASAA);
    if (all || s.ASMV) out.Tag("ASMV").Word(s.ASMV);
    if (all || s.ASCT) out.Tag("ASCT").Word(s.ASCT);
    if (all || s.ASF0) out.Tag("ASF0").Word(s.ASF0);
    if (all || s.ASF1) out.Tag("ASF1").Word(s.ASF1);
    out.Tag("ASED");
  }

  void AttackBlock(const Attack& a) {
    out.Tag("ATST");
    if (opt.ignoredTags) out.Tag("AUNK");
    bool all = !opt.shortTags;
    auto list = [&](const char (&tag)[5], const int16_t* v) {
      // The short form cuts the list after its last nonzero value but keeps zeros in between: 100,
      // 0, 5 followed by zeros is written with a count of 3. A list of zeros gets no tag at all.
      unsigned n = all ? 8 : 0;
      for (unsigned i = 0; i < 8; ++i) {
        if (v[i]) n = std::max(n, i + 1);
      }
      if (n == 0) return;
      out.Tag(tag).Word(n);
      for (unsigned i = 0; i < n; ++i) out.Int(v[i]);
    };
    if (all || a.ATGD) out.Tag("ATGD").Int(a.ATGD);
    list("ATHV", a.ATHV);
    list("ATGV", a.ATGV);
    if (all || a.ATHE[0] || a.ATHE[1]) out.Tag("ATHE").Int(a.ATHE[0]).Int(a.ATHE[1]);
    if (all || a.ATGE[0] || a.ATGE[1]) out.Tag("ATGE").Int(a.ATGE[0]).Int(a.ATGE[1]);
    if (all || a.ATSN) out.Tag("ATSN").Int(a.ATSN);
    if (all || a.ATSU) out.Tag("ATSU").Int(a.ATSU);
    if (all || a.ATKK) out.Tag("ATKK").Word(a.ATKK);
    if (all || a.ATNG) out.Tag("ATNG").Word(a.ATNG);
    // Values 1-6 turn into the tags ATS1 to ATS6 without an operand. A value such as 9 needs ATSP
    // and a word.
    if (opt.shortTags && a.ATSP >= 1 && a.ATSP <= 6) {
      char t[5] = {'A', 'T', 'S', static_cast<char>('0' + a.ATSP), 0};
      out.Raw(t, 4);
    } else if (all || a.ATSP) {
      out.Tag("ATSP").Word(a.ATSP);
    }
    if (all || a.ATHS) out.Tag("ATHS").Word(a.ATHS);
    if (all || a.ATHT) out.Tag("ATHT").Word(a.ATHT);
    if (all || a.ATGN) out.Tag("ATGN").Int(a.ATGN);
    if (all || a.ATUH != 0.0f) out.Tag("ATUH").Float(a.ATUH);
    if (all || a.ATF1) out.Tag("ATF1").Word(a.ATF1);
    if (all || a.ATF2) out.Tag("ATF2").Word(a.ATF2);
    if (all) {
      out.Tag("ATAT").Int(a.ATAT).Tag("ATCA").Int(a.ATCA).Tag("ATGS").Int(a.ATGS).Tag("ATKZ").Int(a.ATKZ);
    } else if (a.ATAT || a.ATCA || a.ATGS || a.ATKZ) {
      // Each word packs two signed fields, the first in the high half. The cast to uint16_t stops
      // a negative low half from overwriting the high one: ATAT -3 and ATGS 4 give 0xFFFD0004,
      // ATCA 5 and ATKZ -6 give 0x0005FFFA.
      uint32_t x = static_cast<uint32_t>(static_cast<uint16_t>(a.ATAT)) << 16 | static_cast<uint16_t>(a.ATGS);
      uint32_t y = static_cast<uint32_t>(static_cast<uint16_t>(a.ATCA)) << 16 | static_cast<uint16_t>(a.ATKZ);
      out.Tag("ATVV").Word(x).Word(y);
    }
    if (all || a.ATBT) out.Tag("ATBT").Int(a.ATBT);
    out.Tag("ATED");
  }

  void ParamList(const char (&tag)[5], const int32_t* v, unsigned n) {
    // Works like the attack lists: the short form ends at the last nonzero value, the full form
    // writes all n.
    unsigned used = opt.shortTags ? 0 : n;
    for (unsigned i = 0; i < n; ++i) {
      if (v[i]) used = std::max(used, i + 1);
    }
    if (used == 0 && !opt.ignoredTags) return;
    // Extra values past the kept ones are read and dropped.
    unsigned extra = opt.ignoredTags ? 2 : 0;
    // The list is filled up to n first, so the two extra values really land past the kept ones. A
    // list cut to one value would otherwise put 0xDEAD0000 into the second parameter. For IFPR the
    // written count becomes 12.
    if (opt.ignoredTags) used = n;
    out.Tag(tag).Word(used + extra);
    for (unsigned i = 0; i < used; ++i) out.Int(v[i]);
    for (unsigned i = 0; i < extra; ++i) out.Word(0xDEAD0000u + i);
  }

  // A box into an HRNM or HRAT slot: shared with an equal earlier box when asked.
  void BoxSlot(bool hrnm, unsigned slot, const Box& b) {
    // HRNM and HRAT boxes share one index space. If the first box of the pattern turns up again in
    // HRNM slot 1, it is written as HRNS 1 0.
    if (opt.shareRepeats) {
      for (size_t k = 0; k < boxes.size(); ++k) {
        if (SameBox(boxes[k], b)) {
          out.Raw(hrnm ? "HRNS" : "HRAS", 4).Word(slot).Word(static_cast<uint32_t>(k));
          return;
        }
      }
    }
    out.Raw(hrnm ? "HRNM" : "HRAT", 4).Word(slot).Int(b.x1).Int(b.y1).Int(b.x2).Int(b.y2);
    // Only boxes written out in full are added, so the list's size is also the box count for PDS2,
    // and its order must match the order of the records in the stream.
    boxes.push_back(b);
  }

  void FrameTags(const Frame& f, unsigned index) {
    out.Word(index);  // opening word
    // Table sizes go out before the frame's content and count slots, not entries: a single
    // condition in slot 3 needs a size of 4. A size of zero writes no tag.
    unsigned counts[4] = {TableSize(f.conditionSlotCount, f.conditions),
                          TableSize(f.effectSlotCount, f.effects), TableSize(f.HRNM_slotCount, f.hrnm),
                          TableSize(f.HRAT_slotCount, f.hrat)};
    static const char* const kCountTags[4] = {"FSNI", "FSNE", "FSNH", "FSNA"};
    for (int k = 0; k < 4; ++k) {
      if (counts[k]) out.Raw(kCountTags[k], 4).Word(counts[k]);
    }
    if (opt.ignoredTags) out.Tag("FUNK");
    Animation(f);
    if (f.status) {
      // Without sharing the search is skipped and every status is written in full, even when it
      // repeats.
      int k = opt.shareRepeats ? FindStatus(statuses, *f.status) : -1;
      if (k >= 0) {
        out.Tag("ASSM").Word(static_cast<uint32_t>(k));
      } else {
        StatusBlock(*f.status);
        // Recorded with sharing off as well, because the list's size is the status count in PDS2.
        // A shared status adds nothing.
        statuses.push_back(&*f.status);
      }
    }
    if (f.attack) {
      // Attacks are never shared, so two equal ones make two records.
      AttackBlock(*f.attack);
      ++attacks;
    }
    for (const auto& [slot, b] : f.hrnm) BoxSlot(true, slot, b);
    for (const auto& [slot, b] : f.hrat) BoxSlot(false, slot, b);
    for (const auto& [slot, c] : f.conditions) {
      out.Tag("IFST").Word(slot);
      out.Tag("IFTP").Int(c.type);
      ParamList("IFPR", c.params, 10);
      out.Tag("IFED");
      ++conditions;
    }
    for (const auto& [slot, e] : f.effects) {
      out.Tag("EFST").Word(slot);
      out.Tag("EFTP").Int(e.type);
      out.Tag("EFNO").Int(e.number);
      ParamList("EFPR", e.params, 12);
      out.Tag("EFED");
      ++effects;
    }
    out.Tag("FEND");
  }
};

// --- dump -------------------------------------------------------------------------------

void Add(std::string* s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string* s, const char* fmt, ...) {
  // One call adds at most 511 characters and cuts the rest, so long lines are put together from
  // several calls.
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  *s += buf;
}

void DumpStatus(std::string* s, const Status& st) {
  // The dump prints zero fields too, so a difference shows up in place rather than as a missing
  // word.
  Add(s, "ASMX %d ASSS %u ASYS %u ASCN %u ASCS %u ASAA %u ASMV %u ASCT %u ASF0 0x%08x ASF1 0x%08x", st.ASMX,
      st.ASSS, st.ASYS, st.ASCN, st.ASCS, st.ASAA, st.ASMV, st.ASCT, st.ASF0, st.ASF1);
  if (st.vector) {
    const Vector& v = *st.vector;
    Add(s, " ASV0 {mode 0x%02x values %d %d %d %d}", v.mode, v.values[0], v.values[1], v.values[2], v.values[3]);
  } else {
    Add(s, " ASV0 none");
  }
  if (st.t0) {
    const T0& t = *st.t0;
    // Nine significant digits are enough to tell any two different finite floats apart.
    Add(s, " AST0 {%u values %d %d %d %d floats %.9g %.9g}", t.byteValue, t.values[0], t.values[1], t.values[2],
        t.values[3], t.floats[0], t.floats[1]);
  } else {
    Add(s, " AST0 none");
  }
}

// True only if the vector and AST0 are absent too; a status with a vector of zeros is still
// printed.
bool IsZeroStatus(const Status& st) { return SameStatus(st, Status{}); }

void DumpAttack(std::string* s, const Attack& a) {
  Add(s, "ATGD %d ATHV", a.ATGD);
  for (int v : a.ATHV) Add(s, " %d", v);
  Add(s, " ATGV");
  for (int v : a.ATGV) Add(s, " %d", v);
  Add(s, " ATHE %d %d ATGE %d %d ATSN %d ATSU %d ATKK %u ATNG %u ATSP %u ATHS %u ATHT %u ATGN %d", a.ATHE[0],
      a.ATHE[1], a.ATGE[0], a.ATGE[1], a.ATSN, a.ATSU, a.ATKK, a.ATNG, a.ATSP, a.ATHS, a.ATHT, a.ATGN);
  Add(s, " ATUH %.9g ATF1 0x%08x ATF2 0x%08x ATAT %d ATCA %d ATGS %d ATKZ %d ATBT %d", a.ATUH, a.ATF1, a.ATF2,
      a.ATAT, a.ATCA, a.ATGS, a.ATKZ, a.ATBT);
}

std::string TitleText(const std::string& title) {
  // A title ends at 32 bytes or at its first zero byte, whichever comes first. The padded and the
  // counted title forms therefore print alike.
  std::string t = title.substr(0, std::min<size_t>(title.size(), 32));
  size_t nul = t.find('\0');
  if (nul != std::string::npos) t.resize(nul);
  std::string out;
  // Reading the bytes as unsigned keeps those from 0x80 up at two hex digits. Quotes and
  // backslashes are escaped as well, so a quote prints as \x22 and cannot end the quoted title
  // early.
  for (unsigned char c : t) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

// --- sample content ---------------------------------------------------------------------

// A small deterministic generator for the large character.
struct Lcg {
  uint32_t s;
  uint32_t Next() {
    // The unsigned product wraps at 32 bits by design. The lowest bits of such a generator repeat
    // after very few steps, so they are shifted out and 24 bits remain.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  // Both ends are included and lo must not exceed hi: Range(1, 12) adds a remainder of 0-11 to 1.
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

}  // namespace

std::vector<uint8_t> WriteKvt6File(const File& file, Form form, const WriteOptions& opt) {
  Bytes out;
  out.Header();
  if (opt.ignoredTags) out.Tag("TUNK");
  for (const Pattern& p : file.patterns) {
    out.Tag("PSTR").Int(p.number);
    // PTT2 gives the length and then just those bytes, while PTIT is always 32 bytes, padded with
    // zeros. Both cut longer titles to 32.
    if (opt.titleAsPtt2) {
      size_t n = std::min<size_t>(p.title.size(), 32);
      out.Tag("PTT2").Word(static_cast<uint32_t>(n)).Raw(p.title.data(), n);
    } else {
      char title[32] = {};
      std::memcpy(title, p.title.data(), std::min<size_t>(p.title.size(), 32));
      out.Tag("PTIT").Raw(title, 32);
    }
    if (!opt.shortTags || p.PSTS) out.Tag("PSTS").Int(p.PSTS);
    if (!opt.shortTags || p.PLVL) out.Tag("PLVL").Int(p.PLVL);
    if (!opt.shortTags || p.PFLG) out.Tag("PFLG").Word(p.PFLG);
    if (opt.ignoredTags) out.Tag("PUNK");

    // A new writer for each pattern restarts the record indices at zero. The frames must be
    // written into it before the count tag below, because the counts are known only afterwards.
    PatternWriter w{opt, form, {}, {}, {}};
    for (size_t i = 0; i < p.frames.size(); ++i) w.FrameTags(p.frames[i], static_cast<unsigned>(i));
    uint32_t frames = static_cast<uint32_t>(p.frames.size());
    if (form == Form::Pooled) {
      // The option changes only the announced count; the status records themselves are still in
      // the stream.
      uint32_t statusCount = opt.statusCountZero ? 0 : static_cast<uint32_t>(w.statuses.size());
      out.Pds2(frames, static_cast<uint32_t>(w.boxes.size()), w.effects, w.conditions, w.attacks, statusCount);
    } else {
      // The unpooled form announces the number of frames and no record counts.
      out.Tag("PDST").Word(frames);
    }
    out.Raw(w.out.bytes());
    out.Tag("PEND");
  }
  out.Tag("_END");
  return out.bytes();
}

File ExpectedAfterLoad(const File& file, Form form, const WriteOptions& opt) {
  // Keyed by number, so the result comes out in ascending order whatever the order in the file.
  std::map<int, Pattern> table;
  for (const Pattern& src : file.patterns) {
    // Only numbers 0-999 are kept; the others vanish without an error.
    if (src.number < 0 || src.number >= 1000) continue;
    if (form == Form::Pooled && src.frames.empty()) continue;
    auto it = table.find(src.number);
    // The first pattern with frames wins over later ones of the same number. One without frames
    // gives way to the next, which can happen only in the unpooled form, since the pooled form
    // drops empty patterns above.
    if (it != table.end() && !it->second.frames.empty()) continue;
    Pattern p = src;
    p.title = p.title.substr(0, std::min<size_t>(p.title.size(), 32));
    p.storageForm = form == Form::Pooled ? 1 : 0;
    p.statusCount = 0;
    if (form == Form::Pooled) {
      std::vector<const Status*> made;
      for (const Frame& f : p.frames) {
        // Repeats the writer's choice: with sharing on, only the first of several equal statuses
        // counts, otherwise each one does. Two frames with the same status give 1 or 2.
        if (f.status && (!opt.shareRepeats || FindStatus(made, *f.status) < 0)) made.push_back(&*f.status);
      }
      // If the stream announced zero statuses, the expected count is the number of frames instead.
      p.statusCount = opt.statusCountZero ? static_cast<unsigned>(p.frames.size()) : static_cast<unsigned>(made.size());
    }
    for (Frame& f : p.frames) {
      if (form == Form::Pooled) {
        // A declared size survives only if the table has an entry: 4 declared condition slots with
        // no condition are expected to load as 0.
        f.conditionSlotCount = f.conditions.empty() ? 0 : TableSize(f.conditionSlotCount, f.conditions);
        f.effectSlotCount = f.effects.empty() ? 0 : TableSize(f.effectSlotCount, f.effects);
        f.HRNM_slotCount = f.hrnm.empty() ? 0 : TableSize(f.HRNM_slotCount, f.hrnm);
        f.HRAT_slotCount = f.hrat.empty() ? 0 : TableSize(f.HRAT_slotCount, f.hrat);
      } else {
        // The unpooled form has tables of fixed size whatever was declared, and each frame has a
        // status, a default one if none was written.
        f.conditionSlotCount = 6;
        f.effectSlotCount = 8;
        f.HRNM_slotCount = 30;
        f.HRAT_slotCount = 8;
        if (!f.status) f.status = Status{};
      }
    }
    table[src.number] = p;
  }
  File out;
  for (auto& [n, p] : table) out.patterns.push_back(p);
  return out;
}

std::string Dump(const File& file, bool withForm) {
  std::string s;
  for (const Pattern& p : file.patterns) {
    Add(&s, "pattern %d title \"%s\" PSTS %d PLVL %d PFLG 0x%08x frames %zu", p.number, TitleText(p.title).c_str(),
        p.PSTS, p.PLVL, p.PFLG, p.frames.size());
    // What depends on the storage form is printed only on request, so that without it the same
    // character gives the same text from either form.
    if (withForm) Add(&s, " form %d statusCount %u", p.storageForm, p.statusCount);
    s += "\n";
    for (size_t i = 0; i < p.frames.size(); ++i) {
      const Frame& f = p.frames[i];
      Add(&s, "  frame %zu AFGP %d %d AFOF %d %d AFDL %u AFFL %u AFFE 0x%02x AFJP %d AFJC %d AFCT %d AFLP %d", i,
          f.AFGP_kind, f.AFGP_number, f.AFOF_x, f.AFOF_y, f.AFDL, f.AFFL, f.AFFE, f.AFJP, f.AFJC, f.AFCT, f.AFLP);
      Add(&s, " AFRG %u %u %u AFAL %u %u AFHK %u AFAX %.9g AFAY %.9g AFAZ %.9g AFRT %u AFPR %d AFZM %.9g %.9g\n",
          f.AFRG_red, f.AFRG_green, f.AFRG_blue, f.AFAL_blend, f.AFAL_alpha, f.AFHK, f.AFAX, f.AFAY, f.AFAZ, f.AFRT,
          f.AFPR, f.AFZM_x, f.AFZM_y);
      if (withForm) {
        Add(&s, "    slots conditions %u effects %u HRNM %u HRAT %u\n", f.conditionSlotCount, f.effectSlotCount,
            f.HRNM_slotCount, f.HRAT_slotCount);
      }
      // The unpooled form adds default statuses where the pooled form has none. Hiding them here
      // makes the two dumps agree.
      if (f.status && (withForm || !IsZeroStatus(*f.status))) {
        s += "    status ";
        DumpStatus(&s, *f.status);
        s += "\n";
      }
      if (f.attack) {
        s += "    attack ";
        DumpAttack(&s, *f.attack);
        s += "\n";
      }
      for (const auto& [slot, c] : f.conditions) {
        Add(&s, "    condition[%u] IFTP %d IFPR", slot, c.type);
        for (int v : c.params) Add(&s, " %d", v);
        s += "\n";
      }
      for (const auto& [slot, e] : f.effects) {
        Add(&s, "    effect[%u] EFTP %d EFNO %d EFPR", slot, e.type, e.number);
        for (int v : e.params) Add(&s, " %d", v);
        s += "\n";
      }
      for (const auto& [slot, b] : f.hrnm) Add(&s, "    HRNM[%u] %d %d %d %d\n", slot, b.x1, b.y1, b.x2, b.y2);
      for (const auto& [slot, b] : f.hrat) Add(&s, "    HRAT[%u] %d %d %d %d\n", slot, b.x1, b.y1, b.x2, b.y2);
    }
  }
  return s;
}

File SampleCharacter() {
  File file;
  // Pattern 0: two frames with every animation field, sharing a status and a box.
  Pattern stand;
  stand.number = 0;
  stand.title = "stand";
  stand.PSTS = 3;
  stand.PLVL = -2;
  stand.PFLG = 0x80000001u;
  Frame a;
  a.AFGP_kind = 0;
  a.AFGP_number = 1234;
  // Too large for 16 bits, so a reader that narrows the offset gives a visibly different value.
  a.AFOF_x = -70000;
  a.AFOF_y = 12345678;
  // Above 32767, so it turns negative if it is read as a signed 16-bit number.
  a.AFDL = 40000;
  a.AFFL = 2;
  a.AFFE = 0x0C;
  a.AFJP = -5;
  a.AFJC = 7;
  a.AFCT = 3;
  a.AFLP = 1;
  a.AFRG_red = 10;
  a.AFRG_green = 20;
  a.AFRG_blue = 30;
  a.AFAL_blend = 2;
  a.AFAL_alpha = 200;
  a.AFHK = 4;
  // Neither angle is 0 or 0.5, which makes the short form write real floats instead of AFTN.
  a.AFAX = 0.25f;
  a.AFAY = -0.125f;
  a.AFAZ = 0.75f;
  a.AFRT = 1;
  a.AFPR = -300;
  a.AFZM_x = 1.5f;
  a.AFZM_y = 0.5f;
  Status st;
  // Mode 0x12 has a 1 and a 2 in its halves, so the short form needs both ASCL and ASSE.
  st.vector = Vector{0x12, {100, -200, 300, -400}};
  st.ASMX = -1000;
  st.t0 = T0{9, {1, -2, 3, -4}, {0.5f, -2.25f}};
  st.ASSS = 1;
  st.ASYS = 2;
  st.ASCN = 3;
  st.ASCS = 4;
  st.ASAA = 5;
  st.ASMV = 1;
  st.ASCT = 7;
  st.ASF0 = 0xF00000F0u;
  st.ASF1 = 0x12345678u;
  a.status = st;
  a.conditionSlotCount = 4;
  a.HRNM_slotCount = 10;
  a.hrnm[0] = Box{-20, -100, 20, 0};
  a.hrnm[9] = Box{-5, -5, 5, 5};
  a.conditions[3] = Condition{17, {1, 2, 3, 4, 5, 6, 7, 8, 9, -10}};
  stand.frames.push_back(a);

  Frame b;
  b.AFGP_kind = 1;
  b.AFGP_number = 2;
  // With x left at its default this is written as AFY9 in the short form.
  b.AFOF_y = 9;
  b.AFDL = 3;
  b.AFFL = 1;
  b.AFFE = 1;
  b.AFAX = 0.5f;
  b.status = st;  // equal to frame 0's: shared when asked
  // The same box as slot 0 of frame 0 but in another slot, so sharing has to keep the slot and the
  // box index apart.
  b.hrnm[1] = Box{-20, -100, 20, 0};
  b.hrat[0] = Box{0, -50, 60, -30};
  b.effects[7] = Effect{8, 301, {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6}};
  stand.frames.push_back(b);
  file.patterns.push_back(stand);

  // Pattern 12: an attack with every attack field and short-tag friendly values.
  Pattern attack;
  attack.number = 12;
  // Fills all 32 bytes, leaving no terminator in the padded title field.
  attack.title = std::string("punch-with-a-title-of-32-bytes!!", 32);
  attack.PSTS = 1;
  Frame c;
  c.AFDL = 6;
  c.AFFL = 2;
  c.AFFE = 2;
  c.AFOF_y = 13;
  c.AFAY = 0.5f;
  Status airborne;
  // Mode 0x11 with zero values is the one case that becomes ASVX.
  airborne.vector = Vector{0x11, {}};
  airborne.ASSS = 2;
  c.status = airborne;
  Attack at;
  at.ATGD = -123456;
  for (int i = 0; i < 8; ++i) {
    at.ATHV[i] = static_cast<int16_t>(100 * (i + 1));
    at.ATGV[i] = static_cast<int16_t>(-7 * i);
  }
  at.ATHE[0] = 11;
  at.ATHE[1] = -12;
  at.ATGE[0] = 13;
  at.ATGE[1] = 14;
  at.ATSN = -15;
  at.ATSU = 16;
  at.ATKK = 17;
  at.ATNG = 18;
  at.ATSP = 3;
  at.ATHS = 19;
  at.ATHT = 20;
  at.ATGN = -21;
  at.ATUH = 1.75f;
  at.ATF1 = 0x80000000u;
  at.ATF2 = 0x00010001u;
  at.ATAT = -3;
  at.ATCA = 5;
  at.ATGS = 4;
  at.ATKZ = -6;
  at.ATBT = 22;
  c.attack = at;
  c.hrat[7] = Box{1, 2, 3, 4};
  // Slot 29 is the last of the 30 HRNM slots in the unpooled form, just as HRAT slot 7 and
  // condition slot 5 are the last of theirs.
  c.hrnm[29] = Box{-1, -2, 1, 2};
  c.effects[0] = Effect{1, 2, {}};
  c.conditions[5] = Condition{-1, {}};
  c.conditionSlotCount = 6;
  attack.frames.push_back(c);
  Frame d = c;  // same attack again: two attack records
  // The changes below move the copy off the compact paths: AFFL 7 has no tag of its own, and ATSP
  // 9 lies outside 1-6.
  d.AFDL = 0;
  d.AFFL = 7;
  d.AFFE = 0;
  d.AFOF_x = 1;
  d.status.reset();
  d.attack->ATSP = 9;
  // Shortens the ATHV list to seven values in the short form.
  d.attack->ATHV[7] = 0;
  // Both axes at 0.5 set both AFTN flags.
  d.AFAX = 0.5f;
  d.AFAY = 0.5f;
  attack.frames.push_back(d);
  file.patterns.push_back(attack);

  // Pattern 999: the last slot, vectors built from the short status tags.
  Pattern last;
  last.number = 999;
  last.title = "last";
  last.PFLG = 1;
  // Covers the halves 0, 1 and 2 in several pairings, plus 0x33, which cannot be split.
  static const uint8_t kModes[] = {0x00, 0x01, 0x10, 0x11, 0x02, 0x20, 0x22, 0x21, 0x12, 0x33};
  for (uint8_t mode : kModes) {
    Frame f;
    f.AFGP_number = static_cast<int16_t>(mode);
    f.AFDL = 9;
    Status s;
    // The values are never all zero, so mode 0x11 is split into tags here instead of becoming
    // ASVX.
    s.vector = Vector{mode, {static_cast<int16_t>(mode), 1, 2, 3}};
    f.status = s;
    last.frames.push_back(f);
  }
  file.patterns.push_back(last);
  return file;
}

File LargeCharacter(int patterns, int framesPerPattern) {
  File file;
  // With a fixed seed, equal arguments give equal characters. Each draw advances the generator, so
  // adding, removing or moving one changes all content drawn after it.
  Lcg rng{12345};
  for (int n = 0; n < patterns; ++n) {
    Pattern p;
    p.number = n;
    p.title = "pattern " + std::to_string(n);
    p.PSTS = rng.Range(0, 3);
    p.PFLG = rng.Range(0, 1);
    Status common;
    common.ASSS = static_cast<uint8_t>(rng.Range(0, 2));
    common.ASMV = 1;
    for (int i = 0; i < framesPerPattern; ++i) {
      Frame f;
      f.AFGP_kind = 0;
      f.AFGP_number = static_cast<int16_t>(rng.Range(0, 2999));
      f.AFOF_x = rng.Range(-200, 200);
      f.AFOF_y = rng.Range(-400, 0);
      f.AFDL = static_cast<uint16_t>(rng.Range(1, 12));
      f.AFFL = i + 1 == framesPerPattern ? 2 : 1;
      f.AFAL_alpha = static_cast<uint8_t>(rng.Range(0, 255));
      // Steps of 0.25 from 1.0 to 2.0 are exact in binary. At 1.0 the short form leaves AFZM out.
      f.AFZM_x = f.AFZM_y = 1.0f + static_cast<float>(rng.Range(0, 4)) * 0.25f;
      // Frames 0, 4, 8 and so on repeat the pattern's common status, which gives status sharing
      // something to find.
      if (i % 4 == 0) {
        f.status = common;
      } else {
        Status s;
        s.ASSS = static_cast<uint8_t>(rng.Range(0, 2));
        s.ASF0 = rng.Next();
        s.vector = Vector{0x11, {static_cast<int16_t>(rng.Range(-500, 500)), 0, static_cast<int16_t>(rng.Range(-500, 500)), 0}};
        f.status = s;
      }
      if (i % 3 == 0) {
        Attack a;
        a.ATGD = rng.Range(0, 3000);
        a.ATHV[0] = static_cast<int16_t>(rng.Range(0, 2000));
        a.ATSP = static_cast<uint8_t>(rng.Range(1, 6));
        a.ATF1 = rng.Next();
        f.attack = a;
        f.hrat[0] = Box{static_cast<int16_t>(rng.Range(0, 40)), -80, static_cast<int16_t>(rng.Range(50, 120)), -40};
      }
      // The same box in every frame, so with sharing on it is written in full only once per
      // pattern.
      f.hrnm[0] = Box{-30, -120, 30, 0};
      for (unsigned b = 1; b < 3; ++b) {
        // Braces evaluate their values from left to right, so the draws fall in a fixed order.
        // Arguments of an ordinary function call would not guarantee that.
        f.hrnm[b] = Box{static_cast<int16_t>(rng.Range(-60, 0)), static_cast<int16_t>(rng.Range(-150, -60)),
                        static_cast<int16_t>(rng.Range(1, 60)), static_cast<int16_t>(rng.Range(-59, 0))};
      }
      Condition c;
      c.type = rng.Range(1, 40);
      c.params[0] = rng.Range(0, 100);
      f.conditions[0] = c;
      if (i % 5 == 0) {
        Effect e;
        e.type = rng.Range(1, 20);
        e.number = rng.Range(0, 500);
        e.params[0] = rng.Range(-1000, 1000);
        f.effects[0] = e;
      }
      p.frames.push_back(std::move(f));
    }
    file.patterns.push_back(std::move(p));
  }
  return file;
}

}  // namespace testsupport::kvt6
