// The MD5 of files while they download. The worker tells each file's digest how far the file
// is final on disk; a thread of its own reads up to there (from the page cache, just written)
// and digests it. The check at a file's end then waits only for the last bytes, and the
// worker keeps pumping transfers while files are digested.
//
// Threads: FileDigester::Begin, FileDigest::Extend and FileDigest::Result are called on the
// worker; everything else runs on the digest thread. A digest the worker lets go of is
// dropped by the thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/md5.h"
#include "base/thread.h"
#include "base/file_handle.h"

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
  int64_t wokenAt_ = 0;  // readyEnd_ when the thread was last woken for this file
  bool finished_ = false;
  std::string digestText_;
  // Digest thread only.
  int64_t digested_ = 0;
  Md5Context context_;
  FileHandle file_;
};

class FileDigester : public zbase::Thread {
 public:
  FileDigester();
  ~FileDigester() override;

  // A digest of the file at `localPath` of `size` bytes; nothing of it is ready yet. Starts
  // the thread on first use; null when it cannot run.
  std::shared_ptr<FileDigest> Begin(const std::string& localPath, int64_t size);
  // Ends the thread (the digests left are abandoned); Begin starts it again.
  void Stop();

 private:
  void Run() override;
  // The next digest with bytes ready, in turn; null when there is none.
  std::shared_ptr<FileDigest> NextWithWork();

  const std::shared_ptr<FileDigest::Signal> signal_;
  // Guarded by the signal's mutex.
  std::vector<std::weak_ptr<FileDigest>> digests_;
  bool stopping_ = false;
  bool started_ = false;
};
