// Parts-animation files in both forms: equal content gives equal data, the legacy
// conversion's arithmetic, tag handling, and the checks that refuse a broken file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Dxtools/PAniFiles.h"
#include "support/cpu_texture_graphics.h"
#include "formats/pani_writer.h"
#include "formats/tarnel_writer.h"
#include "support/test_env.h"

using namespace testsupport;

namespace {

// Gives unique_ptr the module's own release function, so a test that leaves early through a failed
// ASSERT still returns the data and its textures.
struct DataDeleter {
  void operator()(PAniData* d) const { FreePAniData(d); }
};
using DataPtr = std::unique_ptr<PAniData, DataDeleter>;

// The caller owns the result, and a refused file comes back as a null DataPtr, which is why tests
// check the pointer itself before using it. With keepPixels 0 the graphics are read but get no
// texture, so such a read needs no graphics set up.
DataPtr Read(const std::vector<uint8_t>& bytes, int keepPixels = 1) {
  return DataPtr(ReadPAniData(bytes.data(), bytes.size(), keepPixels));
}

// The length is capped at 32 because a name that fills its field has no terminating zero, and a
// plain string constructor would read on into the fields behind it.
std::string Name(const char* field) { return std::string(field, strnlen(field, 32)); }

// Everything a user of the data can see, as text. Sets that are empty and unnamed
// are left out: they draw and look up like sets that are not there.
std::string Dump(const PAniData* d) {
  std::ostringstream o;
  o << "sets " << d->sets.count << "\n";
  for (unsigned i = 0; i < d->sets.count; ++i) {
    const PAniPartSet* s = GetPAniPartSet(d, static_cast<int>(i));
    if (!s) continue;
    // A set counts as present when it has a name or at least one placement. The legacy form
    // creates all 1000 sets, so printing the blank ones would make two equal files differ in the
    // text.
    bool any = s->name[0] != 0;
    for (const PAniPlacement* p : s->placements) any |= p != nullptr;
    if (!any) continue;
    o << "set " << i << " '" << Name(s->name) << "'\n";
    // The slot number is printed with each placement, so one that lands in the wrong slot changes
    // the text even when its values are right.
    for (int k = 0; k < kPAniPlacementSlots; ++k) {
      const PAniPlacement* p = s->placements[k];
      if (!p) continue;
      o << "  " << k << ": id " << p->PRID << " pr " << p->PRPR << " xy " << p->PRXY[0] << "," << p->PRXY[1] << " pa "
        << p->PRPA << " zm " << p->PRZM[0] << "," << p->PRZM[1] << " an " << p->PRAN << std::hex << " cl " << p->PRCL
        << " sp " << p->PRSP << std::dec << " rv " << int(p->PRRV) << " al " << int(p->PRAL) << " fl "
        << int(p->PRFL) << "\n";
    }
  }
  for (int i = 0; i < kPAniPartCount; ++i) {
    const PAniPart* p = d->parts[i];
    if (!p) continue;
    o << "part " << i << " '" << Name(p->name) << "' tp " << p->PPTP << " tx " << p->PPTX << " uv " << p->PPUV[0]
      << "," << p->PPUV[1] << "," << p->PPUV[2] << "," << p->PPUV[3] << " ss " << p->PPSS[0] << "," << p->PPSS[1]
      << " cc " << p->PPCC[0] << "," << p->PPCC[1] << " jp " << p->PPJP[0] << "," << p->PPJP[1] << "\n";
  }
  o << "graphics " << d->graphics.count << "\n";
  for (unsigned i = 0; i < d->graphics.count; ++i) {
    const PAniGraphic* g = GetPAniGraphic(d, static_cast<int>(i));
    if (!g) continue;
    o << "graphic " << i << " '" << Name(g->name) << "' tp " << g->PGTP;
    if (TextureWrapper* w = HandleWrapper(g->texture)) {
      o << " texture " << w->usedWidth << "x" << w->usedHeight << " of " << w->desc.width << "x" << w->desc.height
        << " format " << static_cast<uint32_t>(w->desc.format) << " pool " << static_cast<uint32_t>(w->desc.pool);
      std::vector<uint8_t> px = TextureBytes(g->texture);
      // The pixels are folded into one number, xor before multiply, so that the dump stays short
      // while a changed or moved byte still shows up as a different hash.
      uint64_t h = 1469598103934665603ull;
      for (uint8_t b : px) h = (h ^ b) * 1099511628211ull;
      o << " pixels " << std::hex << h << std::dec;
    }
    o << "\n";
  }
  return o.str();
}

// The shared content of most tests here. It uses both ends of the ranges on purpose: sets 0 and
// 999, slots 0 and 39, part 999, and graphics 0 and 3 with a gap between them. Several tests rely
// on these exact numbers, so a change here has to be carried into their expectations.
PAniPlan SamplePlan() {
  PAniPlan plan;
  PAniSetPlan walk;
  walk.number = 3;
  walk.name = "walk";
  PAniPlacementPlan a;
  a.slot = 0;
  a.part = 12;
  a.priority = 3;
  a.x = -15;
  a.y = 40;
  a.pa = 7;
  // Zoom and angle are given in the legacy file's whole units: 1500 stands for a factor of 1.5 and
  // 2500 for an angle of 0.25.
  a.zoomX = 1500;
  a.zoomY = 750;
  a.angle = 2500;
  a.colour = 0x80FF2010u;
  a.second = 0x00102030u;
  a.reverse = 3;
  a.additive = 1;
  a.filter = 1;
  PAniPlacementPlan b;
  b.slot = 39;
  b.part = 999;
  // 200 does not fit a signed byte, so a conversion that passed through one would turn it negative
  // and the dumps would differ. The fields not set here keep the plan's defaults, which both
  // writers have to express alike.
  b.priority = 200;
  walk.placements = {a, b};
  PAniSetPlan idle;
  idle.number = 999;
  idle.name = "idle";
  idle.placements = {b};
  // A set with a name and no placements has to survive loading in both forms; Dump prints it
  // because of the name alone.
  PAniSetPlan named;
  named.number = 0;
  named.name = "only a name";
  plan.sets = {walk, idle, named};
  PAniPartPlan arm;
  arm.number = 12;
  arm.name = "arm";
  arm.graphic = 3;
  arm.tx = 5;
  arm.uv[0] = 16, arm.uv[1] = 8, arm.uv[2] = 32, arm.uv[3] = 24;
  arm.size[0] = 32, arm.size[1] = 24;
  arm.pivot[0] = 4, arm.pivot[1] = -6;
  // The leg starts as a copy of the arm, so it shares the texture rectangle, size and pivot and
  // differs only in number, name and graphic.
  PAniPartPlan leg = arm;
  leg.number = 999;
  leg.name = "leg";
  leg.graphic = 0;
  plan.parts = {arm, leg};
  PAniGraphicPlan g0;
  g0.number = 0;
  g0.name = "body";
  // The two sides must stay different: one test makes texture creation fail for width 64 alone and
  // expects the 16-wide graphic to load. Side 16 is also expected back as the PGTP of graphic 3.
  g0.side = 64;
  PAniGraphicPlan g3;
  g3.number = 3;
  g3.name = "arms";
  g3.side = 16;
  plan.graphics = {g0, g3};
  return plan;
}

}  // namespace

TEST(PAniFiles, BothFormsOfOneContentLoadAlike) {
  // Declared before the data, so it is destroyed after it and the textures are freed while the
  // graphics setup still exists.
  CpuTextureGraphics g;
  PAniPlan plan = SamplePlan();
  DataPtr tagged = Read(WritePAniTagged(plan));
  DataPtr legacy = Read(WritePAniLegacy(plan));
  ASSERT_TRUE(tagged);
  ASSERT_TRUE(legacy);
  std::string dump = Dump(tagged.get());
  EXPECT_EQ(dump, Dump(legacy.get()));
  // Two dumps that are both nearly empty would also be equal, so these two searches confirm that
  // the sample content really arrived.
  EXPECT_NE(dump.find("set 3 'walk'"), std::string::npos) << dump;
  EXPECT_NE(dump.find("graphic 3 'arms' tp 16 texture 16x16"), std::string::npos) << dump;
  // The list is as long as the highest graphic number plus one: graphics 0 and 3 give 4 entries,
  // and the unused numbers 1 and 2 are null.
  EXPECT_EQ(legacy->graphics.count, 4u);
  EXPECT_EQ(GetPAniGraphic(legacy.get(), 1), nullptr);
  EXPECT_EQ(GetPAniGraphic(legacy.get(), 2), nullptr);

  // The graphics' pixels are the file's.
  const PAniGraphic* body = GetPAniGraphic(tagged.get(), 0);
  ASSERT_TRUE(HandleWrapper(body->texture));
  EXPECT_EQ(HandleWrapper(body->texture)->desc.pool, gfx::Pool::Managed);
  std::vector<uint8_t> px = TextureBytes(body->texture);
  EXPECT_EQ(px, PAniPatternPixels(64, 0));
}

// Follows single values from the plan through the legacy file's stored form and back. The raw
// bytes are checked first, so the test can't pass merely because writer and reader both leave a
// value unconverted.
TEST(PAniFiles, LegacyValuesAreConverted) {
  PAniPlan plan;
  PAniSetPlan s;
  s.number = 1;
  PAniPlacementPlan p;
  p.slot = 4;
  p.part = 2;
  p.x = 0;  // stored as 320 and 448
  p.y = 0;
  p.zoomX = 1500;
  p.zoomY = 1000;
  p.angle = 2500;
  p.colour = 0x80FF0000u;  // stored as the bytes 80 FF 00 00
  p.second = 0x123456;
  p.priority = 255;
  s.placements = {p};
  plan.sets = {s};
  std::vector<uint8_t> file = WritePAniLegacy(plan);
  // Takes the offset of set 1 from the table of 4-byte little-endian entries, hence the +4. Only
  // the three low bytes are read, which is enough for offsets below 16 MiB.
  size_t record = file[kPAniLegacySetOffsets + 4] | (file[kPAniLegacySetOffsets + 5] << 8) |
                  (file[kPAniLegacySetOffsets + 6] << 16);
  // Steps over the 32 bytes at the start of the set and then over slots 0 to 3 at 104 bytes each,
  // which leads to the record of slot 4.
  record += 32 + 104 * 4;
  ASSERT_EQ(file[record + 4] | (file[record + 5] << 8), 320);
  // The colour is stored with its highest byte first, unlike the position above, which is
  // little-endian. Reading it like the other numbers would give 0x0000FF80 instead of 0x80FF0000.
  ASSERT_EQ(file[record + 0x20], 0x80);
  ASSERT_EQ(file[record + 0x21], 0xFF);
  DataPtr d = Read(file);
  ASSERT_TRUE(d);
  const PAniPlacement* q = GetPAniPlacement(d.get(), 1, 4);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->PRXY[0], 0);
  EXPECT_EQ(q->PRXY[1], 0);
  // The stored zoom is divided by 1000, so 1500 becomes 1.5, and the stored angle by 10000, so
  // 2500 becomes 0.25.
  EXPECT_FLOAT_EQ(q->PRZM[0], 1.5f);
  EXPECT_FLOAT_EQ(q->PRZM[1], 1.0f);
  EXPECT_FLOAT_EQ(q->PRAN, 0.25f);
  EXPECT_EQ(q->PRCL, 0x80FF0000u);
  EXPECT_EQ(q->PRSP, 0x123456u);
  EXPECT_EQ(q->PRPR, 255);
  // Every one of the 1000 sets exists; slots whose part is -1 stay empty.
  EXPECT_EQ(d->sets.count, 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_NE(GetPAniPartSet(d.get(), i), nullptr) << i;
  EXPECT_EQ(GetPAniPlacement(d.get(), 1, 3), nullptr);
  // The placement refers to part 2, which the file does not contain. That is no reason to refuse
  // the file; the lookup of the part simply gives null.
  EXPECT_EQ(GetPAniPart(d.get(), 2), nullptr);
}

// A name of 32 characters leaves no room for the terminating zero in its field and comes out
// empty, while 31 characters are the longest that survive. Sets, parts and graphics are checked
// separately.
TEST(PAniFiles, LegacyNamesOfThirtyTwoCharactersAreDropped) {
  PAniPlan plan;
  PAniSetPlan s;
  s.number = 2;
  s.name = std::string(32, 'n');
  PAniSetPlan t;
  t.number = 3;
  t.name = std::string(31, 'm');
  plan.sets = {s, t};
  PAniPartPlan p;
  p.number = 0;
  p.name = std::string(32, 'p');
  plan.parts = {p};
  PAniGraphicPlan gr;
  gr.number = 0;
  gr.side = 4;
  gr.name = std::string(40, 'g');
  plan.graphics = {gr};
  CpuTextureGraphics g;
  DataPtr d = Read(WritePAniLegacy(plan));
  ASSERT_TRUE(d);
  EXPECT_EQ(Name(GetPAniPartSet(d.get(), 2)->name), "");
  EXPECT_EQ(Name(GetPAniPartSet(d.get(), 3)->name), std::string(31, 'm'));
  EXPECT_EQ(Name(GetPAniPart(d.get(), 0)->name), "");
  EXPECT_EQ(Name(GetPAniGraphic(d.get(), 0)->name), "");
}

TEST(PAniFiles, LegacyPagesFollowTheDisplayDepth) {
  CpuTextureGraphics g;
  // The display format has to be set before the file is read, because the page format is chosen
  // while the textures are made.
  g.UseDesktopFormat(gfx::Format::R5G6B5);
  PAniPlan plan;
  PAniGraphicPlan gr;
  gr.number = 0;
  gr.side = 2;
  // Four pixels in the byte order blue, green, red, alpha. The third, 10 20 FF 80, keeps the upper
  // four bits of each channel and becomes 0x8F21; the second, 1 2 3 4, would become 0 that way, so
  // its channels are raised to 1.
  gr.pixels = {0, 0, 0, 0, 1, 2, 3, 4, 0x10, 0x20, 0xFF, 0x80, 255, 255, 255, 255};
  plan.graphics = {gr};
  DataPtr d = Read(WritePAniLegacy(plan));
  ASSERT_TRUE(d);
  TextureHandle t = GetPAniGraphic(d.get(), 0)->texture;
  ASSERT_TRUE(HandleWrapper(t));
  EXPECT_EQ(HandleWrapper(t)->desc.format, gfx::Format::A4R4G4B4);
  int row = 0;
  std::vector<uint8_t> px = TextureBytes(t, &row);
  // Rows are found through the row length that TextureBytes reports, since a texture row may be
  // longer than its visible pixels. Each pixel is two bytes, low byte first.
  auto at = [&](int x, int y) { return px[y * row + 2 * x] | (px[y * row + 2 * x + 1] << 8); };
  EXPECT_EQ(at(0, 0), 0x0000);
  EXPECT_EQ(at(1, 0), 0x1111) << "small channels stay visible";
  EXPECT_EQ(at(0, 1), 0x8F21);
  EXPECT_EQ(at(1, 1), 0xFFFF);
  // The tagged form's graphics stay 32-bit.
  DataPtr tagged = Read(WritePAniTagged(plan));
  EXPECT_EQ(HandleWrapper(GetPAniGraphic(tagged.get(), 0)->texture)->desc.format, gfx::Format::A8R8G8B8);
}

// Builds the files tag by tag to reach cases the plan writer does not produce: unknown tags at
// each level, a set number used twice and a slot filled twice.
TEST(PAniFiles, TagsAndReplacements) {
  CpuTextureGraphics g;
  PAniTagWriter w;
  w.Signature().Tag("_STR").Tag("ZZZZ");  // unknown chunk tags are skipped
  w.Tag("P_ST").Int(7).Tag("PANM").Name("first").Tag("P_ED");
  // Set 7 is opened a second time, and the name read last is the one that has to remain.
  w.Tag("P_ST").Int(7).Tag("PANM").Name("second").Tag("XXXX");
  // The first placement switches on all three one-byte values. The second one for the same slot
  // does not mention them, so a leftover 1 would show that the old record was reused instead of
  // replaced.
  w.Tag("PRST").Int(2).Tag("PRRV").Byte(1).Tag("PRAL").Byte(1).Tag("QQQQ").Tag("PRFL").Byte(1).Tag("PRID").Int(5);
  w.Tag("PRED");
  w.Tag("PRST").Int(2).Tag("PRID").Int(6).Tag("PRED");  // the slot's second placement replaces the first
  w.Tag("P_ED");
  w.Tag("PPST").Int(4).Tag("PPJP").Int(-3).Int(9).Tag("YYYY").Tag("PPED");
  // This graphic has no PGTX chunk, so it must exist with its PGTP value but without a texture.
  w.Tag("PGST").Int(5).Tag("PGNM").Name("five").Tag("PGTP").Int(77).Tag("WWWW").Tag("PGED");
  w.Tag("_END");
  DataPtr d = Read(w.bytes());
  ASSERT_TRUE(d);
  const PAniPartSet* s = GetPAniPartSet(d.get(), 7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Name(s->name), "second");
  const PAniPlacement* p = GetPAniPlacement(d.get(), 7, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PRID, 6);
  EXPECT_EQ(p->PRRV, 0) << "a new placement starts from the defaults";
  // Neither placement wrote a zoom or a colour, so 1.0 and opaque white are the values a placement
  // starts with.
  EXPECT_FLOAT_EQ(p->PRZM[0], 1.0f);
  EXPECT_EQ(p->PRCL, 0xFFFFFFFFu);
  EXPECT_EQ(GetPAniPart(d.get(), 4)->PPJP[0], -3);
  EXPECT_EQ(GetPAniPart(d.get(), 4)->PPJP[1], 9);
  // Number 5 is the only graphic, which makes the list 6 long with null entries from 0 to 4.
  EXPECT_EQ(d->graphics.count, 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetPAniGraphic(d.get(), i), nullptr) << i;
  EXPECT_EQ(GetPAniGraphic(d.get(), 5)->PGTP, 77);
  EXPECT_EQ(GetPAniGraphic(d.get(), 5)->texture, nullptr);

  // One-byte tags: the next tag starts right after the byte.
  PAniTagWriter v;
  v.Signature().Tag("_STR").Tag("P_ST").Int(0).Tag("PRST").Int(0);
  // If the reader took four bytes for one of these values it would swallow the tag behind it. The
  // 128 of PRPR, which follows the last one-byte value, arrives only if all three were stepped
  // over correctly.
  v.Tag("PRRV").Byte(2).Tag("PRAL").Byte(1).Tag("PRFL").Byte(1).Tag("PRPR").Int(128).Tag("PRED").Tag("P_ED").Tag("_END");
  DataPtr e = Read(v.bytes());
  ASSERT_TRUE(e);
  const PAniPlacement* q = GetPAniPlacement(e.get(), 0, 0);
  EXPECT_EQ(q->PRRV, 2);
  EXPECT_EQ(q->PRAL, 1);
  EXPECT_EQ(q->PRFL, 1);
  EXPECT_EQ(q->PRPR, 128);
}

// Uses the highest set number that is accepted. The next one, kPAniMaxSets itself, is among the
// refused files further down.
TEST(PAniFiles, HigherSetNumbersGrowTheList) {
  PAniTagWriter w;
  w.Signature().Tag("_STR").Tag("P_ST").Int(kPAniMaxSets - 1).Tag("P_ED").Tag("_END");
  DataPtr d = Read(w.bytes());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->sets.count, static_cast<unsigned>(kPAniMaxSets));
  EXPECT_NE(GetPAniPartSet(d.get(), kPAniMaxSets - 1), nullptr);
}

TEST(PAniFiles, LookupsOutsideTheTables) {
  // Read without keeping pixels, so no graphics setup is needed here.
  DataPtr d = Read(WritePAniTagged(SamplePlan()), 0);
  ASSERT_TRUE(d);
  EXPECT_NE(GetPAniPlacement(d.get(), 3, 0), nullptr);
  EXPECT_EQ(GetPAniPlacement(d.get(), -1, 0), nullptr);
  EXPECT_EQ(GetPAniPlacement(d.get(), 3, -1), nullptr);
  // Slots run from 0 to 39, so 40 is the first one outside, just as 1000 is for the sample's sets
  // and parts and 4 for its graphics.
  EXPECT_EQ(GetPAniPlacement(d.get(), 3, 40), nullptr);
  EXPECT_EQ(GetPAniPlacement(d.get(), 4, 0), nullptr) << "an empty set";
  EXPECT_EQ(GetPAniPlacement(d.get(), 1000, 0), nullptr) << "beyond the list";
  EXPECT_EQ(GetPAniPlacement(nullptr, 3, 0), nullptr);
  EXPECT_EQ(GetPAniPart(d.get(), 1000), nullptr);
  EXPECT_EQ(GetPAniGraphic(d.get(), 4), nullptr);
  // Without pixels the graphics have no texture and the chunks after them are read.
  EXPECT_EQ(GetPAniGraphic(d.get(), 0)->texture, nullptr);
  // Shows that the unread pixels were stepped over by the right number of bytes: a wrong count
  // would leave the reader in the middle of the data and graphic 3 would not be recognised.
  EXPECT_EQ(GetPAniGraphic(d.get(), 3)->PGTP, 16);
  FreePAniData(nullptr);
}

TEST(PAniFiles, GraphicsWhoseTextureCannotBeMadeStayWithout) {
  CpuTextureGraphics g;
  // Refuses textures 64 wide, which hits graphic 0 and leaves graphic 3 with its side of 16 alone.
  g.device.failWhen = [](int, int w, int, gfx::Format, gfx::Pool) { return w == 64; };
  DataPtr d = Read(WritePAniTagged(SamplePlan()));
  g.device.failWhen = nullptr;
  ASSERT_TRUE(d);
  EXPECT_EQ(GetPAniGraphic(d.get(), 0)->texture, nullptr);
  EXPECT_NE(GetPAniGraphic(d.get(), 3)->texture, nullptr);
  // One missing texture must not end the reading, so the parts have to be there as well.
  EXPECT_NE(GetPAniPart(d.get(), 999), nullptr);
}

TEST(PAniFiles, FreeingReleasesEverything) {
  CpuTextureGraphics g;
  // Counts are compared with their values before the test, so textures that are alive for other
  // reasons don't matter.
  int live = LiveTextureCount;
  int objects = gfx::LiveTextureObjects();
  {
    DataPtr a = Read(WritePAniTagged(SamplePlan()));
    DataPtr b = Read(WritePAniLegacy(SamplePlan()));
    ASSERT_TRUE(a && b);
    // Two files with two textured graphics each make four textures.
    EXPECT_EQ(LiveTextureCount, live + 4);
  }
  EXPECT_EQ(LiveTextureCount, live);
  EXPECT_EQ(gfx::LiveTextureObjects(), objects) << "no staging texture is left behind";
}

TEST(PAniFiles, FilesOnDisk) {
  CpuTextureGraphics g;
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir / "tagged.pan", WritePAniTagged(SamplePlan())));
  ASSERT_TRUE(WriteFile(dir / "legacy.pan", WritePAniLegacy(SamplePlan())));
  EXPECT_EQ(IsPAniFile((dir / "tagged.pan").c_str()), 1);
  // The answer 0 only means that the file is not in the tagged form. The same legacy file loads
  // without trouble below, so the result must not be used as a test of whether a file can be
  // loaded.
  EXPECT_EQ(IsPAniFile((dir / "legacy.pan").c_str()), 0);
  EXPECT_EQ(IsPAniFile((dir / "missing.pan").c_str()), 0);
  DataPtr a(LoadPAniFile((dir / "tagged.pan").c_str(), 1));
  DataPtr b(LoadPAniFile((dir / "legacy.pan").c_str(), 1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Dump(a.get()), Dump(b.get()));
  EXPECT_FALSE(DataPtr(LoadPAniFile((dir / "missing.pan").c_str(), 1)));
}

// Each case has one fault inside an otherwise well-formed file, so that a refusal can be traced to
// the check named in the case.
TEST(PAniFiles, BrokenTaggedFilesAreRefused) {
  // Puts the signature and _STR before the given chunks and _END after them; the case without _STR
  // has to write its bytes itself.
  auto file = [](const std::function<void(PAniTagWriter&)>& body) {
    PAniTagWriter w;
    w.Signature().Tag("_STR");
    body(w);
    w.Tag("_END");
    return w.bytes();
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The numbers sit right at the limits where possible: slot 40 follows the last slot 39, and part
  // 1000 follows part 999. The last case claims 4096 x 4096 pixels of 4 bytes, 64 MiB, with no
  // pixel bytes present, so the size has to be compared with what is left in the file.
  const Case cases[] = {
      {"no _STR", [] {
         PAniTagWriter w;
         w.Signature().Tag("P_ST").Int(0).Tag("P_ED").Tag("_END");
         return w.bytes();
       }()},
      {"negative set number", file([](auto& w) { w.Tag("P_ST").Int(-1).Tag("P_ED"); })},
      {"huge set number", file([](auto& w) { w.Tag("P_ST").Int(kPAniMaxSets).Tag("P_ED"); })},
      {"placement slot 40", file([](auto& w) { w.Tag("P_ST").Int(0).Tag("PRST").Int(40).Tag("PRED").Tag("P_ED"); })},
      {"negative placement slot",
       file([](auto& w) { w.Tag("P_ST").Int(0).Tag("PRST").Int(-1).Tag("PRED").Tag("P_ED"); })},
      {"part 1000", file([](auto& w) { w.Tag("PPST").Int(1000).Tag("PPED"); })},
      {"negative part", file([](auto& w) { w.Tag("PPST").Int(-5).Tag("PPED"); })},
      {"huge graphic number", file([](auto& w) { w.Tag("PGST").Int(kPAniMaxGraphics).Tag("PGED"); })},
      {"24-bit pixels", file([](auto& w) { w.Tag("PGST").Int(0).Tag("PGTX").Int(1).Int(1).Int(24).Byte(1).Byte(2).Byte(3).Tag("PGED"); })},
      {"negative width", file([](auto& w) { w.Tag("PGST").Int(0).Tag("PGTX").Int(-1).Int(1).Int(32).Tag("PGED"); })},
      {"rows beyond the file",
       file([](auto& w) { w.Tag("PGST").Int(0).Tag("PGTX").Int(4096).Int(4096).Int(32).Tag("PGED"); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Read(c.bytes));
    // The same checks must hold when pixels are stepped over instead of copied; otherwise a bad
    // size would move the reading position out of the file.
    EXPECT_FALSE(Read(c.bytes, 0));
  }
}

TEST(PAniFiles, FilesCutShortEndTheReading) {
  CpuTextureGraphics g;
  const std::vector<uint8_t> whole = WritePAniTagged(SamplePlan());
  // The whole file has to load first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(Read(whole));
  // Every cut, inside a chunk or between chunks, is refused rather than read on.
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    ASSERT_FALSE(Read(cut)) << "cut at " << n;
  }
}

TEST(PAniFiles, BrokenLegacyFilesAreRefused) {
  const std::vector<uint8_t> good = WritePAniLegacy(SamplePlan());
  // Confirms that the unspoiled bytes are accepted, so each refusal below comes from the one
  // change made to them.
  ASSERT_TRUE(Read(good, 0));
  auto le = [&](size_t at) {
    return static_cast<uint32_t>(good[at] | (good[at + 1] << 8) | (good[at + 2] << 16) | (good[at + 3] << 24));
  };
  // The page block's position is taken from the good file, and the cases below write at fixed
  // distances from it.
  const size_t block = le(kPAniLegacyPageBlock);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // An offset of size - 100 or size - 10 still starts inside the file, so checking the start alone
  // would miss it; the end of the record has to be checked too. Changing the side of graphic 3
  // from 16 to 17 raises its need from 1024 to 1156 bytes, just enough to run past the end.
  const Case cases[] = {
      {"version 3", [](auto& f) { PokeLe32(f, 0, 3); }},
      {"wrong magic", [](auto& f) { PokeLe32(f, 4, 0x7654321); }},
      {"header cut short", [](auto& f) { f.resize(40043); }},
      {"set block beyond the file", [&](auto& f) { PokeLe32(f, kPAniLegacySetOffsets + 4 * 3, f.size() - 100); }},
      {"negative set offset", [&](auto& f) { PokeLe32(f, kPAniLegacySetOffsets + 4 * 3, 0xFFFFFF00u); }},
      {"part record beyond the file", [&](auto& f) { PokeLe32(f, kPAniLegacyPartOffsets + 4 * 12, f.size() - 10); }},
      {"page block beyond the file", [&](auto& f) { PokeLe32(f, kPAniLegacyPageBlock, f.size() - 100); }},
      {"negative page size", [&](auto& f) { PokeLe32(f, block + 3428, 0xFFFFFFFFu); }},
      {"page pixels beyond the file", [&](auto& f) { PokeLe32(f, block + 3428 + 4 * 3, 17); }},
      {"page offset beyond the file", [&](auto& f) { PokeLe32(f, block + 28 + 12, f.size()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh copy, so faults don't add up from one case to the next.
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_FALSE(Read(bad, 0));
  }
}
