// Battle object drawing on the recording device, command by command: the hit shake,
// flashes, added-effect tints, silhouette and light factors, the circuit glow,
// shadows, afterimages, fading system objects, confusion marks, giants, and the
// parts points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/Kvt6Draw.h"
#include "Dxtools/Kvt6Files.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/ObjectDrawing.h"
#include "battle/OverlaySprite.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "drawing_fixture.h"
#include "formats/battle_tables_writer.h"
#include "support/battle_objects.h"
#include "support/gfx_test_graphics.h"

namespace {

namespace kvt6 = testsupport::kvt6;

// Sets fields of a fighter or an effect object by hand, draws it and reads the resulting commands
// back out of the shared draw list, so positions, colours, blend modes and layers are checked
// without comparing pixels. The Drawing fixture resets the battle globals, lights and camera and
// hands out a fighter in slot 0; Redraw empties the list before drawing, and Layer collects what
// one layer received. Several tests call the colour, parts and cursor functions directly instead.
// The overlay test at the end uses its own device and no character, but reads the same list.
constexpr int kFighterLayer = 120 + 256;
// The list's table is indexed by layer plus 256, here and in the literal layers further down.
constexpr int kShadowLayerShown = kShadowLayer + 256;

using namespace drawingfixture;

// A layer's commands in the order they were submitted.
std::vector<DrawCommand*> Layer(int layer) {
  // A chain holds the newest command first, so inserting at the front restores the order of
  // submission. The walk has to stop at a header, which belongs to another layer and is not a
  // DrawCommand.
  std::vector<DrawCommand*> out;
  for (DrawLink* l = DefaultDrawList.table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
       l = l->next)
    out.insert(out.begin(), static_cast<DrawCommand*>(l));
  return out;
}

// The mean of the four corners does not change when the quad is mirrored, so a shift can be
// measured for both facings.
float CentreX(const DrawCommand* c) {
  float x = 0;
  for (const ScreenVertex& v : c->vertices) x += v.x;
  return x / 4;
}

// Expected colours go through the game's own multiply, so its rounding is part of the expectation.
// It fits the fixture's sprite frame, which is white at full alpha.
uint32_t White(uint32_t modulate) { return MultiplyColours(0xFFFFFFFFu, modulate); }

// The graphics are declared before the character, so they exist when its textures are made and
// outlive them on destruction.
class Drawing : public ::testing::Test {
 protected:
  // Zeroing the slots also selects pattern 0, frame 0, the plain sprite frame, at position 0. The
  // light factors are multipliers and have to be 1, since 0 would turn the fighter black. The
  // matrices are built after the camera reset so that they match it.
  void SetUp() override {
    ASSERT_TRUE(character.ok());
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    std::memset(SideRecords, 0, sizeof SideRecords);
    std::memset(AfterimageRing, 0, sizeof AfterimageRing);
    std::memset(StageEffectActive, 0, sizeof StageEffectActive);
    ResetBattleGlobals();
    ResetCameraEffects();
    BuildViewMatrices();
    LightCount = 0;
    for (float& f : FighterLightFactors) f = 1.0f;
    CharaSelectEntryPlan_();
    f = Fighter(0);
  }
  // Runs before the members are destroyed: the queued commands and the slot's charaData pointer
  // must be gone before the character and its textures are.
  void TearDown() override {
    ClearDrawList(nullptr);
    std::memset(PlayerSlots, 0, sizeof PlayerSlots);
    LightCount = 0;
    FreeCharaList();
  }
  // Character 1 is a giant.
  static void CharaSelectEntryPlan_() {
    testsupport::CharaSelectPlan list;
    testsupport::CharaSelectEntryPlan giant = testsupport::CharaSelectEntryPlan::Of(1, "Titan", "titan");
    giant.giantFlag = "1";
    list.entries = {testsupport::CharaSelectEntryPlan::Of(0, "Kestrel", "kestrel"), giant};
    LoadCharaList(testsupport::WriteCharaSelectText(list).c_str());
  }
  // Fills in what drawing needs on top of the zeroed slot, above all a scale of 1. The data set
  // still belongs to the fixture; the object just points at it.
  BattleObject* Fighter(int slot) {
    PlayerSlots[slot].active = 1;
    BattleObject* o = &PlayerSlots[slot].object;
    o->kind = kObjectFighter;
    o->slot = static_cast<uint8_t>(slot);
    o->side = static_cast<uint8_t>(slot & 1);
    o->charaData = &character.set;
    o->drawPriority = 120;
    o->scaleX = o->scaleY = 1.0f;
    return o;
  }
  // Without the clear, the commands of the previous draw would still be in the layer and the
  // counts would add up.
  void Redraw() {
    ClearDrawList(nullptr);
    DrawFighter(f);
  }

  testsupport::GfxRecordingGraphics g;
  DrawingCharacter character;
  BattleObject* f = nullptr;
};

TEST_F(Drawing, AFighterIsOneQuadPlacedThroughTheCameraAndJerksBackOnOddHitStop) {
  DrawFighter(f);
  std::vector<DrawCommand*> cmds = Layer(kFighterLayer);
  ASSERT_EQ(cmds.size(), 1u);
  // The figure (-16, -64)-(16, 0) at twice its size on the screen point (320, 432).
  EXPECT_FLOAT_EQ(cmds[0]->vertices[0].x, 288.0f);
  EXPECT_FLOAT_EQ(cmds[0]->vertices[0].y, 304.0f);
  EXPECT_FLOAT_EQ(cmds[0]->vertices[3].x, 352.0f);
  EXPECT_FLOAT_EQ(cmds[0]->vertices[3].y, 432.0f);
  // An odd hit-stop count pushes the picture back by 3 to 10 pixels, more for a longer stop, and
  // an even count leaves it in place, so it shakes as the count runs down. Facing 1 turns the push
  // around.
  struct Case {
    uint8_t hitStop, facing;
    float shift;
  } cases[] = {{9, 0, -4}, {1, 0, -3}, {41, 0, -10}, {40, 0, 0}, {8, 0, 0}, {9, 1, 4}};
  for (const Case& c : cases) {
    f->hitStopShown = c.hitStop;
    f->facing = c.facing;
    Redraw();
    cmds = Layer(kFighterLayer);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_FLOAT_EQ(CentreX(cmds[0]), 320.0f + c.shift) << int(c.hitStop) << " facing " << int(c.facing);
  }
  // The camera moves and zooms the picture.
  f->hitStopShown = 0;
  f->facing = 0;
  // 100 pixels of camera travel at half zoom move the fighter 50 pixels to the left. The matrices
  // have to be rebuilt before the new camera values show.
  CameraX = 128 * 100;
  CameraZoom = 0.5f;
  BuildViewMatrices();
  Redraw();
  EXPECT_FLOAT_EQ(CentreX(Layer(kFighterLayer)[0]), 320.0f - 50.0f);
}

TEST_F(Drawing, FlashKindsGiveTheSecondColour) {
  // Kinds 0 to 4 blink: they show a fixed colour at the even times listed and nothing at the odd
  // ones. Kinds 5 to 7 fade with time over max: 255 x 15 / 30 gives 0x7F, and 255 x 10 / 30 gives
  // 0x55 in red. An unknown kind such as 9 gives 0, and a length of 0 must not be divided by.
  struct Case {
    uint8_t kind, time, max;
    uint32_t colour;
  } cases[] = {
      {0, 2, 10, 0x0000FF}, {0, 3, 10, 0},        {1, 4, 10, 0xFFFFFF}, {2, 2, 10, 0xFFFF00}, {3, 2, 10, 0x00FF00},
      {4, 2, 10, 0x808080}, {4, 1, 10, 0},        {5, 15, 30, 0x7F7F7F}, {6, 30, 30, 0x0000FF}, {7, 10, 30, 0x550000},
      {5, 0, 30, 0},        {9, 2, 10, 0},        {5, 5, 0, 0xFFFFFF},  // no length: the full colour
  };
  for (const Case& c : cases) {
    f->flashKind = c.kind;
    f->flashTime = c.time;
    f->flashTimeMax = c.max;
    EXPECT_EQ(FlashColour(f), c.colour) << int(c.kind) << " at " << int(c.time) << "/" << int(c.max);
  }
  // The same colour has to reach the vertices as specular, which is added on top of the texture.
  f->flashKind = 5;
  f->flashTime = 15;
  f->flashTimeMax = 30;
  Redraw();
  EXPECT_EQ(Layer(kFighterLayer)[0]->vertices[0].specular, 0x7F7F7Fu);
}

TEST_F(Drawing, AddedEffectsTintSilhouetteAndLightFactors) {
  // Effect 1 flickers by patternTime, so its rows keep the timer at 10; effects 2 and 3 flicker by
  // the timer itself. In all three the timer must be running for a tint to show.
  struct Case {
    uint8_t effect, timer;
    int32_t patternTime;
    uint8_t chara;
    uint32_t rgb;
  } cases[] = {
      {1, 10, 0, 0, 0xFF0000}, {1, 10, 1, 0, 0xFF6464}, {1, 10, 5, 0, 0xFF3232},
      {2, 9, 0, 0, 0x4064C8},  {2, 10, 0, 0, 0xC8C8FF}, {2, 11, 0, 0, 0x4064FA},
      {3, 9, 0, 0, 0xFFFF80},  {3, 10, 0, 0, 0x000000}, {3, 11, 0, 0, 0x808080},
      {1, 0, 0, 0, 0xFFFFFF},  // the timer ran out
      {1, 10, 0, 1, 0xFFFFFF},  // a giant shows no tint
  };
  for (const Case& c : cases) {
    f->addedEffect = c.effect;
    f->addedEffectTimer = c.timer;
    f->patternTime = c.patternTime;
    f->chara = c.chara;
    Redraw();
    EXPECT_EQ(Layer(kFighterLayer)[0]->vertices[0].diffuse, White(0xFF000000u | c.rgb))
        << int(c.effect) << "/" << int(c.timer) << "/" << c.patternTime;
  }
  // With the tint switched off, stage effect 5 alone turns the fighter into a black silhouette
  // that keeps its full alpha.
  f->addedEffectTimer = 0;
  f->chara = 0;
  StageEffectActive[5] = 1;
  Redraw();
  EXPECT_EQ(Layer(kFighterLayer)[0]->vertices[0].diffuse, White(0xFF000000u));
  StageEffectActive[5] = 0;
  // Factor 0 scales red and factor 2 scales blue; green keeps its factor of 1 and stays at 0xFF.
  FighterLightFactors[0] = 0.5f;
  FighterLightFactors[2] = 0.1f;
  Redraw();
  EXPECT_EQ(Layer(kFighterLayer)[0]->vertices[0].diffuse, White(0xFF80FF1Au));  // 127.5 and 25.5 rounded up
}

TEST_F(Drawing, TheCircuitGlowPulses) {
  // The pulse is (sin + 1) / 2 over a cycle of 45 counts. Counter 30 is two thirds of the way: sin
  // 240 = -0.866, which gives 0.067. Modes 3 and 5 put the pulse into red, green and alpha and
  // leave blue at 0; modes 0 and 4 do not glow.
  struct Case {
    uint8_t mode;
    int16_t counter;
    float r, g, b, a;
  } cases[] = {
      {1, 0, 0.1f, 0.1f, 0.5f, 0.5f},  // sin 0: half
      {2, 45, 0.1f, 0.1f, 0.5f, 0.5f},
      {3, 15, 0.9330127f, 0.9330127f, 0.0f, 0.9330127f},  // a third of the way: (sin 120 + 1) / 2
      {5, 30, 0.0669873f, 0.0669873f, 0.0f, 0.0669873f},
      {0, 15, 0, 0, 0, 0},
      {4, 15, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    f->circuitMode = c.mode;
    f->circuitCounter = c.counter;
    float out[4];
    CircuitGlow(f, out);
    EXPECT_NEAR(out[0], c.r, 1e-4) << int(c.mode) << "/" << c.counter;
    EXPECT_NEAR(out[1], c.g, 1e-4) << int(c.mode) << "/" << c.counter;
    EXPECT_NEAR(out[2], c.b, 1e-4) << int(c.mode) << "/" << c.counter;
    EXPECT_NEAR(out[3], c.a, 1e-4) << int(c.mode) << "/" << c.counter;
  }
  f->circuitMode = 1;
  // Each round sets exactly one of the three conditions and clears the other two, so each is shown
  // to stop the glow by itself. Blue is the channel to look at, since mode 1 has it at 0.5 above.
  for (int what = 0; what < 3; ++what) {
    JudgeState = what == 0;
    f->reactionTimer = what == 1;
    f->heldByThrow = what == 2;
    float out[4];
    CircuitGlow(f, out);
    EXPECT_EQ(out[2], 0.0f) << what;
  }
}

TEST_F(Drawing, ShadowsByTheLights) {
  // No lights: one shadow at half the alpha, the low bit dropped.
  DrawFighter(f);
  // 255 halved is 127, and without its low bit that is 126, or 0x7E.
  std::vector<DrawCommand*> shadows = Layer(kShadowLayerShown);
  ASSERT_EQ(shadows.size(), 1u);
  EXPECT_EQ(shadows[0]->vertices[0].diffuse, White(0x7E000000u));
  // The shadow lies at the foot: its bottom corners stay on the ground line.
  EXPECT_NEAR(shadows[0]->vertices[2].y, 432.0f, 0.01);
  // Two lights 0 and 100 pixels away, one without power, one out of reach.
  LightCount = 4;
  // Light positions are in pixels, with 512 matching a fighter at x = 0. The shadow weakens with
  // distance against power: at 0 of 200 it has 0x7F, at 100 of 200 half of that, 0x3F. The last
  // light is 500 pixels away, beyond its power of 200, and casts none.
  LightPos[0] = 512;
  LightPower[0] = 200;
  LightPos[1] = 612;
  LightPower[1] = 200;
  LightPos[2] = 512;
  LightPower[2] = 0;
  LightPos[3] = 1012;
  LightPower[3] = 200;
  Redraw();
  shadows = Layer(kShadowLayerShown);
  ASSERT_EQ(shadows.size(), 2u);
  EXPECT_EQ(shadows[0]->vertices[0].diffuse, White(0x7F000000u));
  EXPECT_EQ(shadows[1]->vertices[0].diffuse, White(0x3F000000u));
  // 700 pixels up, or a parts frame: none.
  LightCount = 0;
  // Up is negative y. The shadow has gone at 700 pixels but is still there at 300.
  f->y = -700 * 128;
  Redraw();
  EXPECT_EQ(Layer(kShadowLayerShown).size(), 0u);
  f->y = -300 * 128;
  Redraw();
  EXPECT_EQ(Layer(kShadowLayerShown).size(), 1u);
  f->y = 0;
  f->frame = kPartsFrame;
  Redraw();
  EXPECT_EQ(Layer(kShadowLayerShown).size(), 0u);
  EXPECT_GT(Layer(kFighterLayer).size(), 0u);
}

TEST_F(Drawing, AfterimagesShowOlderPositionsFading) {
  // Fills the whole ring with positions one pixel apart, so the place where an image appears tells
  // which entry it was read from.
  for (int i = 0; i < kAfterimageEntries; ++i) {
    f->x = i * 128;
    AfterimageRecord(0, f);
  }
  f->x = 0;
  f->afterimageKind = 5;
  f->afterimageInterval = 2;
  f->afterimageCount = 59;
  // Image j is read (j + 1) x interval entries back: 2 for the first, at 119 - 2 = 117 pixels, and
  // 118 for the last, at 1 pixel. Its alpha is 150 x (count - j) / count, so it runs from 150
  // (0x96) down to 150 / 59 = 2.
  for (int j = 0; j < f->afterimageCount; ++j) DrawAfterimage(0, j, f);
  std::vector<DrawCommand*> cmds = Layer(kFighterLayer);
  ASSERT_EQ(cmds.size(), 59u);
  // Entry d holds the position recorded d frames before the newest (x = 119 - d pixels).
  EXPECT_FLOAT_EQ(CentreX(cmds[0]), 320.0f + 117.0f);
  EXPECT_EQ(cmds[0]->vertices[0].diffuse >> 24, White(0x96FFFFFFu) >> 24);
  EXPECT_FLOAT_EQ(CentreX(cmds[58]), 320.0f + 1.0f);
  EXPECT_EQ(cmds[58]->vertices[0].diffuse, White(0x02FFFFFFu));
  EXPECT_EQ(cmds[0]->state.blendMode, 1);
  // Past the ring, before anything was recorded, or while the finish holds: nothing.
  ClearDrawList(nullptr);
  f->afterimageCount = 60;
  // Image 59 would need the entry 120 back, one more than the ring holds. The next call asks for
  // slot 1, whose ring SetUp zeroed and nothing has filled since.
  DrawAfterimage(0, 59, f);
  DrawAfterimage(1, 0, f);
  FinishHold = 1;
  DrawAfterimage(0, 0, f);
  FinishHold = 0;
  EXPECT_EQ(Layer(kFighterLayer).size(), 0u);
  // A reset fills the ring with the current position; kinds 7-11 add.
  f->x = 128 * 10;
  AfterimageReset(0, f);
  f->afterimageKind = 8;
  // Image 10 reads 22 entries back and still finds the current position, 10 pixels right of the
  // centre, so the reset has overwritten the older entries too.
  DrawAfterimage(0, 10, f);
  cmds = Layer(kFighterLayer);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_FLOAT_EQ(CentreX(cmds[0]), 330.0f);
  EXPECT_EQ(cmds[0]->state.blendMode, 2);
  EXPECT_EQ(cmds[0]->vertices[0].diffuse, White(0x7DFF3232u));  // 50 x 150 / 60
}

TEST_F(Drawing, SystemObjectsFadeOverTheirLife) {
  // A copy outside the slots is enough here, since it keeps the fighter's data set and scale.
  BattleObject o = *f;
  o.kind = kObjectSystem;
  o.lifeMax = 12;
  o.drawPriority = 100;
  // Alpha follows timer over life: 255 x 1 / 12 = 21 (0x15) and 255 x 6 / 12 = 127 (0x7F). Kinds
  // 101 and 102 run at about half of that. Kind 12 also sets a white specular, which whitens the
  // whole figure.
  struct Case {
    uint8_t colourKind;
    int32_t timer;
    uint32_t diffuse, specular;
    int blend;
  } cases[] = {
      {11, 12, 0xFFFFFFFF, 0, 2}, {11, 1, 0x15FFFFFF, 0, 2},       {101, 12, 0x80FFFFFF, 0, 2},
      {102, 1, 0x0BFFFFFF, 0, 2}, {1, 6, 0x7F0000FF, 0, 1},        {12, 12, 0xFFFFFFFF, 0xFFFFFF, 2},
      {0, 12, 0xFFFFFFFF, 0, 1},  {6, 12, 0xFF000000, 0, 1},
  };
  for (const Case& c : cases) {
    ClearDrawList(nullptr);
    o.colourKind = c.colourKind;
    o.frameTimer = c.timer;
    DrawBattleObject(&o);
    std::vector<DrawCommand*> cmds = Layer(100 + 256);
    ASSERT_EQ(cmds.size(), 1u) << int(c.colourKind);
    EXPECT_EQ(cmds[0]->vertices[0].diffuse, White(c.diffuse)) << int(c.colourKind) << " at " << c.timer;
    EXPECT_EQ(cmds[0]->vertices[0].specular, c.specular) << int(c.colourKind);
    EXPECT_EQ(cmds[0]->state.blendMode, c.blend) << int(c.colourKind);
  }
  // A life of 0 draws nothing; flag bit 0 draws ten layers higher; growth in the draw.
  ClearDrawList(nullptr);
  // The fade divides by the life, so 0 is a case of its own: the call still returns 1 but submits
  // nothing.
  o.lifeMax = 0;
  EXPECT_EQ(DrawBattleObject(&o), 1);
  EXPECT_EQ(Layer(100 + 256).size(), 0u);
  o.lifeMax = 12;
  o.systemFlags = 1;
  // Growth is in 256ths and is added by the draw call itself: 1 + 512 / 256 = 3 across and 1 + 256
  // / 256 = 2 down. Drawing twice therefore grows the object twice, unless the game is paused.
  o.vars[0] = 512;
  o.vars[1] = 256;
  BattlePhase = kPhaseFighting;
  DrawBattleObject(&o);
  EXPECT_EQ(Layer(110 + 256).size(), 1u);
  EXPECT_FLOAT_EQ(o.scaleX, 3.0f);
  EXPECT_FLOAT_EQ(o.scaleY, 2.0f);
  Paused = 1;
  DrawBattleObject(&o);
  Paused = 0;
  EXPECT_FLOAT_EQ(o.scaleX, 3.0f);
}

TEST_F(Drawing, ConfusionMarksOrbitBehindAndInFront) {
  // Status timer 1 is the confusion timer; the fighter must also be its side's current member for
  // the marks to show.
  f->statusTimers[1] = 100;
  SideRecords[0].currentMember = 0;
  BattleFrame = 0;
  DrawFighter(f);
  // Angles 0, 72, 144, 216, 288: b = 90, 162, 234, 306, 18.
  EXPECT_EQ(Layer(kFighterLayer - 1).size(), 3u);
  // The marks with b below 180 (90, 162 and 18) go one layer behind the fighter, and 234 and 306
  // go one layer in front.
  EXPECT_EQ(Layer(kFighterLayer + 1).size(), 2u);
  struct Case {
    const char* what;
    void (*set)(BattleObject*);
  } cases[] = {
      {"no confusion", [](BattleObject* o) { o->statusTimers[1] = 0; }},
      {"held", [](BattleObject* o) { o->heldByThrow = 1; }},
      {"not the current member", [](BattleObject*) { SideRecords[0].currentMember = 2; }},
      {"side locked", [](BattleObject*) { SideRecords[0].sideLock = 1; }},
      {"giant", [](BattleObject* o) { o->chara = 1; }},
  };
  // The fighter and the side record are both saved and put back, because a case may change either
  // and the next one needs the marks allowed again. The fighter itself must still be drawn.
  for (const Case& c : cases) {
    BattleObject saved = *f;
    SideBattleRecord side = SideRecords[0];
    c.set(f);
    Redraw();
    EXPECT_EQ(Layer(kFighterLayer - 1).size() + Layer(kFighterLayer + 1).size(), 0u) << c.what;
    EXPECT_EQ(Layer(kFighterLayer).size(), 1u) << c.what;
    *f = saved;
    SideRecords[0] = side;
  }
}

TEST_F(Drawing, PartsPointsAndAngles) {
  // The 7s are there to be overwritten: a failed lookup returns 0 and also sets its outputs to 0.
  int32_t x = 7, y = 7;
  EXPECT_EQ(GetPartsPoint(f, 0, &x, &y), 0);  // a sprite frame
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  f->frame = kPartsFrame;
  for (int bad : {-1, 40, 1000}) {
    x = y = 7;
    EXPECT_EQ(GetPartsPoint(f, bad, &x, &y), 0) << bad;
    EXPECT_EQ(x, 0);
    float angle = 5;
    EXPECT_EQ(GetPartsAngle(f, bad, &angle), 0) << bad;
    EXPECT_EQ(angle, 0.0f);
  }
  EXPECT_EQ(GetPartsPoint(f, 5, &x, &y), 0);  // an empty placement
  // Placement 0: part 0 (pivot 16, 16, joint 0, 0) at (-20, -40).
  ASSERT_EQ(GetPartsPoint(f, 0, &x, &y), 1);
  // The point is the placement minus the pivot: -20 - 16 = -36 and -40 - 16 = -56 pixels. Facing 1
  // mirrors x before the object's own position is added.
  EXPECT_EQ(x, -36 * 128);
  EXPECT_EQ(y, -56 * 128);
  f->facing = 1;
  f->x = 1000;
  ASSERT_EQ(GetPartsPoint(f, 0, &x, &y), 1);
  EXPECT_EQ(x, 36 * 128 + 1000);
  float angle = 0;
  ASSERT_EQ(GetPartsAngle(f, 2, &angle), 1);
  EXPECT_NEAR(angle, 45.0f, 1e-3);  // an eighth of a turn
}

TEST_F(Drawing, AddedEffectTimersAndCursorBlend) {
  // The last argument selects the outcome: 1 starts the tint for 120 frames, 4 sets the confusion
  // timer to 600, and 5 leaves the current effect as it was.
  SetAddedEffect(f, 2, 1);
  EXPECT_EQ(f->addedEffect, 2);
  EXPECT_EQ(f->addedEffectTimer, 120);
  SetAddedEffect(f, 3, 4);
  EXPECT_EQ(f->addedEffect, 3);
  EXPECT_EQ(f->statusTimers[1], 600);
  SetAddedEffect(f, 1, 5);
  EXPECT_EQ(f->addedEffect, 3);

  // Fraction is the part of the frame still to run: with length 4 and timer 3 it is 1 / 4. End
  // mode 1 blends toward frame 3 + 1 = 4 and mode 4 toward frame 0. Mode 2 takes the jump target
  // while loops remain and loopTo after that; flag bit 2 makes the jump relative, 3 + 1 = 4, and
  // bit 3 does the same for loopTo. Modes 0 and 6, or an easing of 0, give no blend and leave
  // nextFrame at -1.
  struct Case {
    uint8_t endMode, flags, easing;
    int16_t jump, loopTo;
    int loops, timer, nextFrame, easingAfter;
    float fraction;
  } cases[] = {
      {1, 0, 2, 0, 0, 0, 0, 4, 2, 1.0f},    {1, 0, 2, 0, 0, 0, 3, 4, 2, 0.25f},
      {0, 0, 2, 0, 0, 0, 0, -1, 0, 0.0f},   {6, 0, 2, 0, 0, 0, 0, -1, 0, 0.0f},
      {2, 2, 1, 7, 9, 1, 0, 7, 1, 1.0f},    {2, 2, 1, 7, 9, 0, 0, 9, 1, 1.0f},
      {2, 6, 1, 1, 9, 1, 0, 4, 1, 1.0f},    {2, 10, 1, 7, 1, 0, 0, 4, 1, 1.0f},
      {4, 0, 1, 0, 0, 0, 0, 0, 1, 1.0f},    {1, 0, 0, 0, 0, 0, 0, -1, 0, 0.0f},
  };
  for (const Case& c : cases) {
    Kvt6Frame frame{};
    frame.AFFL = c.endMode;
    frame.AFFE = c.flags;
    frame.AFHK = c.easing;
    frame.AFJP = c.jump;
    frame.AFLP = c.loopTo;
    frame.AFDL = 4;
    FrameCursor cur{};
    cur.pattern = 2;
    cur.frame = 3;
    cur.builder0[0] = c.loops;
    cur.nextFrame = -1;
    BuildFrameCursor(&cur, &frame, c.timer);
    EXPECT_EQ(cur.easing, c.easingAfter) << int(c.endMode) << "/" << int(c.flags);
    EXPECT_EQ(cur.nextFrame, c.nextFrame) << int(c.endMode) << "/" << int(c.flags);
    EXPECT_FLOAT_EQ(cur.fraction, c.fraction) << int(c.endMode) << "/" << int(c.flags);
    if (c.easingAfter) EXPECT_EQ(cur.nextPattern, 2);
  }
}

}  // namespace

namespace {

TEST(Overlay, EachFunctionSubmitsAboveTheBattleLayers) {
  testsupport::GfxRecordingGraphics g;
  Matrix4 m;
  MatrixIdentity(&m);
  MultiplyTranslation(&m, 100, 50, 0);
  // The last argument is the layer, so the five calls land in table entries 257 to 261 and can be
  // read back separately. A null texture is accepted.
  EXPECT_EQ(DrawOverlayRect(10, 20, 30, 40, 0x80112233u, 1), 1);
  EXPECT_EQ(DrawOverlaySprite(nullptr, 10, 20, 30, 40, 0, 0, 30, 40, 0xFF445566u, 0x00010203u, 2), 1);
  EXPECT_EQ(DrawOverlayShadedSprite(nullptr, 0, 0, 8, 8, 0, 0, 8, 8, 0xFF0000FFu, 0xFF00FF00u, 3), 1);
  EXPECT_EQ(DrawOverlayTransformedSprite(nullptr, 0, 0, 8, 8, 4, 4, 0, 0, 8, 8, 0, 0, 90, 0xFFFFFFFFu, 4), 1);
  EXPECT_EQ(DrawOverlayMatrixSprite(nullptr, &m, 8, 8, 0, 0, 0, 0, 8, 8, 0xFFFFFFFFu, 5), 1);
  std::vector<DrawCommand*> rect = Layer(257);
  ASSERT_EQ(rect.size(), 1u);
  for (const ScreenVertex& v : rect[0]->vertices) EXPECT_EQ(v.diffuse, 0x80112233u);
  std::vector<DrawCommand*> sprite = Layer(258);
  ASSERT_EQ(sprite.size(), 1u);
  EXPECT_EQ(sprite[0]->vertices[0].diffuse, 0xFF445566u);
  EXPECT_EQ(sprite[0]->vertices[0].specular, 0x00010203u);
  std::vector<DrawCommand*> shaded = Layer(259);
  ASSERT_EQ(shaded.size(), 1u);
  // The two colours go to vertices 2 and 3, while vertices 0 and 1 are opaque black.
  const uint32_t corners[4] = {0xFF000000u, 0xFF000000u, 0xFF0000FFu, 0xFF00FF00u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shaded[0]->vertices[i].diffuse, corners[i]) << i;
  std::vector<DrawCommand*> turned = Layer(260);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0]->vertices[0].specular, 0u);
  std::vector<DrawCommand*> placed = Layer(261);
  ASSERT_EQ(placed.size(), 1u);
  // The sprite has no offset of its own, so its first corner shows the matrix translation
  // directly.
  EXPECT_FLOAT_EQ(placed[0]->vertices[0].x, 100.0f);
  EXPECT_FLOAT_EQ(placed[0]->vertices[0].y, 50.0f);
  ClearDrawList(nullptr);
}

}  // namespace
