/*
 * Turns the credit library's counts into the game's credit state and draws the credit line from
 * it. Once per frame UpdateCreditState reads the counts, runs each player's continue countdown and
 * name entry, sets the flags for added credits, permitted starts and the continue price, and books
 * finished games. GetCreditStatus and PayCredit choose their price from the flag that update left
 * behind, and the text functions blink on the counter it advances. The credit mode is read from
 * player 0's entry for both players.
 */
#include "arcade/Credits.h"

#include <cstdio>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "app/PlayerInput.h"
#include "app/SysFont.h"
#include "arcade/Backup.h"
#include "arcade/CreditServices.h"
#include "battle/GameMode.h"
#include "scenes/ArcadeProgress.h"
#include "board/am_credit.h"
#include "host/trace.h"

PlayerCreditState PlayerCredits[2] = {};
PlayerCreditState PreviousPlayerCredits[2] = {};
int CreditAdded[2] = {0, 0};
int MayStart[2] = {0, 0};
int ContinueCost[2] = {0, 0};
int CreditBlinkCounter = 0;
int CoinSoundSkip = 0;
int CreditLineSkip = 0;
int CoinSoundCount = 0;

namespace {
const int kLineX[2] = {160, 472};

// Splits a frame count into one-second phases: 130 frames with 4 phases give 130 / 60 = 2. The
// value -1 forces phase 1, and the second modulo keeps the result in range for other negative
// counts.
int Phase(int frames, int phases) {
  if (frames == -1) return 1;
  int n = frames / 60;
  return ((n % phases) + phases) % phases;
}

// The library's credit text as the line shows it.
void CreditText(int player, char* text) {
  const char* t = amCreditGetText(player);
  if (t) std::snprintf(text, 64, "CREDIT(S) %s", t);
  else std::snprintf(text, 64, "FREE PLAY");
}

void DrawLine(int x, int y, const char* text, int layer) {
  int n = static_cast<int>(std::strlen(text));
  if (n == 0) return;
  // Centres the text on x at 11 units per character: "PLEASE WAIT" has 11 characters, so at x 320
  // it starts at 320 - 60 = 260.
  DrawSysFontText(14, x - (n * 11) / 2, 1, y, text, 255, 255, layer, 24, 11, 1);
}

// Books a finished game of one player.
void BookGame(int player) {
  // Games shorter than one second are not counted. The normal stopwatch is restarted for the next
  // game, while the versus one is stopped, so a second call cannot book the same versus game
  // again.
  Bookkeeping* b = LoadedBookkeeping;
  if (GamePlayTimer.running) {
    int s = GetPlayTimerSeconds(&GamePlayTimer);
    if (s >= 1 && b) {
      b->GAME_COUNT += 1;
      b->GAME_TIME += s;
    }
    StartPlayTimer(&GamePlayTimer);
  }
  if (VsGamePlayTimer.running) {
    int s = GetPlayTimerSeconds(&VsGamePlayTimer);
    if (s >= 1 && b) {
      b->VS_GAME_COUNT += 1;
      b->VS_GAME_TIME += s;
    }
    StopPlayTimer(&VsGamePlayTimer);
  }
  StopPlayTimer(&PlayerPlayTimers[player]);
  if (b && BackupLibraryUp()) WriteBookkeeping();
}

// The input record of the player as the last frame built it.
bool StartPressed(int player) { return (InputRecords[player].start & kInputPressed) != 0; }
bool ContinueButtonPressed(int player) {
  for (int b = 0; b <= 5; ++b) {
    if (InputRecords[player].buttons[b] & kInputPressed) return true;
  }
  return false;
}

int SeVolumeCentibels() {
  // Steps count downward from full volume: step 3 gives -750, step 14 gives -3500, and step 15
  // jumps to -10000 for silence.
  int step = LoadedSettings ? LoadedSettings->SeVolume : 0;
  if (step >= 15) return -10000;
  if (step < 0) step = 0;
  return step * -250;
}
}  // namespace

// The outputs are written only for a known region. A null context counts as region 0 and returns
// 0.
int CoinSettingsForRegion(ArcadeContext* context, int* first, int* second, int* third) {
  int region = context ? PlatformRecord(&context->platformRecords, 0, nullptr)[12] : 0;
  switch (region) {
    case 1:
      *first = 9;
      break;
    case 2:
    case 4:
    case 8:
      *first = 24;
      break;
    default:
      return 0;
  }
  *second = 9;
  *third = 2;
  return 1;
}

int StartCredit(ArcadeContext* context) {
  int first = 0, second = 0, third = 0;
  // This also stops a null context before the records are used below.
  if (!CoinSettingsForRegion(context, &first, &second, &third)) return -1;
  uint8_t* config = PlatformRecord(&context->platformRecords, 1, nullptr) + 8;
  uint8_t* credit = PlatformRecord(&context->platformRecords, 7, nullptr);
  int r = amCreditInit(config, credit + kCreditRecordStateOffset, credit + kCreditRecordCountersOffset, first,
                       second, third);
  if (r != 0) {
    LogFirstError("Init: Faild to init CreditLib. (amCreditInit() Faild)\n");
    return r;
  }
  // The coin chutes depend on which player nodes exist; without player 0's node the library's
  // setting is left as it is.
  if (context->playerNode[0] && context->playerNode[1]) amCreditSetCoinChute(16, 17);
  else if (context->playerNode[0]) amCreditSetCoinChute(32, 0);
  return 0;
}

int PerPlayerCredits() {
  if (!Arcade) return 1;
  return PlatformRecord(&Arcade->platformRecords, 1, nullptr)[8] != 0 ? 1 : 0;
}

// Entry state, countdown and end-of-game mark are not touched here; SetPlayerEntry sets those.
void ResetCreditState() {
  for (int p = 0; p < 2; ++p) {
    for (PlayerCreditState* s : {&PlayerCredits[p], &PreviousPlayerCredits[p]}) {
      s->credits = 0;
      s->coinPart = 0;
      s->playing = 0;
      s->creditMode = 0;
    }
    CreditAdded[p] = 0;
    MayStart[p] = 0;
  }
  CreditBlinkCounter = 0;
  CoinSoundCount = 0;
}

int GetCreditStatus(int player) {
  int r = amCreditCheck(player, ContinueCost[player & 1] ? kAmCreditPriceContinue : kAmCreditPriceStart);
  // Results other than 0 and 1, library errors included, count as enough credit.
  return r == 0 || r == 1 ? r : 2;
}

// Refuses in mode 1, for a player already in a game, and in mode 2 for the side that is not human.
// It does not set `playing`; that is left to the caller.
int PayCredit(int player) {
  int p = player & 1;
  int mode = PlayerCredits[0].creditMode;
  if (mode == 1 || PlayerCredits[p].playing) return 0;
  if (mode == 2 && p != HumanSide) return 0;
  int r = amCreditPay(p, ContinueCost[p] ? kAmCreditPriceContinue : kAmCreditPriceStart);
  // A library that is down makes every check "enough": the start is free.
  if (r < 0) return 1;
  return r != 0 ? 1 : 0;
}

int GetContinueTimer(int player) {
  const PlayerCreditState& s = PlayerCredits[player & 1];
  return s.entryState != 0 ? s.continueFrames : 0;
}

// The countdown is cleared, so HoldContinueCountdown has to be called after this, not before, to
// start one.
void SetPlayerEntry(int player, int entryState, int endOfGame) {
  PlayerCreditState& s = PlayerCredits[player & 1];
  s.entryState = entryState;
  s.endOfGame = endOfGame;
  s.continueFrames = 0;
}

void HoldContinueCountdown(int player, int frames) {
  if (frames < 0) frames = 0;
  if (frames > kContinueFrames) frames = kContinueFrames;
  PlayerCredits[player & 1].continueFrames = frames;
}

void PlayCoinSound() {
  int volume = SeVolumeCentibels();
  if (SeSlots[kCoinSoundSlot]) SeSlots[kCoinSoundSlot]->SetVolume(volume);
  RequestSound(kCoinSoundSlot);
  ++CoinSoundCount;
  host::Trace("CoinSound");
}

int UpdateCreditState() {
  // The flags hold for one frame only; the loop below sets them again where they still apply.
  for (int p = 0; p < 2; ++p) CreditAdded[p] = MayStart[p] = ContinueCost[p] = 0;
  bool perPlayer = PerPlayerCredits() != 0;
  uint8_t counts[16] = {};
  amCreditCopyState(counts);
  int mode = PlayerCredits[0].creditMode;
  for (int p = 0; p < 2; ++p) {
    PlayerCreditState& s = PlayerCredits[p];
    PlayerCreditState& prev = PreviousPlayerCredits[p];
    // The counts come as byte pairs of credits and coin part. With separate credits player 1 uses
    // bytes 2 and 3; with shared credits both players read bytes 0 and 1.
    int at = perPlayer ? 2 * p : 0;
    int credits = counts[at], coinPart = counts[at + 1];
    // A rise in either number means a coin came in: going from 1 credit and 1 coin to 2 credits
    // and 0 coins still counts. A payment lowers the credits, so it only restarts the blinking.
    if (credits > prev.credits || coinPart > prev.coinPart) CreditAdded[p] = 1;
    if (credits != prev.credits || coinPart != prev.coinPart) CreditBlinkCounter = 0;
    s.credits = credits;
    s.coinPart = coinPart;
    prev = s;

    bool gameOver = false;
    int nameEntryActive = 0;
    if (mode == 0 || mode == 2) {
      if (s.entryState != 0 && s.continueFrames != 0) {
        // Set before GetCreditStatus is called below, so that check uses the continue price.
        ContinueCost[p] = 1;
        if (--s.continueFrames < 0) s.continueFrames = 0;
        if (s.continueFrames == 0) {
          // When no name entry takes over and the entry ends the game, the side is cleared at once
          // and booked below. Otherwise the booking waits for ProcessNameEntry.
          if (StartRankingNameEntry(p) == 0 && s.endOfGame) {
            ClearSideRunResults(p);
            s.entryState = 0;
            s.continueFrames = 0;
            ResetArcadeProgress(&SideArcadeProgress[p]);
            ContinueCost[p] = 0;
            gameOver = true;
          }
        } else {
          if (CreditAdded[p]) s.continueFrames = kContinueFrames;
          // A button skips to the end of the current second: 400 frames are 6 seconds and become
          // 359, which shows as 5. In the last second the count becomes 1 and expires on the next
          // update. From 420 frames up the press does nothing.
          if (s.entryState == 1 && ContinueButtonPressed(p)) {
            int seconds = s.continueFrames / 60;
            if (seconds <= 6) s.continueFrames = seconds == 0 ? 1 : seconds * 60 - 1;
          }
        }
      } else if (!IsNameEntryIdle(p)) {
        nameEntryActive = 1;
        ContinueCost[p] = 0;
      }
    } else if (mode == 1) {
      // In mode 1 the countdown stands still, but a new credit still puts it back to its full
      // length.
      if (s.entryState != 0 && s.continueFrames != 0 && CreditAdded[p]) s.continueFrames = kContinueFrames;
    }
    // A coin that completes the price permits the start by itself, without the start button.
    if (GetCreditStatus(p) == 2 && (StartPressed(p) || CreditAdded[p])) MayStart[p] = 1;
    // ProcessNameEntry stands first so that short-circuiting never skips it; with gameOver in
    // front, it would miss the frame in which a game ends.
    if ((ProcessNameEntry(p, nameEntryActive) != 0 && s.endOfGame) || gameOver) BookGame(p);
  }
  // The skip is used up by one update, whether or not a coin came in. Coins for both players in
  // one frame make one sound.
  if (CoinSoundSkip) {
    CoinSoundSkip = 0;
  } else if (CreditAdded[0] || CreditAdded[1]) {
    PlayCoinSound();
  }
  ++CreditBlinkCounter;
  return 1;
}

void FormatPressStartText(int player, char* text) {
  if (Phase(CreditBlinkCounter, 2) == 1) CreditText(player, text);
  else std::snprintf(text, 64, "PRESS START BUTTON");
}

void FormatInsertCoinText(int frames, int player, char* text) {
  // Callers pass 0 to force the coin prompt and -1 to force the credit text.
  if (Phase(frames, 2) == 1) CreditText(player, text);
  else std::snprintf(text, 64, GetCreditStatus(player) == 1 ? "INSERT MORE COIN(S)" : "INSERT COIN(S)");
}

void FormatContinueText(int player, int frames, char* text) {
  // Seconds 0 and 2 of the four-second cycle keep this text; seconds 1 and 3 replace it with a
  // prompt. A count of 599 shows 9.
  std::snprintf(text, 64, "CONTINUE? %d", frames / 60);
  int phase = Phase(CreditBlinkCounter, 4);
  if (GetCreditStatus(player) == 2) {
    if (phase == 1 || phase == 3) std::snprintf(text, 64, "PRESS START BUTTON");
  } else if (phase == 1) {
    FormatInsertCoinText(0, player, text);
  } else if (phase == 3) {
    FormatInsertCoinText(-1, player, text);
  }
}

void FormatPleaseWaitText(int player, char* text) {
  std::snprintf(text, 64, "PLEASE WAIT");
  // With enough credit, or with shared credits, the text stays "PLEASE WAIT" and no coin prompt
  // alternates with it.
  if (GetCreditStatus(player) == 2 || !PerPlayerCredits()) return;
  int phase = Phase(CreditBlinkCounter, 4);
  if (phase == 1) FormatInsertCoinText(0, player, text);
  else if (phase == 3) FormatInsertCoinText(-1, player, text);
}

int DrawCreditStatus() {
  if (Arcade && Arcade->testMode) return 0;
  // DrawTitleCreditStatus sets this after drawing its own texts, so the next credit line is left
  // out once.
  if (CreditLineSkip) {
    CreditLineSkip = 0;
    return 0;
  }
  CurrentTextureFilter = 2;
  bool shared = !PerPlayerCredits();
  bool counted = false;
  int mode = PlayerCredits[0].creditMode;
  for (int p = 0; p < 2; ++p) {
    int x = kLineX[p];
    if (shared) {
      // Shared credits need one text only. Continue texts and name entries do not count, so the
      // other player's line is still drawn after them.
      if (counted) break;
      if (CreditLineCentred) x = 320;
    }
    const PlayerCreditState& s = PlayerCredits[p];
    if (s.playing) continue;
    char text[64] = "";
    bool counts = true;
    switch (mode) {
      case 0:
        if (!IsNameEntryIdle(p)) {
          DrawNameEntry(p);
          // A countdown of 1 is about to expire and already shows the normal prompt.
          counts = false;
        } else if (GetContinueTimer(p) > 1) {
          FormatContinueText(p, GetContinueTimer(p), text);
          counts = false;
        } else if (GetCreditStatus(p) == 2) {
          FormatPressStartText(p, text);
        } else {
          FormatInsertCoinText(CreditBlinkCounter, p, text);
        }
        break;
      case 2:
        counts = false;
        if (!IsNameEntryIdle(p)) DrawNameEntry(p);
        else if (GetContinueTimer(p) > 1 && p == HumanSide) FormatContinueText(p, GetContinueTimer(p), text);
        else FormatPleaseWaitText(p, text);
        break;
      case 1:
        FormatPleaseWaitText(p, text);
        break;
      case 3:
        counts = false;
        break;
      default:
        std::snprintf(text, sizeof text, "UNKNOWN STATUS");
        break;
    }
    if (text[0] && counts) counted = true;
    DrawLine(x, 1, text, 999);
  }
  CurrentTextureFilter = 1;
  return 1;
}

int DrawTitleCreditStatus() {
  int phase = Phase(CreditBlinkCounter, 2);
  CurrentTextureFilter = 2;
  bool shared = !PerPlayerCredits();
  int count = 0;
  // With shared credits only player 0 is checked, so the result is at most 1.
  for (int p = 0; p < (shared ? 1 : 2); ++p) {
    int x = shared ? 320 : kLineX[p];
    char text[64];
    int status = GetCreditStatus(p);
    if (status == 2) {
      ++count;
      std::snprintf(text, sizeof text, "%s",
                    shared ? "PRESS 1P or 2P START BUTTON" : p == 0 ? "PRESS 1P START BUTTON" : "PRESS 2P START BUTTON");
    } else {
      std::snprintf(text, sizeof text, "%s", status == 1 ? "INSERT MORE COIN(S)" : "INSERT COIN(S)");
    }
    // Blanks the prompt every other second, while the credit text below stays visible.
    if (phase == 1) std::snprintf(text, sizeof text, " ");
    DrawLine(x, 320, text, 100);
    CreditText(p, text);
    DrawLine(x, 344, text, 100);
  }
  CurrentTextureFilter = 1;
  CreditLineSkip = 1;
  return count;
}

void UpdateCreditTexts(CreditTextBlock* texts) {
  // Each pass sets a bit or leaves the loop, so a call takes at most one event. While either bit
  // is still set, further events stay with the library.
  while (!(texts->flags & 0xC0)) {
    int e = amCreditGetCoinEvent();
    if (e == 1) texts->flags |= 0x80;
    else if (e == 2) texts->flags |= 0x40;
    else break;
  }
  texts->flags &= static_cast<uint8_t>(~0x30);
  for (int p = 0; p < 2; ++p) {
    const char* t = amCreditGetText(p);
    char* stored = texts->texts[p];
    if (!t) {
      stored[0] = '\0';
      continue;
    }
    // An empty stored text means there was nothing to compare with, so the first text is not
    // reported as a change. The comparison covers the 255 characters that are stored.
    if (stored[0] && std::strncmp(stored, t, 255) != 0) texts->flags |= p == 0 ? 0x20 : 0x10;
    std::snprintf(stored, 256, "%.255s", t);
  }
}
