#include "launcher/download/file_writes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "launcher/download/digest_pool_signal.h"
#include "launcher/download/file_digester.h"

namespace {

// Spare buffers kept for the next blocks, so a stream of files costs no fresh memory.
constexpr size_t kMaxSpareWriteBuffers = 64;
// A new write coalesces with the last write of the queue when no more than this many steps
// (digest, record) were queued after it.
constexpr int kMaxStepsPassed = 4;

}  // namespace

struct FileWrites::Operation {
  enum class Kind { kWrite, kExtend, kStep };
  Kind kind = Kind::kWrite;
  bool skippable = false;
  // kWrite: the bytes, where they go and through which handle, for which segment.
  std::shared_ptr<FileHandle> file;
  int32_t owner = 0;
  int64_t offset = 0;
  std::unique_ptr<WriteBuffer> buffer;
  // kWrite: handed the bytes once written; kExtend: told the file is final before `end`.
  std::shared_ptr<FileDigest> digest;
  int64_t end = 0;
  std::function<void()> step;
};

FileWrites::FileWrites(std::shared_ptr<DigestPoolSignal> signal, bool inlineWrites)
    : signal_(std::move(signal)), inline_(inlineWrites) {}

FileWrites::~FileWrites() = default;

void FileWrites::Queue(Operation operation) {
  if (operation.buffer) queuedBytes_.fetch_add(kWriteBufferBytes, std::memory_order_relaxed);
  operations_.push_back(std::move(operation));
  ++queued_;
  signal_->workAdded = true;
}

void FileWrites::Write(const std::shared_ptr<FileHandle>& file, int32_t owner, int64_t offset, const char* data,
                       size_t length, const std::shared_ptr<FileDigest>& digest) {
  std::unique_lock lock(signal_->mutex);
  while (length > 0) {
    // The queue's last write, when the bytes continue it: steps queued after it only wait
    // longer for more bytes to be on disk, which they may.
    Operation* last = nullptr;
    int passed = 0;
    for (auto it = operations_.rbegin(); it != operations_.rend() && passed <= kMaxStepsPassed; ++it, ++passed) {
      if (it->kind != Operation::Kind::kWrite) continue;
      if (it->file == file && it->owner == owner && it->digest == digest &&
          it->offset + static_cast<int64_t>(it->buffer->used) == offset && it->buffer->used < kWriteBufferBytes) {
        last = &*it;
      }
      break;
    }
    if (!last) {
      Operation operation;
      operation.file = file;
      operation.owner = owner;
      operation.offset = offset;
      operation.digest = digest;
      if (signal_->spareWriteBuffers.empty()) {
        // Not zeroed: only the bytes handed over are ever written.
        operation.buffer.reset(new WriteBuffer);
      } else {
        operation.buffer = std::move(signal_->spareWriteBuffers.back());
        signal_->spareWriteBuffers.pop_back();
      }
      Queue(std::move(operation));
      continue;
    }
    WriteBuffer& buffer = *last->buffer;
    const size_t copied = std::min(length, kWriteBufferBytes - buffer.used);
    std::memcpy(buffer.bytes + buffer.used, data, copied);
    buffer.used += copied;
    data += copied;
    offset += static_cast<int64_t>(copied);
    length -= copied;
    // A full block is worth a thread's wake-up at once; smaller ones wait for the worker's
    // step to end.
    if (buffer.used == kWriteBufferBytes && !claimed_ && signal_->waiting > 0) signal_->wake.notify_one();
  }
  if (inline_) Perform(lock, SIZE_MAX);
}

void FileWrites::ExtendDigest(const std::shared_ptr<FileDigest>& digest, int64_t end, bool skippable) {
  std::unique_lock lock(signal_->mutex);
  // A later extension of the same digest replaces the last one: it follows every write queued.
  if (!operations_.empty()) {
    Operation& last = operations_.back();
    if (last.kind == Operation::Kind::kExtend && last.digest == digest && last.skippable == skippable) {
      last.end = std::max(last.end, end);
      return;
    }
  }
  Operation operation;
  operation.kind = Operation::Kind::kExtend;
  operation.skippable = skippable;
  operation.digest = digest;
  operation.end = end;
  Queue(std::move(operation));
  if (inline_) Perform(lock, SIZE_MAX);
}

void FileWrites::Then(std::function<void()> step, bool skippable) {
  std::unique_lock lock(signal_->mutex);
  Operation operation;
  operation.kind = Operation::Kind::kStep;
  operation.skippable = skippable;
  operation.step = std::move(step);
  Queue(std::move(operation));
  if (inline_) Perform(lock, SIZE_MAX);
}

bool FileWrites::Failed(int32_t owner) const {
  if (failureCount_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard hold(signal_->mutex);
  return failures_.count(owner) > 0;
}

bool FileWrites::TakeFailure(int32_t owner, Failure& failure) {
  if (failureCount_.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard hold(signal_->mutex);
  auto found = failures_.find(owner);
  if (found == failures_.end()) return false;
  failure = found->second;
  failures_.erase(found);
  failureCount_.store(static_cast<int32_t>(failures_.size()), std::memory_order_release);
  return true;
}

bool FileWrites::Reached(uint64_t mark) const {
  std::lock_guard hold(signal_->mutex);
  return done_ >= mark;
}

void FileWrites::Drain() {
  std::unique_lock lock(signal_->mutex);
  while (done_ < queued_) {
    // What no thread has taken up yet is written here rather than waited for.
    if (!claimed_) {
      claimed_ = true;
      Perform(lock, SIZE_MAX);
      claimed_ = false;
      continue;
    }
    signal_->writesDone.wait(lock);
  }
}

void FileWrites::Perform(std::unique_lock<std::mutex>& lock, size_t sliceBytes) {
  size_t performed = 0;
  while (!operations_.empty() && performed < sliceBytes) {
    Operation operation = std::move(operations_.front());
    operations_.pop_front();
    const bool skipSteps = !failures_.empty();
    lock.unlock();
    Failure failure;
    const bool written = Execute(operation, skipSteps, failure);
    std::unique_ptr<WriteBuffer> buffer = std::move(operation.buffer);
    const int32_t owner = operation.owner;
    // The handle, digest and step go before the operation counts as done: a barrier sees the
    // file closed.
    operation = Operation{};
    lock.lock();
    if (!written) {
      // The segment goes on from its first byte that is not on disk.
      auto [entry, added] = failures_.try_emplace(owner, failure);
      if (!added && failure.offset < entry->second.offset) entry->second = failure;
      failureCount_.store(static_cast<int32_t>(failures_.size()), std::memory_order_release);
    }
    if (buffer) {
      performed += buffer->used;
      queuedBytes_.fetch_sub(kWriteBufferBytes, std::memory_order_relaxed);
      if (signal_->spareWriteBuffers.size() < kMaxSpareWriteBuffers) {
        buffer->used = 0;
        signal_->spareWriteBuffers.push_back(std::move(buffer));
      }
    }
    ++done_;
  }
  signal_->writesDone.notify_all();
}

bool FileWrites::Execute(Operation& operation, bool skipSteps, Failure& failure) {
  switch (operation.kind) {
    case Operation::Kind::kExtend:
      if (!skipSteps || !operation.skippable) operation.digest->Extend(operation.end);
      return true;
    case Operation::Kind::kStep:
      if (!skipSteps || !operation.skippable) operation.step();
      return true;
    case Operation::Kind::kWrite:
      break;
  }
  const WriteBuffer& buffer = *operation.buffer;
  failure.length = buffer.used;
  LARGE_INTEGER offset;
  offset.QuadPart = operation.offset;
  if (!SetFilePointerEx(operation.file->get(), offset, nullptr, FILE_BEGIN)) {
    failure.offset = operation.offset;
    failure.error = GetLastError();
    failure.seek = true;
    return false;
  }
  DWORD written = 0;
  const bool complete = WriteFile(operation.file->get(), buffer.bytes, static_cast<DWORD>(buffer.used), &written,
                                  nullptr) &&
                        written == buffer.used;
  // Only what reached the file is handed to the digest.
  if (operation.digest && written > 0) operation.digest->Feed(operation.offset, buffer.bytes, written);
  if (complete) return true;
  failure.error = GetLastError();
  failure.offset = operation.offset + written;
  return false;
}
