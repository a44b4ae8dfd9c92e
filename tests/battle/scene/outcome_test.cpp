// Whole battles run headless: a one-round versus match won by standing A presses
// with a known damage sequence and outcome, deterministic by its seed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppFrame.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/RoundJudge.h"
#include "scenes/Banners.h"
#include "scenes/SceneManager.h"
#include "support/battle_harness.h"

namespace {

using testsupport::BattleHarness;
using testsupport::BattleHarnessPlan;

BattleHarnessPlan KnownOutcomePlan(int seed, bool poses = false, bool loopPoses = false) {
  BattleHarnessPlan plan;
  plan.mode = GameMode::VsPlayer;
  plan.seed = seed;
  plan.damageLevel = 2;
  plan.winCountVS = 1;
  plan.inputs = testsupport::PressEvery(0, 0, 40, 0, 4000);
  for (testsupport::HarnessFighterPlan& f : plan.fighters) {
    f.winPose = f.losePose = poses;
    f.loopPoses = loopPoses;
  }
  return plan;
}

// The field `key=` of a trace line, up to the next blank.
std::string Field(const std::string& line, const std::string& key) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 2;
  return line.substr(at, line.find(' ', at) - at);
}

// Side 1's life as the trace shows it, frame by frame.
std::vector<int> LifeOfSide1(const std::vector<std::string>& trace) {
  std::vector<int> life;
  for (const std::string& line : trace) {
    std::string f = Field(line, "f1");
    if (f.empty()) continue;
    std::stringstream in(f);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(in, part, ',')) parts.push_back(part);
    if (parts.size() >= 4) life.push_back(std::stoi(parts[3]));
  }
  return life;
}

struct Outcome {
  std::vector<std::string> trace;
  std::vector<int> damage;  // each drop of side 1's life
  int winner, finishKind, mark, endReason, nextScene;
  int freezeRequest;  // a copy of the last battle picture asked for on leaving
};

Outcome RunBattle(int seed, bool poses = false, bool loopPoses = false) {
  BattleHarness h(KnownOutcomePlan(seed, poses, loopPoses));
  EXPECT_TRUE(h.loaded());
  Outcome o{};
  FreezeRequest = 0;
  // Capture what the judge leaves before the release clears the fighters.
  while (h.nextScene() == 0 && h.frame() < 3000) h.Step();
  o.winner = Winner;
  o.finishKind = PlayerSlots[1].object.finishKind;
  o.mark = WinMarks[0][0];
  o.endReason = EndReason;
  o.nextScene = h.nextScene();
  o.freezeRequest = FreezeRequest;
  h.RunUntilLeft(10);
  o.trace = h.trace();
  std::vector<int> life = LifeOfSide1(o.trace);
  for (size_t i = 1; i < life.size(); ++i)
    if (life[i] < life[i - 1]) o.damage.push_back(life[i - 1] - life[i]);
  return o;
}

TEST(BattleOutcome, StandingAPressesKnockOutOnTheTwelfthHit) {
  Outcome o = RunBattle(1);
  ASSERT_EQ(o.damage.size(), 12u);
  // 1000 a hit while side 1 has three quarters of its life or more, then 31/32,
  // 30/32 and 29/32 of it as its life falls below each quarter.
  const std::vector<int> first11 = {1000, 1000, 1000, 968, 968, 968, 937, 937, 937, 906, 906};
  EXPECT_EQ(std::vector<int>(o.damage.begin(), o.damage.begin() + 11), first11);
  int lifeBefore12th = kLifeMax;
  for (int i = 0; i < 11; ++i) lifeBefore12th -= o.damage[i];
  EXPECT_EQ(lifeBefore12th, 873);
  EXPECT_EQ(o.winner, 0);
  EXPECT_EQ(o.finishKind, 3);
  EXPECT_EQ(o.mark, 0);  // won pending (100); the win-mark particle has shown it since
  EXPECT_EQ(o.endReason, 1);
  EXPECT_EQ(o.nextScene, static_cast<int>(SceneId::WinResult));
  EXPECT_EQ(o.freezeRequest, 1) << "the win screen fades the last battle picture out";
}

// A few hits, then nobody moves: the clock runs out with player 1 ahead, and the
// time-over poses (looping or not) end the match. Versus skips the poses of a time
// over; in arcade nobody presses a button, so a looping pose must end the wait itself.
TEST(BattleOutcome, ATimeOverEndsTheMatchWhetherThePosesLoopOrNot) {
  struct Case {
    uint32_t mode;
    bool loop, won, lost;  // whether the winner's and the loser's poses played
  } cases[] = {{GameMode::VsPlayer, true, true, false},
               {GameMode::Arcade, false, true, true},
               {GameMode::Arcade, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.loop ? " looping poses" : " poses back to 0"));
    BattleHarnessPlan plan = KnownOutcomePlan(1, true, c.loop);
    plan.mode = c.mode;
    plan.inputs = testsupport::PressEvery(0, 0, 40, 0, 500);
    plan.timeSpeed = 4;
    BattleHarness h(plan);
    ASSERT_TRUE(h.loaded());
    while (h.nextScene() == 0 && h.frame() < 20000) h.Step();
    EXPECT_EQ(h.nextScene(), static_cast<int>(SceneId::WinResult)) << "judge " << static_cast<int>(JudgeState);
    EXPECT_EQ(Winner, 0);
    EXPECT_EQ(RoundFinishKind, 2);
    EXPECT_LT(PlayerSlots[1].object.life, kLifeMax);
    EXPECT_GT(PlayerSlots[1].object.life, 0);
    bool won = false, lost = false;
    for (const std::string& line : h.trace()) {
      won = won || Field(line, "f0").rfind("52/", 0) == 0;
      lost = lost || Field(line, "f1").rfind("248/", 0) == 0;
    }
    EXPECT_EQ(won, c.won);
    EXPECT_EQ(lost, c.lost);
  }
}

// Every free particle slot taken by a particle that draws nothing and lives long.
void OccupyParticleSlots() {
  for (EffectParticle& p : EffectParticles) {
    if (p.inUse) continue;
    p = {};
    p.inUse = 1;
    p.life = p.lifeMax = 30000;
  }
}

// After a knock-out the judge holds its settling state until the KO banner's last
// update (its done flag), though the wait, the fighters and the knocked-out side
// settled long before; then the poses follow. A banner that found no particle slot
// holds nothing.
TEST(BattleOutcome, TheJudgeWaitsForTheKnockOutBannersEnd) {
  for (bool poolFull : {false, true}) {
    SCOPED_TRACE(poolFull ? "no room for the banner" : "the banner runs");
    BattleHarness h(KnownOutcomePlan(1));
    ASSERT_TRUE(h.loaded());
    KoBannerDone = 0;  // no banner has ended before
    while (h.frame() < 3000 && JudgeState == 0) {
      if (poolFull && BattlePhase == kPhaseFighting && PreFightLock == 0) OccupyParticleSlots();
      h.Step();
    }
    ASSERT_EQ(JudgeState, 199);
    const int knockOut = h.frame();
    int settled = -1, bannerDone = -1, movedOn = -1;
    while (h.frame() < knockOut + 600 && movedOn < 0) {
      const bool doneBefore = KoBannerDone != 0;
      h.Step();
      if (settled < 0 && JudgeWait == 0 && AreKnockedOutSettled()) settled = h.frame();
      if (!doneBefore && KoBannerDone != 0) bannerDone = h.frame();
      if (JudgeState != 199) movedOn = h.frame();
    }
    ASSERT_GT(movedOn, 0);
    EXPECT_EQ(JudgeState, 2);
    ASSERT_GT(settled, 0);
    if (poolFull) {
      EXPECT_EQ(bannerDone, -1);
      EXPECT_LE(movedOn - settled, 3);  // a judge step runs every third frame in the slow motion
      continue;
    }
    // The winner is untouched: the perfect word follows and the banner lasts about 3.77 s.
    EXPECT_EQ(KoBannerExtra, 1);
    EXPECT_NEAR(bannerDone - knockOut, 227, 2);
    EXPECT_LT(settled, bannerDone - 60);
    // The next judge step after it moves on (every third frame while the slow motion lasts).
    EXPECT_GT(movedOn, bannerDone);
    EXPECT_LE(movedOn - bannerDone, 3);
  }
}

// FNV-1a over the trace lines; the test report keeps it so that builds can be compared.
std::string TraceHash(const std::vector<std::string>& trace) {
  uint64_t h = 1469598103934665603ull;
  for (const std::string& line : trace)
    for (char ch : line + "\n") h = (h ^ static_cast<uint8_t>(ch)) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

TEST(BattleOutcome, TheSeedDecidesTheTraceNotTheOutcome) {
  Outcome a = RunBattle(1), b = RunBattle(1), c = RunBattle(2);
  ::testing::Test::RecordProperty("trace_hash", TraceHash(a.trace));
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_NE(a.trace, c.trace);
  EXPECT_EQ(a.damage, c.damage);
  EXPECT_EQ(a.winner, c.winner);
  EXPECT_EQ(a.endReason, c.endReason);
  EXPECT_EQ(a.nextScene, c.nextScene);
}

TEST(BattleOutcome, TheRoundEndPosesPlayAndAMatchEndsWhenTheyLoop) {
  struct Case {
    const char* what;
    bool poses, loop;
  } cases[] = {{"no poses", false, false}, {"poses back to pattern 0", true, false}, {"looping poses", true, true}};
  for (const Case& c : cases) {
    Outcome o = RunBattle(1, c.poses, c.loop);
    EXPECT_EQ(o.endReason, 1) << c.what;
    EXPECT_EQ(o.nextScene, static_cast<int>(SceneId::WinResult)) << c.what;
    bool won = false, lost = false;
    for (const std::string& line : o.trace) {
      won = won || Field(line, "f0").rfind("52/", 0) == 0;
      lost = lost || Field(line, "f1").rfind("248/", 0) == 0;
    }
    EXPECT_EQ(won, c.poses) << c.what;
    EXPECT_EQ(lost, c.poses) << c.what;
  }
}

}  // namespace

namespace {

// One battle frame of a running fight, by what it counted.
struct Counts {
  int judge, round, objects;
};

TEST(BattleOutcome, PauseFreezeAndSlowMotionHoldWhatTheyHold) {
  BattleHarnessPlan plan;
  plan.timeSpeed = 0;
  BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  while (h.frame() < 400 && !(BattlePhase == kPhaseFighting && PreFightLock == 0)) h.Step();
  ASSERT_EQ(BattlePhase, kPhaseFighting);
  struct Case {
    const char* what;
    void (*set)();
    Counts over9;  // judge steps, round frames and fighter frame-timer steps in 9 frames
  } cases[] = {
      {"running", [] {}, {9, 9, 9}},
      {"paused", [] { Paused = 1; }, {0, 0, 0}},
      {"frozen", [] { PendingFreeze = 100; }, {9, 9, 0}},
      {"slow motion", [] { SlowMotion = 100; }, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paused = 0;
    Freeze = PendingFreeze = 0;
    SlowMotion = PendingSlowMotion = 0;
    // Line the slow motion's thirds up with the frames counted.
    while (BattleFrame % 3 != 2) h.Step();
    c.set();
    const int32_t judge = JudgeFrames, round = RoundFrames;
    int objects = 0;
    for (int i = 0; i < 9; ++i) {
      const int32_t timer = PlayerSlots[1].object.frameTimer;
      h.Step();
      if (c.set == cases[2].set) PendingFreeze = 0;
      objects += PlayerSlots[1].object.frameTimer != timer;
    }
    EXPECT_EQ(JudgeFrames - judge, c.over9.judge);
    EXPECT_EQ(RoundFrames - round, c.over9.round);
    EXPECT_EQ(objects, c.over9.objects);
  }
  Paused = 0;
  Freeze = PendingFreeze = 0;
  SlowMotion = 0;
}

}  // namespace
