// The game program on the sample data set, headless on the fixed clock, with the
// operator's settings for one-match versus (one round, damage 4): a coin and START
// for each player, both confirm a character, a style and a colour, the versus screen
// leads into the battle. Player 1's strikes knock out an idle player 2: the calls and
// banners come in order, the KO banner and the life bar show on the captures, and the
// win scene's menu leads into the battle again. Then both players fight: one wins and
// the menu leads back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/backup_writer.h"
#include "formats/image_writer.h"
#include "support/game_run.h"

namespace {

using testsupport::GameRun;
using testsupport::GameRunPlan;
using testsupport::TempDir;

constexpr int kBoot = 3, kTitle = 2, kCharaSelect = 20, kVsLoading = 8, kBattle = 1, kWinResult = 5;
constexpr int kLifeMax = 11400;

// Frames of the scripts. Both pick at 900-945, the battle is entered at ~1540 and
// frees the fighters at ~1830; player 1 walks in from 1790.
constexpr int kWalkFrom = 1790;
constexpr int kHudBefore = 1850;  // the round call is over, no hit yet
constexpr int kHudAfter = 2250;   // a few hits in

// The EEPROM of a first short run, with the settings record put into both copies.
const std::string& Eeprom() {
  static const std::string bytes = [] {
    TempDir first;
    GameRunPlan plan;
    plan.endAfterFrames = 10;
    GameRun r = testsupport::RunGame(first, plan);
    EXPECT_TRUE(r.ok()) << r.run.output;
    std::vector<uint8_t> e = testsupport::ReadStore(r.file("board/eeprom.bin"), testsupport::kEepromSize, 0xFF);
    int32_t values[15];
    std::copy(testsupport::kDefaultSettingsValues, testsupport::kDefaultSettingsValues + 15, values);
    values[3] = 1;  // WinCountVS
    values[5] = 4;  // DamageLevel
    values[8] = 1;  // VsModeType: one match
    std::vector<uint8_t> copy = testsupport::SettingsCopy(values);
    for (size_t at : {0x1000u, 0x10C0u}) std::copy(copy.begin(), copy.end(), e.begin() + at);
    return std::string(e.begin(), e.end());
  }();
  return bytes;
}

std::string Line(int frame, const std::string& input, int hold = 0) {
  return std::to_string(frame) + " " + input + (hold ? " " + std::to_string(hold) : "") + "\n";
}

// Coins and STARTs, both sides confirm character, style and colour.
std::string PickBoth() {
  std::string s = Line(680, "P1_COIN") + Line(690, "P2_COIN") + Line(720, "P1_START") + Line(730, "P2_START");
  for (int f : {900, 920, 940}) s += Line(f, "P1_B1") + Line(f + 5, "P2_B1");
  return s;
}

// A player holds the stick toward the other from `from` to `to` and presses A every
// 20 frames.
std::string Attacks(const std::string& player, const std::string& toward, int from, int to) {
  std::string s = Line(from, player + "_" + toward, to - from);
  for (int f = from; f < to; f += 20) s += Line(f, player + "_B1");
  return s;
}

// A at `at` leaves the waiting win scene for its menu; `downs` presses of down move
// the cursor ("Return CharacterSelect", "Once Again", "Return Title"); A chooses.
// Both pads send it: the menu listens to the winner's.
std::string Menu(int at, int downs) {
  auto both = [](int frame, const std::string& input) {
    return Line(frame, "P1_" + input) + Line(frame, "P2_" + input);
  };
  std::string s = both(at, "B1");
  for (int i = 0; i < downs; ++i) s += both(at + 20 + 20 * i, "DOWN");
  return s + both(at + 40 + 20 * downs, "B1");
}

std::string Captures(int from, int to, std::initializer_list<int> more) {
  std::string s;
  for (int f : more) s += (s.empty() ? "" : ",") + std::to_string(f);
  for (int f = from; f <= to; ++f) s += "," + std::to_string(f);
  return s;
}

// The test's own pictures: a solid red first KO frame and a gauge sheet whose two
// life rows are solid green and the rest clear.
std::vector<std::pair<std::string, std::string>> Pictures() {
  auto bytes = [](const testsupport::Picture& p) {
    std::vector<uint8_t> png = testsupport::WritePng(p);
    return std::string(png.begin(), png.end());
  };
  testsupport::Picture ko(320, 240, {255, 0, 0, 255});
  testsupport::Picture gauge(448, 448, {0, 0, 0, 0});
  for (int row : {374, 406})
    for (int y = row; y < row + 10; ++y)
      for (int x = 0; x < 212; ++x) gauge.at(x, y) = {0, 255, 0, 255};
  return {{"grp/RoundCall_OS/Ko/ko_ef/ko_ef0000.png", bytes(ko)}, {"grp/Gauge_OS/gauge00.png", bytes(gauge)}};
}

GameRunPlan VersusPlan(int frames, const std::string& script, const std::string& captures = "") {
  GameRunPlan plan;
  plan.endAfterFrames = frames;
  plan.files = Pictures();
  plan.files.push_back({"board/eeprom.bin", Eeprom()});
  plan.inputScript = script;
  plan.captureFrames = captures;
  return plan;
}

// Index of the first trace line starting with `word` at or after `from`; npos if none.
size_t Find(const std::vector<std::string>& lines, const std::string& word, size_t from) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(word + " ", 0) == 0 || lines[i] == word) return i;
  return std::string::npos;
}

// The frame number a trace line carries after its word ("ko-banner 2506 0 1").
int FrameOf(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  int frame = -1;
  in >> word >> frame;
  return frame;
}

// The frame at which the scene log enters `scene` after frame `after`; -1 if never.
int Entered(const GameRun& r, int scene, int after = -1) {
  for (const testsupport::SceneEntry& e : r.scenes())
    if (e.scene == scene && e.frame > after) return e.frame;
  return -1;
}

// Fighter `slot`'s life in the battle trace line of game frame `frame`: the battle
// writes one line a frame from its scene's first frame on.
int LifeAt(const GameRun& r, int frame, int slot) {
  const std::vector<std::string> lines = r.traceLines("");
  int line = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (line < 0) {
      if (lines[i].rfind("scene ", 0) == 0) {
        std::istringstream in(lines[i].substr(6));
        int f = 0, s = 0;
        in >> f >> s;
        if (s == kBattle && f <= frame) line = frame - f;
      }
      continue;
    }
    if (lines[i].rfind("battle frame=", 0) != 0 || line-- > 0) continue;
    const std::string key = " f" + std::to_string(slot) + "=";
    size_t at = lines[i].find(key);
    if (at == std::string::npos) return -1;
    std::istringstream fields(lines[i].substr(at + key.size()));
    std::string item;
    for (int k = 0; k < 4 && std::getline(fields, item, ','); ++k) {
    }
    return std::atoi(item.c_str());
  }
  return -1;
}

struct Capture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

Capture Read(const GameRun& r, int frame) {
  Capture c;
  EXPECT_TRUE(r.capture(frame, &c.w, &c.h, &c.px)) << "no capture of frame " << frame;
  return c;
}

// Green pixels of side 1's life bar row.
int LifeRowGreen(const Capture& c) {
  int n = 0;
  for (int x = 367; x <= 578 && x < c.w; ++x) {
    const uint32_t p = c.at(x, 45);
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    n += g >= 150 && g > r + 60 && g > b + 60;
  }
  return n;
}

// Pixels of rows 30-100 red as the KO frame: red >= 200, green and blue <= 55.
int RedRowsShare(const Capture& c) {
  int red = 0, all = 0;
  for (int y = 30; y <= 100 && y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x, ++all) {
      const uint32_t p = c.at(x, y);
      red += (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) <= 55 && (p & 0xFF) <= 55;
    }
  }
  return all ? red * 100 / all : 0;
}

// Player 1 wins against an idle player 2; "Once Again" then enters the battle again.
constexpr int kOnceAgainMenu = 3200;
constexpr int kOnceAgainEnd = 3380;

TEST(SampleRunVersus, AKnockOutByPlayerOneLeadsToTheWinSceneAndOnceAgainToTheBattle) {
  TempDir dir;
  const std::string script = PickBoth() + Attacks("P1", "RIGHT", kWalkFrom, 2600) + Menu(kOnceAgainMenu, 1);
  GameRunPlan plan = VersusPlan(kOnceAgainEnd, script, Captures(2406, 2426, {kHudBefore, kHudAfter}));
  // The winner's own quotes: one for another opponent, one for an arcade win, and the
  // one a versus win over this opponent can take.
  plan.files.push_back({"story/battle/Brakka_win.txt",
                        "// opponent flags picture voice text\r\n"
                        "5 0 0 win000_0 \x83\x65\r\n"
                        "-1 1 1 win000_1 \x83\x58\r\n"
                        "-1 0 2 win000_2 \x83\x65\x83\x58\x83\x67\r\n"
                        "END\r\n"});
  GameRun r = testsupport::RunGame(dir, plan);
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.sceneIds(), (std::vector<int>{kBoot, kTitle, kCharaSelect, kVsLoading, kBattle, kWinResult, kBattle}))
      << r.trace.substr(0, 3000);

  // The calls and banners in order: a KO of kind 0 with the perfect extra, winner
  // banner 0, then the win scene.
  std::vector<std::string> lines = r.traceLines("");
  size_t at = 0;
  for (const char* word : {"round-call", "fight-call", "fight-release", "ko-banner", "winner-banner"}) {
    at = Find(lines, word, at);
    ASSERT_NE(at, std::string::npos) << word << " missing or out of order";
  }
  const std::string call = r.traceLines("round-call").front();
  EXPECT_EQ(call.substr(call.rfind(' ')), " 1") << call;
  const std::string ko = r.traceLines("ko-banner ").front();
  EXPECT_EQ(ko.substr(ko.find(' ', ko.find(' ') + 1)), " 0 1") << ko;
  EXPECT_EQ(lines[at].substr(lines[at].rfind(' ')), " 0") << lines[at];
  const int koFrame = FrameOf(r.traceLines("ko-banner ").front());
  const int win = Entered(r, kWinResult);
  ASSERT_GT(win, koFrame);
  ASSERT_LT(win, kOnceAgainMenu) << "the win scene came after the menu input";
  ASSERT_FALSE(r.traceLines("win-quote").empty());
  EXPECT_EQ(r.traceLines("win-quote").front(), "win-quote 2 of 3");

  // The captured KO banner's first frame.
  ASSERT_GE(koFrame, 2406);
  ASSERT_LE(koFrame, 2426) << "the KO came outside the captured frames";
  EXPECT_GE(RedRowsShare(Read(r, koFrame)), 90) << "frame " << koFrame;

  // Side 1's life bar: full before the hits, shorter after, in step with the life.
  const int lifeAfter = LifeAt(r, kHudAfter, 1);
  ASSERT_EQ(LifeAt(r, kHudBefore, 1), kLifeMax);
  ASSERT_GT(lifeAfter, 0);
  ASSERT_LT(lifeAfter, kLifeMax);
  const int before = LifeRowGreen(Read(r, kHudBefore));
  const int after = LifeRowGreen(Read(r, kHudAfter));
  EXPECT_GE(before, 200);
  EXPECT_LT(after, before);
  EXPECT_NEAR(static_cast<double>(after) / before, static_cast<double>(lifeAfter) / kLifeMax, 0.1)
      << after << " of " << before << " green at life " << lifeAfter;

  // "Once Again" calls the first round of the battle anew.
  const int again = Entered(r, kBattle, win);
  ASSERT_GT(again, win);
  std::vector<std::string> calls = r.traceLines("round-call");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_GT(FrameOf(calls[1]), again);
  EXPECT_EQ(calls[1].substr(calls[1].rfind(' ')), " 1");
}

// Both players walk in and strike: one knocks the other out, and "Return Title"
// leads to the title. The menu waits for the winner's quote to be typed when the
// loser plays on the first side, hence the later menu input.
constexpr int kFightMenu = 3350;

TEST(SampleRunVersus, TwoPlayersFightToAKnockOutAndReturnTitleLeadsToTheTitle) {
  TempDir dir;
  const std::string script = PickBoth() + Attacks("P1", "RIGHT", kWalkFrom, 2700) +
                             Attacks("P2", "LEFT", kWalkFrom + 10, 2700) + Menu(kFightMenu, 2);
  GameRun r = testsupport::RunGame(dir, VersusPlan(kFightMenu + 140, script));
  ASSERT_TRUE(r.ok()) << r.run.output;
  EXPECT_EQ(r.sceneIds(), (std::vector<int>{kBoot, kTitle, kCharaSelect, kVsLoading, kBattle, kWinResult, kTitle}))
      << r.trace.substr(0, 3000);
  const std::vector<std::string> kos = r.traceLines("ko-banner ");
  ASSERT_EQ(kos.size(), 1u);
  const int koFrame = FrameOf(kos.front());
  const int win = Entered(r, kWinResult);
  ASSERT_GT(win, koFrame);
  ASSERT_LT(win, kFightMenu) << "the win scene came after the menu input";
  // One is out; the winner banner names the other side.
  const int life0 = LifeAt(r, koFrame, 0), life1 = LifeAt(r, koFrame, 1);
  EXPECT_TRUE((life0 <= 0) != (life1 <= 0)) << life0 << " " << life1;
  const std::vector<std::string> winner = r.traceLines("winner-banner");
  ASSERT_EQ(winner.size(), 1u);
  EXPECT_EQ(winner.front().substr(winner.front().rfind(' ')), life0 <= 0 ? " 1" : " 0") << winner.front();
  // Both players' scripts struck: each fighter entered its standing A.
  for (int slot : {0, 1}) {
    bool struck = false;
    for (const std::string& line : r.traceLines("battle frame="))
      struck |= line.find(" f" + std::to_string(slot) + "=1/") != std::string::npos;
    EXPECT_TRUE(struck) << "fighter " << slot << " never struck";
  }
}

}  // namespace
