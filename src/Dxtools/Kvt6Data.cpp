/*
 * Reads a character data file, a stream of 32-bit little-endian words with four-letter tags, into
 * a table of patterns, each a list of frames. The load functions hand the bytes to one walker,
 * which steps from tag to tag through pattern blocks and the frame blocks inside them; the nested
 * readers share its position, failure flag and message context. A frame block comes in one of two
 * forms: pooled, where frames point into arrays owned by the pattern, or unpooled, where each
 * frame owns its records. The form must be set before frames are read, because release depends on
 * it. Each pattern is built apart and enters the table only when its block was read to the end and
 * its slot is free.
 */
#include "Dxtools/Kvt6Data.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/files.h"

namespace {

// Packs four letters so that the first is the lowest byte, as LittleWord reads them from the file:
// "PEND" gives 0x444E4550. The array type accepts only four characters and the terminator, and
// being constexpr the result can be a case label, so two equal tags in one switch do not compile.
constexpr uint32_t Tag(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr char kSignature[16] = "Kelvot6DataFile";  // with its NUL

// The fewest bytes a record of each kind takes in a file: what bounds the counts a
// file declares before anything is allocated for them.
constexpr size_t kMinFrameBytes = 8;         // opening word, FEND
constexpr size_t kMinBoxBytes = 24;          // HRNM, slot, four words
constexpr size_t kMinSlotRecordBytes = 12;   // EFST or IFST, slot, end tag
constexpr size_t kMinBlockRecordBytes = 8;   // ASST..ASED, ATST..ATED

constexpr size_t kStatusPoolLimit = 0xFFFF;  // the pattern's status count is 16-bit

// Keeps the low 16 bits and reads them as signed: 0xFFFF gives -1, and 0x00012345 gives 0x2345.
// Larger values are cut, not rejected.
int16_t Low16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// Keeps the low byte without a range check, so 256 becomes 0.
uint8_t Low8(uint32_t v) { return static_cast<uint8_t>(v); }

// Built byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p. The caller must have checked that four bytes are there.
uint32_t LittleWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Walks the file image. Every read is checked against the bytes present; the first
// fault stops the walk and is kept with the place it was found.
class Reader {
 public:
  // Borrows everything it is given: the bytes, the path and the error record must outlive the
  // reader. A null image counts as empty whatever size was passed, and a null error record means
  // failures are noted without a message.
  Reader(const uint8_t* bytes, size_t size, const char* path, Kvt6ReadError* error)
      : bytes_(bytes), size_(bytes ? size : 0), path_(path), error_(error) {}

  bool ok() const { return !failed_; }
  // Cannot wrap, since pos_ moves only after a check that enough bytes are left and so never
  // passes size_.
  size_t remaining() const { return size_ - pos_; }

  // One 32-bit little-endian word; false (and a failure) at the end of the data.
  bool Word(uint32_t* v) {
    if (failed_) return false;
    // A short read leaves pos_ where it was, so the reported offset is the start of the word that
    // was cut, not the end of the data.
    if (remaining() < 4) {
      Fail("the data ends before %s", closing_);
      return false;
    }
    *v = LittleWord(bytes_ + pos_);
    pos_ += 4;
    return true;
  }
  // ReadStreamInt: the next word, 0 once the walk has failed.
  uint32_t Int() {
    // Because a failed walk yields 0 here, a caller may read several arguments in a row and test
    // ok() once afterwards. It must test before it uses a value as a slot or an index, or the 0
    // would pass as a real one.
    uint32_t v = 0;
    return Word(&v) ? v : 0;
  }
  // ReadStreamFloat.
  float Float() {
    uint32_t v = Int();
    float f;
    // Copies the bit pattern, since the word holds the float's bits and not a number to convert.
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  // Copies all n bytes or none; on failure dst keeps what it had.
  bool Bytes(void* dst, size_t n) {
    if (failed_) return false;
    if (remaining() < n) {
      Fail("the data ends before %s", closing_);
      return false;
    }
    // With an empty image bytes_ may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (n) std::memcpy(dst, bytes_ + pos_, n);
    pos_ += n;
    return true;
  }
  // The next n bytes (and past them), or null (and a failure) when fewer are left.
  const uint8_t* Take(size_t n) {
    // The pointer returned leads into the image itself, so it is valid only as long as the image
    // and must not be freed.
    if (failed_) return nullptr;
    if (remaining() < n) {
      Fail("the data ends before %s", closing_);
      return nullptr;
    }
    const uint8_t* p = bytes_ + pos_;
    pos_ += n;
    return p;
  }
  // Used for arguments that are known but not kept. Stepping over them matters, because otherwise
  // the next read would take them for tags.
  bool Skip(size_t n) {
    if (failed_) return false;
    if (remaining() < n) {
      Fail("the data ends before %s", closing_);
      return false;
    }
    pos_ += n;
    return true;
  }

  // Kept out of line (and marked rare), so that the checked reads stay small enough
  // to be inlined into the walk.
  __attribute__((noinline, cold)) void Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    // Later failures are usually consequences of the first, so only the first is recorded.
    if (failed_) return;
    // Set before the error record is looked at, so the walk stops even when the caller asked for
    // no message.
    failed_ = true;
    if (!error_) return;
    // For a cut read this is where the read began; for a bad value it is just past the words
    // already taken.
    error_->offset = pos_;
    char what[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    // Stays empty outside a pattern, so faults in the signature or between patterns carry only the
    // offset.
    char where[64] = "";
    if (frame_ >= 0) {
      std::snprintf(where, sizeof where, "pattern %d, frame %ld: ", static_cast<int>(pattern_), frame_);
    } else if (inPattern_) {
      std::snprintf(where, sizeof where, "pattern %d: ", static_cast<int>(pattern_));
    }
    // Gives, for a file a.dat cut inside a frame, "a.dat: offset 96: pattern 3, frame 2: the data
    // ends before FEND". Without a path the text starts at "offset".
    char full[512];
    std::snprintf(full, sizeof full, "%s%soffset %zu: %s%s", path_ ? path_ : "", path_ ? ": " : "",
                  pos_, where, what);
    size_t n = std::strlen(full);
    // Cuts the message to the size of the caller's buffer and leaves room for the terminator.
    if (n >= sizeof error_->text) n = sizeof error_->text - 1;
    std::memcpy(error_->text, full, n);
    error_->text[n] = '\0';
  }
  void OutOfMemory() { Fail("out of memory"); }

  // What the block being read ends with (for the message of a cut file).
  const char* closing_ = "_END";
  int32_t pattern_ = 0;
  // A separate flag is needed because the pattern number comes from the file and can be any 32-bit
  // value, negative ones included, so no number is left to mean "none".
  bool inPattern_ = false;
  // -1 means outside a frame; Fail names a frame only from 0 up.
  long frame_ = -1;

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
  const char* path_;
  Kvt6ReadError* error_;
  bool failed_ = false;
};

// Sets the closing tag a block is read up to and restores the outer one.
class Closing {
 public:
  // The outer tag is saved before the new one is set, so blocks nest: PEND, then FEND, then AFED,
  // and back in reverse order on every way out, early returns included. The tag is kept as a
  // pointer, so it must outlive the scope; the callers pass literals.
  Closing(Reader& r, const char* tag) : r_(r), outer_(r.closing_) { r.closing_ = tag; }
  ~Closing() { r_.closing_ = outer_; }

 private:
  Reader& r_;
  const char* outer_;
};

// Zero bytes stand for the empty state, so T must be plain data that needs no constructor. A count
// of 0 also gives null, so a caller with a variable count has to tell "nothing wanted" from "out
// of memory" itself.
template <typename T>
T* NewZeroed(size_t count = 1) {
  if (count == 0) return nullptr;
  void* p = HeapAllocCounted(sizeof(T) * count);
  if (p) std::memset(p, 0, sizeof(T) * count);
  return static_cast<T*>(p);
}

// A list of n values of which the first `cap` are kept, the rest read and dropped.
template <typename T>
bool ReadValueList(Reader& r, const char* tag, T* dst, unsigned cap) {
  uint32_t n = r.Int();
  if (!r.ok()) return false;
  // Dividing what is left, instead of multiplying n by 4, keeps the test right for a huge n whose
  // product would overflow a 32-bit size.
  if (n > r.remaining() / 4) {
    r.Fail("%s holds %u values, more than the data holds", tag, n);
    return false;
  }
  const uint8_t* p = r.Take(size_t(n) * 4);  // present: checked above
  // With cap 8 and n 10, eight values are stored and the walk still moves past all ten. With n 3,
  // dst[3] and up keep what they held.
  const uint32_t kept = n < cap ? n : cap;
  for (uint32_t i = 0; i < kept; ++i) dst[i] = static_cast<T>(LittleWord(p + 4 * i));
  return r.ok();
}

// The words come in the order x1, y1, x2, y2. A cut file leaves zeros in the rest, and the caller
// finds out through ok().
void ReadFrameBox(Reader& r, FrameBox* b) {
  b->x1 = Low16(r.Int());
  b->y1 = Low16(r.Int());
  b->x2 = Low16(r.Int());
  b->y2 = Low16(r.Int());
}

// Takes tags until AFED and writes each straight into the frame, so a later tag overrides an
// earlier one for the same field. False means the walk has failed; the frame may then be half
// filled, and the caller gives up the whole pattern.
bool ReadFrameAnimation(Reader& r, Kvt6Frame* f) {
  Closing closing(r, "AFED");
  for (;;) {
    uint32_t tag;
    if (!r.Word(&tag)) return false;
    switch (tag) {
      case Tag("AFGP"):
        f->AFGP_kind = Low16(r.Int());
        f->AFGP_number = Low16(r.Int());
        break;
      case Tag("AFOF"):
        f->AFOF_x = static_cast<int32_t>(r.Int());
        f->AFOF_y = static_cast<int32_t>(r.Int());
        break;
      // The AFY tags are short forms of AFOF that carry no argument and also set x to 0. 7 to 9
      // stand for themselves, X for 10, and 1 to 3 for 11 to 13, so AFY2 sets y to 12, not 2.
      case Tag("AFY7"): f->AFOF_x = 0; f->AFOF_y = 7; break;
      case Tag("AFY8"): f->AFOF_x = 0; f->AFOF_y = 8; break;
      case Tag("AFY9"): f->AFOF_x = 0; f->AFOF_y = 9; break;
      case Tag("AFYX"): f->AFOF_x = 0; f->AFOF_y = 10; break;
      case Tag("AFY1"): f->AFOF_x = 0; f->AFOF_y = 11; break;
      case Tag("AFY2"): f->AFOF_x = 0; f->AFOF_y = 12; break;
      case Tag("AFY3"): f->AFOF_x = 0; f->AFOF_y = 13; break;
      case Tag("AFDL"): f->AFDL = static_cast<uint16_t>(r.Int()); break;
      // AFD1 to AFD9 set the same field as AFDL, with the value in the tag and no argument word to
      // read.
      case Tag("AFD1"): f->AFDL = 1; break;
      case Tag("AFD2"): f->AFDL = 2; break;
      case Tag("AFD3"): f->AFDL = 3; break;
      case Tag("AFD4"): f->AFDL = 4; break;
      case Tag("AFD5"): f->AFDL = 5; break;
      case Tag("AFD6"): f->AFDL = 6; break;
      case Tag("AFD7"): f->AFDL = 7; break;
      case Tag("AFD8"): f->AFDL = 8; break;
      case Tag("AFD9"): f->AFDL = 9; break;
      // The values 3, 4 and 5 are split over two fields: 4 stores 2 in AFFL and adds bit 0 to
      // AFFE, 5 stores 2 and adds bit 1. The bits are added to what AFFE holds, but an AFFE tag
      // that follows replaces the whole byte, so the order of the two tags in the file matters.
      case Tag("AFFL"): {
        uint32_t v = r.Int();
        if (v == 3) {
          f->AFFL = 1;
          f->AFFE |= 1;
        } else if (v == 4) {
          f->AFFL = 2;
          f->AFFE |= 1;
        } else if (v == 5) {
          f->AFFL = 2;
          f->AFFE |= 2;
        } else {
          f->AFFL = Low8(v);
        }
        break;
      }
      case Tag("AFF1"): f->AFFL = 1; break;
      case Tag("AFF2"): f->AFFL = 2; break;
      case Tag("AFFE"): f->AFFE = Low8(r.Int()); break;
      case Tag("AFJP"): f->AFJP = Low16(r.Int()); break;
      case Tag("AFJC"): f->AFJC = Low16(r.Int()); break;
      case Tag("AFCT"): f->AFCT = Low16(r.Int()); break;
      case Tag("AFLP"): f->AFLP = Low16(r.Int()); break;
      case Tag("AFRG"):
        f->AFRG_red = Low8(r.Int());
        f->AFRG_green = Low8(r.Int());
        f->AFRG_blue = Low8(r.Int());
        break;
      case Tag("AFAL"):
        f->AFAL_blend = Low8(r.Int());
        f->AFAL_alpha = Low8(r.Int());
        break;
      case Tag("AFHK"): f->AFHK = Low8(r.Int()); break;
      case Tag("AFAX"): f->AFAX = r.Float(); break;
      case Tag("AFAY"): f->AFAY = r.Float(); break;
      // Two tags for one field; whichever comes last in the block counts.
      case Tag("AFAZ"):
      case Tag("AFAN"): f->AFAZ = r.Float(); break;
      // A two-flag form of AFAX and AFAY: any nonzero word gives 0.5, zero gives 0. The first word
      // belongs to AFAY and the second to AFAX, so the two must be read in this order.
      case Tag("AFTN"): {
        uint32_t a = r.Int();
        uint32_t b = r.Int();
        f->AFAY = a ? 0.5f : 0.0f;
        f->AFAX = b ? 0.5f : 0.0f;
        break;
      }
      case Tag("AFRT"): f->AFRT = Low8(r.Int()); break;
      case Tag("AFPR"): f->AFPR = Low16(r.Int()); break;
      case Tag("AFZM"):
        f->AFZM_x = r.Float();
        f->AFZM_y = r.Float();
        break;
      case Tag("AFED"): return true;
      default: break;  // an unknown tag is one bare word
    }
    // One test serves all the cases above, since a failed read only yields zeros until it is
    // noticed here.
    if (!r.ok()) return false;
  }
}

// Makes the vector record on first use and afterwards returns the same one, so the tags that touch
// it add to each other. The status record owns it. Null means out of memory, already reported.
FrameStatusVector* StatusVector(Reader& r, FrameStatus* s) {
  if (!s->ASV0) {
    s->ASV0 = NewZeroed<FrameStatusVector>();
    if (!s->ASV0) r.OutOfMemory();
  }
  return s->ASV0;
}

// Reads tags into a status record until ASED. The record is not reset first, so fields without a
// tag keep what they held.
bool ReadFrameStatus(Reader& r, FrameStatus* s) {
  Closing closing(r, "ASED");
  for (;;) {
    uint32_t tag;
    if (!r.Word(&tag)) return false;
    switch (tag) {
      case Tag("ASV0"): {
        FrameStatusVector* v = StatusVector(r, s);
        if (!v) return false;
        v->mode = Low8(r.Int());
        for (int i = 0; i < 4; ++i) v->values[i] = Low16(r.Int());
        break;
      }
      case Tag("ASVC"):
      case Tag("ASVA"): {
        FrameStatusVector* v = StatusVector(r, s);
        if (!v) return false;
        // ASVC fills values 0 and 1, ASVA fills 2 and 3; the mode and the other pair are left
        // alone.
        int at = tag == Tag("ASVC") ? 0 : 2;
        v->values[at] = Low16(r.Int());
        v->values[at + 1] = Low16(r.Int());
        break;
      }
      case Tag("ASCL"): {
        uint32_t a = r.Int();
        uint32_t b = r.Int();
        // The first word decides the high four bits and the second the low four: 1 and 0 give
        // 0x10, 1 and 1 give 0x11.
        uint8_t flags = (a ? 0x10 : 0) | (b ? 0x01 : 0);
        // When both words are zero nothing happens: no vector record is made and a mode set
        // earlier stays.
        if (r.ok() && flags) {
          FrameStatusVector* v = StatusVector(r, s);
          if (!v) return false;
          v->mode = flags;
        }
        break;
      }
      // Fills only the halves of the mode that are still empty. With mode 0x10 and both words set,
      // the high half stays and the low half becomes 2, giving 0x12; without a vector record the
      // same words give 0x22. The additions cannot carry, as each half is tested to be zero first.
      case Tag("ASSE"): {
        uint32_t a = r.Int();
        uint32_t b = r.Int();
        unsigned flags = s->ASV0 ? s->ASV0->mode : 0;
        if (a && (flags & 0xF0) == 0) flags += 0x20;
        if (b && (flags & 0x0F) == 0) flags += 0x02;
        if (r.ok() && flags) {
          FrameStatusVector* v = StatusVector(r, s);
          if (!v) return false;
          v->mode = static_cast<uint8_t>(flags);
        }
        break;
      }
      case Tag("ASVX"): {
        FrameStatusVector* v = StatusVector(r, s);
        if (!v) return false;
        v->mode = 0x11;
        for (int i = 0; i < 4; ++i) v->values[i] = 0;
        break;
      }
      case Tag("AST0"): {
        // A repeated tag refills the existing record; making a new one each time would lose the
        // old allocation.
        if (!s->AST0) {
          s->AST0 = NewZeroed<FrameStatusT0>();
          if (!s->AST0) {
            r.OutOfMemory();
            return false;
          }
        }
        FrameStatusT0* t = s->AST0;
        t->byteValue = Low8(r.Int());
        for (int i = 0; i < 4; ++i) t->values[i] = Low16(r.Int());
        t->floats[0] = r.Float();
        t->floats[1] = r.Float();
        break;
      }
      case Tag("ASMX"): s->ASMX = Low16(r.Int()); break;
      case Tag("ASSS"): s->ASSS = Low8(r.Int()); break;
      case Tag("ASS1"): s->ASSS = 1; break;
      case Tag("ASS2"): s->ASSS = 2; break;
      case Tag("ASYS"): s->ASYS = Low8(r.Int()); break;
      case Tag("ASCN"): s->ASCN = Low8(r.Int()); break;
      case Tag("ASCS"): s->ASCS = Low8(r.Int()); break;
      case Tag("ASAA"): s->ASAA = Low8(r.Int()); break;
      case Tag("ASMV"): s->ASMV = Low8(r.Int()); break;
      case Tag("ASCT"): s->ASCT = Low8(r.Int()); break;
      case Tag("ASF0"): s->ASF0 = r.Int(); break;
      case Tag("ASF1"): s->ASF1 = r.Int(); break;
      // Five argument words that are not kept. They have to be stepped over here, since the
      // default case would look at each of them as a tag.
      case Tag("ASV1"): r.Skip(20); break;
      case Tag("ASF2"):
      case Tag("ASF3"):
      case Tag("ASDF"):
      case Tag("ASKV"): r.Skip(4); break;
      case Tag("ASED"): return true;
      default: break;
    }
    if (!r.ok()) return false;
  }
}

// Works like ReadFrameStatus, on an attack record up to ATED. Several tags write the same fields,
// and the last one read counts.
bool ReadFrameAttack(Reader& r, FrameAttack* a) {
  Closing closing(r, "ATED");
  for (;;) {
    uint32_t tag;
    if (!r.Word(&tag)) return false;
    switch (tag) {
      case Tag("ATGD"): a->ATGD = static_cast<int32_t>(r.Int()); break;
      // The result need not be tested here: a list that fails also fails the reader, and the check
      // after the switch sees that.
      case Tag("ATHV"): ReadValueList(r, "ATHV", a->ATHV, 8); break;
      case Tag("ATGV"): ReadValueList(r, "ATGV", a->ATGV, 8); break;
      case Tag("ATHE"):
        a->ATHE[0] = Low16(r.Int());
        a->ATHE[1] = Low16(r.Int());
        break;
      case Tag("ATGE"):
        a->ATGE[0] = Low16(r.Int());
        a->ATGE[1] = Low16(r.Int());
        break;
      case Tag("ATSN"): a->ATSN = Low16(r.Int()); break;
      case Tag("ATSU"): a->ATSU = Low16(r.Int()); break;
      case Tag("ATGN"): a->ATGN = Low16(r.Int()); break;
      case Tag("ATAT"): a->ATAT = Low16(r.Int()); break;
      case Tag("ATCA"): a->ATCA = Low16(r.Int()); break;
      case Tag("ATGS"): a->ATGS = Low16(r.Int()); break;
      case Tag("ATKZ"): a->ATKZ = Low16(r.Int()); break;
      case Tag("ATBT"): a->ATBT = Low16(r.Int()); break;
      case Tag("ATKK"): a->ATKK = Low8(r.Int()); break;
      case Tag("ATNG"): a->ATNG = Low8(r.Int()); break;
      case Tag("ATSP"): a->ATSP = Low8(r.Int()); break;
      case Tag("ATHS"): a->ATHS = Low8(r.Int()); break;
      case Tag("ATHT"): a->ATHT = Low8(r.Int()); break;
      // ATS1 to ATS6 are ATSP with the value in the tag, so no argument word follows.
      case Tag("ATS1"): a->ATSP = 1; break;
      case Tag("ATS2"): a->ATSP = 2; break;
      case Tag("ATS3"): a->ATSP = 3; break;
      case Tag("ATS4"): a->ATSP = 4; break;
      case Tag("ATS5"): a->ATSP = 5; break;
      case Tag("ATS6"): a->ATSP = 6; break;
      case Tag("ATUH"): a->ATUH = r.Float(); break;
      case Tag("ATF1"): a->ATF1 = r.Int(); break;
      case Tag("ATF2"): a->ATF2 = r.Int(); break;
      // Packs four 16-bit values into two words, high half first. A first word of 0x00640032 sets
      // ATAT to 100 and ATGS to 50; the second word sets ATCA and ATKZ the same way.
      case Tag("ATVV"): {
        uint32_t x = r.Int();
        uint32_t y = r.Int();
        a->ATAT = Low16(x >> 16);
        a->ATGS = Low16(x & 0xFFFF);
        a->ATCA = Low16(y >> 16);
        a->ATKZ = Low16(y & 0xFFFF);
        break;
      }
      case Tag("ATED"): return true;
      default: break;
    }
    if (!r.ok()) return false;
  }
}

bool ReadFrameCondition(Reader& r, FrameCondition* c) {
  Closing closing(r, "IFED");
  for (;;) {
    uint32_t tag;
    if (!r.Word(&tag)) return false;
    switch (tag) {
      case Tag("IFTP"): c->IFTP = static_cast<int32_t>(r.Int()); break;
      case Tag("IFPR"): ReadValueList(r, "IFPR", c->IFPR, 10); break;
      case Tag("IFED"): return true;
      default: break;
    }
    if (!r.ok()) return false;
  }
}

bool ReadFrameEffectCommand(Reader& r, FrameEffectCommand* e) {
  Closing closing(r, "EFED");
  for (;;) {
    uint32_t tag;
    if (!r.Word(&tag)) return false;
    switch (tag) {
      case Tag("EFTP"): e->EFTP = static_cast<int32_t>(r.Int()); break;
      case Tag("EFNO"): e->EFNO = static_cast<int32_t>(r.Int()); break;
      case Tag("EFPR"): ReadValueList(r, "EFPR", e->EFPR, 12); break;
      case Tag("EFED"): return true;
      default: break;
    }
    if (!r.ok()) return false;
  }
}

// --- records of a frame -------------------------------------------------------------

void FreeFrameStatus(FrameStatus* s) {
  // The two sub-records are allocations of their own and must go before the record that holds the
  // only pointers to them. Use this only for an unpooled status; a pooled one lies inside the
  // pattern's array and cannot be freed alone.
  if (!s) return;
  HeapFreeCounted(s->ASV0);
  HeapFreeCounted(s->AST0);
  HeapFreeCounted(s);
}

// CopyFrameStatus: dst takes every field of src, with copies of its sub-records.
bool CopyFrameStatus(FrameStatus* dst, const FrameStatus* src) {
  // A frame can name its own status record through ASSM, and then there is nothing to copy.
  if (dst == src) return true;
  // Both copies are made before dst is touched, so running out of memory leaves dst as it was.
  FrameStatusVector* vector = nullptr;
  FrameStatusT0* t0 = nullptr;
  if (src->ASV0) {
    vector = NewZeroed<FrameStatusVector>();
    if (!vector) return false;
    *vector = *src->ASV0;
  }
  if (src->AST0) {
    t0 = NewZeroed<FrameStatusT0>();
    if (!t0) {
      HeapFreeCounted(vector);
      return false;
    }
    *t0 = *src->AST0;
  }
  // Has to come before the assignment below, which overwrites these pointers.
  HeapFreeCounted(dst->ASV0);
  HeapFreeCounted(dst->AST0);
  *dst = *src;
  // The assignment has just copied src's pointers. Left in place, both records would own the same
  // sub-records and free them twice.
  dst->ASV0 = vector;
  dst->AST0 = t0;
  return true;
}

// The animation defaults of a new frame; no records, no slot tables.
void InitFrameFields(Kvt6Frame* f) {
  // Wipes pointers without freeing them, so the frame must not hold any records yet.
  std::memset(f, 0, sizeof *f);
  f->AFZM_x = 1.0f;
  f->AFZM_y = 1.0f;
  f->AFRG_red = f->AFRG_green = f->AFRG_blue = 255;
}

// AllocFrameSlotTables: the fixed tables of the unpooled form, all slots empty.
bool AllocFrameSlotTables(Kvt6Frame* f) {
  // All four allocations are tried even after one fails. The result is tested once at the end, and
  // the tables that were made are freed with the pattern.
  f->conditionSlots = NewZeroed<FrameCondition*>(kUnpooledConditionSlots);
  f->effectSlots = NewZeroed<FrameEffectCommand*>(kUnpooledEffectSlots);
  f->HRNM_slots = NewZeroed<FrameBox*>(kUnpooledHrnmSlots);
  f->HRAT_slots = NewZeroed<FrameBox*>(kUnpooledHratSlots);
  // Counts only for tables that exist, so a failed allocation leaves nothing to walk.
  f->conditionSlotCount = f->conditionSlots ? kUnpooledConditionSlots : 0;
  f->effectSlotCount = f->effectSlots ? kUnpooledEffectSlots : 0;
  f->HRNM_slotCount = f->HRNM_slots ? kUnpooledHrnmSlots : 0;
  f->HRAT_slotCount = f->HRAT_slots ? kUnpooledHratSlots : 0;
  return f->conditionSlots && f->effectSlots && f->HRNM_slots && f->HRAT_slots;
}

// InitKvt6Frame (unpooled form): defaults, a new empty status record, fixed tables.
bool InitKvt6Frame(Kvt6Frame* f) {
  InitFrameFields(f);
  f->status = NewZeroed<FrameStatus>();
  // Tables or a status record made before a failure stay in the frame, and FreeKvt6Pattern
  // releases them.
  return AllocFrameSlotTables(f) && f->status;
}

template <typename T>
void FreeSlotRecords(T** table, unsigned count) {
  if (!table) return;
  // Empty slots are null entries and go through the same call as filled ones.
  for (unsigned i = 0; i < count; ++i) HeapFreeCounted(table[i]);
}

// The slot tables belong to the frame in both forms, but the records in them only in the unpooled
// one. Passing true for a pooled frame would free addresses in the middle of the pattern's arrays.
void ReleaseFrameRecords(Kvt6Frame* f, bool ownsRecords) {
  if (ownsRecords) {
    FreeSlotRecords(f->conditionSlots, f->conditionSlotCount);
    FreeSlotRecords(f->effectSlots, f->effectSlotCount);
    FreeSlotRecords(f->HRNM_slots, f->HRNM_slotCount);
    FreeSlotRecords(f->HRAT_slots, f->HRAT_slotCount);
    FreeFrameStatus(f->status);
    HeapFreeCounted(f->attack);
  }
  f->status = nullptr;
  f->attack = nullptr;
  HeapFreeCounted(f->conditionSlots);
  HeapFreeCounted(f->effectSlots);
  HeapFreeCounted(f->HRNM_slots);
  HeapFreeCounted(f->HRAT_slots);
  // Clearing the pointers and counts leaves nothing for a second release to walk.
  f->conditionSlots = nullptr;
  f->effectSlots = nullptr;
  f->HRNM_slots = nullptr;
  f->HRAT_slots = nullptr;
  f->conditionSlotCount = f->effectSlotCount = f->HRNM_slotCount = f->HRAT_slotCount = 0;
}

// --- patterns ------------------------------------------------------------------------

Kvt6Pattern* NewPooledKvt6Pattern() {
  // New patterns start in the pooled form; a PDST block switches them to unpooled before any frame
  // is made.
  Kvt6Pattern* p = NewZeroed<Kvt6Pattern>();
  if (!p) return nullptr;
  p->frames.pointerMode = 0;
  p->frames.elemSize = sizeof(Kvt6Frame);
  p->storageForm = kKvt6Pooled;
  return p;
}

// A pooled frame's attack record that is not one of the pool's: a zeroed record the
// battle made for a frame without one (NewFrameAttack), owned by the frame.
bool OwnsOutsidePool(const Kvt6Pattern* p, const FrameAttack* a) {
  // The range is half open: with three records in the pool, indexes 0 to 2 belong to it. Without a
  // pool every non-null record counts as the frame's own.
  return a && !(p->attackPool && a >= p->attackPool && a < p->attackPool + p->attackCount);
}

// Releases everything the frames and pools hold, but not the frames array itself, which
// FreeKvt6Pattern releases. Works on a half-read pattern too, because frames not reached yet are
// all zero.
void ClearKvt6Pattern(Kvt6Pattern* p) {
  bool unpooled = p->storageForm == kKvt6Unpooled;
  for (unsigned i = 0; i < p->frames.count; ++i) {
    Kvt6Frame* f = p->frame(i);
    // Must run while attackPool and attackCount still describe the pool, which is why the pools
    // are freed after this loop.
    if (!unpooled && OwnsOutsidePool(p, f->attack)) HeapFreeCounted(f->attack);
    ReleaseFrameRecords(f, unpooled);
  }
  HeapFreeCounted(p->boxPool);
  HeapFreeCounted(p->conditionPool);
  HeapFreeCounted(p->effectPool);
  HeapFreeCounted(p->attackPool);
  p->boxPool = nullptr;
  p->conditionPool = nullptr;
  p->effectPool = nullptr;
  p->attackPool = nullptr;
  p->boxCount = p->conditionCount = p->effectCount = p->attackCount = 0;
  if (p->statusPool) {
    // The sub-records of each pooled status are separate allocations and would be lost with the
    // array. Walking the pool, not the frames, frees them once even when several frames share a
    // status.
    for (unsigned i = 0; i < p->statusCount; ++i) {
      HeapFreeCounted(p->statusPool[i].ASV0);
      HeapFreeCounted(p->statusPool[i].AST0);
    }
    HeapFreeCounted(p->statusPool);
    p->statusPool = nullptr;
  }
  p->statusCount = 0;
  p->frames.count = 0;
}

void FreeKvt6Pattern(Kvt6Pattern* p) {
  if (!p) return;
  ClearKvt6Pattern(p);
  // Comes after the clear, which still needs the frames to find their tables.
  p->frames.HeapRelease();
  HeapFreeCounted(p);
}

// Gives the pattern `count` frames, all zero (so a pattern left half-read releases
// cleanly).
bool SetFrameCount(Reader& r, Kvt6Pattern* p, uint32_t count) {
  // The array stays empty, and the readers' frame loops then do nothing.
  if (count == 0) return true;
  if (host::Failed(p->frames.HeapResize(count))) {
    r.OutOfMemory();
    return false;
  }
  std::memset(p->frames.items, 0, sizeof(Kvt6Frame) * count);
  return true;
}

// One slot table of a pooled frame: made on the first slot tag of its kind with the
// size its slot-count tag gave; the count may not change once the table exists.
template <typename T>
struct PooledSlotTable {
  const char* kind;
  // References into the frame, so writing here fills the frame directly. The frames array must not
  // be resized while one of these is alive.
  T**& table;
  uint8_t& count;
  // Kept apart from the table pointer, because a table of zero slots is a null pointer as well.
  bool made = false;

  PooledSlotTable(const char* k, T**& t, uint8_t& c) : kind(k), table(t), count(c) {}

  bool SetCount(Reader& r, uint32_t value) {
    // Only the low byte counts, so 256 means no slots. Repeating the same count after the table
    // was made is accepted.
    uint8_t v = Low8(value);
    if (made && v != count) {
      r.Fail("%s slot count %u after its slot table of %u was made", kind, v, count);
      return false;
    }
    count = v;
    return true;
  }

  // The entry for `slot`, making the table when absent; null (and a failure) when
  // the slot is not below the table size.
  T** Slot(Reader& r, uint32_t slot) {
    if (!made) {
      made = true;
      table = NewZeroed<T*>(count);
      // A zero count gives a null table without being out of memory. The slot test below then
      // rejects any slot, so a slot tag with no count tag before it is a fault of the file.
      if (count && !table) {
        // Keeps the rule that a nonzero count goes with a real table.
        count = 0;
        r.OutOfMemory();
        return nullptr;
      }
    }
    if (slot >= count) {
      r.Fail("%s slot %u is not below the frame's %s slot count %u", kind, slot, kind, count);
      return nullptr;
    }
    return table + slot;
  }

  // At FEND: a kind whose table was never made has no slots.
  void Finish() {
    // Covers a frame that declares, say, four slots but never fills one: its count goes back to 0,
    // so code that walks the slots does not index a null table.
    if (!made) count = 0;
  }
};

// The next record of a pattern's pool, or null (with the reason) when the pattern
// declared fewer.
template <typename T>
T* NextPooled(Reader& r, const char* kind, unsigned* next, unsigned count, T* pool) {
  // Without this test a file with more records than its count block allows would write past the
  // pool.
  if (*next >= count) {
    r.Fail("%s record %u is more than the %u the pattern declares", kind, *next, count);
    return nullptr;
  }
  return &pool[(*next)++];
}

// Fills the frames in order, handing out the pattern's pool records as the tags ask for them. The
// pools and their counts must already be set. On failure the pattern is left half built for the
// caller to free.
bool ReadPooledFrames(Reader& r, Kvt6Pattern* p, uint32_t frameCount) {
  if (!SetFrameCount(r, p, frameCount)) return false;
  // These run on through the whole block, not per frame. If frame 0 uses two boxes, the first box
  // of frame 1 is number 2, and HRNS and HRAS name boxes by these numbers.
  unsigned nextBox = 0, nextStatus = 0, nextCondition = 0, nextEffect = 0, nextAttack = 0;
  for (uint32_t i = 0; i < frameCount; ++i) {
    r.frame_ = static_cast<long>(i);
    Closing closing(r, "FEND");
    Kvt6Frame* f = p->frame(i);
    InitFrameFields(f);
    r.Int();  // opening word
    PooledSlotTable<FrameCondition> conditions("condition", f->conditionSlots, f->conditionSlotCount);
    PooledSlotTable<FrameEffectCommand> effects("effect", f->effectSlots, f->effectSlotCount);
    PooledSlotTable<FrameBox> hrnm("HRNM", f->HRNM_slots, f->HRNM_slotCount);
    PooledSlotTable<FrameBox> hrat("HRAT", f->HRAT_slots, f->HRAT_slotCount);
    // Run at FEND and when a tag's arguments were cut, so the counts in the frame match the tables
    // that exist.
    auto finish = [&] {
      conditions.Finish();
      effects.Finish();
      hrnm.Finish();
      hrat.Finish();
    };
    for (bool done = false; !done;) {
      uint32_t tag;
      if (!r.Word(&tag)) return false;
      switch (tag) {
        case Tag("FSNI"): conditions.SetCount(r, r.Int()); break;
        case Tag("FSNE"): effects.SetCount(r, r.Int()); break;
        case Tag("FSNH"): hrnm.SetCount(r, r.Int()); break;
        case Tag("FSNA"): hrat.SetCount(r, r.Int()); break;
        case Tag("HRNM"):
        case Tag("HRAT"): {
          const char* name = tag == Tag("HRNM") ? "HRNM" : "HRAT";
          uint32_t slot = r.Int();
          // Needed before the slot is used, because a cut word reads as 0 and would pass as slot
          // 0.
          if (!r.ok()) return false;
          FrameBox** entry = (tag == Tag("HRNM") ? hrnm : hrat).Slot(r, slot);
          if (!entry) return false;
          if (nextBox >= p->boxCount) {
            r.Fail("%s box %u is more than the %u boxes the pattern declares", name, nextBox,
                   p->boxCount);
            return false;
          }
          // Boxes are handed out in file order, whichever of the two tables they go to. A slot
          // filled twice points to the newer box, and the older one stays in the pool.
          FrameBox* box = &p->boxPool[nextBox++];
          ReadFrameBox(r, box);
          *entry = box;
          break;
        }
        case Tag("HRNS"):
        case Tag("HRAS"): {
          const char* name = tag == Tag("HRNS") ? "HRNS" : "HRAS";
          uint32_t slot = r.Int();
          uint32_t k = r.Int();
          if (!r.ok()) return false;
          FrameBox** entry = (tag == Tag("HRNS") ? hrnm : hrat).Slot(r, slot);
          if (!entry) return false;
          // Slots may share one box, so a change made through one slot shows in the others. The
          // box may also be one that the file fills only later; until then it is zero.
          if (k >= p->boxCount) {
            r.Fail("%s names box %u beyond the pattern's %u boxes", name, k, p->boxCount);
            return false;
          }
          *entry = &p->boxPool[k];
          break;
        }
        case Tag("ASSM"): {
          uint32_t k = r.Int();
          if (!r.ok()) return false;
          if (k >= p->statusCount) {
            r.Fail("ASSM names status %u beyond the pattern's %u status records", k,
                   p->statusCount);
            return false;
          }
          // Shares the record instead of copying it, so frames naming the same number see the same
          // status. A pooled frame with neither ASSM nor ASST keeps a null status.
          f->status = &p->statusPool[k];
          break;
        }
        case Tag("ASST"): {
          // Takes the next record of its own count; ASSM does not move that count, so references
          // leave the numbering alone.
          FrameStatus* s = NextPooled(r, "status", &nextStatus, p->statusCount, p->statusPool);
          if (!s) return false;
          f->status = s;
          if (!ReadFrameStatus(r, s)) return false;
          break;
        }
        case Tag("ATST"): {
          FrameAttack* a = NextPooled(r, "attack", &nextAttack, p->attackCount, p->attackPool);
          if (!a) return false;
          f->attack = a;
          if (!ReadFrameAttack(r, a)) return false;
          break;
        }
        case Tag("EFST"): {
          uint32_t slot = r.Int();
          if (!r.ok()) return false;
          FrameEffectCommand** entry = effects.Slot(r, slot);
          if (!entry) return false;
          FrameEffectCommand* e =
              NextPooled(r, "effect", &nextEffect, p->effectCount, p->effectPool);
          if (!e) return false;
          *entry = e;
          if (!ReadFrameEffectCommand(r, e)) return false;
          break;
        }
        case Tag("IFST"): {
          uint32_t slot = r.Int();
          if (!r.ok()) return false;
          FrameCondition** entry = conditions.Slot(r, slot);
          if (!entry) return false;
          FrameCondition* c =
              NextPooled(r, "condition", &nextCondition, p->conditionCount, p->conditionPool);
          if (!c) return false;
          *entry = c;
          if (!ReadFrameCondition(r, c)) return false;
          break;
        }
        case Tag("AFST"):
          if (!ReadFrameAnimation(r, f)) return false;
          break;
        case Tag("FEND"):
          finish();
          done = true;
          break;
        default: break;
      }
      if (!r.ok()) {
        finish();
        return false;
      }
    }
  }
  // Later faults in the pattern block must not name the last frame.
  r.frame_ = -1;
  return true;
}

// The unpooled tables have fixed sizes, so slots are checked against those and not against a count
// from the file.
bool CheckUnpooledSlot(Reader& r, const char* kind, uint32_t slot, unsigned size) {
  if (slot < size) return true;
  r.Fail("%s slot %u is not below the frame's %s slot count %u", kind, slot, kind, size);
  return false;
}

// Puts a record into an unpooled slot, freeing the one it held.
template <typename T>
void PutUnpooled(T** table, uint32_t slot, T* record) {
  // Frees what the slot held, since the slot is the record's only owner. The record passed in must
  // therefore not already be in this slot.
  HeapFreeCounted(table[slot]);
  table[slot] = record;
}

// Does the work of ReadPooledFrames for the form in which each frame owns its records. HRNS, HRAS
// and ASSM give the frame a copy here, not a shared pointer, so releasing one frame cannot touch
// another.
bool ReadUnpooledFrames(Reader& r, Kvt6Pattern* p, uint32_t frameCount) {
  if (!SetFrameCount(r, p, frameCount)) return false;
  // Boxes and status records made so far in the block, for HRNS, HRAS and ASSM.
  // Boxes are kept by value: a slot may later drop its own.
  DynArray boxes;
  boxes.elemSize = sizeof(FrameBox);
  // Holds pointers to the frames' own status records. These stay valid for the whole block,
  // because a frame keeps the record InitKvt6Frame gave it and CopyFrameStatus writes into it in
  // place.
  DynArray statuses;
  statuses.pointerMode = 1;
  statuses.elemSize = sizeof(FrameStatus*);
  bool ok = true;
  for (uint32_t i = 0; ok && i < frameCount; ++i) {
    r.frame_ = static_cast<long>(i);
    Closing closing(r, "FEND");
    Kvt6Frame* f = p->frame(i);
    r.Int();  // opening word
    if (!InitKvt6Frame(f)) {
      r.OutOfMemory();
      ok = false;
      break;
    }
    for (bool done = false; ok && !done;) {
      uint32_t tag;
      if (!r.Word(&tag)) {
        ok = false;
        break;
      }
      switch (tag) {
        // The slot tables have fixed sizes in this form, so the count is read and dropped. It must
        // still be read, or it would be taken for the next tag.
        case Tag("FSNI"):
        case Tag("FSNE"):
        case Tag("FSNH"):
        case Tag("FSNA"): r.Int(); break;
        case Tag("HRNM"):
        case Tag("HRAT"): {
          bool hrnm = tag == Tag("HRNM");
          uint32_t slot = r.Int();
          if (!r.ok() || !CheckUnpooledSlot(r, hrnm ? "HRNM" : "HRAT", slot,
                                                       hrnm ? f->HRNM_slotCount : f->HRAT_slotCount)) {
            ok = false;
            break;
          }
          FrameBox* box = NewZeroed<FrameBox>();
          if (!box) {
            r.OutOfMemory();
            ok = false;
            break;
          }
          // The box goes into its slot before its words are read, so a cut file leaves it owned by
          // the frame and it is freed with the pattern.
          PutUnpooled(hrnm ? f->HRNM_slots : f->HRAT_slots, slot, box);
          ReadFrameBox(r, box);
          // Pushed only once it is filled, so the kept copy holds the coordinates.
          if (r.ok() && host::Failed(boxes.HeapPush(box))) r.OutOfMemory();
          break;
        }
        case Tag("HRNS"):
        case Tag("HRAS"): {
          bool hrns = tag == Tag("HRNS");
          const char* name = hrns ? "HRNS" : "HRAS";
          uint32_t slot = r.Int();
          uint32_t k = r.Int();
          if (!r.ok() || !CheckUnpooledSlot(r, hrns ? "HRNM" : "HRAT", slot,
                                                       hrns ? f->HRNM_slotCount : f->HRAT_slotCount)) {
            ok = false;
            break;
          }
          // Only boxes read from HRNM and HRAT are counted; the copies made here are not pushed.
          // With two such boxes so far, 0 and 1 are valid, and a box that comes later cannot be
          // named.
          if (k >= boxes.count) {
            r.Fail("%s names box %u, but only %u boxes were made so far", name, k, boxes.count);
            ok = false;
            break;
          }
          FrameBox* box = NewZeroed<FrameBox>();
          if (!box) {
            r.OutOfMemory();
            ok = false;
            break;
          }
          *box = boxes.As<FrameBox>()[k];
          PutUnpooled(hrns ? f->HRNM_slots : f->HRAT_slots, slot, box);
          break;
        }
        case Tag("ASSM"): {
          uint32_t k = r.Int();
          if (!r.ok()) {
            ok = false;
            break;
          }
          if (k >= statuses.count) {
            r.Fail("ASSM names status %u, but only %u status records were made so far", k,
                   statuses.count);
            ok = false;
            break;
          }
          // Writes over the status the frame already has, sub-records included. The copy is not
          // added to the list, so only records read from ASST have numbers.
          if (!CopyFrameStatus(f->status, static_cast<FrameStatus*>(statuses.PointerAt(k)))) {
            r.OutOfMemory();
          }
          break;
        }
        case Tag("ASST"):
          // The pointer is listed only after a complete read, so ASSM cannot name a record that is
          // still being filled.
          if (ReadFrameStatus(r, f->status) && host::Failed(statuses.HeapPush(f->status))) {
            r.OutOfMemory();
          }
          break;
        case Tag("ATST"): {
          FrameAttack* a = NewZeroed<FrameAttack>();
          if (!a) {
            r.OutOfMemory();
            break;
          }
          // A second ATST in the same frame replaces the first.
          HeapFreeCounted(f->attack);
          f->attack = a;
          ReadFrameAttack(r, a);
          break;
        }
        case Tag("EFST"): {
          uint32_t slot = r.Int();
          if (!r.ok() || !CheckUnpooledSlot(r, "effect", slot, f->effectSlotCount)) {
            ok = false;
            break;
          }
          FrameEffectCommand* e = NewZeroed<FrameEffectCommand>();
          if (!e) {
            r.OutOfMemory();
            break;
          }
          PutUnpooled(f->effectSlots, slot, e);
          ReadFrameEffectCommand(r, e);
          break;
        }
        case Tag("IFST"): {
          uint32_t slot = r.Int();
          if (!r.ok() ||
              !CheckUnpooledSlot(r, "condition", slot, f->conditionSlotCount)) {
            ok = false;
            break;
          }
          FrameCondition* c = NewZeroed<FrameCondition>();
          if (!c) {
            r.OutOfMemory();
            break;
          }
          PutUnpooled(f->conditionSlots, slot, c);
          ReadFrameCondition(r, c);
          break;
        }
        case Tag("AFST"): ReadFrameAnimation(r, f); break;
        case Tag("FEND"): done = true; break;
        default: break;
      }
      // The breaks above leave only the switch; this line turns any failure of the reader into the
      // end of both loops.
      if (!r.ok()) ok = false;
    }
  }
  // Reached on success and failure alike. Only the two lists end here; the status records belong
  // to the frames.
  boxes.HeapRelease();
  statuses.HeapRelease();
  if (ok) r.frame_ = -1;
  return ok;
}

// Checks a frame count against what the rest of the data could hold (every frame
// takes at least its opening word and FEND).
bool CheckFrameCount(Reader& r, uint32_t count) {
  // With 80 bytes left, at most 10 frames are accepted. This comes before the frames are
  // allocated, so a false count cannot ask for a huge array.
  if (count <= r.remaining() / kMinFrameBytes) return true;
  r.Fail("the pattern declares %u frames, more than the data holds", count);
  return false;
}

// A pool holds no more records than the rest of the data could fill; records a
// count declares beyond that could never be read, so they are not allocated.
uint32_t PoolSize(const Reader& r, uint32_t declared, size_t minBytes) {
  // With 240 bytes left and 24 bytes a box, a declared 50 gives a pool of 10, and a declared 3
  // stays 3.
  size_t most = r.remaining() / minBytes;
  return declared < most ? declared : static_cast<uint32_t>(most);
}

// Makes the pools first, because pooled frames point into them while they are read. The sizes are
// worked out from the data left after the count block, so this must be called right there.
bool ReadPooledBlock(Reader& r, Kvt6Pattern* p, const uint32_t counts[8]) {
  uint32_t frames = counts[0];
  if (!CheckFrameCount(r, frames)) return false;
  uint32_t boxes = PoolSize(r, counts[1], kMinBoxBytes);
  uint32_t effects = PoolSize(r, counts[2], kMinSlotRecordBytes);
  uint32_t conditions = PoolSize(r, counts[3], kMinSlotRecordBytes);
  uint32_t attacks = PoolSize(r, counts[4], kMinBlockRecordBytes);
  // A status count of zero means one for each frame.
  uint32_t statuses = PoolSize(r, counts[6] ? counts[6] : frames, kMinBlockRecordBytes);
  if (statuses > kStatusPoolLimit) statuses = kStatusPoolLimit;
  p->boxPool = NewZeroed<FrameBox>(boxes);
  p->effectPool = NewZeroed<FrameEffectCommand>(effects);
  p->conditionPool = NewZeroed<FrameCondition>(conditions);
  p->attackPool = NewZeroed<FrameAttack>(attacks);
  p->statusPool = NewZeroed<FrameStatus>(statuses);
  // Counts only for pools that exist.
  p->boxCount = p->boxPool ? boxes : 0;
  p->effectCount = p->effectPool ? effects : 0;
  p->conditionCount = p->conditionPool ? conditions : 0;
  p->attackCount = p->attackPool ? attacks : 0;
  // The cast loses nothing, since the count was cut to 0xFFFF above.
  p->statusCount = p->statusPool ? static_cast<uint16_t>(statuses) : 0;
  // A count differs from its size only when an allocation failed. A size of 0 gives a null pool
  // and a count of 0, which is equal and passes.
  if (p->boxCount != boxes || p->effectCount != effects || p->conditionCount != conditions ||
      p->attackCount != attacks || p->statusCount != statuses) {
    r.OutOfMemory();
    return false;
  }
  return ReadPooledFrames(r, p, frames);
}

// ReadKvt6Pattern: one pattern block up to PEND. The block is always read whole into
// a pattern of its own, so every file is checked alike; the table takes it only when
// the slot is free for it.
bool ReadKvt6Pattern(Reader& r, Kvt6Data* data, int32_t number) {
  r.pattern_ = number;
  r.inPattern_ = true;
  Closing closing(r, "PEND");
  Kvt6Pattern* p = NewPooledKvt6Pattern();
  if (!p) {
    r.OutOfMemory();
    return false;
  }
  uint32_t counts[8] = {};
  bool frameBlock = false;
  bool ended = false;
  // The breaks inside the switch only leave the switch; the check at the bottom of the loop ends
  // it after a failure.
  while (!ended) {
    uint32_t tag;
    if (!r.Word(&tag)) break;
    switch (tag) {
      case Tag("PTIT"): r.Bytes(p->PTIT, sizeof p->PTIT); break;
      case Tag("PTT2"): {
        // Longer titles keep their first 32 bytes.
        uint32_t n = r.Int();
        // Without this a cut length word would read as a title of zero bytes.
        if (!r.ok()) break;
        if (n > r.remaining()) {
          r.Fail("PTT2 holds %u bytes, more than the data holds", n);
          break;
        }
        // A length of 40 keeps 32 bytes and skips 8. A full title has no terminator, so PTIT must
        // be read with its size in mind.
        size_t keep = n < sizeof p->PTIT ? n : sizeof p->PTIT;
        r.Bytes(p->PTIT, keep);
        r.Skip(n - keep);
        break;
      }
      case Tag("PSTS"): p->PSTS = static_cast<int32_t>(r.Int()); break;
      case Tag("PLVL"): p->PLVL = static_cast<int32_t>(r.Int()); break;
      case Tag("PFLG"): p->PFLG = r.Int(); break;
      case Tag("PDS2"): {
        uint32_t size = r.Int();
        // An empty count block is no frame block, so a real one may still follow.
        if (!r.ok() || size == 0) break;
        if (frameBlock) {
          r.Fail("a second frame block (PDS2)");
          break;
        }
        frameBlock = true;
        if (size > r.remaining()) {
          r.Fail("the PDS2 count block holds %u bytes, more than the data holds", size);
          break;
        }
        // The count block is eight words; bytes beyond them are skipped.
        uint8_t raw[32] = {};
        // A shorter block leaves the missing counts at zero: 20 bytes give the first five words
        // only.
        size_t keep = size < sizeof raw ? size : sizeof raw;
        r.Bytes(raw, keep);
        r.Skip(size - keep);
        for (int i = 0; i < 8; ++i) {
          counts[i] = static_cast<uint32_t>(raw[i * 4]) | static_cast<uint32_t>(raw[i * 4 + 1]) << 8 |
                      static_cast<uint32_t>(raw[i * 4 + 2]) << 16 |
                      static_cast<uint32_t>(raw[i * 4 + 3]) << 24;
        }
        // The result can be ignored, since each way this returns false has also failed the reader.
        if (r.ok()) ReadPooledBlock(r, p, counts);
        break;
      }
      case Tag("PDST"): {
        uint32_t frames = r.Int();
        if (!r.ok()) break;
        if (frameBlock) {
          r.Fail("a second frame block (PDST)");
          break;
        }
        frameBlock = true;
        // Must be set before any frame is read: if the read fails, ClearKvt6Pattern goes by this
        // to decide whether the frames own their records.
        p->storageForm = kKvt6Unpooled;
        counts[0] = frames;
        if (CheckFrameCount(r, frames)) ReadUnpooledFrames(r, p, frames);
        break;
      }
      case Tag("PEND"): ended = true; break;
      default: break;
    }
    if (!r.ok()) break;
  }
  // Faults found after this block lie between patterns and should not name this one.
  r.inPattern_ = false;
  if (!ended || !r.ok()) {
    FreeKvt6Pattern(p);
    return false;
  }
  // A pooled pattern without frames is not stored; an unpooled one is, frameless.
  bool store = number >= 0 && number < static_cast<int32_t>(kKvt6PatternSlots) &&
               !(p->storageForm == kKvt6Pooled && p->frames.count == 0);
  if (store) {
    // The range test above has to come first, since the number is taken from the file unchecked.
    Kvt6Pattern** slot = data->patterns.As<Kvt6Pattern*>() + number;
    // A stored pattern without frames does not hold its number; the next one read replaces it.
    if (*slot && (*slot)->frames.count != 0) {
      store = false;  // the first pattern read with frames keeps its number
    } else {
      FreeKvt6Pattern(*slot);
      *slot = p;
    }
  }
  if (!store) FreeKvt6Pattern(p);
  // A pattern that was read well but not stored, for its number, its lack of frames or a taken
  // slot, is no error, and the load goes on.
  return true;
}

// Checks the signature and the opening tag, then reads patterns until _END; bytes after that are
// not looked at. Returns 1 only when _END is reached. Patterns stored before a failure stay in the
// table.
int LoadImage(const uint8_t* bytes, size_t size, Kvt6Data* data, const char* path,
              Kvt6ReadError* error) {
  Reader r(bytes, size, path, error);
  // The store step indexes the table by pattern number up to kKvt6PatternSlots, so a smaller table
  // must be refused here.
  if (!data || !data->patterns.items || data->patterns.count < kKvt6PatternSlots) {
    r.Fail("no pattern table to read into");
    return 0;
  }
  data->mode = 1;
  // Twice as long as the text compared below; the second half is read and ignored.
  char signature[32];
  {
    Closing closing(r, "the end of the signature");
    if (!r.Bytes(signature, sizeof signature)) return 0;
  }
  if (std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
    r.Fail("not a character data file (no Kelvot6DataFile signature)");
    return 0;
  }
  uint32_t tag = 0;
  {
    Closing closing(r, "_STR");
    if (!r.Word(&tag)) return 0;
  }
  if (tag != Tag("_STR")) {
    r.Fail("_STR missing after the signature");
    return 0;
  }
  r.Int();
  // Words that are neither _END nor PSTR are passed over one at a time.
  for (;;) {
    if (!r.Word(&tag)) return 0;
    if (tag == Tag("_END")) return 1;
    if (tag == Tag("PSTR")) {
      int32_t number = static_cast<int32_t>(r.Int());
      if (!r.ok() || !ReadKvt6Pattern(r, data, number)) return 0;
    }
  }
}

void ClearError(Kvt6ReadError* error) {
  if (!error) return;
  error->offset = 0;
  error->text[0] = '\0';
}

}  // namespace

int InitKvt6Data(Kvt6Data* data) {
  if (!data) return 0;
  data->mode = 0;
  // Overwrites the array without releasing it, so this is for a new object; used on a loaded one
  // it would lose every pattern.
  data->patterns = DynArray{};
  data->patterns.pointerMode = 1;
  data->patterns.elemSize = sizeof(Kvt6Pattern*);
  return host::Succeeded(data->patterns.HeapResize(kKvt6PatternSlots)) ? 1 : 0;
}

Kvt6Data* NewKvt6Data() {
  Kvt6Data* data = static_cast<Kvt6Data*>(HeapAllocCounted(sizeof(Kvt6Data)));
  if (!data) return nullptr;
  if (!InitKvt6Data(data)) {
    // The memory came raw from the heap, but InitKvt6Data has set the array up by now, so it can
    // be released even when the resize failed.
    data->patterns.HeapRelease();
    HeapFreeCounted(data);
    return nullptr;
  }
  return data;
}

// Frees the patterns, the table and the object itself, so data must come from NewKvt6Data and not
// be a local or a member.
void FreeKvt6Data(Kvt6Data* data) {
  if (!data) return;
  for (unsigned i = 0; i < data->patterns.count; ++i) {
    FreeKvt6Pattern(static_cast<Kvt6Pattern*>(data->patterns.PointerAt(i)));
  }
  data->patterns.HeapRelease();
  HeapFreeCounted(data);
}

// Everything kept is copied out of the bytes, so the caller may free them after the call. With no
// path, a message starts at the offset.
int LoadKvt6DataBuffer(const void* bytes, size_t size, Kvt6Data* data, Kvt6ReadError* error) {
  ClearError(error);
  return LoadImage(static_cast<const uint8_t*>(bytes), size, data, nullptr, error);
}

int LoadKvt6DataFile(const char* path, Kvt6Data* data, Kvt6ReadError* error) {
  ClearError(error);
  if (!data) {
    // A reader over no data is used only to give this message the same form as the others.
    Reader(nullptr, 0, path, error).Fail("no pattern table to read into");
    return 0;
  }
  data->mode = 1;
  std::vector<uint8_t> bytes;
  if (!path || !host::ReadWholeFile(path, &bytes)) {
    // Written directly because no walk has started; the offset stays 0 from ClearError.
    if (error) std::snprintf(error->text, sizeof error->text, "%s: cannot be read", path ? path : "(no path)");
    return 0;
  }
  return LoadImage(bytes.data(), bytes.size(), data, path, error);
}

// Returns how many files were read to their end; one that fails does not stop the rest. The error
// can therefore be filled even when the result is above 0, so test both.
int LoadKvt6DataFiles(const char* const* paths, int count, Kvt6Data* data, Kvt6ReadError* error) {
  ClearError(error);
  int read = 0;
  bool failed = false;
  Kvt6ReadError one;
  // Goes from the last path to the first. As the first pattern with frames keeps its number, later
  // paths win: with a base file and then a patch, the patch is read first and the base fills only
  // the numbers left free.
  for (int i = count - 1; i >= 0; --i) {
    if (!paths || !paths[i] || !paths[i][0]) continue;
    if (LoadKvt6DataFile(paths[i], data, &one)) {
      ++read;
    } else if (!failed) {
      failed = true;
      // Keeps the first failure met, which is the failing path nearest the end of the list.
      if (error) *error = one;
    }
  }
  if (read == 0 && !failed && error) std::snprintf(error->text, sizeof error->text, "no data file to read");
  return read;
}

Kvt6Pattern* GetKvt6Pattern(const Kvt6Data* data, int pattern) {
  // The cast turns a negative number into a huge one, so one comparison rejects both ends: -1
  // becomes 4294967295.
  if (!data || static_cast<unsigned>(pattern) >= data->patterns.count) return nullptr;
  return static_cast<Kvt6Pattern*>(data->patterns.PointerAt(static_cast<unsigned>(pattern)));
}

// Null when the pattern is absent or the frame number is out of range. The pointer leads into the
// pattern's frames array and is valid only while that pattern lives.
Kvt6Frame* GetKvt6Frame(const Kvt6Data* data, int pattern, int frame) {
  Kvt6Pattern* p = GetKvt6Pattern(data, pattern);
  if (!p || static_cast<unsigned>(frame) >= p->frames.count) return nullptr;
  return p->frame(static_cast<unsigned>(frame));
}

// A box counts as set when it has both width and height. A zeroed box gives 0, as does one with x1
// and x2 both 10; the corners may come in either order.
int IsBoxSet(const FrameBox* box) {
  if (!box) return 0;
  return box->x1 != box->x2 && box->y1 != box->y2 ? 1 : 0;
}

// For a frame without an attack record. Once stored in the frame's attack field the frame owns it:
// ClearKvt6Pattern frees it in the pooled form as a record outside the pool, and in the unpooled
// form with the other records.
FrameAttack* NewFrameAttack() { return NewZeroed<FrameAttack>(); }
