#pragma once
// The engine's smallest pieces: counted heap blocks, the growable array, the
// subtractive random streams and the stopwatch.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/heap.h"
#include "host/result.h"

using HResult = host::Result;

// The run-time heap every counted block comes from (taken at entry).
extern host::HeapHandle ProcessHeap;
// Blocks currently taken through the counted functions.
extern std::atomic<int> LiveBlockCount;

void* HeapAllocCounted(size_t size);
void HeapFreeCounted(void* block);
template <typename T>
void DeleteBlock(T* block) {
  delete block;
}

// A growable array of pointers (pointerMode != 0) or of elements stored by value.
// One object keeps to one allocator family for its whole life: the run-time family
// (Resize, Push, DeleteDynArray) or the heap family (HeapGrow and the Heap* calls).
struct DynArray {
  int pointerMode = 0;
  void* items = nullptr;
  int elemSize = 0;
  unsigned count = 0;
  unsigned capacity = 0;

  // Run-time family.
  HResult Resize(unsigned newCount);
  HResult Push(const void* item);
  // Heap family.
  void* HeapGrow(unsigned addCount, float factor, unsigned* newCapacity);
  HResult HeapReserve(unsigned target, int growFlag);
  HResult HeapResize(unsigned newCount);
  HResult HeapPush(const void* item);
  // Frees heap-family storage (the run-time family uses DeleteDynArray).
  void HeapRelease();

  template <typename T>
  T* As() const {
    return static_cast<T*>(items);
  }
  void* PointerAt(unsigned i) const { return static_cast<void**>(items)[i]; }
};

// Frees the storage of a run-time-family array made with new, and the array.
void DeleteDynArray(DynArray* array);
// Frees only the run-time-family storage of an embedded array.
void FreeDynArrayStorage(DynArray* array);

// Subtractive generator with a 55-entry table.
struct RandomStream {
  int index = 0;
  int table[56] = {};
};

constexpr int kRandomStreamCount = 11;
constexpr int kGlobalRandomStream = 10;
extern RandomStream RandomStreams[kRandomStreamCount];
extern int LastRandom;
extern int RandomDrawCount;

void SeedRandomStream(int seed, int stream);
void SeedRandomStreams();
int NextRandom();
int NextStreamRandom(int stream);
long double NextRandomUnit();
// One draw of a given stream record (the shared step of the calls above).
int DrawRandom(RandomStream* rs);

// Stopwatch on the high-resolution counter.
struct Timer {
  int counterAvailable = 0;
  int64_t frequency = 0;
  int64_t frozenCount = 0;
  int64_t lastCount = 0;
  int64_t startCount = 0;
  double frozenTime = 0;
  double lastTime = 0;
  double startTime = 0;

  Timer();
  double Elapsed();
  void Restart();
};
