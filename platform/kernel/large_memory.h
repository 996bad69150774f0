// Zeroed memory for pixel buffers: window surfaces and bitmaps the size of a window.
//
// On the machines the stand-in runs on, the first touch of each 4 KiB page of fresh memory is
// a page fault, and a window-sized buffer (a few MiB) costs tens of milliseconds in faults
// alone: more than drawing into it. Buffers of a megabyte or more are therefore mapped on
// their own, aligned to 2 MiB and offered to the kernel for transparent huge pages, which
// fault in one 2 MiB page at a time. Smaller ones come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

// Zeroed bytes, or null when out of memory. Freed by FreeLarge with the same size.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

// For std::vector of pixels.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t count) {
    void* memory = AllocateLarge(count * sizeof(T));
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t count) { FreeLarge(memory, count * sizeof(T)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

}  // namespace platform
