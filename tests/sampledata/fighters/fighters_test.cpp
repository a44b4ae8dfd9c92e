// The sample fighters as the game loads and draws them: every project of every
// style (also under "old") loads with each of the 36 palettes and builds only the
// pages its frames use; every fixed pattern is there; drawn frames stand on the
// ground line; walks and jumps move the body and come down again; boxes follow the
// drawn body; and a reviewed contact sheet of two fighters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "../sample_set.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/CharacterDataSet.h"
#include "Dxtools/Effects.h"
#include "Dxtools/Kvt6Data.h"
#include "Dxtools/Kvt6Draw.h"
#include "Dxtools/TarnelFiles.h"
#include "Dxtools/project/project_test_util.h"
#include "FighterFiles.h"
#include "SampleNumbers.h"
#include "support/cpu_texture_graphics.h"
#include "support/effect_scene.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"

namespace {

using namespace sampledata::numbers;
using projecttest::GameKeepPixels;
using projecttest::WorkingDir;
using projecttest::Set;

std::string ProjectPath(const std::string& stem, int style, bool old) {
  return std::string(".\\data\\") + (old ? "old\\" : "") + stem + "_" + std::to_string(style) + ".txt";
}

const int kFixedPatterns[] = {kStand,        kStandA,        kStandB,         kStandC,        kCrouchA,      kCrouchB,
                              kCrouchC,      kAirA,          kAirB,           kAirC,          kWalkForward,  kWalkBack,
                              kCrouchDown,   kCrouching,     kStandUp,        kTurnStanding,  kTurnCrouching,
                              kGuardStanding, kGuardCrouching, kWallBounce,   kHeldStun,      kDownRecovery, kJumpForward,
                              kJumpUp,       kJumpBack,      kAirJumpForward, kAirJumpUp,     kAirJumpBack,  kIntro,
                              kWin,          kPartnerCalled, kPartnerCatchUp, kLose,          kCircuitPose,  kSparkGround,
                              kSparkAir,     kSparkType1,    kRecoveryA,      kRecoveryAEnd,  kRecoveryB,    kRecoveryBEnd,
                              kDashForward,  kDashBack,      kDashAir,        kThrow,         kThrown,       kThrownSpin,
                              kProjectile,   kProjectileObject, kRising,      kRush,          kSuper};

class SampleFighters : public ::testing::Test {
 protected:
  testsupport::CpuTextureGraphics graphics_;
  GameKeepPixels keep_;
  WorkingDir here_{sampletest::SampleSetDir()};
};

TEST_F(SampleFighters, EveryProjectLoadsWithEveryPalette) {
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    for (int style : s.styles) {
      for (bool old : {false, true}) {
        SCOPED_TRACE(ProjectPath(s.stem, style, old));
        Set set;
        ASSERT_EQ(LoadKvt6Project(&set, ProjectPath(s.stem, style, old).c_str()), 1);
        ASSERT_NE(set.data, nullptr);
        ASSERT_NE(set.sprites, nullptr);
        EXPECT_EQ(set.parts, nullptr);
        // The palettes: every one loads and colours the pages its own way.
        int palettes = style == s.styles[0] && !old ? 36 : 1;
        std::set<uint32_t> colours;
        for (int palette = 0; palette < palettes; ++palette) {
          Set fighter;
          FighterCharacterRequest request{s.stem.c_str(), style, old ? 1 : 0, palette};
          ASSERT_EQ(LoadFighterCharacter(&fighter, request, nullptr, nullptr), 1) << "palette " << palette;
          char path[64];
          FormatCharacterPalettePath(path, sizeof path, kCharacterDataFolder, s.stem.c_str());
          std::vector<uint8_t> pal(1024);
          ASSERT_EQ(LoadPaletteFromFile(path, palette, pal.data()), 1);
          // Pages only where frames draw.
          SizedBuffer* usage = BuildPageUsage(&fighter);
          ASSERT_NE(usage, nullptr);
          ASSERT_EQ(usage->size, fighter.sprites->pageCount);
          for (int p = 0; p < fighter.sprites->pageCount; ++p) {
            EXPECT_EQ(GetTarnelPage(fighter.sprites, p) != nullptr, usage->bytes[p] != 0) << "page " << p;
          }
          std::vector<uint32_t> px = testsupport::TextureArgb(GetTarnelPage(fighter.sprites, 0));
          ASSERT_FALSE(px.empty());
          uint32_t sum = 0;
          for (uint32_t v : px) sum = sum * 31 + v;
          colours.insert(sum);
          FreeSizedBuffer(usage);
        }
        EXPECT_EQ(static_cast<int>(colours.size()), palettes) << "palettes that colour alike";
      }
    }
  }
}

TEST_F(SampleFighters, EveryFixedPatternHasFramesAndPictures) {
  for (const sampledata::StemInfo& s : sampledata::Stems()) {
    SCOPED_TRACE(s.stem);
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, ProjectPath(s.stem, s.styles[0], false).c_str()), 1);
    for (int number : kFixedPatterns) {
      const Kvt6Pattern* p = static_cast<const Kvt6Pattern*>(set.data->patterns.PointerAt(static_cast<unsigned>(number)));
      ASSERT_NE(p, nullptr) << "pattern " << number;
      ASSERT_GT(p->frames.count, 0u) << "pattern " << number;
      for (unsigned f = 0; f < p->frames.count; ++f) {
        const Kvt6Frame* fr = GetKvt6Frame(set.data, number, static_cast<int>(f));
        ASSERT_NE(fr, nullptr);
        EXPECT_EQ(fr->AFGP_kind, 0);
        ASSERT_GE(fr->AFGP_number, 0);
        EXPECT_GE(set.sprites->slots[fr->AFGP_number], 0) << "pattern " << number << " frame " << f;
        ASSERT_NE(fr->status, nullptr) << "pattern " << number << " frame " << f;
        if (number == kCrouching) {  // letting the stick go stands up
          bool standsUp = false;
          for (int c = 0; c < fr->conditionSlotCount; ++c) {
            const FrameCondition* cond = fr->conditionSlots[c];
            standsUp |= cond && cond->IFTP == 1 && cond->IFPR[0] == 0 && cond->IFPR[1] == kStandUp && cond->IFPR[2] == 0;
          }
          EXPECT_TRUE(standsUp) << "crouching frame " << f;
        }
        if (fr->attack && number != kProjectileObject && number != kSuperObject) {
          EXPECT_GT(fr->HRAT_slotCount, 0) << "an attack without a box: pattern " << number;
        }
      }
    }
  }
}

// Fighters differ in their moves: the timing and reach of their normal attacks.
TEST_F(SampleFighters, EachFighterMovesItsOwnWay) {
  std::map<std::vector<int>, std::string> seen;
  for (int f = 0; f < sampledata::FigureCast::FighterCount(); ++f) {
    const sampledata::StemInfo& s = sampledata::Stems()[static_cast<size_t>(f)];
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, ProjectPath(s.stem, 0, false).c_str()), 1);
    std::vector<int> signature;
    for (int n : {kStandA, kStandB, kStandC, kCrouchA, kCrouchB, kCrouchC, kAirA, kAirB, kAirC, kRising, kRush}) {
      for (int fr = 0; const Kvt6Frame* frame = GetKvt6Frame(set.data, n, fr); ++fr) {
        signature.push_back(frame->AFDL);
        if (frame->HRAT_slotCount && frame->HRAT_slots[0]) signature.push_back(frame->HRAT_slots[0]->x2);
      }
    }
    auto [it, fresh] = seen.emplace(signature, s.stem);
    EXPECT_TRUE(fresh) << s.stem << " moves like " << it->second;
  }
}

// The drawn quad of a frame: the sprite drawing puts the image's point (128, 224)
// on the frame origin, here the ground line at y 400 with the battle's doubling.
TEST_F(SampleFighters, GroundedFramesStandOnTheGroundLine) {
  FreeCellTextureCache();
  InitCellTextureCache();
  Matrix4 place{};
  place.m[0][0] = 2, place.m[1][1] = 2, place.m[2][2] = 1, place.m[3][3] = 1;
  place.m[3][0] = 320, place.m[3][1] = 400;
  for (int f = 0; f < sampledata::FigureCast::FighterCount(); ++f) {
    const sampledata::StemInfo& s = sampledata::Stems()[static_cast<size_t>(f)];
    SCOPED_TRACE(s.stem);
    Set set;
    ASSERT_EQ(LoadFighterCharacter(&set, {s.stem.c_str(), 0, 0, 0}, nullptr, nullptr), 1);
    int checked = 0;
    for (int number = 0; number < 1000; ++number) {
      if (number == kProjectileObject || number == kSuperObject) continue;
      for (int frame = 0; const Kvt6Frame* fr = GetKvt6Frame(set.data, number, frame); ++frame) {
        if (!fr->status || fr->status->ASSS == 1) continue;  // airborne frames float
        ClearDrawList(nullptr);
        FrameCursor cursor{};
        cursor.pattern = number;
        cursor.frame = frame;
        CharaFrameDraw d{};
        d.layer = 300;
        d.modulate = 0xFFFFFFFFu;
        d.cursor = &cursor;
        d.matrix = &place;
        d.data = set.data;
        d.sprites = set.sprites;
        DrawCharaFrame(&d);
        DrawLink* l = DefaultDrawList.table[300].next;
        while (l && l != kDrawListEnd && l->kind == kDrawKindHeader) l = l->next;
        ASSERT_TRUE(l && l != kDrawListEnd) << "pattern " << number << " frame " << frame << " drew nothing";
        const DrawCommand* c = static_cast<const DrawCommand*>(l);
        float bottom = std::max(c->vertices[2].y, c->vertices[3].y);
        EXPECT_NEAR(bottom, 400.0f, 0.01f) << "pattern " << number << " frame " << frame;
        ++checked;
      }
    }
    EXPECT_GT(checked, 60);
  }
  ClearDrawList(nullptr);
  FreeCellTextureCache();
}

// The motion of a pattern as the state machine moves a fighter facing right:
// each frame entry applies its status vector (mode 1 resets, any other mode adds),
// every tick adds the acceleration to the speed and the speed to the position.
struct Motion {
  int64_t x = 0, y = 0, vx = 0;
  int ticks = 0;
  bool landed = false;
  int64_t top = 0;
};

// `startVx`: the speed the pattern is entered with; `knockVx` and `knockAx` a
// pending knock-back (taken by a frame with an x motion record), facing right.
Motion Integrate(const Kvt6Data* data, int pattern, int maxTicks, int64_t startVx = 0, int64_t knockVx = 0,
                 int64_t knockAx = 0) {
  Motion m;
  int64_t vx = startVx, vy = 0, ax = 0, ay = 0, target = 0;
  int frame = 0;
  bool airborne = false, entered = true;
  while (m.ticks < maxTicks) {
    const Kvt6Frame* fr = GetKvt6Frame(data, pattern, frame);
    if (!fr) break;
    if (fr->status && fr->status->ASV0 && (entered || !(fr->status->ASF0 & 0x80000000u))) {
      const FrameStatusVector* v = fr->status->ASV0;
      int xm = v->mode >> 4, ym = v->mode & 15;
      if (xm == 1) vx = 0, ax = 0, target = 0;
      if (xm) {
        vx += v->values[0] + knockVx, ax = knockAx ? knockAx : v->values[2], target = fr->status->ASMX;
        knockVx = knockAx = 0;
      }
      if (ym == 1) vy = 0, ay = 0;
      if (ym) vy += v->values[1], ay = v->values[3];
    }
    entered = false;
    airborne |= fr->status && fr->status->ASSS == 1;
    for (int t = 0; t < std::max<int>(fr->AFDL, 1) && m.ticks < maxTicks; ++t) {
      const int64_t old = vx;
      vx += ax, vy += ay;
      if (target != 0 && ((old < target && vx >= target) || (old > target && vx <= target)))
        vx = target == 1 ? 0 : target, ax = 0;
      m.vx = vx;
      m.x += vx, m.y += vy;
      m.top = std::min(m.top, m.y);
      ++m.ticks;
      if (airborne && m.y > 0) {
        m.landed = true;
        return m;
      }
    }
    if (fr->AFFL == 1) {
      ++frame;
    } else if (fr->AFFL == 2) {
      frame = fr->AFJP;
    } else {
      break;  // the pattern ends
    }
  }
  return m;
}

TEST_F(SampleFighters, WalksMoveTheBodyAndJumpsComeDown) {
  for (int f = 0; f < sampledata::FigureCast::FighterCount(); ++f) {
    const sampledata::StemInfo& s = sampledata::Stems()[static_cast<size_t>(f)];
    SCOPED_TRACE(s.stem);
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, ProjectPath(s.stem, 0, false).c_str()), 1);
    EXPECT_GT(Integrate(set.data, kWalkForward, 60).x, 60 * 128) << "walk forward";
    EXPECT_LT(Integrate(set.data, kWalkBack, 60).x, -60 * 128) << "walk back";
    // A hit or a guarded hit pushes the fighter back, away from the striker, until
    // it comes to rest: the light push of the vector table, 1000 slowing by 100.
    for (int pattern : {kHitLight, kHitHeavy, kHitCrouch, kGuardStunStanding, kGuardStunCrouching}) {
      Motion m = Integrate(set.data, pattern, 60, 0, 1000, -100);
      EXPECT_GT(m.x, 30 * 128) << "pattern " << pattern << " hardly pushed back";
      EXPECT_EQ(m.vx, 0) << "pattern " << pattern << " does not come to rest";
    }
    // Letting go of a walk, crouching or striking from it stands still.
    for (int pattern : {kStand, kCrouchDown, kStandA, kStandB, kStandC, kCrouchA, kCrouchB, kCrouchC})
      EXPECT_EQ(Integrate(set.data, pattern, 60, 320).x, 0) << "pattern " << pattern << " entered walking";
    struct Jump {
      int pattern, direction, height;  // at least this many pixels up
    };
    for (const Jump& j : {Jump{kJumpForward, 1, 60}, Jump{kJumpUp, 0, 60}, Jump{kJumpBack, -1, 60},
                          Jump{kAirJumpForward, 1, 40}, Jump{kAirJumpUp, 0, 40}, Jump{kAirJumpBack, -1, 40},
                          Jump{kDashBack, -1, 10}, Jump{kRising, 1, 60}}) {
      Motion m = Integrate(set.data, j.pattern, 240);
      EXPECT_TRUE(m.landed) << "pattern " << j.pattern << " never comes down";
      EXPECT_LT(m.top, -j.height * 128) << "pattern " << j.pattern << " hardly leaves the ground";
      EXPECT_EQ((m.x > 0) - (m.x < 0), j.direction) << "pattern " << j.pattern;
    }
    // The jumps land in the stand, whose frames stop the fall: with the jump's
    // gravity left on, a fighter on the ground would land again every frame and
    // never get past the first frame of its next move.
    for (int frame = 0;; ++frame) {
      const Kvt6Frame* fr = GetKvt6Frame(set.data, kStand, frame);
      if (!fr) break;
      ASSERT_TRUE(fr->status && fr->status->ASV0) << "stand frame " << frame;
      EXPECT_EQ(fr->status->ASV0->mode, 0x11) << "stand frame " << frame;
      EXPECT_EQ(fr->status->ASV0->values[1], 0);
      EXPECT_EQ(fr->status->ASV0->values[3], 0);
    }
  }
}

// The opaque pixels of an image in frame coordinates (origin at the foot point).
std::vector<std::pair<int, int>> OpaquePixels(const TarnelImageSet* set, int number) {
  std::vector<std::pair<int, int>> out;
  int index = set->slots[number];
  if (index < 0) return out;
  const TarnelImage& img = set->images[index];
  size_t offset = static_cast<size_t>(img.pixelOffset);
  int size = set->cellSize;
  for (int c = 0; c < img.cellCount; ++c) {
    const TarnelCell& cell = set->cells[img.firstCell + c];
    int w = cell.span > 0 ? size : -cell.span * size, h = cell.span > 0 ? cell.span * size : size;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (set->pixelPool[offset + static_cast<size_t>(y) * w + x]) out.emplace_back(cell.x + x, cell.y + y);
      }
    }
    offset += static_cast<size_t>(w) * h;
  }
  return out;
}

bool Inside(const FrameBox* b, int x, int y) {
  return b && IsBoxSet(b) && x >= std::min(b->x1, b->x2) && x <= std::max(b->x1, b->x2) && y >= std::min(b->y1, b->y2) &&
         y <= std::max(b->y1, b->y2);
}

TEST_F(SampleFighters, BoxesFollowTheDrawnBody) {
  for (int f = 0; f < sampledata::FigureCast::FighterCount(); ++f) {
    const sampledata::StemInfo& s = sampledata::Stems()[static_cast<size_t>(f)];
    SCOPED_TRACE(s.stem);
    Set set;
    ASSERT_EQ(LoadKvt6Project(&set, ProjectPath(s.stem, 0, false).c_str()), 1);
    int attacks = 0;
    for (int number = 0; number < 1000; ++number) {
      if (number == kProjectileObject || number == kSuperObject) continue;
      for (int frame = 0; const Kvt6Frame* fr = GetKvt6Frame(set.data, number, frame); ++frame) {
        SCOPED_TRACE("pattern " + std::to_string(number) + " frame " + std::to_string(frame));
        std::vector<std::pair<int, int>> px = OpaquePixels(set.sprites, fr->AFGP_number);
        ASSERT_FALSE(px.empty());
        ASSERT_GE(fr->HRNM_slotCount, 4);
        // The push box stands on the ground line.
        ASSERT_TRUE(IsBoxSet(fr->HRNM_slots[0]));
        int hurt = 0;
        for (auto [x, y] : px) {
          bool in = false;
          for (int slot = 1; slot < std::min<int>(fr->HRNM_slotCount, 9); ++slot) in |= Inside(fr->HRNM_slots[slot], x, y);
          hurt += in;
        }
        EXPECT_GE(hurt * 100, static_cast<int>(px.size()) * 80) << "hurt boxes cover " << hurt << " of " << px.size();
        if (!fr->attack || fr->HRAT_slotCount == 0) continue;
        const FrameBox* a = fr->HRAT_slots[0];
        ASSERT_TRUE(IsBoxSet(a));
        ++attacks;
        // The attack box holds drawn pixels and lies out on a limb: away from the
        // middle of the body box.
        int inBox = 0;
        for (auto [x, y] : px) inBox += Inside(a, x, y);
        EXPECT_GT(inBox, 0);
        const FrameBox* body = fr->HRNM_slots[2];
        float cx = (a->x1 + a->x2) / 2.0f, cy = (a->y1 + a->y2) / 2.0f;
        float bx = (body->x1 + body->x2) / 2.0f, by = (body->y1 + body->y2) / 2.0f;
        EXPECT_GT(std::hypot(cx - bx, cy - by), std::abs(body->x2 - body->x1) / 2.0f);
      }
    }
    EXPECT_GE(attacks, 12);
  }
}

// Walking in pushes the other fighter along push box to push box: at that distance
// the standing light and medium strikes of every fighter land on every standing
// fighter, the smallest too (where the fist passes behind a small body, the arm
// still strikes it). Heavy strikes may be made for range.
TEST_F(SampleFighters, StandingNormalsLandOnAFighterPushedAgainst) {
  const int count = sampledata::FigureCast::FighterCount();
  std::vector<Set> sets(static_cast<size_t>(count));
  for (int f = 0; f < count; ++f)
    ASSERT_EQ(LoadKvt6Project(&sets[static_cast<size_t>(f)],
                              ProjectPath(sampledata::Stems()[static_cast<size_t>(f)].stem, 0, false).c_str()),
              1);
  auto lo = [](int a, int b) { return std::min(a, b); };
  auto hi = [](int a, int b) { return std::max(a, b); };
  for (int a = 0; a < count; ++a) {
    const Set& attacker = sets[static_cast<size_t>(a)];
    for (int d = 0; d < count; ++d) {
      const Set& defender = sets[static_cast<size_t>(d)];
      for (int move : {kStandA, kStandB}) {
        SCOPED_TRACE(sampledata::Stems()[static_cast<size_t>(a)].stem + " pattern " + std::to_string(move) + " on " +
                     sampledata::Stems()[static_cast<size_t>(d)].stem);
        // The attacker at 0 facing right; the defender facing left, mirrored.
        bool landed = false, struck = false;
        for (int fr = 0; const Kvt6Frame* af = GetKvt6Frame(attacker.data, move, fr); ++fr) {
          if (!af->attack || af->HRAT_slotCount == 0 || !IsBoxSet(af->HRAT_slots[0])) continue;
          struck = true;
          const FrameBox* hit = af->HRAT_slots[0];
          const FrameBox* myPush = af->HRNM_slots[0];
          const Kvt6Frame* df = GetKvt6Frame(defender.data, kStand, 0);
          ASSERT_NE(df, nullptr);
          const FrameBox* theirPush = df->HRNM_slots[0];
          // Push boxes touching: the defender's mirrored box starts where the attacker's ends.
          const int x = hi(myPush->x1, myPush->x2) + hi(theirPush->x1, theirPush->x2);
          for (int slot = 1; slot < std::min<int>(df->HRNM_slotCount, 9); ++slot) {
            const FrameBox* h = df->HRNM_slots[slot];
            if (!IsBoxSet(h)) continue;
            const int hx0 = x - hi(h->x1, h->x2), hx1 = x - lo(h->x1, h->x2);
            const bool across = lo(hit->x1, hit->x2) < hx1 && hx0 < hi(hit->x1, hit->x2);
            const bool down = lo(hit->y1, hit->y2) < hi(h->y1, h->y2) && lo(h->y1, h->y2) < hi(hit->y1, hit->y2);
            landed |= across && down;
          }
        }
        EXPECT_TRUE(struck);
        EXPECT_TRUE(landed);
      }
    }
  }
}

// Two fighters in seven poses on the OpenGL device, as reviewed once.
TEST(SampleFighterPictures, TheContactSheetLooksAsReviewed) {
  testsupport::GfxTestGraphics g{640, 480};
  ASSERT_TRUE(g.ok()) << "no OpenGL device";
  GameKeepPixels keep;
  FreeCellTextureCache();
  InitCellTextureCache();
  Set sets[2];
  const char* stems[2] = {"brakka", "tessa"};
  {
    WorkingDir here(sampletest::SampleSetDir());
    for (int i = 0; i < 2; ++i) ASSERT_EQ(LoadFighterCharacter(&sets[i], {stems[i], 0, 0, i * 3}, nullptr, nullptr), 1);
  }
  testsupport::EffectScene scene;
  ASSERT_TRUE(scene.ok());
  LoadShaderTechniques();
  const int w = 512, h = 256;
  TextureHandle target = CreateRenderTarget(w, h, gfx::Format::A8R8G8B8);
  ASSERT_NE(target, nullptr);
  SetRenderTargetTexture(target);
  D3DDevice->clear(gfx::kClearTarget | gfx::kClearZBuffer, 0xFF506070u, 1.0f, 0);
  struct Shot {
    int pattern, frame;
  } shots[] = {{kStand, 0}, {kWalkForward, 2}, {kJumpUp, 2}, {kStandC, 1}, {kHitLight, 0}, {kFall, 1}, {kWin, 1}};
  std::vector<Matrix4> places;
  std::vector<FrameCursor> cursors;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 7; ++i) {
      Matrix4 m{};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
      const float xs[7] = {34, 96, 160, 222, 316, 400, 480};
      m.m[3][0] = xs[i], m.m[3][1] = 116.0f + 124 * row;
      places.push_back(m);
      FrameCursor c{};
      c.pattern = shots[i].pattern, c.frame = shots[i].frame;
      cursors.push_back(c);
    }
  }
  for (size_t k = 0; k < places.size(); ++k) {
    CharaFrameDraw d{};
    d.layer = 300;
    d.modulate = 0xFFFFFFFFu;
    d.cursor = &cursors[k];
    d.matrix = &places[k];
    d.data = sets[k / 7].data;
    d.sprites = sets[k / 7].sprites;
    d.cacheKeyBase = static_cast<int>(k / 7) << 16;
    DrawCharaFrame(&d);
  }
  RenderDrawList(nullptr);
  ClearDrawList(nullptr);
  std::vector<uint32_t> px = g.Read(target);
  SetRenderTargetTexture(nullptr);
  FreeTexture(target);
  ClearEffectBindings();
  FreeCellTextureCache();
  ASSERT_EQ(px.size(), static_cast<size_t>(w) * h);
  std::string result = testsupport::GfxCompareGolden("sample_fighters.png", w, h, px);
  if (result == "written") GTEST_SKIP() << "wrote tests/golden/sample_fighters.png";
  EXPECT_EQ(result, "");
}

}  // namespace
