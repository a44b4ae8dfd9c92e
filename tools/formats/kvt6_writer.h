#pragma once
// Writer of character data files ("Kelvot6DataFile") in both storage forms from one
// description, a builder for hand-made tag streams, and a canonical text dump of a
// description (see kvt6_dump.h for turning a loaded table into one).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport::kvt6 {

// --- the description: what a loaded table should hold ---------------------------------

struct Box {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Vector {
  uint8_t mode = 0;
  int16_t values[4] = {};
};

struct T0 {
  uint8_t byteValue = 0;
  int16_t values[4] = {};
  float floats[2] = {};
};

struct Status {
  std::optional<Vector> vector;  // ASV0
  int16_t ASMX = 0;
  std::optional<T0> t0;  // AST0
  uint8_t ASSS = 0, ASYS = 0, ASCN = 0, ASCS = 0, ASAA = 0, ASMV = 0, ASCT = 0;
  uint32_t ASF0 = 0, ASF1 = 0;
};

struct Attack {
  int32_t ATGD = 0;
  int16_t ATHV[8] = {};
  int16_t ATGV[8] = {};
  int16_t ATHE[2] = {};
  int16_t ATGE[2] = {};
  int16_t ATSN = 0, ATSU = 0;
  uint8_t ATKK = 0, ATNG = 0, ATSP = 0, ATHS = 0, ATHT = 0;
  int16_t ATGN = 0;
  float ATUH = 0.0f;
  uint32_t ATF1 = 0, ATF2 = 0;
  int16_t ATAT = 0, ATCA = 0, ATGS = 0, ATKZ = 0, ATBT = 0;
};

struct Condition {
  int32_t type = 0;
  int32_t params[10] = {};
};

struct Effect {
  int32_t type = 0;
  int32_t number = 0;
  int32_t params[12] = {};
};

struct Frame {
  int16_t AFGP_kind = 0, AFGP_number = 0;
  int32_t AFOF_x = 0, AFOF_y = 0;
  uint16_t AFDL = 0;
  uint8_t AFFL = 0, AFFE = 0;
  int16_t AFJP = 0, AFJC = 0, AFCT = 0, AFLP = 0;
  uint8_t AFRG_red = 255, AFRG_green = 255, AFRG_blue = 255;
  uint8_t AFAL_blend = 0, AFAL_alpha = 0;
  uint8_t AFHK = 0;
  float AFAX = 0.0f, AFAY = 0.0f, AFAZ = 0.0f;
  uint8_t AFRT = 0;
  int16_t AFPR = 0;
  float AFZM_x = 1.0f, AFZM_y = 1.0f;
  std::optional<Status> status;
  std::optional<Attack> attack;
  // Slot-count tags (FSNI, FSNE, FSNH, FSNA) of the pooled form. The writer raises a
  // count to one past the highest slot used; a kind with no slot tags loads as 0.
  unsigned conditionSlotCount = 0, effectSlotCount = 0, HRNM_slotCount = 0, HRAT_slotCount = 0;
  std::map<unsigned, Condition> conditions;
  std::map<unsigned, Effect> effects;
  std::map<unsigned, Box> hrnm;
  std::map<unsigned, Box> hrat;
};

struct Pattern {
  int number = 0;
  std::string title;  // at most 32 bytes are kept
  int32_t PSTS = 0, PLVL = 0;
  uint32_t PFLG = 0;
  std::vector<Frame> frames;
  // Filled by what a load gives (not written): the storage form and status count.
  int storageForm = 1;
  unsigned statusCount = 0;
};

struct File {
  std::vector<Pattern> patterns;  // dumped in this order
};

enum class Form { Pooled, Unpooled };

struct WriteOptions {
  bool shortTags = false;     // AFD1.., AFY7.., AFFL 3-5, AFTN, AFAN, ASS1/2, ASVX, ASCL,
                              // ASSE, ATS1.., ATVV; fields at their defaults left out
  bool shareRepeats = false;  // ASSM / HRNS / HRAS for a record equal to an earlier one
  bool ignoredTags = false;   // ASV1, ASF2, ASF3, ASDF, ASKV and unknown bare tags
  bool titleAsPtt2 = false;   // PTT2 instead of PTIT
  bool statusCountZero = false;  // PDS2 status count 0 (one per frame) when that fits
};

// The bytes of a data file holding `file` in `form`.
std::vector<uint8_t> WriteKvt6File(const File& file, Form form, const WriteOptions& options = {});

// What loading the file written from `file` in `form` into an empty table gives, in
// pattern number order: slot counts, status records and storage form as each form
// leaves them (patterns without frames: kept only in the unpooled form).
File ExpectedAfterLoad(const File& file, Form form, const WriteOptions& options = {});

// Canonical text of every field, one record per line. `withForm` false leaves out
// what differs between the forms (storage form, status count, slot counts, and an
// all-zero status of a frame that has no status of its own).
std::string Dump(const File& file, bool withForm = true);

// A small character touching every field and record kind, within the limits of both
// forms (slots below 6 conditions, 8 effects, 30 HRNM and 8 HRAT boxes).
File SampleCharacter();
// A large character: `patterns` patterns of `framesPerPattern` frames each.
File LargeCharacter(int patterns, int framesPerPattern);

// --- hand-made tag streams --------------------------------------------------------------

class Bytes {
 public:
  // Signature area, _STR and its word.
  Bytes& Header();
  Bytes& Tag(const char (&tag)[5]);
  Bytes& Word(uint32_t v);
  Bytes& Int(int32_t v) { return Word(static_cast<uint32_t>(v)); }
  Bytes& Float(float v);
  Bytes& Raw(const void* data, size_t n);
  Bytes& Raw(const std::vector<uint8_t>& b) { return Raw(b.data(), b.size()); }
  // The pooled count block: PDS2 32 and eight words.
  Bytes& Pds2(uint32_t frames, uint32_t boxes, uint32_t effects, uint32_t conditions,
              uint32_t attacks, uint32_t statuses);
  const std::vector<uint8_t>& bytes() const { return b_; }
  size_t size() const { return b_.size(); }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace testsupport::kvt6
