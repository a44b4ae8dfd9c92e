/*
 * Copies the three figures behind a side's ranking score out of its battle record, giving zeros
 * for an invalid side.
 */
#include "arcade/CreditServices.h"

#include "battle/BattleObject.h"
#include "battle/BattlePools.h"

int CreditLineCentred = 1;

SideRunFigures GetSideRunFigures(int side) {
  if (side != 0 && side != 1) return {};
  const SideBattleRecord& record = SideRecords[side];
  return {record.score, record.continues, record.challengeCount};
}
