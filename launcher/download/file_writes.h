// The writes of one downloaded file, done off the worker by the digest threads. The worker
// queues what a transfer hands over (copied into blocks, so that one write to the file covers
// many of libcurl's small chunks) and the steps that must follow those bytes onto the disk:
// telling the file's digest how far the file is final, saving or deleting its resume record.
// One thread at a time works on a file, in the order of the queue, so a record never counts
// bytes that are not on disk yet and a later answer's bytes overwrite an earlier one's.
//
// A write that fails (the disk is full) is kept for the segment that queued it: the worker
// takes it when the segment's transfer ends and fetches the segment again from there. Until it
// has been taken, the steps that would build on the missing bytes (digest, record) are
// skipped; deleting a record is never skipped.
//
// Threads: Write, ExtendDigest, Then, QueuedBytes, Failed, TakeFailure, Mark, Reached and Drain
// are called on the worker; the digest threads do the rest.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/file_handle.h"

class FileDigest;
struct DigestPoolSignal;
struct WriteBuffer;

class FileWrites {
 public:
  // A write that did not reach the file: the first byte that is not there, how many bytes the
  // write held, the system's error code, and whether positioning the file failed.
  struct Failure {
    int64_t offset = 0;
    size_t length = 0;
    uint32_t error = 0;
    bool seek = false;
  };

  ~FileWrites();

  // Queues the `length` bytes at `offset`, written through `file` for the segment `owner`;
  // once on disk they are handed to `digest` (null: none).
  void Write(const std::shared_ptr<FileHandle>& file, int32_t owner, int64_t offset, const char* data,
             size_t length, const std::shared_ptr<FileDigest>& digest);
  // The file is final before `end` once what is queued now is written.
  void ExtendDigest(const std::shared_ptr<FileDigest>& digest, int64_t end, bool skippable);
  // Runs `step` once what is queued now is written (skipped after a failed write when
  // `skippable`).
  void Then(std::function<void()> step, bool skippable);

  // Bytes queued and not yet written (the blocks holding them, counted whole).
  size_t QueuedBytes() const { return queuedBytes_.load(std::memory_order_relaxed); }
  // True when a write of `owner` failed and has not been taken.
  bool Failed(int32_t owner) const;
  // Whether any owner has a failure not yet taken.
  bool AnyFailed() const { return failureCount_.load(std::memory_order_acquire) > 0; }
  bool TakeFailure(int32_t owner, Failure& failure);
  // Everything queued so far; Reached tells when it is all done (written, or skipped).
  uint64_t Mark() const { return queued_; }
  bool Reached(uint64_t mark) const;
  // Returns once everything queued is done and the file handles the queue held are closed:
  // what no thread works on is done by the caller.
  void Drain();

 private:
  friend class FileDigester;
  struct Operation;

  explicit FileWrites(std::shared_ptr<DigestPoolSignal> signal, bool inlineWrites);
  // Under the signal's mutex: appends the operation and tells the threads.
  void Queue(Operation operation);
  // Digest thread (or the caller, without threads): does the queue's operations, up to a slice
  // of bytes; `lock` holds the signal's mutex, released while the disk works.
  void Perform(std::unique_lock<std::mutex>& lock, size_t sliceBytes);
  // Unlocked: does one operation; a failed write is returned in `failure`.
  static bool Execute(Operation& operation, bool skipSteps, Failure& failure);

  const std::shared_ptr<DigestPoolSignal> signal_;
  // No threads (none could start, or the pool has stopped): every operation is done at once
  // by the caller. Guarded by the signal's mutex.
  bool inline_;
  // Worker only: operations queued.
  uint64_t queued_ = 0;
  std::atomic<size_t> queuedBytes_{0};
  std::atomic<int32_t> failureCount_{0};
  // Guarded by the signal's mutex.
  std::deque<Operation> operations_;
  uint64_t done_ = 0;
  bool claimed_ = false;
  std::map<int32_t, Failure> failures_;
};
