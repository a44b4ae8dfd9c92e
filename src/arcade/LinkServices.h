#pragma once
// The backup-record and credit steps of the platform link's start-up and polling.
// STAND-IN: the credit library is started and nothing else is done; the backup
// records and the credit logic replace these.
#include "arcade/ArcadeLink.h"

// Loads the platform records at start-up (the backup library is up) → 0.
int LoadNonVolatileData(ArcadeContext* context);
// Writes the credit record when it is dirty → 0 or the write result.
int FlushPlatformRecords(PlatformRecords* records);
// Starts the credit library → 0 or its error (logged).
int StartCredit(ArcadeContext* context);
// Refreshes the credit texts and coin-event flags.
void UpdateCreditTexts(CreditTextBlock* texts);
