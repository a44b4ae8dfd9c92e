/*
 * Runs a real battle from generated data, without a window or the game's files. The constructor
 * writes two small fighters and the common tables to a temporary folder, loads them and leaves the
 * battle ready for its set-up phase. Step then feeds the planned inputs, runs one battle frame and
 * keeps its trace line; the step after the battle is left releases it. The battle works on
 * globals, so the destructor frees and clears them, and two harnesses must not be alive at once.
 */
#include "support/battle_harness.h"

#include <cstring>

#include "Dxtools/AppUtil.h"
#include "_SrcOld/soundproc.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/CharacterDataSet.h"
#include "scenes/BattleServices.h"
#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/MatchLoader.h"
#include "battle/StateMachine.h"
#include "formats/battle_tables_writer.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/PlayerSetup.h"
#include "scenes/RunBattle.h"
#include "scenes/SceneManager.h"
#include "support/battle_objects.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"
#include "support/test_fighter.h"

namespace testsupport {

namespace {

constexpr int kPatternStand = 0;
constexpr int kPatternStandA = 1;
constexpr int kPatternHit = 100;
constexpr int kPatternKnockedOut = 116;
// Rows of the generated reaction table. The attack data and the table text must use the same
// numbers.
constexpr int kRowHit = 10;
constexpr int kRowKnockOut = 99;
// Flag bit 14 of an attack, set unless the plan asks for critical hits, so that damage stays
// predictable.
constexpr uint32_t kNeverCritical = 1u << 14;

// Builds a frame with its status always filled in, which lets the caller change the status without
// a check.
kvt6::Frame Frame(uint16_t duration, uint8_t endMode, uint8_t free, int16_t jump = 0) {
  kvt6::Frame f;
  f.AFGP_kind = 0;  // sprite-cut: boxes count double
  f.AFGP_number = 0;
  f.AFDL = duration;
  f.AFFL = endMode;
  f.AFJP = jump;
  kvt6::Status s;
  s.ASMV = free;
  f.status = s;
  // Push box and a 40-pixel-wide hurt box standing on the ground.
  f.hrnm = {{0, {-10, -40, 10, 0}}, {1, {-10, -40, 10, 0}}};
  return f;
}

kvt6::Pattern Pattern(int number, std::vector<kvt6::Frame> frames) {
  kvt6::Pattern p;
  p.number = number;
  p.title = "pattern" + std::to_string(number);
  p.frames = std::move(frames);
  return p;
}

// What follows a frame when its time is over: the jump target, the next frame, or the loop.
constexpr uint8_t kEndJump = 0, kEndNext = 1, kEndLoop = 2;

}  // namespace

// Builds the smallest fighter that can stand, attack, be hit and be knocked out. The attack is
// three frames in a row: start-up, the strike that carries the hit box, and recovery, which jumps
// back to standing.
kvt6::File HarnessFighterData(const HarnessFighterPlan& plan) {
  const HarnessAttackPlan& a = plan.attack;
  kvt6::File file;
  file.patterns.push_back(Pattern(kPatternStand, {Frame(60, kEndLoop, 1)}));
  kvt6::Frame strike = Frame(static_cast<uint16_t>(a.active), kEndNext, 0);
  strike.AFGP_number = 1;
  strike.status->ASAA = 1;
  // Reaches 300 pixels forward: the fighters stand 256 pixels apart.
  strike.hrat = {{0, {0, -30, 150, -10}}};
  kvt6::Attack attack;
  attack.ATGD = 7;
  // All three entries name the same row, so whichever one is used, the reaction is the same.
  for (int i = 0; i < 3; ++i) attack.ATHV[i] = kRowHit;
  attack.ATAT = a.power;
  attack.ATCA = 100;
  attack.ATSP = a.level;
  attack.ATF1 = a.critical ? 0 : kNeverCritical;
  strike.attack = attack;
  file.patterns.push_back(Pattern(kPatternStandA, {Frame(static_cast<uint16_t>(a.startup), kEndNext, 0), strike,
                                                    Frame(static_cast<uint16_t>(a.recovery), kEndJump, 0)}));
  // Frame 0 of pattern 0 is where a pattern without a follow-up returns.
  auto pose = [&](int number) {
    // A looping pose never ends by itself; the other kind returns to standing after poseFrames.
    const uint16_t frames = static_cast<uint16_t>(plan.poseFrames);
    file.patterns.push_back(Pattern(number, {plan.loopPoses ? Frame(frames, kEndLoop, 0)
                                                            : Frame(frames, kEndJump, 0, kPatternStand)}));
  };
  // A pose that is not planned has no pattern at all, which lets a test run a fighter without it.
  if (plan.intro) pose(50);
  if (plan.winPose) pose(52);
  file.patterns.push_back(Pattern(kPatternHit, {Frame(static_cast<uint16_t>(a.reactionTime), kEndLoop, 0)}));
  file.patterns.push_back(Pattern(kPatternKnockedOut, {Frame(60, kEndLoop, 1)}));
  if (plan.losePose) pose(248);
  return file;
}

// Presses of one frame at first, first + every and so on, with last included: every 10 from 5 to
// 25 gives 5, 15 and 25. The interval must be above zero or the loop does not end.
std::vector<HarnessInput> PressEvery(int player, int button, int every, int first, int last) {
  std::vector<HarnessInput> out;
  for (int f = first; f <= last; f += every) out.push_back({f, player, button, 0, 1});
  return out;
}

// The order of members matters: the folder exists before it is entered, and the old settings
// pointer is taken before the constructor replaces it. The held arrays have one place more than
// there are buttons, for START.
struct BattleHarness::Env {
  TempDir dir;
  WorkingDir here{dir.path()};
  GfxRecordingGraphics graphics;
  GameSettings settings = DefaultGameSettings;
  GameSettings* previousSettings = LoadedSettings;
  uint8_t held[2][kInputButtons + 1] = {};
  uint8_t direction[2] = {};
};

namespace {

std::string VectorTableText(const BattleHarnessPlan& plan) {
  VectorFilePlan v;
  // Vector 1 carries the push-back and vector 0 does not move. The table is shared, so the first
  // fighter's plan sets push-back and reaction time for hits by either side.
  v.vectors = {{0, {0, 0, 0, 0}}, {1, {plan.fighters[0].attack.pushBack, 0, 0, 0}}};
  auto row = [&](int id, const char* name, int priority, int vector, int pattern, int time) {
    ReactionRowPlan r;
    r.id = id;
    r.name = name;
    r.defaultTime = time;
    r.priority = priority;
    r.steps = {{vector, pattern, pattern, time, 0, "0"}};
    v.reactions.push_back(r);
  };
  row(kRowHit, "Hit", 1, plan.fighters[0].attack.pushBack ? 1 : 0, kPatternHit, plan.fighters[0].attack.reactionTime);
  // Its priority of 9 lies above the 1 of a normal hit.
  row(kRowKnockOut, "KnockOut", 9, 0, kPatternKnockedOut, 9999);
  v.hitStop = {4, 6, 8, 10, 12, 14, 16};
  return WriteVectorText(v);
}

std::string TypeTableText() {
  TypeFilePlan t;
  std::vector<IniKeyPlan> keys = {
      {"MagicCircuitMax", "30000"}, {"MC_PlusVal", "1.0"},      {"MC_GuardPlus", "1"},
      {"VSDamageVal", "1.0"},       {"DamageVal_Ground", "1.0"}, {"DamageVal_Air", "1.0"},
      {"DamageVal_Crouch", "1.0"},  {"GuardVal_Ground", "1.0"},  {"GuardVal_Air", "1.0"},
      {"GuardVal_Crouch", "1.0"},   {"GG_MaxVal", "10000"},      {"GQ_MaxVal", "2"},
      {"AttackRatio_Heat", "1.0"},  {"DefenceRatio_Heat", "1.0"}};
  // All ten types get the same keys with ratios of 1.0, so the type of a fighter does not change
  // the damage.
  for (int type = 0; type < 10; ++type) t.types[type] = keys;
  return WriteTypeText(t);
}

}  // namespace

void BattleHarness::WriteData(const BattleHarnessPlan& plan) {
  const std::string root = env_->dir.path();
  static const char* kStems[2] = {"kestrel", "heron"};
  for (int side = 0; side < 2; ++side) {
    TestFighterPlan f;
    f.stem = kStems[side];
    f.data = HarnessFighterData(plan.fighters[side]);
    f.cpu = plan.fighters[side].cpu;
    // A command file is written just for a fighter that has CPU data.
    if (f.cpu) f.commands = CommandFilePlan{};
    WriteTestFighter(root, f);
  }
  WriteTestEffectData(root);
  WriteGameFile(root, ".\\data\\vector.txt", VectorTableText(plan));
  WriteGameFile(root, ".\\data\\_Type.txt", TypeTableText());
  CharaSelectPlan list;
  list.entries = {CharaSelectEntryPlan::Of(1, "Kestrel", "kestrel"), CharaSelectEntryPlan::Of(2, "Heron", "heron")};
  // The numbers 1 and 2 are the ones the constructor gives to the two sides.
  LoadCharaList(WriteCharaSelectText(list).c_str());
}

BattleHarness::BattleHarness(const BattleHarnessPlan& plan) : env_(std::make_unique<Env>()), plan_(plan) {
  InitCellTextureCache();
  // The files must be written before the common data is loaded from them.
  WriteData(plan);
  LoadBattleCommonData();

  GameSettings& g = env_->settings;
  g.DamageLevel = plan.damageLevel;
  g.WinCount = plan.winCount;
  g.WinCountVS = plan.winCountVS;
  g.TimeSpeed = plan.timeSpeed;
  g.Difficulty = plan.difficulty;
  // The battle reads the harness's own copy, so a plan cannot alter the settings of other tests.
  LoadedSettings = &g;

  PracticeFlags = 0;
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  std::memset(SideRecords, 0, sizeof SideRecords);
  std::memset(InputRecords, 0, sizeof InputRecords);
  for (PlayerCreditState& p : PlayerCredits) p = {};
  RunBattleSetup match;
  match.mode = plan.mode;
  match.humanSide = plan.humanSide;
  for (int s = 0; s < 4; ++s) {
    const bool used = s < 2 || plan.secondMembers;
    // Even slots belong to side 0 and odd ones to side 1; s >> 1 tells the first member from the
    // second. Slot 3 is thus character 2, second member, or -1 when the plan has no second
    // members.
    match.players[s] = {used ? (s & 1) + 1 : -1, plan.controllers[s & 1], s >> 1, 0};
  }
  MatchSlotSetup setups[4] = {};
  ApplyRunBattlePlayers(match, setups);
  ResetMatchState();
  // The same seed gives the same battle. Seeding comes after the match reset and before the
  // fighters are loaded.
  SeedRandomStream(plan.seed, kGlobalRandomStream);
  RandomDrawCount = 0;
  LastRandom = 0;
  ClearSoundRequests();
  LoadMatchFighters(setups);
  // Both first members must have data; a failed load is reported through loaded().
  loaded_ = FighterDataSets[0].data != nullptr && FighterDataSets[1].data != nullptr;
  CurrentScene = SceneId::Battle;
  SceneEnterFlag = 1;
  BattlePhase = kPhaseSetUp;
  EndReason = 0;
}

BattleHarness::~BattleHarness() {
  // Skipped when Step has already released the battle after it was left.
  if (!released_) ReleaseBattle();
  // A battle left for the win screen keeps its fighters, as the program's end would find them.
  ReleaseFighters();
  for (int s = 0; s < kFighterSlots; ++s) ReleasePlayerSounds(s);
  FreeBattleCommonData();
  FreeCellTextureCache();
  // The settings in use live in env_, so the global pointer must be put back before env_ is
  // destroyed.
  LoadedSettings = env_->previousSettings;
  GameMode = 0;
  HumanSide = 0;
  std::memset(InputRecords, 0, sizeof InputRecords);
  std::memset(PlayerSlots, 0, sizeof PlayerSlots);
  ClearEffectPools();
  ResetBattleGlobals();
  CurrentScene = SceneId::Boot;
}

bool BattleHarness::loaded() const { return loaded_; }

void BattleHarness::ApplyInputs() {
  // The state is built afresh from the plan for every frame. Overlapping presses add up, while of
  // several directions the last in the list wins.
  uint8_t now[2][kInputButtons + 1] = {};
  uint8_t direction[2] = {};
  for (const HarnessInput& in : plan_.inputs) {
    // An input holds for its number of frames, the end excluded: frame 5 with 3 frames covers 5, 6
    // and 7.
    if (in.player < 0 || in.player > 1 || frame_ < in.frame || frame_ >= in.frame + in.frames) continue;
    if (in.button == kHarnessStart) now[in.player][kInputButtons] = 1;
    if (in.button >= 0 && in.button < kInputButtons) now[in.player][in.button] = 1;
    if (in.direction) direction[in.player] = static_cast<uint8_t>(in.direction);
  }
  for (int p = 0; p < 2; ++p) {
    InputRecord& r = InputRecords[p];
    // Derives the edges from two frames: a new press is pressed and held, the next frame is just
    // held, and the frame after letting go is released.
    auto bits = [](uint8_t was, uint8_t is) -> uint8_t {
      return static_cast<uint8_t>((is ? kInputHeld : 0) | (is && !was ? kInputPressed : 0) |
                                  (!is && was ? kInputReleased : 0));
    };
    for (int b = 0; b < kInputButtons; ++b) r.buttons[b] = bits(env_->held[p][b], now[p][b]);
    r.start = bits(env_->held[p][kInputButtons], now[p][kInputButtons]);
    const bool changed = direction[p] != env_->direction[p];
    r.direction = static_cast<uint8_t>(direction[p] | (changed ? kInputChanged : 0));
    r.menuDirection = r.direction;
    // Counts how long a direction has stayed the same, starting at 0 on the frame of the change.
    r.directionFrames = changed ? 0 : r.directionFrames + 1;
    // Kept for the comparison on the next frame.
    std::memcpy(env_->held[p], now[p], sizeof now[p]);
    env_->direction[p] = direction[p];
  }
}

void BattleHarness::Step() {
  ApplyInputs();
  if (CurrentScene == SceneId::Battle) {
    RunBattleScene();
    trace_.push_back(BattleTraceLine);
    FlushSoundRequests();
    // The scene the battle chose is noted before the release, which waits for the next step.
    if (CurrentScene != SceneId::Battle) nextScene_ = static_cast<int32_t>(CurrentScene);
  } else if (!released_) {
    ReleaseBattle();
    released_ = true;
  }
  ++frame_;
}

int BattleHarness::RunUntilLeft(int maxFrames) {
  const int start = frame_;
  while (!released_ && frame_ - start < maxFrames) Step();
  // The count includes the step that releases the battle, one more than the battle frames run.
  return frame_ - start;
}

int BattleHarness::FillEffectObjects(int effects) {
  int placed = 0;
  for (; placed < effects; ++placed) {
    EffectObjectSlot* slot = AllocEffectObjectSlot();
    // Stops early when the pool is full or no effect data is loaded; the return value tells how
    // many were really placed.
    if (!slot || !SharedEffectData.data) break;
    BattleObject* o = PlaceSharedEffect(slot, &PlayerSlots[placed & 1].object, 0);
    o->drawPriority = 100;
    // Spreads the objects over 40 columns, from -40000 to 38000, and 25 rows, so they do not lie
    // on one spot.
    o->x = (placed % 40 - 20) * 2000;
    o->y = -(placed % 25) * 1000;
  }
  return placed;
}

int BattleHarness::FillParticles(int particles) {
  int placed = 0;
  for (EffectParticle& p : EffectParticles) {
    if (placed >= particles) break;
    // Particles already in use are left alone and not counted.
    if (p.inUse) continue;
    p = {};
    p.inUse = 1;
    p.type = static_cast<int16_t>(1 + placed % 8);
    // A long life keeps the particles there while a test runs its frames.
    p.life = p.lifeMax = 30000;
    p.x = (placed % 64 - 32) * 1000;
    p.y = -(placed % 50) * 500;
    ++placed;
  }
  return placed;
}

// Gives the index of the first trace line that contains the text, or -1. An empty text matches the
// first line if there is one.
int BattleHarness::FindTrace(const std::string& text) const {
  for (size_t i = 0; i < trace_.size(); ++i)
    if (trace_[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

}  // namespace testsupport
