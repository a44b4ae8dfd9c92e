#pragma once
// The screens' and the battle's services that the credit loop and the credit line
// call: the ranking name entry, the side's run records and arcade progress, the
// human side, the credit line's layout flag, and the players' input records.
// STAND-IN: no name entry ever runs, nothing is ranked, the run records live
// nowhere, and the input comes straight from the panel words of the arcade
// context (as the previous frame's input record would give it). The name entry,
// the battle records, the arcade progress and the input records replace these.
#include <cstdint>

// The side the human plays (0 or 1).
extern uint8_t HumanSide;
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
// counters of its battle record).
void ClearSideRunResults(int side);
// Resets the side's arcade progress.
void ResetSideArcadeProgress(int side);

// The player's start button / any of buttons 0 to 5 was pressed in the last built
// input record.
int CreditStartPressed(int player);
int CreditButtonPressed(int player);
// Called once a frame by the credit loop after it read the input: takes this
// frame's panel edges for the next frame.
void CreditInputFrameDone();
