#pragma once
// Backup memory: the game's settings and bookkeeping records, the play-time
// stopwatches, and the platform's own system records loaded into the arcade
// context at start-up.
#include "arcade/ArcadeLink.h"
#include "arcade/BackupRecord.h"
#include "arcade/Bookkeeping.h"
#include "arcade/GameSettings.h"
#include "arcade/PlayTimer.h"

// Loads the platform records at start-up (the backup library is up) -> 0.
int LoadNonVolatileData(ArcadeContext* context);
// The platform records and the game records they decide about -> 0.
int GetNonVolatileInfo(PlatformRecords* records, int eepromUp, int sramUp);
// Default contents for records 0 to 5 and 7 to 10; the three flags cleared.
void DefaultPlatformRecords(PlatformRecords* records);
// Writes the credit record (7) when it is dirty -> 0 or the write result. Refused
// (with the read error) while the stored record could not be read at start-up, so
// the operator's stored counters are never replaced by this run's.
int FlushPlatformRecords(PlatformRecords* records);
// Reads or writes one platform record of the block -> the backup library's result.
int ReadPlatformRecord(PlatformRecords* records, int number);
int WritePlatformRecord(PlatformRecords* records, int number);
// Puts every backup state of the game back to its start (tests, a new run).
void ResetBackupState();
