/*
 * Serialises one PAniPlan in two layouts. The tagged path appends through PAniTagWriter, whose
 * calls return the writer, so call order is byte order. The legacy path grows a byte vector and
 * goes back to poke each block's position into tables near the start of the file. Both take page
 * pixels from GraphicPixels, so a graphic without pixels gets the same pattern in either form.
 */
#include "formats/pani_writer.h"

#include <cstring>

#include "formats/tarnel_writer.h"

namespace testsupport {

// Pixel type 1 gives side x side x 4 bytes, and equal arguments give equal bytes.
std::vector<uint8_t> PAniPatternPixels(int side, int seed) {
  return TarnelPatternBlock(1, side, side, 7000 + seed);
}

PAniTagWriter& PAniTagWriter::Signature() {
  static const char kSig[] = "PAniDataFile";
  size_t at = out_.size();
  // The resize supplies the 19 zero bytes that follow the 13 counted by sizeof, terminator
  // included.
  out_.resize(at + 32, 0);
  std::memcpy(out_.data() + at, kSig, sizeof kSig);
  return *this;
}

// Copies exactly four characters and no terminator, so the tag must hold at least four.
PAniTagWriter& PAniTagWriter::Tag(const char* tag) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(tag[i]));
  return *this;
}

PAniTagWriter& PAniTagWriter::Word(uint32_t value) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

PAniTagWriter& PAniTagWriter::Float(float value) {
  uint32_t w;
  // Copies the bit pattern rather than converting the number: 1.0f goes out as 00 00 80 3F.
  std::memcpy(&w, &value, 4);
  return Word(w);
}

PAniTagWriter& PAniTagWriter::Byte(uint8_t value) {
  out_.push_back(value);
  return *this;
}

PAniTagWriter& PAniTagWriter::Name(const std::string& name) {
  size_t at = out_.size();
  out_.resize(at + 32, 0);
  // A name of 32 bytes or more fills the field and leaves no NUL.
  std::memcpy(out_.data() + at, name.data(), name.size() < 32 ? name.size() : 32);
  return *this;
}

PAniTagWriter& PAniTagWriter::Bytes(const std::vector<uint8_t>& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

namespace {

std::vector<uint8_t> GraphicPixels(const PAniGraphicPlan& g) {
  return g.pixels.empty() ? PAniPatternPixels(g.side, g.number) : g.pixels;
}

// Overwrites bytes that must already exist; padding after a short name is whatever zeros the
// buffer held.
void PutName(std::vector<uint8_t>& out, size_t at, const std::string& name, size_t room) {
  std::memcpy(out.data() + at, name.data(), name.size() < room ? name.size() : room);
}

}  // namespace

std::vector<uint8_t> WritePAniTagged(const PAniPlan& plan) {
  PAniTagWriter w;
  w.Signature().Tag("_STR");
  for (const PAniSetPlan& s : plan.sets) {
    w.Tag("P_ST").Int(s.number).Tag("PANM").Name(s.name);
    for (const PAniPlacementPlan& p : s.placements) {
      w.Tag("PRST").Int(p.slot);
      w.Tag("PRID").Int(p.part);
      w.Tag("PRPR").Int(p.priority);
      w.Tag("PRXY").Int(p.x).Int(p.y);
      w.Tag("PRPA").Int(p.pa);
      // Thousandths become a factor: zoomX 1500 is written as 1.5.
      w.Tag("PRZM").Float(static_cast<float>(p.zoomX) / 1000.0f).Float(static_cast<float>(p.zoomY) / 1000.0f);
      w.Tag("PRAN").Float(static_cast<float>(p.angle) / 10000.0f);
      w.Tag("PRCL").Word(p.colour);
      // The legacy record has three bytes for this value, so the top byte is dropped here too.
      w.Tag("PRSP").Word(p.second & 0xFFFFFFu);
      w.Tag("PRRV").Byte(p.reverse);
      w.Tag("PRAL").Byte(p.additive);
      w.Tag("PRFL").Byte(p.filter);
      w.Tag("PRED");
    }
    w.Tag("P_ED");
  }
  for (const PAniPartPlan& p : plan.parts) {
    w.Tag("PPST").Int(p.number).Tag("PPNM").Name(p.name);
    w.Tag("PPTP").Int(p.graphic).Tag("PPTX").Int(p.tx);
    w.Tag("PPUV").Int(p.uv[0]).Int(p.uv[1]).Int(p.uv[2]).Int(p.uv[3]);
    w.Tag("PPSS").Int(p.size[0]).Int(p.size[1]);
    w.Tag("PPCC").Int(p.pivot[0]).Int(p.pivot[1]);
    w.Tag("PPJP").Int(p.joint[0]).Int(p.joint[1]);
    w.Tag("PPED");
  }
  for (const PAniGraphicPlan& g : plan.graphics) {
    w.Tag("PGST").Int(g.number).Tag("PGNM").Name(g.name);
    w.Tag("PGTP").Int(g.type < 0 ? g.side : g.type);
    w.Tag("PGTX").Int(g.side).Int(g.side).Int(32).Bytes(GraphicPixels(g));
    w.Tag("PGED");
  }
  w.Tag("_END");
  return w.bytes();
}

// Set and part numbers index header tables of 1000 entries each, and slots must be 0-39. Set
// number 1000 would put its offset at 40 + 4000 = 4040, which is the first part entry.
std::vector<uint8_t> WritePAniLegacy(const PAniPlan& plan) {
  constexpr size_t kHeader = 40044;
  constexpr size_t kSetBlock = 32 + 40 * 104;
  constexpr size_t kPartRecord = 0x54;
  // Room for 50 pages: offsets from 28, 64-byte names from 228, and sides from 3428 up to 3628.
  constexpr size_t kPageHeader = 3628;
  std::vector<uint8_t> out(kHeader, 0);
  PokeLe32(out, 0, 2);
  PokeLe32(out, 4, 0x1234567);
  for (const PAniSetPlan& s : plan.sets) {
    size_t at = out.size();
    PokeLe32(out, kPAniLegacySetOffsets + 4 * static_cast<size_t>(s.number), static_cast<uint32_t>(at));
    PutName(out, kPAniLegacySetNames + 32 * static_cast<size_t>(s.number), s.name, 32);
    out.resize(at + kSetBlock, 0);
    // Marks all 40 slots as unused first; the zeros from the resize would name part 0.
    for (int k = 0; k < 40; ++k) PokeLe32(out, at + 32 + 104 * static_cast<size_t>(k), 0xFFFFFFFFu);
    for (const PAniPlacementPlan& p : s.placements) {
      size_t r = at + 32 + 104 * static_cast<size_t>(p.slot);
      PokeLe32(out, r, static_cast<uint32_t>(p.part));
      // Positions are stored shifted by (320, 448): x = -20 goes out as 300.
      PokeLe32(out, r + 4, static_cast<uint32_t>(p.x + 320));
      PokeLe32(out, r + 8, static_cast<uint32_t>(p.y + 448));
      PokeLe32(out, r + 0x0C, static_cast<uint32_t>(p.pa));
      out[r + 0x10] = p.reverse;
      out[r + 0x11] = p.additive;
      out[r + 0x12] = p.filter;
      PokeLe32(out, r + 0x14, static_cast<uint32_t>(p.zoomX));
      PokeLe32(out, r + 0x18, static_cast<uint32_t>(p.zoomY));
      PokeLe32(out, r + 0x1C, static_cast<uint32_t>(p.angle));
      // High byte first, the reverse of Word in the tagged form: 0x11223344 is stored as 11 22 33
      // 44 here and 44 33 22 11 there.
      for (int i = 0; i < 4; ++i) out[r + 0x20 + i] = static_cast<uint8_t>(p.colour >> (24 - 8 * i));
      for (int i = 0; i < 3; ++i) out[r + 0x24 + i] = static_cast<uint8_t>(p.second >> (16 - 8 * i));
      out[r + 0x27] = static_cast<uint8_t>(p.priority);
    }
  }
  for (const PAniPartPlan& p : plan.parts) {
    size_t at = out.size();
    PokeLe32(out, kPAniLegacyPartOffsets + 4 * static_cast<size_t>(p.number), static_cast<uint32_t>(at));
    out.resize(at + kPartRecord, 0);
    PokeLe32(out, at, static_cast<uint32_t>(p.graphic));
    PokeLe32(out, at + 4, static_cast<uint32_t>(p.tx));
    for (int i = 0; i < 4; ++i) PokeLe32(out, at + 8 + 4 * i, static_cast<uint32_t>(p.uv[i]));
    for (int i = 0; i < 2; ++i) PokeLe32(out, at + 0x18 + 4 * i, static_cast<uint32_t>(p.size[i]));
    for (int i = 0; i < 2; ++i) PokeLe32(out, at + 0x20 + 4 * i, static_cast<uint32_t>(p.pivot[i]));
    PutName(out, at + 0x34, p.name, 32);
  }
  size_t block = out.size();
  PokeLe32(out, kPAniLegacyPageBlock, static_cast<uint32_t>(block));
  out.resize(block + kPageHeader, 0);
  for (const PAniGraphicPlan& g : plan.graphics) {
    size_t at = out.size();
    // Page offsets count from the page block, while set and part offsets count from the start of
    // the file.
    PokeLe32(out, block + 28 + 4 * static_cast<size_t>(g.number), static_cast<uint32_t>(at - block));
    PutName(out, block + 228 + 64 * static_cast<size_t>(g.number), g.name, 64);
    PokeLe32(out, block + 3428 + 4 * static_cast<size_t>(g.number), static_cast<uint32_t>(g.side));
    std::vector<uint8_t> px = GraphicPixels(g);
    out.insert(out.end(), px.begin(), px.end());
  }
  return out;
}

}  // namespace testsupport
