// The ranking screen as tables: pivot, rows, the first place's timing, the exits,
// the scroll, the plate and style maps, and what a stored table may hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/PlayerInput.h"
#include "arcade/Bookkeeping.h"
#include "arcade/Credits.h"
#include "scenes/Ranking.h"
#include "scenes/SceneManager.h"

namespace {

TEST(RankingLayout, ThePivotSwingsInOverTwoSeconds) {
  const struct {
    float t, x, y;
  } cases[] = {{0, 940, 1140}, {1, -20, 465}, {2, -340, 240}, {5, -340, 240}};
  for (const auto& c : cases) {
    RankingPoint p = RankingPivot(c.t);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.t;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.t;
  }
}

TEST(RankingLayout, RowsStartInTurnAndComeToRestOnTheArc) {
  // The starts follow 1.4 - 0.1 * k, so the row with the highest k moves first. The rest angles
  // are 7 degrees apart, with a wider gap of 9 between k = 5 and k = 6.
  const struct {
    int k;
    float start, restAngle;
    int x, y;  // anchor at rest
  } rows[] = {
      {1, 1.3f, 95, 68, 275}, {2, 1.2f, 102, 61, 325}, {5, 0.9f, 123, 3, 463},
      {6, 0.8f, 132, -35, 514}, {9, 0.5f, 153, -153, 605},
  };
  for (const auto& r : rows) {
    RankingRowLayout before = LayoutRankingRow(r.k, r.start, 0);
    EXPECT_FLOAT_EQ(before.start, r.start) << r.k;
    EXPECT_FLOAT_EQ(before.p, 0) << r.k;
    EXPECT_FLOAT_EQ(before.alpha, 0) << r.k << ": not drawn before its start";
    EXPECT_EQ(before.layer, 512);
    EXPECT_FLOAT_EQ(before.angle, -40) << r.k;

    // A row travels for 1.5 s, so 0.75 s after its start p is 0.5 and the eased e is 0.75.
    RankingRowLayout mid = LayoutRankingRow(r.k, r.start + 0.75f, 0);
    EXPECT_FLOAT_EQ(mid.p, 0.5f);
    EXPECT_FLOAT_EQ(mid.e, 0.75f);
    EXPECT_FLOAT_EQ(mid.alpha, 255) << "fully faded in from a quarter of the way";
    EXPECT_EQ(mid.layer, 512);

    // The last row to start is k = 1 at 1.3 s, and 1.3 + 1.5 = 2.8. Arriving also moves a row from
    // layer 512 to 527.
    RankingRowLayout rest = LayoutRankingRow(r.k, 2.8f, 0);
    EXPECT_FLOAT_EQ(rest.e, 1) << r.k << ": every row has arrived at 2.8 s";
    EXPECT_FLOAT_EQ(rest.angle, r.restAngle) << r.k;
    EXPECT_EQ(rest.x, r.x) << r.k;
    EXPECT_EQ(rest.y, r.y) << r.k;
    EXPECT_EQ(rest.layer, 527);
  }
  // The fade covers the first quarter of the travel: 0.1875 / 1.5 = 0.125, which is half of that
  // quarter and gives half of 255.
  RankingRowLayout early = LayoutRankingRow(9, 0.5f + 0.1875f, 0);  // p = 1/8
  EXPECT_FLOAT_EQ(early.alpha, 127.5f);
}

TEST(RankingLayout, RowsAboveThePivotFadeOverFifteenDegrees) {
  // One unit of scroll turns a row by 0.8 degrees, and alpha falls from 255 at 90 degrees to 0 at
  // 75. With k = 1 and scroll -10 the angle is 95 - 8 = 87, and 12 / 15 * 255 = 204. Beyond either
  // end the alpha is clamped.
  const struct {
    int k, scroll;
    float angle, alpha;
  } cases[] = {
      {1, 0, 95, 255}, {1, -5, 91, 255}, {1, -10, 87, 204}, {1, -15, 83, 136}, {1, -25, 75, 0}, {1, -50, 55, 0},
      {3, -30, 85, 170},
  };
  for (const auto& c : cases) {
    RankingRowLayout r = LayoutRankingRow(c.k, 4.0f, c.scroll);
    EXPECT_NEAR(r.angle, c.angle, 1e-3) << c.k << " " << c.scroll;
    EXPECT_NEAR(r.alpha, c.alpha, 1e-2) << c.k << " " << c.scroll;
  }
}

TEST(RankingLayout, TheFirstPlaceArrivesFromTwoAndAHalfSeconds) {
  // Alpha climbs by 255 a second from 2.5 s, which gives 127.5 at 3.0. The glow holds at 1 until
  // 3.5 s and then loses 1 a second, so it is 0.7 at 3.8 and gone at 4.5. The glyph and plate have
  // not moved yet at 3.0 s.
  const struct {
    float t, alpha;
    int glyphX, plateX, lineX;
    float glow;
    bool styleShown;
  } cases[] = {
      {2.5f, 0, -434, -256, -320, 1, false},  {3.0f, 127.5f, -434, -256, -204, 1, false},
      {3.5f, 255, -20, 5, 0, 1, false},        {3.8f, 255, 16, 16, 0, 0.7f, true},
      {4.0f, 255, 16, 16, 0, 0.5f, true},      {4.5f, 255, 16, 16, 0, 0, true},
  };
  for (const auto& c : cases) {
    TopRankLayout top = LayoutTopRank(c.t);
    EXPECT_NEAR(top.alpha, c.alpha, 1e-3) << c.t;
    EXPECT_EQ(top.glyphX, c.glyphX) << c.t;
    EXPECT_EQ(top.plateX, c.plateX) << c.t;
    EXPECT_EQ(top.lineX, c.lineX) << c.t;
    EXPECT_NEAR(top.glow, c.glow, 1e-4) << c.t;
    EXPECT_EQ(top.styleShown, c.styleShown) << c.t;
  }
}

TEST(RankingLayout, PlateAndStyleMaps) {
  // Characters without a plate give -1 and the plates after them close up. With 16 missing, 17
  // uses plate 16; with 19 missing too, 20 uses plate 18. Numbers outside the cast also give -1.
  const struct {
    int character, plate;
  } plates[] = {{0, 0},   {15, 15}, {16, -1}, {17, 16}, {18, 17}, {19, -1}, {20, 18}, {21, -1}, {22, 19},
                {23, 20}, {24, -1}, {25, 21}, {26, -1}, {27, -1}, {28, 22}, {35, 29}, {36, -1}, {99, -1},
                {-1, -1}, {100, -1}, {1 << 30, -1}};
  for (const auto& p : plates) EXPECT_EQ(NamePlateIndex(p.character), p.plate) << p.character;
  // Styles 0 and 1 swap their glyphs, and values outside the known styles fall back to glyph 3.
  const struct {
    int style, glyph;
  } styles[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {-1, 3}, {1000, 3}};
  for (const auto& s : styles) EXPECT_EQ(StyleGlyph(s.style), s.glyph) << s.style;
}

TEST(RankingLayout, StoredRowsAreReadWithinTheirBounds) {
  // Scores are padded to ten digits. Negative ones become 0 and large ones stop at 4294967295, so
  // the text fits the eleven bytes with its terminator.
  const struct {
    int64_t score;
    const char* text;
  } scores[] = {{0, "0000000000"},           {123456, "0000123456"},        {-5, "0000000000"},
                {INT64_MIN, "0000000000"},  {429496729599, "4294967295"},  {INT64_MAX, "4294967295"}};
  for (const auto& s : scores) {
    char text[11];
    FormatRankingScore(s.score, text);
    EXPECT_STREQ(text, s.text) << s.score;
  }
  RankingEntry e{};
  std::memcpy(e.initials, "ABCD", 4);  // no terminator
  EXPECT_EQ(RankingInitialsLength(e), 3);
  // A zero inside the field ends the initials early, so the D behind it is not counted. Without
  // any zero the length stops at 3.
  std::memcpy(e.initials, "AB\0D", 4);
  EXPECT_EQ(RankingInitialsLength(e), 2);
  // The digits show palette + 1 modulo 100, brought into 0 to 99: 250 gives 51, and -5 gives -4
  // and so 96. INT32_MAX gives 48, which needs the addition done in a wider type than 32 bits.
  const struct {
    int32_t palette;
    int tens, ones;
  } palettes[] = {{0, 0, 1}, {8, 0, 9}, {9, 1, 0}, {98, 9, 9}, {99, 0, 0}, {250, 5, 1}, {-1, 0, 0},
                  {-5, 9, 6}, {INT32_MAX, 4, 8}, {INT32_MIN, 5, 3}};
  for (const auto& p : palettes) {
    int tens = -1, ones = -1;
    PaletteDigits(p.palette, &tens, &ones);
    EXPECT_EQ(tens, p.tens) << p.palette;
    EXPECT_EQ(ones, p.ones) << p.palette;
  }
}

// The scene run frame by frame, without a device or pictures.
class RankingScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneState();
    for (auto& r : InputRecords) r = InputRecord{};
    CreditAdded[0] = CreditAdded[1] = MayStart[0] = MayStart[1] = 0;
  }
  void TearDown() override {
    for (auto& r : InputRecords) r = InputRecord{};
    CreditAdded[0] = CreditAdded[1] = MayStart[0] = MayStart[1] = 0;
    LoadedBookkeeping = nullptr;
    FreeRankingScreen();
    ResetSceneState();
  }
  static void Enter(int fromTitle) {
    // The origin is set before the scene runs, because it decides whether the scene scrolls and
    // whether time and coins can end it.
    RankingFromTitle = fromTitle;
    ChangeScene(SceneId::Ranking);
  }
  // Frames until the scene ends (at most `limit`) -> the frame count; `result` gets
  // the result.
  static int RunUntilEnd(int* result, int limit = 2000, void (*each)(int frame) = nullptr) {
    for (int frame = 1; frame <= limit; ++frame) {
      if (each) each(frame);
      int r = RunRankingScene();
      if (r != 0) {
        *result = r;
        return frame;
      }
    }
    *result = 0;
    // The count alone cannot tell a scene that ended on the last allowed frame from one that did
    // not end. A result of 0 marks the second.
    return limit;
  }
};

TEST_F(RankingScene, AfterAnAttractCycleItEndsByItselfAfterTenSeconds) {
  Enter(0);
  int result = 0;
  // At 60 frames a second, frame 600 is exactly 10 s and still runs. The scene ends on the frame
  // after it.
  EXPECT_EQ(RunUntilEnd(&result), 601);
  EXPECT_EQ(result, 1);
}

TEST_F(RankingScene, ACoinOrAStartablePlayerEndsTheAttractRankingWithTwo) {
  const struct {
    int* flag;
  } cases[] = {{&CreditAdded[0]}, {&CreditAdded[1]}, {&MayStart[0]}, {&MayStart[1]}};
  for (const auto& c : cases) {
    Enter(0);
    // Half a second in, a button would still be ignored, so this also shows that coins and starts
    // do not wait for the first second.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(RunRankingScene(), 0);
    *c.flag = 1;
    EXPECT_EQ(RunRankingScene(), 2);
    *c.flag = 0;
  }
  // From the title a coin changes nothing.
  Enter(1);
  CreditAdded[0] = 1;
  // 700 frames go past the 601 at which the attract ranking ends, so neither the coin nor the time
  // limit applies here.
  for (int i = 0; i < 700; ++i) ASSERT_EQ(RunRankingScene(), 0);
  CreditAdded[0] = 0;
}

void PressAOn(int frame) {
  InputRecords[0] = InputRecord{};
  // Frame 60 is exactly one second and does not count yet, so the press at 70 is the first that
  // can end the scene. The record is cleared above, so each press lasts one frame.
  if (frame == 30 || frame == 60 || frame == 70) InputRecords[0].buttons[0] = kInputHeld | kInputPressed;
}

TEST_F(RankingScene, FromTheTitleAButtonEndsItOnlyAfterTheFirstSecond) {
  Enter(1);
  int result = 0;
  EXPECT_EQ(RunUntilEnd(&result, 2000, PressAOn), 70) << "presses at frames 30 and 60 are within the first second";
  EXPECT_EQ(result, 1);
  // In the attract mode too, after the first second.
  Enter(0);
  EXPECT_EQ(RunUntilEnd(&result, 2000, PressAOn), 70);
  EXPECT_EQ(result, 1);
}

void HoldDown(int) {
  InputRecords[1] = InputRecord{};
  // A held direction without the change bit, on the second player's record. It moves the list one
  // unit in every frame it is held.
  InputRecords[1].menuDirection = 2;
}
void HoldUp(int) {
  InputRecords[1] = InputRecord{};
  InputRecords[1].menuDirection = 8;
}

TEST_F(RankingScene, ScrollingOnlyFromTheTitleAndNeverPastRest) {
  Enter(1);
  for (int i = 0; i < 40; ++i) {
    HoldDown(i);
    ASSERT_EQ(RunRankingScene(), 0);
  }
  EXPECT_EQ(RankingScreen.scroll, -40);
  // Twenty frames more than the way back needs, so the scroll would end at 20 if it were not
  // stopped at 0.
  for (int i = 0; i < 60; ++i) {
    HoldUp(i);
    ASSERT_EQ(RunRankingScene(), 0);
  }
  EXPECT_EQ(RankingScreen.scroll, 0);
  Enter(0);
  for (int i = 0; i < 40; ++i) {
    HoldDown(i);
    ASSERT_EQ(RunRankingScene(), 0);
  }
  EXPECT_EQ(RankingScreen.scroll, 0) << "the attract ranking does not scroll";
}

TEST_F(RankingScene, TheEntryCopiesTheTableAndClearsBothPlayersCredits) {
  Bookkeeping book{};
  SetDefaultRanking(&book.ranking);
  LoadedBookkeeping = &book;
  for (PlayerCreditState& p : PlayerCredits) {
    p.playing = 1;
    p.creditMode = 2;
    p.entryState = 1;
    p.continueFrames = 300;
    p.endOfGame = 1;
    // Paid credits are the one field that entering the screen must keep. The others are given
    // non-zero values so that clearing them can be seen.
    p.credits = 4;
  }
  Enter(0);
  ASSERT_EQ(RunRankingScene(), 0);
  EXPECT_EQ(RankingScreenTable.magic, 0u);
  EXPECT_EQ(RankingScreenTable.rows[0].score, 856000);
  EXPECT_EQ(RankingScreenTable.rows[9].score, 165000);
  EXPECT_STREQ(RankingScreenTable.rows[3].initials, "CVO");
  for (const PlayerCreditState& p : PlayerCredits) {
    EXPECT_EQ(p.playing | p.creditMode | p.entryState | p.continueFrames | p.endOfGame, 0);
    EXPECT_EQ(p.credits, 4);
  }
  book.ranking.rows[0].score = 1;
  ASSERT_EQ(RunRankingScene(), 0);
  EXPECT_EQ(RankingScreenTable.rows[0].score, 856000) << "the copy is taken on entry only";

  // Entering again without bookkeeping must give empty rows, not the table copied on the previous
  // entry.
  LoadedBookkeeping = nullptr;
  Enter(0);
  ASSERT_EQ(RunRankingScene(), 0);
  for (const RankingEntry& row : RankingScreenTable.rows) {
    EXPECT_EQ(row.score, 0);
    EXPECT_EQ(row.character, 0);
    EXPECT_EQ(row.initials[0], 0);
  }
  // The fixture does not reset the player credits, so the test leaves them at their defaults.
  for (auto& p : PlayerCredits) p = PlayerCreditState{};
}

}  // namespace
