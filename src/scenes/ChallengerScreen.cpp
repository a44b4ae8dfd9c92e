#include "scenes/ChallengerScreen.h"

#include "app/PlayerInput.h"
#include "arcade/Bookkeeping.h"
#include "arcade/CreditServices.h"
#include "arcade/Credits.h"
#include "scenes/ArcadeProgress.h"
#include "scenes/NameEntry.h"

void LoadChallengerScreen() {}
void FreeChallengerScreen() {}

namespace {
int ChallengerTicks = 0;
}  // namespace

void StartChallengerScreen() { ChallengerTicks = 0; }
void UpdateChallengerScreen() { ++ChallengerTicks; }
void DrawChallengerScreen() {}
int IsChallengerScreenDone() { return ChallengerTicks / 60.0f > 5.0f ? 1 : 0; }

int ProcessNameEntry(int player, int active) {
  if (player < 0 || player > 1) return 0;
  const InputRecord& input = InputRecords[player];
  uint8_t direction = 0;
  uint32_t pressed = 0, held = 0;
  ReadMenuInput(&input, &direction, &pressed, &held, 0);
  NameEntrySlot& slot = NameEntrySlots[player];
  if (slot.state != kNameDone) {
    uint32_t flags = 0;
    if (active) {
      flags = pressed & 0xFu;
      if (input.start & kInputPressed) flags |= kNameEntryStart;
    }
    TickNameEntry(player, flags, active ? direction : 0);
    return 0;
  }
  CommitNameEntry(player);
  SaveBookkeepingIfLoaded();
  slot.state = kNameIdle;
  ClearSideRunResults(player);
  PlayerCredits[player].playing = 0;
  ResetArcadeProgress(&SideArcadeProgress[player]);
  return 120;
}
