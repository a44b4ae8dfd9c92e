// The particle test classes: the Euler step, the smoke sprite over its life, the
// ring's colour and its projected band, the list and its bars, the smoke test's
// rings and spawns, and the pointer trail.
#include <cmath>

#include "devmenu_fixture.h"

namespace {

using devmenu::PointerX;
using devmenu::PointerY;
using Particles = devmenu::SceneFixture<testsupport::GfxRecordingGraphics>;

// The walk starts at the link after the layer's table entry and ends at a null link, the end
// marker or the following header, so no header reaches the cast to DrawCommand. The result keeps
// list order.
std::vector<DrawCommand*> Commands(int layer) {
  std::vector<DrawCommand*> out;
  for (DrawLink* l = DefaultDrawList.table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
       l = l->next)
    out.push_back(static_cast<DrawCommand*>(l));
  return out;
}

TEST(ParticlePrim, OneExplicitEulerStepScaledByTheTimeScale) {
  CParticlePrim p;
  p.velocityX = 10;
  p.velocityY = -20;
  p.accelX = 1;
  p.accelY = 2;
  p.accelZ = 4;
  p.timeScale = 2;
  p.life = 1.5f;
  // A time of 0.5 with a time scale of 2 is a step of 1, so the offset gains the whole old
  // velocity and the velocity the whole acceleration. The return of 1 means still alive.
  EXPECT_EQ(p.Update(0.5f), 1);
  EXPECT_FLOAT_EQ(p.offsetX, 10);  // the velocity before the step
  EXPECT_FLOAT_EQ(p.offsetY, -20);
  EXPECT_FLOAT_EQ(p.velocityX, 11);
  EXPECT_FLOAT_EQ(p.velocityY, -18);
  EXPECT_FLOAT_EQ(p.velocityZ, 4);
  EXPECT_FLOAT_EQ(p.age, 1);
  EXPECT_EQ(p.Update(0.25f), 0);  // age 1.5 is not below the life
  // The second step is 0.25 x 2 = 0.5 and uses the velocity of 11 left by the first: 10 + 11 x 0.5
  // = 15.5.
  EXPECT_FLOAT_EQ(p.offsetX, 15.5f);
}

// Screen y grows downwards, so an angle gives (sin, -cos) times the speed. 540 degrees must act
// like 180, straight down, and float trigonometry leaves small remainders, hence the tolerance.
TEST(ParticleVelocity, ZeroDegreesPointsUpTheScreen) {
  const struct {
    float degrees, x, y;
  } cases[] = {{0, 0, -100}, {90, 100, 0}, {-90, -100, 0}, {540, 0, 100}};
  for (const auto& c : cases) {
    CParticlePrim p;
    SetVelocityByAngle(&p, c.degrees, 100);
    EXPECT_NEAR(p.velocityX, c.x, 1e-3) << c.degrees;
    EXPECT_NEAR(p.velocityY, c.y, 1e-3) << c.degrees;
    EXPECT_EQ(p.velocityZ, 0);
  }
}

TEST_F(Particles, SmokeCellSizeAndAlphaOverItsLife) {
  struct Case {
    float age;
    int sx, sy, size, alpha;
  };
  // life 1: cell t * 32 of the 8 x 4 sheet, size 64 + t * 64, alpha (1 - t) * 255.
  const Case cases[] = {{0.0f, 0, 0, 64, 255}, {0.25f, 0, 64, 80, 191}, {0.5f, 0, 128, 96, 127},
                        {0.999f, 448, 192, 127, 0}};
  TextureHandle sheet = CreateTexture(512, 256, gfx::Format::A8R8G8B8);
  // Cell 8 (age 0.25) is column 0 of row 1, so v is 64; age 0.999 is cut to cell 31, column 7 of
  // row 3. Size 127.9 is cut to 127 and alpha 0.255 to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    ClearDrawList(&DefaultDrawList);
    CParticle_Normal p;
    p.textures.push_back(sheet);
    p.originX = 200;
    p.originY = 100;
    p.offsetX = 10;
    p.life = 1;
    p.age = c.age;
    // The stored alpha is 0, so the alpha found in the queued colour has to come from the age.
    p.colour = 0x00C0C0C0u;
    p.Draw();
    std::vector<testsupport::QueuedDraw> q = testsupport::QueuedOn(1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].colour, (static_cast<uint32_t>(c.alpha) << 24) | 0xC0C0C0u);
    EXPECT_NEAR(q[0].u, c.sx, 0.6);
    EXPECT_NEAR(q[0].v, c.sy, 0.6);
    EXPECT_NEAR(q[0].x0, 210 - c.size / 2, 1.01);
    EXPECT_NEAR(q[0].x1 - q[0].x0, c.size, 0.01);
    EXPECT_EQ(p.halfWidth, c.size / 2);
    EXPECT_EQ(q[0].filter, 2);
    EXPECT_EQ(CurrentTextureFilter, 1);
  }
  FreeTexture(sheet);
}

TEST_F(Particles, ASmokeParticleWithoutALifeGetsNoAcceleration) {
  RandomStreams[kGlobalRandomStream] = RandomStream{};  // every draw 0
  CParticle_Normal* p = MakeSmokeParticle(100, 50, nullptr);
  ASSERT_NE(p, nullptr);
  // With a life of 0 the deceleration -velocity / life would divide by zero, so both accelerations
  // are expected to stay 0.
  EXPECT_EQ(p->life, 0.0f);
  EXPECT_EQ(p->accelX, 0.0f);
  EXPECT_EQ(p->accelY, 0.0f);
  EXPECT_FLOAT_EQ(p->originX, 84.0f);
  EXPECT_EQ(p->Update(kParticleStep), 0);  // it dies at its first update
  delete p;
  // With a life it comes to rest as it dies.
  SeedRandomStream(5, kGlobalRandomStream);
  p = MakeSmokeParticle(100, 50, nullptr);
  // Stops the test before the divisions below if the seed gave a life of 0. The expected
  // acceleration cancels the velocity over the life: v + (-v / life) x life = 0.
  ASSERT_GT(p->life, 0.0f);
  EXPECT_FLOAT_EQ(p->accelX, -p->velocityX / p->life);
  EXPECT_FLOAT_EQ(p->accelY, -p->velocityY / p->life);
  EXPECT_EQ(p->colour >> 24, 0xFFu);
  delete p;
}

// Alpha moves by about a quarter of 255 per update of 0.05: 63, 127, 191 on the way up, 255 still
// at the 16th update, then 191 at the 17th and 63 at the 19th.
TEST(RingParticle, FadesInOverATenthOfASecondAndOutOverTheLast) {
  RingParams rp{};
  rp.radius = 0.2f;
  CParticle_RingTex ring(rp);
  ring.life = 1.0f;
  const struct {
    int updates;
    int alpha;
  } cases[] = {{1, 63}, {2, 127}, {3, 191}, {10, 255}, {16, 255}, {17, 191}, {19, 63}};
  ClearDrawList(&DefaultDrawList);
  // The one ring is carried from case to case and this counts its updates so far, so the cases
  // must be listed with rising update counts.
  int done = 0;
  for (const auto& c : cases) {
    while (done < c.updates) {
      ring.Update(0.05f);
      ++done;
    }
    EXPECT_NEAR(static_cast<int>(ring.ring.colour >> 24), c.alpha, 1) << c.updates;
    EXPECT_EQ(ring.ring.colour & 0xFFFFFFu, 0xFFFFFFu);
  }
  EXPECT_FLOAT_EQ(ring.ring.radius, 0.2f);
}

// With the identity rotation the ring faces the viewer and the band's width runs along z, from
// -0.03 to 0.03. Its two edges therefore project to different radii: 0.2 x 240 = 48 pixels becomes
// about 49.1 at the near edge and 46.9 at the far one.
TEST_F(Particles, TheRingsBandOfThirtySegmentsAgainstHandComputedCorners) {
  TextureHandle band = CreateTexture(64, 256, gfx::Format::A8R8G8B8);
  RingParams rp{};
  rp.centreX = 320;
  rp.centreY = 240;
  rp.halfWidth = 0.03f;
  rp.radius = 0.2f;
  MatrixIdentity(&rp.rotation);
  rp.texture = band;
  rp.sourceV = 192;
  rp.sourceWidth = 32;
  rp.sourceLength = 64;
  rp.colour = 0x80FFFFFFu;
  DrawRingStrip(rp);
  std::vector<DrawCommand*> q = Commands(10);
  ASSERT_EQ(q.size(), 30u);
  // The viewer stands at z = c = 1 / tan 37.5 degrees looking down -z; a point
  // (x, y, z) lands at (320 - 240 c x / (c - z), 240 + 240 c y / (c - z)).
  const double c = 1.0 / std::tan(37.5 * M_PI / 180.0);
  // x is subtracted, so a positive x lands left of the centre. Segment 0 starts at (0, -0.2), the
  // top of the ring, and the segments go round to the left from there.
  auto screen = [&](double x, double y, double z, double* sx, double* sy) {
    *sx = 320.0 - 240.0 * c * x / (c - z);
    *sy = 240.0 + 240.0 * c * y / (c - z);
  };
  // Linked last first: the list order is segment 29 down to 0.
  for (int i : {0, 7, 29}) {
    SCOPED_TRACE(i);
    const DrawCommand* cmd = q[29 - i];
    // Thirty segments of 12 degrees close the circle. Corners 0 and 1 lie at the start angle, 2
    // and 3 at the end angle; even corners are on the far edge, odd ones on the near edge.
    const double t0 = i * 12 * M_PI / 180.0, t1 = (i + 1) * 12 * M_PI / 180.0;
    const double px[4] = {0.2 * std::sin(t0), 0.2 * std::sin(t0), 0.2 * std::sin(t1), 0.2 * std::sin(t1)};
    const double py[4] = {-0.2 * std::cos(t0), -0.2 * std::cos(t0), -0.2 * std::cos(t1), -0.2 * std::cos(t1)};
    const double pz[4] = {-0.03, 0.03, -0.03, 0.03};
    const double u[4] = {0.0, 0.5, 0.0, 0.5};
    const double v[4] = {(192 + 64.0 * i / 30) / 256, (192 + 64.0 * i / 30) / 256, (192 + 64.0 * (i + 1) / 30) / 256,
                         (192 + 64.0 * (i + 1) / 30) / 256};
    for (int k = 0; k < 4; ++k) {
      double sx, sy;
      screen(px[k], py[k], pz[k], &sx, &sy);
      EXPECT_NEAR(cmd->vertices[k].x, sx, 1e-3) << k;
      EXPECT_NEAR(cmd->vertices[k].y, sy, 1e-3) << k;
      EXPECT_NEAR(cmd->vertices[k].rhw, 1.0 / (c - pz[k]), 1e-4) << k;
      EXPECT_NEAR(cmd->vertices[k].u, u[k], 1e-6) << k;
      EXPECT_NEAR(cmd->vertices[k].v, v[k], 1e-6) << k;
      EXPECT_EQ(cmd->vertices[k].diffuse, 0x80FFFFFFu);
      EXPECT_EQ(cmd->vertices[k].specular, 0u);
    }
    EXPECT_EQ(cmd->state.blendMode, 2);
    EXPECT_EQ(cmd->state.textureFilter, 2);
    EXPECT_EQ(cmd->texture, (*band)->texture);
  }
  EXPECT_EQ(CurrentBlendMode, 1);
  EXPECT_EQ(CurrentTextureFilter, 1);
  FreeTexture(band);
}

TEST_F(Particles, ALivingRingIsQueuedTwiceAFrameAndTheBarsStayEqual) {
  ParticleList* list = CreateParticleList();
  EXPECT_GE(list->capacity(), 1000u);
  RingParams rp{};
  rp.radius = 0.2f;
  auto* ring = new CParticle_RingTex(rp);
  ring->life = 0.5f;
  // The test never deletes the particles it pushes; from here on they are the list's to free.
  list->push_back(ring);
  for (int i = 0; i < 3; ++i) {
    auto* smoke = new CParticle_Normal;
    smoke->life = 0.1f * static_cast<float>(i);  // the first ends at its first update
    list->push_back(smoke);
  }
  // Updating first drops the smoke with a life of 0, which leaves the ring and two smokes: 3
  // listed, 2 x 30 ring segments and 2 smoke quads.
  UpdateParticleList(list, kParticleStep);
  DrawParticleList(list);
  EXPECT_EQ(list->size(), 3u);
  EXPECT_EQ(Commands(10).size(), 60u);
  EXPECT_EQ(testsupport::QueuedOn(1).size(), 2u);
  std::vector<testsupport::QueuedDraw> bars = testsupport::QueuedOn(2);
  ASSERT_EQ(bars.size(), 2u);
  for (const testsupport::QueuedDraw& b : bars) {
    EXPECT_NEAR(b.x1 - b.x0, 3.0f, 0.01f);
    EXPECT_EQ(b.texture, nullptr);
  }
  // Both ways of colour: green the listed, cyan the drawn.
  EXPECT_TRUE((bars[0].colour == 0xFF00FF00u && bars[1].colour == 0xFF00FFFFu) ||
              (bars[1].colour == 0xFF00FF00u && bars[0].colour == 0xFF00FFFFu));
  DeleteParticleList(list);
}

TEST_F(Particles, TheSmokeTestSpawnsTwoSmokesAFrameAndARingEveryEighthFrame) {
  PointerX = 320;
  PointerY = 400;
  Frame();
  Choose(RowOf(10));
  ASSERT_NE(ParticleSmoke.list, nullptr);
  for (int f = 0; f < 40; ++f) {
    // Read before the frame runs, because the frame itself advances the counter that decides
    // whether a ring is spawned.
    const uint32_t counter = ParticleSmoke.frameCounter;
    Frame();
    SCOPED_TRACE(counter);
    ASSERT_FALSE(ParticleSmoke.list->empty());
    // A ring is appended after the frame's smokes on every 8th frame of the counter.
    const bool ringLast = dynamic_cast<CParticle_RingTex*>(ParticleSmoke.list->back()) != nullptr;
    EXPECT_EQ(ringLast, counter % 8 == 0);
    if (ringLast) {
      const auto* r = static_cast<CParticle_RingTex*>(ParticleSmoke.list->back());
      EXPECT_EQ(r->ring.centreX, 320);
      EXPECT_EQ(r->ring.centreY, 400);
      EXPECT_EQ(r->age, 0.0f);  // first updated and drawn on the next frame
      EXPECT_FLOAT_EQ(r->life, 0.5f);
    }
    std::vector<testsupport::QueuedDraw> bars = testsupport::QueuedOn(2);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].x1 - bars[0].x0, bars[1].x1 - bars[1].x0);
    EXPECT_EQ(testsupport::QueuedOn(0).size(), 1u);
  }
  Frame(0, kDebugB);
  EXPECT_EQ(ParticleSmoke.list, nullptr);
  EXPECT_EQ(DebugSceneSelected, 0);
}

class TrailFixture : public Particles {
 protected:
  static std::vector<DrawCommand*> Quads() { return Commands(10); }
};

TEST_F(TrailFixture, ThirtyNineQuadsFadingFromTheNewestPoint) {
  Trail* t = CreateTrail();
  ASSERT_NE(t, nullptr);
  // A pointer moving right 10 px a frame, then down.
  for (int i = 1; i <= 5; ++i) PushTrailPoint(t, 100.0f + 10.0f * i, 50.0f, 0);
  PushTrailPoint(t, 150.0f, 60.0f, 0);
  EXPECT_EQ(t->newest, 6);
  ClearDrawList(&DefaultDrawList);
  DrawTrail(t);
  std::vector<DrawCommand*> q = Quads();
  // Forty points have 39 gaps between them, and a quad is queued for each although just six points
  // were pushed.
  ASSERT_EQ(q.size(), 39u);
  const DrawCommand* first = q.back();  // linked first, drawn last
  // Newest (150, 60) heading down (0, 1): the normal (dy, -dx) = (1, 0), width 8 x 1.
  EXPECT_FLOAT_EQ(first->vertices[0].x, 158.0f);
  EXPECT_FLOAT_EQ(first->vertices[0].y, 60.0f);
  EXPECT_FLOAT_EQ(first->vertices[1].x, 142.0f);
  // The older point (150, 50) heading right (1, 0): normal (0, -1), width 8 x 39/40.
  EXPECT_FLOAT_EQ(first->vertices[2].x, 150.0f);
  EXPECT_FLOAT_EQ(first->vertices[2].y, 50.0f - 8.0f * 0.975f);
  EXPECT_FLOAT_EQ(first->vertices[3].y, 50.0f + 8.0f * 0.975f);
  EXPECT_EQ(first->vertices[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(first->vertices[2].diffuse, 0xF8F8F8F8u);  // 0.975 x 255 = 248
  EXPECT_EQ(first->texture, nullptr);
  // Each segment 1/40 fainter: the oldest ends at 1/40 (6 of 255).
  const DrawCommand* last = q.front();
  EXPECT_EQ(last->vertices[2].diffuse, 0x06060606u);
  EXPECT_EQ(last->vertices[3].diffuse, 0x06060606u);
  // The newer edge is one step brighter: 2/40 of 255 is 12.75, cut to 12, or 0x0C. The same value
  // fills all four bytes, so the colour channels fade along with the alpha.
  EXPECT_EQ(last->vertices[0].diffuse, 0x0C0C0C0Cu);
  DeleteTrail(t);
}

TEST_F(TrailFixture, AStillPointerKeepsTheLastDirection) {
  Trail* t = CreateTrail();
  PushTrailPoint(t, 10, 10, 0);
  PushTrailPoint(t, 10, 20, 0);
  // These pushes do not move, so they have no direction of their own to normalise; the point must
  // inherit (0, 1) from the push before.
  for (int i = 0; i < 3; ++i) PushTrailPoint(t, 10, 20, 0);
  const TrailPoint& p = t->points[t->newest];
  EXPECT_FLOAT_EQ(p.dx, 0.0f);
  EXPECT_FLOAT_EQ(p.dy, 1.0f);
  // The newest index wraps after 40 points.
  for (int i = 0; i < 35; ++i) PushTrailPoint(t, 10, 20, 0);
  // 2 + 3 + 35 = 40 pushes in all, which bring the index from 0 round to 0 again.
  EXPECT_EQ(t->newest, 0);
  DeleteTrail(t);
}

TEST_F(TrailFixture, TheTestFollowsThePointer) {
  Frame();
  Choose(RowOf(11));
  PointerX = 200;
  PointerY = 100;
  // The pointer is set before the frame, since the test samples it while the frame runs.
  Frame();
  ASSERT_NE(DebugTrail, nullptr);
  EXPECT_FLOAT_EQ(DebugTrail->points[DebugTrail->newest].x, 200.0f);
  EXPECT_FLOAT_EQ(DebugTrail->points[DebugTrail->newest].y, 100.0f);
  EXPECT_EQ(Quads().size(), 39u);
  Frame(0, kDebugB);
  EXPECT_EQ(DebugTrail, nullptr);
}

}  // namespace
