// CreateStreamOnHGlobal: an IStream over a global memory block, with a reference count. It
// reads and writes the block in place; writing past the end grows the block.
#include <objidl.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/kernel/global_memory.h"

namespace {

// The stream holds the handle and a byte position, not the data pointer or size. Those are looked
// up through FindGlobalBlock on each operation, so a block resized between two calls is seen at
// its current size.
class HGlobalStream final : public IStream {
 public:
  HGlobalStream(HGLOBAL memory, bool deleteOnRelease) : memory_(memory), deleteOnRelease_(deleteOnRelease) {}

  HRESULT QueryInterface(REFIID, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      // The block goes first, while memory_ can still be read; the count is returned from a local
      // because the members are gone after the delete.
      if (deleteOnRelease_) GlobalFree(memory_);
      delete this;
    }
    return left;
  }

  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
    platform::GlobalBlock* block = platform::FindGlobalBlock(memory_);
    // A null buffer is accepted only together with a count of zero.
    if (!block || (!buffer && bytes)) return STG_E_INVALIDPOINTER;
    // Seek or a shrinking SetSize can leave the position past the end, where the unsigned
    // subtraction would wrap to a huge number; such a position has nothing available.
    const ULONGLONG available = position_ < block->size ? block->size - position_ : 0;
    const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>(bytes, available));
    if (count) std::memcpy(buffer, static_cast<const char*>(block->data) + position_, count);
    position_ += count;
    if (read) *read = count;
    // A short read still delivers what there was: with size 10 and position 8, asking for 5 copies
    // 2, moves to 10 and returns S_FALSE.
    return count == bytes ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override {
    platform::GlobalBlock* block = platform::FindGlobalBlock(memory_);
    if (!block || (!buffer && bytes)) return STG_E_INVALIDPOINTER;
    // With size 10 and position 8, writing 5 bytes resizes the block to 13; writing 2 fits and
    // leaves the size alone. A failed resize returns before the position moves.
    if (position_ + bytes > block->size && !platform::ResizeGlobalBlock(block, position_ + bytes)) {
      return STG_E_MEDIUMFULL;
    }
    // The data pointer is read after the resize, which may have changed it.
    if (bytes) std::memcpy(static_cast<char*>(block->data) + position_, buffer, bytes);
    position_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    platform::GlobalBlock* block = platform::FindGlobalBlock(memory_);
    if (!block) return STG_E_INVALIDFUNCTION;
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET:
        break;
      case STREAM_SEEK_CUR:
        base = static_cast<LONGLONG>(position_);
        break;
      case STREAM_SEEK_END:
        base = static_cast<LONGLONG>(block->size);
        break;
      default:
        return STG_E_INVALIDFUNCTION;
    }
    const LONGLONG target = base + move.QuadPart;
    // Only a target before the start is refused, and the position then stays put. One past the end
    // is accepted without growing the block; a later Write does that.
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(target);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  // The position is left as it was, even when the new size falls below it.
  HRESULT SetSize(ULARGE_INTEGER size) override {
    platform::GlobalBlock* block = platform::FindGlobalBlock(memory_);
    if (!block) return STG_E_INVALIDFUNCTION;
    return platform::ResizeGlobalBlock(block, size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
  }

  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // Write changes the block directly, so nothing is held back for a commit.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    platform::GlobalBlock* block = platform::FindGlobalBlock(memory_);
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = block ? block->size : 0;
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
  }

 private:
  HGLOBAL memory_;
  bool deleteOnRelease_;
  ULONGLONG position_ = 0;
  // The first reference belongs to the caller of CreateStreamOnHGlobal.
  std::atomic<ULONG> references_{1};
};

}  // namespace

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!memory) {
    // The new block starts empty and grows with the writes. It follows deleteOnRelease like a
    // passed one, so with FALSE it outlives the stream.
    memory = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!memory) return E_OUTOFMEMORY;
  } else if (!platform::FindGlobalBlock(memory)) {
    return E_INVALIDARG;
  }
  *stream = new HGlobalStream(memory, deleteOnRelease != FALSE);
  return S_OK;
}
