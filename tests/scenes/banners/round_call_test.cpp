// The round call: its timeline, sounds, round word, status lines, caption, the fight
// request and the fight call, pauses, and what a missing target or picture does.
#include <algorithm>
#include <set>

#include "banner_fixture.h"
#include "scenes/RampProgress.h"

namespace bannertest {
namespace {

using RoundCallTest = BannerTest;

TEST(RampProgressTest, RisesOrFallsOverItsSpan) {
  const struct {
    float now, start, duration;
    int reverse;
    float value;
  } cases[] = {
      {0, 0, 2, 0, 0},   {1, 0, 2, 0, 0.5f}, {3, 0, 2, 0, 1},     {-1, 0, 2, 0, 0},
      {0, 0, 2, 1, 1},   {1, 0, 2, 1, 0.5f}, {3, 0, 2, 1, 0},     {-1, 0, 2, 1, 1},
      {5, 1, 0, 0, 1},   {0, 1, 0, 1, 1},    {1.5f, 1, 1, 1, 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(RampProgress(c.now, c.start, c.duration, c.reverse), c.value)
        << c.now << " " << c.start << " " << c.duration << " " << c.reverse;
  }
}

// The state after the update whose clock (before its step) is t = (updates - 1) / 60.
TEST_F(RoundCallTest, TimelineAtItsBreakpoints) {
  const struct {
    int updates;  // t = (updates - 1) / 60
    float veil, band, noise, typed, diskOffset, diskAlpha, flicker, flare, flareScale, cluster, programme;
  } rows[] = {
      // t 0: no veil, the disks far out, nothing typed.
      {1, 1.0f, 0, 0, 0, 240, 1, 0, 0, 2.0f, 0, 480},
      // t 0.2: the veil closing, the disks sweeping in; the flare not yet.
      {13, 0.6f, 0, 0, 0, 9.6f, 1, 0, 0, 2.0f, 0, 480},
      // t 0.5: the band and the typing start, the flare a third through.
      {31, 0.5f, 0, 0, 0, -12, 0.5f, 0, 2.0f / 3.0f, 1.6f + 0.5f / 3.0f, 0, 480},
      // t 0.8: band 0.84 open, 38.4 characters, the cluster at 0.6, the programme rising;
      // the disks keep the values of their last sweep step (t 44/60).
      {49, 0.5f, 134.4f, 134.4f, 38.4f, -23.2f, 1.0f / 30.0f, 0, 0.2666667f, 1.6f + 0.5f * 0.7333333f, 0.6f, 403.2f},
      // t 1.2: full band, the flicker at its second step, the flare out.
      {73, 0.5f, 160, 160, 89.6f, -23.2f, 1.0f / 30.0f, 1.0f / 3.0f, 0, 1.6f + 0.5f * 0.9866667f, 1, 300.8f},
      // t 1.6: the flicker done.
      {97, 0.5f, 160, 160, 140.8f, -23.2f, 1.0f / 30.0f, 1, 0, 1.6f + 0.5f * 0.9866667f, 1, 198.4f},
      // t 3.6: the band opening towards the full screen, the noise band kept.
      {217, 0.5f, 211.2f, 160, 396.8f, -23.2f, 1.0f / 30.0f, 1, 0, 1.6f + 0.5f * 0.9866667f, 1, -313.6f},
      // t 3.9: the band open.
      {235, 0.5f, 480, 160, 435.2f, -23.2f, 1.0f / 30.0f, 1, 0, 1.6f + 0.5f * 0.9866667f, 1, -390.4f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.updates);
    StartRound(2);
    for (int i = 0; i < r.updates; ++i) UpdateRoundCall();
    const RoundCallState& s = RoundCall;
    EXPECT_NEAR(s.veilAlpha, r.veil, 1e-3);
    EXPECT_NEAR(s.bandHeight, r.band, 0.05);
    EXPECT_NEAR(s.noiseBandHeight, r.noise, 0.05);
    EXPECT_NEAR(s.typedChars, r.typed, 0.05);
    EXPECT_NEAR(s.glyphTime, r.typed / 128.0f, 1e-3);
    EXPECT_NEAR(s.diskOffset, r.diskOffset, 0.05);
    EXPECT_NEAR(s.diskAlpha, r.diskAlpha, 1e-3);
    EXPECT_NEAR(s.flicker, r.flicker, 1e-3);
    EXPECT_NEAR(s.flareAlpha, r.flare, 1e-3);
    if (r.flare > 0) EXPECT_NEAR(s.flareScale, r.flareScale, 1e-3);
    EXPECT_NEAR(s.clusterAlpha, r.cluster, 1e-3);
    EXPECT_NEAR(s.programmeY, r.programme, 0.05);
    EXPECT_EQ(RoundCallDone, 0);
  }
}

TEST_F(RoundCallTest, DoneOnceTheClockReachesFourSeconds) {
  StartRound(1);
  for (int i = 0; i < 240; ++i) UpdateRoundCall();
  EXPECT_EQ(RoundCallDone, 0) << "t 3.983 s before the last step";
  UpdateRoundCall();
  EXPECT_EQ(RoundCallDone, 1) << "the update at t 4.0";
  StartRound(2);
  EXPECT_EQ(RoundCallDone, 0) << "a start clears it";
}

TEST_F(RoundCallTest, SoundsOfTheRoundAndOfTheFinalRound) {
  const struct {
    int number;
    bool winner;
    int first;   // requested once t > 0.5, -1 none
    int second;  // requested once t > 1.5, -1 none
  } cases[] = {{1, false, 75, 77}, {3, false, 75, 79}, {9, false, 75, 85}, {0, false, 86, -1}, {-1, true, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    if (c.winner) {
      StartWinnerBanner();
    } else {
      StartRound(c.number);
    }
    std::vector<std::pair<int, int>> heard;  // update, sound
    for (int i = 0; i < 120; ++i) {
      ClearSoundRequests();
      UpdateRoundCall();
      for (int n = 0; n < kSoundRequestCount; ++n)
        if (SoundRequests[n]) heard.push_back({i, n});
    }
    // The first update whose clock is past 0.5 (31/60) or 1.5 (91/60).
    std::vector<std::pair<int, int>> want;
    if (c.first >= 0) want.push_back({31, c.first});
    if (c.second >= 0) want.push_back({91, c.second});
    EXPECT_EQ(heard, want);
  }
}

// The round word in list A (the first render pass): cells shown, their sources, and
// the partly-due cell in its highlighted form, left of its place.
TEST_F(RoundCallTest, RoundWordCellsFollowTheGlyphTime) {
  struct Cell {
    int x, sx, sy;
  };
  const struct {
    int number;
    float glyphTime;
    std::vector<Cell> cells;
  } cases[] = {
      // 3.2 cells: R O U, then N partly due (glyph 3 highlighted: cell 4 of row 112).
      {3, 0.2f, {{32, 0, 0}, {68, 56, 0}, {104, 112, 0}, {140 - 51, 224, 112}}},
      // 5.6 cells: ROUND, then the digit 3, 36 further right, highlighted.
      {3, 0.35f,
       {{32, 0, 0}, {68, 56, 0}, {104, 112, 0}, {140, 168, 0}, {176, 224, 0}, {248 - 25, 224, 168}}},
      // All six: the digit 8 from row 56; its highlighted form would be (0, 168).
      {8, 1.0f, {{32, 0, 0}, {68, 56, 0}, {104, 112, 0}, {140, 168, 0}, {176, 224, 0}, {248, 448, 56}}},
      // The final round, exactly 8 cells due: nothing partly due.
      {0, 0.5f,
       {{32, 280, 0}, {68, 336, 0}, {104, 168, 0}, {140, 392, 0}, {176, 448, 0}, {212, 0, 0}, {248, 56, 0},
        {284, 112, 0}}},
      // The final round's ten cells at most, the D last.
      {0, 2.0f,
       {{32, 280, 0}, {68, 336, 0}, {104, 168, 0}, {140, 392, 0}, {176, 448, 0}, {212, 0, 0}, {248, 56, 0},
        {284, 112, 0}, {320, 168, 0}, {356, 224, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " at " << c.glyphTime);
    StartRound(c.number);
    RoundCall.glyphTime = c.glyphTime;
    DrawRound();
    std::vector<Quad> cells;
    for (const Quad& q : With(Passes()[1], Tex(RoundCallRes.sheet)))
      if (q.y() == 32 && q.w() == 56) cells.push_back(q);
    std::sort(cells.begin(), cells.end(), [](const Quad& a, const Quad& b) { return a.sx + 1000 * a.sy < b.sx + 1000 * b.sy || (a.sx + 1000 * a.sy == b.sx + 1000 * b.sy && a.x0 < b.x0); });
    std::vector<Cell> want = c.cells;
    std::sort(want.begin(), want.end(), [](const Cell& a, const Cell& b) { return a.sx + 1000 * a.sy < b.sx + 1000 * b.sy || (a.sx + 1000 * a.sy == b.sx + 1000 * b.sy && a.x < b.x); });
    ASSERT_EQ(cells.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(cells[i].x(), want[i].x) << i;
      EXPECT_EQ(cells[i].sx, want[i].sx) << i;
      EXPECT_EQ(cells[i].sy, want[i].sy) << i;
    }
  }
}

// Status lines: the revealed pictures grow 7 (line 1) and 5 (line 2) pixels a
// character, the rest of the typed characters are random digits except at blanks,
// and the stage name follows line 1 past 248 pixels.
TEST_F(RoundCallTest, StatusLinesRevealTextStageNameAndRandomDigits) {
  const struct {
    float typed;
    int stage;
    int line1Width, stageWidth, line2Width;
    int digits1, digits2;
  } cases[] = {
      {40, 3, 56, 0, 0, 28, 18},     // r 8: digits 8-39 but the blanks 13, 27, 34; 0-23 but six blanks
      {100, 3, 248, 228, 260, 0, 25},  // line 1 whole, the stage name 228 wide; line 2 at 52
      {100, 150, 248, 0, 260, 0, 25},  // a stage outside the 100 pictures: no name
      {100, 5, 248, 0, 260, 0, 25},    // a stage without its picture: no name
      {300, 3, 248, 228, 438, 0, 0},
      {20, 3, 0, 0, 0, 17, 3},  // nothing revealed: 20 characters less the blanks 1, 7, 13; line 2 at 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " stage " << c.stage);
    StartRound(2, 3);
    CurrentStage = c.stage;
    RoundCall.typedChars = c.typed;
    DrawRound();
    const std::vector<Quad> pass = Passes()[1];
    const std::vector<Quad> sheet = With(pass, Tex(RoundCallRes.sheet));
    int line1 = 0, line2 = 0, rounds = 0, digits1 = 0, digits2 = 0;
    std::set<int> digitSources;
    for (const Quad& q : sheet) {
      if (q.y() == 107 && q.x() == 48) line1 = q.w();
      if (q.y() == 107 && q.x() == 40) {
        ++rounds;
        EXPECT_EQ(q.sx, 32) << "rounds to win 3";
        EXPECT_EQ(q.sy, 298);
      }
      if (q.y() == 125) line2 = q.w();
      if (q.y() == 108) {
        ++digits1;
        EXPECT_EQ((q.x() - 32) % 7, 0);
        EXPECT_LT(q.sx, 80);
        digitSources.insert(q.sx);
      }
      if (q.y() == 124) {
        ++digits2;
        EXPECT_GE(q.sx, 80);
      }
      if (q.y() == 108 || q.y() == 124) EXPECT_EQ(q.sx % 8, 0);
    }
    EXPECT_EQ(line1, c.line1Width);
    EXPECT_EQ(rounds, c.line1Width ? 1 : 0);
    EXPECT_EQ(line2, c.line2Width);
    EXPECT_EQ(digits1, c.digits1);
    EXPECT_EQ(digits2, c.digits2);
    if (c.digits1 > 10) EXPECT_GT(digitSources.size(), 3u) << "random digits";
    int stage = 0;
    for (const Quad& q : With(pass, Tex(RoundCallRes.stageNames[3]))) {
      stage = q.w();
      EXPECT_EQ(q.x(), 295);
    }
    EXPECT_EQ(stage, c.stageWidth);
  }
}

TEST_F(RoundCallTest, CaptionTypesItsCharactersWithTheCursorAtTheLast) {
  const int advances[12] = {18, 14, 18, 18, 20, 19, 18, 35, 26, 30, 28, 28};
  for (int typed = 1; typed < 12; ++typed) {
    SCOPED_TRACE(typed);
    StartRound(1);
    RoundCallCaption.clock = 1.0f;
    RoundCallCaption.typed = typed;
    ClearDrawList(&DefaultDrawList);
    DrawRoundCallCaption();
    std::vector<Quad> quads = Queued();
    int x = 184, lastX = 184;
    std::vector<int> charX;
    for (int i = 0; i < typed; ++i) {
      lastX = x;
      if (i != 7) charX.push_back(x);
      x += advances[i];
    }
    std::vector<int> seen;
    int cursors = 0;
    for (const Quad& q : quads) {
      EXPECT_EQ(q.layer, 756);
      EXPECT_EQ(q.y(), 224);
      if (q.sx == 264 && q.sy == 328 && q.sw == 32) {
        ++cursors;
        EXPECT_EQ(q.x(), lastX);
        EXPECT_EQ(q.w(), typed - 1 >= 8 ? 32 : 24) << "as wide as the character, 24 for the blank";
      } else {
        seen.push_back(q.x());
      }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, charX) << "the eighth character has width 0";
    EXPECT_EQ(cursors, 1);
  }
}

TEST_F(RoundCallTest, CaptionWaitsTypesAndGlitches) {
  StartRound(1);
  int firstTyped = -1, allTyped = -1;
  std::vector<int> steps;
  for (int i = 0; i < 200; ++i) {
    UpdateRoundCallCaption();
    const RoundCallCaptionState& c = RoundCallCaption;
    if (firstTyped < 0 && c.typed > 0) firstTyped = i;
    if (allTyped < 0 && c.typed == 12) allTyped = i;
    if (c.typed == 12 && (steps.empty() || steps.back() != c.glitchStep)) steps.push_back(c.glitchStep);
    if (allTyped >= 0 && i > allTyped)
      EXPECT_EQ(c.blink, static_cast<int>(std::floor((c.typingClock - 1.0f / 60.0f) / 0.4f)) % 2) << i;
    else
      EXPECT_EQ(c.blink, 0);
  }
  // Nothing before 0.8 s; then one character each 0.05 s (3 updates).
  EXPECT_GE(firstTyped, 50);
  EXPECT_LE(firstTyped, 53);
  EXPECT_GE(allTyped - firstTyped, 32);
  EXPECT_LE(allTyped - firstTyped, 35);
  // The glitch loop: rest at step 3, then 0, 1, 2 and back to rest, again and again.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[0], 3);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(steps[i], (steps[i - 1] + 1) % 4) << i;
  const float pause = RoundCallCaption.glitchPause;
  EXPECT_TRUE(std::fabs(pause - 1.0f / 15.0f) < 1e-6 || std::fabs(pause - 0.3f) < 1e-6) << pause;
  // All typed: the whole caption in its glitch step, the cursor when blinking.
  RoundCallCaption.glitchStep = 2;
  RoundCallCaption.blink = 1;
  ClearDrawList(&DefaultDrawList);
  DrawRoundCallCaption();
  std::vector<Quad> quads = Queued();
  ASSERT_EQ(quads.size(), 2u);
  bool whole = false, cursor = false;
  for (const Quad& q : quads) {
    if (q.x() == 160 && q.w() == 288 && q.sy == 424) whole = true;
    if (q.x() == 432 && q.w() == 24 && q.sx == 264) cursor = true;
  }
  EXPECT_TRUE(whole);
  EXPECT_TRUE(cursor);
}

TEST_F(RoundCallTest, WipeSetsTheFightRequestOnceAndFades) {
  StartRound(1);
  RoundCallCaption.typed = 12;
  const struct {
    float clock;
    int requestBefore, requestAfter;
    int edgeX;      // -1 no edge
    int fadeAlpha;  // -1 no fading block
    bool caption;
  } cases[] = {
      {2.4f, 0, 0, -1, -1, true},  {2.55f, 0, 0, 387, -1, true}, {2.75f, 0, 1, -1, 212, true},
      {2.75f, 2, 2, -1, 212, false}, {3.1f, 2, 2, -1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    RoundCallCaption.clock = c.clock;
    FightCallRequest = c.requestBefore;
    ClearDrawList(&DefaultDrawList);
    DrawRoundCallCaption();
    EXPECT_EQ(FightCallRequest, c.requestAfter);
    std::vector<Quad> quads = Queued();
    int edge = -1, fade = -1;
    bool caption = false;
    for (const Quad& q : quads) {
      if (q.texture == Tex(RoundCallRes.captionEdge)) {
        edge = q.x();
        EXPECT_EQ(q.layer, 757);
      }
      if (!q.texture && q.x() == 0 && q.y() == 160) fade = q.alpha();
      if (q.texture == Tex(RoundCallRes.captionFont)) caption = true;
    }
    EXPECT_EQ(edge, c.edgeX);
    EXPECT_EQ(fade, c.fadeAlpha);
    EXPECT_EQ(caption, c.caption);
  }
}

// The battle's particles, as they run the banners each frame: the round call asks
// for the fight call, which is spawned the next frame; it frees the fighters at 1 s
// and ends at 3 s. Paused frames skip the updates, never the drawing.
struct Runner {
  bool roundLive = true, fightLive = false;
  int frame = 0, requestFrame = -1, spawnFrame = -1, releaseFrame = -1, doneFrame = -1;
  void Frame(bool paused) {
    ClearDrawList(&DefaultDrawList);
    if (roundLive) {
      if (!paused) {
        UpdateRoundCall();
        UpdateRoundCallCaption();
      }
      if (FightCallRequest == 1) {
        StartFightCall();
        FightCallRequest = 2;
        fightLive = true;
        spawnFrame = frame;
      }
      DrawRoundCall();
      const int before = FightCallRequest;
      DrawRoundCallCaption();
      if (before == 0 && FightCallRequest == 1) requestFrame = frame;
      if (RoundCallDone) roundLive = false;
    }
    if (fightLive) {
      if (!paused) UpdateFightCall();
      DrawFightCall();
      if (!paused && FightCallReleased && releaseFrame < 0) releaseFrame = frame;
      if (!paused && FightCallDone) {
        fightLive = false;
        doneFrame = frame;
      }
    }
    ++frame;
  }
};

TEST_F(RoundCallTest, FightRequestSpawnReleaseAndDone) {
  StartRound(1);
  Runner r;
  for (int i = 0; i < 400; ++i) r.Frame(false);
  // The caption's clock reaches 2.7 s with its 162nd update (frame 161 from 0).
  EXPECT_EQ(r.requestFrame, 161);
  EXPECT_EQ(r.spawnFrame, r.requestFrame + 1);
  // 1 s after the fight call started (its 61st update, t 60/60), done at 3 s.
  EXPECT_EQ(r.releaseFrame, r.spawnFrame + 60);
  EXPECT_EQ(r.doneFrame, r.spawnFrame + 180);
  EXPECT_FALSE(r.roundLive);
}

TEST_F(RoundCallTest, PausedFramesFreezeTheClocksAndKeepDrawing) {
  StartRound(1);
  Runner r;
  for (int i = 0; i < 100; ++i) r.Frame(false);
  const float t = RoundCall.t, tc = RoundCallCaption.clock;
  for (int i = 0; i < 30; ++i) {
    r.Frame(true);
    EXPECT_EQ(RoundCall.t, t);
    EXPECT_EQ(RoundCallCaption.clock, tc);
    EXPECT_FALSE(Queued().empty()) << "the overlay stays on screen";
  }
  for (int i = 0; i < 300; ++i) r.Frame(false);
  EXPECT_EQ(r.requestFrame, 161 + 30) << "the request waits for the caption's clock";
  EXPECT_EQ(r.spawnFrame, r.requestFrame + 1);
}

TEST_F(RoundCallTest, FightCallAloneAsInPractice) {
  const struct {
    int updates;  // t = (updates - 1) / 60 in the last update
    int row;
    float alpha, spread, veil, noise, flash;
    int released, done;
  } rows[] = {
      {1, 1, 0, 0, 0.5f, 1 - 1 / 60.0f, 1 - 1 / 30.0f, 0, 0},
      {13, 1, 0.8f, 0.8f, 0.5f, 1 - 13 / 60.0f, 1 - 13 / 30.0f, 0, 0},
      {31, 0, 1, 1, 0.5f, 1 - 31 / 60.0f, 0, 0, 0},
      {61, 1, 1, 1, 0.5f, 0, 0, 1, 0},  // t 1.0: released, the fade-out begins
      {63, 1, 1 - (62 / 60.0f - 1) / 0.2667f, 1 + 5 * (62 / 60.0f - 1), 0.5f + 0.5f * (62 / 60.0f - 1) / 0.2667f, 0,
       0, 1, 0},
      {70, 1, 1 - 0.15f / 0.2667f, 1.75f, 0.5f + 0.5f * 0.15f / 0.2667f, 0, 0, 1, 0},
      {120, 1, 0, 1 + 5 * 59 / 60.0f, 1, 0, 0, 1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.updates);
    FightCallRequest = 0;
    StartFightCall();
    for (int i = 0; i < r.updates; ++i) UpdateFightCall();
    const FightCallState& f = FightCall;
    EXPECT_EQ(f.glyphRow, r.row);
    EXPECT_NEAR(f.glyphAlpha, r.alpha, 2e-3);
    EXPECT_NEAR(f.spread, r.spread, 2e-3);
    EXPECT_NEAR(f.veilAlpha, r.veil, 2e-3);
    EXPECT_NEAR(f.noiseAlpha, r.noise, 2e-3);
    EXPECT_NEAR(f.flashAlpha, r.flash, 2e-3);
    EXPECT_EQ(FightCallReleased, r.released);
    EXPECT_EQ(FightCallDone, r.done);
    EXPECT_EQ(FightCallRequest, 0) << "the start leaves the request alone";
  }
  // Sound 89 once, at t about 0.2; released at 1 s, done at 3 s.
  StartFightCall();
  int sound = -1, released = -1, done = -1;
  for (int i = 0; i < 200; ++i) {
    ClearSoundRequests();
    UpdateFightCall();
    if (SoundRequests[89]) {
      EXPECT_EQ(sound, -1) << "once";
      sound = i;
    }
    if (FightCallReleased && released < 0) released = i;
    if (FightCallDone && done < 0) done = i;
  }
  EXPECT_EQ(sound, 13);
  EXPECT_EQ(released, 60);
  EXPECT_EQ(done, 180);
}

TEST_F(RoundCallTest, FightCallDrawsItsGlyphsAndLinesIntoItsBand) {
  StartFightCall();
  for (int i = 0; i < 40; ++i) UpdateFightCall();  // t 0.667: glyphs at rest
  g_.device.ClearRecord();
  ClearDrawList(&DefaultDrawList);
  DrawFightCall();
  const std::vector<Quad> pass = Passes()[1];
  std::vector<int> glyphX, lineX;
  for (const Quad& q : With(pass, Tex(RoundCallRes.fightGlyphs))) {
    if (q.h() == 80) {
      glyphX.push_back(q.x());
      EXPECT_EQ(q.sy, 0) << "row 0 at rest";
      EXPECT_EQ(q.sx, 96 * ((q.x() == 156) ? 0 : (q.x() == 198) ? 1 : (q.x() == 246) ? 2 : (q.x() == 318) ? 3 : 4));
    } else {
      lineX.push_back(q.x());
      EXPECT_EQ(q.w(), 240);
    }
  }
  std::sort(glyphX.begin(), glyphX.end());
  EXPECT_EQ(glyphX, (std::vector<int>{156, 198, 246, 318, 390}));
  std::sort(lineX.begin(), lineX.end());
  EXPECT_EQ(lineX, (std::vector<int>{200, 200, 200}));
  // The band on the default list: the target, 640 x 160 at (0, 160), opaque.
  std::vector<Quad> band = With(Queued(), Tex(RoundCallRes.fightTarget));
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(band[0].layer, 756);
  EXPECT_EQ(band[0].y(), 160);
  EXPECT_EQ(band[0].h(), 160);
  EXPECT_EQ(band[0].alpha(), 255);
}

TEST_F(RoundCallTest, CompositesTheTargetsOnTheBannerLayer) {
  StartRound(2);
  for (int i = 0; i < 97; ++i) UpdateRoundCall();  // t 1.6: noise band 160 high, flicker 1
  DrawRound();
  std::vector<Quad> queued = Queued();
  EXPECT_EQ(With(queued, Tex(RoundCallRes.targetA)).size(), 1u);
  EXPECT_EQ(With(queued, Tex(RoundCallRes.targetB)).size(), 0u) << "flicker 1 hides the noise band";
  StartRound(2);
  for (int i = 0; i < 50; ++i) UpdateRoundCall();  // t 0.817: the band opening, no flicker
  DrawRound();
  queued = Queued();
  std::vector<Quad> b = With(queued, Tex(RoundCallRes.targetB));
  ASSERT_EQ(b.size(), 1u);
  const int h = static_cast<int>(RoundCall.noiseBandHeight);
  EXPECT_EQ(b[0].y(), 240 - h / 2);
  EXPECT_EQ(b[0].h(), h);
  EXPECT_EQ(b[0].sy, (160 - h) / 2);
  EXPECT_EQ(b[0].layer, 756);
  // The flare and its streak lie above, additive.
  EXPECT_EQ(OnLayer(With(queued, Tex(RoundCallRes.flare)), 757).size(), 1u);
  EXPECT_EQ(OnLayer(With(queued, Tex(RoundCallRes.streak)), 758).size(), 1u);
  EXPECT_EQ(CurrentBlendMode, 1);
  EXPECT_EQ(CurrentTextureFilter, 1);
}

// A missing target would put the overlay on the back buffer and its composite would
// be a white untextured quad over the battle: nothing is rendered or composited.
TEST_F(RoundCallTest, MissingTargetsRenderAndCompositeNothing) {
  StartRound(2);
  for (int i = 0; i < 50; ++i) UpdateRoundCall();
  StartFightCall();
  UpdateFightCall();
  FreeTexture(RoundCallRes.targetA);
  FreeTexture(RoundCallRes.targetB);
  FreeTexture(RoundCallRes.fightTarget);
  RoundCallRes.targetA = RoundCallRes.targetB = RoundCallRes.fightTarget = nullptr;
  DrawRound();
  DrawFightCall();
  EXPECT_EQ(g_.device.Count(testsupport::GfxCallKind::RenderTarget), 0);
  EXPECT_EQ(g_.device.draws.size(), 0u);
  for (const Quad& q : Queued()) {
    EXPECT_FALSE(!q.texture && q.w() == 640 && (q.h() == 480 || q.h() == 160)) << "an untextured full band";
  }
  EXPECT_EQ(RoundCallRes.listA.quadCount, 0) << "the lists are still emptied";
}

TEST_F(RoundCallTest, AfterAWinnerBannerTheClusterStartsEarlier) {
  StartRound(2);
  EXPECT_FLOAT_EQ(RoundCall.clusterStart, 0.5f);
  StartWinnerBanner();
  EXPECT_EQ(RoundCallNumber, -1);
  EXPECT_FLOAT_EQ(RoundCall.clusterStart, 0.4f);
  // The next battle's first round call is reset before its number is stored.
  StartRound(1);
  EXPECT_FLOAT_EQ(RoundCall.clusterStart, 0.4f);
  StartRound(2);
  EXPECT_FLOAT_EQ(RoundCall.clusterStart, 0.5f);
}

}  // namespace
}  // namespace bannertest
