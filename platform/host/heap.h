#pragma once
// The process heap: a thread-safe block allocator the counted heap functions draw from.
#include <cstddef>

namespace host {

using HeapHandle = void*;

// The run-time heap of the process (never null).
HeapHandle GetProcessHeap();
// A block of `size` bytes from the heap, or null when it cannot be had.
void* HeapAlloc(HeapHandle heap, std::size_t size);
// Returns a block taken with HeapAlloc; null is ignored.
void HeapFree(HeapHandle heap, void* block);
// Test hook: the next `count` allocations fail (0 turns it off).
void FailNextHeapAllocs(int count);

}  // namespace host
