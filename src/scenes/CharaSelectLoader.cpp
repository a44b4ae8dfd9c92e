/*
 * Loads the portraits and previews of the character select screen on a background thread, so that
 * the screen need not wait for the disk. Starting it builds the slots and loads the name plates on
 * the calling thread, then launches a loop that looks for slots with a character and loadState 0
 * and fills them. The atomics in each slot are the handover between the threads. Whatever frees or
 * replaces the slots must join the thread first, because the loop walks the same array.
 */
#include "scenes/CharaSelectLoader.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "Dxtools/AppUtil.h"
#include "Dxtools/CellTextureCache.h"
#include "Dxtools/CharacterDataSet.h"
#include "app/FileAccess.h"
#include "app/TextureFiles.h"
#include "battle/CharaList.h"
#include "board/ami_timer.h"
#include "host/clock.h"
#include "host/sync.h"
#include "scenes/CharaSelectPortraits.h"
#include "scenes/SceneManager.h"

std::atomic<int32_t> CharaSelectLoaderRun{0};
std::atomic<int32_t> CharaSelectLoaderPasses{0};

namespace {

constexpr uint32_t kChunkBytes = 0x10000;
constexpr uint32_t kPauseMs = 20;

// Non-null only from a successful start until the join, which is what CharaSelectLoaderRunning
// reports.
host::Thread* LoaderThread = nullptr;

void Pause() { amiTimerSleep(kPauseMs); }

TextureHandle LoadPicture(const char* format, int number) {
  char path[64];
  std::snprintf(path, sizeof path, format, number);
  return LoadTextureFile(kPauseMs, kChunkBytes, path);
}

// The palette set of a stem read whole; its count is bounded by the file's size.
void LoadPaletteSet(PreviewSet* set, const char* stem) {
  char path[96];
  if (!FormatPreviewPalettePath(path, sizeof path, stem)) return;
  size_t size = 0;
  uint8_t* bytes = LoadWholeFile(path, &size);
  if (!bytes) return;
  int32_t count = 0;
  if (size >= 4) std::memcpy(&count, bytes, 4);
  size_t fit = size >= 4 ? (size - 4) / kPaletteBytes : 0;
  // Has to come before the cast below: as a size_t a negative count would be huge, get cut to fit
  // and pass as a full set. A count of 5 in a file with room for two and a half palettes becomes
  // 2.
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) > fit) count = static_cast<int32_t>(fit);
  if (count == 0) {
    HeapFreeCounted(bytes);
    return;
  }
  // The set takes over the whole buffer, count word included; on the other paths it is freed here.
  set->palettes = bytes;
  set->paletteCount = count;
}

void LoadPreviewSet(PreviewSet* set, const char* stem) {
  char path[96];
  if (!FormatPreviewProjectPath(path, sizeof path, stem)) return;
  if (!LoadKvt6Project(&set->data, path)) {
    // A failed load may leave partial data, so it is released and the palettes are not read.
    FreeCharacterDataSet(&set->data);
    return;
  }
  LoadPaletteSet(set, stem);
}

void FreeSlots() {
  if (!PortraitSlots) return;
  for (int s = 0; s < kPortraitSlotCount; ++s) FreePreviewSets(&PortraitSlots[s], 0);
  delete[] PortraitSlots;
  PortraitSlots = nullptr;
}

void FreeNamePlates() {
  for (auto& side : NamePlateSheets) {
    for (TextureHandle& sheet : side) {
      FreeTexture(sheet);
      sheet = nullptr;
    }
  }
}

}  // namespace

void LoadPortraitSlot(PortraitSlot* slot, int side) {
  (void)side;
  // Read once, so that all files loaded below belong to the same character even if the slot's
  // number changes meanwhile.
  int character = slot->character.load(std::memory_order_acquire);
  slot->loadState.store(1, std::memory_order_relaxed);
  slot->preview.ready = 0;
  if (!slot->portraitsLoaded) {
    slot->portrait = LoadPicture(".\\grp\\c_sel_OS\\Chara\\csel_c%02d", character);
    Pause();
    slot->swatches = LoadPicture(".\\grp\\c_sel_OS\\Palette\\color_c%02d", character);
    Pause();
  }
  const CharaListEntry* entry = GetCharaListEntry(character);
  for (int k = 0; k < 2; ++k) {
    if (HasPreviewFile(entry, k)) {
      LoadPreviewSet(&slot->preview.sets[k], k == 1 ? entry->File2 : entry->File1);
      Pause();
    }
    ApplyPreviewPalettes(slot);
  }
  // The release store publishes everything written above to a thread that reads 2 with acquire. It
  // is set even when files were missing, so the loop does not retry the slot until loadState
  // returns to 0.
  slot->loadState.store(2, std::memory_order_release);
}

int CharaSelectLoader() {
  // The flag is tested only between passes, so a join waits for the current pass, with its loads
  // and pause, to finish.
  while (CharaSelectLoaderRun.load(std::memory_order_acquire)) {
    for (int s = 0; s < kPortraitSlotCount && PortraitSlots; ++s) {
      PortraitSlot* slot = &PortraitSlots[s];
      if (slot->shown.load(std::memory_order_acquire) != 0) continue;
      if (slot->loadState.load(std::memory_order_acquire) != 0) continue;
      if (slot->character.load(std::memory_order_acquire) < 0) continue;
      LoadPortraitSlot(slot, s);
    }
    Pause();
    // With the fixed clock the pause returns at once: still give the core away.
    if (host::IsFixedClock() || host::IsCounterInjected()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CharaSelectLoaderPasses.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

void JoinCharaSelectLoader() {
  // Must be cleared before the join, or the loop would never end. Calling this again without a
  // thread does nothing more.
  CharaSelectLoaderRun.store(0, std::memory_order_release);
  if (LoaderThread) {
    LoaderThread->Join();
    delete LoaderThread;
    LoaderThread = nullptr;
  }
}

int CharaSelectLoaderRunning() { return LoaderThread != nullptr; }

void StartCharaSelectLoader() {
  JoinCharaSelectLoader();
  FreeSlots();
  FreeNamePlates();
  PortraitSlots = new PortraitSlot[kPortraitSlotCount];
  for (int s = 0; s < kPortraitSlotCount; ++s) {
    char path[64];
    std::snprintf(path, sizeof path, ".\\grp\\c_sel_OS\\csel_name00_%01d", s);
    NamePlateSheets[s][0] = LoadTextureFile(0, 0, path);
    std::snprintf(path, sizeof path, ".\\grp\\c_sel_OS\\csel_name01_%01d", s);
    NamePlateSheets[s][1] = LoadTextureFile(0, 0, path);
    InitPortraitSlot(&PortraitSlots[s], s);
  }
  // Raised once every slot is initialised and before the thread starts, since the loop would exit
  // at once on 0.
  CharaSelectLoaderRun.store(1, std::memory_order_release);
  auto* thread = new (std::nothrow) host::Thread;
  if (thread && thread->Start([] { CharaSelectLoader(); })) {
    LoaderThread = thread;
    RegisterLoaderJoin(&JoinCharaSelectLoader);
  } else {
    delete thread;
    // Without a thread the slots and name plates remain, but no loop fills the slots.
    CharaSelectLoaderRun.store(0, std::memory_order_release);
  }
}

void StopCharaSelectLoader() {
  // The join comes first, because the loop may still be writing to the slots freed below.
  JoinCharaSelectLoader();
  UnregisterLoaderJoin(&JoinCharaSelectLoader);
  FreeSlots();
  FreeNamePlates();
  FlushCellTextureCache();
}
