#pragma once
// The screens' and the battle's services that the credit loop and the credit line
// call: the ranking name entry, the side's run records and arcade progress, the
// credit line's layout flag.
// STAND-IN: no name entry ever runs, nothing is ranked and the run records live
// nowhere. The name entry, the battle records and the arcade progress replace these.
#include <cstdint>

// With shared credits the one credit text is drawn at x 320 while this is set.
extern int CreditLineCentred;

// 1 when a name entry was started for the player (or the slot was busy), 0 when
// the run is not ranked.
int StartRankingNameEntry(int player);
// One frame of the player's name entry; 0 while no entry was confirmed.
int ProcessNameEntry(int player, int active);
// 1 when the player's name entry is inactive or finished.
int IsNameEntryIdle(int player);
// Draws the player's running name-entry line.
void DrawNameEntry(int player);
// Clears the side's run results (score, continues, best combo and the other run
// counters of its battle record); the battle's side records keep it.
void ClearSideRunResults(int side);
// Resets the side's arcade progress.
void ResetSideArcadeProgress(int side);

