#pragma once
// What both game records in backup memory share: the header the backup library
// keeps, the descriptor of the two copies, the filler after the body and the
// result handling.
#include <cstdint>

#include "board/am_backup.h"

// Opens both records: the CRC-32 and the tag, both kept by the backup library.
struct BackupRecordHeader {
  uint32_t crc;
  uint32_t tag;
};

// The game's own result while the backup library is down.
constexpr int kBackupLibraryDown = -26;
// The header of a freshly reset image.
constexpr uint32_t kResetImageCrc = 0x5555AAAAu;
// Format mark of both bodies.
constexpr uint32_t kBackupBodyMarker = 0xF0FF0010u;
// The game id "KTQW" as the records' tag, first character in the top byte.
constexpr uint32_t kGameRecordTag = 0x4B545157u;

// The last non-zero library result of any game-record operation.
extern int LastBackupError;

// 1 while the backup library started without error (the arcade context's result).
int BackupLibraryUp();
// Fills both copy descriptors: device, address (copy 2 at address + distance),
// size, CRC and tag on; `tag` holds four characters, the first in the top byte.
void InitBackupRecordDesc(AmBackupRecordDesc* desc, int size, const char* tag, int device, int address,
                          int distance);
// The filler after a body: byte k is 0xFF - 2k (modulo 256).
void FillRecordFiller(uint8_t* filler, int size);
// 1 for the results that say the record itself is bad (CRC or tag wrong in both
// copies); other failures (the device, the library) say nothing about it.
int IsRecordInvalid(int result);
// A record read that tries again while the device reports a read error.
int ReadBackupRecord(const AmBackupRecordDesc* desc, void* image);
