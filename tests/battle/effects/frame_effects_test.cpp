// Frame-effect commands: the command types, the special commands, sounds, throws
// and the scatter spawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "Dxtools/AppUtil.h"
#include "Dxtools/DirectSoundApp.h"
#include "_SrcOld/soundproc.h"
#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
#include "battle/HitApplication.h"
#include "battle/StateMachine.h"
#include "battle/BattleTables.h"
#include "battle/GuardShield.h"
#include "scenes/ComboDisplay.h"
#include "effects_fixture.h"
#include "battle/hits/hits_world.h"
#include "formats/ogg_writer.h"
#include "formats/wav_writer.h"
#include "audio/audio.h"
#include "formats/file_io.h"
#include "support/parts_points.h"
#include "support/test_env.h"

namespace {

using namespace effects_test;

// Returns the first particle slot in use, in pool order, or null when none is. A row runs a single
// command, so the slot found here is taken as that command's particle. Callers check for null with
// ASSERT_NE before they read any field.
const EffectParticle* FirstParticle() {
  for (const EffectParticle& p : EffectParticles)
    if (p.inUse) return &p;
  return nullptr;
}

// One row of the table below. A nullptr given for a step becomes an empty std::function; the loop
// tests `before` for that but calls `after` unchecked, so a row must supply `after`.
struct CommandCase {
  const char* name;
  // Parameters are positional and the ones left out are 0, because Cmd value-initialises the
  // command. Rows that need p11, the mode of several special commands, therefore spell out the
  // zeros in between.
  FrameEffectCommand command;
  std::function<void(BattleObject*)> before;
  std::function<void(BattleObject*)> after;
};

// Each row: the fighter at (1000, 0) facing right in slot 0, the state set before,
// the command run on it, the checks after.
TEST(FrameEffects, CommandsChangeTheObject) {
  // The table is built before any world exists. The lambdas therefore capture nothing and reach
  // the fighter through their argument, and other state through the globals, once the loop has set
  // them up.
  const CommandCase cases[] = {
      {"spawn", Cmd(1, kShot), nullptr, [](BattleObject* o) { EXPECT_EQ(LiveEffects(), 1); }},
      {"relative spawn", Cmd(101, kShot - kCommands), [](BattleObject* o) { o->pattern = kCommands; },
       [](BattleObject*) { EXPECT_EQ(FirstEffect()->pattern, kShot); }},
      {"unknown type", Cmd(77, kShot), nullptr, [](BattleObject*) { EXPECT_EQ(LiveEffects(), 0); }},
      {"attach params 0", Cmd(30, 0, {5, 0, 9}), [](BattleObject* o) { o->attachY = 3; },
       [](BattleObject* o) { EXPECT_EQ(o->attachX, 5); EXPECT_EQ(o->attachY, 3); EXPECT_EQ(o->attachLimit, 9); }},
      {"attach params 1", Cmd(30, 1, {2, 44}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->attachExtra[1], 44); }},
      {"attach params 1 speed", Cmd(30, 1, {0, 45}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->attachSpeed, 45); }},
      {"attach params 1 out of range", Cmd(30, 1, {7, 45}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->attachSpeed, 0); }},
      // Effects of the particle table at the object plus the offset (a parts frame:
      // 128 units a data unit).
      {"built-in effect", Cmd(2, 0, {10, -4}), nullptr,
       [](BattleObject* o) {
         // The offset is scaled by 128 and added to the object's position: 1000 + 10 x 128 = 2280
         // for x and 0 - 4 x 128 = -512 for y. The particle also keeps the object as its anchor.
         const EffectParticle* e = FirstParticle();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->type, 5);
         EXPECT_EQ(e->x, 1000 + 1280);
         EXPECT_EQ(e->y, -512);
         EXPECT_EQ(e->anchor, o);
       }},
      {"particle effect", Cmd(3, 0, {10, 0, 0, 12}), [](BattleObject* o) { o->facing = 1; },
       [](BattleObject*) {
         // With facing 1 the x offset is mirrored, so 10 units give 1000 - 1280 = -280. The
         // particle takes over the facing, and p3 becomes its life of 12.
         const EffectParticle* e = FirstParticle();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->type, 264);
         EXPECT_EQ(e->x, 1000 - 1280);
         EXPECT_EQ(e->lifeMax, 12);
         EXPECT_EQ(e->facing, 1);
       }},
      {"burst effect", Cmd(7, 254), nullptr, [](BattleObject*) {
         const EffectParticle* e = FirstParticle();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->type, 1002);
       }},
      {"relative scatter", Cmd(111, kShot - kCommands, {0, 0, 0, 0, 1, 2}), [](BattleObject* o) { o->pattern = kCommands; },
       [](BattleObject*) {
         // Type 111 counts the pattern from the object's current one: 10 + 90 = 100, which is
         // kShot. The p4 of 1 limits the choice to that pattern and the p5 of 2 asks for two
         // objects.
         EXPECT_EQ(LiveEffects(), 2);
         EXPECT_EQ(FirstEffect()->pattern, kShot);
       }},
      {"special 0 colour", Cmd(6, 0, {3}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->colourKind, 4); }},
      {"special 0 colour off", Cmd(6, 0, {255}), [](BattleObject* o) { o->colourKind = 4; },
       [](BattleObject* o) { EXPECT_EQ(o->colourKind, 0); }},
      {"special 1 shake, timer, slow", Cmd(6, 1, {12, 63, 40, 5}), [](BattleObject*) { StopRecords[0].effectCounters[63] = 9; },
       [](BattleObject*) {
         // Index 63 is the highest timer the command accepts; the next rows show 64 and -1 being
         // ignored. Starting the timer also clears its counter, which is why `before` puts a 9
         // there.
         EXPECT_EQ(ScreenShake, 12); EXPECT_EQ(StopRecords[0].effectTimers[63], 40); EXPECT_EQ(StopRecords[0].effectValues[63], 40);
             EXPECT_EQ(StopRecords[0].effectCounters[63], 0); EXPECT_EQ(PendingSlowMotion, 5);
       }},
      {"special 1 timer 64 ignored", Cmd(6, 1, {0, 64, 40}), nullptr,
       [](BattleObject*) { EXPECT_EQ(StopRecords[1].effectTimers[0], 0); }},
      {"special 1 timer below 0 ignored", Cmd(6, 1, {0, -1, 40}), nullptr,
       [](BattleObject*) { EXPECT_EQ(StopRecords[0].effectTimers[0], 0); }},
      {"special 2 invulnerable", Cmd(6, 2, {7, 9}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->invulnTimer, 7); EXPECT_EQ(o->throwInvulnTimer, 9); }},
      {"special 3 afterimages", Cmd(6, 3, {1, 100, 2}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->afterimageKind, 2); EXPECT_EQ(o->afterimageCount, 59); EXPECT_EQ(o->afterimageInterval, 2); }},
      {"special 3 afterimages capped", Cmd(6, 3, {0, 200, 0}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->afterimageCount, 119); }},
      {"special 3 off", Cmd(6, 3, {255}), [](BattleObject* o) { o->afterimageKind = 3; },
       [](BattleObject* o) { EXPECT_EQ(o->afterimageKind, 0); }},
      {"special 4 heals up to red life", Cmd(6, 4, {500, 0, 0, 100}), [](BattleObject* o) { o->life = 5000, o->redLife = 5200; },
       [](BattleObject* o) { EXPECT_EQ(o->redLife, 5300); EXPECT_EQ(o->life, 5300); }},
      {"special 4 after the judge", Cmd(6, 4, {500}), [](BattleObject* o) { o->life = 5000, o->redLife = 6000, JudgeState = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->life, 5000); }},
      {"special 4 circuit timer in a mode", Cmd(6, 4, {0, 0, -900}),
       [](BattleObject* o) { o->circuitMode = CircuitMode::Heat, o->circuitTimer = 500; },
       [](BattleObject* o) { EXPECT_EQ(o->circuitTimer, 0); }},
      {"special 7 a fading copy", Cmd(6, 7, {2, 16, 16, 30, 1}), nullptr,
       [](BattleObject* o) {
         // The copy is an effect object, not a particle, so it is looked up in the effect pool. p3
         // is its life, and the colour is stored one higher than p0 (2 gives 3), as special 0 does
         // with 3 and 4. A life of 0 spawns nothing, as the next row shows.
         const BattleObject* e = FirstEffect();
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->kind, kObjectSystem);
         EXPECT_EQ(e->lifeMax, 30);
         EXPECT_EQ(e->colourKind, 3);
         EXPECT_EQ(e->drawPriority, o->drawPriority);
       }},
      {"special 7 of no life", Cmd(6, 7, {2, 16, 16, 0}), nullptr, [](BattleObject*) { EXPECT_EQ(LiveEffects(), 0); }},
      {"special 8 aims up at the opponent", Cmd(6, 8, {0, 1000}),
       [](BattleObject* o) { o->x = 0, o->y = 0, o->vx = 5, o->ax = 3; },
       [](BattleObject* o) {
         // Both fighters stand at (0, 0) here, and the whole speed of 1000 goes upward, which is
         // negative y. The 5 already in vx stays, while the old acceleration is cleared.
         EXPECT_EQ(o->vx, 5);
         EXPECT_EQ(o->vy, -1000);
         EXPECT_EQ(o->ax, 0);
       }},
      {"special 8 sector frame", Cmd(6, 8, {0, 0, 4}), [](BattleObject* o) { o->x = 0, o->y = 0, o->pattern = kShot; },
       [](BattleObject* o) { EXPECT_EQ(o->frame, 3); }},
      {"special 151 meter", Cmd(6, 151, {1, 600, 0}), [](BattleObject* o) { o->circuitMeter = 2000; },
       [](BattleObject* o) { EXPECT_EQ(o->circuitMeter, 0); }},
      {"special 5 turn", Cmd(6, 5, {0}), [](BattleObject* o) { o->vxTarget = 30; },
       [](BattleObject* o) { EXPECT_EQ(o->facing, 1); EXPECT_EQ(o->vxTarget, -30); }},
      {"special 5 turn by direction 4", Cmd(6, 5, {2}), [](BattleObject* o) { o->lastDirection = 4; },
       [](BattleObject* o) { EXPECT_EQ(o->facing, 1); }},
      {"special 5 no turn by direction 6", Cmd(6, 5, {2}), [](BattleObject* o) { o->lastDirection = 6; },
       [](BattleObject* o) { EXPECT_EQ(o->facing, 0); }},
      {"special 5 face left", Cmd(6, 5, {5}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->facing, 1); }},
      {"special 6 mode 0 x", Cmd(6, 6, {300, 300, 4, 4}), [](BattleObject* o) { o->facing = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->vx, -300); EXPECT_EQ(o->ax, -4); }},
      {"special 6 mode 0 y", Cmd(6, 6, {-300, -300, 5, 5, 1}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->vy, -300); EXPECT_EQ(o->ay, 5); }},
      {"special 6 mode 1 zero ranges", Cmd(6, 6, {1000, 0, 0, 2500, 0, 0, 0, 0, 0, 0, 0, 1}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->vx, 1000); EXPECT_EQ(o->vy, 0); EXPECT_EQ(o->ay, 0); }},
      {"special 6 mode 1 facing left, slowing", Cmd(6, 6, {1000, 0, 10, 2500, 0, 1, 0, 0, 0, 0, 0, 1}),
       [](BattleObject* o) { o->facing = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->vx, -1000); EXPECT_EQ(o->ax, 100); }},
      {"special 6 mode 2", Cmd(6, 6, {4, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), [](BattleObject* o) { o->x = 0, o->prevX = 0; },
       [](BattleObject* o) { EXPECT_EQ(o->vx, 0); EXPECT_EQ(o->ay, 10); EXPECT_EQ(o->vy, -10 * 10 / 4); }},
      {"special 9 lock", Cmd(6, 9, {1}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->actionLocked, 1); }},
      {"special 10 status timer", Cmd(6, 10, {4, 77}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->statusTimers[4], 77); }},
      {"special 10 element 5 ignored", Cmd(6, 10, {5, 77}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->airFrames, 0); EXPECT_EQ(o->statusTimers[4], 0); }},
      {"special 11 stop", Cmd(6, 11, {30}), [](BattleObject*) { StopRecords[0].stopId = 4; },
       [](BattleObject*) { EXPECT_EQ(StopRecords[0].stopId, 5); EXPECT_EQ(StopRecords[0].stopFrames, 30); EXPECT_EQ(AllObjectsAct, 1); }},
      {"special 11 freeze", Cmd(6, 11, {30, 1}), nullptr, [](BattleObject*) { EXPECT_EQ(PendingFreeze, 30); }},
      {"special 12 mode 1", Cmd(6, 12, {10, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), [](BattleObject*) { CameraX = 500, CameraFocusSlot = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->x, 1280); EXPECT_EQ(o->y, -640); EXPECT_EQ(CameraX, 0); EXPECT_EQ(CameraFocusSlot, 255); }},
      {"special 12 mode 0 by offset", Cmd(6, 12, {10, -5}), [](BattleObject* o) { o->facing = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->x, 1000 - 1280); EXPECT_EQ(o->y, -640); }},
      {"special 12 mode 3 wall", Cmd(6, 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}), [](BattleObject* o) { o->x = 70000; },
       [](BattleObject* o) { EXPECT_EQ(o->x, kStageEdge); }},
      {"special 13 flash", Cmd(6, 13, {2, 20}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->flashKind, 2); EXPECT_EQ(o->flashTime, 20); EXPECT_EQ(o->flashTimeMax, 20); }},
      {"special 16 mode 1 toward a screen point", Cmd(6, 16, {10, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->vx, (1280 - 1000) / 2); EXPECT_EQ(o->vy, 0); }},
      {"special 17 focus", Cmd(6, 17, {1}), nullptr, [](BattleObject*) { EXPECT_EQ(CameraFocusSlot, 0); }},
      {"special 17 zoom", Cmd(6, 17, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), nullptr,
       [](BattleObject*) { EXPECT_EQ(CameraHold, 1); EXPECT_FLOAT_EQ(CameraZoom, 0.839895f); EXPECT_EQ(CameraSnap, 1); }},
      {"special 18 track", Cmd(6, 18, {0}), nullptr, [](BattleObject*) { EXPECT_EQ(CameraTrackMask[0], 1); }},
      {"special 19 prorates the root's combo", Cmd(6, 19, {80, 0}), nullptr,
       [](BattleObject*) { EXPECT_EQ(SideRecords[0].comboLog[0].proration, 80); EXPECT_EQ(SideRecords[0].currentProration, 80); }},
      {"special 19 of 0", Cmd(6, 19, {0, 0}), nullptr, [](BattleObject*) { EXPECT_EQ(SideRecords[0].comboLog[0].proration, 0); }},
      {"special 20 fills the guard gauge", Cmd(6, 20, {100, 5, 1}),
       [](BattleObject* o) {
         // The maximum of 1000 leaves room above the result, so the row sees the plain sum of 300
         // + 100 = 400 and not a capped value.
         TypeRows[0].GG_MaxVal = 1000.0f;
         o->guardGaugeState = 1;
         o->guardGauge = 300.0f;
       },
       [](BattleObject* o) {
         EXPECT_FLOAT_EQ(o->guardGauge, 400.0f);
         EXPECT_EQ(o->guardGaugeDelay, 5);
         // TypeRows is global, so the row clears what it set itself instead of leaving a gauge
         // maximum for the rows after it.
         TypeRows[0] = {};
       }},
      {"special 20 only while the gauge state is 1", Cmd(6, 20, {100, 5, 1}),
       [](BattleObject* o) {
         // Same command and same gauge as the row above with only the state changed to 2, so the
         // unchanged 300 can be put down to the state alone.
         TypeRows[0].GG_MaxVal = 1000.0f;
         o->guardGaugeState = 2;
         o->guardGauge = 300.0f;
       },
       [](BattleObject* o) {
         EXPECT_FLOAT_EQ(o->guardGauge, 300.0f);
         TypeRows[0] = {};
       }},
      {"special 21 zoom step", Cmd(6, 21, {1}), nullptr,
       [](BattleObject*) { EXPECT_FLOAT_EQ(CameraZoom, 0.839895f); EXPECT_EQ(CameraSnap, 1); }},
      {"special 21 other values", Cmd(6, 21, {7}), nullptr, [](BattleObject*) { EXPECT_EQ(CameraSnap, 2); }},
      {"special 22 scale", Cmd(6, 22, {5000, 0, 0, 0, 0, 2}), nullptr,
       [](BattleObject* o) { EXPECT_FLOAT_EQ(o->scaleX, 0.5f); EXPECT_FLOAT_EQ(o->scaleY, 0.5f); }},
      {"special 22 rotation", Cmd(6, 22, {2500, 0, 0, 0, 0, 10}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->rotation, 2500); }},
      // Floor line 10 x 256 below the object at y 0.
      {"special 23 toward the floor", Cmd(6, 23, {10}), [](BattleObject* o) { o->vx = 100; o->vy = 100; },
       [](BattleObject* o) { EXPECT_EQ(o->rotation, 1250); }},
      {"special 23 moving away", Cmd(6, 23, {10}), [](BattleObject* o) { o->vx = 100; o->vy = -100; },
       [](BattleObject* o) { EXPECT_EQ(o->rotation, 3749); }},  // 135 degrees through pi = 3.1415
      {"special 23 facing left", Cmd(6, 23, {10}), [](BattleObject* o) { o->vx = 100; o->vy = 100; o->facing = 1; },
       [](BattleObject* o) { EXPECT_EQ(o->rotation, 8750); }},
      {"special 23 level travel", Cmd(6, 23, {10}), [](BattleObject* o) { o->vx = 100; o->vy = 0; o->rotation = 77; },
       [](BattleObject* o) { EXPECT_EQ(o->rotation, 77); }},
      {"special 24 guard quality", Cmd(6, 24, {-2000, 0, 1}),
       [](BattleObject* o) {
         // With a maximum of 1.0, the p0 of -2000 lowers the quality by 0.2, from 0.5 to 0.3, so
         // neither end of the range is touched.
         TypeRows[0].GQ_MaxVal = 1.0f;
         o->guardQuality = 0.5f;
       },
       [](BattleObject* o) {
         EXPECT_FLOAT_EQ(o->guardQuality, 0.3f);
         TypeRows[0] = {};
       }},
      {"special 100 own counter", Cmd(6, 100, {34}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->useCounters[3], 4); }},
      {"special 100 global counter", Cmd(6, 100, {1005}), nullptr, [](BattleObject*) { EXPECT_EQ(GlobalUseCounters[10], 5); }},
      {"special 100 counter 11 ignored", Cmd(6, 100, {1105}), nullptr, [](BattleObject*) { EXPECT_EQ(GlobalUseCounters[10], 0); }},
      {"special 100 negative ignored", Cmd(6, 100, {-34}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->useCounters[3], 0); }},
      {"special 101 not below 0", Cmd(6, 101, {35}), [](BattleObject* o) { o->useCounters[3] = 2; },
       [](BattleObject* o) { EXPECT_EQ(o->useCounters[3], 0); }},
      {"special 102 103 air actions", Cmd(6, 103, {5}), [](BattleObject* o) { o->airActionCount = 3; },
       [](BattleObject* o) { EXPECT_EQ(o->airActionCount, 0); }},
      {"special 102 air actions", Cmd(6, 102, {2}), [](BattleObject* o) { o->airActionCount = 3; },
       [](BattleObject* o) { EXPECT_EQ(o->airActionCount, 5); }},
      {"special 105 set", Cmd(6, 105, {13, 8}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->vars[13], 8); }},
      {"special 105 add", Cmd(6, 105, {2, 8, 1}), [](BattleObject* o) { o->vars[2] = 3; },
       [](BattleObject* o) { EXPECT_EQ(o->vars[2], 11); }},
      {"special 105 element 14 ignored", Cmd(6, 105, {14, 8}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->colourKind, 0); }},
      {"special 106", Cmd(6, 106), [](BattleObject* o) { o->effectFlags1 = 5; }, [](BattleObject* o) { EXPECT_EQ(o->effectFlags1, 4); }},
      {"special 107 add", Cmd(6, 107, {5, 1}), [](BattleObject* o) { o->patternTime = 2; },
       [](BattleObject* o) { EXPECT_EQ(o->patternTime, 7); }},
      {"special 110 marks a normal as used", Cmd(6, 110, {2}), nullptr,
       [](BattleObject*) { EXPECT_EQ(PlayerSlots[0].basicPatternBits, 1u << 3); }},
      {"special 110 of 9 ignored", Cmd(6, 110, {9}), nullptr, [](BattleObject*) { EXPECT_EQ(PlayerSlots[0].basicPatternBits, 0u); }},
      {"special 111 save and restore", Cmd(6, 111, {0, 1}), [](BattleObject* o) { o->vx = 40, o->ay = 3; },
       [](BattleObject* o) {
         // A row carries one command, so the restoring half runs from here. The first command (p0
         // 0) has stored the movement and zeroed it; the second (p0 1) must bring back the same 40
         // and 3.
         EXPECT_EQ(o->vx, 0); EXPECT_EQ(o->ay, 0);
         RunSpecialCommand(Cmd(6, 111, {1}), o);
         EXPECT_EQ(o->vx, 40); EXPECT_EQ(o->ay, 3);
       }},
      {"special 112 prorates the object's combo", Cmd(6, 112, {30, 2}), [](BattleObject*) { SideRecords[0].comboLog[0].proration = 90; },
       [](BattleObject*) { EXPECT_EQ(SideRecords[0].comboLog[0].proration, 60); }},
      {"special 113 strain", Cmd(6, 113, {0, 1}), nullptr,
       [](BattleObject* o) {
         EXPECT_EQ(o->strainGauge, 4100);
         EXPECT_EQ(o->strainDelay, 60);
         EXPECT_EQ(HitMessageQueue[0].entries[0].id, 10);
       }},
      {"special 114 breaks the object itself", Cmd(6, 114, {90, 1}), [](BattleObject* o) { o->circuitMeter = 15000; },
       [](BattleObject* o) {
         // p0 becomes the break timer, and the meter loses 10000 here: 15000 goes down to 5000.
         EXPECT_EQ(o->breakTimer, 90);
         EXPECT_EQ(o->circuitMeter, 5000);
       }},
      {"special 150 calls the standby member", Cmd(6, 150, {37, 1}),
       [](BattleObject* o) { o->partner = &PlayerSlots[1].object; },
       [](BattleObject* o) {
         EXPECT_EQ(PlayerSlots[1].object.requestedPattern, 37);
         EXPECT_EQ(PlayerSlots[1].object.requestPriority, 300);
         // The link was set by hand in `before`, so it is taken away by hand too; the slots are
         // global and the pointer should not outlast the row.
         o->partner = nullptr;
       }},
      {"special 150 stance not met", Cmd(6, 150, {37, 2}),
       [](BattleObject* o) { o->partner = &PlayerSlots[1].object; },
       [](BattleObject* o) {
         // -1 is the value of a slot with no pattern requested. It shows that the command gave up
         // before writing anything, where the row above gets 37.
         EXPECT_EQ(PlayerSlots[1].object.requestedPattern, -1);
         o->partner = nullptr;
       }},
      {"special 152 stage switch", Cmd(6, 152, {3}), nullptr,
       [](BattleObject*) { EXPECT_EQ(StageSwitch, 3); EXPECT_EQ(StageSwitchCompanion, 1); }},
      {"special 153", Cmd(6, 153), nullptr, [](BattleObject* o) { EXPECT_EQ(o->drawPriority, 452); }},
      {"special 200", Cmd(6, 200, {10, 3, 4, 5, 6, 7}), nullptr,
       [](BattleObject* o) { EXPECT_EQ(o->attachMode, 10); EXPECT_EQ(o->attachSpeed, 3); EXPECT_EQ(o->attachExtra[3], 7); }},
      {"special 252", Cmd(6, 252, {1}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->down, 1); }},
      {"special 253", Cmd(6, 253), nullptr, [](BattleObject*) { EXPECT_EQ(JudgeState, 1); }},
      {"special 255", Cmd(6, 255), nullptr, [](BattleObject* o) { EXPECT_EQ(o->roundEndFlags, 0x10); }},
      {"special 1100 y", Cmd(6, 1100, {1}), [](BattleObject* o) { o->vy = 5, o->ay = -2; },
       [](BattleObject* o) { EXPECT_EQ(o->vy, -5); EXPECT_EQ(o->ay, 2); }},
      {"special 254 does nothing", Cmd(6, 254, {1}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->colourKind, 0); }},
      {"special unknown", Cmd(6, 999, {1}), nullptr, [](BattleObject* o) { EXPECT_EQ(o->colourKind, 0); }},
  };
  // The order inside the loop matters: build the world, set the camera globals, let `before`
  // change what the row needs, run the command, then check while the world still exists.
  for (const CommandCase& c : cases) {
    // Adds the row's name to any failure message; without it a failure in a lambda would not tell
    // which of the rows was running.
    SCOPED_TRACE(c.name);
    // A new world for each row. The first row leaves a live effect behind and a later one expects
    // none, so the rows depend on starting with empty pools.
    BattleTestWorld world;
    // The file is built without commands, so the fighter's own frames add nothing and what `after`
    // sees comes from the command run below.
    BattleObject* o = world.AddFighter(0, FighterFile({}), 0, 1000);
    ASSERT_NE(o, nullptr);
    // The opponent stands at x 0 on side 1. Commands that aim need it, and the special 150 rows
    // use the same slot as the partner.
    world.AddFighter(1, FighterFile({}), 1, 0);
    // The camera values are globals that several rows change, so they are set to a known state
    // here. This has to come before `before`, since the special 12 row replaces two of them with
    // 500 and slot 1.
    CameraX = CameraY = 0;
    CameraZoom = CameraZoomTarget = 1.0f;
    CameraFocusSlot = 255;
    CameraHold = CameraSnap = 0;
    CameraTrackMask[0] = 0;
    if (c.before) c.before(o);
    // Runs the single command directly, without RunFrameEffects, so the frame latch that function
    // tests plays no part in these rows.
    RunFrameEffect(c.command, o);
    c.after(o);
  }
}

// RunFrameEffects returns 0 when it ran the frame's commands and 1 when it skipped them. It needs
// the latch set, the object not held by a throw and the game not paused; the test blocks it with
// one condition at a time.
TEST(FrameEffects, RunningIsSkippedAndLatched) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FighterFile({Command(6, 0, {3})}), 0);
  // Showing the pattern already runs its commands once: the colour changes from the command on the
  // frame, and the latch is found used up.
  BattleTestWorld::Show(o, kCommands);
  EXPECT_EQ(o->colourKind, 4);
  EXPECT_EQ(o->frameChangeLatched, 0);
  // Clearing the colour makes a second run visible. The latch is 0 at this point, so the call
  // reports a skip.
  o->colourKind = 0;
  EXPECT_EQ(RunFrameEffects(o), 1);
  // The latch is set once for the three calls that follow. The last one can only run if the two
  // skipped calls, held and paused, left the latch alone.
  o->frameChangeLatched = 1;
  o->heldByThrow = 1;
  EXPECT_EQ(RunFrameEffects(o), 1);
  o->heldByThrow = 0;
  Paused = 1;
  EXPECT_EQ(RunFrameEffects(o), 1);
  Paused = 0;
  // With both blocks gone the same latch lets the commands run, and the colour is back at 4.
  EXPECT_EQ(RunFrameEffects(o), 0);
  EXPECT_EQ(o->colourKind, 4);
}

// A sound with p6 2 silences the sounds that come after it until the frame's commands are run
// again. The frame carries two sound commands, 20 with that mark and 21 without, so their order on
// the frame decides which one is heard.
TEST(FrameEffects, AnExclusiveSoundSilencesTheRestOfTheFrame) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(1, FighterFile({Command(9, 0, {20, 0, 0, 0, 0, 255, 2}), Command(9, 0, {21})}), 1);
  ClearSoundRequests();
  BattleTestWorld::Show(o, kCommands);
  EXPECT_EQ(SoundRequests[20], 1);
  EXPECT_EQ(SoundRequests[21], 0);
  ClearSoundRequests();
  // ClearSoundRequests empties the request table but leaves the latch, so a sound command run on
  // its own is still silent here.
  RunFrameEffect(Cmd(9, 0, {21}), o);
  EXPECT_EQ(SoundRequests[21], 0);  // the latch holds until the next run
  // Setting the frame latch allows a full new run. Sound 20 is heard again, so the run has
  // released the sound latch before reaching the first command.
  o->frameChangeLatched = 1;
  RunFrameEffects(o);
  EXPECT_EQ(SoundRequests[20], 1);
  // The bank of slot 1 starts at 650.
  ClearSoundRequests();
  // The run above ended with sound 20, which set the latch again. It is released by hand, or the
  // request below would be swallowed. Number 1 adds the bank's start: 650 + 7 = 657.
  VoiceLatch = 0;
  RunFrameEffect(Cmd(9, 1, {7}), o);
  EXPECT_EQ(SoundRequests[657], 1);
}

// p0 to p4 are candidates, and one is drawn from those that are not -1. Number 3 plays the pick
// from the fighter's bank and number 2 plays it as a plain sound number.
TEST(FrameEffects, SoundCandidatesPickUniformly) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(1, FighterFile({}), 1);
  // A fixed seed makes the 2000 draws the same on each run, so the tolerance below cannot fail by
  // chance from one run to the next.
  SeedRandomStream(1234, kGlobalRandomStream);
  int played = 0, silent = 0;
  for (int i = 0; i < 2000; ++i) {
    ClearSoundRequests();
    // Two candidates remain, 5 and 300. A bank holds 250 sounds, so 300 lies past its end and
    // gives silence; about half the runs should play 5 and the other half nothing.
    RunFrameEffect(Cmd(9, 3, {5, -1, 300, -1, -1}), o);
    int n = 0;
    for (int s = 0; s < kSoundRequestCount; ++s) n += SoundRequests[s];
    ASSERT_LE(n, 1);
    // Slot 0's bank starts at 400 and a bank is 250 long, so slot 1 starts at 650 and candidate 5
    // is request 655.
    if (SoundRequests[400 + 250 + 5]) ++played;
    else if (n == 0) ++silent;
  }
  // A run that requested some other sound counts as neither played nor silent. The sum of 2000
  // therefore proves that candidate 300 did not spill into a neighbouring bank.
  EXPECT_EQ(played + silent, 2000);
  // The expected share is 2000 / 2 = 1000. The standard deviation is about 22, so 150 is wide for
  // a fair draw, yet a choice among all five entries, about 400, would fail.
  EXPECT_NEAR(played, 1000, 150);
  // Number 2 plays the pick itself; all candidates -1 plays nothing but still draws.
  ClearSoundRequests();
  // All five candidates are the same, so the result does not depend on the draw.
  RunFrameEffect(Cmd(9, 2, {9, 9, 9, 9, 9}), o);
  EXPECT_EQ(SoundRequests[9], 1);
  // Read just before the call, because the runs above have already moved the counter. What counts
  // is the difference of one draw, even though nothing is played.
  int draws = RandomDrawCount;
  RunFrameEffect(Cmd(9, 2, {-1, -1, -1, -1, -1}), o);
  EXPECT_EQ(RandomDrawCount, draws + 1);
}

// With p6 1 a sound plays only if a fighter of the other side has the character number in p5. The
// checks use different sound numbers, so one cleared request table serves them all.
TEST(FrameEffects, SoundConditions) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FighterFile({}), 0);
  BattleObject* other = world.AddFighter(1, FighterFile({}), 1);
  other->chara = 6;
  ClearSoundRequests();
  // The opponent is character 6, so asking for 5 stays silent and asking for 6 in the next command
  // plays.
  RunFrameEffect(Cmd(9, 0, {30, 0, 0, 0, 0, 5, 1}), o);
  EXPECT_EQ(SoundRequests[30], 0);
  RunFrameEffect(Cmd(9, 0, {31, 0, 0, 0, 0, 6, 1}), o);
  EXPECT_EQ(SoundRequests[31], 1);
  // Any active fighter of the other side counts, not only its current member.
  BattleObject* standby = world.AddFighter(3, FighterFile({}), 1);
  // Slot 3 is placed on side 1, beside slot 1. Its number 8 belongs to no fighter set up so far,
  // so a hit on 8 has to come from this one.
  standby->chara = 8;
  RunFrameEffect(Cmd(9, 0, {33, 0, 0, 0, 0, 8, 1}), o);
  EXPECT_EQ(SoundRequests[33], 1);
  // A fighter of its own side does not.
  RunFrameEffect(Cmd(9, 0, {34, 0, 0, 0, 0, o->chara, 1}), o);
  EXPECT_EQ(SoundRequests[34], 0);
  // A held fighter's sound commands are dropped even when run singly, so this check does not
  // depend on the one in RunFrameEffects.
  o->heldByThrow = 1;
  RunFrameEffect(Cmd(9, 0, {32}), o);
  EXPECT_EQ(SoundRequests[32], 0);
  o->heldByThrow = 0;
  RunFrameEffect(Cmd(9, 0, {1500}), o);  // outside the request table: nothing, no crash
  // A negative p2 does not suppress the sound; it is still requested exactly once.
  RunFrameEffect(Cmd(9, 0, {40, 0, -3}), o);
  EXPECT_EQ(SoundRequests[40], 1);
}

// A fighter in slot 0 holding a fighter in slot 1.
struct ThrowWorld {
  // Declared before the pointers because they point to objects obtained from it: g and t own
  // nothing and are valid only as long as this world is.
  BattleTestWorld world;
  BattleObject* g;
  BattleObject* t;
  ThrowWorld() {
    std::vector<kvt6::Frame> frames;
    // Four frames, so that the thrown frames the tests ask for, up to frame 3, exist in the
    // pattern.
    for (int i = 0; i < 4; ++i) frames.push_back(Parts(StatusFrame(30, 1, 0, 0)));
    kvt6::File file = FighterFile({});
    file.patterns.push_back(MakePattern(26, frames));
    file.patterns.push_back(MakePattern(50, frames));
    g = world.AddFighter(0, file, 0, 1000);
    t = world.AddFighter(1, file, 1, 3000, 1);
    // Both ends of the hold are set by hand: the grabber points to the fighter it holds, and that
    // fighter is marked as held. GrabMove does nothing without the first.
    g->attachedObject = t;
    t->heldByThrow = 1;
  }
};

// While the hold lasts, GrabMove puts the thrown fighter on the grabber's position and keeps the
// command's offset apart in holdOffsetX and holdOffsetY. It returns 1 when it moved someone and 0
// when nobody is held.
TEST(FrameEffects, GrabMoveSetsTheThrownFrameAndOffset) {
  ThrowWorld w;
  // An odd rotation left over from before, to show that the command resets it to 0.
  w.t->rotation = 55;
  // p7 picks the thrown fighter's frame, here 2. The offset of (10, -4) becomes (1280, -512),
  // while x itself stays at the grabber's 1000.
  EXPECT_EQ(GrabMove(Cmd(4, 50, {10, -4, 0, 0, 0, 0, 0, 2}), w.g), 1);
  EXPECT_EQ(w.t->pattern, 50);
  EXPECT_EQ(w.t->frame, 2);
  EXPECT_EQ(w.t->facing, 1);
  EXPECT_EQ(w.t->rotation, 0);
  EXPECT_EQ(w.t->x, 1000);
  EXPECT_EQ(w.t->holdOffsetX, 1280);
  EXPECT_EQ(w.t->holdOffsetY, -512);
  // p2 of 10000 moves the grabber instead.
  w.t->x = 3000;
  w.t->y = 0;
  GrabMove(Cmd(4, 50, {10, -4, 10000}), w.g);
  // The roles are swapped: the grabber goes to the thrown fighter's 3000 plus 1280, and the stored
  // offset changes sign so that it leads back from the grabber to the thrown fighter.
  EXPECT_EQ(w.g->x, 3000 + 1280);
  EXPECT_EQ(w.g->y, -512);
  EXPECT_EQ(w.t->holdOffsetX, -1280);
  // Without a held fighter nothing happens.
  w.g->attachedObject = nullptr;
  // The command names pattern 26 so that a change would show; the pattern stays at 50 from the
  // earlier calls.
  EXPECT_EQ(GrabMove(Cmd(4, 26), w.g), 0);
  EXPECT_EQ(w.t->pattern, 50);
}

struct ReleaseCase {
  const char* name;
  // Life of the thrown fighter before the release. Below zero counts as knocked out and is raised
  // to 0; a positive value is kept.
  int32_t life;
  // Flag B, passed as p3. Bit 0 releases the hold, and bit 6 leaves out the knock-out voice: 0x41
  // is both together.
  int flagB;
  // Whether the voice is expected. The same value decides the finish kind, since the row with bit
  // 6 leaves that at 0 as well.
  bool voice;
};

TEST(FrameEffects, ReleasingAThrowAtLifeBelowZero) {
  const ReleaseCase cases[] = {
      {"knocked out", -50, 1, true},
      {"knocked out, no voice with B bit 6", -50, 0x41, false},
      {"alive", 50, 1, false},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ThrowWorld w;
    w.t->life = c.life;
    // Both results are globals, so they are cleared for each row; a voice or finish kind from the
    // knocked-out row would otherwise show up in the next one.
    FinishKindLast = 0;
    ClearSoundRequests();
    GrabMove(Cmd(4, 50, {10, 0, 0, c.flagB, 7, 0}), w.g);
    EXPECT_EQ(w.t->life, c.life < 0 ? 0 : c.life);
    // Sound 99 of the thrown fighter's bank: slot 1 gives 400 + 250 + 99 = 749.
    EXPECT_EQ(SoundRequests[400 + 250 + 99], c.voice ? 1 : 0);
    EXPECT_EQ(FinishKindLast, c.voice ? 3 : 0);
    EXPECT_EQ(w.g->attachedObject, nullptr);
    EXPECT_EQ(w.t->heldByThrow, 0);
    EXPECT_EQ(w.t->hitsTaken, -1);
    EXPECT_EQ(w.t->noRecoveryTime, 9999);
    EXPECT_EQ(w.t->pendingSysState, 10);
    // On release the offset is folded into the position: x becomes 1000 + 1280 = 2280 and the
    // stored offset goes to 0. During a hold the two stay apart.
    EXPECT_EQ(w.t->holdOffsetX, 0);
    EXPECT_EQ(w.t->x, 1000 + 1280);
  }
}

// Calls ReleaseHold directly with three flag bits together. The starting values differ from the
// expected ones where a reset is checked: height -3000, a stun count of 4 and an attached flag of
// 1.
TEST(FrameEffects, ReleaseHoldMarks) {
  ThrowWorld w;
  w.t->y = -3000;
  w.t->stunCount = 4;
  w.g->attachedFlag = 1;
  ReleaseHold(w.g, w.t, 25, 4 | 8 | 0x20);
  EXPECT_EQ(w.g->attachedFlag, 0);
  EXPECT_EQ(w.t->y, 0);
  EXPECT_EQ(w.t->hitImmunity, 10);
  EXPECT_EQ(w.t->airRecoveryOk, 0);
  EXPECT_EQ(w.t->groundRecoveryOk, 1);
  EXPECT_EQ(w.t->recoveryBlock, 1);
  EXPECT_EQ(w.t->stunCount, 0);
  // The third argument arrives unchanged as the time without recovery.
  EXPECT_EQ(w.t->noRecoveryTime, 25);
  EXPECT_EQ(w.t->pendingSysState, 10);
}

// GrabMoveEx takes the thrown frame from p5 and the rotation from p2. p6 moves the grabber
// instead, p10 names a parts point, and p3 ends the hold. Unlike GrabMove, it writes the offset
// straight into the thrown fighter's position.
TEST(FrameEffects, GrabMoveExMovesTheGrabberOrPlacesByPartsPoint) {
  ThrowWorld w;
  GrabMoveEx(Cmd(14, 50, {10, 0, 12500, 0, 0, 3}), w.g);
  EXPECT_EQ(w.t->frame, 3);
  // A full turn is 10000, so 12500 wraps round to 2500.
  EXPECT_EQ(w.t->rotation, 2500);
  EXPECT_EQ(w.t->x, 1000 + 1280);
  w.t->x = 5000;
  w.t->y = 0;
  GrabMoveEx(Cmd(14, 50, {10, 4, 0, 0, 0, 1, 1}), w.g);
  // With p6 1 the grabber is set back from the thrown fighter by the offset: 5000 - 1280 = 3720.
  // GrabMove's swapped form adds the offset instead.
  EXPECT_EQ(w.g->x, 5000 - 1280);
  EXPECT_LE(w.g->y, 0);
  GrabMoveEx(Cmd(14, 50, {0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 6}), w.g);
  // Naming parts point 6 in p10 puts the grabber into attach mode 200 with that point as its base;
  // the release further down returns the mode to 0.
  EXPECT_EQ(w.g->attachMode, 200);
  EXPECT_EQ(w.g->attachBase, 6);
  EXPECT_EQ(w.g->attachSpeed, 2);
  GrabMoveEx(Cmd(14, 50, {0, 0, 0, 1, 7, 0}), w.g);
  EXPECT_EQ(w.g->attachMode, 0);
  EXPECT_EQ(w.t->heldByThrow, 0);
}

// The thrown fighter's new frame names special box 9 (slot 18) by flag A 1: its first
// corner is the rotation pivot and an extra offset. A parts point of the grabber
// places the thrown fighter and makes the grabber carry it there.
TEST(FrameEffects, GrabMoveExPivotsOnABoxAndPlacesOnAPartsPoint) {
  BattleTestWorld world;
  kvt6::Frame boxed = Parts(StatusFrame(30, 1, 0, 0));
  // Special boxes start at slot 9, so box 9 is slot 18. The corner used as the pivot is the first
  // pair, (6, -30); the second pair does not enter the results.
  boxed.hrnm[18] = {6, -30, 10, -20};
  kvt6::File file = FighterFile({});
  // Frame 0 has no box and frame 1 has it, so the same pattern serves both cases and p5 chooses
  // between them.
  file.patterns.push_back(MakePattern(50, {Parts(StatusFrame(30, 1, 0, 0)), boxed}));
  BattleObject* g = world.AddFighter(0, file, 0, 1000);
  BattleObject* t = world.AddFighter(1, file, 1, 3000, 1);
  ASSERT_TRUE(g && t);
  g->attachedObject = t;
  t->heldByThrow = 1;
  // Frame 1 (p5), flag A 1 (p4), rotation 2500 (p2), offset (4, 0).
  GrabMoveEx(Cmd(14, 50, {4, 0, 2500, 0, 1, 1}), g);
  EXPECT_EQ(t->frame, 1);
  EXPECT_EQ(t->facing, 1);  // away from the grabber
  EXPECT_EQ(t->rotationPivotX, -6 * 128);  // mirrored: the thrown fighter faces left
  EXPECT_EQ(t->rotationPivotY, -30 * 128);
  // The command's offset and the mirrored corner add up: 1000 + 512 - 768 = 744. The height comes
  // from the corner alone, -30 x 128 = -3840, because p1 is 0.
  EXPECT_EQ(t->x, 1000 + 4 * 128 - 6 * 128);
  EXPECT_EQ(t->y, -30 * 128);
  EXPECT_EQ(t->rotation, 2500);
  // A frame without the box: no pivot.
  GrabMoveEx(Cmd(14, 50, {4, 0, 0, 0, 1, 0}), g);
  EXPECT_EQ(t->rotationPivotX, 0);
  EXPECT_EQ(t->x, 1000 + 4 * 128);

  // Parts point 2 of the grabber's idle frame (set 0) lies at (10, -20).
  PAniData* parts = testsupport::PartsWithOnePlacement(0, 2, 10, -20);
  ASSERT_NE(parts, nullptr);
  // The data set only borrows this parts data. The test owns it and has to take the pointer out
  // again before freeing it.
  FighterDataSets[0].parts = parts;
  GrabMoveEx(Cmd(14, 50, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}), g);
  EXPECT_EQ(t->x, 1000 + 10 * 128);
  EXPECT_EQ(t->y, -20 * 128);
  EXPECT_EQ(g->attachMode, 200);
  // The grabber carries it on the point as it moves.
  g->x += 640;
  // The position is wiped so that the values below must have been written by MoveObject. The
  // grabber is now at 1640, which puts the point at 1640 + 1280 = 2920.
  t->x = t->y = 0;
  MoveObject(g);
  EXPECT_EQ(t->x, 1640 + 10 * 128);
  EXPECT_EQ(t->y, -20 * 128);
  // Cleared before the free, so the global data set is not left pointing at released memory.
  FighterDataSets[0].parts = nullptr;
  FreePAniData(parts);
}

// Number 1 takes life, number 2 turns the thrown fighter round and number 3 adds meter, all on the
// fighter being held. The meter stops at 30000, where 29000 + 5000 would give 34000.
TEST(FrameEffects, GrabEffects) {
  ThrowWorld w;
  w.t->life = 1000;
  GrabEffect(Cmd(5, 1, {300}), w.g);
  EXPECT_EQ(w.t->life, 700);
  int facing = w.t->facing;
  GrabEffect(Cmd(5, 2), w.g);
  EXPECT_NE(w.t->facing, facing);
  w.t->circuitMeter = 29000;
  GrabEffect(Cmd(5, 3, {5000}), w.g);
  EXPECT_EQ(w.t->circuitMeter, 30000);
}

// p0 and p1 are the centre, p2 the radius and p5 the number of objects. All 25 must exist and lie
// within the circle, whatever points the seeded stream picks.
TEST(FrameEffects, ScatterSpawnInACircle) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FighterFile({}), 0, 0);
  SeedRandomStream(99, kGlobalRandomStream);
  ScatterSpawn(o, Cmd(11, kShot, {100, -50, 40, 30000, 1, 25}));
  ASSERT_EQ(LiveEffects(), 25);
  for (const EffectObjectSlot& s : EffectObjects) {
    if (!s.inUse) continue;
    // Turns the position back into data units and measures from the centre (100, -50); subtracting
    // -50 gives the + 50.
    double dx = s.object.x / 128.0 - 100, dy = s.object.y / 128.0 + 50;
    // Half a unit more than the radius of 40, as room for positions rounded to whole numbers.
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 40.5);
    EXPECT_EQ(s.object.pattern, kShot);
  }
}

TEST(FrameEffects, ScatterSpawnNumbersAndAFullPool) {
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FighterFile({}), 0, 0);
  // With a p5 of 0 and a p4 of 3, one object is made for each of three consecutive patterns, 100
  // to 102. p8 is their rotation.
  ScatterSpawn(o, Cmd(11, kShot, {0, 0, 0, 0, 3, 0, 0, 0, 100, 0, 0}));
  std::set<int> patterns;
  for (const EffectObjectSlot& s : EffectObjects)
    if (s.inUse) {
      patterns.insert(s.object.pattern);
      EXPECT_EQ(s.object.rotation, 100);
    }
  // Comparing sets checks that the three patterns all occur and that no other does; it would not
  // notice a pattern spawned twice.
  EXPECT_EQ(patterns, (std::set<int>{kShot, kShot + 1, kShot + 2}));
  // A huge count ends at the full pool.
  ScatterSpawn(o, Cmd(11, kShot, {0, 0, 0, 0, 1, 2000000000}));
  // Three slots were taken already, so the second call fills only the rest. It must also stop
  // there, or a count of two billion would keep the test running.
  EXPECT_EQ(LiveEffects(), kEffectObjectSlots);
}

}  // namespace

namespace {

// Follows one grab of 300 damage through the places that record it: life, red life, the combo log,
// the combo record, the side's grab totals and the life bar's flash.
TEST(FrameEffects, GrabDamageCountsIntoTheComboAndTheRedLife) {
  struct Case {
    const char* what;
    // p0 is the damage, a p1 of 1 counts the grab as a combo hit, and p5 is the red damage before
    // it is scaled.
    std::vector<int32_t> params;
    int32_t life, redLife;
    int16_t entryHits;
    // Red damage this grab should add to the combo record. It is the full scaled amount, even when
    // the red life itself stops at the life: the last row records 10000 although the red life
    // falls by only 9300.
    int32_t recordRed;
  };
  // VSDamageVal 0.5: red damage p5 / 2, taken after the life so never below it.
  const Case cases[] = {
      {"no combo hit", {300, 0, 0, 0, 0, 400}, 700, 9800, 0, 200},
      {"first combo hit stores the red", {300, 1, 0, 0, 0, 400}, 700, 9800, 1, 200},
      {"red below the life", {300, 0, 0, 0, 0, 20000}, 700, 700, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThrowWorld w;
    // The factor is read from the row of the grabber's type, so type 0 is set along with it. 400 x
    // 0.5 = 200 takes the red life from 10000 to 9800.
    TypeRows[0].VSDamageVal = 0.5f;
    w.g->type = 0;
    w.t->life = 1000;
    w.t->redLife = 10000;
    SideBattleRecord& side = SideRecords[0];
    // A leftover of 77 tells storing from adding: a first combo hit replaces it and gives 200,
    // while a grab that is no combo hit adds to it and gives 277.
    side.comboRecords[0].redDamage = 77;
    HudSideState[1].lifeFlash = 0;
    GrabEffect(Cmd(5, 1, c.params), w.g);
    EXPECT_EQ(w.t->life, c.life);
    EXPECT_EQ(w.t->redLife, c.redLife);
    EXPECT_EQ(HudSideState[1].lifeFlash, 24);
    EXPECT_EQ(side.comboLog[side.comboRingIndex].hits, c.entryHits);
    EXPECT_EQ(side.comboLog[side.comboRingIndex].damage, 300);
    EXPECT_EQ(side.comboRecords[0].damage, 300);
    EXPECT_EQ(side.comboRecords[0].attackPower, 300);
    EXPECT_EQ(side.comboRecords[0].redDamage, c.entryHits == 1 ? c.recordRed : 77 + c.recordRed);
    EXPECT_EQ(side.grabDamageTotal, 300);
    EXPECT_EQ(side.grabPowerTotal, 300);
  }
  // Put back once after the loop, since TypeRows is global and tests that run later would
  // otherwise use the factor.
  TypeRows[0].VSDamageVal = 0.0f;
}

}  // namespace

namespace {

// Special command 14: the object's special box 0 finds a fighter's hurt box (side
// filter p0) and gives it life p1 and meter p2.
TEST(FrameEffects, Special14HealsWhatItsBoxTouches) {
  // One healing attempt: who may be touched, the teammate's life before it, whether the round is
  // already judged, and the life and meter expected afterwards.
  struct Case {
    const char* what;
    int32_t sideFilter;
    int32_t lifeBefore;
    uint8_t judge;
    int32_t lifeAfter, meterAfter;
  };
  const Case cases[] = {
      {"a touching teammate", 1, 5000, 0, 5300, 500},
      {"up to the life maximum", 1, kLifeMax - 100, 0, kLifeMax, 500},
      {"opponents only", 0, 5000, 0, 5000, 0},
      {"after the judge", 1, 5000, 1, 5000, 0},
  };
  hits::FramePlan healer;
  healer.hrnm = hits::Body();
  // Special box 0 is slot 9. It reaches 20 units to either side, and the teammate stands 10 units
  // away, so the box overlaps its body in each row; only the filter and the judge can prevent the
  // gift.
  healer.hrnm[9] = {-20, -80, 20, 0};
  hits::FramePlan body;
  body.hrnm = hits::Body();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hits::World world;
    // A factor of 1 lets the meter gain arrive unscaled, so p2 500 shows up as 500. The maximum of
    // 30000 keeps the cap out of the way.
    TypeRows[0].MC_PlusVal = 1.0f;
    TypeRows[0].MagicCircuitMax = 30000;
    BattleObject* o = world.Fighter(0, healer, 0, 0);
    BattleObject* mate = world.Fighter(2, body, 0, 10 * 128);
    ASSERT_TRUE(o && mate);
    mate->life = c.lifeBefore;
    // The judge state is set only around the command and reset before the checks, so a failed
    // check cannot leave it set for other tests.
    JudgeState = c.judge;
    RunFrameEffect(Cmd(6, 14, {c.sideFilter, 300, 500}), o);
    JudgeState = 0;
    EXPECT_EQ(mate->life, c.lifeAfter);
    EXPECT_EQ(mate->circuitMeter, c.meterAfter);
  }
}

}  // namespace

namespace {

// Sound number 4 stops every sound of the object's fighter bank (slot 1: 650 to
// 899) and no other; number 0 with p3 1 does the same before its own sound.
TEST(FrameEffects, SoundNumberFourStopsTheFightersBank) {
  testsupport::TempDir dir;
  // Four bytes make one stereo 16-bit sample, so 4 x 44100 bytes last a second. That keeps the
  // sounds playing until the checks after the command.
  std::vector<uint8_t> pcm(4 * 44100, 1);  // a second of stereo 16-bit sound
  ASSERT_TRUE(testsupport::WriteFile(dir / "se.wav", testsupport::MakeWav({}, pcm)));
  // Declared after the temporary directory and so destroyed first: the process leaves the
  // directory before it is removed.
  testsupport::WorkingDir here(dir.path());
  audio::SetDeviceOptions({audio::Output::kNone, 0});
  ASSERT_EQ(InitSound(), 1);
  const std::string path = ".\\se";  // the loader adds the extension
  const int slots[] = {650, 899, 400, 900};  // the bank's ends, slot 0's bank, past the bank
  struct Case {
    const char* what;
    FrameEffectCommand command;
  };
  const Case cases[] = {{"number 4", Cmd(9, 4)}, {"number 0 with p3 1", Cmd(9, 0, {5, 0, 0, 1})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleTestWorld world;
    BattleObject* o = world.AddFighter(1, FighterFile({}), 1);
    ASSERT_NE(o, nullptr);
    ClearSoundRequests();
    // The sounds are loaded and started anew for each case, because the previous command has
    // stopped two of them.
    for (int s : slots) {
      ASSERT_GT(LoadSe(path.c_str(), s), 0);
      RequestSound(s);
    }
    // A request is only a mark in the table; flushing is what starts the sounds. The loop below
    // makes sure all four are playing, as the stop checks would otherwise pass on sounds that
    // never started.
    FlushSoundRequests();
    for (int s : slots) ASSERT_EQ(IsSePlaying(s), 1) << s;
    // Released by hand so that a latch set earlier cannot make the command skip its work.
    VoiceLatch = 0;
    RunFrameEffect(c.command, o);
    EXPECT_EQ(IsSePlaying(650), 0);
    EXPECT_EQ(IsSePlaying(899), 0);
    EXPECT_EQ(IsSePlaying(400), 1);
    EXPECT_EQ(IsSePlaying(900), 1);
  }
  // Sounds go before the device they were created on, and then the audio options return to their
  // defaults for other tests.
  FreeAllSounds();
  DestroySoundDevice(ActiveSoundDevice);
  audio::SetDeviceOptions({});
}

}  // namespace

namespace {

// Special command 15 mutes the music (p0 0) and restores the volume setting.
TEST(FrameEffects, Special15MutesAndRestoresTheMusic) {
  testsupport::TempDir dir;
  // The list ties music number 0 to the name title, which is what LoadBgm(0) below looks up; the
  // file itself is title.ogg in the same folder.
  ASSERT_TRUE(testsupport::WriteFile(dir / "bgm/bgm.txt", std::string("[BGM_000]\r\nFile=title\r\n")));
  ASSERT_TRUE(testsupport::WriteFile(
      dir / "bgm/title.ogg", testsupport::EncodeOgg(testsupport::SineSamples(2, 44100, 44100, 440, 0.5), 2, 44100)));
  testsupport::WorkingDir here(dir.path());
  audio::SetDeviceOptions({audio::Output::kNone, 0});
  ASSERT_EQ(InitSound(), 1);
  // Any setting other than 0 and the mute value works here: it lets the restored volume be told
  // from both a default and a muted stream.
  SetBgmVolume(-600);
  ASSERT_EQ(LoadBgm(0), 1);
  PlayBgm();
  ASSERT_TRUE(BgmStream);
  BattleTestWorld world;
  BattleObject* o = world.AddFighter(0, FighterFile({}), 0);
  ASSERT_NE(o, nullptr);
  RunFrameEffect(Cmd(6, 15, {0}), o);
  // -10000 is DirectSound's lowest volume, full silence. Only the stream is changed; the setting
  // stays at -600, and that is where p0 1 takes the volume from.
  EXPECT_EQ(BgmStream->volume, -10000);
  EXPECT_EQ(BgmVolume, -600) << "the setting is kept";
  RunFrameEffect(Cmd(6, 15, {1}), o);
  EXPECT_EQ(BgmStream->volume, -600);
  StopBgm();
  FreeAllSounds();
  DestroySoundDevice(ActiveSoundDevice);
  audio::SetDeviceOptions({});
  // The music state is global, so the volume setting and the prepared and playing marks are put
  // back by hand for the tests that follow.
  BgmVolume = 0;
  PreparedBgm = -1;
  BgmPrepared = BgmPlaying = 0;
}

}  // namespace
