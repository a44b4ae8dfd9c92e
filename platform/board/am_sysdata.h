#pragma once
// System data: the screen-size table of the DIP switches, and the descriptors and
// default contents of the platform's system records (numbers 0 to 10, no 6).
//   Records 0-3: 32 bytes, 4-5: 16 bytes, on the EEPROM system area (device 0);
//   records 7-10: 512 bytes on the SRAM system area (device 2). Each is stored twice
//   with a CRC-32 (bytes 0-3 of the record) and no tag.
//   Defaults: record 0 byte 12 = the region; record 1 byte 8 = per-player credits
//   (0 = shared); record 2 bytes 8-23 = the main board's identifier text (at most
//   15 characters and a zero); all else 0.
//   board.ini [SysData]: Region (1), PerPlayerCredits (1), BoardId ("SIMBOARD-0001").
#include "board/am_backup.h"

constexpr int kAmSysDataBadArgument = -2;
constexpr int kAmSysDataRecordCount = 11;

// Screen size of DIP bits 4 to 6 (0 to 7): 0 and 1 640 x 480, 2 1024 x 600,
// 3 1024 x 768, 4 1280 x 720, 5 1280 x 1024, 6 1360 x 768, 7 1920 x 1080.
int amSysDataGetResolution(int index, int* width, int* height);
// Stored size of a record, 0 for no such record.
int amSysDataGetRecordSize(int record);
int amSysDataGetRecordDesc(int record, AmBackupRecordDesc* desc);
// Fills `size` bytes (at most the record's size; the rest zero) with its default.
int amSysDataGetDefaultRecord(int record, void* buffer, int size);
