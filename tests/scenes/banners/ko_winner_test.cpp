// The KO banner over every kind and extra, and the winner banner: its bars,
// caption letters with the entering front, slides and the bonus table.
#include <algorithm>
#include <climits>

#include "banner_fixture.h"

namespace bannertest {
namespace {

using KoBannerTest = BannerTest;
using WinnerBannerTest = BannerTest;

struct KoRun {
  int startSound = -1, startUpdate = -1, extraSound = -1, extraUpdate = -1, doneUpdate = -1;
};

KoRun RunKo(int kind, int extra) {
  KoBannerKind = kind;
  KoBannerExtra = extra;
  StartKoBanner();
  KoRun run;
  for (int i = 0; i < 400 && run.doneUpdate < 0; ++i) {
    ClearSoundRequests();
    UpdateKoBanner();
    for (int n = 0; n < kSoundRequestCount; ++n) {
      if (!SoundRequests[n]) continue;
      if (run.startSound < 0 && (n < 92 || n > 94)) {
        run.startSound = n;
        run.startUpdate = i;
      } else {
        EXPECT_EQ(run.extraSound, -1) << "one extra sound";
        run.extraSound = n;
        run.extraUpdate = i;
      }
    }
    if (KoBannerDone) run.doneUpdate = i;
  }
  return run;
}

// Every kind with every extra: the start sound on the second update, the extra's
// sound after 2 s, and the last update: T 1.783 s (1.5 + 0.2667 passed), or 3.783 s
// with an extra word.
TEST_F(KoBannerTest, KindsAndExtrasAsATable) {
  const int startSounds[7] = {90, 91, 95, -1, -1, 98, 99};
  for (int kind = 0; kind <= 6; ++kind) {
    for (int extra = 0; extra <= 2; ++extra) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " extra " << extra);
      KoRun run = RunKo(kind, extra);
      EXPECT_EQ(run.startSound, startSounds[kind]);
      if (startSounds[kind] >= 0) EXPECT_EQ(run.startUpdate, 1) << "the second update";
      EXPECT_EQ(run.extraSound, extra == 1 ? 92 : extra == 2 ? 94 : -1);
      if (extra) EXPECT_EQ(run.extraUpdate, 121) << "T 121/60 > 2";
      EXPECT_EQ(run.doneUpdate, extra ? 227 : 107);
      EXPECT_EQ(KoBanner.frameSet, kind == 5 || kind == 6 ? 1 : 0);
    }
  }
}

// The pieces at rest (T 0.5 s: intro done, no exit yet): count, places from the centre
// and their sources in logo 00; while entering (T 0.1) from logo 01, spread by the intro.
TEST_F(KoBannerTest, LetterPiecesOfEachKind) {
  const struct {
    int kind;
    size_t count;
    int firstX, firstSx, firstSy, lastX, lastSx, lastW;
  } cases[] = {
      {0, 4, 160, 0, 0, 448, 352, 32},       {1, 10, 60, 416, 272, 560, 352, 32},
      {2, 6, 80, 384, 192, 468, 336, 80},    {3, 0, 0, 0, 0, 0, 0, 0},
      {4, 0, 0, 0, 0, 0, 0, 0},              {5, 14, 5, 0, 112, 563, 112, 64},
      {6, 14, 10, 176, 192, 568, 112, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    KoBannerKind = c.kind;
    KoBannerExtra = 0;
    StartKoBanner();
    for (int i = 0; i < 31; ++i) UpdateKoBanner();
    ClearDrawList(&DefaultDrawList);
    DrawKoBanner();
    std::vector<Quad> queued = Queued();
    std::vector<Quad> rest = With(queued, Tex(KoRes.logos[0]));
    EXPECT_TRUE(With(queued, Tex(KoRes.logos[1])).empty());
    ASSERT_EQ(rest.size(), c.count);
    if (c.count) {
      // On one layer the first submission is drawn last: the list holds them reversed.
      const Quad& first = rest.back();
      const Quad& last = rest.front();
      EXPECT_EQ(first.x(), c.firstX);
      EXPECT_EQ(first.sx, c.firstSx);
      EXPECT_EQ(first.sy, c.firstSy);
      EXPECT_EQ(last.x(), c.lastX);
      EXPECT_EQ(last.sx, c.lastSx);
      EXPECT_EQ(last.w(), c.lastW);
      EXPECT_EQ(first.layer, 757);
      EXPECT_EQ(first.y(), (480 - first.h()) / 2);
    }
    // Entering: T 0.1, the intro ramp at 0.5, from logo 01.
    StartKoBanner();
    for (int i = 0; i < 7; ++i) UpdateKoBanner();
    ClearDrawList(&DefaultDrawList);
    DrawKoBanner();
    queued = Queued();
    std::vector<Quad> entering = With(queued, Tex(KoRes.logos[1]));
    EXPECT_TRUE(With(queued, Tex(KoRes.logos[0])).empty());
    ASSERT_EQ(entering.size(), c.count);
    if (c.count) EXPECT_EQ(entering.back().x(), static_cast<int>((c.firstX - 320) * 0.5f) + 320);
    EXPECT_EQ(CurrentTextureFilter, 1);
  }
}

TEST_F(KoBannerTest, ExtraWordsEnterAfterTheLettersLeave) {
  const struct {
    int extra;
    int restLogo, enteringLogo;
    size_t count;
    int firstX;
  } cases[] = {{1, 0, 1, 7, 80}, {2, 2, 3, 4, 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    KoBannerKind = 0;
    KoBannerExtra = c.extra;
    auto drawAt = [&](int updates) {
      StartKoBanner();
      for (int i = 0; i < updates; ++i) UpdateKoBanner();
      ClearDrawList(&DefaultDrawList);
      DrawKoBanner();
      return Queued();
    };
    // T 1.7: the K.O. letters flattening at rest in logo 00, the extra not yet in.
    std::vector<Quad> q = drawAt(103);
    EXPECT_TRUE(With(q, Tex(KoRes.logos[c.enteringLogo])).empty());
    EXPECT_EQ(With(q, Tex(KoRes.logos[c.restLogo])).size(), c.extra == 1 ? 4u : 0u) << "only the K.O. pieces";
    // T 1.9: entering; T 2.5: at rest.
    q = drawAt(115);
    EXPECT_EQ(With(q, Tex(KoRes.logos[c.enteringLogo])).size(), c.count);
    q = drawAt(151);
    std::vector<Quad> rest = With(q, Tex(KoRes.logos[c.restLogo]));
    if (c.extra == 1) rest.erase(rest.begin() + static_cast<long>(c.count), rest.end());  // the letters come after
    ASSERT_GE(rest.size(), c.count);
    EXPECT_EQ(rest[c.count - 1].x(), c.firstX);
  }
}

TEST_F(KoBannerTest, EffectFramesThenTheBandsAndASetWithoutFrames) {
  // Set 00 has 8 frames: frame f while T < 0.24, then none.
  KoBannerKind = 0;
  KoBannerExtra = 0;
  StartKoBanner();
  for (int i = 0; i < 16; ++i) {
    UpdateKoBanner();
    const int want = static_cast<int>(std::floor(static_cast<float>(i) / 60.0f / 0.03f));
    EXPECT_EQ(KoBanner.frameIndex, want < 8 ? want : -1) << i;
  }
  // Kind 5 uses set 01, which has no files: no frame picture from the first frame,
  // the bands drawn all the same.
  KoBannerKind = 5;
  StartKoBanner();
  UpdateKoBanner();
  EXPECT_EQ(KoBanner.frameIndex, -1);
  ClearDrawList(&DefaultDrawList);
  DrawKoBanner();
  std::vector<Quad> q = Queued();
  for (const auto& set : KoRes.frames)
    for (TextureHandle h : set)
      if (h) EXPECT_TRUE(With(q, Tex(h)).empty());
  int bands = 0;
  for (const Quad& b : q)
    if (!b.texture && b.w() == 640 && b.h() == 168) ++bands;
  EXPECT_EQ(bands, 2) << "black and white bands";
  EXPECT_EQ(KoRes.frameCount[0], 8);
  EXPECT_EQ(KoRes.frameCount[1], 0);
}

// Kinds and extras outside the tables: no letters, no extra word, no sound.
TEST_F(KoBannerTest, KindsAndExtrasOutsideTheirRangesShowNoLetters) {
  const struct {
    int kind, extra;
  } cases[] = {{7, 0}, {-1, 0}, {1000, 0}, {0, 3}, {0, -2}, {INT_MAX, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.extra);
    KoRun run = RunKo(c.kind, c.extra);
    if (c.kind == 0) EXPECT_EQ(run.startSound, 90);
    else EXPECT_EQ(run.startSound, -1);
    EXPECT_EQ(run.extraSound, -1);
    EXPECT_EQ(run.doneUpdate, 107);
    StartKoBanner();
    for (int i = 0; i < 121; ++i) UpdateKoBanner();  // T 2.0: an extra would be entering
    ClearDrawList(&DefaultDrawList);
    DrawKoBanner();
    std::vector<Quad> q = Queued();
    size_t letters = 0;
    for (TextureHandle h : KoRes.logos) letters += With(q, Tex(h)).size();
    EXPECT_EQ(letters, c.kind == 0 ? 4u : 0u);
  }
}

// --- Winner banner ---------------------------------------------------------------------

void StartWinner(int kind, int chara = 7) {
  WinnerBannerInfo = {kind, chara, 0, 0, 0, 0, 0};
  StartWinnerBanner();
}

std::vector<Quad> DrawWinnerAt(int updates) {
  for (int i = 0; i < updates; ++i) UpdateWinnerBanner();
  ClearDrawList(&DefaultDrawList);
  DrawWinnerBanner();
  return Queued();
}

TEST_F(WinnerBannerTest, CaptionLettersEnterBehindTheFront) {
  struct Letter {
    int x, glyph;
  };
  const struct {
    int kind;
    int updates;  // T = updates / 60
    std::vector<Letter> letters;
  } cases[] = {
      // T 0.55: b 0.5, the front at 228 x 0.75 - 48 = 123: three letters placed, the rest at the front.
      {0, 33, {{30, 10}, {60, 12}, {120, 3}, {123, 24}, {123, 25}}},
      {1, 33, {{30, 11}, {60, 12}, {120, 3}, {123, 24}, {123, 25}}},
      {5, 33, {{30, 10}, {60, 12}, {120, 3}, {123, 24}, {123, 25}}},  // any other kind as 0
      // Kind 16: 7 letters, the front at 258 x 0.75 - 48 = 145.
      {16, 33, {{30, 0}, {60, 1}, {90, 2}, {145, 23}, {145, 24}, {145, 25}}},
      // At rest (T 1.0): every letter in its slot.
      {272, 60, {{30, 0}, {60, 1}, {90, 2}, {150, 6}, {180, 1}, {210, 7}, {240, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.updates);
    StartWinner(c.kind);
    std::vector<Quad> q = DrawWinnerAt(c.updates);
    std::vector<Letter> seen;
    for (const Quad& l : With(q, Tex(WinnerRes.sheet))) {
      if (l.y() != 48) continue;
      EXPECT_EQ(l.w(), 48);
      EXPECT_EQ(l.layer, 757);
      seen.push_back({l.x(), l.sx / 48 + 10 * (l.sy / 40)});
    }
    auto order = [](const Letter& a, const Letter& b) { return a.x != b.x ? a.x < b.x : a.glyph < b.glyph; };
    std::sort(seen.begin(), seen.end(), order);
    std::vector<Letter> want = c.letters;
    std::sort(want.begin(), want.end(), order);
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(seen[i].x, want[i].x) << i;
      EXPECT_EQ(seen[i].glyph, want[i].glyph) << i;
    }
  }
  // Before 0.3 s no letter.
  StartWinner(0);
  std::vector<Quad> q = DrawWinnerAt(15);
  for (const Quad& l : With(q, Tex(WinnerRes.sheet))) EXPECT_NE(l.y(), 48);
}

TEST_F(WinnerBannerTest, CaptionSoundOnceAfterFourTenths) {
  for (int kind : {0, 1, 16, 272}) {
    SCOPED_TRACE(kind);
    StartWinner(kind);
    int heard = -1, count = 0;
    for (int i = 0; i < 60; ++i) {
      ClearSoundRequests();
      UpdateWinnerBanner();
      ClearDrawList(&DefaultDrawList);
      DrawWinnerBanner();
      if (SoundRequests[96] || SoundRequests[97]) {
        ++count;
        heard = SoundRequests[97] ? 97 : 96;
        EXPECT_GT(WinnerBanner.t, 0.4f);
        EXPECT_LT(WinnerBanner.t, 0.4f + 1.5f / 60.0f);
      }
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(heard, kind == 272 ? 97 : 96);
  }
}

TEST_F(WinnerBannerTest, BarsSweepInAndFade) {
  StartWinner(0);
  // T 0.1: slide 0.5 (each update's ramp reads T before its step: 6/60 in the seventh).
  std::vector<Quad> q = DrawWinnerAt(7);
  EXPECT_NEAR(WinnerBanner.slide, 0.5f, 1e-4);
  const int s = static_cast<int>(1152.0f * WinnerBanner.slide);
  std::vector<Quad> edges = OnLayer(With(q, Tex(WinnerRes.barEdge)), 756);
  ASSERT_EQ(edges.size(), 2u);
  for (const Quad& e : edges) {
    EXPECT_EQ(e.alpha(), 255);
    EXPECT_EQ(e.colour & 0xFFFFFFu, 0u) << "black";
    if (e.y() == 0) {
      EXPECT_EQ(e.x(), s - 512);
      EXPECT_EQ(e.sx, 300) << "mirrored";
      EXPECT_EQ(e.sw, -300);
    } else {
      EXPECT_EQ(e.y(), 320);
      EXPECT_EQ(e.x(), 640 - s);
      EXPECT_EQ(e.sw, 300);
    }
  }
  int plain = 0;
  for (const Quad& r : OnLayer(q, 756))
    if (!r.texture && r.w() == 640 && r.h() == 160) {
      ++plain;
      EXPECT_TRUE(r.x() == s - 512 - 640 || r.x() == 640 - s + 512) << r.x();
    }
  EXPECT_EQ(plain, 2);
  // Fading from 0.2 s; gone by 0.467 s.
  StartWinner(0);
  DrawWinnerAt(19);
  EXPECT_NEAR(WinnerBanner.barAlpha, 1.0f - (18.0f / 60.0f - 0.2f) / 0.2667f, 1e-3);
  StartWinner(0);
  q = DrawWinnerAt(30);
  EXPECT_EQ(WinnerBanner.barAlpha, 0.0f);
  EXPECT_TRUE(With(q, Tex(WinnerRes.barEdge)).empty());
}

TEST_F(WinnerBannerTest, SlidesAndTheNamePicture) {
  const struct {
    int chara;
    bool name;
  } cases[] = {{7, true}, {150, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chara);
    StartWinner(0, c.chara);
    std::vector<Quad> q = DrawWinnerAt(120);  // T 2: everything at rest
    std::vector<Quad> player = With(q, Tex(WinnerRes.player));
    ASSERT_EQ(player.size(), 1u);
    EXPECT_EQ(player[0].x(), 48);
    EXPECT_EQ(player[0].y(), 104);
    std::vector<Quad> names = With(q, Tex(WinnerRes.names[7]));
    int drawnNames = 0;
    for (const Quad& n : q)
      if (n.y() == 128 && n.w() == 256) ++drawnNames;
    EXPECT_EQ(drawnNames, c.name ? 1 : 0);
    if (c.name) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].x(), 64);
    }
    std::vector<int> infoY;
    for (const Quad& i : With(q, Tex(WinnerRes.info))) {
      EXPECT_EQ(i.w(), 256);
      EXPECT_EQ(i.sy, i.y() - 28);
      infoY.push_back(i.y());
    }
    std::sort(infoY.begin(), infoY.end());
    EXPECT_EQ(infoY, (std::vector<int>{28, 40, 52, 64}));
  }
  // T 0.6: the info rows revealed 0.2 s apart.
  StartWinner(0);
  std::vector<Quad> q = DrawWinnerAt(36);
  std::vector<int> widths;
  for (const Quad& i : With(q, Tex(WinnerRes.info))) widths.push_back(i.w());
  EXPECT_EQ(widths, (std::vector<int>{51})) << "row 0 at 2 x 0.1: 51 of 256";
}

TEST_F(WinnerBannerTest, BonusRowsOfAnArcadeWin) {
  struct Row {
    int y;
    std::vector<int> digitX;  // from the row's x + 180
  };
  const struct {
    int32_t life, time, combo, perfect, total;
    std::vector<Row> rows;
  } cases[] = {
      // 600 x 100: "   60000"; 0: seven blanks and one 0; perfect and total hidden at 0.
      {600, 1000, 0, 0, 0, {{336, {3, 4, 5, 6, 7}}, {358, {2, 3, 4, 5, 6, 7}}, {380, {7}}}},
      {6, 20, 100, 200, 326,
       {{336, {5, 6, 7}}, {358, {4, 5, 6, 7}}, {380, {3, 4, 5, 6, 7}}, {402, {3, 4, 5, 6, 7}}, {434, {3, 4, 5, 6, 7}}}},
      // A value past the eight places keeps all its digits, computed in 64 bits.
      {INT_MAX, 0, 0, 0, INT_MAX, {{336, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {358, {7}}, {380, {7}},
                                   {434, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.life);
    WinnerBannerInfo = {16, 7, c.life, c.time, c.combo, c.perfect, c.total};
    StartWinnerBanner();
    std::vector<Quad> q = DrawWinnerAt(120);
    std::vector<Quad> sheet = With(q, Tex(WinnerRes.sheet));
    for (const Row& r : c.rows) {
      SCOPED_TRACE(r.y);
      std::vector<int> digits;
      int labels = 0;
      for (const Quad& d : sheet) {
        if (d.y() != r.y) continue;
        if (d.w() == 160) {
          ++labels;
          EXPECT_EQ(d.x(), 320);
        } else {
          EXPECT_EQ(d.sy, 160);
          digits.push_back((d.x() - 500) / 12);
        }
      }
      std::sort(digits.begin(), digits.end());
      EXPECT_EQ(labels, 1);
      EXPECT_EQ(digits, r.digitX);
    }
    size_t labels = 0;
    for (const Quad& d : sheet)
      if (d.w() == 160) ++labels;
    EXPECT_EQ(labels, c.rows.size()) << "hidden rows draw no label";
    int separators = 0;
    for (const Quad& s : q)
      if (!s.texture && s.y() == 424 && s.w() == 320) ++separators;
    EXPECT_EQ(separators, 1);
  }
  // The rows slide in from the right, 0.05 s apart; other kinds show none.
  WinnerBannerInfo = {16, 7, 1, 1, 1, 1, 1};
  StartWinnerBanner();
  std::vector<Quad> q = DrawWinnerAt(30);  // T 0.5: row 0 at 0.15 s into its 0.5 s, row 3 at 0
  for (const Quad& d : With(q, Tex(WinnerRes.sheet))) {
    if (d.w() != 160) continue;
    if (d.y() == 336) EXPECT_EQ(d.x(), static_cast<int>(0.7f * 0.7f * 320.0f + 320.0f));
    if (d.y() == 402) EXPECT_EQ(d.x(), 640);
  }
  WinnerBannerInfo = {0, 7, 1, 1, 1, 1, 1};
  StartWinnerBanner();
  q = DrawWinnerAt(120);
  for (const Quad& d : With(q, Tex(WinnerRes.sheet))) EXPECT_EQ(d.y(), 48) << "letters only";
}

TEST_F(WinnerBannerTest, NothingBeforeItStartsAndTheOverlayInWinnerMode) {
  WinnerBanner = {};
  UpdateWinnerBanner();
  DrawWinnerBanner();
  EXPECT_TRUE(Queued().empty());
  StartWinner(0);
  g_.device.ClearRecord();
  std::vector<Quad> q = DrawWinnerAt(30);
  EXPECT_EQ(With(q, Tex(RoundCallRes.targetA)).size(), 1u) << "the overlay composite";
  EXPECT_TRUE(With(q, Tex(RoundCallRes.targetB)).empty());
  EXPECT_TRUE(With(q, Tex(RoundCallRes.flare)).empty());
  EXPECT_FLOAT_EQ(RoundCall.bandHeight, 160.0f);
  EXPECT_FLOAT_EQ(RoundCall.veilAlpha, 0.5f);
  // A new round call ends it.
  StartRoundCall();
  ClearDrawList(&DefaultDrawList);
  DrawWinnerBanner();
  EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace bannertest
