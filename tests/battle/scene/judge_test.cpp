// The round judge's bonuses and win marks.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/RoundJudge.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/Banners.h"
#include "scenes/SceneManager.h"
#include "support/battle_objects.h"

namespace {

// Checks how a round is judged: bonus points, win marks, round ends, the time-over winner, the
// round clock, the closing fade and whole judge runs up to an end reason. The judge works on
// globals, so a test arranges PlayerSlots, SideRecords, Winner or FinalRound by hand, calls a
// judge function and reads back what it left. The Judge fixture restores a two-fighter arcade
// match that takes two round wins, and several tables call its SetUp again per row so that no row
// inherits another's wins or flags. JudgeRun builds on it to step JudgeRound frame by frame.
TEST(JudgeBonus, ComboBonusByBand) {
  // From 90 hits on the bonus is 780 plus the hits past 90: 9300 gives 780 + 9210 = 9990, while
  // 9500 would give 10190 and is held at 9999. The bands below work alike, so 70 gives 750 and 89
  // gives 750 + 19. One hit has a value outside this pattern, and zero or negative hits give 0.
  struct Case {
    int32_t hits, bonus;
  } cases[] = {{0, 0},    {-3, 0},   {1, 666},  {2, 100},  {3, 200},  {4, 201},   {5, 300},  {9, 402},
               {10, 500}, {13, 503}, {14, 550}, {18, 580}, {19, 581}, {20, 600},  {27, 623}, {28, 650},
               {32, 680}, {39, 687}, {40, 700}, {50, 720}, {69, 739}, {70, 750},  {89, 769},
               {90, 780},  // the row of 90 hits serves from 90 on
               {100, 790}, {9300, 9990}, {9500, 9999}};
  for (const Case& c : cases) EXPECT_EQ(ComboBonus(c.hits), c.bonus) << c.hits;
}

TEST(JudgeBonus, TimeBonusFallsWithTheRoundFrames) {
  // The values follow 1000 x (1 - frames / 6000) squared, cut to an integer and held at 1 or more:
  // 3000 frames give 0.5 x 0.5 x 1000 = 250. The rows past 6000 matter because a negative ratio
  // squares to a positive one; 12000 frames would otherwise climb back to 1000.
  struct Case {
    int32_t frames, bonus;
  } cases[] = {{0, 1000}, {600, 809} /* 0.9 in single precision lies just below */, {3000, 250}, {5999, 1}, {6000, 1}, {12000, 1}, {20000, 1}};
  for (const Case& c : cases) {
    RoundFrames = c.frames;
    EXPECT_EQ(TimeBonus(), c.bonus) << c.frames;
  }
  RoundFrames = 0;
}

class Judge : public ::testing::Test {
 protected:
  // The zero fill and the resets have to come first, because the lines after them set single
  // fields in the same records and globals.
  void SetUp() override {
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    std::memset(SideRecords, 0, sizeof SideRecords);
    ResetBattleGlobals();
    ResetMatchState();
    InitArcadeProgress();
    SideRecords[0].currentMember = 0;
    SideRecords[1].currentMember = 1;
    PlayerSlots[0].active = PlayerSlots[1].active = 1;
    PlayerSlots[1].object.side = 1;
    // Before :: the compiler looks up only types and namespaces, so the variable and the scope of
    // the mode constants can share one name.
    GameMode = GameMode::Arcade;
    HumanSide = 0;
    RoundsToWin = 2;
    RoundFinishKind = 0;
  }
  void TearDown() override {
    // Running SetUp again leaves the globals clean for tests outside this fixture; only the mode
    // then needs to go back to 0.
    SetUp();
    GameMode = 0;
  }
};

TEST_F(Judge, BonusesOfAHumanArcadeWin) {
  Winner = 0;
  PlayerSlots[0].object.life = kLifeMax;
  SideRecords[0].roundMaxCombo = 2;
  SideArcadeProgress[0].stageIndex = 5;
  RoundFrames = 3000;
  EXPECT_TRUE(ComputeBonuses());
  EXPECT_EQ(LifeBonus, 600);
  EXPECT_EQ(PerfectBonus, 250);  // 50 x (5 / 2 + 3)
  EXPECT_EQ(TimeBonusPoints, 250);
  EXPECT_EQ(ComboBonusPoints, 100);
  // 600 for full life + 250 perfect + 250 time + 100 combo.
  EXPECT_EQ(TotalBonus, 1200);
  PlayerSlots[0].object.life = kLifeMax / 2;
  // A high stage would raise the perfect bonus, so the 0 below shows that lost life alone removes
  // it. Life counts in proportion: half of it gives half of 600.
  SideArcadeProgress[0].stageIndex = 30;
  EXPECT_TRUE(ComputeBonuses());
  EXPECT_EQ(LifeBonus, 300);
  EXPECT_EQ(PerfectBonus, 0);
  // A loss, another mode or the sudden decision: nothing.
  struct Case {
    uint32_t mode;
    uint8_t winner;
    int32_t finalRound;
  } none[] = {{GameMode::Arcade, 1, 0}, {GameMode::VsPlayer, 0, 0}, {GameMode::Arcade, 0, 255}};
  // Each row breaks one condition of the win above. The calls before left points in the globals,
  // so the zeros show that a refused call clears them too.
  for (const Case& c : none) {
    GameMode = c.mode;
    Winner = c.winner;
    FinalRound = c.finalRound;
    EXPECT_FALSE(ComputeBonuses());
    EXPECT_EQ(TotalBonus, 0);
    EXPECT_EQ(LifeBonus, 0);
  }
  RoundFrames = 0;
}

TEST_F(Judge, WinMarksForTheWinnerAndForDraws) {
  Winner = 1;
  RoundFinishKind = 1;
  AwardWinMarks();
  EXPECT_EQ(RoundWins[1], 1);
  // A mark is 100 plus the finish kind, stored at the index of the wins the side had before this
  // one.
  EXPECT_EQ(WinMarks[1][0], 101);
  // A row holds ten marks; the win still counts.
  RoundWins[1] = 10;
  // With ten wins the next mark would go to index 10, one past the row, so only the counter may
  // move.
  AwardWinMarks();
  EXPECT_EQ(RoundWins[1], 11);

  struct Case {
    uint8_t wins0, wins1;
    int32_t finalRound, finishKind;
    uint8_t after0, after1, mark0;
    int32_t finalAfter;
  } draws[] = {
      {0, 0, 0, 2, 1, 1, 102, 0},    // time over: both get a mark and a win
      {0, 0, 0, 0, 1, 1, 100, 0},    // double knock-out
      {1, 1, 0, 0, 1, 1, 0, 1},      // both one win short: the next round decides
      {1, 0, 0, 0, 1, 1, 0, 0},      // only the side behind gets one
      {1, 1, 255, 2, 2, 2, 102, 255},  // the sudden decision round marks both
  };
  // RoundsToWin is 2. At 1-1 a normal draw would finish the match for both, so neither side gains
  // anything and FinalRound goes from 0 to 1. With FinalRound already 255 the same score lets both
  // reach 2.
  for (const Case& c : draws) {
    SetUp();
    Winner = 255;
    RoundWins[0] = c.wins0;
    RoundWins[1] = c.wins1;
    FinalRound = c.finalRound;
    RoundFinishKind = c.finishKind;
    AwardWinMarks();
    // The casts print the counts as numbers; a stream would write a uint8_t as a character.
    EXPECT_EQ(RoundWins[0], c.after0) << int(c.wins0) << "-" << int(c.wins1) << " final " << c.finalRound;
    EXPECT_EQ(RoundWins[1], c.after1) << int(c.wins0) << "-" << int(c.wins1) << " final " << c.finalRound;
    EXPECT_EQ(WinMarks[0][c.wins0], c.mark0) << int(c.wins0) << "-" << int(c.wins1);
    EXPECT_EQ(FinalRound, c.finalAfter);
  }
}

TEST_F(Judge, RoundEndsByKnockOutOrTime) {
  // CheckRoundEnd returns 0 while the round goes on, 1 for one side out, 2 for both and 99 for
  // time over. The last row has both sides out and the timer at 0, and the knock-out takes
  // precedence.
  struct Case {
    uint32_t mode;
    uint8_t out0, out1;
    int32_t timer;
    int result;
    uint8_t koWinner;
  } cases[] = {
      {GameMode::Arcade, 0, 0, 500, 0, 1},
      {GameMode::Arcade, 0, 0, 0, 99, 1},
      {GameMode::Arcade, 0, 1, 500, 1, 0},
      {GameMode::Arcade, 1, 0, 500, 1, 1},
      {GameMode::Arcade, 1, 1, 0, 2, 255},
  };
  for (const Case& c : cases) {
    SetUp();
    GameMode = c.mode;
    RoundTimer = c.timer;
    PlayerSlots[0].object.finishKind = c.out0;
    PlayerSlots[1].object.finishKind = c.out1;
    EXPECT_EQ(CheckRoundEnd(), c.result) << int(c.out0) << int(c.out1) << " " << c.timer;
    // Besides its return value, the check marks a knocked-out fighter with bit 0 of roundEndFlags
    // and locks its actions.
    EXPECT_EQ(PlayerSlots[0].object.roundEndFlags & 1, c.out0);
    EXPECT_EQ(PlayerSlots[0].object.actionLocked, c.out0);
    // The rows with result 0 or 99 have no knock-out, so their koWinner is a filler that is not
    // compared.
    if (c.result == 1 || c.result == 2) EXPECT_EQ(GetKoWinner(), c.koWinner);
  }
  // Tag rules: a side is out only when both its fighters are.
  SetUp();
  GameMode = GameMode::TagBattle;
  RoundTimer = 500;
  // Slot 2 is the second fighter of side 0; its side field keeps the 0 from the fill in SetUp.
  PlayerSlots[2].active = 1;
  PlayerSlots[2].object.slot = 2;
  PlayerSlots[0].object.finishKind = 1;
  EXPECT_EQ(CheckRoundEnd(), 0);
  PlayerSlots[2].object.finishKind = 1;
  EXPECT_EQ(CheckRoundEnd(), 1);
}

TEST_F(Judge, TimeOverGoesToTheMostLifeAndPerfectCountsFullLife) {
  // In the last row side 1 has far more life, 9000 against 100, but is knocked out, so side 0
  // wins. Equal life is a draw, 255.
  struct Case {
    int32_t life0, life1;
    uint8_t out1;
    uint8_t winner;
  } cases[] = {{5000, 4000, 0, 0}, {4000, 5000, 0, 1}, {4000, 4000, 0, 255}, {100, 9000, 1, 0}};
  for (const Case& c : cases) {
    SetUp();
    PlayerSlots[0].object.life = c.life0;
    PlayerSlots[1].object.life = c.life1;
    PlayerSlots[1].object.finishKind = c.out1;
    EXPECT_EQ(GetTimeOverWinner(), c.winner) << c.life0 << "/" << c.life1;
    // The call also leaves the side's life total in its record; with one fighter a side that is
    // the fighter's own life.
    EXPECT_EQ(SideRecords[0].lifeSum, c.life0);
  }
  SetUp();
  PlayerSlots[0].object.life = kLifeMax;
  EXPECT_TRUE(IsPerfect(0));
  EXPECT_FALSE(IsPerfect(1));
  GameMode = GameMode::TagBattle;  // both members must be unhurt
  EXPECT_FALSE(IsPerfect(0));
  PlayerSlots[2].active = 1;
  PlayerSlots[2].object.life = kLifeMax;
  EXPECT_TRUE(IsPerfect(0));
}

TEST_F(Judge, TheRoundClockRunsOnlyInTheFight) {
  // Any one of the four holds stops the clock and makes the call return 0. A speed of 0 is
  // different: the clock counts as running, returns 1 and takes nothing off.
  struct Case {
    int32_t stop, freeze;
    uint8_t lock, judge;
    int32_t speed;
    int ran;
    int32_t after;
  } cases[] = {
      {0, 0, 0, 0, 1, 1, 99}, {1, 0, 0, 0, 1, 0, 100}, {0, 1, 0, 0, 1, 0, 100},
      {0, 0, 1, 0, 1, 0, 100}, {0, 0, 0, 1, 1, 0, 100}, {0, 0, 0, 0, 0, 1, 100},
  };
  for (const Case& c : cases) {
    SetUp();
    RoundTimer = 100;
    StopActive = c.stop;
    Freeze = c.freeze;
    PreFightLock = c.lock;
    JudgeState = c.judge;
    TimeSpeed = c.speed;
    EXPECT_EQ(TickRoundTimer(), c.ran);
    EXPECT_EQ(RoundTimer, c.after);
  }
  SetUp();
  TimeSpeed = 1;
  // At 0 the timer stays put instead of going negative, and the call still reports a running
  // clock.
  RoundTimer = 0;
  EXPECT_EQ(TickRoundTimer(), 1);
  EXPECT_EQ(RoundTimer, 0);
  StopActive = 0;
  Freeze = 0;
}

TEST_F(Judge, TheRoundEndFadeByModeAndWinner) {
  // A won arcade match fades only for the human side, and the flags of the current battleTable row
  // choose how: 4 fades to white, 2 without white. One win of two is just a round and does not
  // fade. The one-round mode fades on a human win even with no flag set.
  struct Case {
    const char* what;
    uint32_t mode;
    uint8_t winner, wins;
    int32_t rowFlags;
    bool fades;
    int32_t white;
  } cases[] = {
      {"draw", GameMode::VsPlayer, 255, 0, 0, true, 0},
      {"versus win", GameMode::VsPlayer, 0, 2, 0, false, 0},
      {"arcade match, flag 4", GameMode::Arcade, 0, 2, 4, true, 1},
      {"arcade match, flag 2", GameMode::Arcade, 0, 2, 2, true, 0},
      {"arcade match, no flag", GameMode::Arcade, 0, 2, 1, false, 0},
      {"arcade round", GameMode::Arcade, 0, 1, 4, false, 0},
      {"arcade loss", GameMode::Arcade, 1, 2, 4, false, 0},
      {"one round, computer won", GameMode::OneRoundArcade, 1, 2, 0, false, 0},
      {"one round, human won", GameMode::OneRoundArcade, 0, 2, 0, true, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    GameMode = c.mode;
    Winner = c.winner;
    // A draw's winner is 255, which must not index RoundWins.
    if (c.winner < 2) RoundWins[c.winner] = c.wins;
    SideArcadeProgress[0].stageIndex = 3;
    SideArcadeProgress[0].battleTable[3].flags = c.rowFlags;
    FadeAlpha = 0;
    EXPECT_EQ(StepJudgeFade(), c.fades ? 1 : 0) << c.what;
    EXPECT_EQ(FadeAlpha, c.fades ? 2 : 0) << c.what;
    EXPECT_EQ(FadeWhite, c.white) << c.what;
  }
  // The fade ends at 248 and shows full.
  Winner = 255;
  // Steps add 2: 244 becomes 246 and the fade goes on, then 248 ends it, returns 0 and sets the
  // alpha to 255.
  FadeAlpha = 244;
  EXPECT_EQ(StepJudgeFade(), 1);
  EXPECT_EQ(StepJudgeFade(), 0);
  EXPECT_EQ(FadeAlpha, 255);
  FadeAlpha = 0;
}

TEST_F(Judge, SkipsAndSettledKnockOuts) {
  GameMode = GameMode::VsPlayer;
  SkipRequested = 0;
  RoundFinishKind = 2;
  EXPECT_TRUE(IsSkipRequested(0));  // a versus time over always hurries
  RoundFinishKind = 0;
  Winner = 0;
  RoundWins[0] = 2;
  SkipRequested = 1;
  EXPECT_FALSE(IsSkipRequested(0));  // a decided versus match never does
  // With argument 1 the request goes through even though the match is decided.
  EXPECT_TRUE(IsSkipRequested(1));
  SkipRequested = 0;

  EXPECT_FALSE(AreKnockedOutSettled());  // nobody is out
  PlayerSlots[1].object.roundEndFlags = 1;
  EXPECT_FALSE(AreKnockedOutSettled());  // out and still moving
  PlayerSlots[1].object.roundEndFlags = 1 | 0x10;
  EXPECT_TRUE(AreKnockedOutSettled());  // no pose to wait for
  testsupport::BattleTestWorld world;
  BattleObject* f = world.AddFighter(0, testsupport::FileOf({testsupport::MakePattern(0, {testsupport::StatusFrame(10)})}), 0);
  // ASSERT leaves the test here, so a failed add cannot lead to a null dereference below.
  ASSERT_NE(f, nullptr);
  f->roundEndFlags = 1;
  EXPECT_TRUE(AreKnockedOutSettled());  // down and free
}

}  // namespace

namespace {

// Fighters without data: no round-end poses to wait for.
class JudgeRun : public Judge {
 protected:
  void SetUp() override {
    Judge::SetUp();
    for (int s = 0; s < 2; ++s) {
      BattleObject& o = PlayerSlots[s].object;
      o.slot = static_cast<uint8_t>(s);
      o.lifeMax = 11400;
      o.life = 11400;
      // 0 is a usable pattern number, so the zero fill would read as a request; -1 stands for
      // none.
      o.requestedPattern = -1;
    }
    RoundTimer = 500;
    TimeSpeed = 1;
    PreFightLock = 0;
    // No particles run here: the knock-out banner counts as played out.
    KoBannerDone = 1;
  }
  void TearDown() override {
    SetUp();
    GameMode = 0;
    FinalRound = 0;
    KoBannerDone = 0;
  }
  // finishKind makes CheckRoundEnd see the knock-out, and flag 16 lets AreKnockedOutSettled pass
  // without a pose, which these fighters lack.
  void KnockOut(int slot) {
    BattleObject& o = PlayerSlots[slot].object;
    o.finishKind = 1;
    o.life = 0;
    o.roundEndFlags |= 16;
  }
  // Judge steps until an end reason (or the battle scene's re-entry) appears.
  int RunUntilDecided() {
    // The flag is one of the two stop conditions, so a leftover 1 would end the run at frame 0.
    // EndReason is not cleared here and must be 0 on entry.
    SceneEnterFlag = 0;
    for (int frame = 0; frame < 3000; ++frame) {
      JudgeRound();
      // Only JudgeRound runs in this loop, so the judge's wait is counted down by hand.
      if (JudgeWait > 0) --JudgeWait;
      if (EndReason != 0 || SceneEnterFlag) return frame;
    }
    return -1;
  }
};

TEST_F(JudgeRun, RoundEndsDecideTheMatch) {
  // End reason 1 is a won match, 2 a drawn one and 255 leads to another round. At 1-1 a double
  // knock-out ends a VsCpu match as a draw, but arcade raises FinalRound to 255 and plays on. If
  // that round is drawn too, as in the last row with equal life at time over, the win goes to side
  // 1 because HumanSide is 0.
  struct Case {
    const char* what;
    uint32_t mode;
    int rounds;
    uint8_t winsBefore0, winsBefore1;
    int32_t finalBefore;
    bool ko0, ko1, timeOver;
    uint8_t winner, endReason;
    int32_t finalAfter;
  } cases[] = {
      {"knock-out ends a one-round match", GameMode::VsCpu, 1, 0, 0, 0, false, true, false, 0, 1, 0},
      {"knock-out of the first of two rounds", GameMode::VsCpu, 2, 0, 0, 0, false, true, false, 0, 255, 0},
      {"side 0 knocked out", GameMode::VsPlayer, 1, 0, 0, 0, true, false, false, 1, 1, 0},
      {"double knock-out in versus", GameMode::VsCpu, 2, 1, 1, 0, true, true, false, 255, 2, 1},
      {"double knock-out at match point: the next round decides", GameMode::Arcade, 2, 1, 1, 0, true, true, false, 255, 255, 255},
      {"undecided round after the double knock-out", GameMode::Arcade, 2, 1, 1, 1, true, true, false, 255, 255, 255},
      {"time over draw in versus", GameMode::VsPlayer, 2, 0, 0, 0, false, false, true, 255, 2, 0},
      {"sudden decision draw goes against the human", GameMode::Arcade, 2, 1, 1, 255, false, false, true, 1, 1, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    GameMode = c.mode;
    RoundsToWin = c.rounds;
    RoundWins[0] = c.winsBefore0;
    RoundWins[1] = c.winsBefore1;
    FinalRound = c.finalBefore;
    if (c.ko0) KnockOut(0);
    if (c.ko1) KnockOut(1);
    if (c.timeOver) RoundTimer = 0;
    ASSERT_GE(RunUntilDecided(), 0) << "the judge never decided";
    EXPECT_EQ(Winner, c.winner);
    EXPECT_EQ(EndReason, c.endReason);
    EXPECT_EQ(FinalRound, c.finalAfter);
  }
}

TEST_F(JudgeRun, AKnockOutGivesTheWinnerItsMarkAndFreezesTheFinish) {
  GameMode = GameMode::VsCpu;
  RoundsToWin = 2;
  KnockOut(1);
  // One step is enough to detect the knock-out and start the finish; the win and its mark are
  // checked after the full run.
  JudgeRound();
  EXPECT_EQ(JudgeState, 199);
  EXPECT_EQ(FinishHold, 60);
  EXPECT_EQ(PendingSlowMotion, 90);
  EXPECT_EQ(PlayerSlots[1].object.actionLocked, 1);
  RunUntilDecided();
  EXPECT_EQ(RoundWins[0], 1);
  EXPECT_EQ(WinMarks[0][0], 100) << "a plain knock-out's mark, pending for this round";
}

TEST_F(JudgeRun, PracticeRestartsTheScene) {
  GameMode = GameMode::Practice;
  KnockOut(1);
  // Practice stops the run through SceneEnterFlag, not through an end reason, which is why
  // EndReason stays 0.
  ASSERT_GE(RunUntilDecided(), 0);
  EXPECT_EQ(SceneEnterFlag, 1);
  EXPECT_EQ(EndReason, 0);
  EXPECT_EQ(JudgeState, 254);
}

}  // namespace
