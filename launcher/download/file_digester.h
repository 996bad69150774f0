// The MD5 of files, computed off the worker. A download's digest follows the file while it
// arrives: the worker tells it how far the file is final on disk, and a digest thread reads up
// to there (from the page cache, just written) and digests it, so the check at the file's end
// waits only for the last bytes. A file already on disk is digested whole the same way, so
// the worker never reads a file itself and keeps pumping transfers, sending progress and
// answering the game client while the disk works.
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
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "base/md5.h"
#include "base/thread.h"

class FileDigester;

class FileDigest {
 public:
  // Bytes before `end` are final on disk.
  void Extend(int64_t end);
  // True once the whole file is digested: `digestText` is its MD5, or empty when the file
  // could not be read as far as its size.
  bool Result(std::string& digestText) const;

 private:
  friend class FileDigester;
  struct Signal;

  FileDigest(std::shared_ptr<Signal> signal, std::string localPath, int64_t size);
  // Digest thread: digests up to `end`; false when the file cannot be read that far.
  bool DigestUpTo(int64_t end, std::vector<char>& buffer);

  const std::shared_ptr<Signal> signal_;
  const std::string localPath_;
  const int64_t size_;
  // Guarded by the signal's mutex.
  int64_t readyEnd_ = 0;
  int64_t wokenAt_ = 0;  // readyEnd_ when a thread was last woken for this file
  bool claimed_ = false;  // a digest thread works on it
  bool finished_ = false;
  std::string digestText_;
  // The claiming digest thread only.
  int64_t digested_ = 0;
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
  // A digest of the first `size` bytes of a file that is on disk already.
  std::shared_ptr<FileDigest> DigestWholeFile(const std::string& localPath, int64_t size);
  // Ends the threads (the digests left are abandoned); Begin starts them again.
  void Stop();
  // Tests hold the threads back: while held they take up no file.
  void SetHeldForTesting(bool held);

 private:
  class DigestThread;

  void Run();
  // Claims the next digest with bytes ready that no thread works on, in turn; null when there
  // is none.
  std::shared_ptr<FileDigest> ClaimNextWithWork();

  const std::shared_ptr<FileDigest::Signal> signal_;
  // Guarded by the signal's mutex.
  std::vector<std::weak_ptr<FileDigest>> digests_;
  bool stopping_ = false;
  bool held_ = false;
  // Worker only.
  std::vector<std::unique_ptr<DigestThread>> threads_;
};
