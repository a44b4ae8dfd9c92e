/*
 * Runs the scene that follows a battle, from the winner's presentation to the choice of the next
 * scene. RunWinResultScene works once a frame: Enter sets up and books the battle when
 * SceneEnterFlag is set, the presentation is advanced and drawn, and one sub-state handler acts on
 * the input. Handlers pass control on through SetSubState, often by way of a fade that ends in
 * ChooseNextScene, and they collect play counts in WinResult. Book writes those counts when
 * bookNow is set, and Leave then frees the graphics once the scene has changed, so that order must
 * stay.
 */
#include "scenes/WinResult.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/DirectSoundApp.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/BitmapFont.h"
#include "app/Easing.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"
#include "battle/BattlePools.h"
#include "battle/BattleScene.h"
#include "battle/BattleState.h"
#include "battle/CommandInput.h"
#include "battle/MatchLoader.h"
#include "battle/RoundJudge.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "host/trace.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleHud.h"
#include "scenes/BattleResets.h"
#include "scenes/BattleServices.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/ContinueScreen.h"
#include "scenes/NameEntry.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleScene.h"
#include "scenes/WinQuotes.h"

WinResultState WinResult{};
WinPresentation WinShow{};
// The challenger sub-state calls this once its screen is done; while it is null that state just
// stays on.
void (*WinVersusSelectEntry)() = EnterVersusSelect;

namespace {

constexpr int kFloatingPieces = 12;
constexpr int kPresentationLayer = 562;
constexpr int kFadeLayer = 846;
// Half the loudness, in hundredths of a decibel.
constexpr int kHalfVolume = 600;
// Start times in seconds on the presentation clock. At t = 2.0, element 3 has run for 0.4 s and
// element 5 for 0.3 s.
constexpr float kElementStarts[6] = {0.0f, 0.4f, 1.2f, 1.6f, 0.0f, 1.7f};
const char* const kMenuItems[kWinMenuItems] = {"Return CharacterSelect", "Once Again", "Return Title", "Save Replay"};

// Bit 0 of kind picks the picture and bit 1 the height of the strip; speed is in pixels a frame.
struct FloatingPiece {
  float x, y, speed;
  int kind;
};

// A null handle means a picture that is not loaded, and the drawing skips it. menuWindow is loaded
// by RunMenu and freed by Leave, apart from the other pictures.
struct WinPictures {
  TextureHandle cast, font[2], light, line, player, spell, wave[2], white, win[2];
  TextureHandle chara, charaRed, name;
  TextureHandle menuWindow;
};
WinPictures Pics{};
FloatingPiece Pieces[kFloatingPieces]{};
// The presentation is composed in its own list and target, then shown as one quad.
DrawList WinList{};
TextureHandle WinTarget = nullptr;
char* CleanedQuote = nullptr;
// The menu window is looked for once per visit of the scene.
bool MenuWindowTried = false;

// The mask keeps the result usable as an index into the two-entry side arrays.
int Human() { return HumanSide & 1; }
ArcadeProgress& HumanRun() { return SideArcadeProgress[Human()]; }
bool TagOrTeam() { return TagRules() || TeamRules(); }
// Winner can hold 2 or more when neither side won, so this must be checked before Winner is used
// as an index.
bool HasWinner() { return Winner < 2; }
bool BattlesRemain() { return HumanRun().stageIndex < HumanRun().battleCount; }

void Trace(const char* format, int a, int b = 0) {
  char line[64];
  std::snprintf(line, sizeof line, format, a, b);
  host::Trace(line);
}

void SetSubState(int32_t state) {
  if (state == WinResult.subState) return;
  WinResult.subState = state;
  Trace("win-state %d", state);
}

// The counter has run since the scene began, so it is reset here for RunFade to start its ramp
// from zero.
void StartFade(int32_t state) {
  SetSubState(state);
  WinResult.frameCounter = 0;
  WinResult.fadeAlpha = 0;
  WinResult.fadeColour = state == kWinFadeWhite ? 0xFFFFFFu : 0;
}

void SetCreditModes(int mode) { PlayerCredits[0].creditMode = PlayerCredits[1].creditMode = mode; }

TextureHandle Picture(const char* name) {
  char path[96];
  std::snprintf(path, sizeof path, ".\\grp\\win_os\\%s", name);
  return LoadTextureFile(0, 0, path);
}

void FreePicture(TextureHandle* t) {
  FreeTexture(*t);
  *t = nullptr;
}

// Clearing both pointers matters because the drawing tests them: without a cleaned quote
// DrawWinQuoteText reports the text as finished.
void FreeQuoteText() {
  HeapFreeCounted(CleanedQuote);
  CleanedQuote = nullptr;
  FreeTexture(MessageCanvas);
  MessageCanvas = nullptr;
}

bool VoicePlaying() {
  return VoiceState == kVoicePlaying && SeSlots[kVoiceSlot] && SeSlots[kVoiceSlot]->IsPlaying();
}

void ClearBookingCounters() {
  WinResult.stopPlayerTime[0] = WinResult.stopPlayerTime[1] = 0;
  WinResult.gamesToCount = WinResult.vsGamesToCount = WinResult.vsTimeFlag = 0;
}

// The winner's quote: loaded, chosen, cleaned and rendered into the canvas.
void PrepareQuote() {
  LoadWinQuotes(WinnerChara);
  if (!TagOrTeam()) {
    // Marking the voice as started keeps RunWinResultScene from playing one; the quote index stays
    // 0.
    if (SpecialArcade) {
      WinResult.voiceState = 1;
    } else {
      const bool cpuBeatHuman =
          (GameMode == GameMode::Arcade || GameMode == GameMode::VsCpu) && HumanLost != 0;
      // The usage table belongs to the winning side's run. It is withheld when the computer beat
      // the human, so such a quote is neither chosen by use nor counted.
      uint8_t* usage = HasWinner() && !cpuBeatHuman ? SideArcadeProgress[Winner].QuoteUsageCounts : nullptr;
      WinResult.quoteIndex = ChooseWinQuote(usage);
    }
  } else {
    WinResult.quoteIndex = ChooseWinQuote(nullptr);
  }
  // With an empty table the limit is max(0, 1) = 1, so index 0 remains and reads the cleared first
  // record.
  if (WinResult.quoteIndex < 0 || WinResult.quoteIndex >= std::max(WinQuoteCount, 1)) WinResult.quoteIndex = 0;
  Trace("win-quote %d of %d", WinResult.quoteIndex, WinQuoteCount);
  const WinQuote& q = WinQuoteTable[WinResult.quoteIndex];
  FreeQuoteText();
  // The typed string loses its ruby here, while the canvas below is rendered from the raw text,
  // which still has it.
  CleanedQuote = CleanMessageText(q.text, 1);
  BitmapFont large{}, small{};
  MapBitmapFont(LargeFontFile, LargeFontFileSize, &large);
  const bool haveSmall = MapBitmapFont(SmallFontFile, SmallFontFileSize, &small) != 0;
  MessageCanvas = RenderMessageTexture(LargeFontFile ? &large : nullptr, q.text, haveSmall ? &small : nullptr);
  QuoteGlyphAdvance = LargeFontMetrics.advance;
}

void PrepareGameEnd() {
  ResetContinueScreen();
  SetSubState(kWinGameEnd);
  // The value 2 makes RunGameEnd skip StartGameOverScreen, which it calls for lower states.
  ContinueState = 2;
  SetPlayerEntry(0, 0, 0);
  SetPlayerEntry(1, 0, 0);
  // With TwoPlayerEntry at 255 both sides' times stop and two games and one versus game are
  // counted; otherwise one game for the human's side.
  if (TwoPlayerEntry == 255) {
    WinResult.gamesToCount = 2;
    WinResult.vsGamesToCount = 1;
    WinResult.stopPlayerTime[0] = WinResult.stopPlayerTime[1] = 1;
    WinResult.vsTimeFlag = 1;
  } else {
    WinResult.gamesToCount = 1;
    WinResult.stopPlayerTime[Human()] = 1;
  }
}

// Books a finished versus battle and, after a challenge, turns the winner back into an arcade
// player. It must run with a valid Winner, since w and l index the side arrays.
void BookVersus() {
  const int w = Winner, l = 1 - Winner;
  ArcadeProgress& winRun = SideArcadeProgress[w];
  winRun.winStreak = std::min(winRun.winStreak + 1, 99);
  const int limit = GetVsWinLimit();
  // A limit of 0 means none. With a limit of 3, the third win in a row ends the run and sets the
  // counters for Book.
  if (limit != 0 && winRun.winStreak >= limit) {
    WinResult.runEnds = 1;
    WinResult.gamesToCount = IsEventMode() ? 1 : 2;
    WinResult.stopPlayerTime[w] = 1;
    WinResult.vsTimeFlag = 1;
    WinResult.vsGamesToCount = 1;
  } else if (IsEventMode()) {
    WinResult.runEnds = 1;
    WinResult.gamesToCount = 1;
    WinResult.stopPlayerTime[0] = 1;
    WinResult.vsTimeFlag = 1;
    WinResult.vsGamesToCount = 1;
  }
  // The character statistics and the return to arcade below apply only when a second player had
  // joined.
  if (TwoPlayerEntry == 0) return;
  CharaPlayCounts* winner = GetCharaPlayCounts(WinnerChara);
  CharaPlayCounts* loser = GetCharaPlayCounts(LoserChara);
  if (winner) ++winner->vsBattles, ++winner->vsWins;
  if (loser) ++loser->vsBattles, ++loser->vsLosses;
  // When the win limit or event mode ends the run, the loser gets no continue offer and the mode
  // stays versus.
  if (WinResult.runEnds) return;
  PlayerCredits[l].playing = 0;
  SetPlayerEntry(l, 1, 1);
  HoldContinueCountdown(l, kLoserContinueFrames);
  // If the winner is the side already in arcade with a hidden challenger pending, its run moves on
  // a stage; otherwise the winner takes over as the human side.
  if (w == HumanSide && IsHiddenChallengerPending()) {
    ++HumanRun().stageIndex;
  } else {
    HumanSide = static_cast<uint8_t>(w);
  }
  // From here the sub-states take their arcade branches. challengerBattleDone tells RunWaiting not
  // to advance the stage for this battle.
  GameMode = GameMode::Arcade;
  HumanLost = 0;
  TwoPlayerEntry = 0;
  SideArcadeProgress[l].winStreak = 0;
  WinResult.challengerBattleDone = 1;
}

void BookArcade() {
  ArcadeProgress& run = HumanRun();
  if (SpecialArcade) WinResult.runEnds = 1;
  // Losing to the hidden challenger is not treated as a lost run, so the booking goes on as after
  // a win.
  if (HumanLost && !IsHiddenChallengerPending()) {
    SetCreditModes(2);
    return;
  }
  run.specialFinishTotal += SpecialFinishes;
  // stageIndex counts from 0 and still names the battle just fought: with eight battles, index 7
  // is the last.
  const bool lastBattle = run.stageIndex + 1 >= run.battleCount;
  SetCreditModes(lastBattle && !AttractBattle ? 1 : 0);
  // StageLimit works as a switch here: when it is not 0, the run ends from the fifth battle, index
  // 4.
  if (LoadedSettings && LoadedSettings->StageLimit != 0 && run.stageIndex >= 4) WinResult.runEnds = 1;
}

void Enter() {
  const uint32_t mode = GameMode;
  WinResult = WinResultState{};
  // Kept because BookVersus may change GameMode to arcade later in this function.
  WinResult.gameMode = mode;
  WinResult.winnerCharacter = WinnerChara;
  ApplySoundVolumes();
  Trace("win-state %d", 0);
  QuoteTypingCount = 0;
  WinShow = WinPresentation{};

  ArcadeProgress& run = HumanRun();
  if (GameMode == GameMode::OneRoundArcade) {
    WinResult.resultMode = kResultOneRound;
  } else if (!ArcadeRunFinished(run)) {
    WinResult.resultMode = kResultQuote;
    PrepareQuote();
  } else {
    WinResult.resultMode = kResultRunOver;
    PrepareGameEnd();
  }

  // The picture number comes from the chosen record, so the quote has to be prepared first.
  // pictureSide 2 marks an arcade loss, which the drawing shows with the same plate as side 0.
  if (WinResult.resultMode != kResultRunOver && HasWinner()) {
    WinResult.pictureNumber = WinQuoteTable[WinResult.quoteIndex].picture;
    WinResult.pictureSide = GameMode == GameMode::Arcade && HumanLost ? 2 : Winner;
    LoadWinResultGraphics();
  }

  ClearEffectPools();
  WinResult.graphicsActive = 1;

  if (HasWinner()) {
    // The mode is tested once for both branches: BookVersus can switch it to arcade, and
    // BookArcade must not then book the same battle again.
    if (GameMode == GameMode::VsPlayer || GameMode == GameMode::VsCpu) {
      BookVersus();
    } else if (GameMode == GameMode::Arcade) {
      BookArcade();
    }
    // Placed after the booking, since both booking functions can set runEnds and this replaces the
    // credit mode BookArcade chose.
    if (WinResult.runEnds && !AttractBattle) SetCreditModes(1);
  }
  // Besides stopping a second Enter, this matters at the end of the frame, where a set flag means
  // the scene is being changed and Leave runs.
  SceneEnterFlag = 0;
}

bool StartPressed(bool anyPlayer) {
  if (!anyPlayer) return IsStartPressed() != 0;
  for (const InputRecord& r : InputRecords)
    if (r.start & kInputPressed) return true;
  return false;
}

// The waiting state: on input or 300 frames after the quote, the way on by mode;
// else a second player's start may bring a challenger.
void RunWaiting(bool input, bool pressed) {
  ArcadeProgress& run = HumanRun();
  // The wait ends by itself when framesAfterQuote passes its limit; that counter stands still
  // while the voice plays or the quote is being typed.
  if ((input && pressed) || WinResult.framesAfterQuote > kFramesAfterQuote) {
    StopBgm();
    StopVoice();
    if (PracticeFlags & kPracticePlayback) {
      StartFade(kWinFadeBlack);
    } else if (GameMode == GameMode::Arcade) {
      if (WinResult.runEnds) {
        SetSubState(kWinGameEnd);
      } else if (HumanLost && !IsHiddenChallengerPending()) {
        ResetContinueScreen();
        // The lost game stands until a continue is paid; a playing player could not
        // pay. The screen books the game itself, so the count-down's end does not.
        PlayerCredits[Human()].playing = 0;
        SetPlayerEntry(Human(), 2, 0);
        HoldContinueCountdown(Human(), kContinueOfferFrames);
        SetSubState(kWinContinue);
      } else {
        // The stage advances before BattlesRemain is asked. With eight battles, index 7 becomes 8,
        // none remain, and the fade is white for the ending.
        if (!WinResult.challengerBattleDone) ++run.stageIndex;
        StartFade(BattlesRemain() ? kWinFadeBlack : kWinFadeWhite);
        // Going from 1 to 255 ends the pending state and, not being 0, keeps CheckArcadeChallenger
        // from bringing the hidden challenger again.
        if (run.challengerShown == 1) run.challengerShown = 255;
      }
    } else if (GameMode == GameMode::OneRoundArcade) {
      SetSubState(kWinGameEnd);
    } else {
      SetSubState(kWinMenu);
    }
    return;
  }
  // stageIndex has not been advanced yet in this state, hence the + 1. After a challenger battle
  // the check is skipped.
  const bool remain = run.stageIndex + 1 < run.battleCount || WinResult.challengerBattleDone;
  const bool mode = GameMode == GameMode::VsPlayer ||
                    (GameMode == GameMode::Arcade && (!HumanLost || IsHiddenChallengerPending()));
  // NewChallengerCheck stands last so that it is not called when a challenge is ruled out.
  if (mode && remain && NewChallengerCheck && NewChallengerCheck()) {
    StopVoice();
    StartChallengerScreen();
    SetSubState(kWinChallenger);
    TwoPlayerEntry = 1;
    // This freezes the presentation and the typing and shuts off menu input while the challenger
    // screen runs.
    WinResult.graphicsActive = 0;
  }
}

void DrawMenu() {
  // Tag and team battles drop the last item, the replay save.
  const int items = TagOrTeam() ? kWinMenuItems - 1 : kWinMenuItems;
  for (int i = 0; i < items; ++i) {
    DrawSysFontText(-1, 150, 0, 208 + 22 * i, kMenuItems[i], i == WinResult.menuCursor ? 255 : 100, 255, 250, 24, 0,
                    0);
  }
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;
  if (Pics.menuWindow) SubmitSprite(nullptr, Pics.menuWindow, 96, 200, 544, 112, 0, 0, 544, 112, 0xFFFFFFFFu, 0, 506);
  CurrentTextureFilter = filter;
  SubmitColourRect(nullptr, 0, 0, 640, 480, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, 486);
}

void RunMenu(uint8_t direction, uint32_t pressed) {
  const int items = TagOrTeam() ? kWinMenuItems - 1 : kWinMenuItems;
  // The flag is set before loading, so a missing picture is not looked for again each frame.
  if (!MenuWindowTried) {
    MenuWindowTried = true;
    Pics.menuWindow = LoadTextureWithMask(".\\grp\\pause_win00.bmp", 1);
  }
  const int d = direction & kDirectionDigit;
  if (d == 2 || d == 8) {
    // The cursor wraps both ways: with four items, moving up from 0 gives (0 + 3) % 4 = 3.
    WinResult.menuCursor = (WinResult.menuCursor + (d == 2 ? 1 : items - 1)) % items;
    RequestSound(152);
  }
  DrawMenu();
  if (!(pressed & 1)) return;
  // The first three items leave through the fade, and ChooseNextScene reads the cursor afterwards.
  // During playback the fourth leaves as well.
  if (WinResult.menuCursor < 3 || (PracticeFlags & kPracticePlayback)) {
    StartFade(kWinFadeBlack);
  } else {
    WinResult.replayRequest = 1;
    SetSubState(kWinReplaySave);
  }
}

// No replay is stored in this build: the save reports "back to the menu" at once.
int RunReplaySave() {
  host::Trace("win-replay-save none");
  return -2;
}

void RunContinue(bool startPressed, bool buttonPressed) {
  const int side = Human();
  ContinueInput = (startPressed ? kContinueStartInput : 0) | (buttonPressed ? kContinueButtonInput : 0);
  ContinueRestart = CreditAdded[side];
  TickContinueScreen();
  DrawContinueScreen();
  if (ContinueAccepted) {
    PlayerCredits[side].playing = 1;
    StopBgm();
    SideRecords[side].continues = std::min(SideRecords[side].continues + 1, 99);
    WinResult.continueAccepted = 1;
    // In arcade mode a cursor of 1 sends ChooseNextScene to the character select.
    WinResult.menuCursor = 1;
    StartFade(kWinFadeBlack);
    WinResult.stopPlayerTime[side] = 1;
    WinResult.gamesToCount = 1;
    // The finished game is booked this very frame; continueAccepted makes Book start the timers
    // again for the next one.
    WinResult.bookNow = 1;
  } else if (ContinueState >= 2) {
    // Without a continue the counters are only prepared here. RunRankingWait asks for the booking
    // when the ranking is due.
    SetCreditModes(2);
    WinResult.stopPlayerTime[side] = 1;
    WinResult.gamesToCount = 1;
    SetSubState(kWinRankingWait);
  }
}

void RunRankingWait() {
  TickContinueScreen();
  DrawContinueScreen();
  // The ranking waits for three things: the continue screen in state 3, more than 5 seconds on the
  // game-over clock, and no name entry in progress.
  if (ContinueState == 3 && GameOverClock > 5.0f && AreAllNameEntriesIdle()) {
    WinResult.bookNow = 1;
    PlayerCredits[0].playing = PlayerCredits[1].playing = 0;
    AttractSoundMode = 1;
    RankingFromTitle = 0;
    CreditLineCentred = 1;
    ChangeScene(SceneId::Ranking);
  }
}

void RunGameEnd() {
  for (int p = 0; p < 2; ++p) {
    PlayerCredits[p].playing = 0;
    SetPlayerEntry(p, 1, 0);
    HoldContinueCountdown(p, 1);
  }
  SetCreditModes(2);
  // A run that ended without the continue count-down still has to begin the game-over screen,
  // because RunRankingWait waits for its clock.
  if (ContinueState < 2) StartGameOverScreen();
  SetSubState(kWinRankingWait);
}

void RunFade() {
  // A linear ramp over 30 frames: frame 15 gives 15 * 255 / 30 = 127. The alpha then stays at 255,
  // covering the screen while the scene is left.
  WinResult.fadeAlpha = std::min(WinResult.frameCounter * 255 / 30, 255);
  if (WinResult.frameCounter >= 30) {
    WinResult.fadeAlpha = 255;
    SetSubState(kWinLeave);
  }
}

void ChooseNextScene() {
  StopBgm();
  switch (GameMode) {
    case GameMode::Arcade:
      if (BattlesRemain()) {
        if (WinResult.menuCursor == 1) {
          ChangeScene(SceneId::CharaSelect);
        } else if (HumanRun().stageIndex == 0 && !HumanRun().openingShown) {
          StartStoryOpening();
        } else {
          ChangeScene(SceneId::NextStage);
        }
      } else {
        QuoteTypingCount = 0;
        // StartStoryEnding may change the scene. If the scene is still this one and no entry is
        // requested, there was nothing to show.
        StartStoryEnding();
        // Without an ending text the run ends as a finished game.
        if (CurrentScene == SceneId::WinResult && !SceneEnterFlag) {
          WinResult.gamesToCount = 1;
          WinResult.stopPlayerTime[Human()] = 1;
          SetSubState(kWinGameEnd);
        }
      }
      break;
    case GameMode::VsPlayer:
    case GameMode::VsCpu:
    case GameMode::TagBattle:
    case GameMode::TeamBattle:
      // A joining second player has a route of its own through the challenger screen, so no scene
      // is chosen here.
      if (TwoPlayerEntry == 1) break;
      if (PracticeFlags & kPracticePlayback) {
        ChangeScene(SceneId::Title, 100);
      } else if (WinResult.menuCursor == 1) {
        // A rematch resets the match but not the loaded fighters, which Leave keeps when the next
        // scene is Battle.
        ResetMatchState();
        ChangeScene(SceneId::Battle);
      } else if (WinResult.menuCursor == 2) {
        ChangeScene(SceneId::Title);
      } else {
        ChangeScene(SceneId::CharaSelect);
      }
      break;
    default:
      // No other mode leads here through the waiting state; the title keeps it from
      // standing still.
      ChangeScene(SceneId::Title);
      break;
  }
}

void Book() {
  Bookkeeping* b = LoadedBookkeeping;
  // Without a bookkeeping record the request is dropped, but the counters are left as they are.
  if (!WinResult.bookNow || !b) {
    WinResult.bookNow = 0;
    return;
  }
  WinResult.bookNow = 0;
  if (WinResult.stopPlayerTime[0] || WinResult.stopPlayerTime[1]) {
    // The elapsed time has to be read before the timer is stopped below; a negative reading adds
    // nothing.
    if (GamePlayTimer.running) b->GAME_TIME += std::max(GetPlayTimerSeconds(&GamePlayTimer), 0);
    StopPlayTimer(&GamePlayTimer);
    StopPlayTimer(&PlayerPlayTimers[0]);
    StopPlayTimer(&PlayerPlayTimers[1]);
    if (WinResult.continueAccepted) {
      StartPlayTimer(&GamePlayTimer);
      StartPlayTimer(&PlayerPlayTimers[Human()]);
    }
  }
  b->GAME_COUNT += WinResult.gamesToCount;
  if (WinResult.vsTimeFlag) {
    if (VsGamePlayTimer.running) b->VS_GAME_TIME += std::max(GetPlayTimerSeconds(&VsGamePlayTimer), 0);
    StopPlayTimer(&VsGamePlayTimer);
  }
  b->VS_GAME_COUNT += WinResult.vsGamesToCount;
  // Without this a later request in the same visit would count the same games twice.
  ClearBookingCounters();
  // The continue and the way to the ranking save the record as well: one write
  // serves both.
  WriteBookkeeping();
}

void Leave() {
  StopBgm();
  StopVoice();
  FreeWinResultGraphics();
  FreePicture(&Pics.menuWindow);
  MenuWindowTried = false;
  FreeQuoteText();
  // Fighters, sounds and stage stay loaded for a rematch and for a new entry into this scene;
  // other scenes get them released.
  if (CurrentScene != SceneId::Battle && CurrentScene != SceneId::WinResult) {
    ReleaseFighters();
    for (int s = 0; s < 4; ++s) ReleasePlayerSounds(s);
    FreeAllPlayerHudTextures();
    FreeStage();
    FlushCellTextureCache();
  }
  if (WinResult.challengerBattleDone) ClearBookingCounters();
  Trace("win-leave %d", static_cast<int>(CurrentScene));
}

}  // namespace

// challengerShown is 0 before the hidden challenger comes, 1 while its battle is pending and 255
// once that is over.
int IsHiddenChallengerPending() { return HumanRun().challengerShown == 1 ? 1 : 0; }

int CheckArcadeChallenger() {
  if (GameMode != GameMode::Arcade) return 0;
  ArcadeProgress& run = HumanRun();
  // The sum must exceed this: five special finishes when one round wins, otherwise eight. A stored
  // total of 6 and 2 in this battle give 8 > 7. BookArcade must not have added this battle's
  // finishes yet.
  const int need = RoundsToWin == 1 ? 4 : 7;
  if (run.challengerShown != 0 || run.stageIndex != 6 || run.specialFinishTotal + SpecialFinishes <= need) return 0;
  run.challengerShown = 1;
  return 1;
}

void LoadWinResultGraphics() {
  // Freeing first lets the function run again without losing the earlier textures, list and
  // target.
  FreeWinResultGraphics();
  Pics.cast = Picture("win_cast00");
  Pics.font[0] = Picture("win_font00");
  Pics.font[1] = Picture("win_font01");
  Pics.light = Picture("win_light00");
  Pics.line = Picture("win_line00");
  Pics.player = Picture("win_player00");
  Pics.spell = Picture("win_spell00");
  Pics.wave[0] = Picture("win_wave00");
  Pics.wave[1] = Picture("win_wave01");
  Pics.white = Picture("win_white00");
  Pics.win[0] = Picture("win_win01");
  Pics.win[1] = Picture("win_win02");
  // Numbers are shown in two digits; larger ones would not name a picture of the set.
  const int chara = std::clamp(WinResult.winnerCharacter, 0, 99);
  const int number = std::clamp(WinResult.pictureNumber, 0, 99);
  char name[64];
  // Two digits for the character and two for the picture: character 7 with picture 2 gives
  // win_chara_0702.
  std::snprintf(name, sizeof name, "win_chara\\win_chara_%02d%02d", chara, number);
  Pics.chara = Picture(name);
  std::snprintf(name, sizeof name, "win_chara_red\\win_charaR_%02d%02d", chara, number);
  Pics.charaRed = Picture(name);
  std::snprintf(name, sizeof name, "win_name\\win_name%02d", chara);
  Pics.name = Picture(name);
  for (FloatingPiece& p : Pieces) {
    p.x = static_cast<float>(NextRandom() % 640 - 128);
    p.y = static_cast<float>(NextRandom() % 460 + 10);
    // Random values from 0 to 2147483647 give speeds from 0.2 to about 1.2 pixels a frame.
    p.speed = static_cast<float>(NextRandom()) / 2147483648.0f + 0.2f;
    p.kind = NextRandom() % 4;
  }
  if (DrawListLock) DrawListLock->Enter();
  CreateDrawList(&WinList, 10, 100);
  if (DrawListLock) DrawListLock->Leave();
  EnterDeviceLock();
  WinTarget = CreateRenderTarget(640, 480, gfx::Format::A8R8G8B8);
  LeaveDeviceLock();
  StopBgm();
  LoadBgm(kWinMusic);
  PlayBgm();
}

void FreeWinResultGraphics() {
  // menuWindow is left out because the menu may still be showing it; Leave frees that one.
  TextureHandle* all[] = {&Pics.cast,   &Pics.font[0], &Pics.font[1], &Pics.light, &Pics.line,
                          &Pics.player, &Pics.spell,   &Pics.wave[0], &Pics.wave[1], &Pics.white,
                          &Pics.win[0], &Pics.win[1],  &Pics.chara,   &Pics.charaRed, &Pics.name};
  for (TextureHandle* t : all) FreePicture(t);
  if (DrawListLock) DrawListLock->Enter();
  FreeDrawList(&WinList);
  if (DrawListLock) DrawListLock->Leave();
  FreePicture(&WinTarget);
}

void UpdateWinResultGraphics() {
  WinPresentation& s = WinShow;
  s.t = static_cast<float>(s.frames) / 60.0f;
  for (int i = 0; i < 6; ++i) s.element[i] = std::max(s.t - kElementStarts[i], 0.0f);
  // The clock is the frame count over 60 and the test is strict, so the flag is set at frame 151.
  // Typing and voice wait for it.
  if (s.t > 2.5f) s.ready = 1;
  ++s.frames;
  for (FloatingPiece& p : Pieces) {
    p.x += p.speed;
    // 768 is the screen's 640 plus the 128 pixels left of it, so a piece at 641 reappears at -127.
    if (p.x > 640.0f) p.x -= 768.0f;
  }
}

void DrawWinResult() {
  const WinPresentation& s = WinShow;
  if (!WinList.table) return;
  auto sprite = [](TextureHandle t, int x, int y, int w, int h, int sx, int sy, int sw, int sh, uint32_t argb, int layer) {
    if (t) SubmitSprite(&WinList, t, x, y, w, h, sx, sy, sw, sh, argb, 0, layer);
  };
  auto rect = [](int x, int y, int w, int h, uint32_t left, uint32_t right, int layer) {
    SubmitColourRect(&WinList, x, y, w, h, left, right, left, right, layer);
  };
  // Clamping comes before the conversion, so times outside an element's run cannot spill into the
  // colour bits. A value of 0.5 gives 127 in the top byte.
  auto alphaOf = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f) << 24; };
  const uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = 2;

  // The wave backdrop, its second layer drifting, and the side bars; both waves are
  // shown whole, whatever their size.
  auto used = [](TextureHandle t, int* w, int* h) {
    const TextureWrapper* tw = HandleWrapper(t);
    *w = tw && tw->usedWidth > 0 ? tw->usedWidth : 256;
    *h = tw && tw->usedHeight > 0 ? tw->usedHeight : 256;
  };
  const float in0 = std::min(s.element[0] / 0.4f, 1.0f);
  int ww = 0, wh = 0;
  used(Pics.wave[0], &ww, &wh);
  sprite(Pics.wave[0], 0, 0, 640, 480, 0, 0, ww, wh, alphaOf(in0) | 0xFFFFFF, 0);
  used(Pics.wave[1], &ww, &wh);
  // The fallback of 256 in the helper above keeps ww from being 0 in this remainder. The second
  // wave shifts 24 pixels a second.
  const int drift = static_cast<int>(s.t * 24.0f) % ww;
  sprite(Pics.wave[1], 0, 0, 640, 480, drift, 0, ww, wh, alphaOf(in0 * 0.5f) | 0xFFFFFF, 1);
  const uint32_t bar = alphaOf(in0 * 0.75f);
  rect(0, 0, 48, 480, bar, 0, 2);
  rect(592, 0, 48, 480, 0, bar, 2);

  // Floating strips of the cast and spell pictures.
  if (s.element[4] > 0.0f) {
    for (const FloatingPiece& p : Pieces) {
      TextureHandle t = p.kind & 1 ? Pics.spell : Pics.cast;
      const int h = 16 + 8 * (p.kind >> 1);
      sprite(t, static_cast<int>(p.x), static_cast<int>(p.y), 512, h, 0, 0, 512, 64, 0x80FFFFFFu, 3);
    }
  }

  // The winner slides in from the right, its red copy flashing behind.
  if (s.element[1] > 0.0f) {
    const float k = Ease(1, std::min(s.element[1] / 0.6f, 1.0f));
    // As k goes from 0 to 1 the portrait moves from x 640, just off the right edge, to 192. The
    // red copy and the light fade with 1 - k, so they are gone when it rests.
    const int x = static_cast<int>(640.0f - k * 448.0f);
    sprite(Pics.chara, x, -16, 512, 512, 0, 0, 512, 512, 0xFFFFFFFFu, 5);
    sprite(Pics.charaRed, x + 12, -16, 512, 512, 0, 0, 512, 512, alphaOf(1.0f - k) | 0xFFFFFF, 4);
    sprite(Pics.light, x + 128, 64, 256, 256, 0, 0, 256, 256, alphaOf((1.0f - k) * 0.8f) | 0xFFFFFF, 6);
  }

  // The player plate and the white line under it; the winner's name.
  if (s.element[2] > 0.0f) {
    const float k = std::min(s.element[2] / 0.3f, 1.0f);
    const int cell = WinResult.pictureSide == 1 ? 1 : 0;
    sprite(Pics.player, 16, 28, 128, 32, cell * 128, 0, 128, 32, alphaOf(k) | 0xFFFFFF, 7);
    rect(0, 28, static_cast<int>(640.0f * k), 2, 0xFFFFFFFFu, 0xFFFFFFFFu, 7);
    // The name starts at -256, its own width off the left edge, and comes to rest at 24.
    const int nx = static_cast<int>(-256.0f + Ease(1, k) * 280.0f);
    sprite(Pics.name, nx, 298, 256, 32, 0, 0, 256, 32, 0xFFFFFFFFu, 7);
  }

  // The captions: "WINNER!!" from the two sheets, "YOU WIN" from the letter sheets.
  if (s.element[3] > 0.0f) {
    const float k = std::min(s.element[3] / 0.25f, 1.0f);
    const int drop = static_cast<int>((1.0f - Ease(1, k)) * -80.0f);
    for (int i = 0; i < 8; ++i) {
      sprite(Pics.win[0], 40 + 44 * i, 196 + drop, 44, 60, 64 * i, 0, 64, 80, alphaOf(k) | 0xFFFFFF, 9);
      sprite(Pics.win[1], 42 + 44 * i, 198 + drop, 44, 60, 64 * i, 0, 64, 80, alphaOf(k * 0.5f) | 0xFFFFFF, 8);
    }
    static const int kYouWin[6] = {0, 1, 2, 3, 4, 5};  // Y O U W I N in the sheet
    for (int i = 0; i < 6; ++i) {
      const int c = kYouWin[i];
      // The extra 24 pixels separate the two words: the first three letters stand at 40, 94 and
      // 148, the fourth at 226.
      const int x = 40 + 54 * i + (i >= 3 ? 24 : 0);
      sprite(Pics.font[0], x, 80, 54, 36, (c % 8) * 72, (c / 8) * 48, 72, 48, alphaOf(k) | 0xFFFFFF, 9);
      sprite(Pics.font[1], x + 2, 82, 54, 36, (c % 8) * 72, (c / 8) * 48, 72, 48, alphaOf(k * 0.6f) | 0xFFFFFF,
             8);
    }
  }

  // The quote window.
  if (s.element[5] > 0.0f) {
    const float k = std::min(s.element[5] / 0.3f, 1.0f);
    const int h = static_cast<int>(144.0f * k);
    const uint32_t band = alphaOf(k * 0.8f);
    // The band opens from its middle at y 396: at k = 0.5 it is 72 high and covers 360 to 432.
    rect(0, 324 + (144 - h) / 2, 640, h, band, band, 8);
    sprite(Pics.line, 64, 328, 512, 8, 0, 0, 512, 8, alphaOf(k) | 0xFFFFFF, 9);
    sprite(Pics.line, 64, 456, 512, 8, 0, 0, 512, 8, alphaOf(k) | 0xFFFFFF, 9);
  }
  CurrentTextureFilter = filter;

  if (DrawListLock) DrawListLock->Enter();
  if (WinTarget && SetRenderTargetTexture(WinTarget)) {
    // Clearing to zero alpha leaves the unpainted parts transparent, so the stage shows through
    // when the target is drawn as one quad.
    D3DDevice->clear(gfx::kClearTarget, 0, 1.0f, 0);
    RenderDrawList(&WinList);
    SetRenderTargetTexture(nullptr);
  }
  // The list is emptied even when the target could not be set, or the sprites would pile up from
  // frame to frame.
  ClearDrawList(&WinList);
  if (DrawListLock) DrawListLock->Leave();
  if (WinTarget)
    SubmitSprite(nullptr, WinTarget, 0, 0, 640, 480, 0, 0, 640, 480, 0xFFFFFFFFu, 0, kPresentationLayer);
}

int RunWinResultScene() {
  if (SceneEnterFlag) Enter();
  ++WinResult.frameCounter;

  if (WinResult.resultMode != kResultRunOver) {
    if (WinResult.graphicsActive) UpdateWinResultGraphics();
    DrawWinResult();
    if (WinShow.ready) {
      if (WinResult.resultMode == kResultQuote) {
        if (WinResult.graphicsActive) ++QuoteTypingCount;
        if (WinResult.voiceState == 0) {
          // The music drops by 6 dB under the voice, with -10000 as the floor. This branch runs
          // once, because voiceState is set at its end.
          ApplyBgmVolume(std::max(BgmVolume - kHalfVolume, -10000));
          char path[64];
          std::snprintf(path, sizeof path, ".\\se\\windemo_se\\%.31s", WinQuoteTable[WinResult.quoteIndex].voice);
          PlayVoice(path);
          WinResult.voiceState = 1;
        }
        if (!SpecialArcade) WinResult.quoteDone = DrawWinQuoteText(CleanedQuote);
      }
      // Without a quote to type the screen waits as after a typed one.
      if (WinResult.resultMode == kResultOneRound || SpecialArcade) WinResult.quoteDone = 1;
    }
    DrawStage(nullptr, 1.0f - DrawStageBlur());
    // The picture held in SceneRenderTargets[3] lies over the stage and fades out in the first
    // half second: at t = 0.25 it is at half strength.
    const float fade = 1.0f - std::min(2.0f * WinShow.t, 1.0f);
    if (fade > 0.0f && SceneRenderTargets[3])
      SubmitSprite(nullptr, SceneRenderTargets[3], 0, 0, 640, 480, 0, 0, 640, 480,
                   static_cast<uint32_t>(fade * 255.0f) << 24 | 0xFFFFFF, 0, 210);
  }

  uint8_t direction = 0;
  uint32_t pressed = 0;
  bool start = false;
  const bool anyPlayer = (PracticeFlags & kPracticePlayback) || IsEventMode();
  // After a plain win, input counts at once, even while the quote is being typed. After a loss or
  // a challenger battle it waits for quoteDone, so the quote cannot be skipped.
  bool input = WinResult.graphicsActive &&
               (!(WinResult.challengerBattleDone || HumanLost) || WinResult.quoteDone);
  if (input) {
    if (anyPlayer) ReadAnyMenuInput(nullptr, &direction, &pressed);
    else ReadAllowedMenuInput(&direction, &pressed, nullptr);
    start = StartPressed(anyPlayer);
  }
  if (!VoicePlaying() && WinResult.quoteDone) ++WinResult.framesAfterQuote;

  switch (WinResult.subState) {
    case kWinWaiting: RunWaiting(input, start || (pressed & 0x3F) != 0); break;
    case kWinMenu: RunMenu(direction, pressed); break;
    case kWinContinue: {
      // The continue screen reads the human side's record directly and does not depend on the
      // input condition above.
      const InputRecord& r = InputRecords[Human()];
      bool button = false;
      for (int b = 0; b < 6; ++b) button = button || (r.buttons[b] & kInputPressed);
      RunContinue((r.start & kInputPressed) != 0, button);
      break;
    }
    case kWinRankingWait: RunRankingWait(); break;
    case kWinGameEnd: RunGameEnd(); break;
    case kWinReplaySave:
      DrawScreenDim();
      if (RunReplaySave() == -2) SetSubState(kWinMenu);
      else StartFade(kWinFadeBlack);
      break;
    case kWinFadeWhite:
    case kWinFadeBlack: RunFade(); break;
    case kWinChallenger:
      UpdateChallengerScreen();
      DrawChallengerScreen();
      if (IsChallengerScreenDone() && WinVersusSelectEntry) WinVersusSelectEntry();
      break;
    case kWinLeave: ChooseNextScene(); break;
    default: break;
  }
  // Booking comes after the handlers, so a request made in this frame is served now, and before
  // Leave, which may clear the counters.
  Book();
  if (WinResult.fadeAlpha != 0) {
    const uint32_t c = static_cast<uint32_t>(WinResult.fadeAlpha) << 24 | WinResult.fadeColour;
    SubmitColourRect(nullptr, 0, 0, 640, 480, c, c, c, c, kFadeLayer);
  }
  // A changed scene or a requested new entry means this visit is over, so its graphics are freed
  // in the same frame.
  if (CurrentScene != SceneId::WinResult || SceneEnterFlag) Leave();
  return 1;
}
