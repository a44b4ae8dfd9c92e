// The command-file reader over arbitrary text, then every stored command matched
// against input history made from the first bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "battle/BattleObject.h"
#include "battle/CommandInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: how many of the following bytes are per-frame input.
  size_t frames = data[0] % 32;
  if (frames > size - 1) frames = size - 1;
  const uint8_t* input = data + 1;
  std::string text(reinterpret_cast<const char*>(data + 1 + frames), size - 1 - frames);

  CommandData* d = ParseCommandFile(text.c_str());
  if (!d) return 0;
  if (d->moves.size() > static_cast<size_t>(kMoveNumberLimit)) __builtin_trap();
  if (d->exComChecks.size() > static_cast<size_t>(kExComCheckLimit)) __builtin_trap();

  static PlayerSlot slot;
  std::memset(&slot, 0, sizeof slot);
  for (size_t i = 0; i < frames; ++i) PushInputHistory(slot.inputHistory, (input[i] & 0xF) % 10, input[i] >> 4);
  for (size_t n = 0; n < d->moves.size(); ++n) {
    const MoveEntry* m = d->moves[n].get();
    if (!m) continue;
    if (m->number != static_cast<int>(n)) __builtin_trap();
    if (std::memchr(m->command, kCommandEnd, sizeof m->command) == nullptr) __builtin_trap();
    if (m->cancelClass > 9) __builtin_trap();
    MatchCommand(&slot, m->command);
  }
  FreeCommandData(d);
  return 0;
}
