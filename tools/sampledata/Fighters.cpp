// The six sample fighters: every fixed pattern, the reactions the vector table
// names, normals, dashes, a throw, a projectile, a rising move, a rush and a super,
// each fighter with its own poses, reach and timing.
#include <algorithm>
#include <cmath>

#include "FighterBuilder.h"
#include "FighterFiles.h"
#include "SampleNumbers.h"

namespace sampledata {
namespace k6 = testsupport::kvt6;
using namespace numbers;
using rig::Pose;

namespace {

// Builds one fighter's patterns from a table of numbers and a set of named poses. BuildFighter
// fetches both, then passes them with one builder to the Add functions, each of which makes frames
// with F, adjusts them with small helpers such as EndTo, LoopTo and Lands, and stores them by
// pattern number. Strikes go through Chamber and Struck, which bend a base pose, and MakeAttack,
// which turns a power into an attack record. Frames are copied into their pattern, so they must be
// finished before Add. Jump targets are bare numbers, so patterns can be added in any order.
enum class Power { Light, Mid, Heavy, Launch, Sweep, Special, Super, Finisher };
// These values go into ATGD as they stand, so they are file data and cannot be renumbered freely.
enum Guard { kMid = 7, kLow = 6, kHigh = 3 };

// Speeds first, then what is added to them. Vertical speeds are negative for going up, as the
// jumps show.
k6::Vector Motion(uint8_t mode, int16_t vx, int16_t vy, int16_t ax = 0, int16_t ay = 0) {
  k6::Vector v;
  v.mode = mode;
  v.values[0] = vx, v.values[1] = vy, v.values[2] = ax, v.values[3] = ay;
  return v;
}

// Picks the row for the power and fills the record from it. The enum value is the index, so the
// rows must keep the order of Power: Sweep is 4 and takes the fifth row. Callers may overwrite
// single fields afterwards, as the rising move and the rush do with ATAT.
k6::Attack MakeAttack(Power power, int guard, bool kick) {
  struct Row {
    // Reaction rows for a standing, an airborne and a crouching opponent, in the same order as the
    // guard rows put into ATGV below.
    int16_t hit[3];
    int damage, guardDamage, gain, level, spark;
  };
  static const Row rows[] = {
      {{kRowLight, kRowAir, kRowCrouch}, 450, 300, 400, 1, 0},
      {{kRowMid, kRowAir, kRowCrouch}, 720, 550, 650, 2, 1},
      {{kRowHeavy, kRowAir, kRowCrouchHeavy}, 1000, 800, 900, 3, 2},
      {{kRowLaunch, kRowLaunch, kRowLaunch}, 950, 700, 900, 3, 2},
      {{kRowKnockDown, kRowAir, kRowKnockDown}, 900, 700, 800, 3, 2},
      {{kRowHeavy, kRowAir, kRowCrouchHeavy}, 1000, 900, 1000, 3, 6},
      {{kRowMid, kRowAir, kRowCrouch}, 620, 400, 0, 2, 7},
      {{kRowKnockDown, kRowLaunch, kRowKnockDown}, 1300, 900, 0, 4, 7},
  };
  const Row& r = rows[static_cast<int>(power)];
  k6::Attack a;
  a.ATGD = guard;
  for (int i = 0; i < 3; ++i) a.ATHV[i] = r.hit[i];
  a.ATGV[0] = kRowGuardStanding, a.ATGV[1] = kRowGuardAir, a.ATGV[2] = kRowGuardCrouching;
  // Sparks 0 to 2 have a kick version three higher, so a heavy kick turns 2 into 5. The 6 and 7 of
  // the special and super rows stay as they are, kick or not.
  a.ATHE[0] = static_cast<int16_t>(r.spark < 3 && kick ? r.spark + 3 : r.spark);
  a.ATAT = static_cast<int16_t>(r.damage);
  a.ATKZ = static_cast<int16_t>(r.guardDamage);
  a.ATCA = static_cast<int16_t>(r.gain);
  a.ATSP = static_cast<uint8_t>(r.level);
  if (power == Power::Heavy || power == Power::Launch || power == Power::Finisher) a.ATF1 |= 0x40;  // shake
  return a;
}

// The bank goes in number and the sound itself in params[0]. The patterns here use 0 and 1 for
// normals, 1 for the throw's grab, 2 for special moves and 3 for the super.
k6::Effect Sound(int number) {
  k6::Effect e;
  e.type = 9;
  e.number = 1;  // the fighter's own bank
  e.params[0] = number;
  return e;
}

// Fills params from slot 0 in the order given and leaves the other slots at their defaults. The
// list must not be longer than params.
k6::Condition Cond(int type, std::initializer_list<int> params) {
  k6::Condition c;
  c.type = type;
  int i = 0;
  for (int p : params) c.params[i++] = p;
  return c;
}

// One normal attack of a fighter.
struct Strike {
  Limb limb;
  float angle;  // the striking limb's direction at the hit
  float lean;
  float reach;
  int guard;
  Power power;
  // Durations of the chambered, struck and recovering frames. For an air normal AddNormals
  // replaces the last one.
  int startup, active, recovery;
};

struct Moves {
  // AddNormals works out stance, base pose and pattern number from the index, so this order must
  // hold.
  Strike normals[9];  // standing A B C, crouching A B C, air A B C
  Strike rising;
  Strike rushHit;
  // The backward speed is stored negative, since it is used as vx without a change of sign.
  float walk, back;   // walking speeds (world units a frame)
  // Reaches the command file's AirJumpNum by way of FighterAirJumps.
  int airJumps;
  int projectileSpeed;
};

// The tables are filled by position: nine normals, rising move, rush blow, the two walking speeds,
// air jumps, projectile speed. A new field in Moves or Strike has to be put in its place in all
// six. A number outside 0 to 4 gets the last table.
Moves MovesOf(int fighter) {
  using L = Limb;
  using P = Power;
  switch (fighter) {
    case 0:  // Brakka: slow, heavy hands
      return {{{L::Arm, 85, 8, 2, kMid, P::Light, 4, 3, 9},   {L::Arm, 72, 16, 4, kMid, P::Mid, 7, 4, 14},
               {L::Arm, 95, 26, 8, kMid, P::Heavy, 11, 5, 20}, {L::Arm, 78, 20, 2, kMid, P::Light, 4, 3, 9},
               {L::Leg, 62, 20, 2, kLow, P::Mid, 7, 4, 14},    {L::Arm, 165, 10, 4, kMid, P::Launch, 9, 6, 22},
               {L::Arm, 55, 10, 2, kHigh, P::Light, 4, 4, 8},  {L::Leg, 75, 0, 0, kHigh, P::Mid, 6, 6, 10},
               {L::Arm, 120, 30, 4, kHigh, P::Heavy, 9, 5, 12}},
              {L::Arm, 160, 0, 6, kMid, P::Launch, 4, 8, 24},
              {L::Arm, 80, 30, 0, kMid, P::Mid, 4, 3, 8},
              320, -240, 0, 700};
    case 1:  // Lioren: long reach with the blade
      // Crouching B is the sweep here and recovers in 20, where the other fighters' crouching B
      // takes 12 to 15.
      return {{{L::Blade, 88, 6, 4, kMid, P::Light, 5, 3, 10},  {L::Blade, 90, 14, 10, kMid, P::Mid, 7, 4, 15},
               {L::Blade, 100, 20, 16, kMid, P::Heavy, 10, 4, 22}, {L::Blade, 72, 20, 4, kMid, P::Light, 5, 3, 10},
               {L::Leg, 70, 24, 4, kLow, P::Sweep, 8, 4, 20},     {L::Blade, 140, 6, 4, kMid, P::Launch, 8, 6, 22},
               {L::Blade, 60, 10, 2, kHigh, P::Light, 4, 4, 8},   {L::Blade, 35, 20, 2, kHigh, P::Mid, 6, 5, 10},
               {L::Leg, 60, 0, 2, kHigh, P::Heavy, 8, 5, 12}},
              {L::Blade, 150, 0, 4, kMid, P::Launch, 5, 8, 22},
              {L::Blade, 92, 20, 10, kMid, P::Mid, 4, 3, 7},
              360, -300, 0, 1100};
    case 2:  // Tessa: fast kicks, a double jump
      // All three crouching normals are kLow, and C sweeps where the other fighters' crouching C
      // launches.
      return {{{L::Arm, 86, 4, 2, kMid, P::Light, 3, 2, 8},    {L::Leg, 95, -10, 2, kMid, P::Mid, 6, 3, 12},
               {L::Leg, 130, -22, 4, kMid, P::Heavy, 8, 4, 18}, {L::Leg, 68, 16, 2, kLow, P::Light, 3, 3, 8},
               {L::Leg, 80, 20, 4, kLow, P::Mid, 6, 3, 13},    {L::Leg, 88, 28, 6, kLow, P::Sweep, 8, 4, 20},
               {L::Leg, 62, 0, 0, kHigh, P::Light, 3, 4, 7},   {L::Leg, 82, -6, 0, kHigh, P::Mid, 5, 5, 9},
               {L::Leg, 40, 10, 0, kHigh, P::Heavy, 7, 5, 11}},
              {L::Leg, 170, -20, 2, kMid, P::Launch, 3, 9, 20},
              {L::Leg, 100, -12, 6, kMid, P::Mid, 3, 3, 6},
              420, -340, 1, 1400};
    case 3:  // Ombrac: palms and a heavy orb
      // The projectile speed of 600 is the lowest of the six; the others run from 700 to 1400.
      return {{{L::Arm, 86, 6, 2, kMid, P::Light, 5, 3, 10},   {L::Arm, 80, 12, 4, kMid, P::Mid, 8, 4, 15},
               {L::Leg, 92, -8, 4, kMid, P::Heavy, 11, 4, 20}, {L::Arm, 74, 18, 2, kMid, P::Light, 5, 3, 10},
               {L::Leg, 78, 18, 2, kLow, P::Mid, 8, 4, 15},    {L::Arm, 150, 8, 4, kMid, P::Launch, 10, 6, 22},
               {L::Arm, 70, 0, 0, kHigh, P::Light, 5, 4, 9},   {L::Arm, 40, 16, 0, kHigh, P::Mid, 7, 5, 11},
               {L::Leg, 70, 0, 0, kHigh, P::Heavy, 9, 5, 12}},
              {L::Arm, 150, 0, 2, kMid, P::Launch, 6, 8, 24},
              {L::Arm, 88, 10, 8, kMid, P::Mid, 5, 3, 8},
              280, -260, 0, 600};
    case 4:  // Kudrun: armoured, overhead blows
      // Standing C is the one standing normal in these tables with guard kHigh. Its startup of 14
      // is also the longest.
      return {{{L::Arm, 85, 8, 2, kMid, P::Light, 5, 3, 10},   {L::Arm, 100, 18, 6, kMid, P::Mid, 8, 4, 15},
               {L::Arm, 60, 30, 8, kHigh, P::Heavy, 14, 5, 22}, {L::Arm, 80, 20, 2, kMid, P::Light, 5, 3, 10},
               {L::Leg, 72, 18, 2, kLow, P::Mid, 8, 4, 15},    {L::Arm, 140, 10, 4, kMid, P::Launch, 10, 6, 22},
               {L::Leg, 70, 0, 0, kHigh, P::Light, 5, 4, 9},   {L::Arm, 70, 10, 2, kHigh, P::Mid, 7, 5, 11},
               {L::Arm, 40, 26, 2, kHigh, P::Heavy, 10, 5, 13}},
              {L::Arm, 150, 6, 4, kMid, P::Launch, 6, 7, 26},
              {L::Arm, 95, 28, 4, kMid, P::Mid, 5, 3, 9},
              300, -250, 0, 900};
    default:  // Pim: small and quick, a headbutt
      // Standing C and the rising move use Limb::Head, for which Struck takes lean as the whole
      // torso angle, here 50 and -40.
      return {{{L::Arm, 85, 10, 2, kMid, P::Light, 3, 2, 8},   {L::Leg, 90, 0, 2, kMid, P::Mid, 6, 3, 12},
               {L::Head, 90, 50, 10, kMid, P::Heavy, 9, 4, 18}, {L::Arm, 70, 20, 2, kMid, P::Light, 3, 3, 8},
               {L::Leg, 75, 20, 2, kLow, P::Mid, 6, 3, 12},    {L::Leg, 125, -30, 2, kMid, P::Launch, 7, 6, 20},
               {L::Arm, 60, 10, 0, kHigh, P::Light, 3, 4, 7},  {L::Leg, 85, 0, 0, kHigh, P::Mid, 5, 5, 9},
               {L::Leg, 40, 16, 0, kHigh, P::Heavy, 7, 5, 11}},
              {L::Head, 160, -40, 4, kMid, P::Launch, 3, 8, 20},
              {L::Leg, 90, 0, 4, kMid, P::Mid, 3, 3, 6},
              440, -360, 1, 1000};
  }
}

// The plain frame: no motion, attack or striking limb until the caller sets them. Its endMode
// stays at 1, the value that the inner frames of a pattern keep; the last frame is given another
// by EndTo or LoopTo.
FrameDef F(const Pose& pose, int duration, int stance, int free) {
  FrameDef d;
  d.pose = pose;
  d.duration = duration;
  d.stance = stance;
  d.free = free;
  return d;
}

// Last frame of a pattern: jump to `pattern` when it ends.
FrameDef& EndTo(FrameDef& d, int pattern) {
  // With endMode 0 the jump field holds a pattern number. LoopTo puts a frame index into the same
  // field, so the two must not be mixed.
  d.endMode = 0;
  d.jump = pattern;
  return d;
}
// Loop to frame `frame` of the pattern.
FrameDef& LoopTo(FrameDef& d, int frame) {
  // The index counts from 0 within the pattern. Adding or dropping a frame before the target means
  // changing it at the call.
  d.endMode = 2;
  d.jump = frame;
  return d;
}
// Stops horizontal motion on entering the frame: a walk let go of stands still.
FrameDef& Stops(FrameDef& d) {
  d.motion = Motion(0x10, 0, 0);
  return d;
}
// A grounded reaction frame: the knock-back the reaction gives is taken on entering
// the pattern (not again as the frame loops), and its slowing stops at rest.
FrameDef& TakesKnockBack(FrameDef& d) {
  d.motion = Motion(0x10, 0, 0);
  d.maxX = 1;
  d.flags0 |= 0x80000000u;
  return d;
}
// Airborne: on landing go to `pattern`.
FrameDef& Lands(FrameDef& d, int pattern) {
  // With this flag set, landing is a pattern number. AddReactions also fills landing without the
  // flag, and there it is a frame index.
  d.frameFlags |= 1;
  d.landing = pattern;
  return d;
}

struct Poses {
  Pose stand, crouch, jump, rise, fall, hit, down, win, guard, cast, throwing, low;
  Pose crouchGuard;
};

Poses PosesOf(int f) {
  Poses p;
  p.stand = rig::BasePose(f, FigurePose::Stand, 0);
  p.crouch = rig::BasePose(f, FigurePose::Crouch, 0);
  p.jump = rig::BasePose(f, FigurePose::Jump, 0);
  // Two of the airborne poses are in-betweens: rise is the jump at phase 0.25, and fall lies 45
  // percent of the way from jump to stand.
  p.rise = rig::BasePose(f, FigurePose::Jump, 0.25f);
  p.fall = rig::Lerp(p.jump, p.stand, 0.45f);
  p.hit = rig::BasePose(f, FigurePose::Hit, 0);
  p.down = rig::BasePose(f, FigurePose::Down, 0);
  p.win = rig::BasePose(f, FigurePose::Win, 0);
  p.guard = rig::BasePose(f, FigurePose::Guard, 0);
  p.cast = rig::BasePose(f, FigurePose::Cast, 0);
  p.throwing = rig::BasePose(f, FigurePose::Throw, 0);
  p.low = rig::BasePose(f, FigurePose::Low, 0);
  // Legs and torso of the crouch with the arms of the guard, so the whole pose is copied first and
  // the four arm angles replaced after.
  p.crouchGuard = p.crouch;
  p.crouchGuard.armF = p.guard.armF, p.crouchGuard.foreF = p.guard.foreF;
  p.crouchGuard.armB = p.guard.armB, p.crouchGuard.foreB = p.guard.foreB;
  return p;
}

// The chambered (k = 0) and struck (k = 1) poses of a strike from a base pose.
Pose Chamber(const Pose& base, const Strike& s) {
  // Winds up against the blow: the torso moves by 0.3 of the lean the other way, so a lean of 20
  // gives -6. The head case below replaces that with a fixed 18.
  Pose p = base;
  p.torso = base.torso - s.lean * 0.3f;
  switch (s.limb) {
    case Limb::Arm:
    case Limb::Blade:
      p.armF = base.armF - 25, p.foreF = 125;
      break;
    case Limb::Leg:
      // The thigh is already raised to 0.6 of its final angle, 78 for a kick at 130, with the shin
      // folded until Struck straightens it.
      p.thighF = s.angle * 0.6f, p.shinF = -115;
      break;
    case Limb::Head:
      p.torso = base.torso - 18, p.head = -10;
      break;
    case Limb::None:
      break;
  }
  return p;
}

Pose Struck(const Pose& base, const Strike& s) {
  Pose p = base;
  // Must come before the switch, because the arm case works from the torso angle set here.
  p.torso = base.torso + s.lean;
  p.reach = base.reach + s.reach;
  switch (s.limb) {
    case Limb::Arm:
    case Limb::Blade:
      // The arm is measured from the torso, so the torso's angle is taken off to leave the limb
      // pointing along s.angle. With angle 85 and the torso at 8 the arm gets 77.
      p.armF = s.angle - p.torso, p.foreF = -2;
      break;
    case Limb::Leg:
      // The thigh takes the angle as it is, with no torso term.
      p.thighF = s.angle, p.shinF = -6;
      // High kicks also move the arms. The test is strict: Tessa's rush blow at exactly 100 keeps
      // the arms of the base pose, while the 110 it reaches in her super does not.
      if (s.angle > 100) p.torso = base.torso + s.lean, p.armB = -30, p.armF = 20;
      break;
    case Limb::Head:
      // Lean replaces the base torso angle here and is not added to it, so a head blow has the
      // same torso from any base pose.
      p.torso = s.lean, p.head = -25, p.armF = 20, p.foreF = 20, p.armB = 10;
      break;
    case Limb::None:
      break;
  }
  return p;
}

// The frames of a strike: startup (chambered), active (struck, attack record),
// recovery (halfway back). Normal attacks cancel on contact (ASCN 1).
std::vector<FrameDef> StrikeFrames(const Pose& base, const Strike& s, int stance, bool normal, int sound) {
  // Startup is marked with counter 1 and recovery with 3, while the active frame keeps 0. The
  // sound starts with the wind-up and not with the contact.
  FrameDef a = F(Chamber(base, s), s.startup, stance, 0);
  a.counter = 1;
  a.effects.push_back(Sound(sound));
  FrameDef b = F(Struck(base, s), s.active, stance, 0);
  // Of the three frames this one alone carries an attack. Passing whether the limb is a leg lets
  // MakeAttack choose the kick spark.
  b.attack = MakeAttack(s.power, s.guard, s.limb == Limb::Leg);
  b.limb = s.limb;
  b.hits = 1;
  b.cancel = normal ? 1 : 0;
  FrameDef c = F(rig::Lerp(Struck(base, s), base, 0.5f), s.recovery, stance, 0);
  c.cancel = normal ? 1 : 0;
  c.counter = 3;
  // The limb stays named without an attack, so the outstretched limb keeps its extra hurt box
  // while it is drawn back.
  c.limb = s.limb;
  return {a, b, c};
}

// Makes the neutral patterns, among them kStand and kCrouching, to which most of the other
// patterns return.
void AddBasics(FighterBuilder& b, const Moves& m, const Poses& p) {
  int f = b.fighter();
  {  // 0: stand, breathing; each frame stops any motion left (a jump lands here)
    std::vector<FrameDef> fr;
    for (int i = 0; i < 4; ++i) {
      // Four phases from 0 to 0.75, each lasting 10, give a loop of 40.
      fr.push_back(F(rig::BasePose(f, FigurePose::Stand, i / 4.0f), 10, 0, 1));
      fr.back().motion = Motion(0x11, 0, 0);
    }
    LoopTo(fr.back(), 0);
    b.Add(kStand, "stand", fr);
  }
  for (int dir : {0, 1}) {  // 10 and 11: walks
    std::vector<FrameDef> fr;
    for (int i = 0; i < 6; ++i) {
      // Walking back plays the cycle in reverse: its six phases run from 1 down to 1/6, where
      // forward runs from 0 up to 5/6.
      float phase = dir == 0 ? i / 6.0f : 1.0f - i / 6.0f;
      FrameDef d = F(rig::BasePose(f, FigurePose::Walk, phase), 5, 0, 1);
      d.motion = Motion(0x10, static_cast<int16_t>(dir == 0 ? m.walk : m.back), 0);
      fr.push_back(d);
    }
    LoopTo(fr.back(), 0);
    b.Add(dir == 0 ? kWalkForward : kWalkBack, dir == 0 ? "walk forward" : "walk back", fr);
  }
  {
    FrameDef d = F(rig::Lerp(p.stand, p.crouch, 0.5f), 3, 2, 1);
    Stops(d);
    EndTo(d, kCrouching);
    b.Add(kCrouchDown, "crouch down", {d});
    // Crouching stands up once the stick is let go (neutral).
    FrameDef c = F(p.crouch, 12, 2, 1);
    FrameDef c2 = F(rig::Lerp(p.crouch, p.stand, 0.1f), 12, 2, 1);
    // Both frames carry the condition, so letting go of the stick is noticed in either half of the
    // loop.
    for (FrameDef* d : {&c, &c2}) d->conditions.push_back(Cond(1, {0, kStandUp, 0}));
    LoopTo(c2, 0);
    b.Add(kCrouching, "crouching", {c, c2});
    FrameDef u = F(rig::Lerp(p.crouch, p.stand, 0.5f), 3, 0, 1);
    EndTo(u, kStand);
    b.Add(kStandUp, "stand up", {u});
  }
  {  // turns: a half-way pose, then neutral
    Pose t = p.stand;
    // Front and back arms trade angles on a copy. The poses in p are shared by the patterns that
    // follow and must stay as they are.
    t.armF = p.stand.armB, t.armB = p.stand.armF, t.torso = 0;
    FrameDef a = F(t, 3, 0, 1);
    EndTo(a, kStand);
    b.Add(kTurnStanding, "turn", {a});
    Pose tc = p.crouch;
    tc.armF = p.crouch.armB, tc.armB = p.crouch.armF;
    FrameDef c = F(tc, 3, 2, 1);
    // Back to kCrouching, whose condition stands the fighter up if the stick has been let go
    // meanwhile.
    EndTo(c, kCrouching);
    b.Add(kTurnCrouching, "turn crouching", {c});
  }
  {  // guards
    FrameDef g = F(p.guard, 4, 0, 0);
    LoopTo(g, 0);
    b.Add(kGuardStanding, "guard", {g});
    FrameDef c = F(p.crouchGuard, 4, 2, 0);
    LoopTo(c, 0);
    b.Add(kGuardCrouching, "guard crouching", {c});
  }
  // Jumps: a crouch, the take-off that sets the motion, rise, top, fall until landing.
  struct Jump {
    int number;
    int vx;
    bool ground;
    const char* title;
  };
  // Tessa and Pim, the two fighters with an air jump, also travel farther: 560 against 470.
  const int jx = f == 2 || f == 5 ? 560 : 470;
  for (const Jump& j : {Jump{kJumpForward, jx, true, "jump forward"}, Jump{kJumpUp, 0, true, "jump up"},
                        Jump{kJumpBack, -jx, true, "jump back"}, Jump{kAirJumpForward, jx, false, "air jump forward"},
                        Jump{kAirJumpUp, 0, false, "air jump up"}, Jump{kAirJumpBack, -jx, false, "air jump back"}}) {
    std::vector<FrameDef> fr;
    // An air jump starts from the air and has no crouch, so its take-off is frame 0 and not frame
    // 1.
    if (j.ground) fr.push_back(F(rig::Lerp(p.stand, p.crouch, 0.4f), 3, 0, 0));
    FrameDef up = F(p.rise, 6, 1, 1);
    // The 150 is taken off the climb step by step: a ground jump's 2150 is used up after about
    // 14.3 steps and an air jump's 1800 after 12. The frames after this one set no motion, so the
    // arc runs on through them.
    up.motion = Motion(0x11, static_cast<int16_t>(j.vx), static_cast<int16_t>(j.ground ? -2150 : -1800), 0, 150);
    Lands(up, kStand);
    FrameDef top = F(p.jump, 8, 1, 1);
    Lands(top, kStand);
    FrameDef top2 = F(rig::BasePose(f, FigurePose::Jump, 0.5f), 6, 1, 1);
    Lands(top2, kStand);
    FrameDef down = F(p.fall, 4, 1, 1);
    Lands(down, kStand);
    // The fall repeats itself until the landing. Its own index is worked out before the four
    // frames are added: 1 + 3 = 4 after a crouch, 0 + 3 = 3 without.
    LoopTo(down, static_cast<int>(fr.size()) + 3);
    fr.push_back(up), fr.push_back(top), fr.push_back(top2), fr.push_back(down);
    b.Add(j.number, j.title, fr);
  }
}

void AddNormals(FighterBuilder& b, const Moves& m, const Poses& p) {
  const int numbers[9] = {kStandA, kStandB, kStandC, kCrouchA, kCrouchB, kCrouchC, kAirA, kAirB, kAirC};
  const char* titles[9] = {"stand A", "stand B", "stand C", "crouch A", "crouch B", "crouch C", "air A", "air B", "air C"};
  for (int i = 0; i < 9; ++i) {
    const Strike& s = m.normals[i];
    // Index 0 to 2 gives stance 0, 3 to 5 stance 2 and 6 to 8 stance 1, which also selects the
    // base pose.
    int stance = i < 3 ? 0 : i < 6 ? 2 : 1;
    const Pose& base = stance == 0 ? p.stand : stance == 2 ? p.crouch : p.jump;
    std::vector<FrameDef> fr = StrikeFrames(base, s, stance, true, i % 3 == 2 ? 1 : 0);
    // A ground normal halts a walk. An air normal gets no motion of its own, so that the jump's
    // arc goes on.
    if (stance != 1) Stops(fr.front());
    if (stance == 1) {
      for (FrameDef& d : fr) Lands(d, kStand);
      // The recovery frame, index 2, repeats until the fighter lands. How long the move lasts then
      // depends on the landing, so the table's recovery gives way to a short 4.
      LoopTo(fr.back(), 2);
      fr.back().duration = 4;
    } else {
      EndTo(fr.back(), stance == 2 ? kCrouching : kStand);
    }
    // Levels let a normal chain into a stronger one.
    b.Add(numbers[i], titles[i], fr, 1, i % 3);
  }
}

void AddReactions(FighterBuilder& b, const Poses& p) {
  int f = b.fighter();
  // The variants below are copies of a shared pose with a few angles changed, so each keeps the
  // fighter's own build in the joints that are not set.
  Pose hitCrouch = p.crouch;
  hitCrouch.torso = -10, hitCrouch.head = -25, hitCrouch.armF = 60, hitCrouch.armB = 70;
  Pose hitHeavy = p.hit;
  hitHeavy.torso = -35, hitHeavy.head = -30;
  Pose tumble = p.hit;
  tumble.spin = 40, tumble.thighF = 50, tumble.shinF = -60, tumble.thighB = 20, tumble.shinB = -50;
  Pose tumble2 = tumble;
  tumble2.spin = 70;
  Pose knocked = p.down;
  knocked.armF = 170, knocked.armB = 160, knocked.head = 20;
  Pose sit = p.crouch;
  sit.torso = -20, sit.armB = -40, sit.foreB = 10;
  // A grounded reaction is one frame that loops on itself and has no ending of its own; whatever
  // started the reaction has to end it.
  auto loop = [&](int number, const char* title, const Pose& pose, int stance) {
    FrameDef a = F(pose, 6, stance, 0);
    TakesKnockBack(a);
    LoopTo(a, 0);
    b.Add(number, title, {a});
  };
  loop(kHitLight, "hit light", p.hit, 0);
  loop(kHitHeavy, "hit heavy", hitHeavy, 0);
  loop(kHitCrouch, "hit crouching", hitCrouch, 2);
  // Airborne reactions: their frames loop until the landing takes the reaction's
  // next step (no landing flag).
  auto air = [&](int number, const char* title, const Pose& a, const Pose& c) {
    FrameDef x = F(a, 4, 1, 0), y = F(c, 4, 1, 0);
    // Without the flag that Lands sets, the 1 means the second frame of this pattern and not
    // pattern 1.
    x.landing = 1, y.landing = 1;
    LoopTo(y, 1);
    b.Add(number, title, {x, y});
  };
  air(kHitAir, "hit in the air", tumble, tumble2);
  air(kFall, "knocked down", tumble, tumble2);
  air(kLaunched, "launched", tumble2, tumble);
  {  // thrown: spins until it hits the ground, then lies
    FrameDef x = F(tumble2, 4, 1, 0), y = F(tumble, 4, 1, 0), z = F(p.down, 2, 2, 0);
    // Landing leads to frame 2, the lying pose. It cannot be reached by running on, because y
    // loops to itself.
    x.landing = 2, y.landing = 2;
    LoopTo(y, 1);
    EndTo(z, kLying);
    b.Add(kThrownSpin, "thrown", {x, y, z});
  }
  air(kWallBounce, "wall bounce", tumble2, tumble);
  {  // lying, then getting up
    FrameDef l = F(p.down, 24, 2, 0);
    l.bodyBoxes = true;
    FrameDef l2 = F(knocked, 8, 2, 0);
    // Lying lasts 24 + 8 = 32 and then leads to kGetUp, which takes 8 + 6 = 14 to reach kStand.
    EndTo(l2, kGetUp);
    b.Add(kLying, "lying", {l, l2});
    FrameDef g1 = F(sit, 8, 2, 0), g2 = F(rig::Lerp(p.crouch, p.stand, 0.5f), 6, 0, 0);
    EndTo(g2, kStand);
    b.Add(kGetUp, "get up", {g1, g2});
    FrameDef k = F(knocked, 30, 2, 0);
    // The same pose as the end of lying, but it loops, so a knocked-out fighter stays down.
    LoopTo(k, 0);
    b.Add(kKnockedOut, "knocked out", {k});
  }
  {  // guard stun: held until the reaction ends, which steps to the second frame
    for (int g = 0; g < 3; ++g) {
      const Pose& pose = g == 1 ? p.crouchGuard : g == 2 ? p.jump : p.guard;
      int stance = g == 1 ? 2 : g == 2 ? 1 : 0;
      Pose shaken = pose;
      // Changes the copy; pose refers to a shared one. The small jolt sets the stun apart from the
      // steady guard.
      shaken.torso -= 8, shaken.reach -= 2;
      FrameDef a = F(shaken, 4, stance, 0);
      // The air stun is left out because stopping the motion would break the fighter's arc.
      if (g != 2) TakesKnockBack(a);
      LoopTo(a, 0);
      // The second frame ends the stun; in the air the landing leads to it (a
      // standing frame), so the fighter never stays airborne on the ground.
      FrameDef c = F(g == 2 ? p.guard : pose, 2, g == 2 ? 0 : stance, 0);
      if (g == 2) a.landing = 1;
      // The second frame lasts 2 and then gives control back to the neutral pattern of the same
      // height.
      EndTo(c, g == 1 ? kCrouching : kStand);
      const int numbers[3] = {kGuardStunStanding, kGuardStunCrouching, kGuardStunAir};
      const char* titles[3] = {"guard stun", "guard stun crouching", "guard stun air"};
      b.Add(numbers[g], titles[g], {a, c});
    }
  }
  {  // held by a throw
    Pose held = p.hit;
    held.armF = 100, held.armB = 80, held.torso = -15;
    FrameDef h = F(held, 4, 0, 0);
    // Has no way out of its own: the throw's release effect moves the opponent on to kThrownSpin.
    LoopTo(h, 0);
    b.Add(kThrown, "held", {h});
  }
  {  // stun standing (dizzy): sways
    Pose a = p.hit, c = p.hit;
    a.torso = -10, a.head = 20, c.torso = 8, c.head = -20;
    // The arms are the same in both frames, so that the sway is in torso and head alone.
    a.armF = c.armF = 10, a.foreF = c.foreF = 10, a.armB = c.armB = 5;
    FrameDef x = F(a, 12, 0, 0), y = F(c, 12, 0, 0);
    LoopTo(y, 0);
    b.Add(kHeldStun, "stunned", {x, y});
  }
  {  // recoveries
    Pose flip = p.jump;
    flip.spin = -60;
    // The flip is not free for its 5; the jump pose after it is, and repeats until landing.
    FrameDef a = F(flip, 5, 1, 0), c = F(p.jump, 6, 1, 1);
    Lands(a, kStand), Lands(c, kStand);
    LoopTo(c, 1);
    b.Add(kAirRecovery, "air recovery", {a, c});
    Pose roll = p.crouch;
    roll.spin = -80, roll.thighF = 110, roll.thighB = 100;
    auto groundRoll = [&](int number, const char* title, int vx) {
      FrameDef r1 = F(roll, 6, 2, 0), r2 = F(p.crouch, 6, 2, 0), r3 = F(rig::Lerp(p.crouch, p.stand, 0.5f), 4, 0, 0);
      // The second frame sets no motion, so the speed lasts through r1 and r2, 12 in all, until r3
      // stops it. The quick rise uses the same frames with speed 0.
      r1.motion = Motion(0x10, static_cast<int16_t>(vx), 0);
      r3.motion = Motion(0x10, 0, 0);
      EndTo(r3, kStand);
      b.Add(number, title, {r1, r2, r3});
    };
    groundRoll(kRollForward, "roll forward", 900);
    groundRoll(kQuickRise, "quick rise", 0);
    groundRoll(kRollBack, "roll back", -900);
    FrameDef d1 = F(p.down, 20, 2, 0), d2 = F(rig::Lerp(p.down, p.crouch, 0.5f), 10, 2, 0);
    EndTo(d2, kGetUp);
    b.Add(kDownRecovery, "down recovery", {d1, d2});
    // Two pairs, each a looping pose and a separate end pattern. The loop does not lead to its end
    // pattern by itself.
    for (int k = 0; k < 2; ++k) {
      FrameDef s1 = F(k ? roll : rig::Lerp(p.down, p.crouch, 0.6f), 10, 2, 0);
      LoopTo(s1, 0);
      b.Add(k ? kRecoveryB : kRecoveryA, k ? "rise roll" : "rise", {s1});
      FrameDef e1 = F(rig::Lerp(p.crouch, p.stand, 0.5f), 6, 0, 0);
      EndTo(e1, kStand);
      b.Add(k ? kRecoveryBEnd : kRecoveryAEnd, k ? "rise roll end" : "rise end", {e1});
    }
  }
  (void)f;
}

// A projectile's picture: drawn with the fighter's own materials so that palettes
// recolour it; the frame origin is its centre.
rig::Indexed ProjectilePicture(int fighter, int frame, bool big) {
  rig::Indexed img;
  // The origin is the middle, so a shape has 22 or 36 pixels on each side. The disc comes nearest
  // to the edge: 12 + 7 = 19 up and down, or 30.4 when scaled by 1.6.
  int size = big ? 72 : 44;
  img.width = img.height = size;
  img.originX = img.originY = size / 2;
  img.pixels.assign(static_cast<size_t>(size) * size, 0);
  float s = big ? 1.6f : 1.0f;
  // Odd frames are drawn at full size and even ones at 0.85, so a shape that uses w pulses as the
  // two alternate.
  float w = frame % 2 ? 1.0f : 0.85f;
  const rig::Body& body = rig::BodyOf(fighter);
  // Holds the wanted material to the last one the body has: asking for 5 on a body with four
  // materials gives 3.
  int glow = std::min(static_cast<int>(body.materials.size()) - 1, fighter == 3 ? 4 : fighter == 1 ? 5 : 1);
  switch (fighter) {
    case 0:  // a rolling rock
      rig::DrawCapsule(img, {0, 2}, {0, 2}, 13 * s * w, 13 * s * w, 2);
      rig::DrawCapsule(img, {-4 * s, -3 * s}, {-4 * s, -3 * s}, 5 * s, 5 * s, 4);
      break;
    case 1:  // a thin crescent
      rig::DrawCapsule(img, {-2 * s, -14 * s}, {6 * s, 0}, 2.5f * s, 4 * s, glow);
      rig::DrawCapsule(img, {6 * s, 0}, {-2 * s, 14 * s}, 4 * s, 2.5f * s, glow);
      break;
    case 2:  // a gust: two streaks
      rig::DrawCapsule(img, {-16 * s, -5 * s}, {10 * s, -3 * s}, 2 * s, 5 * s * w, glow);
      rig::DrawCapsule(img, {-14 * s, 5 * s}, {8 * s, 4 * s}, 2 * s, 4 * s * w, 5);
      break;
    case 3:  // an orb with a bright core
      rig::DrawCapsule(img, {0, 0}, {0, 0}, 15 * s * w, 15 * s * w, 1);
      rig::DrawCapsule(img, {2 * s, -2 * s}, {2 * s, -2 * s}, 8 * s, 8 * s, glow);
      break;
    case 4:  // a spinning disc
      rig::DrawCapsule(img, {-3 * s, -12 * s * w}, {3 * s, 12 * s * w}, 7 * s, 7 * s, 0);
      rig::DrawCapsule(img, {0, 0}, {0, 0}, 3 * s, 3 * s, 2);
      break;
    default:  // a bouncing ball
      rig::DrawCapsule(img, {0, 0}, {0, 0}, 10 * s, 10 * s * w, 3);
      rig::DrawCapsule(img, {3 * s, -3 * s}, {3 * s, -3 * s}, 3 * s, 3 * s, 1);
      break;
  }
  return img;
}

void AddSpecials(FighterBuilder& b, const Moves& m, const Poses& p) {
  int f = b.fighter();
  {  // 200: the projectile throw, 201: the projectile itself
    FrameDef a = F(rig::Lerp(p.stand, p.cast, 0.4f), 9, 0, 0);
    a.effects.push_back(Sound(2));
    FrameDef c = F(p.cast, 4, 0, 0);
    k6::Effect spawn;
    // Sets loose the object pattern added further down, which is found by its number.
    spawn.type = 1;
    spawn.number = kProjectileObject;
    spawn.params[0] = 36;
    spawn.params[1] = -50;
    c.effects.push_back(spawn);
    // No attack goes with it, so the arm gains just an extra hurt box; the blow itself belongs to
    // the spawned object.
    c.limb = Limb::Arm;
    FrameDef r = F(rig::Lerp(p.cast, p.stand, 0.5f), 20, 0, 0);
    EndTo(r, kStand);
    b.Add(kProjectile, "projectile", {a, c, r}, 1, 5);
    for (int big = 0; big < 2; ++big) {
      // Passing originY as the foot line puts the frame origin at the picture's centre, which lets
      // the attack box run evenly from -r0 to r0.
      int i0 = b.AddImage(ProjectilePicture(f, 0, big), ProjectilePicture(f, 0, big).originY, big ? "orb big 0" : "orb 0");
      int i1 = b.AddImage(ProjectilePicture(f, 1, big), ProjectilePicture(f, 1, big).originY, big ? "orb big 1" : "orb 1");
      int r0 = big ? 30 : 14;
      std::vector<FrameDef> fr;
      for (int k = 0; k < 2; ++k) {
        FrameDef d;
        d.image = k ? i1 : i0;
        d.duration = 3;
        d.stance = 1;
        // The hits are given on frame 0. The small orb loops to frame 1 and does not pass here
        // again, while the big one loops through frame 0.
        d.hits = k == 0 ? (big ? 5 : 1) : 0;
        d.motion = Motion(0x11, static_cast<int16_t>(big ? 1500 : m.projectileSpeed), 0);
        // The speed set by frame 0 simply runs on.
        if (k) d.motion.reset();
        d.attack = MakeAttack(big ? Power::Super : Power::Special, kMid, false);
        d.attackBox = k6::Box{static_cast<int16_t>(-r0), static_cast<int16_t>(-r0), static_cast<int16_t>(r0),
                              static_cast<int16_t>(r0)};
        d.conditions.push_back(Cond(2, {1, 0, 0, 0}));         // gone past the screen's edge
        // The 2 is the index of the burst, which follows the two flight frames. It must change if
        // frames are added before it.
        d.conditions.push_back(Cond(17, {2, big ? 5 : 1, 0}));  // hit: burst
        fr.push_back(d);
      }
      LoopTo(fr.back(), big ? 0 : 1);
      FrameDef burst;
      burst.image = i1;
      burst.duration = 4;
      burst.stance = 1;
      burst.blend = 2, burst.alpha = 160;
      // The burst stays where it struck and has no attack, so it fades without hitting again.
      burst.motion = Motion(0x11, 0, 0);
      burst.conditions.push_back(Cond(2, {0, 0, 1, 0}));  // ends itself when its pattern jumps
      EndTo(burst, 0);
      fr.push_back(burst);
      b.Add(big ? kSuperObject : kProjectileObject, big ? "super orb" : "orb", fr);
    }
  }
  {  // 210: the rising move: up into the air, striking, down again
    const Strike& s = m.rising;
    FrameDef a = F(Chamber(p.crouch, s), s.startup, 0, 0);
    a.effects.push_back(Sound(2));
    a.flags0 = 0;
    // Struck from the jump pose and not the crouch, because the fighter leaves the ground on this
    // frame.
    FrameDef up = F(Struck(p.jump, s), s.active, 1, 0);
    up.motion = Motion(0x11, 260, -2000, 0, 170);
    up.attack = MakeAttack(Power::Launch, kMid, s.limb == Limb::Leg);
    // Raises the 950 of the Launch row to 1100 for each fighter.
    up.attack->ATAT = 1100;
    up.limb = s.limb;
    up.hits = 1;
    Lands(up, kStand);
    FrameDef top = F(rig::Lerp(Struck(p.jump, s), p.jump, 0.5f), 10, 1, 0);
    Lands(top, kStand);
    FrameDef down = F(p.fall, 4, 1, 0);
    Lands(down, kStand);
    // Frame 3 is this one. None of the four frames is free, so the fighter is bound to the move
    // until landing.
    LoopTo(down, 3);
    b.Add(kRising, "rising", {a, up, top, down}, 1, 5);
  }
  {  // 220: the rush: forward with three blows, the last knocks down
    const Strike& s = m.rushHit;
    FrameDef a = F(Chamber(p.stand, s), 6, 0, 0);
    a.effects.push_back(Sound(2));
    std::vector<FrameDef> fr = {a};
    for (int k = 0; k < 3; ++k) {
      // The middle blow is drawn 30 percent back towards standing; otherwise three blows of the
      // same strike would look like one held pose.
      FrameDef h = F(k % 2 ? rig::Lerp(Struck(p.stand, s), p.stand, 0.3f) : Struck(p.stand, s), 4, 0, 0);
      h.motion = Motion(0x10, static_cast<int16_t>(k == 0 ? 1300 : 600), 0);
      h.attack = MakeAttack(k == 2 ? Power::Sweep : Power::Mid, kMid, s.limb == Limb::Leg);
      // The blows do 300 + 300 + 500 = 1100 together, where the rows alone would give 720 + 720 +
      // 900 = 2340.
      h.attack->ATAT = static_cast<int16_t>(k == 2 ? 500 : 300);
      h.limb = s.limb;
      h.hits = 1;
      fr.push_back(h);
    }
    FrameDef r = F(rig::Lerp(Struck(p.stand, s), p.stand, 0.6f), 18, 0, 0);
    r.motion = Motion(0x10, 0, 0);
    EndTo(r, kStand);
    fr.push_back(r);
    b.Add(kRush, "rush", fr, 1, 5);
  }
  {  // 230: the super: a cut-in, then a flurry (or the big orb) ending in a knock-down
    FrameDef a = F(p.cast, 12, 0, 0);
    k6::Effect cutIn;
    cutIn.type = 2;
    cutIn.number = 50;
    cutIn.params[4] = 255;  // no cut-in picture
    a.effects.push_back(cutIn);
    a.effects.push_back(Sound(3));
    std::vector<FrameDef> fr = {a};
    // Ombrac spawns the big orb instead of striking, so his super has no attack record in this
    // pattern.
    if (f == 3) {
      FrameDef c = F(p.cast, 6, 0, 0);
      k6::Effect spawn;
      spawn.type = 1;
      spawn.number = kSuperObject;
      spawn.params[0] = 40, spawn.params[1] = -50;
      c.effects.push_back(spawn);
      fr.push_back(c);
    } else {
      const Strike& s = m.rushHit;
      for (int k = 0; k < 5; ++k) {
        Strike hs = s;
        // Even blows lie 5 below the strike's angle and odd ones 10 above it: 80 gives 75, 90, 75,
        // 90, 75.
        hs.angle += (k % 2) * 15 - 5;
        FrameDef h = F(Struck(p.stand, hs), 4, 0, 0);
        h.motion = Motion(0x10, static_cast<int16_t>(k == 0 ? 1500 : 300), 0);
        // Four blows at 620 and a finisher at 1300 come to 3780 by the table, and the last one
        // knocks down.
        h.attack = MakeAttack(k == 4 ? Power::Finisher : Power::Super, kMid, s.limb == Limb::Leg);
        h.limb = s.limb;
        h.hits = 1;
        fr.push_back(h);
      }
    }
    FrameDef r = F(rig::Lerp(p.cast, p.stand, 0.5f), 24, 0, 0);
    r.motion = Motion(0x10, 0, 0);
    EndTo(r, kStand);
    fr.push_back(r);
    b.Add(kSuper, "super", fr, 1, 9);
  }
  {  // dashes
    Pose lean = p.stand;
    lean.torso = 28, lean.armF = 0, lean.armB = -20, lean.thighF = 40, lean.thighB = -40, lean.shinB = -30;
    FrameDef d1 = F(lean, 6, 0, 0);
    d1.motion = Motion(0x10, 1700, 0, -60);
    // As for the knock-back, this lets the slowing end at rest and not turn into a backward slide.
    // What speed is left at the end is stopped by kStand.
    d1.maxX = 1;
    FrameDef d2 = F(rig::Lerp(lean, p.stand, 0.5f), 8, 0, 0);
    EndTo(d2, kStand);
    b.Add(kDashForward, "dash", {d1, d2});
    Pose hop = p.jump;
    hop.torso = -15;
    FrameDef h1 = F(hop, 4, 1, 0);
    h1.motion = Motion(0x11, -1300, -1000, 0, 170);
    Lands(h1, kStand);
    FrameDef h2 = F(p.fall, 4, 1, 0);
    Lands(h2, kStand);
    LoopTo(h2, 1);
    b.Add(kDashBack, "back dash", {h1, h2});
    Pose glide = p.jump;
    glide.torso = 35, glide.thighF = 20, glide.thighB = -30;
    FrameDef a1 = F(glide, 10, 1, 0);
    // With neither vy nor ay the dash flies level for 10. The fall comes in with the next frame,
    // which is also free.
    a1.motion = Motion(0x11, 1500, 0, 0, 0);
    Lands(a1, kStand);
    FrameDef a2 = F(p.fall, 4, 1, 1);
    a2.motion = Motion(0x01, 0, 0, 0, 150);
    Lands(a2, kStand);
    LoopTo(a2, 1);
    b.Add(kDashAir, "air dash", {a1, a2});
  }
  {  // 75: the throw: a grab that, caught, throws the opponent down behind
    FrameDef reach = F(rig::Lerp(p.stand, p.throwing, 0.7f), 3, 0, 0);
    // The 2 is the index of the grab. When nothing is caught the pattern runs on into miss, which
    // has to end in kStand, or it would run into the grab too.
    reach.conditions.push_back(Cond(52, {2, 0, 0, 0}));
    reach.limb = Limb::Arm;
    FrameDef miss = F(rig::Lerp(p.throwing, p.stand, 0.5f), 16, 0, 0);
    EndTo(miss, kStand);
    FrameDef grab = F(p.throwing, 8, 0, 0);
    k6::Effect hold;
    hold.type = 4;
    // Puts the opponent into the looping held pattern, which does not end by itself, so the
    // release in the next frame is needed.
    hold.number = kThrown;
    hold.params[0] = 26, hold.params[1] = 0;
    grab.effects.push_back(hold);
    grab.effects.push_back(Sound(1));
    Pose toss = p.throwing;
    toss.torso = -20, toss.armF = 170, toss.armB = 150;
    FrameDef fling = F(toss, 6, 0, 0);
    k6::Effect damage;
    damage.type = 5;
    damage.number = 1;
    damage.params[0] = 1300, damage.params[1] = 1, damage.params[2] = 6;
    fling.effects.push_back(damage);
    k6::Effect release;
    release.type = 4;
    // The opponent leaves the held pose for the spin. This effect ends the throw, so it is added
    // after the damage.
    release.number = kThrownSpin;
    release.params[0] = -30, release.params[1] = -60;
    release.params[3] = 1;  // the throw ends now
    release.params[4] = kRowKnockDown;
    release.params[5] = 30;
    fling.effects.push_back(release);
    FrameDef after = F(rig::Lerp(toss, p.stand, 0.5f), 14, 0, 0);
    EndTo(after, kStand);
    b.Add(kThrow, "throw", {reach, miss, grab, fling, after});
  }
}

void AddShows(FighterBuilder& b, const Poses& p) {
  int f = b.fighter();
  Pose taunt = p.win;
  taunt.armF = 120, taunt.foreF = 60;
  {
    FrameDef a = F(p.stand, 20, 0, 0), c = F(taunt, 30, 0, 0), d = F(p.win, 20, 0, 0);
    EndTo(d, kStand);
    b.Add(kIntro, "intro", {a, c, d});
  }
  {
    FrameDef a = F(taunt, 12, 0, 0), c = F(p.win, 30, 0, 0);
    Pose win2 = p.win;
    win2.armF += 8, win2.head -= 6;
    FrameDef d = F(win2, 30, 0, 0);
    // Repeats the last two frames, so the taunt shows once. The preview copies this pattern with
    // its ending unchanged and needs the loop to stay inside it.
    LoopTo(d, 1);
    b.Add(kWin, "win", {a, c, d});
  }
  {
    Pose kneel = p.crouch;
    kneel.torso = 45, kneel.head = 30, kneel.armF = -10, kneel.armB = -10;
    FrameDef a = F(kneel, 30, 2, 0);
    LoopTo(a, 0);
    b.Add(kLose, "lose", {a});
  }
  {
    Pose wave = p.stand;
    wave.armF = 150, wave.foreF = 40;
    FrameDef a = F(wave, 10, 0, 0), c = F(p.stand, 10, 0, 0);
    EndTo(c, kStand);
    b.Add(kPartnerCalled, "partner called", {a, c});
    std::vector<FrameDef> run;
    for (int i = 0; i < 4; ++i) {
      FrameDef d = F(rig::BasePose(f, FigurePose::Walk, i / 4.0f), 4, 0, 0);
      // Faster than the walks, the quickest of which is 440, so that a partner can close a gap.
      d.motion = Motion(0x10, 800, 0);
      run.push_back(d);
    }
    LoopTo(run.back(), 0);
    b.Add(kPartnerCatchUp, "partner catching up", run);
  }
  {
    Pose power = p.cast;
    power.armF = 140, power.armB = 130, power.torso = -8;
    FrameDef a = F(power, 10, 0, 0), c = F(p.cast, 20, 0, 0);
    EndTo(c, kStand);
    b.Add(kCircuitPose, "circuit pose", {a, c});
    FrameDef s1 = F(power, 8, 0, 0), s2 = F(p.guard, 12, 0, 0);
    s1.flags0 = 0;
    EndTo(s2, kStand);
    // CommandFile names this pattern and kSparkAir as the ground and air spark, so both must exist
    // for each fighter.
    b.Add(kSparkGround, "spark", {s1, s2});
    Pose airPower = p.jump;
    airPower.armF = 140, airPower.armB = 130;
    FrameDef t1 = F(airPower, 8, 1, 0), t2 = F(p.fall, 4, 1, 0);
    Lands(t1, kStand), Lands(t2, kStand);
    // Frame 1 is the fall itself, repeated until the landing flag takes the fighter to kStand.
    LoopTo(t2, 1);
    b.Add(kSparkAir, "spark in the air", {t1, t2});
    FrameDef u1 = F(power, 6, 0, 0), u2 = F(p.stand, 10, 0, 0);
    EndTo(u2, kStand);
    b.Add(kSparkType1, "spark type 1", {u1, u2});
  }
}

}  // namespace

FighterBuilder BuildFighter(int fighter) {
  FighterBuilder b(fighter);
  Moves m = MovesOf(fighter);
  Poses p = PosesOf(fighter);
  AddBasics(b, m, p);
  AddNormals(b, m, p);
  AddReactions(b, p);
  AddSpecials(b, m, p);
  AddShows(b, p);
  // Puts the patterns in rising order of number, whatever order they were added in. The sort does
  // not keep equal numbers in order, so each number should be added once. Frames refer to pictures
  // by index, which sorting patterns does not disturb.
  std::sort(b.file().patterns.begin(), b.file().patterns.end(),
            [](const k6::Pattern& x, const k6::Pattern& y) { return x.number < y.number; });
  return b;
}

// Reads the same table the fighter is built from, so the count in the command file cannot drift
// from it.
int FighterAirJumps(int fighter) { return MovesOf(fighter).airJumps; }

}  // namespace sampledata
