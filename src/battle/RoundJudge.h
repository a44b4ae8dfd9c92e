#pragma once
// The round judge: the end of a round, its winner, win marks and the arcade bonuses.
#include <cstdint>

// 0 knock-out, 1 special finish, 2 time over.
extern int32_t RoundFinishKind;
extern int32_t LifeBonus;
extern int32_t TimeBonusPoints;
extern int32_t ComboBonusPoints;
extern int32_t PerfectBonus;
extern int32_t TotalBonus;

// 1000 for an instant win down to 1 at 6000 round frames, and 1 beyond.
int32_t TimeBonus();
// By the band of the hit count, at most 9999; 0 for no hits.
int32_t ComboBonus(int32_t hits);
// The bonuses of a human win in an arcade round (not the sudden decision); false and
// all 0 otherwise.
bool ComputeBonuses();
// The winner's mark and win, or on a draw the marks that keep the match going.
void AwardWinMarks();

// The round clock's step; 0 when it did not run.
int TickRoundTimer();
// 0 none, 1 one side is out, 2 both sides are out, 99 time over.
int CheckRoundEnd();
// The side that won by knock-out, or 255 when both lost.
uint8_t GetKoWinner();
// The side whose standing on-point fighter has the most life, or 255 on a tie.
uint8_t GetTimeOverWinner();
bool IsPerfect(int side);

extern int32_t FadeAlpha;  // the judge's full-screen fade, 0-255
extern int32_t FadeWhite;  // 1: the fade goes to white
extern int32_t SkipRequested;

// Among the knocked-out fighters on point, each has no pose to wait for or stands
// free; false when none is knocked out.
bool AreKnockedOutSettled();
// One step of the round-end fade; 1 while it runs, 0 once done or when there is none.
int StepJudgeFade();
// Whether the round-end sequence is to be hurried; a button of the allowed players asks for it.
bool IsSkipRequested(int always);

extern int32_t JudgeFrames;
extern int32_t PendingEndReason;
extern uint8_t WinnerChara;
extern uint8_t LoserChara;
extern uint8_t HumanLost;

// On-point fighters still busy with their last action; the first look locks each.
int CountBusyFighters();
// One step of the round judge: the round end, its poses, bonuses and the match outcome.
void JudgeRound();
