/*
 * Starts the credit library from two platform records and hands its result code back to the
 * caller, logging a failure.
 */
#include "arcade/LinkServices.h"

#include "board/am_credit.h"

int LoadNonVolatileData(ArcadeContext* context) { return 0; }

int FlushPlatformRecords(PlatformRecords* records) { return 0; }

int StartCredit(ArcadeContext* context) {
  uint8_t* config = PlatformRecord(&context->platformRecords, 1, nullptr);
  uint8_t* credit = PlatformRecord(&context->platformRecords, 7, nullptr);
  // Record 1 supplies the configuration, from byte 8 on; record 7 holds both the state and the
  // counters.
  int r = amCreditInit(config + 8, credit + kCreditRecordStateOffset, credit + kCreditRecordCountersOffset, 9, 9, 2);
  if (r != 0) LogFirstError("Init: Faild to init CreditLib. (amCreditInit() Faild)\n");
  return r;
}

void UpdateCreditTexts(CreditTextBlock* texts) {}
