// The launcher's one downloader. A file is fetched into a local path from one of several
// mirror base URLs, cut into segments (32 MiB) that run as separate ranged transfers on one
// multiplexing libcurl multi handle, at most five at once. Progress is kept in a resume record
// beside the file ("<path>.cfg"), so a later run, also after a crash, fetches only what is
// missing; the finished file is checked against its MD5 and fetched again on a mismatch. Each
// file's outcome reaches the caller through its FileDoneCallback with a DownloadResult code.
//
// The update states queue files with DownloadFile; Pump, called on every worker tick, moves
// the transfers along. Only answers 200 and 206 are written (a segment that does not start at
// offset 0 needs a 206 for the offset it asked for), failures cost an attempt of the current
// mirror unless the attempt made progress, and two downloads of the same local path never
// run at once: the later one waits until the earlier one has ended.
//
// Threads: everything runs on the worker thread (kMiscThreadId), except IsPaused, which any
// thread may call. `lock_` guards the list of active transfers for the UI thread's access.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/lock.h"
#include "launcher/engine/curl_handles.h"
#include "launcher/engine/download_callbacks.h"
#include "launcher/engine/download_task.h"
#include "launcher/engine/file_digester.h"
#include "launcher/engine/segment_layout.h"

class DownloadHost;

inline constexpr int32_t kMaxActiveTransfers = 5;
// Easy handles are made this many at a time when the pool is empty.
inline constexpr int32_t kHandlePoolBatch = 5;
inline constexpr int32_t kAttemptsPerMirror = 3;
// The trace log of download failures, in the save folder; emptied by Init.
inline constexpr const char* kTraceLogName = "dltrace.log";

class DownloadManager {
 public:
  static DownloadManager& Instance();

  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Set-up when the worker starts: the multi handle and the handle pool, an empty trace log.
  void Init();
  // When the worker ends: stops every transfer without callbacks and releases every libcurl
  // handle. Init may follow again.
  void Shutdown();
  // The launcher model's side (not owned; null for none). Set before Init.
  void SetHost(DownloadHost* host);

  // The base URLs the next files are fetched from, in order of preference.
  void SetMirrors(std::vector<std::string> urls);
  const std::vector<std::string>& mirrors() const { return mirrors_; }

  // The bytes of the current batch: the caller sets the total once it has queued the batch;
  // the downloaded count grows with every written byte and every byte found already present.
  void SetTotalBytes(int64_t bytes) { totalBytes_ = bytes; }
  int64_t totalBytes() const { return totalBytes_; }
  int64_t downloadedBytes() const { return downloadedBytes_; }

  // Queues a file: `urlPath` below a mirror into `localPath`, `size` bytes with the MD5 `md5`
  // (empty: not checked). The callback comes once the file is done (for a file of several
  // segments, once per segment that fails). A file already present with its MD5 and an empty
  // file are done at once. Callers pass attempt 0 and mirror index 0.
  void DownloadFile(const std::string& urlPath, const std::string& localPath, const std::string& md5,
                    int64_t size, FileDoneCallback fileDone, SpeedCallback speedCallback, int32_t user,
                    int32_t attempt = 0, int32_t mirrorIndex = 0);
  // One scheduling step: moves data, finishes ended transfers, starts queued ones.
  void Pump();
  // Drops every queued and running download without callbacks (resume records stay) and
  // switches to `mode` (0 game downloads, 1 pre-downloads), which selects the speed limit.
  void CancelAll(int32_t mode);

  // The user's pause: no transfer starts and running ones hold still until Resume.
  void Pause();
  void Resume();
  bool IsPaused() const { return paused_.load(std::memory_order_acquire); }

  // True when `path` has a resume record that names `md5`.
  bool HasResumeFile(const std::string& path, const std::string& md5) const;

  // Appends the line, as given, to the trace log.
  void AppendTrace(const std::string& line);

  // Tests cut files into smaller segments, and trust their own certificate authority (set
  // before Init).
  void SetSegmentSizeForTesting(int64_t bytes) { segmentSize_ = bytes; }
  void SetCaFileForTesting(std::string path) { caFile_ = std::move(path); }

 private:
  using TaskPointer = std::unique_ptr<DownloadTask>;

  DownloadManager() = default;
  ~DownloadManager();

  // Queueing.
  void QueueFile(FileRequest request);
  void FinishEmptyFile(const FileRequest& request);
  void QueueSegments(const FileRequest& request, const std::vector<SegmentInfo>& segments);
  TaskPointer CreateTask(const FileRequest& request, const SegmentInfo& segment);
  void RecordSegment(const DownloadTask& task);
  // Removes the task's segment from its file's record; the number of segments left.
  size_t RemoveSegment(const DownloadTask& task);
  // A task of the path has ended; the path's next waiting request may start.
  void ReleasePath(const std::string& pathKey, const std::string& localPath);

  // Transfers.
  void RunTransfers();
  // Lets transfers that the speed limit held go on once their time has come.
  void ResumeDueTransfers();
  bool WaitForActivity(bool& failed);
  bool CollectFinishedTransfers();
  void StartPendingTasks();
  bool StartTask(DownloadTask& task, std::string& error);
  bool ConfigureTransfer(DownloadTask& task, const std::string& url);
  void FillHandlePool();
  int64_t TransferSpeedLimit() const;
  void OnTransferDone(CURL* handle, CURLcode result);
  void RetryOrFail(TaskPointer task, CURLcode result, long status);
  void RetryWholeFile(TaskPointer task);
  // The file's last segment is in: its digest decides once it has caught up.
  void VerifyFile(TaskPointer task);
  void CheckVerifiedFiles();
  void FinishVerifiedFile(TaskPointer task, const std::string& actualMd5);
  // Closes the task's file and returns its handle to the pool.
  void ReleaseTransfer(DownloadTask& task);
  // Ends the task for good: tells the caller when `notify`, removes the record after a
  // success and frees the task.
  void FinishTask(TaskPointer task, int32_t code, const std::string& message, bool notify);
  void CountAttempt(DownloadTask& task) const;
  static bool MirrorsExhausted(const DownloadTask& task);
  bool IsTaskActive(const DownloadTask* task);

  // Written data, the resume record and the digest.
  size_t WriteTransferData(DownloadTask& task, const char* data, size_t length);
  bool AcceptsAnswer(DownloadTask& task);
  // The task's segment has moved on: the in-memory record and the file's digest follow.
  void NoteProgress(const DownloadTask& task);
  // The file's digest begins with its first started segment (with its bytes already on disk).
  void StartDigest(const DownloadTask& task);
  void ExtendDigest(const std::string& localPath);
  // True when no other segment of the task's file waits for bytes: once it is complete, the
  // record is not rewritten, since the file's check follows at once.
  bool IsLastSegment(const DownloadTask& task) const;
  // Writes the task's progress, with that of the other segments of its file, into the file's
  // resume record on disk.
  void RecordProgress(DownloadTask& task);
  void RecordQuietTransfers();
  void RecordFile(const std::string& localPath, const std::string& md5);

  // Progress.
  void AddDownloadedBytes(int64_t bytes);
  void CreditBytesOnDisk(int64_t bytes);
  void ApplyProgressRule();

  static size_t FileWriteCallback(char* data, size_t size, size_t count, void* task);
  static size_t HeaderCallback(char* data, size_t size, size_t count, void* task);
  static int TransferProgressCallback(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  MultiHandle multiHandle_;
  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
  int32_t attemptsPerMirror_ = kAttemptsPerMirror;
  int32_t mode_ = 0;
  std::vector<std::string> mirrors_;
  std::deque<TaskPointer> pendingTasks_;
  std::vector<TaskPointer> activeTasks_;
  std::deque<EasyHandle> idleHandles_;
  zbase::Lock lock_;
  std::map<std::string, std::vector<SegmentInfo>> segmentRecords_;
  int64_t totalBytes_ = 0;
  int64_t downloadedBytes_ = 0;
  uint32_t lastProgressTick_ = 0;
  uint32_t tick_ = 0;
  std::string traceLogPath_;

  DownloadHost* host_ = nullptr;
  // Live tasks per local path (full path), and the requests waiting for their path.
  std::map<std::string, int32_t> liveTasksByPath_;
  std::deque<FileRequest> waitingRequests_;
  // The digests of the files with an MD5 that are being fetched, and the files whose last
  // segment is in and whose digest is still catching up.
  FileDigester digester_;
  std::map<std::string, std::shared_ptr<FileDigest>> digests_;
  struct VerifyingFile {
    TaskPointer task;
    std::shared_ptr<FileDigest> digest;
  };
  std::vector<VerifyingFile> verifyingFiles_;
  int64_t segmentSize_ = kSegmentSize;
  std::string caFile_;
};
