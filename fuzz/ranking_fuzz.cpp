// Fuzz target of the ranking table as backup memory may hold it: any 328 bytes go
// through the ranking screen's copy and drawing at several moments, then an entry
// made of the following bytes is inserted and a name entry with arbitrary slot
// fields is ticked, drawn and committed. Nothing reads outside its records and
// every block and texture is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Dxtools/GrpManager.h"
#include "arcade/Bookkeeping.h"
#include "fuzz_cpu_device.h"
#include "scenes/NameEntry.h"
#include "scenes/Ranking.h"
#include "scenes/SceneManager.h"

namespace {
template <typename T>
T Take(const uint8_t*& at, const uint8_t* end) {
  T v{};
  if (end - at >= static_cast<ptrdiff_t>(sizeof v)) {
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(RankingTable)) return 0;
  fuzzsupport::InstallCpuDevice();
  static bool lists = false;
  if (!lists) {
    InitGrpManager();
    CreateDrawList(&DefaultDrawList, kDefaultDrawListBuckets, 4000);
    lists = true;
  }
  int blocks = LiveBlockCount, textures = LiveTextureCount;

  static Bookkeeping book;
  std::memset(&book, 0, sizeof book);
  std::memcpy(&book.ranking, data, sizeof(RankingTable));
  LoadedBookkeeping = &book;
  const uint8_t* at = data + sizeof(RankingTable);
  const uint8_t* end = data + size;

  RankingFromTitle = Take<uint8_t>(at, end) & 1;
  ChangeScene(SceneId::Ranking);
  RunRankingScene();
  RankingScreen.scroll = -static_cast<int>(Take<uint8_t>(at, end));
  for (int frames : {59, 119, 179, 269}) {
    RankingScreen.frames = frames;
    ClearDrawList(&DefaultDrawList);
    RunRankingScene();
    RenderDrawList(&DefaultDrawList);
  }
  ClearDrawList(&DefaultDrawList);
  FreeRankingScreen();

  RankingEntry entry = Take<RankingEntry>(at, end);
  InsertRankingEntry(Take<uint8_t>(at, end) & 1, entry);

  NameEntrySlots[0] = NameEntrySlot{};
  NameEntrySlots[0].state = kNameIdle;
  StartNameEntry({1, Take<int64_t>(at, end), 0, 0, 0}, 0);
  NameEntrySlot raw = Take<NameEntrySlot>(at, end);
  NameEntrySlots[1] = raw;
  for (int i = 0; i < 4; ++i) {
    TickNameEntry(i & 1, Take<uint32_t>(at, end), Take<uint8_t>(at, end) % 10);
    DrawNameEntry(i & 1);
  }
  NameEntrySlots[1] = raw;
  DrawNameEntry(1);
  CommitNameEntry(0);
  CommitNameEntry(1);
  ClearDrawList(&DefaultDrawList);
  for (NameEntrySlot& s : NameEntrySlots) s = NameEntrySlot{};
  LoadedBookkeeping = nullptr;
  ResetSceneState();

  if (LiveBlockCount != blocks || LiveTextureCount != textures) std::abort();
  return 0;
}
