/*
 * Answers queries about screen sizes and system records from two constant tables and does not
 * itself read or write the EEPROM or SRAM. A record number is the row in the table, and a size of
 * 0 marks a number with no record, which the descriptor and default calls test before going on.
 * Configurable defaults are read from board.ini on each call, so nothing is kept here between
 * calls.
 */
#include "board/am_sysdata.h"

#include <cstring>
#include <string>

#include "board/board_internal.h"

namespace {
const int kResolutions[8][2] = {{640, 480},   {640, 480},   {1024, 600}, {1024, 768},
                                {1280, 720},  {1280, 1024}, {1360, 768}, {1920, 1080}};

struct RecordPlace {
  int size;
  int device;
  int address;  // copy 1; copy 2 follows at address + distance
  int distance;
};
// The all-zero row stands for record 6 and keeps the rows after it at their own numbers.
const RecordPlace kRecords[kAmSysDataRecordCount] = {
    {32, 0, 0x000, 0x20},   {32, 0, 0x040, 0x20},   {32, 0, 0x080, 0x20},   {32, 0, 0x0C0, 0x20},
    {16, 0, 0x100, 0x10},   {16, 0, 0x120, 0x10},   {0, 0, 0, 0},           {512, 2, 0x0000, 0x200},
    {512, 2, 0x0400, 0x200}, {512, 2, 0x0800, 0x200}, {512, 2, 0x0C00, 0x200}};
}  // namespace

int amSysDataGetResolution(int index, int* width, int* height) {
  if (index < 0 || index > 7 || !width || !height) return kAmSysDataBadArgument;
  *width = kResolutions[index][0];
  *height = kResolutions[index][1];
  return 0;
}

int amSysDataGetRecordSize(int record) {
  return record >= 0 && record < kAmSysDataRecordCount ? kRecords[record].size : 0;
}

int amSysDataGetRecordDesc(int record, AmBackupRecordDesc* desc) {
  if (!desc || amSysDataGetRecordSize(record) == 0) return kAmSysDataBadArgument;
  const RecordPlace& p = kRecords[record];
  for (int c = 0; c < 2; ++c) {
    desc->copy[c].device = p.device;
    // Record 4 gives 0x100 and 0x110, so its second copy ends where record 5 begins.
    desc->copy[c].address = p.address + c * p.distance;
    desc->copy[c].size = p.size;
    desc->copy[c].hasCrc = 1;
    desc->copy[c].hasTag = 0;
    desc->copy[c].tag = 0;
  }
  return 0;
}

int amSysDataGetDefaultRecord(int record, void* buffer, int size) {
  int recordSize = amSysDataGetRecordSize(record);
  if (!buffer || size < 0 || recordSize == 0) return kAmSysDataBadArgument;
  auto* b = static_cast<uint8_t*>(buffer);
  std::memset(b, 0, static_cast<size_t>(size));
  uint8_t image[512] = {};
  if (record == 0) image[12] = static_cast<uint8_t>(board::IniInt("SysData", "Region", 1));
  if (record == 1) image[8] = static_cast<uint8_t>(board::IniInt("SysData", "PerPlayerCredits", 1));
  if (record == 2) {
    std::string id = board::IniString("SysData", "BoardId", "SIMBOARD-0001");
    // At most 15 bytes are copied, so byte 23 stays the terminating zero.
    std::memcpy(image + 8, id.data(), id.size() < 15 ? id.size() : 15);
  }
  // A size below the record's cuts the image: record 0 with size 10 ends before its region byte.
  std::memcpy(b, image, static_cast<size_t>(size < recordSize ? size : recordSize));
  return 0;
}
