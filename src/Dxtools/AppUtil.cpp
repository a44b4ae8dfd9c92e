/*
 * Provides counted heap blocks, growable arrays of raw elements, random streams and a stopwatch.
 * The arrays have two storage families that must not be mixed on one array: Resize and Push use
 * new[] blocks, freed by FreeDynArrayStorage, while the Heap methods use counted process-heap
 * blocks, freed by HeapRelease. SeedRandomStreams seeds the global stream from the calendar clock
 * and streams 0 to 9 from its draws, so it belongs before the first draw. The stopwatch picks its
 * clock once, on construction, and keeps to it.
 */
#include "Dxtools/AppUtil.h"

#include <cstring>
#include <new>

#include "host/clock.h"

host::HeapHandle ProcessHeap = host::GetProcessHeap();
std::atomic<int> LiveBlockCount{0};

void* HeapAllocCounted(size_t size) {
  if (size == 0) return nullptr;
  void* p = host::HeapAlloc(ProcessHeap, size);
  // Counts only blocks really handed out, so empty and failed requests need no matching free.
  if (p) ++LiveBlockCount;
  return p;
}

void HeapFreeCounted(void* block) {
  if (!block) return;
  host::HeapFree(ProcessHeap, block);
  --LiveBlockCount;
}

namespace {
// Bytes for `n` elements, or 0 when the product does not fit.
size_t ByteSize(int elemSize, uint64_t n) {
  uint64_t bytes = static_cast<uint64_t>(elemSize) * n;
  // Dividing back exposes a product that wrapped. Callers take 0 as failure, which also turns away
  // a request for no elements.
  if (n != 0 && bytes / n != static_cast<uint64_t>(elemSize)) return 0;
  if (bytes > static_cast<uint64_t>(SIZE_MAX / 2)) return 0;
  return static_cast<size_t>(bytes);
}

void ZeroPointerSlots(DynArray* a, unsigned from, unsigned to) {
  // In other modes the added slots are left unset, and the caller has to fill them before reading.
  if (a->pointerMode == 1 && to > from) {
    std::memset(static_cast<char*>(a->items) + static_cast<size_t>(from) * a->elemSize, 0,
                static_cast<size_t>(to - from) * a->elemSize);
  }
}

void StoreItem(DynArray* a, const void* item) {
  char* slot = static_cast<char*>(a->items) + static_cast<size_t>(a->count) * a->elemSize;
  if (a->pointerMode) {
    // In pointer mode the slot takes the pointer value itself, not the data behind it, cut to the
    // slot size if that is smaller.
    std::memcpy(slot, &item, sizeof(void*) < static_cast<size_t>(a->elemSize) ? sizeof(void*) : a->elemSize);
  } else {
    std::memcpy(slot, item, a->elemSize);
  }
}
// Moves the run-time family's storage to a block of `cap` elements.
bool Reallocate(DynArray* a, uint64_t cap) {
  size_t bytes = ByteSize(a->elemSize, cap);
  if (bytes == 0 || cap > 0xFFFFFFFFu) return false;
  char* fresh = new (std::nothrow) char[bytes];
  if (!fresh) return false;
  if (a->items) std::memcpy(fresh, a->items, static_cast<size_t>(a->count) * a->elemSize);
  // The old block goes only after the new one is filled, so a failed allocation leaves the array
  // as it was.
  delete[] static_cast<char*>(a->items);
  a->items = fresh;
  a->capacity = static_cast<unsigned>(cap);
  return true;
}
}  // namespace

HResult DynArray::Resize(unsigned newCount) {
  // Grows only: a count equal to or below the present one is a failure, not a shrink.
  if (elemSize == 0 || count >= newCount) return host::kResultFail;
  if (capacity < newCount) {
    uint64_t cap = static_cast<uint64_t>(static_cast<double>(newCount) * 1.25);
    if (!Reallocate(this, cap)) return host::kResultFail;
  }
  ZeroPointerSlots(this, count, newCount);
  count = newCount;
  return host::kResultOk;
}

HResult DynArray::Push(const void* item) {
  if (elemSize == 0) return host::kResultFail;
  if (!items || capacity < count + 1) {
    // The first block holds 16 elements; when those are full, 17 * 1.25 gives room for 21.
    uint64_t cap = capacity == 0 ? 16 : static_cast<uint64_t>(static_cast<double>(count + 1) * 1.25);
    if (cap < static_cast<uint64_t>(count) + 1) cap = static_cast<uint64_t>(count) + 1;
    if (!Reallocate(this, cap)) return host::kResultOutOfMemory;
  }
  StoreItem(this, item);
  ++count;
  return host::kResultOk;
}

// Replaces items but not capacity, so a caller must store newCapacity after success. On failure it
// returns null and the old block stays in use. With the default factor, an empty array gets 16
// slots and a full one of 16 gets 17 * 1.3, cut to 22.
void* DynArray::HeapGrow(unsigned addCount, float factor, unsigned* newCapacity) {
  uint64_t need = static_cast<uint64_t>(addCount > 1 ? addCount : 1) + count;
  *newCapacity = capacity;
  if (items && need <= capacity) return items;
  float f = factor == 0.0f ? 1.3f : factor;
  if (f > 1.0f) {
    if (capacity > 0) need = static_cast<uint64_t>(static_cast<double>(need) * static_cast<double>(f));
    else if (need < 16) need = 16;
  }
  if (need > 0xFFFFFFFFu) return nullptr;
  size_t bytes = ByteSize(elemSize, need);
  if (bytes == 0) return nullptr;
  void* fresh = HeapAllocCounted(bytes);
  if (!fresh) return nullptr;
  *newCapacity = static_cast<unsigned>(need);
  if (items) {
    std::memcpy(fresh, items, static_cast<size_t>(count) * elemSize);
    HeapFreeCounted(items);
  }
  items = fresh;
  return fresh;
}

HResult DynArray::HeapReserve(unsigned target, int growFlag) {
  if (elemSize == 0 || count >= target) return host::kResultFail;
  unsigned cap = 0;
  // A factor of 1 reserves exactly target elements, while 0 selects the default growth. The count
  // is left for HeapResize to set.
  if (!HeapGrow(target - count, growFlag ? 0.0f : 1.0f, &cap)) return host::kResultFail;
  capacity = cap;
  ZeroPointerSlots(this, count, target);
  return host::kResultOk;
}

HResult DynArray::HeapResize(unsigned newCount) {
  HResult r = HeapReserve(newCount, 0);
  if (host::Succeeded(r)) count = newCount;
  return r;
}

HResult DynArray::HeapPush(const void* item) {
  unsigned cap = 0;
  if (elemSize == 0 || !HeapGrow(1, 0.0f, &cap)) return host::kResultFail;
  capacity = cap;
  StoreItem(this, item);
  ++count;
  return host::kResultOk;
}

void DynArray::HeapRelease() {
  HeapFreeCounted(items);
  items = nullptr;
  count = capacity = 0;
}

void FreeDynArrayStorage(DynArray* array) {
  if (!array) return;
  delete[] static_cast<char*>(array->items);
  array->items = nullptr;
  array->count = array->capacity = 0;
}

void DeleteDynArray(DynArray* array) {
  if (!array) return;
  FreeDynArrayStorage(array);
  delete array;
}

// ---- random streams ----

RandomStream RandomStreams[kRandomStreamCount];
int LastRandom = 0;
int RandomDrawCount = 0;

namespace {
constexpr uint32_t kModulus = 2147483647u;
constexpr uint32_t kSeedConstant = 161803398u;

// a - b in 32 bits (wrapping), plus the modulus when the result is negative.
int32_t SubMod(int32_t a, int32_t b) {
  uint32_t v = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
  // For example 3 - 5 gives -2, which becomes 2147483645.
  if (static_cast<int32_t>(v) < 0) v += kModulus;
  return static_cast<int32_t>(v);
}
}  // namespace

void SeedRandomStream(int seed, int stream) {
  if (stream < 0 || stream >= kRandomStreamCount) return;
  RandomStream& rs = RandomStreams[stream];
  // |seed| as an unsigned magnitude, so the most negative seed needs no overflow.
  uint32_t mag = seed < 0 ? 0u - static_cast<uint32_t>(seed) : static_cast<uint32_t>(seed);
  int32_t mj = static_cast<int32_t>(kSeedConstant - mag);
  rs.table[55] = mj;
  int32_t mk = 1;
  // These 54 steps of 21, taken modulo 55, reach slots 1 to 54 once each, since 21 and 55 share no
  // factor. Slot 55 was filled above and slot 0 stays unused.
  for (int i = 21; i <= 1134; i += 21) {
    int ii = i % 55;
    rs.table[ii] = mk;
    mk = SubMod(mj, mk);
    mj = rs.table[ii];
  }
  for (int pass = 0; pass < 4; ++pass) {
    for (int i = 1; i <= 55; ++i) rs.table[i] = SubMod(rs.table[i], rs.table[1 + (i + 30) % 55]);
  }
  rs.index = 0;
}

int DrawRandom(RandomStream* rs) {
  if (++rs->index >= 56) rs->index = 1;
  // The partner lies 21 slots ahead, going round 1 to 55: index 34 pairs with 55 and index 35 with
  // 1. The result replaces the entry at index, so later draws build on it.
  int j = rs->index <= 34 ? rs->index + 21 : rs->index - 34;
  int32_t v = SubMod(rs->table[rs->index], rs->table[j]);
  rs->table[rs->index] = v;
  return v;
}

void SeedRandomStreams() {
  SeedRandomStream(static_cast<int>(static_cast<uint32_t>(host::CalendarSeconds())), kGlobalRandomStream);
  for (int i = 0; i < 10; ++i) {
    LastRandom = DrawRandom(&RandomStreams[kGlobalRandomStream]);
    SeedRandomStream(LastRandom, i);
  }
  // The seeding draws are not counted.
  RandomDrawCount = 0;
}

int NextRandom() {
  int v = DrawRandom(&RandomStreams[kGlobalRandomStream]);
  ++RandomDrawCount;
  LastRandom = v;
  return v;
}

int NextStreamRandom(int stream) {
  if (stream < 0 || stream >= 10) return 0;
  // Leaves LastRandom and RandomDrawCount alone; those follow the global stream.
  return DrawRandom(&RandomStreams[stream]);
}

long double NextRandomUnit() {
  // The factor is about 1 / 2147483647, scaling a draw to roughly 0 to 1. This draw is not counted
  // either.
  return static_cast<long double>(DrawRandom(&RandomStreams[kGlobalRandomStream])) * 4.656612875e-10L;
}

// ---- stopwatch ----

Timer::Timer() {
  frequency = host::CounterFrequency();
  counterAvailable = frequency > 0 ? 1 : 0;
  if (counterAvailable) {
    startCount = lastCount = host::CounterNow();
  } else {
    startTime = lastTime = static_cast<double>(host::MilliClock()) * 0.001;
  }
}

double Timer::Elapsed() {
  if (counterAvailable) {
    // A non-zero frozenCount replaces the live counter, so the elapsed time stands still.
    int64_t now = frozenCount ? frozenCount : host::CounterNow();
    return static_cast<double>(now - startCount) / static_cast<double>(frequency);
  }
  double now = frozenTime != 0 ? frozenTime : static_cast<double>(host::MilliClock()) * 0.001;
  return now - startTime;
}

void Timer::Restart() {
  if (counterAvailable) {
    // Restarting while frozen starts from the frozen value, so Elapsed then gives 0.
    startCount = lastCount = frozenCount ? frozenCount : host::CounterNow();
  } else {
    startTime = lastTime = frozenTime != 0 ? frozenTime : static_cast<double>(host::MilliClock()) * 0.001;
  }
}
