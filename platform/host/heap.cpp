/*
 * Draws blocks from malloc and free, with a shared counter that lets tests force failures.
 */
#include "host/heap.h"

#include <atomic>
#include <cstdlib>

namespace host {
namespace {
int g_heapTag = 0;
std::atomic<int> g_failCount{0};
}  // namespace

HeapHandle GetProcessHeap() { return &g_heapTag; }

void* HeapAlloc(HeapHandle heap, std::size_t size) {
  if (!heap) return nullptr;
  int f = g_failCount.load();
  while (f > 0) {
    // A failed exchange reloads f, so concurrent callers use up each forced failure once.
    if (g_failCount.compare_exchange_weak(f, f - 1)) return nullptr;
  }
  // malloc(0) may return null, which would look like a failure.
  return std::malloc(size ? size : 1);
}

void HeapFree(HeapHandle heap, void* block) {
  if (block) std::free(block);
}

void FailNextHeapAllocs(int count) { g_failCount = count; }

}  // namespace host
