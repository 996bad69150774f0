// The launcher's one downloader. A file is fetched into a local path from one of several
// mirror base URLs, cut into segments (32 MiB) that run as separate ranged transfers on one
// multiplexing libcurl multi handle, at most five at once. Progress is kept in a resume record
// beside the file ("<path>.cfg"), so a later run, also after a crash, fetches only what is
// missing; the finished file is checked against its MD5 and fetched again on a mismatch. Each
// file's outcome reaches the caller through its FileDoneCallback with a DownloadResult code.
//
// The update states queue files with DownloadFile; Pump, called on every worker tick, moves
// the transfers along. Only answers 200 and 206 are written: a 206 must hold the range asked
// for, and a 200 is the whole file, so a mirror that ignores ranges serves the file from offset
// 0 in that one transfer (the file's other segments stop) and its MD5 decides. Failures cost
// an attempt of the current mirror unless the attempt made steady progress, so a mirror that
// drops every connection after a few bytes is left after its attempts while a slow but steady
// one is not. Two downloads of the same local path never run at once: the later one waits
// until the earlier one has ended.
//
// Files are digested off the worker by a small pool of threads (file_digester.h): a download
// while it arrives, and a file of the right size found on disk before it counts as present,
// so no Pump or DownloadFile reads a whole file. A file found on disk is therefore reported on
// a later Pump. A resume record is written only once there is something to resume: a second
// into a transfer, when a segment of several completes, and when the downloads are cancelled.
//
// Besides files, the manager makes synchronous requests for small documents (directory
// answers, version maps, patch lists, the public address) and existence probes, each on a
// fresh easy handle over the mirror list while the worker waits; it sends the analytics bodies
// at once or from a queue; and it keeps the speed and time-left statistics the main window
// shows, and a trace log of download failures.
//
// Threads: everything runs on the worker thread (kMiscThreadId), except IsPaused,
// SetSpeedLimit and Stop, which any thread may call. `lock_` guards the list of active
// transfers for the other threads' access.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/lock.h"
#include "launcher/download/curl_handles.h"
#include "launcher/download/download_callbacks.h"
#include "launcher/download/download_task.h"
#include "launcher/download/endpoints.h"
#include "launcher/download/file_digester.h"
#include "launcher/download/file_writes.h"
#include "launcher/download/segment_layout.h"

class DownloadHost;

inline constexpr int32_t kMaxActiveTransfers = 5;
// Easy handles are made this many at a time when the pool is empty.
inline constexpr int32_t kHandlePoolBatch = 5;
inline constexpr int32_t kAttemptsPerMirror = 3;
// The trace log of download failures, in the save folder; emptied by Init.
inline constexpr const char* kTraceLogName = "dltrace.log";
// What DownloadMemory reports when it has no mirror to ask.
inline constexpr const char* kNoMemoryMirrorMessage = "DownloadMemory URL is empty";
// The one header of every analytics body.
inline constexpr const char* kTrackingContentType = "Content-Type:application/json; charset=UTF-8";
// Speed figures come from at most this many samples, at most once a second.
inline constexpr size_t kMaxSpeedSamples = 60;
// The lowest speed is taken only from more samples than this.
inline constexpr size_t kLowestSpeedMinSamples = 30;
// What the lowest speed starts from after a reset.
inline constexpr int64_t kLowestSpeedStart = 100000000000;
// Action types of ReportProgress: the transfers were paused, or the batch is complete.
inline constexpr const char* kPausedProgressAction = "pause";
inline constexpr const char* kDoneProgressAction = "done";

class DownloadManager {
 public:
  static DownloadManager& Instance();

  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // Set-up when the worker starts: the endpoints (built-in, or the host's overrides), the
  // multi handle and the handle pool, an empty trace log.
  void Init();
  // Any thread: stops transfers, callbacks and requests (a request in progress is abandoned
  // and reports nothing). The process's exit calls it while the worker still runs.
  void Stop();
  // When the worker ends: stops every transfer without callbacks, drops the queued analytics
  // and releases every libcurl handle. Init may follow again.
  void Shutdown();
  // The launcher model's side (not owned; null for none). Set before Init.
  void SetHost(DownloadHost* host);

  // ---- Endpoints.

  // Directory-service base URLs: the "GateURLs" override, else the built-in ones.
  const std::vector<std::string>& gateUrls() const { return gateUrls_; }
  // Content-server base URLs: the "DlcURLs" override when there is one, else `urls` (the
  // directory answer's).
  void SetDlcUrls(std::vector<std::string> urls);
  const std::vector<std::string>& dlcUrls() const { return dlcUrls_; }
  // The tracking endpoint ("TrackURL", else built in), the attribution endpoint and the
  // public-IP echo (built in).
  const std::string& trackUrl() const { return endpoints_.trackUrl; }
  const std::string& attributionUrl() const { return endpoints_.attributionUrl; }
  const std::string& publicIpUrl() const { return endpoints_.publicIpUrl; }

  // The base URLs the next requests and files use, in order of preference.
  void SetMirrors(std::vector<std::string> urls);
  const std::vector<std::string>& mirrors() const { return mirrors_; }

  // ---- Synchronous requests. Each returns once `done` has been called (or not: a stop
  // meanwhile calls nothing). The URL handed to `done` is JoinUrl(path or url, body). A body
  // that is not empty is POSTed; without one the request is a GET.

  // Whether `path` exists below the mirrors: code 0 with found (200, 206) or not found (404),
  // which ends the walk at once; else, after three attempts on every mirror, -2 with libcurl's
  // text. The answer's body is never kept. False, without a callback, when there are no
  // mirrors.
  bool ProbeFile(const std::string& path, const std::string& body, ProbeDoneCallback done, int32_t user);
  // One request of a full URL: code 0 with the body of a 200, else -2 with libcurl's text or
  // the status. Always true.
  bool FetchUrl(const std::string& url, const std::string& body, MemoryDoneCallback done, int32_t user);
  // `path` below the mirrors, three attempts on each in order, until one answers 200: code 0
  // with the body and, when it is not JSON, the parser's error text; else -2 as FetchUrl. No
  // mirrors: -1 with kNoMemoryMirrorMessage, and false.
  bool DownloadMemory(const std::string& path, const std::string& body, MemoryDoneCallback done,
                      int32_t user);

  // ---- Analytics.

  // Sends one body at once: as the query of a GET to the attribution endpoint, else POSTed
  // as JSON. Failures are ignored: the body is dropped.
  void SendJson(const std::string& body, const std::string& url);
  // Sends the body at once (`now`), or queues it behind the url's earlier bodies.
  void Track(const std::string& body, const std::string& url, bool now);
  // Sends the first queued body of the first endpoint (in byte order) that has one; false
  // when none was queued. The worker tick calls it while the update is over (the game state is
  // current).
  bool FlushOneTracking();
  // The launcher-step report of the batch so far under the action type `name` ("pause",
  // "done"): its average speed and size. Only while there is a speed.
  void ReportProgress(const std::string& name);
  // The end of a download (`detailId`, `eventName`): its average speed, size and seconds go
  // into the install statistics and the detail and attribution reports. With `onlyIfActive`,
  // only while there is a speed.
  void ReportDownloadEnd(const std::string& detailId, const std::string& eventName, bool onlyIfActive);

  // ---- Statistics and the speed limit.

  // A transfer's speed so far (from the speed callbacks of the states). At most once a second,
  // and not while paused, the speed and the time left are computed from the last 60 samples
  // and the main window is told.
  void AddSpeedSample(double bytesPerSecond);
  // Any thread: the user's limit for `mode` has changed. When `mode` is the current one, the
  // active transfers take the new limit on the worker's next Pump, and the speed samples are
  // dropped then.
  void SetSpeedLimit(int32_t mode);
  // A new batch: the speed figures start again.
  void ResetStatistics();
  // The batch's time counts from now (once its files are queued).
  void RestartStatisticsClock();
  // Bytes per second: the last computed speed, and the lowest (once enough samples were in)
  // and highest since the reset; the file that was moving when the lowest was seen.
  int64_t speed() const { return speed_; }
  int64_t lowestSpeed() const { return lowestSpeed_; }
  int64_t highestSpeed() const { return highestSpeed_; }
  const std::string& lowestSpeedUrl() const { return lowestSpeedUrl_; }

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

  // A digest of the first `size` bytes of a file on disk, computed off the worker: poll its
  // Result. Null when no digest thread can run.
  std::shared_ptr<FileDigest> DigestFile(const std::string& path, int64_t size);

  // Tests cut files into smaller segments, and trust their own certificate authority (set
  // before Init; it holds for every transfer and request).
  void SetSegmentSizeForTesting(int64_t bytes) { segmentSize_ = bytes; }
  void SetCaFileForTesting(std::string path) { caFile_ = std::move(path); }
  // Tests hold the digest threads back, to see what waits for them.
  void HoldDigestsForTesting(bool held) { digester_.SetHeldForTesting(held); }
  // Tests hold the file writes back, to see what waits for them.
  void HoldWritesForTesting(bool held) { digester_.SetWritesHeldForTesting(held); }

 private:
  using TaskPointer = std::unique_ptr<DownloadTask>;

  DownloadManager() = default;
  ~DownloadManager();

  // Synchronous requests.
  struct RequestTimes {
    long connectSeconds;
    long totalSeconds;
  };
  static constexpr RequestTimes kProbeTimes{10, 60};
  static constexpr RequestTimes kFetchTimes{5, 8};
  static constexpr RequestTimes kMemoryTimes{10, 60};
  static constexpr RequestTimes kTrackingTimes{6, 6};
  struct RequestOutcome {
    CURLcode result = CURLE_OK;
    long status = 0;
  };
  // A fresh handle with what every synchronous request sets; null when libcurl has none.
  EasyHandle NewRequest(const std::string& url, const std::string& body, RequestTimes times) const;
  // What every handle sets, file transfers too: verified peers (and the tests' authority),
  // HTTP(S) only, no signals.
  void SetPeerChecks(CURL* handle) const;
  // What every request and analytics send sets: the peer checks, and an end as soon as the
  // manager stops.
  void SetRequestSecurity(CURL* handle) const;
  RequestOutcome Perform(CURL* handle) const;
  // One attempt of a memory request: its outcome, with the answer in `answer`.
  RequestOutcome RequestIntoMemory(const std::string& url, const std::string& body, RequestTimes times,
                                   std::string& answer) const;
  // One attempt of a probe.
  RequestOutcome Probe(const std::string& url, const std::string& body) const;
  static size_t MemoryWriteCallback(char* data, size_t size, size_t count, void* answer);
  static int RequestProgressCallback(void* manager, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  // Statistics.
  void ApplySpeedLimitChange();
  // The bytes of the batch that came over the network so far, and since the statistics' time
  // began (as far as the last speed figure saw them).
  int64_t FetchedSoFar() const;
  int64_t FetchedBytes() const;

  // Queueing.
  void QueueFile(FileRequest request);
  void FinishEmptyFile(const FileRequest& request);
  // The file on disk has the size asked for: it is digested before it counts as present;
  // otherwise it is fetched from the start.
  void CheckFileOnDisk(FileRequest request);
  void CheckFoundFiles();
  void FinishFoundFile(const FileRequest& request, int64_t size);
  // Fetches the whole file in fresh segments (nothing of it on disk counts).
  void QueueFreshFile(const FileRequest& request);
  void QueueSegments(const FileRequest& request, const std::vector<SegmentInfo>& segments);
  TaskPointer CreateTask(const FileRequest& request, const SegmentInfo& segment);
  void RecordSegment(const DownloadTask& task);
  // Removes the task's segment from its file's record; the number of segments left.
  size_t RemoveSegment(const DownloadTask& task);
  // A task of the path has ended; the path's next waiting request may start.
  void ReleasePath(const std::string& pathKey, const std::string& localPath);

  // Transfers.
  void RunTransfers();
  // Ends the transfers of files that a whole-file answer of another segment has taken over.
  void StopSupersededTransfers();
  // A mirror's first answer tells whether it multiplexes; a transfer that waited to share its
  // connection with one that does not goes on with a connection of its own at once, instead of
  // waiting until the first transfer has ended.
  void NoteMirrorProtocol(const DownloadTask& task, std::string_view statusLine);
  void StartWaitingTransfersAlone();
  // Lets transfers that waited for room in their file's write queue go on.
  void ReleaseWriteHolds();
  // Lets transfers that the speed limit held go on once their time has come.
  void ResumeDueTransfers();
  // The step has run its time: data that comes in now waits for the next one.
  bool StepIsOver() const;
  // Lets transfers that the end of the last step held go on.
  void ReleaseStepHolds();
  bool WaitForActivity(bool& failed);
  bool CollectFinishedTransfers();
  void StartPendingTasks();
  bool StartTask(DownloadTask& task, std::string& error);
  bool ConfigureTransfer(DownloadTask& task, const std::string& url);
  void FillHandlePool();
  int64_t TransferSpeedLimit() const;
  // A transfer has ended: its outcome counts once what it handed over is on disk.
  void OnTransferDone(CURL* handle, CURLcode result);
  void ConcludeSettledTransfers();
  void ConcludeTransfer(TaskPointer task, CURLcode result, long status);
  // A write of the task's segment did not reach the file: the segment goes back to the first
  // byte missing, and the transfer counts as one that failed to write.
  void TakeWriteFailure(DownloadTask& task, CURLcode& result);
  void RetryOrFail(TaskPointer task, CURLcode result, long status);
  void RetryWholeFile(TaskPointer task);
  // Version maps keep sizes modulo 2^32: a file of 4 GiB or more is planned short by a multiple
  // of 2^32, and the server's answer tells its true size. True when the task's answer does.
  bool GrowsBeyondPlan(const DownloadTask& task) const;
  // The task's file takes the size its answer gave: every task of the file learns it, the old
  // last segment reaches its new end, the segments beyond are queued, and the file's digest
  // and resume record follow.
  void GrowFile(DownloadTask& task);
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
  // The attempt moved the segment on by a good share of what it had left: the mirror works.
  static bool MadeSteadyProgress(const DownloadTask& task);
  static bool MirrorsExhausted(const DownloadTask& task);
  bool IsTaskActive(const DownloadTask* task);

  // Written data, the resume record and the digest.
  size_t WriteTransferData(DownloadTask& task, const char* data, size_t length);
  bool AcceptsAnswer(DownloadTask& task);
  // A 200 to a range that was not the whole file: the task fetches the whole file from
  // offset 0, the file's other tasks stop and what the file had counted is fetched again.
  void TakeWholeFile(DownloadTask& task);
  // The bytes of the file that its segments no longer wait for.
  int64_t CountedBytes(const DownloadTask& task) const;
  // The task's segment has moved on: the in-memory record and the file's digest follow.
  void NoteProgress(const DownloadTask& task);
  // The file's digest begins with its first started segment (with its bytes already on disk).
  void StartDigest(const DownloadTask& task);
  // The file's digest and write queue, null when it has none.
  std::shared_ptr<FileDigest> DigestOf(const std::string& localPath) const;
  FileWrites* WritesOf(const std::string& localPath) const;
  // Waits until the file's queued writes and steps are done (and its handles closed): before
  // the file is deleted, handed to the caller or forgotten.
  void SettleWrites(const std::string& localPath);
  void SettleAllWrites();
  // Forgets what the manager keeps about the file, once its writes are done.
  void ForgetFile(const std::string& localPath);
  void ExtendDigest(const std::string& localPath);
  // True when no other segment of the task's file waits for bytes: once it is complete, the
  // record is not rewritten, since the file's check follows at once.
  bool IsLastSegment(const DownloadTask& task) const;
  // Writes the task's progress, with that of the other segments of its file, into the file's
  // resume record on disk.
  void RecordProgress(DownloadTask& task);
  void RecordQuietTransfers();
  void RecordFile(const std::string& localPath, const std::string& md5);
  // Deletes the file's resume record when one lies on disk.
  void DropResumeFile(const std::string& localPath);

  // Progress.
  void AddDownloadedBytes(int64_t bytes);
  void CreditBytesOnDisk(int64_t bytes);
  void ApplyProgressRule();
  // Bytes that came in after the last notice while no more follow (a stalled or slow transfer)
  // are shown once the notice's second has passed, rather than only with the next bytes.
  void ShowLateProgress();
  void NotifyProgressNow();

  static size_t FileWriteCallback(char* data, size_t size, size_t count, void* task);
  static size_t HeaderCallback(char* data, size_t size, size_t count, void* task);
  static int TransferProgressCallback(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  MultiHandle multiHandle_;
  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
  int32_t attemptsPerMirror_ = kAttemptsPerMirror;
  std::atomic<int32_t> mode_{0};
  Endpoints endpoints_;
  std::vector<std::string> gateUrls_;
  std::vector<std::string> dlcUrls_;
  std::vector<std::string> dlcUrlOverride_;
  std::vector<std::string> mirrors_;
  MirrorList fileMirrors_ = std::make_shared<const std::vector<std::string>>();
  std::deque<TaskPointer> pendingTasks_;
  std::vector<TaskPointer> activeTasks_;
  std::deque<EasyHandle> idleHandles_;
  zbase::Lock lock_;
  std::map<std::string, std::vector<SegmentInfo>> segmentRecords_;
  int64_t totalBytes_ = 0;
  int64_t downloadedBytes_ = 0;
  uint32_t lastProgressTick_ = 0;
  // What the last progress notice said.
  int64_t notifiedBytes_ = 0;
  uint32_t tick_ = 0;
  // The transfers' step under way, and when it began.
  bool inStep_ = false;
  uint32_t stepStart_ = 0;
  std::string traceLogPath_;

  // Analytics bodies by endpoint, first in first out.
  std::map<std::string, std::deque<std::string>> trackingQueue_;

  // Statistics.
  int64_t speed_ = 0;
  int64_t lowestSpeed_ = kLowestSpeedStart;
  int64_t highestSpeed_ = 0;
  int64_t bytesAtLastSpeed_ = 0;
  // The batch's bytes that were found on disk instead of fetched.
  int64_t bytesOnDisk_ = 0;
  // The bytes fetched when the statistics' time began (at a batch's start, or at a resume):
  // an average counts only what came in during its time.
  int64_t fetchedAtStart_ = 0;
  std::string lowestSpeedUrl_;
  std::string lastSpeedUrl_;
  std::deque<double> speedSamples_;
  uint32_t lastSpeedTick_ = 0;
  uint32_t startTick_ = 0;  // GetTickCount() at the last reset
  // Set by SetSpeedLimit on any thread, applied by the worker's Pump.
  std::atomic<bool> speedLimitChanged_{false};

  DownloadHost* host_ = nullptr;
  // Live tasks per local path (full path), and the requests waiting for their path.
  std::map<std::string, int32_t> liveTasksByPath_;
  std::deque<FileRequest> waitingRequests_;
  // What the manager keeps about each file (by local path) while its tasks run.
  struct FileInProgress {
    // The digest that follows the file as it arrives (files with an MD5).
    std::shared_ptr<FileDigest> digest;
    // The writes of its transfers, in order.
    std::shared_ptr<FileWrites> writes;
    // The bytes of it found on disk when it was queued.
    int64_t bytesFoundOnDisk = 0;
    // A resume record of it lies beside it.
    bool recordOnDisk = false;
  };
  FileDigester digester_;
  std::map<std::string, FileInProgress> files_;
  // Files of the right size found on disk, waiting for their digest; each holds its path.
  struct CheckingFile {
    FileRequest request;
    std::shared_ptr<FileDigest> digest;
  };
  std::vector<CheckingFile> checkingFiles_;
  // The files whose last segment is in and whose digest is still catching up.
  struct VerifyingFile {
    TaskPointer task;
    std::shared_ptr<FileDigest> digest;
  };
  std::vector<VerifyingFile> verifyingFiles_;
  // Transfers that have ended while their bytes were still being written.
  struct SettlingTransfer {
    TaskPointer task;
    CURLcode result;
    long status;
    uint64_t mark;
  };
  std::vector<SettlingTransfer> settlingTransfers_;
  // Some transfer holds still until its file's write queue has room.
  bool transfersHeldForWrites_ = false;
  // Whether each mirror (by base URL) multiplexes its transfers on one connection, once its
  // first answer has told; and whether one has told since the last look.
  std::map<std::string, bool> mirrorMultiplexes_;
  bool mirrorProtocolLearned_ = false;
  int64_t segmentSize_ = kSegmentSize;
  std::string caFile_;
};
