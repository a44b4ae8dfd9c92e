/*
 * Copies the pointer-linked records of a pattern table into the writer's value types, so that the
 * result can be compared or dumped without touching the table again. FromKvt6Data walks the
 * pattern numbers, and the FromRecord overloads descend from pattern to frame to status, attack,
 * boxes and slots. Parts that are null in a record are left at their default in the copy.
 */
#pragma once
// A loaded pattern table as a description (kvt6_writer.h), for comparing and dumping.
// Header-only: it needs the game's records, which test_support itself does not see.
#include <string>

#include "Dxtools/Kvt6Data.h"
#include "formats/kvt6_writer.h"

namespace testsupport::kvt6 {

inline Status FromRecord(const FrameStatus& s) {
  Status out;
  // Assigned only when the record exists, so a missing vector is not turned into one filled with
  // zeros.
  if (s.ASV0) {
    Vector v;
    v.mode = s.ASV0->mode;
    for (int i = 0; i < 4; ++i) v.values[i] = s.ASV0->values[i];
    out.vector = v;
  }
  out.ASMX = s.ASMX;
  if (s.AST0) {
    T0 t;
    t.byteValue = s.AST0->byteValue;
    for (int i = 0; i < 4; ++i) t.values[i] = s.AST0->values[i];
    t.floats[0] = s.AST0->floats[0];
    t.floats[1] = s.AST0->floats[1];
    out.t0 = t;
  }
  out.ASSS = s.ASSS;
  out.ASYS = s.ASYS;
  out.ASCN = s.ASCN;
  out.ASCS = s.ASCS;
  out.ASAA = s.ASAA;
  out.ASMV = s.ASMV;
  out.ASCT = s.ASCT;
  out.ASF0 = s.ASF0;
  out.ASF1 = s.ASF1;
  return out;
}

inline Attack FromRecord(const FrameAttack& a) {
  Attack out;
  out.ATGD = a.ATGD;
  for (int i = 0; i < 8; ++i) {
    out.ATHV[i] = a.ATHV[i];
    out.ATGV[i] = a.ATGV[i];
  }
  for (int i = 0; i < 2; ++i) {
    out.ATHE[i] = a.ATHE[i];
    out.ATGE[i] = a.ATGE[i];
  }
  out.ATSN = a.ATSN;
  out.ATSU = a.ATSU;
  out.ATKK = a.ATKK;
  out.ATNG = a.ATNG;
  out.ATSP = a.ATSP;
  out.ATHS = a.ATHS;
  out.ATHT = a.ATHT;
  out.ATGN = a.ATGN;
  out.ATUH = a.ATUH;
  out.ATF1 = a.ATF1;
  out.ATF2 = a.ATF2;
  out.ATAT = a.ATAT;
  out.ATCA = a.ATCA;
  out.ATGS = a.ATGS;
  out.ATKZ = a.ATKZ;
  out.ATBT = a.ATBT;
  return out;
}

inline Box FromRecord(const FrameBox& b) { return Box{b.x1, b.y1, b.x2, b.y2}; }

inline Frame FromRecord(const Kvt6Frame& f) {
  Frame out;
  out.AFGP_kind = f.AFGP_kind;
  out.AFGP_number = f.AFGP_number;
  out.AFOF_x = f.AFOF_x;
  out.AFOF_y = f.AFOF_y;
  out.AFDL = f.AFDL;
  out.AFFL = f.AFFL;
  out.AFFE = f.AFFE;
  out.AFJP = f.AFJP;
  out.AFJC = f.AFJC;
  out.AFCT = f.AFCT;
  out.AFLP = f.AFLP;
  out.AFRG_red = f.AFRG_red;
  out.AFRG_green = f.AFRG_green;
  out.AFRG_blue = f.AFRG_blue;
  out.AFAL_blend = f.AFAL_blend;
  out.AFAL_alpha = f.AFAL_alpha;
  out.AFHK = f.AFHK;
  out.AFAX = f.AFAX;
  out.AFAY = f.AFAY;
  out.AFAZ = f.AFAZ;
  out.AFRT = f.AFRT;
  out.AFPR = f.AFPR;
  out.AFZM_x = f.AFZM_x;
  out.AFZM_y = f.AFZM_y;
  if (f.status) out.status = FromRecord(*f.status);
  if (f.attack) out.attack = FromRecord(*f.attack);
  // The counts are copied as well because the loops below pass over empty slots: with three
  // condition slots and only slot 1 filled, the count is 3 and the single assignment goes to index
  // 1.
  out.conditionSlotCount = f.conditionSlotCount;
  out.effectSlotCount = f.effectSlotCount;
  out.HRNM_slotCount = f.HRNM_slotCount;
  out.HRAT_slotCount = f.HRAT_slotCount;
  // Testing the slot pointer in the loop condition covers a null array with a nonzero count: no
  // slot is read, yet the count above is kept.
  for (unsigned i = 0; f.conditionSlots && i < f.conditionSlotCount; ++i) {
    if (const FrameCondition* c = f.conditionSlots[i]) {
      Condition d;
      d.type = c->IFTP;
      for (int k = 0; k < 10; ++k) d.params[k] = c->IFPR[k];
      out.conditions[i] = d;
    }
  }
  for (unsigned i = 0; f.effectSlots && i < f.effectSlotCount; ++i) {
    if (const FrameEffectCommand* e = f.effectSlots[i]) {
      Effect d;
      d.type = e->EFTP;
      d.number = e->EFNO;
      for (int k = 0; k < 12; ++k) d.params[k] = e->EFPR[k];
      out.effects[i] = d;
    }
  }
  for (unsigned i = 0; f.HRNM_slots && i < f.HRNM_slotCount; ++i) {
    if (f.HRNM_slots[i]) out.hrnm[i] = FromRecord(*f.HRNM_slots[i]);
  }
  for (unsigned i = 0; f.HRAT_slots && i < f.HRAT_slotCount; ++i) {
    if (f.HRAT_slots[i]) out.hrat[i] = FromRecord(*f.HRAT_slots[i]);
  }
  return out;
}

inline Pattern FromRecord(int number, const Kvt6Pattern& p) {
  Pattern out;
  out.number = number;
  // The title may fill PTIT without a terminating zero, so the scan is bounded by the array size
  // and the length is passed on explicitly.
  size_t n = 0;
  while (n < sizeof p.PTIT && p.PTIT[n]) ++n;
  out.title.assign(p.PTIT, n);
  out.PSTS = p.PSTS;
  out.PLVL = p.PLVL;
  out.PFLG = p.PFLG;
  out.storageForm = p.storageForm;
  out.statusCount = p.statusCount;
  // Frames are appended in order, so an index into out.frames is also the frame's index in the
  // record.
  for (unsigned i = 0; i < p.frameCount(); ++i) out.frames.push_back(FromRecord(*p.frame(i)));
  return out;
}

// Every stored pattern, in number order.
inline File FromKvt6Data(const Kvt6Data& data) {
  File out;
  for (unsigned n = 0; n < data.patterns.count; ++n) {
    // Numbers without a pattern are skipped, so a position in out.patterns is not a pattern
    // number. Patterns 0 and 5 land at positions 0 and 1 and keep their numbers in the number
    // field.
    if (const Kvt6Pattern* p = GetKvt6Pattern(&data, static_cast<int>(n))) {
      out.patterns.push_back(FromRecord(static_cast<int>(n), *p));
    }
  }
  return out;
}

inline std::string DumpKvt6Data(const Kvt6Data& data, bool withForm = true) {
  return Dump(FromKvt6Data(data), withForm);
}

}  // namespace testsupport::kvt6
