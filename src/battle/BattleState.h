#pragma once
// The battle globals the battle's passes and the screens read: match rules, round
// clock and counters, stops and slow motion, the judge's state, win marks and the
// HUD slide. Main thread only (the loader thread touches none of them).
#include <cstdint>

#include "battle/GameMode.h"

// `BattlePhase` values.
constexpr int32_t kPhaseSetUp = 0;  // the object passes do not run
constexpr int32_t kPhaseIntro = 1;
constexpr int32_t kPhaseRoundCall = 2;
constexpr int32_t kPhaseWipeOut = 100;
constexpr int32_t kPhaseWipeIn = 101;
constexpr int32_t kPhaseTalk = 250;
constexpr int32_t kPhaseTalkEnd = 251;
constexpr int32_t kPhaseFighting = 255;

// Game-mode bits: tag rules (a side's other member is its current member's partner)
// and team rules (a side's members are found by scanning the slots).
constexpr uint32_t kModeTagBit = 256;
constexpr uint32_t kModeTeamBit = 512;

constexpr int kWinMarkSlots = 10;
constexpr uint8_t kWinMarkPending = 100;  // marks of 100 or more appeared this round
constexpr int kGlobalUseCounters = 11;    // ten cleared counters and counter 10 (see below)

extern uint8_t SpecialArcade;
extern int32_t Difficulty;
extern int32_t DamageLevel;
extern int32_t RoundsToWin;
extern int32_t TimeSpeed;  // 0 no timer, 1-4 timer speed
extern int32_t RoundTimer;
extern int32_t RoundIndex;
extern int32_t BattleFrame;
extern int32_t RoundFrames;
extern int32_t MatchFrames;
extern int16_t SlowMotion;
extern int16_t PendingSlowMotion;
extern int32_t Freeze;
extern int32_t PendingFreeze;
extern int32_t StopActive;
extern int32_t AllObjectsAct;
extern uint8_t FinishHold;
extern uint8_t Paused;
extern uint8_t PreFightLock;
extern int32_t BattlePhase;
extern uint8_t JudgeState;
extern int16_t JudgeWait;
extern uint8_t Winner;  // 255 draw or none
extern uint8_t RoundWins[2];
extern uint8_t WinMarks[2][kWinMarkSlots];
extern int32_t FinalRound;  // 0 normal, 1 the next round decides, 255 sudden decision
extern uint8_t EndReason;
extern int32_t SpecialFinishes;
extern uint8_t Challenger;  // 0 none, 1 challenger screen running, 2 joined
extern int32_t AttractBattle;
extern float HudSlide;
extern float HudSlideTarget;
extern float IntroFade;
extern int32_t DrawEnabled;
extern uint8_t InUpdatePasses;
// Counters 0-9 are the use counters moves and conditions count and test; counter 10
// is read by the camera and written by two special commands (p0 / 100). All eleven
// are cleared at every battle start.
extern int32_t GlobalUseCounters[kGlobalUseCounters];
extern int16_t ScreenShake;
extern int16_t ScreenShakeKind;

// Words of the stage, drawing, camera and particle code that the resets here clear.
extern int32_t StageFreezeTimer;
extern int32_t StoryEvent;
extern int32_t EventDrawOffsetX;
extern int32_t EventDrawOffsetY;
extern int32_t EventZoomActive;
extern float EventZoom;
extern int32_t SparkCount;

// 1 when the game mode has tag rules, team rules, either.
inline bool TagRules() { return (GameMode & kModeTagBit) != 0; }
inline bool TeamRules() { return (GameMode & kModeTeamBit) != 0; }
