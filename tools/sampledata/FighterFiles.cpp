// The files of every fighter: character data, sprite-cut pictures, palettes,
// projects of every style (also under "old", sharing the data), command files,
// computer-player files, sound lists and the select-screen previews.
#include <cstdio>

#include "FighterFiles.h"
#include "SampleNumbers.h"
#include "SampleParts.h"
#include "media/Sounds.h"
#include "formats/battle_tables_writer.h"
#include "formats/command_file_writer.h"
#include "formats/cpf_writer.h"
#include "formats/palette_writer.h"
#include "formats/project_writer.h"

namespace sampledata {
namespace k6 = testsupport::kvt6;
using namespace numbers;
using testsupport::CommandMovePlan;
using testsupport::IniSectionPlan;
using testsupport::MoveFlagNumber;

namespace {

// Turns the fighters built in memory into file bytes and hands each file to a sink under its path.
// WriteFighters first builds each body and writes the data and sprites its stems share. It then
// walks the stem list for the project, command, palette, computer-player, sound and preview files,
// finding the built body by its fighter index. The stem list must therefore keep the bodies first
// and in index order. One ok flag runs through it all: once a file is refused, no later sink call
// is made and the caller gets false.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The boss: body 4 in colours of its own.
constexpr int kBossPaletteShift = 17;

// The boss uses body 4's sprites, so its colours come from a rotated palette order. Its slot p
// holds palette (p + 17) modulo the count: with a count of 20, slot 0 would hold palette 17 and
// slot 3 palette 0. The modulo keeps the index in range, and each palette still appears once.
std::vector<uint8_t> PaletteFile(const FigureCast& cast, const StemInfo& s) {
  std::vector<std::vector<uint8_t>> pals;
  bool boss = s.stem == "vaskar";
  for (int p = 0; p < FigureCast::PaletteCount(); ++p) {
    pals.push_back(cast.Palette(s.fighter, boss ? (p + kBossPaletteShift) % FigureCast::PaletteCount() : p));
  }
  return testsupport::PaletteFileBytes(static_cast<uint32_t>(pals.size()), pals);
}

std::string CommandFile(const StemInfo& s, int style) {
  testsupport::CommandFilePlan plan;
  plan.preamble = {"// " + s.stem + " style " + std::to_string(style) + ": number command flags flags2 pattern cost partner use air"};
  // Appends one row to the plan. The number is given by the caller and is not a running count, so
  // a row can be left out without renumbering the rest.
  auto move = [&](int number, const std::string& command, uint32_t bits, int pattern, int cost = 0, int air = 0,
                  const std::string& comment = "") {
    CommandMovePlan m;
    m.number = number;
    m.command = command;
    m.flags1 = MoveFlagNumber(0, bits);
    m.pattern = pattern;
    m.meterCost = cost;
    m.airLimit = air;
    m.comment = comment;
    plan.moves.push_back(m);
  };
  move(0, "236236C", 0x1, kSuper, 10000, 0, "super");
  // Row 1 exists for style 1 alone. For other styles the numbers go from 0 to 2, so rising stays 2
  // and the projectile stays 4.
  if (style == 1) move(1, "214214C", 0x1, kSuper, 10000);
  move(2, "623A", 0x1, kRising, 0, 0, "rising");
  move(3, "623B", 0x1, kRising);
  move(4, "236A", 0x1, kProjectile, 0, 0, "projectile");
  move(5, "236B", 0x1, kProjectile);
  // Style 2 enters the A rush with 41236 in place of 214. The B rush in the next row is 214 in
  // every style.
  move(6, style == 2 ? "41236A" : "214A", 0x1, kRush, 0, 0, "rush");
  move(7, "214B", 0x1, kRush);
  move(8, "0606", 0x1 | 0x8, kDashForward, 0, 0, "dashes");
  move(9, "0404", 0x1 | 0x8, kDashBack);
  // Same input as row 8, told apart by its bits (0x2 in place of 0x1) and given an air limit of 1.
  move(10, "0606", 0x2, kDashAir, 0, 1);
  std::vector<IniSectionPlan> sections;
  sections.push_back({"ThrowParam", {{"Ground", std::to_string(kThrow) + ",0"}}, {}});
  // The boss comes here as fighter 4 and so gets that body's count, 0.
  int airJumps = FighterAirJumps(s.fighter);
  sections.push_back({"Status",
                      {{"CancelDash_Ground", std::to_string(kDashForward)},
                       {"CancelDash_Air", std::to_string(kDashAir)},
                       {"CancelSparkPat_Ground", std::to_string(kSparkGround)},
                       {"CancelSparkPat_Air", std::to_string(kSparkAir)},
                       {"CancelHighJumpPat", "0"},
                       {"AirJumpNum", std::to_string(airJumps)},
                       {"DestroyNum", "0"},
                       {"CharaGravity_AddY", "150"},
                       {"CharaGravity_MaxX", "1000"},
                       {"SPCritical", "0"},
                       {"TagHeart", "0"},
                       {"Guard", "1.0,1.0,1.0,1.0"},
                       {"Flags", "0"},
                       {"KoRareVoice", "0"}},
                      {}});
  sections.push_back({"ExComCheck", {{"Num", "0"}}, {}});
  plan.sections = sections;
  return testsupport::WriteCommandFileText(plan);
}

std::vector<uint8_t> CpfFile(const StemInfo& s) {
  using testsupport::CpfPatternPlan;
  using testsupport::CpfStepPlan;
  // The distance ranges overlap. At 70 both approach (60 to 300) and jumpIn (40 to 90) fit, with
  // weights 10 and 8, while poke has already ended at 40.
  testsupport::CpfFilePlan plan;
  plan.autoGuard = 30;
  auto step = [](uint8_t action, int16_t duration, uint32_t flags = 0, uint8_t held = 0, int16_t move = 0) {
    CpfStepPlan st;
    st.action = action, st.duration = duration, st.flags = flags, st.heldDirection = held, st.move = move;
    return st;
  };
  CpfPatternPlan approach;  // walk in from far away
  approach.index = 1, approach.distanceMin = 60, approach.distanceMax = 300, approach.chance = 80, approach.weight = 10;
  approach.steps = {step(1, 24, 1, 1)};  // 6, held while the step runs
  CpfPatternPlan poke;  // a standing B at close range
  poke.index = 2, poke.distanceMin = 1, poke.distanceMax = 40, poke.chance = 70, poke.weight = 20, poke.cooldown = 20;
  poke.steps = {step(8, 3), step(0, 14, 1)};
  CpfPatternPlan jumpIn;  // jump forward, C on the way down
  jumpIn.index = 3, jumpIn.distanceMin = 40, jumpIn.distanceMax = 90, jumpIn.chance = 50, jumpIn.weight = 8;
  jumpIn.cooldown = 60, jumpIn.ownStance = 3;
  jumpIn.steps = {step(5, 4), step(0, 16), step(9, 3, 1)};
  CpfPatternPlan antiAir;  // the rising move against a jumping opponent
  antiAir.index = 4, antiAir.distanceMin = 1, antiAir.distanceMax = 60, antiAir.opponentStance = 2;
  antiAir.chance = 70, antiAir.weight = 25, antiAir.ownStance = 3;
  // The 2 that closes the first step is the row number of the A rising move in CommandFile. If the
  // rows there are renumbered, this must follow.
  antiAir.steps = {step(16, 1, 0, 0, 2), step(1, 2), step(3, 2), step(7, 3, 1, 5)};
  CpfPatternPlan projectile;  // the projectile from afar
  projectile.index = 5, projectile.distanceMin = 90, projectile.distanceMax = 320, projectile.chance = 60;
  projectile.weight = 12, projectile.cooldown = 90, projectile.ownStance = 3;
  // Likewise 4 is the row of the A projectile, 236A, which CommandFile writes for every style.
  projectile.steps = {step(16, 1, 0, 0, 4), step(3, 2), step(0, 2, 0, 5), step(7, 3, 1, 1)};
  plan.patterns = {approach, poke, jumpIn, antiAir, projectile};
  return testsupport::WriteCpfFile(plan);
}

std::string SeList(const StemInfo& s) {
  // The names of the battle sounds the media part makes (the game adds the extension).
  testsupport::SeListPlan plan;
  for (const media::BattleSound& b : media::BattleSounds(s.stem)) plan.Add(b.number, b.name);
  return testsupport::WriteSeListText(plan);
}

// The select-screen preview: stand (0), a win pose (1) and a strike (2).
void WritePreview(const FileSink& sink, const FigureCast& cast, const StemInfo& s, const FighterBuilder& full, bool& ok) {
  // A fresh builder, so that the preview files hold the pictures of the three copied patterns and
  // not the whole fighter's.
  FighterBuilder pv(s.fighter);
  // Copies the pattern called number under the new number as. With next at 0 or more, the last
  // frame is made to jump to that pattern. With -1 it keeps its own ending, which suits kStand and
  // kWin because they loop within themselves.
  auto copy = [&](int number, int as, int next) {
    for (const k6::Pattern& p : full.file().patterns) {
      if (p.number != number) continue;
      k6::Pattern q = p;
      q.number = as;
      for (k6::Frame& fr : q.frames) {
        // The picture number is an index into the full builder's list and means nothing in pv, so
        // the picture is added there and the frame takes the new number. It must be a valid index,
        // zero or more.
        const FighterBuilder::Picture& pic = full.pictures()[static_cast<size_t>(fr.AFGP_number)];
        fr.AFGP_number = static_cast<int16_t>(pv.AddImage(pic.pixels, pic.footY, pic.name));
        // Status, attack, boxes, effects and conditions are dropped. The slot counts go to 0 along
        // with the lists, so that both agree.
        fr.status.reset(), fr.attack.reset();
        fr.hrnm.clear(), fr.hrat.clear(), fr.effects.clear(), fr.conditions.clear();
        fr.HRNM_slotCount = fr.HRAT_slotCount = fr.effectSlotCount = fr.conditionSlotCount = 0;
      }
      if (next >= 0) {
        q.frames.back().AFFL = 0;
        q.frames.back().AFJP = static_cast<int16_t>(next);
      }
      pv.file().patterns.push_back(q);
    }
  };
  copy(kStand, 0, -1);
  copy(kWin, 1, -1);
  // In the full data this strike ends by jumping to kStand. The copied stand is pattern 0 here, so
  // the jump is pointed at that.
  copy(kStandC, 2, 0);
  std::string base = ".\\data\\_csel\\";
  ok = ok && sink(base + "csel_" + s.stem + ".kv6", k6::WriteKvt6File(pv.file(), k6::Form::Pooled));
  ok = ok && sink(base + "csel_" + s.stem + ".tnl", testsupport::WriteTarnelFile(pv.Sprites(cast.Palette(s.fighter, 0))));
  ok = ok && sink(base + "csel_" + s.stem + ".txt",
                  Bytes(testsupport::WriteProjectText(testsupport::ProjectPlan::Of(
                      "csel_" + s.stem, {"csel_" + s.stem + ".kv6"}, {"csel_" + s.stem + ".tnl"}))));
  ok = ok && sink(base + s.stem + ".pal", PaletteFile(cast, s));
}

}  // namespace

const std::vector<StemInfo>& Stems() {
  static const std::vector<StemInfo> stems = [] {
    std::vector<StemInfo> v;
    for (int f = 0; f < FigureCast::FighterCount(); ++f) {
      std::string stem = FigureCast::FighterStem(f);
      v.push_back({stem, f, {0, 1, 2}, stem + ".kv6", stem + ".tnl"});
    }
    // The boss borrows the file names of entry 4, so five bodies must be in the list by now. It
    // comes last so that index f still means fighter f.
    v.push_back({"vaskar", 4, {kBossStyle}, v[4].dataFile, v[4].spriteFile});
    return v;
  }();
  return stems;
}

std::string StemOfEntry(const CastEntry& e) {
  // The boss is known by its entry number. Going by the body would give the stem of the fighter
  // who owns it.
  return e.number == kBossNumber ? "vaskar" : FigureCast::FighterStem(e.fighter);
}

bool WriteFighters(const FileSink& sink, SampleRandom /*root*/, const FigureCast& cast) {
  bool ok = true;
  std::vector<FighterBuilder> built;
  for (int f = 0; f < FigureCast::FighterCount(); ++f) {
    built.push_back(BuildFighter(f));
    // Good until the next push_back, which may move the builders.
    const FighterBuilder& b = built.back();
    const StemInfo& s = Stems()[static_cast<size_t>(f)];
    ok = ok && sink(".\\data\\" + s.dataFile, k6::WriteKvt6File(b.file(), k6::Form::Pooled));
    ok = ok && sink(".\\data\\" + s.spriteFile, testsupport::WriteTarnelFile(b.Sprites(cast.Palette(f, 0))));
  }
  for (const StemInfo& s : Stems()) {
    std::string name = s.stem;
    for (int style : s.styles) {
      std::string n = std::to_string(style);
      ok = ok && sink(".\\data\\" + s.stem + "_" + n + ".txt",
                      Bytes(testsupport::WriteProjectText(testsupport::ProjectPlan::Of(name, {s.dataFile}, {s.spriteFile}))));
      // This project lies one folder deeper, so its paths step up one level to reach the same
      // shared files.
      ok = ok && sink(".\\data\\old\\" + s.stem + "_" + n + ".txt",
                      Bytes(testsupport::WriteProjectText(
                          testsupport::ProjectPlan::Of(name, {"..\\" + s.dataFile}, {"..\\" + s.spriteFile}))));
      std::string command = CommandFile(s, style);
      ok = ok && sink(".\\data\\" + s.stem + "_" + n + "_c.txt", Bytes(command));
      ok = ok && sink(".\\data\\old\\" + s.stem + "_" + n + "_c.txt", Bytes(command));
    }
    ok = ok && sink(".\\data\\" + s.stem + ".pal", PaletteFile(cast, s));
    ok = ok && sink(".\\data\\" + s.stem + ".cpf", CpfFile(s));
    ok = ok && sink(".\\data\\" + s.stem + "_SeList.txt", Bytes(SeList(s)));
    // For the boss this picks builder 4 again, the one its body's own stem used.
    WritePreview(sink, cast, s, built[static_cast<size_t>(s.fighter)], ok);
  }
  return ok;
}

}  // namespace sampledata
