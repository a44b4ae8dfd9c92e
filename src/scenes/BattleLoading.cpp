/*
 * Runs the loading screen before a match, the loading part of the attract demo, and the story
 * intermission. On their entry frame both loading scenes drop the previous match's data, settle
 * rules, fighters and stage, and start a worker thread. Each frame then advances the VS screen and
 * polls that thread. PlayerSetups, SelectedStage and DemoLoadFlag are read on the worker, so they
 * must be final before it starts. Leaving joins the worker first, then either builds the loaded
 * battle or goes to the title. The intermission uses no worker: it feeds buttons to the story
 * script and picks the next scene from its result.
 */
#include "scenes/BattleLoading.h"

#include <cstring>
#include <new>

#include "Dxtools/CellTextureCache.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/PlayerInput.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CharaList.h"
#include "battle/CommandInput.h"
#include "battle/FrameConditions.h"
#include "battle/Stage.h"
#include "host/clock.h"
#include "host/sync.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleResets.h"
#include "scenes/BattleServices.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/CharaSelect.h"
#include "scenes/PlayerSetup.h"
#include "scenes/SceneManager.h"
#include "scenes/StageSelect.h"
#include "scenes/StoryPlayer.h"
#include "scenes/StyleRules.h"
#include "scenes/VsScreen.h"

int32_t DemoLoadFlag = 0;
int8_t BattleBgmNumber = 0;
int32_t DemoSkipRequested = 0;
int32_t DemoFrameCounter = 0;
int32_t IntermissionFrameCounter = 0;
// The job the loader thread runs. Any result but 1 leaves LoadProgress short of kLoaderDone,
// though the scenes decide on the thread having ended, not on this value.
int (*BattleLoaderWork)() = &LoadBattleAssets;
// Nonzero makes StartBattleLoader report failure without creating a thread, which leads the
// loading scenes to the title on the next frame.
int32_t FailLoaderThreadStart = 0;

namespace {

constexpr int kStageOfCharacterCount = 37;
// Indexed by character number: character 3 gives stage 5. An entry of 0, as for character 16,
// names no stage, and the loading scene then draws a random one.
constexpr int32_t kStageOfCharacter[kStageOfCharacterCount] = {2,  18, 13, 5,  7,  8, 9, 21, 10, 4,  17, 3, 1,
                                                               6,  23, 16, 0,  12, 15, 0, 24, 0,  20, 19, 0, 25,
                                                               25, 22, 22, 1,  1,  1, 1, 1,  1,  0,  0};
constexpr int32_t kHiddenBoss = 51;
constexpr int32_t kHiddenBossStyle = 9;
constexpr int32_t kNoPartner = 255;
// Given separately because character 51 lies beyond the 37 entries of kStageOfCharacter.
constexpr int32_t kHiddenBossStage = 18;
constexpr int32_t kVersusRecovery = 4;
constexpr uint32_t kArcadeErrorPollMs = 10;
constexpr float kChallengerSeconds = 5.0f;
constexpr uint32_t kStoryButtonD = 3;
constexpr int kStoryNextButtons = 6;  // A to F

// Owned here. Non-null from a successful start until JoinBattleLoader; DecideLoad takes null as a
// load that failed or was dropped.
host::Thread* LoaderThread = nullptr;

// The work function adds its steps on top of kLoaderStarted; the final store replaces that sum, so
// the steps need not add up to kLoaderDone.
void BattleLoaderThread() {
  LoadProgress.store(kLoaderStarted);
  if (BattleLoaderWork() == 1) LoadProgress.store(kLoaderDone);
}

// Starts the loader thread (an old one is joined first); false when it cannot.
bool StartBattleLoader() {
  LoadProgress.store(0);
  JoinBattleLoader();
  if (FailLoaderThreadStart) return false;
  auto* thread = new (std::nothrow) host::Thread;
  if (!thread || !thread->Start(&BattleLoaderThread)) {
    delete thread;
    return false;
  }
  // Published only after Start succeeded, so a non-null LoaderThread can be joined without further
  // checks.
  LoaderThread = thread;
  RegisterLoaderJoin(&JoinBattleLoader);
  return true;
}

void SetBothCreditModes(int32_t mode) {
  for (PlayerCreditState& p : PlayerCredits) p.creditMode = mode;
}

// What both loading scenes free before a new match and after an abandoned one.
void ReleaseMatchData() {
  ReleaseFighters();
  for (int p = 0; p < 4; ++p) ReleasePlayerSounds(p);
  for (int p = 0; p < 4; ++p) FreePlayerHudTextures(p);
}

void ClearMatchPools() {
  ClearEffectPools();
  ReleaseMatchData();
}

// Call only after LeaveLoading: the loader must be joined before its fighters and stage are used
// here.
void StartLoadedBattle() {
  BuildStage();
  BindFighterData();
  ResetMatchState();
  TakeSelectedStage(SelectedStage);
}

// Null when the side's stageIndex lies outside the battle table, so callers need a fallback.
const StoryBattleRow* CurrentRow(int side) {
  const ArcadeProgress& p = SideArcadeProgress[side];
  if (p.stageIndex < 0 || p.stageIndex >= kStoryBattleRows) return nullptr;
  return &p.battleTable[p.stageIndex];
}

// The arcade opponent of side o; the hidden side (o or -1).
int SetUpArcadeOpponent(int s, int o) {
  // Stands in for a missing row, so the code below reads an opponent without partners instead of a
  // null pointer.
  static const StoryBattleRow kEmptyRow = {0, {kNoPartner, kNoPartner, kNoPartner}, 0, 0, 0, -1, 0};
  const StoryBattleRow* rowPtr = CurrentRow(s);
  const StoryBattleRow& row = rowPtr ? *rowPtr : kEmptyRow;
  if (GameMode == GameMode::OneRoundArcade) SelectedStage = StageOfCharacter(row.opponent);
  int colour = 0;
  int hidden = -1;
  // The challenger replaces the row's opponent: fixed character, style and stage, no partner,
  // colour 0, and it is not concealed on the VS screen. Its stage also overrides the one set above
  // for OneRoundArcade.
  if (SideArcadeProgress[s].challengerShown == 1) {
    PlayerSetups[o].character = kHiddenBoss;
    PlayerSetups[o].style = kHiddenBossStyle;
    // Slot o + 2 is the partner of side o: for side 1 that is slot 3.
    PlayerSetups[o + 2].character = kNoPartner;
    SelectedStage = kHiddenBossStage;
  } else {
    PlayerSetups[o].character = row.opponent;
    PlayerSetups[o + 2].character = row.partners[0];
    // In plain Arcade the opponent keeps colour 0.
    if (GameMode == GameMode::OneRoundArcade) colour = PickRandomColour(o);
    AssignRandomStyle(o);
    if (row.flags & 1) hidden = o;
  }
  PlayerSetups[o].palette = colour;
  PlayerSetups[o].controller = 1;
  return hidden;
}

bool ArcadeErrorRaised() { return !TestMode && Arcade && (Arcade->testRequest || Arcade->errorFlag); }

enum class LoadDecision { Wait, Battle, Title };

// The common decision of both loading scenes once the scene is still theirs.
LoadDecision DecideLoad(SceneId own, bool leaveForTitle, bool startBattle) {
  // The order of these tests matters: a scene that has been changed or re-entered gives up first,
  // and the null test must precede every use of the thread.
  if (CurrentScene != own || SceneEnterFlag != 0) return LoadDecision::Title;
  if (!LoaderThread) return LoadDecision::Title;
  // On the fixed clock the loader is waited for, so a reproducible run sees the
  // same loading frames however fast the machine is.
  if (host::IsFixedClock()) {
    while (!LoaderThread->Ended()) host::SleepMs(1);
  }
  // Tested before leaveForTitle, so even an abandoned load stays in the scene until the worker has
  // finished, and pictures keep moving instead of the join blocking a frame.
  if (!LoaderThread->Ended()) return LoadDecision::Wait;
  if (leaveForTitle) return LoadDecision::Title;
  return startBattle ? LoadDecision::Battle : LoadDecision::Wait;
}

// Every way out of the two loading scenes: the music stops, the loader is joined,
// the VS screen freed and the last picture kept for the next scene.
void LeaveLoading() {
  StopBgm();
  FreeBgm();
  // Normally returns at once. If DecideLoad gave up because the scene changed, the worker may
  // still be running and this blocks until it ends.
  JoinBattleLoader();
  FreeVsScreen();
  FreezeRequest = 1;
}

void EnterTitleSkippingIntro() {
  TitleSkipIntro = 1;
  ChangeScene(SceneId::Title);
}

}  // namespace

// Numbers outside the table give 0, so character 51 gives 0 just like an entry without a stage.
int StageOfCharacter(int character) {
  return character >= 0 && character < kStageOfCharacterCount ? kStageOfCharacter[character] : 0;
}

int BattleLoaderExists() { return LoaderThread ? 1 : 0; }
// 0 both while the thread runs and when there is none; BattleLoaderExists tells the two apart.
int BattleLoaderEnded() { return LoaderThread && LoaderThread->Ended() ? 1 : 0; }

// Slots 0 and 1 are the point fighters, slots 2 and 3 their companions: slot 2 + i belongs to
// setup i. It reads the shared setups and runs on the loader thread.
void BuildMatchLoadRequest(MatchLoadRequest* request) {
  std::memset(request, 0, sizeof *request);
  request->first = kMatchLoadFirst;
  for (int i = 0; i < 2; ++i) {
    const PlayerSetup& r = PlayerSetups[i];
    MatchSlotSetup point{r.controller, r.palette, r.character, 0, r.playerIndex, r.style};
    request->slots[i] = point;
    request->slots[2 + i] = point;
    // The companion starts as a copy of the point, so it keeps controller, palette and side; -1
    // marks it as empty unless the character has a second file, which is then loaded as the same
    // character in style 1.
    request->slots[2 + i].chara = -1;
    if (CharaHasFile2(GetCharaListEntry(r.character))) {
      request->slots[2 + i].chara = r.character;
      request->slots[2 + i].style = 1;
    }
  }
  // The demo fixes sides by slot, 0 and 2 against 1 and 3, whatever the setups' playerIndex holds.
  if (DemoLoadFlag) {
    request->slots[0].controller = request->slots[1].controller = 1;
    request->slots[0].side = request->slots[2].side = 0;
    request->slots[1].side = request->slots[3].side = 1;
  }
}

// Runs on the loader thread. LoadProgress is raised around each stage of the work so that other
// threads can follow it; the return of 1 is what lets BattleLoaderThread mark the load as done.
int LoadBattleAssets() {
  MatchLoadRequest request;
  BuildMatchLoadRequest(&request);
  LoadProgress.fetch_add(kLoaderSoundStep);
  for (int p = 0; p < 4; ++p) ReleasePlayerSounds(p);
  LoadProgress.fetch_add(kLoaderSoundStep);
  LoadMatchFighters(request.slots);
  LoadProgress.fetch_add(kLoaderStageStep);
  // A stage missing from the list loads nothing (the random pick may leave one).
  if (SelectedStage >= 0 && SelectedStage < kStageListSize && StageList[SelectedStage]) SelectStage(SelectedStage, 0);
  LoadProgress.fetch_add(kLoaderStageStep);
  return 1;
}

// Blocks until the worker ends; a second call does nothing. StartBattleLoader relies on this to
// clear an old thread, and the registered join is withdrawn here to keep the pair balanced.
void JoinBattleLoader() {
  if (!LoaderThread) return;
  LoaderThread->Join();
  delete LoaderThread;
  LoaderThread = nullptr;
  UnregisterLoaderJoin(&JoinBattleLoader);
}

// Holds the frame until the worker is finished, because the data freed below may still be being
// written by it. With LoaderThread now null, a scene that was still waiting goes to the title
// through DecideLoad on its next frame.
int WaitLoaderOnArcadeError() {
  if (!ArcadeErrorRaised()) return 0;
  while (LoaderThread && !LoaderThread->Ended()) host::SleepMs(kArcadeErrorPollMs);
  JoinBattleLoader();
  FreeVsScreen();
  ReleaseMatchData();
  return 1;
}

void BuildVsScreenParams(int hiddenSide) {
  VsScreenParamsRecord params = {};
  params.entryCount = 2;
  for (int i = 0; i < 2; ++i) {
    // Entries are ordered by playerIndex, not by setup. If setup 0 has playerIndex 1 and setup 1
    // has 0, entry 0 is filled from record 1. Without a match record 0 is used.
    int record = 0;
    for (int r = 0; r < 2; ++r) {
      if (PlayerSetups[r].playerIndex == i) {
        record = r;
        break;
      }
    }
    const PlayerSetup& setup = PlayerSetups[record];
    VsScreenEntry& e = params.entries[i];
    e.character = setup.character;
    e.controller = setup.controller;
    e.recordIndex = record;
    e.palette = setup.palette;
    e.style = setup.style;
    e.hidden = i == hiddenSide ? 1 : 0;
    if (const CharaListEntry* entry = GetCharaListEntry(setup.character)) {
      // strncpy leaves a full-length name unterminated, hence the explicit end. A character
      // without a list entry keeps the empty name from the zeroed params.
      std::strncpy(e.name, entry->Name, sizeof e.name - 1);
      e.name[sizeof e.name - 1] = '\0';
    }
  }
  VsScreenParams = params;
}

void SetupAttractDemo() {
  AirRecoveryMode = DownRecoveryMode = kVersusRecovery;
  RoundsToWin = 2;
  Difficulty = 4;
  GameMode = GameMode::VsPlayer;
  HumanSide = 0;
  AttractBattle = 1;
  // Clears all four setups, while only the first two are filled below, so the partner slots stay
  // at character -1.
  for (PlayerSetup& r : PlayerSetups) {
    r.controller = 1;
    r.palette = -1;
    r.character = -1;
    r.style = 0;
    r.sizePercent = 100;
  }
  for (int i = 0; i < 2; ++i) {
    PlayerSetup& r = PlayerSetups[i];
    r.character = PickRandomCharacter();
    PickRandomStyle(i);
    r.playerIndex = i;
    // The remainder can be negative, from -35 to 35; the sign is dropped below, so -7 asks for
    // colour 7 and the request stays within 0 to 35.
    int draw = NextRandom() % 36;
    r.palette = FindFreeColour(draw < 0 ? -draw : draw, i);
    r.charaFilter = LoadedSettings && LoadedSettings->CharaFilter != 0 ? 1 : 0;
  }
}

int RunBattleLoadingScene() {
  if (SceneEnterFlag) {
    ApplySoundVolumes();
    if (!AttractBattle) SetBothCreditModes(1);
    ClearMatchPools();
    // Must be cleared before DecideLoad runs, which treats a raised flag as a lost scene and would
    // go to the title.
    SceneEnterFlag = 0;
    SetMatchRules();
    // Any HumanSide other than 1 counts as side 0; the opponent is the other side.
    const int s = HumanSide == 1 ? 1 : 0;
    const int o = 1 - s;
    int hidden = -1;
    AirRecoveryMode = DownRecoveryMode = kVersusRecovery;
    switch (GameMode) {
      case GameMode::VsPlayer:
      case GameMode::VsCpu:
        TrainingSettings.airRecovery = TrainingSettings.groundRecovery = kVersusRecovery;
        break;
      case GameMode::Practice:
        AirRecoveryMode = DownRecoveryMode = 0;
        TrainingSettings.dummyStance = 0;
        TrainingSettings.airRecovery = TrainingSettings.groundRecovery = 0;
        break;
      case GameMode::Arcade:
      case GameMode::OneRoundArcade: hidden = SetUpArcadeOpponent(s, o); break;
      default: break;
    }
    // With a second player's entry an earlier stage choice is dropped, which sends these modes
    // into the versus draw below.
    if ((GameMode == GameMode::VsPlayer || GameMode == GameMode::VsCpu || GameMode == GameMode::Practice) &&
        TwoPlayerEntry != 0)
      SelectedStage = 0;
    // 0 means no stage chosen yet, including an arcade opponent whose table entry is 0.
    if (SelectedStage == 0) {
      if (TwoPlayerEntry != 0) PickRandomVersusStage();
      else PickRandomStoryStage();
    }
    // Follows the random draw, so the music matches the final stage; in Arcade a nonzero extra1 of
    // the row replaces it.
    BattleBgmNumber = static_cast<int8_t>(SelectedStage);
    if (GameMode == GameMode::Arcade) {
      const StoryBattleRow* row = CurrentRow(s);
      if (row && row->extra1 != 0) BattleBgmNumber = static_cast<int8_t>(row->extra1);
    }
    // A stage already in memory is kept for the next match.
    if (!IsStageLoaded(SelectedStage)) FreeStage();
    DemoLoadFlag = 0;
    BuildVsScreenParams(hidden);
    InitVsScreen();
    // On failure LoaderThread stays null, so the next frame's DecideLoad leaves for the title.
    if (!StartBattleLoader()) return 0;
  }

  // A press only cuts the VS screen short; the battle still waits for the loader to end.
  const bool skip = IsStartPressed() || IsAnyButtonPressed();
  TickVsScreen();
  DrawVsScreen();
  if (!BgmStream || !BgmStream->IsPlaying() || PreparedBgm < 0) StopBgm();

  LoadDecision decision = DecideLoad(SceneId::VsLoading, false, VsDone || skip);
  if (decision != LoadDecision::Wait) {
    LeaveLoading();
    if (decision == LoadDecision::Battle) {
      StartLoadedBattle();
      ChangeScene(SceneId::Battle);
    } else {
      EnterTitleSkippingIntro();
    }
  }
  WaitLoaderOnArcadeError();
  return 0;
}

// Returns 0 while loading, -1 when the battle has been built and 1 when the demo was abandoned for
// the title. Unlike the other loading scene it does not change scene for a battle; the -1 tells
// its caller.
int RunAttractDemoScene() {
  if (SceneEnterFlag) {
    ApplySoundVolumes();
    ClearMatchPools();
    FreeStage();
    SetMatchRules();
    PickRandomVersusStage();
    SetupAttractDemo();
    // Set before the loader starts, since BuildMatchLoadRequest reads it on that thread.
    DemoLoadFlag = 1;
    BuildVsScreenParams(-1);
    InitVsScreen();
    bool started = StartBattleLoader();
    DemoFrameCounter = 0;
    DemoSkipRequested = 0;
    SceneEnterFlag = 0;
    if (!started) return 0;
  }

  TickVsScreen();
  DrawVsScreen();
  // Latched, because a credit or start may last one frame while the loader still needs many before
  // the scene can leave.
  if (CreditAdded[0] || CreditAdded[1] || MayStart[0] || MayStart[1]) DemoSkipRequested = 1;
  LoadDecision decision = DecideLoad(SceneId::AttractDemo, DemoSkipRequested != 0, VsDone != 0);
  ++DemoFrameCounter;
  int result = 0;
  if (decision != LoadDecision::Wait) {
    LeaveLoading();
    if (decision == LoadDecision::Battle) {
      StartLoadedBattle();
      result = -1;
    } else {
      EnterTitleSkippingIntro();
      // Comes after LeaveLoading has joined the worker, so nothing is still loading into what is
      // freed here.
      ReleaseMatchData();
      FreeStage();
      FlushCellTextureCache();
      result = 1;
    }
  }
  WaitLoaderOnArcadeError();
  return result;
}

int (*StoryIntermissionRunner)(const StoryInput& input) = RunStoryScript;

int RunStoryIntermissionScene() {
  if (SceneEnterFlag) {
    InitStoryPlayer();
    SceneEnterFlag = 0;
    IntermissionFrameCounter = 0;
  }
  // Kept to notice below whether the script or the challenger screen changed the scene during this
  // frame.
  const SceneId entered = CurrentScene;
  const int side = HumanSide == 1 ? 1 : 0;
  const InputRecord& record = InputRecords[side];
  StoryInput input = {};
  input.ending = StoryKind == kStoryEnding ? 1 : 0;
  // Once a second player has entered, the input stays zero apart from the ending mark, so the
  // script is no longer told to advance.
  if (TwoPlayerEntry == 0) {
    input.advance = 1;
    input.fast = (record.buttons[kStoryButtonD] & kInputHeld) ? 1 : 0;
    // The fast button is itself among the six next buttons; without this test, holding it to speed
    // up would also count as next on the frame it is pressed.
    if (!input.fast) {
      for (int b = 0; b < kStoryNextButtons; ++b) {
        if (record.buttons[b] & kInputPressed) input.next = 1;
      }
    }
    input.skip = (record.start & kInputPressed) ? 1 : 0;
  }

  int r = StoryIntermissionRunner(input);
  // These three results end the script; any other value keeps the intermission running.
  bool ended = r == 254 || r == 255 || r == 256;
  if (ended) {
    // The script may already have moved on to a battle or the win result; choosing a scene again
    // would override that.
    bool stays = CurrentScene == SceneId::Battle || CurrentScene == SceneId::WinResult || StoryKind == kStoryNone;
    if (!stays) {
      // An ending without its staff roll (255, 256) also goes on to the win result.
      if (StoryKind == kStoryEnding) ChangeScene(SceneId::WinResult);
      else if (StoryKind == kStoryOpening) {
        ChangeScene(SceneId::NextStage);
        SideArcadeProgress[side].openingShown = 1;
      } else {
        ChangeScene(SceneId::Title);
      }
    }
    StopVoice();
    SkipStoryScript();
    if (StoryKind != kStoryNone) FreeStage();
    ResetStoryPlayer();
  }
  // Credit mode is 0 only while a story other than an ending is still running.
  SetBothCreditModes(!ended && StoryKind != kStoryEnding ? 0 : 1);

  if (NewChallengerCheck()) {
    StartChallengerScreen();
    StopVoice();
    TwoPlayerEntry = 1;
  }
  if (TwoPlayerEntry != 0) {
    StopVoice();
    UpdateChallengerScreen();
    DrawChallengerScreen();
    // Also true when the story ended on this very frame and picked another scene: the challenger
    // wins and the character select replaces that choice. Otherwise the screen stays for just over
    // 5 seconds.
    if (ChallengerClock > kChallengerSeconds || CurrentScene != entered) {
      GameMode = GameMode::VsPlayer;
      TwoPlayerEntry = 2;
      if (CurrentScene != SceneId::CharaSelect) {
        ChangeScene(SceneId::CharaSelect);
        FreezeRequest = 1;
      }
      ResetStoryPlayer();
    }
  }
  ++IntermissionFrameCounter;
  return 0;
}
