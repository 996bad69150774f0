// Thread-local storage: TlsAlloc, TlsGetValue, TlsSetValue, TlsFree.
#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// As many slots as Windows offers.
constexpr DWORD kSlotCount = 1088;

// Each slot has a generation that grows on every allocation and every release: odd while the
// slot is allocated. A thread's value counts only when it was stored under the current
// generation, so a freed and re-allocated slot reads null in every thread, as on Windows.
struct Slots {
  std::mutex lock;  // orders allocations and releases
  std::array<std::atomic<uint32_t>, kSlotCount> generation{};
};

Slots& TheSlots() {
  static Slots* slots = new Slots;  // used by threads that outlive static destructors
  return *slots;
}

struct Value {
  void* value = nullptr;
  uint32_t generation = 0;
};
thread_local std::vector<Value> t_values;

bool IsAllocated(uint32_t generation) { return generation % 2 == 1; }

// The slot's current generation, or 0 (never allocated) for an index that is not allocated.
uint32_t LiveGeneration(DWORD index) {
  if (index >= kSlotCount) return 0;
  uint32_t generation = TheSlots().generation[index].load(std::memory_order_acquire);
  return IsAllocated(generation) ? generation : 0;
}

}  // namespace

DWORD WINAPI TlsAlloc() {
  Slots& slots = TheSlots();
  std::lock_guard<std::mutex> guard(slots.lock);
  for (DWORD index = 0; index < kSlotCount; ++index) {
    std::atomic<uint32_t>& generation = slots.generation[index];
    if (IsAllocated(generation.load(std::memory_order_relaxed))) continue;
    generation.fetch_add(1, std::memory_order_release);
    return index;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

LPVOID WINAPI TlsGetValue(DWORD index) {
  uint32_t generation = LiveGeneration(index);
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (index >= t_values.size() || t_values[index].generation != generation) return nullptr;
  return t_values[index].value;
}

BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  uint32_t generation = LiveGeneration(index);
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (index >= t_values.size()) t_values.resize(index + 1);
  t_values[index] = {value, generation};
  return TRUE;
}

BOOL WINAPI TlsFree(DWORD index) {
  if (index >= kSlotCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Slots& slots = TheSlots();
  std::lock_guard<std::mutex> guard(slots.lock);
  std::atomic<uint32_t>& generation = slots.generation[index];
  if (!IsAllocated(generation.load(std::memory_order_relaxed))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  generation.fetch_add(1, std::memory_order_release);
  return TRUE;
}
