#pragma once
// The screens' and the battle's services that the credit loop and the credit line
// call: the ranking name entry and its hand-off, the side's run records, the credit
// line's layout flag. The side's arcade progress is reset through ResetArcadeProgress.
#include <cstdint>

#include "scenes/ChallengerScreen.h"
#include "scenes/NameEntry.h"

// With shared credits the one credit text is drawn at x 320 while this is set.
extern int CreditLineCentred;

// The figures of a side's run that its ranking score is made of.
struct SideRunFigures {
  uint32_t battleScore;
  int32_t continues;
  int32_t challengerEntries;
};

// The side's battle score, continues and challenger entries from its battle record
// (SideRecords); all zero for a side other than 0 or 1.
SideRunFigures GetSideRunFigures(int side);
// Clears the side's run results (score, continues, best combo and the other run
// counters of its battle record); defined with the battle's side records.
void ClearSideRunResults(int side);
