// Global memory blocks: a handle owns a byte buffer and counts its locks. Blocks of images and
// resource entries are handed around as these and read through CreateStreamOnHGlobal.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/kernel/global_memory.h"

namespace platform {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_set<GlobalBlock*>& Blocks() {
  static auto* blocks = new std::unordered_set<GlobalBlock*>;
  return *blocks;
}

// The largest block handed out: what a 32-bit size field of a resource could ask for.
constexpr SIZE_T kMaxBlock = SIZE_T{1} << 32;

}  // namespace

GlobalBlock* FindGlobalBlock(HGLOBAL handle) {
  std::lock_guard<std::mutex> hold(Lock());
  auto* block = static_cast<GlobalBlock*>(handle);
  return handle && Blocks().count(block) ? block : nullptr;
}

bool ResizeGlobalBlock(GlobalBlock* block, SIZE_T bytes) {
  if (bytes > kMaxBlock) return false;
  void* grown = std::realloc(block->data, bytes ? bytes : 1);
  if (!grown) return false;
  if (bytes > block->size) std::memset(static_cast<char*>(grown) + block->size, 0, bytes - block->size);
  block->data = grown;
  block->size = bytes;
  return true;
}

}  // namespace platform

using platform::GlobalBlock;

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto* block = new GlobalBlock;
  if (bytes && !platform::ResizeGlobalBlock(block, bytes)) {
    delete block;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  (void)flags;  // zero-filled always; movable and fixed blocks behave alike here
  std::lock_guard<std::mutex> hold(platform::Lock());
  platform::Blocks().insert(block);
  return block;
}

LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  GlobalBlock* block = platform::FindGlobalBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (block->size == 0) return nullptr;  // a discarded (empty) block cannot be locked
  ++block->locks;
  return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  GlobalBlock* block = platform::FindGlobalBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->locks > 0) --block->locks;
  SetLastError(NO_ERROR);
  return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  GlobalBlock* block = platform::FindGlobalBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  {
    std::lock_guard<std::mutex> hold(platform::Lock());
    platform::Blocks().erase(block);
  }
  std::free(block->data);
  delete block;
  return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  GlobalBlock* block = platform::FindGlobalBlock(handle);
  return block ? block->size : 0;
}
