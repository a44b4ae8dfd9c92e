#include "screens/StoryTables.h"

#include <algorithm>
#include <cstdio>

#include "Figures.h"
#include "screens/SheetKit.h"
#include "screens/Stages.h"

namespace sampledata::screens {

namespace {
// Row flags: bit 0 marks the battle on the route map, bit 2 leads to the route map
// after a won battle, bit 4 to the ending.
constexpr int kRouteMark = 1 << 0;
constexpr int kToRouteMap = 1 << 2;
constexpr int kToEnding = 1 << 4;
}  // namespace

testsupport::StoryBattleFilePlan MakeStoryTables(int character, bool ex, SampleRandom rng) {
  // Opponents: the grid characters (0-15) other than the player; stages: the
  // selectable stage numbers, each battle on another one.
  std::vector<int> pool;
  for (const CastEntry& e : FigureCast::Entries())
    if (e.number <= 15 && e.number != character) pool.push_back(e.number);
  std::vector<int> stages;
  for (int n : ListedStageNumbers())
    if (n >= 1 && n <= 36) stages.push_back(n);
  testsupport::StoryBattleFilePlan file;
  for (int t = 0; t < kStoryTables; ++t) {
    std::vector<int> opponents = pool, places = stages;
    for (size_t i = opponents.size(); i > 1; --i) std::swap(opponents[i - 1], opponents[static_cast<size_t>(rng.Range(0, static_cast<int>(i) - 1))]);
    for (size_t i = places.size(); i > 1; --i) std::swap(places[i - 1], places[static_cast<size_t>(rng.Range(0, static_cast<int>(i) - 1))]);
    testsupport::StoryBattleTablePlan table;
    for (int b = 0; b < kStoryBattles; ++b) {
      testsupport::StoryBattleRowPlan row;
      const bool last = b == kStoryBattles - 1;
      // The boss's own run ends against another grid fighter.
      const bool boss = last && character != kBossCharacter;
      row.opponent = boss ? kBossCharacter : opponents[static_cast<size_t>(b) % opponents.size()];
      // The second run meets the story event opponent before the boss.
      if (t == 1 && b == kStoryBattles - 3 && character != kEventCharacter) row.opponent = kEventCharacter;
      row.stage = last ? 33 : places[static_cast<size_t>(b) % places.size()];
      row.flags = last ? kRouteMark | kToEnding : kRouteMark | kToRouteMap;
      // Talks before the middle battle and the boss; the Ex story talks before each.
      row.talkScript = ex || row.opponent == kEventCharacter ? 0 : (b == 3 || last ? 0 : -1);
      table.rows.push_back(row);
    }
    file.tables.push_back(table);
  }
  return file;
}

bool WriteStoryTables(const FileSink& sink, SampleRandom rng) {
  for (const CastEntry& e : FigureCast::Entries()) {
    for (int ex = 0; ex < (e.number == kExCharacter ? 2 : 1); ++ex) {
      const std::string text = testsupport::WriteStoryBattleTableText(
          MakeStoryTables(e.number, ex != 0, rng.Fork(static_cast<uint64_t>(e.number) * 2 + static_cast<uint64_t>(ex))));
      const std::string path = testsupport::StoryBattleTablePath(e.name, ex != 0);
      if (!kit::Put(sink, path, kit::Bytes(text))) return false;
    }
  }
  return true;
}

}  // namespace sampledata::screens
