// The MD5 of files, computed off the worker. A download's digest follows the file while it
// arrives: the worker hands it the bytes it writes that continue what the digest has, and tells
// it how far the file is final on disk; a digest thread digests the bytes handed over and reads
// back from the file (from the page cache, just written) only what it was not handed, such as
// the later segments of a large file. The check at the file's end waits only for the last
// bytes. A file already on disk is digested whole the same way, so the worker never reads a
// file itself and keeps pumping transfers, sending progress and answering the game client
// while the disk works.
//
// A small pool of threads does the reading, one file per thread at a time: several large files
// are digested side by side, and a thread turns to the next file after each slice, so one
// large file does not hold up the check of a small one.
//
// Threads: FileDigester::Begin, FileDigester::DigestWholeFile, FileDigest::Extend and
// FileDigest::Result are called on the worker; everything else runs on the digest threads. A
// digest the worker lets go of is dropped by the threads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "base/md5.h"
#include "base/thread.h"

class FileDigester;
class FileWrites;
struct FedBlock;
struct DigestPoolSignal;

class FileDigest {
 public:
  // The `length` bytes at `offset` have just been written. When they continue what the digest
  // has (or has been handed), they are kept for the digest thread, so that it need not read
  // them back; others are read from the file once final. Worker.
  void Feed(int64_t offset, const char* data, size_t length);
  // Bytes before `end` are final on disk. The threads take them up once woken.
  void Extend(int64_t end);
  // True once the whole file is digested: `digestText` is its MD5, or empty when the file
  // could not be read as far as its size.
  bool Result(std::string& digestText) const;

 private:
  friend class FileDigester;

  FileDigest(std::shared_ptr<DigestPoolSignal> signal, std::string localPath, int64_t size);
  // Digest thread: digests up to `end` from the file; false when it cannot be read that far.
  bool DigestUpTo(int64_t end, std::vector<char>& buffer);
  // Under the signal's mutex: drops handed bytes that the file has given already.
  void DropDigestedFeed();
  // Under the signal's mutex: hands the blocks back for other files.
  void RecycleBlocks(std::deque<std::unique_ptr<FedBlock>>& blocks);

  const std::shared_ptr<DigestPoolSignal> signal_;
  const std::string localPath_;
  const int64_t size_;
  // Guarded by the signal's mutex.
  int64_t readyEnd_ = 0;
  bool claimed_ = false;  // a digest thread works on it
  bool finished_ = false;
  std::string digestText_;
  // Bytes handed over and not yet digested, in blocks, which begin at offset fedStart_.
  std::deque<std::unique_ptr<FedBlock>> fed_;
  size_t fedSize_ = 0;
  int64_t fedStart_ = 0;
  // The claiming digest thread only.
  int64_t digested_ = 0;
  int64_t fileAt_ = 0;  // where file_ reads next
  Md5Context context_;
  FileHandle file_;
};

class FileDigester {
 public:
  FileDigester();
  ~FileDigester();
  FileDigester(const FileDigester&) = delete;
  FileDigester& operator=(const FileDigester&) = delete;

  // A digest of the file at `localPath` of `size` bytes; nothing of it is ready yet. Starts
  // the threads on first use; null when none can run.
  std::shared_ptr<FileDigest> Begin(const std::string& localPath, int64_t size);
  // A digest of the first `size` bytes of a file that is on disk already; the threads are
  // woken for it at once.
  std::shared_ptr<FileDigest> DigestWholeFile(const std::string& localPath, int64_t size);
  // The writes of a downloaded file, done by the same threads in the order they were queued
  // (file_writes.h). Without threads, each is done at once on the caller's thread.
  std::shared_ptr<FileWrites> BeginWrites();
  // Wakes as many waiting threads as there are files with bytes to take up or write since the
  // last call. The worker calls it once per step, not for every chunk or file: each wake-up of a
  // thread costs more than a small file's digest.
  void WakeThreads();
  // Ends the threads (the digests left are abandoned; the writes left are done first); Begin
  // starts them again.
  void Stop();
  // Tests hold the threads back: while held they take up no file to digest (writes go on).
  void SetHeldForTesting(bool held);
  // Tests hold the writes back: while held only a barrier (FileWrites::Drain) writes.
  void SetWritesHeldForTesting(bool held);

 private:
  class DigestThread;

  void Run();
  // Starts the threads when none run; false when none can.
  bool StartThreads();
  // Claims the next digest with bytes ready that no thread works on, in turn; null when there
  // is none.
  std::shared_ptr<FileDigest> ClaimNextWithWork();
  // Claims the next file with writes queued that no thread works on, in turn.
  std::shared_ptr<FileWrites> ClaimNextWrites();
  // Under the signal's mutex (held by `lock`): digests the claimed file's next slice.
  void DigestSlice(const std::shared_ptr<FileDigest>& digest, std::unique_lock<std::mutex>& lock,
                   std::vector<char>& buffer);

  const std::shared_ptr<DigestPoolSignal> signal_;
  // Guarded by the signal's mutex.
  std::vector<std::weak_ptr<FileDigest>> digests_;
  std::vector<std::weak_ptr<FileWrites>> writes_;
  bool stopping_ = false;
  bool held_ = false;
  bool writesHeld_ = false;
  // Worker only.
  std::vector<std::unique_ptr<DigestThread>> threads_;
};
