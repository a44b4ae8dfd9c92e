#pragma once
// Character data files ("Kelvot6DataFile"): the pattern table of a character and
// the records of its frames. Fields named after a file tag hold that tag's value.
#include <cstddef>
#include <cstdint>

#include "Dxtools/AppUtil.h"

// Number of pattern slots of every table (pattern numbers 0-999).
constexpr unsigned kKvt6PatternSlots = 1000;

// Slot table sizes of every frame in the unpooled form.
constexpr unsigned kUnpooledConditionSlots = 6;
constexpr unsigned kUnpooledEffectSlots = 8;
constexpr unsigned kUnpooledHrnmSlots = 30;
constexpr unsigned kUnpooledHratSlots = 8;

// Storage forms of a pattern.
constexpr int kKvt6Unpooled = 0;  // PDST: every record on its own
constexpr int kKvt6Pooled = 1;    // PDS2: records in per-pattern pools, shared by frames

struct FrameBox {
  int16_t x1, y1, x2, y2;
};

// Motion record of a status: high nibble of `mode` for the first axis, low nibble
// for the second; values[0..1] from ASVC, values[2..3] from ASVA.
struct FrameStatusVector {
  uint8_t mode;
  int16_t values[4];
};

// Oscillation record of a status, in the order of the AST0 payload.
struct FrameStatusT0 {
  uint8_t byteValue;
  int16_t values[4];
  float floats[2];
};

struct FrameStatus {
  FrameStatusVector* ASV0;  // null when absent
  int16_t ASMX;
  FrameStatusT0* AST0;  // null when absent
  uint8_t ASSS;
  uint8_t ASYS;
  uint8_t ASCN;
  uint8_t ASCS;
  uint8_t ASAA;
  uint8_t ASMV;
  uint8_t ASCT;
  uint32_t ASF0;
  uint32_t ASF1;
};

struct FrameAttack {
  int32_t ATGD;
  int16_t ATHV[8];
  int16_t ATGV[8];
  int16_t ATHE[2];
  int16_t ATGE[2];
  int16_t ATSN;
  int16_t ATSU;
  uint8_t ATKK;
  uint8_t ATNG;
  uint8_t ATSP;
  uint8_t ATHS;
  uint8_t ATHT;
  int16_t ATGN;
  float ATUH;
  uint32_t ATF1;
  uint32_t ATF2;
  int16_t ATAT;
  int16_t ATCA;
  int16_t ATGS;
  int16_t ATKZ;
  int16_t ATBT;
};

struct FrameCondition {
  int32_t IFTP;
  int32_t IFPR[10];
};

struct FrameEffectCommand {
  int32_t EFTP;
  int32_t EFNO;
  int32_t EFPR[12];
};

struct Kvt6Frame {
  int16_t AFGP_kind;    // 0 sprite-cut image, 1 parts-animation set
  int16_t AFGP_number;  // image or parts set number
  int32_t AFOF_x;
  int32_t AFOF_y;
  uint16_t AFDL;  // duration in frames
  uint8_t AFFL;   // end mode
  uint8_t AFFE;   // frame flags
  int16_t AFJP;   // jump target
  int16_t AFJC;
  int16_t AFCT;  // loop count
  int16_t AFLP;  // loop target
  uint8_t AFRG_red;
  uint8_t AFRG_green;
  uint8_t AFRG_blue;
  uint8_t AFAL_blend;
  uint8_t AFAL_alpha;
  uint8_t AFHK;
  float AFAX;  // rotation angles in turns
  float AFAY;
  float AFAZ;
  uint8_t AFRT;  // rotation order
  int16_t AFPR;
  float AFZM_x;
  float AFZM_y;
  FrameStatus* status;  // null when the frame has none
  FrameAttack* attack;  // null when the frame has none
  uint8_t conditionSlotCount;
  uint8_t effectSlotCount;
  uint8_t HRNM_slotCount;
  uint8_t HRAT_slotCount;
  FrameCondition** conditionSlots;  // null entries are empty slots
  FrameEffectCommand** effectSlots;
  FrameBox** HRNM_slots;
  FrameBox** HRAT_slots;  // attack boxes
};

struct Kvt6Pattern {
  char PTIT[32];  // title (not necessarily NUL-terminated)
  int32_t PSTS;
  int32_t PLVL;
  uint32_t PFLG;  // bit 0: left out of the page-usage map
  int32_t storageForm;  // kKvt6Pooled or kKvt6Unpooled
  DynArray frames;      // Kvt6Frame by value, heap family
  uint16_t statusCount;  // records in statusPool
  FrameStatus* statusPool;  // pooled form only; null otherwise
  FrameBox* boxPool;
  FrameCondition* conditionPool;
  FrameEffectCommand* effectPool;
  FrameAttack* attackPool;
  // Records in the other pools (what the reader checks references against).
  unsigned boxCount;
  unsigned conditionCount;
  unsigned effectCount;
  unsigned attackCount;

  unsigned frameCount() const { return frames.count; }
  Kvt6Frame* frame(unsigned i) const { return frames.As<Kvt6Frame>() + i; }
};

struct Kvt6Data {
  int mode;           // 0 after InitKvt6Data, 1 once a file has been loaded into it
  DynArray patterns;  // kKvt6PatternSlots Kvt6Pattern pointers, null where none
};

// Why a load stopped. `text` is empty after a successful load.
struct Kvt6ReadError {
  size_t offset;   // byte offset in the file where the fault was found
  char text[256];  // NUL-terminated
};

// Makes an empty table (mode 0, 1000 empty slots) in an existing record; 0 when the
// slots cannot be allocated.
int InitKvt6Data(Kvt6Data* data);
// A new empty table from the counted heap, or null.
Kvt6Data* NewKvt6Data();
// Frees every stored pattern, the slots and the record itself; null is ignored.
void FreeKvt6Data(Kvt6Data* data);

// Reads one data file into the table: 1 when its end tag was reached, 0 otherwise
// (null table, unreadable file, wrong signature, missing _STR, a damaged or cut
// file). Patterns completed before a failure stay stored; a number that already has
// frames keeps them. `error` (optional) receives the reason of a failure.
int LoadKvt6DataFile(const char* path, Kvt6Data* data, Kvt6ReadError* error = nullptr);
// The same over a file image already in memory.
int LoadKvt6DataBuffer(const void* bytes, size_t size, Kvt6Data* data,
                       Kvt6ReadError* error = nullptr);
// Reads several data files into one table, the last listed first, so that of the
// files defining a pattern with frames the last listed one wins. Null or empty
// paths add nothing. Returns the number of files read to their end; 0 means none
// was (every one failed, or the list was empty). `error` receives the first failure.
int LoadKvt6DataFiles(const char* const* paths, int count, Kvt6Data* data,
                      Kvt6ReadError* error = nullptr);

// The stored pattern of that number, or null (number out of range or empty slot).
Kvt6Pattern* GetKvt6Pattern(const Kvt6Data* data, int pattern);
// Frame `frame` of pattern `pattern`, or null when the pattern or frame does not exist.
Kvt6Frame* GetKvt6Frame(const Kvt6Data* data, int pattern, int frame);

// 1 when the box spans an area (x1 != x2 and y1 != y2); 0 otherwise and for null.
int IsBoxSet(const FrameBox* box);
// A zero-filled attack record from the counted heap (free it with HeapFreeCounted).
FrameAttack* NewFrameAttack();
