/*
 * Runs the title screen one frame per call of RunTitleScene, with a mode number that leads from
 * set-up through the mode menu to a fade and the chosen result. A nonzero SceneEnterFlag first
 * clears what the last game left. The menu is a table and a cursor: RunModeMenu reads START and B,
 * RunModeMenuRow acts on the row's type, and either another table is shown or a result starts the
 * fade. The movie, its logos, the idle count and the hidden sequence are handled after the mode's
 * step in the same call.
 */
#include "scenes/TitleScene.h"

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/Dshowtool.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/AppFrame.h"
#include "app/FileAccess.h"
#include "app/PlayerInput.h"
#include "app/TextureFiles.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"
#include "battle/GameMode.h"
#include "battle/Stage.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/BattleResets.h"
#include "scenes/BootScene.h"
#include "scenes/ChallengerScreen.h"
#include "scenes/NameEntry.h"
#include "scenes/BattleServices.h"
#include "scenes/SceneManager.h"
#include "scenes/TitleSecretSequence.h"

int32_t TitleMode = 0;
int32_t TitleIdleFrames = 0;
int32_t TitleFadeFrames = 0;
int32_t TitleChosenResult = -1;

// The type, not the row's position, selects the action in RunModeMenuRow. Positions add up from
// the first row: RANKING, the fourth, lies at y 250 + 3 * 16 = 298.
const MenuRow MainMenuTable[] = {
    {320, 250, 0, "ARCADE MODE"}, {0, 16, 13, "PRACTICE MODE"}, {0, 16, 1, "VERSUS MODE"}, {0, 16, 14, "RANKING"},
    {0, 16, 15, "PROCTEST"},      {0, 16, 16, "OPTION"},         {0, 16, 17, "EXIT GAME"},  {0, 0, 0, nullptr},
};
const MenuRow MainMenuTableNoArcade[] = {
    {320, 250, 13, "PRACTICE MODE"}, {0, 16, 1, "VERSUS MODE"}, {0, 16, 15, "PROCTEST"},
    {0, 16, 16, "OPTION"},           {0, 16, 17, "EXIT GAME"},  {0, 0, 0, nullptr},
};
const MenuRow VersusMenuTable[] = {
    {320, 250, 6, "VS PLAYER"}, {0, 16, 7, "VS CPU"}, {0, 16, 2, "TAG BATTLE"},
    {0, 16, 3, "TEAM BATTLE"},  {0, 16, 9, "RETURN"}, {0, 0, 0, nullptr},
};
const MenuRow SuddenDeathMenuTable[] = {
    {320, 250, 10, "SUDDEN DEATH ON"}, {0, 16, 11, "SUDDEN DEATH OFF"}, {0, 16, 12, "RETURN"}, {0, 0, 0, nullptr},
};
const MenuRow* ModeMenuTable = MainMenuTable;
int32_t ModeMenuCursor = 0;

int32_t BattleKind = 0;
int32_t SuddenDeath = 0;

int32_t TitleSecretState = 0;
int32_t TitleSecretIndex = 0;
int32_t TitleSecretLatch = 0;

SceneMovie TitleMovie;
TextureHandle TitleLogos[2] = {};

namespace {
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kModeFirstFrame = 254;
constexpr int kModeMenu = 0;
constexpr int kModeFade = 65535;
constexpr int kModePractice = 100;
constexpr int kModeSkipInput = 255;
constexpr int kModePicture = 10000;
constexpr int kFadeFrames = 30;
constexpr int kIdleLimit = 480;
constexpr int kIdleLimitWithCredit = 2400;
constexpr int kSecretIdleCredit = 120;
constexpr int kNoResult = -1;
constexpr uint8_t kButtonB = 1u << 1;
constexpr double kIntroEnd = 13.5;
constexpr double kFirstLogoTime = 6.05;
constexpr double kSecondLogoTime = 9.08;
constexpr uint32_t kDim = 0xB4000000u;
constexpr int kPicturePhaseFrames = 30;
constexpr int kPictureHoldFrames = 300;

int32_t PracticeRecordingMade = 0;  // mode 100 makes the dummy recording once
int32_t PicturePhase = 0;   // mode 10000: 0 fade in, 1 hold, 2 fade out
int32_t PictureFrames = 0;
TextureHandle TitlePicture = nullptr;  // mode 10000's picture; nothing loads one

void PlayAttractSoundOff() {
  AttractSoundMode = 0;
  ApplySoundVolumes();
}

void Rect(uint32_t colour, int layer) {
  SubmitColourRect(nullptr, 0, 0, kScreenW, kScreenH, colour, colour, colour, colour, layer);
}

// Table and cursor change together, so the cursor stays a valid row of the table shown. Callers
// pass 0 or an index that FindMenuRow found in the same table.
void ShowTable(const MenuRow* table, int cursor) {
  ModeMenuTable = table;
  ModeMenuCursor = cursor;
}

// Works because BattleKind holds the same numbers as the types of the TAG and TEAM rows: 3 gives
// row 3 of the versus table. With BattleKind still 0 no row matches and the first is used.
int BattleKindRow() { return FindMenuRow(VersusMenuTable, BattleKind); }

int SettingsBgmCentibels() { return SettingsVolumeToCentibels(LoadedSettings ? LoadedSettings->BgmVolume : 0); }

void EnterTitle() {
  FreeBgm();
  // State -1 is final: once the characters are unlocked, here or in the loaded settings, the
  // sequence is no longer read. Otherwise a new visit to the title starts again at step 0.
  if (TitleSecretState != -1) {
    TitleSecretIndex = 0;
    if (LoadedSettings && LoadedSettings->HiddenChara != 0) TitleSecretState = -1;
  }
  OpenSceneMovie(&TitleMovie, ".\\grp\\title_OS\\title_m00.mpeg", 1);
  for (TextureHandle& logo : TitleLogos) FreeTexture(logo);
  TitleLogos[0] = LoadTextureFile(0, 0, ".\\grp\\title_OS\\title_mainlogo00");
  TitleLogos[1] = LoadTextureFile(0, 0, ".\\grp\\title_OS\\title_mainlogo01");
  uint8_t* list = LoadWholeFile(".\\charaselect.txt");
  LoadCharaList(reinterpret_cast<const char*>(list));
  HeapFreeCounted(list);
  ClearGameProgress();
  ResetBattleGlobals();
  if (SceneEnterFlag == 1) {
    if (BgmVolume == -10000) StopBgm();
    else HaltBgm();
    SetBgmVolume(SettingsBgmCentibels());
  }
  FreeDummyRecording();
  LoadStageList();
  // Finished name entries go back to idle; slots in other states keep them.
  for (NameEntrySlot& slot : NameEntrySlots) {
    if (slot.state == kNameDone) slot.state = kNameIdle;
  }
  if (LoadedBookkeeping) WriteBookkeeping();
  TitleMode = kModeFirstFrame;
  TitleFadeFrames = 0;
  TitleIdleFrames = 0;
  AttractBattle = 0;
  Paused = 0;
  ReleaseFighters();
  FreeStage();
  for (int p = 0; p < 4; ++p) ReleasePlayerSounds(p);
  FlushCellTextureCache();
  ZeroBattleCamera();
  // The intro's task animation would be fast-forwarded for flag 100; no such task
  // list exists.
  if (SceneEnterFlag != 100) PracticeFlags = 0;
  SetMatchRules();
  TitleChosenResult = -1;
  // Cleared after the tests for 1 and 100 above have used it. RunTitleScene reads the flag again
  // at the end of the frame, where a nonzero value was set during that frame and means the title
  // is being left.
  SceneEnterFlag = 0;
  CreditLineCentred = 1;
  for (int p = 0; p < 2; ++p) {
    PlayerCreditState& c = PlayerCredits[p];
    c.playing = 0;
    c.creditMode = 0;
    c.entryState = 0;
    c.continueFrames = 0;
    c.endOfGame = 0;
    ClearSideRunResults(p);
    ResetArcadeProgress(&SideArcadeProgress[p]);
  }
  StopPlayTimer(&PlayerPlayTimers[0]);
  StopPlayTimer(&PlayerPlayTimers[1]);
  StopPlayTimer(&VsGamePlayTimer);
  StopPlayTimer(&GamePlayTimer);
  ShowTable(MainMenuTable, 0);
  PicturePhase = 0;
  PictureFrames = 0;
  PracticeRecordingMade = 0;
}

void LeaveTitle() {
  CloseSceneMovie(&TitleMovie);
  for (TextureHandle& logo : TitleLogos) {
    FreeTexture(logo);
    logo = nullptr;
  }
  StopBgm();
  FreeBgm();
}

// Mode 10000: a picture faded in, held until a button or 300 frames, faded out, then
// the title again.
int RunTitlePicture() {
  // Alpha follows the frame count within the phase: at frame 10 of 30 it is 85 fading in and 170
  // fading out. The hold phase keeps 255. Each change of phase restarts PictureFrames, or the next
  // fade would begin part way through.
  int alpha = 255;
  if (PicturePhase == 0) alpha = PictureFrames * 255 / kPicturePhaseFrames;
  if (PicturePhase == 2) alpha = 255 - PictureFrames * 255 / kPicturePhaseFrames;
  TextureWrapper* w = HandleWrapper(TitlePicture);
  if (w)
    SubmitSprite(nullptr, TitlePicture, 0, 0, kScreenW, kScreenH, 0, 0, w->usedWidth, w->usedHeight,
                 static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, 0, 512);
  uint32_t pressed = 0;
  ReadAnyMenuInput(nullptr, nullptr, &pressed);
  ++PictureFrames;
  if (PicturePhase == 0 && PictureFrames >= kPicturePhaseFrames) {
    PicturePhase = 1;
    PictureFrames = 0;
  } else if (PicturePhase == 1 && (PictureFrames >= kPictureHoldFrames || pressed)) {
    PicturePhase = 2;
    PictureFrames = 0;
  } else if (PicturePhase == 2 && PictureFrames >= kPicturePhaseFrames) {
    ChangeScene(SceneId::Title);
  }
  return 1;
}

void DrawLogo(TextureHandle logo) {
  if (HandleWrapper(logo)) SubmitSprite(nullptr, logo, 0, 0, 640, 256, 0, 0, 640, 256, kWhite, 0, 10);
}

// Checks the raw records as well as the merged menu input, so a direction or START still held on
// one of them also counts. CheckTitleSecret accepts no further step until this is false.
bool AnyInputHeld() {
  uint32_t held = 0;
  ReadAnyMenuInput(&held, nullptr, nullptr);
  if (held) return true;
  for (const InputRecord& r : InputRecords) {
    if ((r.direction & kDirectionDigit) != 0 || (r.start & kInputHeld)) return true;
  }
  return false;
}
}  // namespace

// Index 0 means both "first row" and "not found", so the result can always be used as a cursor but
// can't tell whether the type exists. Type 1 in MainMenuTable gives 2. The scan stops at the null
// label, which each table must end with.
int FindMenuRow(const MenuRow* table, int type) {
  if (!table) return 0;
  for (int i = 0; table[i].label; ++i) {
    if (table[i].type == type) return i;
  }
  return 0;
}

// The values read are dropped and the mode changes afterwards, so RunModeMenu sees its first input
// on the next frame.
int StartModeMenu() {
  for (const InputRecord& r : InputRecords) {
    uint8_t direction = 0;
    uint32_t pressed = 0, held = 0;
    ReadMenuInput(&r, &direction, &pressed, &held, 0);
  }
  TitleMode = kModeMenu;
  return 1;
}

int DrawScreenDim() {
  Rect(kDim, 1022);
  return 0;
}

// Returns a result that ends the title, or kNoResult when the row merely changed the table, the
// mode or nothing at all. The player who pressed START, j, becomes HumanSide for the rows that
// start a game.
int RunModeMenuRow(int type, int j) {
  switch (type) {
    case 0: {
      // The credit is taken before any state changes, so a refused payment leaves the menu as it
      // was.
      if (!PayCredit(j)) return kNoResult;
      PlayAttractSoundOff();
      PlayerCredits[j].playing = 1;
      for (PlayerCreditState& c : PlayerCredits) c.creditMode = 1;
      TwoPlayerEntry = 0;
      GameMode = GameMode::Arcade;
      HumanSide = static_cast<uint8_t>(j);
      TitleIdleFrames = 0;
      StartPlayTimer(&GamePlayTimer);
      StartPlayTimer(&PlayerPlayTimers[j]);
      // Event mode overrides the arcade start just made: the other side (1 - j) joins without
      // paying a credit here, both timers and the versus timer run, and the game becomes player
      // against player.
      if (IsEventMode()) {
        int other = 1 - j;
        PlayerCredits[other].playing = 1;
        StartPlayTimer(&PlayerPlayTimers[other]);
        StartPlayTimer(&VsGamePlayTimer);
        GameMode = GameMode::VsPlayer;
        TwoPlayerEntry = 255;
      }
      UpdateGameSpeed();
      return kTitleGameStart;
    }
    case 1:
      ShowTable(VersusMenuTable, 0);
      UpdateGameSpeed();
      return kNoResult;
    case 3:
      PlayAttractSoundOff();
      // Kept while the sudden death table is shown. Rows 10 and 11 turn it into the game mode, and
      // BattleKindRow uses it to go back to the right row.
      BattleKind = 3;
      ShowTable(SuddenDeathMenuTable, 0);
      PracticeFlags = 0;
      UpdateGameSpeed();
      return kNoResult;
    case 2:
      BattleKind = 2;
      ShowTable(SuddenDeathMenuTable, 0);
      PracticeFlags = 0;
      UpdateGameSpeed();
      return kNoResult;
    case 4:
    case 5:
      PlayAttractSoundOff();
      GameMode = type == 4 ? GameMode::OneRoundArcade : GameMode::Arcade;
      if (type == 5) SpecialArcade = 1;
      HumanSide = static_cast<uint8_t>(j);
      TitleIdleFrames = 0;
      UpdateGameSpeed();
      return kTitleGameStart;
    case 6:
    case 7:
      PracticeFlags = 2;
      SetMatchRules();
      GameMode = type == 6 ? GameMode::VsPlayer : GameMode::VsCpu;
      HumanSide = static_cast<uint8_t>(j);
      return kTitleGameStart;
    case 8:
      TitleMode = kModePractice;
      PracticeFlags = 1;
      return kNoResult;
    case 9:
      ShowTable(MainMenuTable, FindMenuRow(MainMenuTable, 1));
      return kNoResult;
    case 10:
    case 11:
      PracticeFlags = 0;
      // 2 gives a tag battle and 3 a team battle; for another BattleKind the game mode stays as it
      // is.
      GameMode = BattleKind == 2 ? GameMode::TagBattle : BattleKind == 3 ? GameMode::TeamBattle : GameMode;
      SuddenDeath = type == 10 ? 1 : 0;
      HumanSide = static_cast<uint8_t>(j);
      ShowTable(VersusMenuTable, BattleKindRow());
      TitleMode = kModeMenu;
      return kTitleGameStart;
    case 12:
      ShowTable(VersusMenuTable, BattleKindRow());
      return kNoResult;
    case 13:
      PlayAttractSoundOff();
      GameMode = GameMode::Practice;
      HumanSide = static_cast<uint8_t>(j);
      TrainingSettings.airRecovery = 0;
      TrainingSettings.groundRecovery = 0;
      UpdateGameSpeed();
      return kTitleGameStart;
    case 14:
      PlayAttractSoundOff();
      return kTitleRanking;
    case 15: return kTitleDevMenu;
    case 16:
      PlayAttractSoundOff();
      return kTitleOptions;
    case 17: return kTitleExit;
    default: return kNoResult;
  }
}

// Handles the first two input records. A row's result is returned at once, while table changes
// fall through to the idle check, so the caller sees 1 or the timeout for them.
int RunModeMenu() {
  for (int j = 0; j < 2; ++j) {
    const InputRecord& record = InputRecords[j];
    uint8_t direction = 0;
    uint32_t pressed = 0, held = 0;
    ReadMenuInput(&record, &direction, &pressed, &held, 0);
    if (j == 0) DrawTitleCreditStatus();
    // Applies the volumes on a change instead of on each frame. A row that turned the attract
    // sound off but stayed in the menu, such as TEAM BATTLE, has it turned on again by the next
    // frame.
    if (AttractSoundMode != 1) {
      AttractSoundMode = 1;
      ApplySoundVolumes();
    }
    if (record.start & kInputPressed) {
      // Must come before the row runs, because row type 5 sets SpecialArcade to 1.
      SpecialArcade = 0;
      for (uint8_t& e : SelectInputEnabled) e = 0;
      const MenuRow* table = ModeMenuTable ? ModeMenuTable : MainMenuTable;
      int r = RunModeMenuRow(table[ModeMenuCursor].type, j);
      if (r != kNoResult) return r;
      // The row may have swapped the table, so the second player's input is not applied to the new
      // one in the same frame.
      break;
    }
    if (pressed & kButtonB) {
      const MenuRow* table = ModeMenuTable ? ModeMenuTable : MainMenuTable;
      int type = table[ModeMenuCursor].type;
      // B steps back one level. The types of the versus table lead to the main table with the
      // cursor on VERSUS MODE, and the types of the sudden death table lead to the versus table on
      // the battle kind chosen before. On the main table B does nothing.
      if (type == 2 || type == 3 || (type >= 6 && type <= 9)) {
        ShowTable(MainMenuTable, FindMenuRow(MainMenuTable, 1));
        TitleMode = kModeMenu;
      } else if (type >= 10 && type <= 12) {
        ShowTable(VersusMenuTable, BattleKindRow());
        TitleMode = kModeMenu;
      }
    }
  }
  if (CreditAdded[0] || CreditAdded[1]) TitleIdleFrames = 0;
  // A credit status of 2 on either side extends the wait from 480 to 2400 idle frames. The test is
  // "greater than", so a count of exactly 480 still stays on the title.
  int limit = GetCreditStatus(0) == 2 || GetCreditStatus(1) == 2 ? kIdleLimitWithCredit : kIdleLimit;
  return TitleIdleFrames > limit ? kTitleIdle : 1;
}

// Advances the hidden sequence by at most one step per call. Direction and buttons are packed into
// one number, so direction 6 alone is 6 << 16 = 393216, and a button pressed along with it makes a
// different code that fails.
int CheckTitleSecret() {
  switch (TitleSecretState) {
    case 0: {
      uint8_t direction = 0;
      uint32_t pressed = 0;
      ReadAnyMenuInput(nullptr, &direction, &pressed);
      int32_t code = static_cast<int32_t>(direction) << 16 | static_cast<int32_t>(pressed);
      if (code == 0) {
        TitleSecretLatch = 0;
        break;
      }
      // A code that lasts over several frames is judged once; the latch opens when a frame has no
      // input. Without it a wrong input that is still present would be judged again as step 0.
      if (TitleSecretLatch) break;
      TitleSecretLatch = 1;
      if (TitleSecretIndex < 0 || TitleSecretIndex >= kSecretSteps || code != TitleSecretSequence[TitleSecretIndex]) {
        // The failing input is not tried as a first step, so the sequence has to be entered again
        // from its start.
        TitleSecretIndex = 0;
        break;
      }
      // From the fourth step on, each match takes 120 frames off the idle count, down to 0 at the
      // lowest, so the timeout doesn't cut off a long entry.
      if (TitleSecretIndex >= 3) TitleIdleFrames = TitleIdleFrames > kSecretIdleCredit ? TitleIdleFrames - kSecretIdleCredit : 0;
      ++TitleSecretIndex;
      TitleSecretState = 1;
      // The index has already moved on. After the 17th match it is 17, which is the end value's
      // place in the table and still inside the array.
      if (TitleSecretSequence[TitleSecretIndex] == kSecretEnd) {
        TitleSecretState = 255;
        TitleSecretIndex = 0;
        StartChallengerScreen();
      }
      break;
    }
    case 1:
      if (!AnyInputHeld()) TitleSecretState = 0;
      break;
    case 255:
      // Holding the idle count at 0 keeps the attract timeout from ending the title during the
      // unlock screen.
      TitleIdleFrames = 0;
      UpdateChallengerScreen();
      DrawChallengerScreen();
      if (IsChallengerScreenDone()) {
        if (LoadedSettings) LoadedSettings->HiddenChara = 1;
        WriteGameSettings();
        TitleSecretState = -1;
      }
      break;
    default: break;
  }
  return TitleSecretState;
}

int RunTitleScene() {
  if (SceneEnterFlag) EnterTitle();

  int result = 1;
  switch (TitleMode) {
    case kModeFirstFrame:
      TitleIdleFrames = 0;
      StartModeMenu();
      break;
    case kModeMenu: {
      int r = RunModeMenu();
      // Results that leave the title are kTitleExit or higher, while 1 means the menu goes on. The
      // choice is stored because the fade has to finish before the caller gets it. The idle
      // timeout makes no sound.
      if (r >= kTitleExit) {
        TitleChosenResult = r;
        if (r != kTitleIdle) RequestSound(151);
        TitleMode = kModeFade;
        TitleFadeFrames = 0;
      }
      break;
    }
    case kModeFade: {
      // TitleFadeFrames was set to 0 and then raised at the end of that same frame, so the first
      // fade frame has 1 and alpha 8. Frame 15 gives 127, and frame 30 gives 255 and hands over
      // the result.
      int alpha = TitleFadeFrames * 255 / kFadeFrames;
      if (alpha > 255) alpha = 255;
      Rect(static_cast<uint32_t>(alpha) << 24, 511);
      if (TitleFadeFrames >= kFadeFrames) {
        result = TitleChosenResult;
        TitleFadeFrames = 0;
      }
      break;
    }
    case kModePractice:
      if (!PracticeRecordingMade) {
        CreateDummyRecording();
        PracticeRecordingMade = 1;
      }
      Rect(kDim, 506);
      break;
    case kModeSkipInput:
      ReadAnyMenuInput(nullptr, nullptr, nullptr);
      TitleMode = kModeMenu;
      break;
    case kModePicture: RunTitlePicture(); break;
    default: break;
  }

  // Without a movie the time counts as 0, so neither logo is drawn.
  double t = HandleWrapper(TitleMovie.target) && CurrentMovie ? GetMoviePosition() : 0.0;
  if (t < kIntroEnd && (TitleSkipIntro || CoinOrStartThisFrame())) {
    // Jumping to 13.5 seconds passes both logo times. The variable t keeps the old position for
    // this frame, so the logos can follow on the next one.
    SeekMovie(kIntroEnd, 1);
    TitleSkipIntro = 0;
  }
  if (t >= kFirstLogoTime) DrawLogo(TitleLogos[0]);
  if (t >= kSecondLogoTime) DrawLogo(TitleLogos[1]);
  DrawSceneMovie(&TitleMovie, 1);
  // Idle time starts to count when the movie has stopped, so the 480 frames come on top of its
  // length.
  if (!IsMoviePlaying()) ++TitleIdleFrames;
  ++TitleFadeFrames;
  CheckTitleSecret();
  // Runs after the drawing above, since it frees the movie and logos which that drawing uses.
  if (SceneEnterFlag || result >= kTitleExit) LeaveTitle();
  return result;
}

// Unlike LeaveTitle it leaves the music alone. The handles are set to null so that DrawLogo skips
// them afterwards.
void FreeTitleSceneResources() {
  CloseSceneMovie(&TitleMovie);
  for (TextureHandle& logo : TitleLogos) {
    FreeTexture(logo);
    logo = nullptr;
  }
}

// Resources are released first, then the title's own variables are reset. Credits, game mode and
// timers that EnterTitle also changes are not touched.
void ResetTitleState() {
  FreeTitleSceneResources();
  TitleMode = 0;
  TitleIdleFrames = 0;
  TitleFadeFrames = 0;
  TitleChosenResult = -1;
  ShowTable(MainMenuTable, 0);
  BattleKind = 0;
  SuddenDeath = 0;
  TitleSecretState = 0;
  TitleSecretIndex = 0;
  TitleSecretLatch = 0;
  PicturePhase = 0;
  PictureFrames = 0;
  PracticeRecordingMade = 0;
}
