/*
 * Builds byte images of the container and of the two files it can hold, writing fields at fixed
 * offsets with the little-endian helpers. A pattern becomes a block of a header, fixed-size frame
 * records and four pools, and its frames refer to boxes, attacks, conditions and effects by pool
 * index. WriteKvt4Fixture puts the blocks behind a table of offsets, then adds the two embedded
 * files and the name table. Offsets are read from the buffer's size just before an append, so the
 * order of these steps fixes the layout.
 */
#include "formats/kelvot4_writer.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

// Grows the buffer with zeros when the field reaches past its end, so callers can fill fields in
// any order.
void PutLe16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Does not check the range: at + 1 must lie inside the buffer.
uint16_t GetLe16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t GetLe32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

namespace {

std::vector<uint8_t> Padded(const std::vector<uint8_t>& v, size_t size) {
  std::vector<uint8_t> out(v);
  out.resize(size, 0);
  return out;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& what) {
  to.insert(to.end(), what.begin(), what.end());
}

// Where a frame record keeps the pool index of a box slot.
size_t BoxIndexField(int slot) {
  // Slots 1-8 use bytes 150-165, 9-24 use 166-197 and 40-47 use 198-213. Slot 40 follows slot 24
  // directly, so slots 25-39 have no field and must not be passed.
  if (slot == 0) return 148;
  if (slot <= 8) return 150 + 2 * (slot - 1);
  if (slot <= 24) return 166 + 2 * (slot - 9);
  return 198 + 2 * (slot - 40);
}

std::vector<uint8_t> Block(const Kvt4FixPattern& p) {
  std::vector<uint8_t> frames, boxes, attacks, conditions, effects;
  // The pool counters run through the whole pattern, not per frame: if frame 0 has two boxes, the
  // first box of frame 1 gets index 2.
  uint16_t nb = 0, na = 0, nc = 0, ne = 0;
  for (const Kvt4FixFrame& f : p.frames) {
    std::vector<uint8_t> rec(216, 0);
    std::vector<uint8_t> anim = Padded(f.anim, 44), status = Padded(f.status, 56);
    std::memcpy(rec.data(), anim.data(), 44);
    std::memcpy(rec.data() + 44, status.data(), 56);
    // Index fields start as 0xFFFF, meaning no entry, since 0 is a valid pool index. Bytes 102-115
    // are skipped and stay zero.
    for (size_t at = 100; at < 214; at += 2) {
      if (at < 102 || at >= 116) PutLe16(rec, at, 0xFFFF);
    }
    for (const Kvt4FixBox& b : f.boxes) {
      PutLe16(rec, BoxIndexField(b.slot), nb++);
      std::vector<uint8_t> box(8);
      PutLe16(box, 0, static_cast<uint16_t>(b.x1));
      PutLe16(box, 2, static_cast<uint16_t>(b.y1));
      PutLe16(box, 4, static_cast<uint16_t>(b.x2));
      PutLe16(box, 6, static_cast<uint16_t>(b.y2));
      Append(boxes, box);
    }
    if (!f.attack.empty()) {
      PutLe16(rec, 100, na++);
      Append(attacks, Padded(f.attack, 88));
    }
    for (const auto& [slot, bytes] : f.conditions) {
      PutLe16(rec, 116 + 2 * slot, nc++);
      Append(conditions, Padded(bytes, 52));
    }
    for (const auto& [slot, bytes] : f.effects) {
      PutLe16(rec, 132 + 2 * slot, ne++);
      Append(effects, Padded(bytes, 52));
    }
    Append(frames, rec);
  }
  std::vector<uint8_t> head(68, 0);
  PutLe32(head, 0, static_cast<uint32_t>(p.frames.size()));
  PutLe32(head, 4, p.moveClass);
  PutLe32(head, 8, p.moveLevel);
  // Pool offsets count from the start of the block. One frame with one box puts the box pool at 68
  // + 216 = 284 and an attack pool at 292.
  uint32_t at = 68 + static_cast<uint32_t>(frames.size());
  const std::vector<uint8_t>* pools[4] = {&boxes, &attacks, &conditions, &effects};
  for (int i = 0; i < 4; ++i) {
    PutLe32(head, 12 + 4 * i, pools[i]->empty() ? 0xFFFFFFFFu : at);
    at += static_cast<uint32_t>(pools[i]->size());
  }
  std::vector<uint8_t> block = head;
  Append(block, frames);
  for (auto* pool : pools) Append(block, *pool);
  return block;
}

}  // namespace

std::vector<uint8_t> WriteKvt4Fixture(const Kvt4Fixture& fx) {
  std::vector<uint8_t> out(1092, 0);
  std::memcpy(out.data(), "Kelvot4", 8);
  PutLe32(out, 16, 1);
  // Pattern numbers without a block keep 0xFFFFFFFF. The table ends at 68 + 4 * 256 = 1092, where
  // the first block starts.
  for (int n = 0; n < 256; ++n) PutLe32(out, 68 + 4 * n, 0xFFFFFFFFu);
  for (const Kvt4FixPattern& p : fx.patterns) {
    PutLe32(out, 68 + 4 * p.number, static_cast<uint32_t>(out.size()));
    Append(out, Block(p));
  }
  uint32_t end = static_cast<uint32_t>(out.size());
  PutLe32(out, 20, end);
  PutLe32(out, 24, static_cast<uint32_t>(fx.parts.size()));
  PutLe32(out, 28, end + static_cast<uint32_t>(fx.parts.size()));
  PutLe32(out, 32, static_cast<uint32_t>(fx.cg.size()));
  // With dataOnly the header still gives the offsets and sizes of both files, but the name table
  // follows the last block directly.
  if (!fx.dataOnly) {
    Append(out, fx.parts);
    Append(out, fx.cg);
  }
  std::vector<uint8_t> names(16384, 0);
  for (const auto& [n, name] : fx.names) std::memcpy(names.data() + 64 * n, name.data(), name.size());
  Append(out, names);
  return out;
}

std::vector<uint8_t> MakeKvt4PartsFile(const std::vector<std::pair<int, std::string>>& sets) {
  std::vector<uint8_t> out(40044, 0);
  PutLe32(out, 0, 2);
  PutLe32(out, 4, 0x1234567);
  for (const auto& [n, name] : sets) {
    // The offset must be stored before the append: the first set lies at 40044, the second 40 *
    // 104 bytes later at 44204.
    PutLe32(out, 40 + 4 * n, static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> set(40 * 104, 0);
    for (int k = 0; k < 40; ++k) PutLe32(set, 104 * k + 32, 0xFFFFFFFFu);  // no part
    Append(out, set);
    std::memcpy(out.data() + 8040 + 32 * n, name.data(), std::min<size_t>(name.size(), 32));
  }
  PutLe32(out, 40040, static_cast<uint32_t>(out.size()));
  out.resize(out.size() + 11840, 0);  // the page block, no pages
  return out;
}

std::vector<uint8_t> MakeKvt4CgFile(const std::vector<std::pair<int, std::string>>& images) {
  std::vector<uint8_t> out(20272, 0);
  std::memcpy(out.data(), "Tarnel Kit3", 11);
  for (int n = 0; n < 3000; ++n) PutLe32(out, 8260 + 4 * n, 0xFFFFFFFFu);
  for (const auto& [n, name] : images) {
    // The first image head lies at 20272, right after the header, and the next one 72 bytes on.
    PutLe32(out, 8260 + 4 * n, static_cast<uint32_t>(out.size()));
    std::vector<uint8_t> head(72, 0);
    std::memcpy(head.data(), name.data(), std::min<size_t>(name.size(), 32));
    Append(out, head);  // pixel type 0, no pixel data, no cells
  }
  PutLe32(out, 20260, static_cast<uint32_t>(out.size()));  // an empty cell table
  return out;
}

}  // namespace testsupport
