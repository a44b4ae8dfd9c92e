/*
 * Runs a battle one frame at a time. RunBattleScene is the frame: on entry it sets the rules and
 * starts the round, then runs the hit, timer, phase, control and collision passes in a fixed
 * order, draws, and lets ExitBattleScene act on EndReason. RunBattlePhase moves BattlePhase from
 * set-up through intros, story talk and wipes to the fight. The passes share global counters
 * (Freeze, SlowMotion, PreFightLock, BattleFrame) that decide which of them run in a frame.
 * Pattern changes outside the start of a round are mostly requests with a priority, taken up by a
 * later update.
 */
#include "battle/BattleScene.h"

#include <algorithm>
#include <cstdio>

#include "host/trace.h"
#include "Dxtools/AppUtil.h"
#include "_SrcOld/soundproc.h"
#include "Dxtools/DirectSoundApp.h"

#include "arcade/Bookkeeping.h"
#include "arcade/Credits.h"
#include "arcade/PlayTimer.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/NameEntry.h"
#include "scenes/PauseMenu.h"
#include "app/AppFrame.h"
#include "app/SpriteTask.h"
#include "scenes/StoryPlayer.h"
#include "battle/CharaList.h"
#include "battle/BattleCamera.h"
#include "battle/BattlePools.h"
#include "battle/BattleState.h"
#include "battle/BattleWipe.h"
#include "app/PlayerInput.h"
#include "battle/BuiltinEffects.h"
#include "battle/Particles.h"
#include "battle/RoundJudge.h"
#include "battle/MatchLoader.h"
#include "arcade/GameSettings.h"
#include "battle/CommandInput.h"
#include "battle/CpuPlayer.h"
#include "battle/FrameConditions.h"
#include "battle/HitDetection.h"
#include "battle/ObjectDrawing.h"
#include "battle/PartnerControl.h"
#include "battle/Stance.h"
#include "battle/UniversalButtons.h"
#include "scenes/PlayerSetup.h"
#include "battle/EffectObjects.h"
#include "battle/FrameEffects.h"
#include "battle/HitApplication.h"
#include "battle/StateMachine.h"
#include "Dxtools/Kvt6Data.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/CellTextureCache.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleResets.h"
#include "scenes/BattleServices.h"
#include "scenes/SceneManager.h"
#include "scenes/RunBattle.h"

int32_t SceneFrames = 0;
float EntryTime = 0;
int32_t PhaseCounter = 0;
int32_t PauseOwner = 0;
uint8_t PauseKind = 0;
uint32_t FadeColour = 0;
int32_t ViewOverride = 0;
int32_t FighterVisible[4] = {1, 1, 1, 1};

namespace {

constexpr int32_t kAttractRoundFrames = 1800;
constexpr int32_t kAttractBattleFrames = 4800;
// Used as both the priority of a reset request and the threshold that marks one as pending, so a
// second reset does not replace the first before it is taken.
constexpr int16_t kResetPriority = 30003;

void SetCreditModes(int32_t mode) {
  for (PlayerCreditState& p : PlayerCredits) p.creditMode = mode;
}

constexpr int kStoryChara = 32;

void Request(BattleObject& o, int16_t pattern) {
  o.requestedPattern = pattern;
  o.requestPriority = kResetPriority;
}

// Every active fighter back to pattern 0 for a new start of the round; with a talk
// following (mode 2) the story character takes its intro instead.
void ResetFightersForRound(int mode) {
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject& o = s.object;
    // A fighter whose reset is still pending is passed over whole: neither its request nor its
    // vars are touched again.
    if (!s.active || o.requestPriority >= kResetPriority) continue;
    if (o.chara == kStoryChara) {
      if (mode == 2 && o.pattern != 50) Request(o, 50);
      if (mode != 2) Request(o, 0);
    } else if (o.pattern != 0) {
      Request(o, 0);
    }
    for (int i = 0; i < 10; ++i) o.vars[i] = 0;
  }
  ClearEffectPools();
  StopFighterSounds();
}

constexpr int kIntroPattern = 50;

// Also updates introDone, for inactive slots too, so the call is more than a query. A fighter that
// is down does not hold the intro phase open.
bool AnyIntroPlaying() {
  for (PlayerSlot& s : PlayerSlots) {
    BattleObject& o = s.object;
    // An intro is over once its pattern has led on to another one; without this an
    // intro that ends would hold the battle until somebody pressed a button (the
    // attract battle never went on).
    if (o.introDone == 0 && o.pattern != kIntroPattern) o.introDone = 1;
    if (s.active && !o.down && o.introDone == 0) return true;
  }
  return false;
}

// In slow motion one battle frame in three counts. TickBattleTimers advances BattleFrame in the
// middle of RunBattleScene, so calls before and after it can differ within a frame: with
// BattleFrame 8 the early call says no, and after the step to 9 the later ones say yes.
bool LogicFrame() { return SlowMotion == 0 || BattleFrame % 3 == 0; }

}  // namespace

// The fighters own one contiguous block of sound slots, kBattleSoundsPerSlot for each fighter
// slot; the second bound keeps the walk inside SeSlots.
void StopFighterSounds() {
  for (int i = kBattleSoundBase; i < kBattleSoundBase + kFighterSlots * kBattleSoundsPerSlot && i < kSeSlotCount; ++i)
    if (SeSlots[i]) SeSlots[i]->Stop();
}

// Draws nothing itself: it ends the attract battle with EndReason 1, which ExitBattleScene turns
// into the ranking scene. RoundFrames stands still once the round is being judged while
// BattleFrame goes on, so the second limit also covers that time.
void DrawAttractOverlay() {
  if (!AttractBattle) return;
  if (RoundFrames > kAttractRoundFrames || BattleFrame > kAttractBattleFrames) EndReason = 1;
}

namespace {

// One frame of the battle's talk; whether it ended (the wipe follows).
bool TalkStep(const StoryInput& in) {
  // Results 255 and 256 both end the talk. 255 leaves through the wipe-in, whose last frame resets
  // the fighters; 256 goes straight to the wipe-out, so the fighters have to be reset here.
  const int r = RunStoryScript(in);
  if (r != 255 && r != 256) return false;
  PhaseCounter = 0;
  SetCreditModes(1);
  if (r == 255) {
    CaptureWipeScreen();
    BattlePhase = kPhaseWipeIn;
  } else {
    BattlePhase = kPhaseWipeOut;
    ResetFightersForRound(1);
  }
  return true;
}

}  // namespace

// Covers the screen with 14 by 10 tiles of 48 pixels (672 by 480) that shrink about their own
// centres, starting at the top left. At IntroFade 0.25 the first tile has k = 0.5, so it is 24
// pixels wide and inset by 12. The last tile (c + r = 22) starts at 0.44 and is gone at 0.94, so
// no tile is left when the fade reaches 1.
void DrawIntroTiles() {
  constexpr int kTile = 48, kColumns = 14, kRows = 10;
  const TextureHandle screen = SceneRenderTargets[3];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const float k = std::clamp(2.0f * (IntroFade - 0.02f * static_cast<float>(c + r)), 0.0f, 1.0f);
      if (k >= 1.0f) continue;
      const int size = static_cast<int>((1.0f - k) * kTile);
      const int x = c * kTile + (kTile - size) / 2, y = r * kTile + (kTile - size) / 2;
      SubmitSprite(nullptr, screen, x, y, size, size, c * kTile, r * kTile, kTile, kTile, 0xFFFFFFFFu, 0, 785);
    }
  }
}

// Makes one step of the phase machine. The plain way is set-up, intro, round call, fighting; an
// arcade first round with a talk goes from set-up to the talk instead and rejoins at the round
// call, by way of the wipes if the script loads.
void RunBattlePhase() {
  // Drawn before the early return so the tiles stay on screen while the battle is paused or a
  // slow-motion frame is skipped.
  if (IntroFade < 1.0f) DrawIntroTiles();
  if (Paused || IsSlowMotionSkipFrame()) return;
  bool talkEnded = false;
  if (IntroFade < 1.0f) {
    // The fade takes about 45 frames. The credit mode set here can be replaced further down in the
    // same call, since the last SetCreditModes wins.
    IntroFade = std::min(1.0f, IntroFade + 1.0f / 45.0f);
    if (!AttractBattle) SetCreditModes(1);
  }
  if (PreFightLock == 0) SetCreditModes(0);
  if (JudgeState != 0 && !AttractBattle) SetCreditModes(1);
  switch (BattlePhase) {
    case kPhaseSetUp:
      HudSlideTarget = 1.0f;
      PhaseCounter = 0;
      HudSlide = 1.0f;
      // The music is halted only ahead of the first round, so it plays on between rounds.
      if (RoundIndex == 0) HaltBgm();
      BattlePhase = kPhaseIntro;
      if (GameMode == GameMode::Arcade && RoundIndex == 0 && HasStoryTalk()) {
        BattlePhase = kPhaseTalk;
      } else {
        ResetRoundStoryEvent();
      }
      break;
    case kPhaseIntro:
      if (IntroFade < 1.0f) break;
      SetCreditModes(0);
      if (GameMode == GameMode::Practice) {
        // Practice goes on without asking whether an intro is still playing.
        BattlePhase = kPhaseRoundCall;
      } else if (!AnyIntroPlaying() || RoundIndex > 0) {
        BattlePhase = kPhaseRoundCall;
        if (!AttractBattle) SetCreditModes(1);
        for (PlayerSlot& s : PlayerSlots) {
          BattleObject& o = s.object;
          if (s.active && o.pattern != 0 && o.requestPriority < kResetPriority) {
            o.requestedPattern = 0;
            o.requestPriority = kResetPriority;
          }
        }
      } else if (IsAnyButtonPressed() || IsStartPressed()) {
        PhaseCounter = 0;
        CaptureWipeScreen();
        BattlePhase = kPhaseWipeIn;
      }
      break;
    case kPhaseRoundCall:
      if (IntroFade < 1.0f) break;
      SetCreditModes(0);
      // StartBattle set this to 2. With 1, RunControlPass skips its lock test, while
      // TickBattleTimers still holds BattleFrame and the round counters because the value is not
      // 0.
      PreFightLock = 1;
      {
        int32_t block[kEffectBlockEntries] = {};
        if (GameMode == GameMode::Practice) {
          SpawnBurstEffect(253, 0, block);
        } else {
          // Entry 2 carries the round number counted from 1 (RoundIndex 0 gives 1) and stays 0
          // when FinalRound is 255.
          if (FinalRound != 255) block[2] = RoundIndex + 1;
          SpawnBurstEffect(256, 0, block);
        }
      }
      BattlePhase = kPhaseFighting;
      break;
    case kPhaseWipeOut:  // the wipe back into the round
      // Done once, on the first wipe frame: fighters go to their start places and SettleBattle
      // runs several updates at once, so pending pattern requests can take effect before the wipe
      // uncovers the picture.
      if (PhaseCounter == 0) {
        ScreenShake = 1;
        ScreenShakeKind = 0;
        for (int s = 0; s < kFighterSlots; ++s) SetStartPosition(s);
        SettleBattle();
      }
      DrawBattleWipe(PhaseCounter, false);
      // The wipe is drawn for counter values 0 to 15, then the phase changes.
      if (++PhaseCounter >= 16) {
        BattlePhase = kPhaseRoundCall;
        if (!AttractBattle) SetCreditModes(1);
      }
      break;
    case kPhaseWipeIn:  // the wipe out of the intros
      DrawBattleWipe(PhaseCounter, true);
      if (++PhaseCounter >= 16) {
        BattlePhase = kPhaseWipeOut;
        PhaseCounter = 0;
        // Mode 2 when a talk belongs to this battle, otherwise 1; the mode decides what the story
        // character is asked to play.
        ResetFightersForRound(1 + (HasStoryTalk() ? 1 : 0));
      }
      break;
    case kPhaseTalk: {
      char path[kStoryTalkPathChars];
      // Without a usable path or script the talk is dropped and the round call follows directly.
      if (BuildStoryTalkPath(path, sizeof path) && LoadStoryScript(path)) {
        // Set before TalkStep, because a script that ends on its first step makes TalkStep choose
        // the next phase, and a later assignment would overwrite it.
        BattlePhase = kPhaseTalkEnd;
        talkEnded = TalkStep({0, 1, 0, 0, 0});
      } else {
        BattlePhase = kPhaseRoundCall;
        SetCreditModes(1);
      }
      break;
    }
    case kPhaseTalkEnd: {
      SetCreditModes(0);
      // HumanSide can be 2 or more when neither side is meant; side 0 then stands in so the array
      // indices stay in range.
      const int human = HumanSide < 2 ? HumanSide : 0;
      uint8_t direction = 0;
      uint32_t pressed = 0, held = 0;
      ReadAllowedMenuInput(&direction, &pressed, &held);
      StoryInput in = {0, 1, 0, 0, 0};
      in.fast = (held & (1u << 3)) != 0;
      // Holding the fast button suppresses single steps, so one frame never asks for both.
      if (!in.fast) in.next = IsPadButtonPressed(human, 0x3F) ? 1 : 0;
      in.skip = (InputRecords[human].start & kInputPressed) != 0;
      talkEnded = TalkStep(in);
      break;
    }
    default:
      break;
  }
  // The story player is also reset when the scene changed during this step, so that it does not
  // outlive the battle scene.
  if (talkEnded || CurrentScene != SceneId::Battle) ResetStoryPlayer();
  // Moves by 0.05 a frame, about 20 frames from 0 to 1; min and max stop it exactly on the target
  // instead of swinging around it.
  if (HudSlide < HudSlideTarget) {
    HudSlide = std::min(HudSlideTarget, HudSlide + 0.05f);
  } else if (HudSlide > HudSlideTarget) {
    HudSlide = std::max(HudSlideTarget, HudSlide - 0.05f);
  }
}

namespace {

bool PauseMenuOpen = false;

// The human side has just won the last round of the last battle of its run.
bool HumanWonTheRunsLastRound() {
  // The stage index has not been advanced yet at this point, hence the + 1: with 7 battles, index
  // 6 is the last. A battleCount of 0 means there is no run, and the answer is no.
  if (HumanSide > 1 || JudgeState == 0 || Winner != HumanSide || RoundWins[HumanSide] < RoundsToWin) return false;
  const ArcadeProgress& run = SideArcadeProgress[HumanSide];
  return run.battleCount != 0 && run.stageIndex + 1 >= run.battleCount;
}

// Books a running stopwatch into a count and a time and restarts or stops it.
void BookStopwatch(PlayTimer* timer, int32_t* count, int32_t* seconds, bool restart) {
  // The elapsed time has to be read before the timer is restarted or stopped. Without loaded
  // bookkeeping nothing is written through the pointers, but the timer is still handled.
  if (!timer->running) return;
  if (LoadedBookkeeping) {
    ++*count;
    *seconds += GetPlayTimerSeconds(timer);
  }
  if (restart) {
    StartPlayTimer(timer);
  } else {
    StopPlayTimer(timer);
  }
}

}  // namespace

// Returns 1 when the other side's start press is accepted as a challenge in an unfinished arcade
// run. Credit mode 0 is required, so no challenger gets in during the phases that RunBattlePhase
// sets to mode 1.
int CheckNewChallenger() {
  if (GameMode != GameMode::Arcade || Challenger || SpecialArcade || HumanSide > 1) return 0;
  const ArcadeProgress& run = SideArcadeProgress[HumanSide];
  if (run.battleCount != 0 && run.stageIndex >= run.battleCount) return 0;
  if ((PracticeFlags & 1) || PlayerCredits[0].creditMode != 0) return 0;
  const int other = 1 - HumanSide;
  // PayCredit comes last in the chain so that it is called only once the other conditions hold;
  // moved forward, it could charge a press that is then refused.
  if (!IsNameEntryIdle(other) || !(InputRecords[other].start & kInputPressed) || !PayCredit(other)) return 0;
  // A challenger whose continue countdown is still running is taken out of it: the entry and
  // countdown are cleared, the continue is counted (99 at most) and the running stopwatches are
  // booked.
  if (GetContinueTimer(other) != 0) {
    SetPlayerEntry(other, 0, 0);
    PlayerCredits[other].continueFrames = 0;
    SideRecords[other].continues = std::min(SideRecords[other].continues + 1, 99);
    Bookkeeping* b = LoadedBookkeeping;
    // Gives the pointers a valid target without bookkeeping; BookStopwatch does not write to it in
    // that case.
    int32_t scratch[4] = {};
    BookStopwatch(&GamePlayTimer, b ? &b->GAME_COUNT : &scratch[0], b ? &b->GAME_TIME : &scratch[1], true);
    BookStopwatch(&VsGamePlayTimer, b ? &b->VS_GAME_COUNT : &scratch[2], b ? &b->VS_GAME_TIME : &scratch[3], false);
  }
  PlayerCredits[other].playing = 1;
  StartPlayTimer(&PlayerPlayTimers[other]);
  StartPlayTimer(&VsGamePlayTimer);
  return 1;
}

int (*NewChallengerCheck)() = CheckNewChallenger;

// Sets the versus state even when character select is already the current scene; only the scene
// change is left out then.
void EnterVersusSelect() {
  GameMode = GameMode::VsPlayer;
  Challenger = 2;
  TwoPlayerEntry = 2;  // the challenger joined during a one-player game
  if (CurrentScene != SceneId::CharaSelect) ChangeScene(SceneId::CharaSelect);
}

// Works in three states: not paused (look for a start press or a challenger), paused by the
// challenger screen, and paused by the menu. Practice outside the attract battle is handed over
// entirely.
void CheckBattlePause() {
  if (GameMode == GameMode::Practice && !AttractBattle) return CheckPracticePause();
  if (!Paused) {
    if (AttractBattle) {
      // A credit or a permitted start ends the attract battle with 100, which ExitBattleScene
      // sends to the title instead of the ranking.
      if (CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1]) EndReason = 100;
      return;
    }
    // A playing player's start opens the pause menu for that player; in practice
    // the human side's start opens the practice menu.
    for (int p = 0; p < 2; ++p) {
      if (!(InputRecords[p].start & kInputPressed)) continue;
      if (GameMode == GameMode::Practice) {
        if (p != HumanSide) continue;
        PauseKind = 1;
      } else {
        if (!PlayerCredits[p].playing) continue;
        PauseKind = 0;
      }
      PauseOwner = p;
      Paused = 1;
      return;
    }
    // Reached only when no playing player opened the menu this frame. The last round of a won run
    // is excluded so that a late challenger cannot cut off its ending.
    if (GameMode == GameMode::Arcade && !HumanWonTheRunsLastRound() && CheckNewChallenger()) {
      Paused = 1;
      Challenger = 1;
      StopVoice();
      StartChallengerScreen();
    }
    return;
  }
  if (Challenger == 1) {
    UpdateChallengerScreen();
    DrawChallengerScreen();
    // 254 makes ExitBattleScene switch to versus play and character select. Until then the battle
    // stays paused.
    if (IsChallengerScreenDone()) EndReason = 254;
    return;
  }
  const bool start = PauseOwner >= 0 && PauseOwner < 4 && (InputRecords[PauseOwner].start & kInputPressed);
  if (AttractBattle && start) EndReason = 1;
  // Guards the set-up so it runs once per pause; the flag is dropped only after FreePauseMenu.
  if (!PauseMenuOpen) {
    PausePlayer = PauseOwner;
    InitPauseMenu();
    PauseMenuOpen = true;
  }
  // The owner's start asks the menu to close; button 3 steps the arcade view.
  PauseCloseRequest = start ? 1 : 0;
  if (PauseOwner >= 0 && PauseOwner < 4 && (InputRecords[PauseOwner].buttons[3] & kInputPressed) && HumanSide < 2) {
    ArcadeProgress& run = SideArcadeProgress[HumanSide];
    // Steps through 0 to 7 and wraps: 7 goes back to 0.
    run.pauseCycle = (run.pauseCycle + 1) % 8;
  }
  TickPauseMenu();
  if (PauseMenuVisible) DrawSpriteTasks();
  if (!PauseClosed) return;
  if (PauseResult == kPauseReturnTitle) {
    PracticeFlags &= static_cast<uint8_t>(~1u);
    SetMatchRules();
    ChangeScene(SceneId::Title);
  }
  Paused = 0;
  PauseKind = 0;
  FreePauseMenu();
  PauseMenuOpen = false;
}

// Pass order matters here. SceneEnterFlag 1 starts a round, and ExitBattleScene sets it again for
// each following round as well as on leaving.
int RunBattleScene() {
  DrawAttractOverlay();
  if (SceneEnterFlag == 1) {
    SceneFrames = 0;
    // Must come before StartBattle, which derives the round clock from TimeSpeed and places
    // fighters by the current rules.
    SetMatchRules();
    SceneEnterFlag = 0;
    if (GameMode == GameMode::Practice) EnterPracticeBattle();
    StartBattle();
    SettleBattle();
  }
  InUpdatePasses = 1;
  if (BattlePhase != kPhaseSetUp) CheckBattlePause();
  // Fixed before TickBattleTimers changes Freeze, SlowMotion and BattleFrame, so the passes gated
  // by it agree within the frame. LogicFrame, by contrast, is asked anew each time.
  const bool running = !Paused && !Freeze && !IsSlowMotionSkipFrame();
  if (!Paused && !Freeze && LogicFrame()) SwapMembers();
  for (PlayerSlot& s : PlayerSlots)
    if (s.active) SetCurrentFrame(&s.object);
  // Taken before RunBattlePhase, so the frame that leaves set-up still skips the fight passes.
  const bool fighting = BattlePhase != kPhaseSetUp;
  if (fighting && running) RunConditionPassFighters3();
  RunEffectCollisions();
  if (fighting && running) {
    // The collision pass runs further down, so contacts it finds stay on the objects until this
    // pass is next reached; SettleHitStop then clears them.
    RunHitPass();
    RunConditionPassDrawOrder0();
  }
  RunEffectConditions0();
  TickBattleTimers();
  RunBattlePhase();
  if (fighting && !Paused && LogicFrame()) {
    JudgeRound();
    RunControlPass();
  }
  if (fighting && running) {
    for (PlayerSlot& s : PlayerSlots)
      if (s.active && !s.object.heldByThrow) SeparateBodies(&s.object);
    for (EffectObjectSlot& e : EffectObjects)
      if (e.inUse && e.object.kind != 31) SeparateBodies(&e.object);
    RunCollisionPass();
  }
  if (fighting && !Paused && LogicFrame()) UpdateEffectObjects();
  InUpdatePasses = 0;
  RunFighterFrameEffects();
  RunEffectFrameEffects();
  // A view override replaces the camera update, so the matrices that would otherwise follow the
  // camera are rebuilt here.
  if (ViewOverride != 0) {
    CameraHold = ViewOverride;
    BuildViewMatrices();
    ResetSpriteViewMatrix();
    ResetSpriteProjMatrix();
  } else {
    UpdateCamera();
  }
  if (DrawEnabled) {
    RunDrawPass();
    DrawEffectObjects();
  }
  RunParticles();
  RunBattleHud();
  UpdateComboDisplay();
  StageSceneMode = 0;
  if (DrawEnabled) StepAndDrawStage();
  // The top byte is the alpha; with alpha 0 the rectangle would be invisible and is not submitted.
  if (FadeColour >> 24) SubmitColourRect(nullptr, 0, 0, 640, 480, FadeColour, FadeColour, FadeColour, FadeColour, 506);
  ++SceneFrames;
  FormatBattleTrace(BattleTraceLine, sizeof BattleTraceLine);
  host::Trace(BattleTraceLine);
  // Last on purpose: it may free the stage and textures that the drawing above still uses.
  ExitBattleScene();
  return 0;
}

char BattleTraceLine[512] = {};

// Returns the length the text would have had, as snprintf does, so a result of size or more means
// it was cut. For size 512, a piece of 40 characters at n = 500 brings n to 540, and the checks
// then stop further writes past the buffer.
int FormatBattleTrace(char* out, size_t size) {
  if (!out || size == 0) return 0;
  int n = std::snprintf(out, size, "battle frame=%d phase=%d judge=%d timer=%d lock=%d", BattleFrame, BattlePhase,
                        JudgeState, RoundTimer, PreFightLock);
  for (int s = 0; s < kFighterSlots && n >= 0 && static_cast<size_t>(n) < size; ++s) {
    const PlayerSlot& p = PlayerSlots[s];
    if (!p.active) continue;
    const BattleObject& o = p.object;
    n += std::snprintf(out + n, size - n, " f%d=%d/%d,%d,%d,%d,%d,%d", s, o.pattern, o.frame, o.x, o.y, o.life,
                       o.circuitMeter, o.hitStop);
  }
  int objects = 0, particles = 0;
  for (const EffectObjectSlot& e : EffectObjects) objects += e.inUse != 0;
  for (const EffectParticle& e : EffectParticles) particles += e.inUse != 0;
  int sounds = 0;
  for (uint8_t r : SoundRequests) sounds += r == 1;
  if (n >= 0 && static_cast<size_t>(n) < size)
    n += std::snprintf(out + n, size - n, " objects=%d particles=%d sounds=%d draws=%d random=%d end=%d scores=%u,%u",
                       objects, particles, sounds, RandomDrawCount, LastRandom, EndReason, SideRecords[0].score,
                       SideRecords[1].score);
  return n;
}

void ReleaseBattle() {
  // The win screen keeps the stage and the fighters for a rematch ("Once Again" enters
  // the battle again without loading); it releases them when it leads elsewhere.
  if (CurrentScene != SceneId::WinResult) {
    FreeStage();
    ReleaseFighters();
    for (int s = 0; s < kFighterSlots; ++s) ReleasePlayerSounds(s);
  }
  FlushCellTextureCache();
  // Puts the phase back to set-up, in which RunBattleScene runs neither the pause check nor the
  // fight passes.
  BattlePhase = kPhaseSetUp;
  FreeDummyRecording();
}

int32_t SparkFreeze = 0;
int32_t SparkFlag = 0;
int32_t ThrowMade = 0;
uint8_t BattleFrameAdvanced = 0;
int32_t BattleLogicFrames = 0;
// 0 when the camera is free, 1 at the low-x limit of the stage, 2 at the high-x limit.
uint8_t CameraEdgeReached = 0;

namespace {

constexpr int32_t kStageViewEdge = 67584;
constexpr int32_t kHalfView = 40960;
constexpr int32_t kCameraTopLimit = -43520;

// Marks StopActive as well, so the flag is also on in the frame that takes a counter from 1 to 0.
void CountDown(int32_t& v) {
  if (v != 0) {
    --v;
    StopActive = 1;
  }
}

}  // namespace

// Advances the clocks of the battle once a frame. While Paused is 1 only BattleFrameAdvanced is
// cleared, so everything else stands still.
void TickBattleTimers() {
  BattleFrameAdvanced = 0;
  if (Paused == 1) return;
  if (PendingFreeze != 0) Freeze = PendingFreeze;
  AllObjectsAct = 0;
  if (!PreFightLock) ++BattleFrame;
  const bool logicFrame = SlowMotion == 0 || BattleFrame % 3 == 0;
  // Round, match and run time count only logic frames of an open round, so slow motion adds a
  // third of its real length.
  if (JudgeState == 0 && !PreFightLock && logicFrame) {
    ++RoundFrames;
    ++MatchFrames;
    if (HumanSide < 2) ++SideArcadeProgress[HumanSide].battleTime;
  }
  StopActive = 0;
  if (Freeze > 0) {
    --Freeze;
    StopActive = 1;
  }
  for (StopRecord& r : StopRecords) {
    // A fighter's own stops wait until the general freeze is over. Freeze was counted just above,
    // so both can move in the frame where it reaches 0.
    if (Freeze == 0) {
      CountDown(r.stopFrames);
      CountDown(r.stopSubFrames);
    }
    for (int i = 0; i < kEffectTimers; ++i) {
      // The first half of the effect timers waits while the finish hold runs; the second half goes
      // on.
      if (i < kEffectTimers / 2 && FinishHold) continue;
      if (r.effectTimers[i] != 0) {
        CountDown(r.effectTimers[i]);
        // Counts up as the timer counts down, giving the frames the effect has already run.
        ++r.effectCounters[i];
      }
    }
  }
  // The hold is counted first, so slow motion starts to run down in the same frame the hold ends.
  // A pending slow motion is taken after that and keeps its full length for the next frame.
  if (FinishHold) --FinishHold;
  if (SlowMotion != 0 && FinishHold == 0) --SlowMotion;
  if (PendingSlowMotion != 0) {
    SlowMotion = PendingSlowMotion;
    PendingSlowMotion = 0;
  }
  if (StageFreezeTimer > 0) --StageFreezeTimer;
  if (JudgeWait > 0) --JudgeWait;
  if (ScreenShake > 0) --ScreenShake;
  // Tested again because SlowMotion may have run out or begun since logicFrame was computed.
  if (SlowMotion == 0 || BattleFrame % 3 == 0) {
    ++BattleLogicFrames;
    BattleFrameAdvanced = 1;
  }
}

// Returns 1 when it has requested another scene, and 0 when the battle goes on or EndReason 255
// has set up the next round.
int ExitBattleScene() {
  if (EndReason == 0) return 0;
  SceneEnterFlag = 1;
  if (EndReason == 255) {
    // Wraps after nine rounds: 8 goes back to 0, which StartBattle treats as a first round again.
    RoundIndex = (RoundIndex + 1) % 9;
    EndReason = 0;
    return 0;
  }
  FreezeRequest = 1;  // the next scene draws the last battle picture
  if (EndReason == 254) {
    GameMode = GameMode::VsPlayer;
    Challenger = 2;
    ChangeScene(SceneId::CharaSelect);
    FreeStage();
    FreeAllPlayerHudTextures();
    FlushCellTextureCache();
    return 1;
  }
  ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  // Stays Battle for modes the switch does not list, which enters the battle again.
  SceneId next = SceneId::Battle;
  switch (GameMode) {
    case GameMode::VsPlayer:
    case GameMode::Arcade:
    case GameMode::VsCpu:
    case GameMode::TagBattle:
    case GameMode::TeamBattle:
      if (AttractBattle) {
        next = EndReason == 100 ? SceneId::Title : SceneId::Ranking;
        if (EndReason == 100) TitleSkipIntro = 1;
      } else if (EndReason == 2) {
        if (!(PracticeFlags & 1) && Challenger == 0) {
          next = SceneId::CharaSelect;
        } else {
          // An index equal to battleCount is the mark of a finished run, which HumanRunFinished
          // and CheckNewChallenger test.
          run.stageIndex = run.battleCount;
          next = SceneId::WinResult;
        }
      } else if (EndReason == 3) {
        ++run.stageIndex;
        next = SceneId::NextStage;
      } else if (EndReason == 4) {
        next = SceneId::VsLoading;
      } else if (EndReason == 13) {
        run.stageIndex = run.battleCount;
        // Without its text the story scene ends at once and the win screen follows.
        StartStoryEnding();
        StoryKind = kStoryEnding;
        next = SceneId::Story;
      } else {
        next = SceneId::WinResult;
      }
      break;
    case GameMode::OneRoundArcade:
      next = SceneId::WinResult;
      // Only a win by the human side moves the run on. After a loss, or after the last battle, the
      // win screen follows.
      if (EndReason == 1 && Winner == HumanSide) {
        ++run.stageIndex;
        if (run.stageIndex < run.battleCount) next = SceneId::VsLoading;
      }
      break;
    default:
      break;  // the battle restarts
  }
  ChangeScene(next);
  if (next != SceneId::WinResult) {
    FreeStage();
    FreeAllPlayerHudTextures();
  }
  FlushCellTextureCache();
  return 1;
}

// Frees a fighter from two dead ends: held by an effect object that no longer holds it, or hanging
// in the air with no reaction and no motion that could bring it down.
void RecoverStuckState(BattleObject* f) {
  if (!f) return;
  constexpr int kReleaseRow = 7;
  constexpr int kFallPattern = 26;
  if (f->heldByThrow) {
    BattleObject* holder = f->spawner;
    if (!holder || holder->kind == kObjectFighter) return;
    int cursor = 0;
    // Another effect still holding the fighter means it is not stuck.
    if (NextEffectHolding(&cursor, f)) return;
    // Child objects are judged by their root owner's status, not by their own.
    const BattleObject* control = holder->kind >= kObjectChildFirst && holder->rootOwner ? holder->rootOwner : holder;
    if (CurrentStatus(control).ASMV == 0) return;
    f->x += f->holdOffsetX;
    // y is negative above the ground, so min with 0 keeps the fighter from being put below it:
    // -1000 with an offset of 3000 gives 0, not 2000.
    f->y = std::min(f->y + f->holdOffsetY, 0);
    f->holdOffsetX = f->holdOffsetY = 0;
    f->pattern = f->requestedPattern = kFallPattern;
    f->frame = f->frameTimer = 0;
    ReleaseReaction(kReleaseRow, f, 0);
    ReleaseHold(holder, f, 20, 0);
    return;
  }
  if (f->reactionTimer >= 0 || CurrentStatus(f).ASSS != kStanceAirborne) return;
  // Any speed or acceleration left means the fighter is still moving under its own motion and is
  // left alone.
  if (f->vx || f->vy || f->ax || f->ay || f->addVx || f->addVy || f->setAx || f->setAy) return;
  SetHitReaction(kReleaseRow, f, 0, f->facing, 1, 0);
  // The fall is requested only when nothing else is pending, so a request made by SetHitReaction
  // or earlier is kept.
  if (f->requestPriority < 0) {
    f->requestedPattern = kFallPattern;
    f->requestPriority = 0;
    f->requestTaken = 0;
  }
}

void ResetCameraEffects() {
  CameraZoom = CameraZoomTarget = 1.0f;
  CameraX = CameraY = CameraBaseX = CameraBaseY = CameraTargetX = CameraTargetY = 0;
  CameraDeltaX = CameraDeltaY = 0;
  ZoomSettleFrames = 0;
  CameraSnap = CameraHold = 0;
  CameraEdgeReached = 0;
  CameraFocusSlot = 255;
  ScreenShake = ScreenShakeKind = 0;
}

// Steps 0 and 1 jump to normal and widest zoom and return 0. Other steps leave the zoom as it is
// and return one less, so a caller that passes the result back in counts down: 5 gives 4.
int32_t SetCameraZoomStep(int32_t step) {
  if (step == 0 || step == 1) {
    CameraZoom = CameraZoomTarget = step == 0 ? 1.0f : kCameraZoomMin;
    CameraSnap = 1;
    return 0;
  }
  CameraSnap = 2;
  return step - 1;
}

// Keeps the visible width inside the stage. At zoom 1 half the view is 40960, so x is limited to
// -26624..26624 and 30000 becomes 26624 with edge 2. A smaller zoom shows more and narrows the
// range.
void ClampCameraX(int32_t x) {
  const int32_t w = static_cast<int32_t>(1.0f / CameraZoom * static_cast<float>(kHalfView));
  CameraEdgeReached = 0;
  if (x <= w - kStageViewEdge) {
    x = w - kStageViewEdge;
    CameraEdgeReached = 1;
  } else if (x >= kStageViewEdge - w) {
    x = kStageViewEdge - w;
    CameraEdgeReached = 2;
  }
  CameraTargetX = x;
}

int32_t ClampCameraY(int32_t y) {
  // The upper limit is -43520 at zoom 1 and moves towards the ground as the view widens: at zoom
  // 0.8 it is about 15360 lower on screen, near -28160. Values above 0 become 0, so the camera
  // does not sink below the ground.
  const float limit = CameraZoom == 1.0f ? static_cast<float>(kCameraTopLimit)
                                         : -((1.0f / CameraZoom - 1.0f) * -61440.0f) + kCameraTopLimit;
  const int32_t v = std::max(static_cast<int32_t>(limit), y);
  CameraTargetY = v > 0 ? 0 : v;
  return CameraTargetY;
}

// ---------------------------------------------------------------- match rules and battle start

void SetMatchRules() {
  // Practice battles take the same operator settings: the practice screens keep no
  // rules of their own.
  const GameSettings& g = LoadedSettings ? *LoadedSettings : DefaultGameSettings;
  // The operator settings go in first and the mode then overrides some of them, so calling this
  // again starts from a fresh base.
  Difficulty = g.Difficulty;
  DamageLevel = g.DamageLevel;
  RoundsToWin = g.WinCount;
  TimeSpeed = g.TimeSpeed;
  const ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  switch (GameMode) {
    case GameMode::Practice:
      RoundsToWin = 0;
      TimeSpeed = 0;
      break;
    case GameMode::OneRoundArcade:
      // One level harder every five battles, up to 4: index 12 gives 2, and 20 or more gives 4.
      Difficulty = std::min(run.stageIndex / 5, 4);
      TimeSpeed = 3;
      RoundsToWin = 1;
      DamageLevel = 2;
      break;
    case GameMode::VsPlayer:
      RoundsToWin = g.WinCountVS;
      break;
    case GameMode::Arcade:
      if (SpecialArcade) {
        TimeSpeed = 0;
        Difficulty = 4;
        RoundsToWin = 1;
        DamageLevel = 2;
        if (run.stageIndex >= 0 && run.stageIndex < kStoryBattleRows) NextStageNumber = run.battleTable[run.stageIndex].stage;
      }
      break;
    default:
      break;
  }
  ApplyRunBattleRules();
}

// The clock in frames: 99 counts times the frames each count lasts. Speed 1 gives 5940 and speed 4
// gives 2673; a speed outside 0 to 4 is treated as 0 and gives 9801.
int32_t RoundClockStart() {
  static constexpr int32_t kFramesPerSecond[5] = {99, 60, 48, 36, 27};
  const int speed = TimeSpeed >= 0 && TimeSpeed <= 4 ? TimeSpeed : 0;
  return 99 * kFramesPerSecond[speed];
}

// Even slots start on the left and odd ones on the right, with the second members (2 and 3)
// further out. A slot outside 0 to 3 is ignored.
void SetStartPosition(int slot) {
  static constexpr int32_t kStartX[kFighterSlots] = {-16384, 16384, -29184, 29184};
  if (slot < 0 || slot >= kFighterSlots) return;
  PlayerSlots[slot].object.x = kStartX[slot];
  PlayerSlots[slot].object.y = 0;
}

namespace {


bool HumanRunFinished() {
  const ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  return run.battleCount != 0 && run.stageIndex >= run.battleCount;
}

// Null when the index lies outside the battle table, as it may once a run is over; callers have to
// test for it.
const StoryBattleRow* CurrentBattleRow() {
  const ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  if (run.stageIndex < 0 || run.stageIndex >= kStoryBattleRows) return nullptr;
  return &run.battleTable[run.stageIndex];
}

bool StoryTalkFollows() {
  if (GameMode != GameMode::Arcade || AttractBattle || HumanRunFinished()) return false;
  const StoryBattleRow* row = CurrentBattleRow();
  // A talk of -1 means none. 0 is a real talk, whose file name simply has no number suffix.
  return row && row->talk != -1;
}

uint8_t StartCircuitMode(int side) {
  const int size = side == 0 || side == 1 ? PlayerSetups[side].sizePercent : 100;
  if (size == 40) return kCircuitModeSmall;
  return size == 160 ? CircuitMode::Disabled : CircuitMode::Normal;
}

// Sets the pattern directly and drops any pending request, so the start pattern is in place at
// once. introDone 0 is what makes AnyIntroPlaying wait for this fighter.
void StartFighterPattern(BattleObject& o, bool intro) {
  o.introDone = intro ? 0 : 1;
  o.pattern = intro ? kIntroPattern : 0;
  o.requestedPattern = -1;
  o.frame = 0;
  ChangePattern(&o);
  EnterFrame(&o);
}

template <typename F>
void ForActiveFighters(F&& f) {
  for (int s = 0; s < kFighterSlots; ++s)
    if (PlayerSlots[s].active) f(PlayerSlots[s]);
}

}  // namespace

bool HasStoryTalk() { return StoryTalkFollows(); }

// For a character named ABC, stage index 2, talk 1 and no exVariant, the path ends in ABC03_1.txt.
// Returns false, with the buffer not to be used, when there is no talk, no character entry or too
// little room.
bool BuildStoryTalkPath(char* buffer, size_t size) {
  const StoryBattleRow* row = CurrentBattleRow();
  if (!buffer || size == 0 || !row || row->talk == -1) return false;
  const int human = HumanSide < 2 ? HumanSide : 0;
  const CharaListEntry* e = GetCharaListEntry(PlayerSetups[human].character);
  if (!e) return false;
  const ArcadeProgress& run = SideArcadeProgress[human];
  char talk[16] = "";
  if (row->talk != 0) std::snprintf(talk, sizeof talk, "_%d", row->talk);
  const int n = std::snprintf(buffer, size, ".\\story\\battle\\%s%s%02d%s.txt", e->Name, run.exVariant ? "Ex" : "",
                              run.stageIndex + 1, talk);
  // A path that does not fit is no path.
  return n > 0 && static_cast<size_t>(n) < size;
}

// Called from the set-up phase when no talk precedes the round. The event zoom is switched on only
// against the story character.
void ResetRoundStoryEvent() {
  StoryEvent = 0;
  EventDrawOffsetX = EventDrawOffsetY = 0;
  if (GameMode != GameMode::Arcade || HumanRunFinished()) return;
  const StoryBattleRow* row = CurrentBattleRow();
  if (row && row->opponent == kStoryChara) {
    EventZoomActive = 1;
    EventZoom = 0.742459f;
  }
}

// Runs for every round, not just the first. What must survive between rounds, such as the HUD
// gauges and the circuit meter, is reset only when RoundIndex is 0.
void StartBattle() {
  ClearEffectPools();
  ResetBattleGlobals();
  ResetHitMessages();
  BattlePhase = kPhaseSetUp;
  SettlePendingWinMarks();
  for (HudSideStateRecord& h : HudSideState) h = {};
  if (RoundIndex == 0) ResetHudGauges();
  for (int side = 0; side < 2; ++side) {
    SideBattleRecord& r = SideRecords[side];
    // A side's first member sits in the slot with the same number as the side.
    r.currentMember = side;
    r.memberChangeState = r.memberChangeAux = 0;
    r.roundMaxCombo = 0;
    r.comboRecordIndex = r.comboRecordCleared = 0;
    for (ComboLogEntry& e : r.comboLog) e = {};
  }
  const bool talk = StoryTalkFollows();
  const ArcadeProgress& run = SideArcadeProgress[HumanSide < 2 ? HumanSide : 0];
  for (int s = 0; s < kFighterSlots; ++s) {
    PlayerSlot& slot = PlayerSlots[s];
    BattleObject& o = slot.object;
    const int side = s & 1;
    o.cpuStepTimer = o.cpuPattern = o.cpuStep = 0;
    o.cpuWantsSpark = o.cpuWantsThrow = 0;
    o.cpuHitNotice1 = o.cpuHitNotice2 = 0;
    o.circuitTimer = 0;
    o.circuitMode = StartCircuitMode(side);
    o.circuitMax = 0;
    // In one-round arcade the human side's member keeps life and circuit meter from the battle
    // before; only the run's first battle (stage index 0) fills them.
    const bool lifeCarries = GameMode == GameMode::OneRoundArcade && side == HumanSide && s < 2 &&
                             run.stageIndex > 0;
    if (!lifeCarries) {
      o.life = kLifeMax;
      o.redLife = kLifeMax;
      if (RoundIndex == 0) o.circuitMeter = 10000;
    }
    if (!slot.active) continue;
    // The reset of a slot's input state reaches its damage scale through the
    // object's own-slot link, which a slot placed for the first time lacks.
    o.ownSlot = &slot;
    const int facing = TeamRules() ? side != 0 : s & 1;
    if (TeamRules() || s < 2) {
      PlaceFighterForRound(&slot, side, 0, facing);
    } else {
      PlaceNewFighter(&slot, side, facing);
    }
    if (!TeamRules()) {
      if (SideRecords[side].hasSecondMember) {
        // Partners are two slots apart: 0 with 2, and 1 with 3.
        o.partner = &PlayerSlots[(s + 2) % kFighterSlots].object;
      } else if (s >= 2) {
        // Without a second member, slots 2 and 3 are switched off here and skip the start position
        // and pattern.
        slot.active = 0;
        continue;
      }
    }
    SetStartPosition(s);
    if (RoundIndex == 0 && GameMode != GameMode::Practice && !o.down) {
      // With a talk ahead, or without an intro pattern in the data, the fighter starts in pattern
      // 0 and its intro counts as done.
      StartFighterPattern(o, PatternExists(&o, kIntroPattern) && !talk);
    } else {
      o.introDone = 1;
    }
  }
  IntroFade = 0;
  ResetCameraEffects();
  RoundTimer = RoundClockStart();
  Paused = 0;
  PreFightLock = 2;
  SlowMotion = 0;
  DrawEnabled = 1;
}

// Runs six updates without drawing, hits, collisions or timers, so objects reach a steady state
// before they are shown. InUpdatePasses is dropped for the frame effects, as in RunBattleScene,
// and left at 1 for the passes that follow.
void SettleBattle() {
  for (int n = 0; n < 6; ++n) {
    InUpdatePasses = 1;
    ForActiveFighters([](PlayerSlot& s) { SetCurrentFrame(&s.object); });
    ForActiveFighters([](PlayerSlot& s) { RunFrameConditions(3, &s.object); });
    RunConditionPassDrawOrder0();
    RunEffectConditions0();
    RunControlPass();
    UpdateEffectObjects();
    InUpdatePasses = 0;
    ForActiveFighters([](PlayerSlot& s) { RunFrameEffects(&s.object); });
    for (EffectObjectSlot& e : EffectObjects)
      if (e.inUse && !e.object.noFrameEffects) RunFrameEffects(&e.object);
  }
  InUpdatePasses = 1;
}

// ---------------------------------------------------------------- passes

void RunControlPass() {
  // Two walks over the fighters: the first recovers and turns them all before inputs are read, the
  // second moves them. Merged into one, later fighters would turn towards opponents that had
  // already moved.
  SortFighterDrawOrder();
  for (PlayerSlot* slot : FighterDrawOrder) {
    if (!slot->active) continue;
    BattleObject& o = slot->object;
    if (Freeze && !CanObjectAct(&o)) continue;
    RecoverStuckState(&o);
    // Held or attached fighters keep their old previous position, since they are not moving by
    // themselves.
    if (!o.heldByThrow && !Paused && !Freeze && CanObjectAct(&o) && o.attachMode == 0) {
      o.prevX = o.x;
      o.prevY = o.y;
    }
    const bool downWithSecond = o.down && o.side < 2 && SideRecords[o.side].hasSecondMember;
    if (!o.heldByThrow && !downWithSecond) TurnToOpponent(&o, 0);
  }
  StepDummyRecording();
  ReadFighterInputs();
  for (PlayerSlot* slot : FighterDrawOrder) {
    if (!slot->active) continue;
    BattleObject& o = slot->object;
    // Stricter than the first walk: under a freeze no fighter is updated, not even one that may
    // act.
    if (Freeze || !CanObjectAct(&o)) continue;
    UpdateBattleObject(&o);
    MirrorInputHistory(slot);
    MoveObject(&o);
    // No afterimage is recorded during hit stop, when the fighter stands still and the copies
    // would pile up on one spot.
    if (o.hitStop == 0) AfterimageRecord(static_cast<int>(slot - PlayerSlots), &o);
    int lock = 0;
    if (PreFightLock != 1) {
      lock = o.actionLocked || (o.controller <= 1 && (o.roundEndFlags != 0 || o.unhittable == 1)) ? 1 : 0;
    }
    // The member that is not on point is driven by its partner step and skips the input and CPU
    // handling below.
    const bool offPoint = !TeamRules() && o.partner && o.side < 2 &&
                          GetSideFighter(0, o.side) != &o;
    if (offPoint) {
      if (TagRules()) {
        TagPartnerStep(&o);
      } else {
        CompanionStep(&o);
      }
      continue;
    }
    if (o.controller > 1) continue;
    // The CPU step comes first, so its fighter then goes through the same button and move search
    // as a player's.
    if (o.controller == 1) CpuControlStep(slot, static_cast<int>(slot - PlayerSlots));
    const int buttons = RunUniversalButtons(slot, &o);
    if (buttons != 0 && buttons != 2) continue;
    // A lock or an attached object only bars the move search; the system actions below are still
    // reached. -1 means no move was started.
    if (lock != 1 && o.attachedObject == nullptr && FindAndStartMove(slot) != -1) continue;
    RunSystemActions(&o, o.buttonState, o.lastDirection);
  }
}

void RunCollisionPass() {
  BattleObject* order[kFighterSlots];
  int n = 0;
  // Orders the fighters by falling draw priority, with the lower slot first among equals. Held
  // fighters are left out and so detect nothing themselves.
  for (int priority = 255; priority >= 0; --priority) {
    for (PlayerSlot& s : PlayerSlots) {
      if (s.active && !s.object.heldByThrow && s.object.drawPriority == priority) order[n++] = &s.object;
    }
  }
  for (int i = 0; i < n; ++i) {
    RunFrameConditions(1, order[i]);
    if (order[i]->hitsLeft != 0 && order[i]->hitStop == 0) DetectClashBoxes(order[i]);
  }
  // Starts only after every clash test is done, and throws come after all attacks: a fighter that
  // already has a contact this frame does not try to throw.
  for (int i = 0; i < n; ++i) DetectAttackHits(order[i]);
  for (int i = 0; i < n; ++i)
    if (order[i]->contactCount == 0) DetectThrowHits(order[i]);
}

namespace {

void SettleHitStop(BattleObject& o) {
  if (o.pendingHitStop != 0) {
    // The sum is capped to fit a byte: 250 plus 20 gives 255 rather than wrapping to 14. The shown
    // value is capped at 60 and changes only if it was already in use.
    o.hitStop = static_cast<uint8_t>(std::min(255, o.hitStop + o.pendingHitStop));
    if (o.hitStopShown != 0) o.hitStopShown = std::min<uint8_t>(o.hitStop, 60);
    o.pendingHitStop = 0;
  }
  o.contactCount = 0;
  o.throwContact = 0;
}

}  // namespace

void RunHitPass() {
  ForActiveFighters([](PlayerSlot& s) { ApplyHits(&s.object); });
  // Settled only after all hits are applied; done per fighter, it would clear contact data before
  // a later fighter's hits are handled.
  for (PlayerSlot& s : PlayerSlots) SettleHitStop(s.object);
  for (EffectObjectSlot& e : EffectObjects)
    if (e.inUse) SettleHitStop(e.object);
}

void RunConditionPassFighters3() {
  ForActiveFighters([](PlayerSlot& s) { RunFrameConditions(3, &s.object); });
}

void RunConditionPassDrawOrder0() {
  // The entries are used without a null test, so the sort has to leave a slot in each of the four
  // places.
  SortFighterDrawOrder();
  for (PlayerSlot* s : FighterDrawOrder)
    if (s->active) RunFrameConditions(0, &s->object);
}

void RunDrawPass() {
  for (int s = 0; s < kFighterSlots; ++s) {
    PlayerSlot& slot = PlayerSlots[s];
    BattleObject& o = slot.object;
    // During a story event the story character is not drawn in pattern 0, and its afterimages are
    // left out too.
    if (!slot.active || (StoryEvent && o.chara == kStoryChara && o.pattern == 0)) continue;
    // Hides only the fighter itself; its afterimages are still drawn.
    if (FighterVisible[s]) DrawFighter(&o);
    if (o.afterimageKind)
      for (int j = 0; j < o.afterimageCount; ++j) DrawAfterimage(s, j, &o);
  }
}

void RunFighterFrameEffects() {
  ForActiveFighters([](PlayerSlot& s) { RunFrameEffects(&s.object); });
}

int32_t AirRecoveryMode = 0;
int32_t DownRecoveryMode = 0;
