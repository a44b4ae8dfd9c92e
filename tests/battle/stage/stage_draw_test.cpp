// What DrawStage queues: the depth order of the layers, the foreground alpha, the
// brightness and fades, the flashes and the super-move backdrop, the falling
// objects and the parts placements.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppFrame.h"
#include "formats/pani_writer.h"
#include "stage_fixture.h"
#include "support/queued_draws.h"

namespace stagetest {
namespace {

using testsupport::QueuedDraw;

// The draws of a layer in the order they were submitted.
std::vector<QueuedDraw> Submitted(int layer) {
  std::vector<QueuedDraw> d = testsupport::QueuedOn(layer);
  std::reverse(d.begin(), d.end());
  return d;
}

// Turns left edges back into the x given to At: with the camera at 0, a sprite at x 6 is drawn
// from 326, and 326 - 320 = 6. Moving the camera would break this.
std::vector<int> Xs(int layer) {
  std::vector<int> out;
  for (const QueuedDraw& d : Submitted(layer)) out.push_back(static_cast<int>(d.x0) - 320);
  return out;
}

StageLayerPlan At(int16_t x, int32_t slot, bool foreground) {
  StageFramePlan f = Frame(100, 6);
  f.x = x;
  StageLayerPlan l = Layer({f}, slot);
  l.foreground = foreground;
  return l;
}

class StageDrawTest : public StageTest {
 protected:
  // Emptying the list first means a check sees the draws of this call alone. No layer pass runs
  // here, so layers stay put between calls, but DrawStage itself advances a running fade.
  void Redraw(float alpha = 1.0f) {
    ClearDrawList(&DefaultDrawList);
    DrawStage(nullptr, alpha);
  }
  // The timer makes an effect active and the counter says how many frames in it is. Passing 0 for
  // both switches it off, which a test must do before checking anything else, since the records
  // last until the next SetUp.
  void Effect(int number, int32_t frames, int record = 1, int32_t timer = 10) {
    StopRecords[record].effectTimers[number] = timer;
    StopRecords[record].effectCounters[number] = frames;
  }
};

// Higher slots are submitted first, and equal slots from the higher layer index down: foreground
// slots 10, 200, 10 and 255 come out as x 6, 2, 3, 1. Slots -1 and 300 lie outside 0 to 255, so
// layers 8 and 7 do not appear.
TEST_F(StageDrawTest, LayersInDepthOrder) {
  StageDatPlan plan;
  plan.layers = {At(1, 10, true),   At(2, 200, true), At(3, 10, true),  At(4, 5, false),
                 At(5, 255, false), At(6, 255, true), At(7, 300, true), At(8, -1, false)};
  plan.spriteCut = SpriteCut();
  Build(plan);
  Step();
  Redraw();
  EXPECT_EQ(Xs(kStageForegroundLayer), (std::vector<int>{6, 2, 3, 1}));
  EXPECT_EQ(Xs(kStageBackgroundLayer), (std::vector<int>{5, 4}));
  for (const QueuedDraw& d : Submitted(kStageForegroundLayer)) EXPECT_EQ(d.colour, 0xFFEAEAEAu);

  // Covered by a flash: only slot 255 draws, in both sets.
  Effect(1, 1);
  Redraw();
  EXPECT_EQ(Xs(kStageForegroundLayer), (std::vector<int>{6}));
  EXPECT_EQ(Xs(kStageBackgroundLayer), (std::vector<int>{5}));
  Effect(1, 0, 1, 0);

  // Foreground alpha; at alpha 0 no foreground object.
  Redraw(0.5f);
  // 255 x 0.5 = 127.5 is cut to 127, which is 0x7F. The background keeps its full 0xFF because the
  // alpha argument applies to the foreground.
  for (const QueuedDraw& d : Submitted(kStageForegroundLayer)) EXPECT_EQ(d.colour, 0x7FEAEAEAu);
  for (const QueuedDraw& d : Submitted(kStageBackgroundLayer)) EXPECT_EQ(d.colour, 0xFFEAEAEAu);
  Redraw(0.0f);
  EXPECT_TRUE(Submitted(kStageForegroundLayer).empty());
  EXPECT_EQ(Xs(kStageBackgroundLayer), (std::vector<int>{5, 4}));

  // Another screen draws the foreground at layer 200, without the stage effects.
  StageSceneMode = 1;
  Effect(1, 1);
  Redraw();
  EXPECT_EQ(Xs(200), (std::vector<int>{6, 2, 3, 1}));
  EXPECT_TRUE(Submitted(kStageEffectLayer).empty());
}

// The camera counts in 1/128 pixel: with parallax 256, camera x 5120 moves the layer 5120 / 128 =
// 40 pixels left, from 320 to 280. Parallax 0 ignores the camera and sits one pixel up and left of
// the other layer's rest position, at 319, 431.
TEST_F(StageDrawTest, ParallaxZeroKeepsItsScreenPositionWhileTheCameraMoves) {
  StageDatPlan plan;
  plan.layers = {At(0, 10, false), At(0, 20, false)};
  plan.layers[1].parallax = 0;
  plan.spriteCut = SpriteCut();
  Build(plan);
  Step();
  struct Case {
    int32_t cameraX, cameraY;
    float moving, fixed;  // left edges of the parallax-256 and parallax-0 layers
  } cases[] = {{0, 0, 320, 319}, {5120, 0, 280, 319}, {-2560, -1280, 340, 319}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameraX);
    CameraX = c.cameraX;
    CameraY = c.cameraY;
    Redraw();
    const std::vector<QueuedDraw> d = Submitted(kStageBackgroundLayer);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FLOAT_EQ(d[0].x0, c.fixed) << "slot 20 first";
    EXPECT_FLOAT_EQ(d[1].x0, c.moving);
    EXPECT_FLOAT_EQ(d[0].y0, 431);
    EXPECT_FLOAT_EQ(d[1].y0, 432 - c.cameraY / 128);
  }
}

TEST_F(StageDrawTest, BrightnessAndFades) {
  StageDatPlan plan;
  plan.layers = {At(1, 10, true), At(2, 20, false)};
  plan.spriteCut = SpriteCut();
  Build(plan);
  Step();
  // Effect 0 dims the screen and the foreground by its frames.
  Effect(0, 5);
  Redraw();
  const std::vector<QueuedDraw> dim = Submitted(kStageEffectLayer);
  ASSERT_EQ(dim.size(), 1u);
  EXPECT_EQ(dim[0].colour, 0x28000000u);
  EXPECT_NEAR(StageBrightness, 1 - 5.0f / 15, 1e-6);
  // The exact product is 170, but the float factor falls just short of 2/3 and the cast drops the
  // fraction.
  EXPECT_EQ(Submitted(kStageForegroundLayer)[0].colour >> 24, 169u) << "int(255 x (1 - 5 / 15))";
  EXPECT_EQ(Submitted(kStageBackgroundLayer)[0].colour, 0xFFEAEAEAu);
  Effect(0, 0, 1, 0);

  // The level is drawn first and then moved by 6. Mode 3 goes down and ends in mode 1, which draws
  // no foreground: level 3 is shown as 3, then 3 - 6 is held at 0. Mode 2 goes up and ends in mode
  // 0: 250 + 6 passes 255, so mode and level both become 0.
  struct Case {
    int32_t mode, level;
    int alpha;  // -1: nothing drawn
    int32_t modeAfter, levelAfter;
  } cases[] = {
      {3, 255, 255, 3, 249}, {3, 3, 3, 1, 0},    {1, 0, -1, 1, 0},
      {2, 0, -1, 2, 6},      {2, 250, 250, 0, 0}, {2, 100, 100, 2, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " at " << c.level);
    StageFadeMode = c.mode;
    StageFadeLevel = c.level;
    Redraw();
    const std::vector<QueuedDraw> fore = Submitted(kStageForegroundLayer);
    if (c.alpha < 0) {
      EXPECT_TRUE(fore.empty());
    } else {
      ASSERT_EQ(fore.size(), 1u);
      EXPECT_EQ(static_cast<int>(fore[0].colour >> 24), c.alpha);
    }
    EXPECT_EQ(StageFadeMode, c.modeAfter);
    EXPECT_EQ(StageFadeLevel, c.levelAfter);
    EXPECT_EQ(Submitted(kStageBackgroundLayer).size(), 1u) << "the background does not fade";
  }
}

TEST_F(StageDrawTest, EffectTimersFlashTheScreen) {
  StageDatPlan plan;
  plan.layers = {At(1, 10, true)};
  plan.spriteCut = SpriteCut();
  Build(plan);
  Step();
  // Effect 0 darkens by 8 of alpha per frame up to frame 15: 20 frames give 15 x 8 = 120 = 0x78
  // and brightness 0, which hides the foreground without covering it. Effects 1 to 5 cover the
  // screen in one opaque colour. Effect 6 draws nothing yet still counts as active.
  struct Case {
    int number;
    int32_t frames;
    uint32_t colour;  // 0: no rectangle
    bool covered;
    float brightness;
  } cases[] = {
      {0, 0, 0, false, 1.0f},          {0, 20, 0x78000000u, false, 0.0f}, {1, 3, 0xFF000000u, true, 0.0f},
      {2, 3, 0xFF3232C8u, true, 0.0f}, {3, 3, 0xFFC81414u, true, 0.0f},   {4, 3, 0xFFFFFFFFu, true, 0.0f},
      {5, 3, 0xFFC81414u, true, 0.0f}, {6, 3, 0, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Effect(c.number, c.frames);
    Redraw();
    const std::vector<QueuedDraw> rects = Submitted(kStageEffectLayer);
    if (c.colour == 0) {
      EXPECT_TRUE(rects.empty());
    } else {
      ASSERT_EQ(rects.size(), 1u);
      EXPECT_EQ(rects[0].colour, c.colour);
      EXPECT_EQ(rects[0].x1 - rects[0].x0, 640);
    }
    EXPECT_EQ(Submitted(kStageForegroundLayer).empty(), c.covered || c.brightness == 0)
        << "covered, or dimmed to nothing";
    EXPECT_EQ(StageEffectActive[c.number], 1);
    EXPECT_FLOAT_EQ(StageBrightness, c.brightness);
    Effect(c.number, 0, 1, 0);
  }
  // The higher number is visited first; the largest timer of the four gives the frames.
  Effect(0, 3, 0, 5);
  // Records 2 and 3 tie at timer 9 and the lower record wins, so its 12 frames count, not the 4 of
  // record 3.
  Effect(0, 12, 2, 9);
  Effect(0, 4, 3, 9);
  Effect(4, 1, 1, 2);
  Redraw();
  ASSERT_EQ(Submitted(kStageEffectLayer).size(), 1u);
  EXPECT_EQ(Submitted(kStageEffectLayer)[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(StageEffectActive[0], 0) << "effect 4 ended the visit";
  Effect(4, 0, 1, 0);
  Redraw();
  EXPECT_EQ(Submitted(kStageEffectLayer)[0].colour, 0x60000000u) << "12 frames of record 2";
}

TEST_F(StageDrawTest, SuperMoveBackdrop) {
  StageDatPlan plan;
  plan.layers = {At(1, 10, true)};
  plan.spriteCut = SpriteCut();
  Build(plan);
  Step();
  // The two numbers are mirror images: the rays centre on x 512 for 31 and on 640 - 512 = 128 for
  // 32.
  for (int number : {31, 32}) {
    SCOPED_TRACE(number);
    for (int32_t d = 0; d <= 7; ++d) {
      Effect(number, d);
      Redraw();
      const std::vector<QueuedDraw> rects = Submitted(kStageEffectLayer);
      if (d == 0) {
        EXPECT_TRUE(rects.empty());
      } else {
        ASSERT_EQ(rects.size(), 1u) << d;
        EXPECT_EQ(rects[0].colour, static_cast<uint32_t>(31 * d) << 24) << d;
      }
      EXPECT_FALSE(Submitted(kStageForegroundLayer).empty()) << "the first frames cover nothing";
    }
    Effect(number, 12);
    Redraw();
    const std::vector<testsupport::QueuedDraw> flares = Submitted(kStageEffectLayer);
    ASSERT_EQ(flares.size(), 17u);
    // Alpha is 16 x (frame - 8) while rising, so frame 12 gives 16 x 4 = 64. In the fade-out
    // below, frame 60 gives 975 - 16 x 52 = 143.
    const uint32_t colour = static_cast<uint32_t>(16 * 4) << 24 | 0xFFFFFFu;
    EXPECT_EQ(flares[0].colour, colour);
    EXPECT_EQ(flares[0].x0, number == 31 ? 64 : 0);
    // The rays turn about (h, 128): the middle of each ray's top edge.
    std::vector<DrawCommand*> commands;
    // New commands sit at the head of the chain, so inserting each at the front restores
    // submission order and the indices match those of flares. A header link ends the layer and is
    // not a DrawCommand, so the cast must come after that test.
    for (DrawLink* l = DefaultDrawList.table[kStageEffectLayer].next;
         l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next)
      commands.insert(commands.begin(), static_cast<DrawCommand*>(l));
    for (int k = 1; k <= 10; ++k) {
      const ScreenVertex* v = commands[static_cast<size_t>(k)]->vertices;
      EXPECT_NEAR((v[0].x + v[1].x) / 2, number == 31 ? 512 : 128, 0.01) << k;
      EXPECT_NEAR((v[0].y + v[1].y) / 2, 128, 0.01) << k;
      EXPECT_EQ(commands[static_cast<size_t>(k)]->state.blendMode, 2);
    }
    // Ray 1 at frame 12: 359 - (int(4 x 1 x 0.5) + 43) = 314 degrees.
    const ScreenVertex* ray = commands[2]->vertices;
    const float turned = 314.0f * 3.14159265f / 180.0f;
    // The ray hangs 384 pixels down and is turned about its top: at 314 degrees its far end lies
    // 276 right and 267 below the centre, at about (788, 395) for effect 31.
    EXPECT_NEAR((ray[2].x + ray[3].x) / 2, (number == 31 ? 512 : 128) - 384 * std::sin(turned), 0.1);
    EXPECT_NEAR((ray[2].y + ray[3].y) / 2, 128 + 384 * std::cos(turned), 0.1);
    EXPECT_EQ(flares.back().colour, 0xFF000000u);
    EXPECT_EQ(commands.back()->state.blendMode, 1);
    // Brightness is still 0.2 here, so the foreground is missing because it is covered, not
    // because it is dimmed to nothing.
    EXPECT_TRUE(Submitted(kStageForegroundLayer).empty()) << "the backdrop covers the screen";
    EXPECT_NEAR(StageBrightness, 1 - 12.0f / 15, 1e-6);
    Effect(number, 0, 1, 0);
  }
  // Fading out from frame 53.
  Effect(31, 60);
  Redraw();
  EXPECT_EQ(Submitted(kStageEffectLayer)[0].colour >> 24, static_cast<uint32_t>(975 - 16 * 52));
}

TEST_F(StageDrawTest, FallingObjectsDraw) {
  StageDatPlan plan;
  plan.layers = {At(1, 10, true)};
  plan.spriteCut = SpriteCut();
  Build(plan, Petals(2, 2, 4));
  DropObjs[0].x = 10;
  DropObjs[0].y = -100;
  DropObjs[0].alpha = 128;
  CameraX = 1280;
  Redraw();
  const std::vector<QueuedDraw> sakura = Submitted(kDropObjLayer);
  // Three full-screen draws frame the objects, two before and one after, so object 0 is at index
  // 2.
  ASSERT_EQ(sakura.size(), static_cast<size_t>(DropObjCount) + 3);
  for (size_t i : {size_t{0}, size_t{1}, sakura.size() - 1}) {
    EXPECT_EQ(sakura[i].x0, 0) << i;
    EXPECT_EQ(sakura[i].x1, 640) << i;
    EXPECT_EQ(sakura[i].y1, 480) << i;
  }
  // Camera 1280 / 128 = 10 cancels the object's x, and half of the 16 x 8 size is taken off to
  // centre it: left edge 312, top 328.
  EXPECT_EQ(sakura[2].x0, 10 - 10 + 320 - 8);
  EXPECT_EQ(sakura[2].y0, -100 + 432 - 4);
  EXPECT_EQ(sakura[2].x1 - sakura[2].x0, 16);
  EXPECT_EQ(sakura[2].colour, 0x80EAEAEAu);
  // Covered: no falling objects.
  Effect(1, 1);
  Redraw();
  EXPECT_TRUE(Submitted(kDropObjLayer).empty());
  Effect(1, 0, 1, 0);
  StageSceneMode = 1;
  Redraw();
  EXPECT_EQ(Submitted(255).size(), static_cast<size_t>(DropObjCount) + 3);
  StageSceneMode = 0;
  // The rain check expects an object at x 0 to be drawn at 320, which needs the camera back at 0.
  CameraX = 0;

  Build(plan, Rain(5));
  DropObjs[0] = DropObj{};
  DropObjs[0].vy = 10;  // straight down: the tail 40 pixels above
  Redraw();
  const std::vector<QueuedDraw> lines = Submitted(kDropObjLayer);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].colour, 0x5AEAEAEAu);
  EXPECT_EQ(lines[0].x0, 320);
  EXPECT_EQ(lines[0].y0, 432);
}

// Two sets with the same three placements that differ in zoom alone, 1000 for set 0 and 2000 for
// set 1, so blending from one to the other shows in the size and nowhere else.
std::vector<uint8_t> PartsBlock() {
  testsupport::PAniPlan plan;
  testsupport::PAniGraphicPlan page;
  page.side = 16;
  plan.graphics.push_back(page);
  for (int n : {0, 1}) {
    testsupport::PAniPartPlan part;
    part.number = n;
    part.graphic = n == 0 ? 0 : 7;  // part 1 names a page the stage lacks
    part.uv[2] = part.uv[3] = 10;
    part.size[0] = part.size[1] = 10;
    plan.parts.push_back(part);
  }
  for (int s : {0, 1}) {
    testsupport::PAniSetPlan set;
    set.number = s;
    const int priorities[3] = {5, 9, 5};
    for (int k = 0; k < 3; ++k) {
      testsupport::PAniPlacementPlan p;
      p.slot = k;
      p.part = k == 1 ? 1 : 0;
      p.priority = priorities[k];
      p.x = 100 * k;
      p.zoomX = p.zoomY = s == 0 ? 1000 : 2000;
      p.additive = k == 2;
      p.colour = 0x80102030u;
      set.placements.push_back(p);
    }
    plan.sets.push_back(set);
  }
  return testsupport::WritePAniLegacy(plan);
}

TEST_F(StageDrawTest, PartsPlacementsByPriority) {
  // Graphics 0 and 1 name the two sets. With blendNext the first frame moves towards the second
  // over its 4 steps.
  StageFramePlan first = Frame(4, 1, 0);
  first.blendNext = 1;
  StageDatPlan plan;
  plan.layers = {Layer({first, Frame(4, 6, 1)}, 20)};
  plan.parts = PartsBlock();
  Build(plan);
  Step();
  Step();  // two frames of four into the blend
  Redraw();
  std::vector<DrawCommand*> quads;
  for (DrawLink* l = DefaultDrawList.table[kStageBackgroundLayer].next;
       l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next)
    quads.insert(quads.begin(), static_cast<DrawCommand*>(l));
  ASSERT_EQ(quads.size(), 3u);
  // Priority 9 first, then the two of 5 from the higher placement number.
  const float lefts[3] = {100, 200, 0};
  for (int i = 0; i < 3; ++i) {
    const ScreenVertex* v = quads[static_cast<size_t>(i)]->vertices;
    // Placement offsets are not zoomed: 100 and 200 stay as given, while the width is 10 x 1.5 =
    // 15.
    EXPECT_NEAR(v[0].x, 320 + 320 + lefts[i], 0.01) << i;
    EXPECT_NEAR(v[1].x - v[0].x, 15, 0.01) << "zoom half-way from 1 to 2";
    EXPECT_EQ(v[0].diffuse, 0x80102030u);
  }
  EXPECT_EQ(quads[0]->texture, nullptr) << "a page the stage lacks draws untextured";
  EXPECT_NE(quads[1]->texture, nullptr);
  EXPECT_EQ(quads[1]->state.blendMode, 2);
  EXPECT_EQ(quads[2]->state.blendMode, 1);
}

}  // namespace
}  // namespace stagetest
