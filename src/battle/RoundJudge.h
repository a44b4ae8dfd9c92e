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
