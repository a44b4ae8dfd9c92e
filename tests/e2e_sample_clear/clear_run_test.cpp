// An arcade run of the game program on the sample data set cleared to its end,
// headless on the fixed clock: the easiest operator settings (computer difficulty 0,
// one round to win, the highest damage), a short story table laid over the data (one
// battle on to the route map, then the last one with the ending), the ending and its
// staff roll, the name entry of a ranked run, the ranking, the logos and the title.
// The captures are picked by the scene log, so that a script that still wins after a
// change of timing finds its pictures; the picked ones are compared with reviewed
// goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "formats/backup_writer.h"
#include "formats/battle_tables_writer.h"
#include "support/game_run.h"
#include "support/golden.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::SceneEntry;
using testsupport::TempDir;

constexpr int kBattle = 1, kTitle = 2, kBoot = 3, kWinResult = 5, kStory = 9, kNextStage = 10, kRanking = 11,
              kCharaSelect = 20;

// The last frame of the strikes: the second battle is won by then.
constexpr int kStrikesEnd = 3560;
// Button D held from here speeds the ending's last page and the staff roll up.
constexpr int kFastRoll = 4200;
// The initials, once the entry has started.
constexpr int kInitialsFrom = 4700;
// Coins from here leave the ranking and the logos for the title.
constexpr int kCoinsFrom = 5200;
constexpr int kEnd = 5400;
// The ending story's entry frame.
constexpr int kEndingAt = 3687;

// Operator settings of an easy short game over the EEPROM of a board booted once.
std::string EasyEeprom(const TempDir& dir) {
  int32_t values[15];
  std::copy(testsupport::kDefaultSettingsValues, testsupport::kDefaultSettingsValues + 15, values);
  values[1] = 0;  // Difficulty: the easiest
  values[2] = 1;  // WinCount
  values[5] = 4;  // DamageLevel: the highest
  return testsupport::EepromWithSettings(dir, values);
}

// The first character's course: one battle on to the route map, then the last.
std::string ShortStoryTable() { return testsupport::ShortStoryBattleTableText(-1); }

void Add(std::string& s, int frame, const std::string& input, int hold = 1) {
  s += std::to_string(frame) + " " + input + (hold > 1 ? " " + std::to_string(hold) : "") + "\n";
}

// The winning script, found once against the game: a coin, START and three
// confirmations pick the first character, style and colour; button A every 20 frames
// pages the route map and the VS screen and strikes, and every 200 frames player 1
// walks in for 20 frames. The ending's pages turn on A every 60 frames, button D held
// speeds the roll up, the initials are A, C, E, and coins end the ranking and logos.
std::string ClearScript() {
  std::string s;
  Add(s, 680, "P1_COIN");
  Add(s, 720, "P1_START");
  for (int f : {900, 920, 940}) Add(s, f, "P1_B1");
  for (int f = 1000; f <= kStrikesEnd; f += 20) Add(s, f, f % 200 == 0 ? "P1_RIGHT" : "P1_B1", f % 200 == 0 ? 20 : 1);
  for (int f = kStrikesEnd + 60; f < kFastRoll; f += 60) Add(s, f, "P1_B1");
  Add(s, kFastRoll, "P1_B4", 400);
  int f = kInitialsFrom;
  for (const char* step : {"P1_B1", "P1_RIGHT", "P1_RIGHT", "P1_B1", "P1_RIGHT", "P1_RIGHT", "P1_B1"}) {
    Add(s, f, step);
    f += 10;
  }
  for (int c = kCoinsFrom; c < kEnd - 60; c += 60) Add(s, c, "P1_COIN");
  return s;
}

// The frames of the scene log's visits to `scene`: [from, to) pairs.
std::vector<std::pair<int, int>> Visits(const std::vector<SceneEntry>& log, int scene, int end) {
  std::vector<std::pair<int, int>> out;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].scene == scene) out.push_back({log[i].frame, i + 1 < log.size() ? log[i + 1].frame : end});
  return out;
}

// The life of fighter slot 1 on a battle trace line (pattern/frame,x,y,life,...);
// -1 when the slot is not on the line.
int OpponentLife(const std::string& line) {
  size_t at = line.find(" f1=");
  if (at == std::string::npos) return -1;
  for (int comma = 0; comma < 3; ++comma) {
    at = line.find(',', at + 1);
    if (at == std::string::npos) return -1;
  }
  return std::atoi(line.c_str() + at + 1);
}

struct PictureFigures {
  int colours = 0;
  double lit = 0.0;    // share of pixels brighter than near-black
  int litRows = 0;     // rows with some bright pixels
  int bandCount = 0;   // runs of such rows: text lines and pictures
  int goldBands = 0;   // runs of rows with gold pixels (the ranking's figures)
};

PictureFigures Figures(const std::vector<uint32_t>& argb, int w, int h) {
  PictureFigures f;
  std::set<uint32_t> colours;
  size_t lit = 0;
  bool inBand = false, inGold = false;
  for (int y = 0; y < h; ++y) {
    int bright = 0, gold = 0;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
      if (colours.size() < 4096) colours.insert(p);
      const int sum = static_cast<int>((p >> 16) & 255) + static_cast<int>((p >> 8) & 255) + static_cast<int>(p & 255);
      if (sum > 60) ++lit;
      if (sum > 450) ++bright;
      if (((p >> 16) & 255) > 180 && ((p >> 8) & 255) > 130 && (p & 255) < 110) ++gold;
    }
    const bool rowGold = gold >= 4;
    if (rowGold && !inGold) ++f.goldBands;
    inGold = rowGold;
    const bool rowLit = bright >= 4;
    f.litRows += rowLit;
    if (rowLit && !inBand) ++f.bandCount;
    inBand = rowLit;
  }
  f.colours = static_cast<int>(colours.size());
  f.lit = static_cast<double>(lit) / (static_cast<double>(w) * h);
  return f;
}

// Capture frames every `step` from `from` to `to`.
std::string Frames(int from, int to, int step) {
  std::string s;
  for (int f = from; f <= to; f += step) s += (s.empty() ? "" : ",") + std::to_string(f);
  return s;
}

// The captures taken inside [from, to), as figures.
std::vector<std::pair<int, PictureFigures>> CapturesIn(const GameRun& r, int from, int to) {
  std::vector<std::pair<int, PictureFigures>> out;
  for (int f = from; f < to; ++f) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    if (r.capture(f, &w, &h, &argb)) out.push_back({f, Figures(argb, w, h)});
  }
  return out;
}

TEST(SampleClearRun, TwoWinsTheEndingTheStaffRollTheNameEntryTheRankingAndTheTitle) {
  TempDir bootDir, dir;
  const std::string eeprom = EasyEeprom(bootDir);
  ASSERT_FALSE(eeprom.empty());
  GameRunPlan plan;
  plan.endAfterFrames = kEnd;
  plan.timeoutSeconds = 600;
  plan.removeFiles = {"story/battle/Brakka_start.txt"};
  plan.files = {{"board/eeprom.bin", eeprom}, {"story/battle/Brakka_table.txt", ShortStoryTable()}};
  plan.inputScript = ClearScript();
  plan.captureFrames = Frames(3600, 4160, 40) + "," + Frames(kFastRoll + 20, kFastRoll + 60, 20) + "," +
                      Frames(4800, 5180, 40);
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;

  // Character select, two battles each by way of the route map, the ending story,
  // the win screen, the ranking, the logos and the title.
  std::vector<int> ids = r.sceneIds();
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const std::vector<int> want = {kBoot,  kTitle,      kCharaSelect, kNextStage, 8, kBattle, kNextStage, 8, kBattle,
                                 kStory, kWinResult, kRanking,     kBoot,      kTitle};
  auto at = ids.begin();
  for (int scene : want) {
    at = std::find(at, ids.end(), scene);
    ASSERT_NE(at, ids.end()) << "scene " << scene << " missing or out of order\n" << r.trace.substr(0, 3000);
  }

  // Player 1 wins both battles: the opponent's life is gone at each knock-out.
  const std::vector<std::string> kos = r.traceLines("ko-banner ");
  ASSERT_EQ(kos.size(), 2u);
  int emptied = 0, last = -1;
  for (const std::string& line : r.traceLines("battle frame=")) {
    const int life = OpponentLife(line);
    if (life == 0 && last != 0) ++emptied;
    last = life;
  }
  EXPECT_EQ(emptied, 2);

  // The ending text, its staff roll to the logo and the end of the roll, then the
  // entry of a ranked run with the scripted initials.
  const std::string& t = r.trace;
  const size_t ending = t.find("story-load 1 .\\story\\battle\\Brakka_ending.txt");
  ASSERT_NE(ending, std::string::npos) << t.substr(0, 3000);
  const size_t logo = t.find("staffroll-state 100", ending);
  ASSERT_NE(logo, std::string::npos);
  const size_t rollEnd = t.find("story-result 254", logo);
  EXPECT_NE(rollEnd, std::string::npos);
  const size_t entry = t.find("name-entry-start 0 ", ending);
  ASSERT_NE(entry, std::string::npos);
  EXPECT_NE(t.find("name-entry-commit ACE ", entry), std::string::npos) << t.substr(entry, 200);
  EXPECT_NE(t.find("ranking-result ", entry), std::string::npos);

  // The pictures: the ending's stage with a page, the roll's credit lines, the
  // ranking's rows.
  const std::vector<SceneEntry> log = r.scenes();
  const auto story = Visits(log, kStory, kEnd);
  ASSERT_EQ(story.size(), 1u);
  // A page of the ending over the stage before the roll; the roll scrolling its
  // credit lines fast.
  const auto pages = CapturesIn(r, story[0].first, kFastRoll);
  ASSERT_FALSE(pages.empty());
  const auto page = std::max_element(pages.begin(), pages.end(),
                                     [](const auto& a, const auto& b) { return a.second.bandCount < b.second.bandCount; });
  EXPECT_GE(page->second.bandCount, 4) << "frame " << page->first;
  EXPECT_GT(page->second.colours, 40) << "frame " << page->first;
  EXPECT_GT(page->second.lit, 0.15) << "frame " << page->first;
  const auto roll = CapturesIn(r, kFastRoll + 40, kFastRoll + 41);
  ASSERT_EQ(roll.size(), 1u);
  EXPECT_GE(roll[0].second.bandCount, 5) << "frame " << roll[0].first;

  const auto ranking = Visits(log, kRanking, kEnd);
  ASSERT_EQ(ranking.size(), 1u);
  const auto board = CapturesIn(r, ranking[0].first + 60, ranking[0].second);
  ASSERT_FALSE(board.empty());
  // The last one shows the top rows, the new entry among them.
  EXPECT_GE(board.back().second.goldBands, 6) << "frame " << board.back().first;
  EXPECT_GT(board.back().second.colours, 40) << "frame " << board.back().first;

  // The run repeats frame for frame: the same three pictures as reviewed (an ending
  // page with the figure, its name and text).
  ASSERT_EQ(story[0].first, kEndingAt) << "the run has changed: move the reviewed captures";
  for (const auto& [frame, golden] : {std::pair{kEndingAt + 193, "sample_clear_ending.png"},
                                      std::pair{roll[0].first, "sample_clear_staffroll.png"},
                                      std::pair{board.back().first, "sample_clear_ranking.png"}}) {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(r.capture(frame, &w, &h, &argb)) << frame;
    testsupport::MatchGolden(golden, w, h, argb);
  }
}

}  // namespace
