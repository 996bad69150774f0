// What the digest threads and the worker share: one mutex for every digest and write queue of
// the pool, the wake-up of waiting threads, and the blocks of bytes kept for reuse.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

struct FedBlock;

// One write to a file covers this much of what libcurl handed over in small chunks.
inline constexpr size_t kWriteBufferBytes = size_t{128} << 10;

struct WriteBuffer {
  size_t used = 0;
  char bytes[kWriteBufferBytes];
};

struct DigestPoolSignal {
  std::mutex mutex;
  std::condition_variable wake;
  // A file's writes have all been done (the worker waits on it at a barrier).
  std::condition_variable writesDone;
  std::vector<std::unique_ptr<FedBlock>> spareBlocks;
  std::vector<std::unique_ptr<WriteBuffer>> spareWriteBuffers;
  // Bytes became ready or writes were queued since the threads were last woken; threads
  // waiting for work.
  bool workAdded = false;
  int waiting = 0;
};
