// DownloadManager: set-up, queueing files, finishing tasks, pause, cancel and the trace log.
// The transfers themselves are in download_transfers.cpp.
#include "launcher/download/download_manager.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <numeric>
#include <string>

#include "base/folders.h"
#include "base/launcher_dirs.h"
#include "base/md5.h"
#include "launcher/download/download_host.h"
#include "launcher/download/download_tick.h"
#include "launcher/download/local_file.h"
#include "launcher/download/resume_record.h"

namespace {

// Two spellings of one file ("a\b", ".\a/b") are one path for the one-download-per-path rule.
std::string PathKey(const std::string& localPath) {
  char* full = _fullpath(nullptr, localPath.c_str(), 0);
  if (!full) return localPath;
  std::string key = full;
  free(full);
  return key;
}

}  // namespace

DownloadManager& DownloadManager::Instance() {
  static DownloadManager manager;
  return manager;
}

DownloadManager::~DownloadManager() { Shutdown(); }

void DownloadManager::Init() {
#ifdef SIGPIPE
  // A peer that closes a connection must cost a failed transfer, not the process: libcurl's
  // handles set CURLOPT_NOSIGNAL, so the signal is ignored here once for all of them.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  endpoints_ = BuiltInEndpoints();
  const EndpointOverrides overrides = host_ ? host_->Endpoints() : EndpointOverrides{};
  gateUrls_ = overrides.gateUrls.empty() ? endpoints_.gateUrls : overrides.gateUrls;
  if (!overrides.trackUrl.empty()) endpoints_.trackUrl = overrides.trackUrl;
  dlcUrlOverride_ = overrides.dlcUrls;
  if (!multiHandle_) {
    multiHandle_.reset(curl_multi_init());
    if (multiHandle_) curl_multi_setopt(multiHandle_.get(), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
  }
  totalBytes_ = 0;
  downloadedBytes_ = 0;
  bytesOnDisk_ = 0;
  notifiedBytes_ = 0;
  running_ = true;
  paused_ = false;
  attemptsPerMirror_ = kAttemptsPerMirror;
  mode_ = 0;
  tick_ = 0;
  speedLimitChanged_ = false;
  ResetStatistics();
  FillHandlePool();

  traceLogPath_ = GetSaveDirA() + "\\" + kTraceLogName;
  CreateDirectories(GetSaveDirA());
  FileHandle emptied(CreateFileW(WidePath(traceLogPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void DownloadManager::Stop() { running_ = false; }

void DownloadManager::Shutdown() {
  running_ = false;
  CancelAll(0);
  trackingQueue_.clear();
  mirrorMultiplexes_.clear();
  digester_.Stop();
  idleHandles_.clear();
  multiHandle_.reset();
}

void DownloadManager::SetHost(DownloadHost* host) { host_ = host; }

void DownloadManager::SetDlcUrls(std::vector<std::string> urls) {
  dlcUrls_ = dlcUrlOverride_.empty() ? std::move(urls) : dlcUrlOverride_;
}

void DownloadManager::SetMirrors(std::vector<std::string> urls) {
  mirrors_ = std::move(urls);
  // One copy for every file queued until the mirrors change, not one per file.
  fileMirrors_ = std::make_shared<const std::vector<std::string>>(mirrors_);
}

void DownloadManager::DownloadFile(const std::string& urlPath, const std::string& localPath,
                                   const std::string& md5, int64_t size, FileDoneCallback fileDone,
                                   SpeedCallback speedCallback, int32_t user, int32_t attempt,
                                   int32_t mirrorIndex) {
  if (mirrors_.empty()) {
    if (fileDone) fileDone(user, kDownloadIncomplete, urlPath, kNoMirrorMessage);
    return;
  }
  FileRequest request{urlPath,    localPath,     PathKey(localPath), md5,        size,
                      fileDone,   speedCallback, user,               attempt,    mirrorIndex,
                      fileMirrors_};
  if (liveTasksByPath_.count(request.pathKey)) {
    waitingRequests_.push_back(std::move(request));
    return;
  }
  QueueFile(std::move(request));
}

void DownloadManager::QueueFile(FileRequest request) {
  if (request.size <= 0) {
    FinishEmptyFile(request);
    return;
  }
  if (SegmentCount(request.size, segmentSize_) > kMaxSegmentCount) {
    if (request.fileDone) {
      request.fileDone(request.user, kDownloadIncomplete, request.urlPath,
                       "size too large:" + std::to_string(request.size));
    }
    return;
  }
  segmentRecords_.erase(request.localPath);
  ForgetFile(request.localPath);
  const std::string& localPath = request.localPath;

  if (request.md5.empty()) {
    // Without an MD5 nothing tells a stale file from a good one: it is fetched whole, as one
    // segment, over whatever was there.
    DeleteLocalFile(localPath);
    QueueSegments(request, {SegmentInfo{0, 0, request.size - 1}});
    return;
  }

  if (LocalFileSize(localPath) < 0) {
    // Nothing of the file is there, so a record beside it can tell nothing: the file is
    // fetched whole, and such a record goes. Most files of an installation take this way, at
    // the cost of a look at the disk rather than a read of a record.
    if (ResumeRecordExists(localPath)) DeleteResumeFile(localPath);
    QueueFreshFile(request);
    return;
  }
  std::vector<SegmentInfo> unfinished;
  switch (ReadResumeFile(localPath, request.md5, request.size, segmentSize_, unfinished)) {
    case ResumeRecordState::kUsable: {
      QueueSegments(request, unfinished);
      const int64_t missing = std::accumulate(unfinished.begin(), unfinished.end(), int64_t{0},
                                              [](int64_t sum, const SegmentInfo& segment) {
                                                return sum + segment.end - segment.begin + 1;
                                              });
      FileInProgress& file = files_[localPath];
      file.recordOnDisk = true;
      file.bytesFoundOnDisk = request.size - missing;
      CreditBytesOnDisk(file.bytesFoundOnDisk);
      return;
    }
    case ResumeRecordState::kForeign:
      DeleteLocalFile(localPath);
      DeleteResumeFile(localPath);
      QueueFreshFile(request);
      return;
    case ResumeRecordState::kFinished:
    case ResumeRecordState::kUnreadable:
      // Every segment arrived but the check did not finish, or nothing can be told from the
      // record: the file's MD5 decides.
      DeleteResumeFile(localPath);
      break;
    case ResumeRecordState::kAbsent:
      break;
  }
  CheckFileOnDisk(std::move(request));
}

void DownloadManager::CheckFileOnDisk(FileRequest request) {
  const std::string& localPath = request.localPath;
  const int64_t onDisk = LocalFileSize(localPath);
  if (onDisk == request.size) {
    if (std::shared_ptr<FileDigest> digest = digester_.DigestWholeFile(localPath, onDisk)) {
      ++liveTasksByPath_[request.pathKey];
      checkingFiles_.push_back({std::move(request), std::move(digest)});
      return;
    }
    std::string actualMd5;
    int64_t actualSize = 0;
    if (FileMatchesMd5(localPath, request.md5, actualMd5, actualSize)) {
      FinishFoundFile(request, actualSize);
      return;
    }
  }
  // What is there is not the file: bytes past the new end would survive a fresh fetch.
  if (onDisk >= 0) DeleteLocalFile(localPath);
  QueueFreshFile(request);
}

void DownloadManager::CheckFoundFiles() {
  std::vector<std::pair<CheckingFile, std::string>> checked;
  for (size_t i = 0; i < checkingFiles_.size();) {
    std::string actualMd5;
    if (!checkingFiles_[i].digest->Result(actualMd5)) {
      ++i;
      continue;
    }
    checked.emplace_back(std::move(checkingFiles_[i]), actualMd5);
    checkingFiles_.erase(checkingFiles_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (auto& [file, actualMd5] : checked) {
    const FileRequest& request = file.request;
    if (actualMd5 == request.md5) {
      FinishFoundFile(request, request.size);
    } else {
      DeleteLocalFile(request.localPath);
      QueueFreshFile(request);
    }
    ReleasePath(request.pathKey, request.localPath);
  }
}

void DownloadManager::FinishFoundFile(const FileRequest& request, int64_t size) {
  CreditBytesOnDisk(size);
  if (request.fileDone) request.fileDone(request.user, kDownloadSucceeded, request.urlPath, "");
}

void DownloadManager::QueueFreshFile(const FileRequest& request) {
  segmentRecords_.erase(request.localPath);
  ForgetFile(request.localPath);
  QueueSegments(request, SplitIntoSegments(request.size, segmentSize_));
}

void DownloadManager::FinishEmptyFile(const FileRequest& request) {
  auto finish = [&](int32_t code, const std::string& message) {
    if (request.fileDone) request.fileDone(request.user, code, request.urlPath, message);
  };
  if (!request.md5.empty() && request.md5 != kEmptyMd5Text) {
    // A size of 0 with the digest of some content is a wrong size, not an empty file.
    finish(kDownloadMd5Mismatch, kMd5MismatchMessage);
    return;
  }
  CreateParentFolder(request.localPath);
  FileHandle file(CreateFileW(WidePath(request.localPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    finish(kDownloadOpenFailed, OpenFailureText(request.localPath));
    return;
  }
  finish(kDownloadSucceeded, "");
}

void DownloadManager::QueueSegments(const FileRequest& request, const std::vector<SegmentInfo>& segments) {
  for (const SegmentInfo& segment : segments) {
    TaskPointer task = CreateTask(request, segment);
    RecordSegment(*task);
    pendingTasks_.push_back(std::move(task));
  }
  liveTasksByPath_[request.pathKey] += static_cast<int32_t>(segments.size());
}

DownloadManager::TaskPointer DownloadManager::CreateTask(const FileRequest& request,
                                                         const SegmentInfo& segment) {
  auto task = std::make_unique<DownloadTask>();
  task->urlPath = request.urlPath;
  task->localPath = request.localPath;
  task->pathKey = request.pathKey;
  task->md5 = request.md5;
  task->attempt = request.attempt;
  task->mirrorIndex = request.mirrorIndex;
  task->user = request.user;
  task->segmentIndex = segment.index;
  task->begin = segment.begin;
  task->end = segment.end;
  task->fileSize = request.size;
  task->fileDone = request.fileDone;
  task->speedCallback = request.speedCallback;
  task->mirrors = request.mirrors;
  task->recordedBegin = segment.begin;
  return task;
}

void DownloadManager::RecordSegment(const DownloadTask& task) {
  segmentRecords_[task.localPath].push_back({task.segmentIndex, task.begin, task.end});
}

size_t DownloadManager::RemoveSegment(const DownloadTask& task) {
  auto record = segmentRecords_.find(task.localPath);
  if (record == segmentRecords_.end()) return 0;
  std::erase_if(record->second, [&](const SegmentInfo& segment) {
    return task.wholeFile || segment.index == task.segmentIndex;
  });
  return record->second.size();
}

void DownloadManager::ReleasePath(const std::string& pathKey, const std::string& localPath) {
  auto live = liveTasksByPath_.find(pathKey);
  if (live == liveTasksByPath_.end() || --live->second > 0) return;
  liveTasksByPath_.erase(live);
  ForgetFile(localPath);
  auto waiting = std::find_if(waitingRequests_.begin(), waitingRequests_.end(),
                              [&](const FileRequest& request) { return request.pathKey == pathKey; });
  if (waiting == waitingRequests_.end()) return;
  FileRequest next = std::move(*waiting);
  waitingRequests_.erase(waiting);
  QueueFile(std::move(next));
}

void DownloadManager::FinishTask(TaskPointer task, int32_t code, const std::string& message, bool notify) {
  ReleaseTransfer(*task);
  // A failed write of a task that ends here (replaced, cancelled) no longer holds the file's
  // records back. A task that did not succeed may end with its blocks still queued: they are
  // written first, so a failure among them is not left behind to hold the records back for
  // good. (A task that succeeded has had its writes settled before it concluded.)
  if (task->writes) {
    if (code != kDownloadSucceeded) task->writes->Drain();
    FileWrites::Failure dropped;
    task->writes->TakeFailure(task->segmentIndex, dropped);
  }
  if (code == kDownloadSucceeded && message.empty()) DropResumeFile(task->localPath);
  if (notify && task->fileDone) {
    // The caller may take the file at once: it is whole on disk, its record as it should be.
    SettleWrites(task->localPath);
    task->fileDone(task->user, code, task->urlPath, message);
  }
  const std::string pathKey = std::move(task->pathKey);
  const std::string localPath = std::move(task->localPath);
  task.reset();
  ReleasePath(pathKey, localPath);
}

void DownloadManager::CountAttempt(DownloadTask& task) const {
  if (++task.attempt < attemptsPerMirror_) return;
  task.attempt = 0;
  ++task.mirrorIndex;
}

bool DownloadManager::MirrorsExhausted(const DownloadTask& task) {
  return task.mirrorIndex < 0 || static_cast<size_t>(task.mirrorIndex) >= task.mirrors->size();
}

void DownloadManager::RetryWholeFile(TaskPointer task) {
  CountAttempt(*task);
  if (MirrorsExhausted(*task)) {
    FinishTask(std::move(task), kDownloadMd5Mismatch, kMd5MismatchMessage, running_);
    return;
  }
  SettleWrites(task->localPath);
  DeleteLocalFile(task->localPath);
  DropResumeFile(task->localPath);
  // Queued while this task still holds the path, so no waiting request slips in between.
  QueueFreshFile({task->urlPath, task->localPath, task->pathKey, task->md5, task->fileSize, task->fileDone,
                  task->speedCallback, task->user, task->attempt, task->mirrorIndex, task->mirrors});
  AddDownloadedBytes(-task->fileSize);
  FinishTask(std::move(task), kDownloadSucceeded, "replace", false);
}

bool DownloadManager::GrowsBeyondPlan(const DownloadTask& task) const {
  constexpr int64_t kStoredSizeModulus = int64_t{1} << 32;
  const int64_t total = task.answerTotal;
  return total > task.fileSize && (total - task.fileSize) % kStoredSizeModulus == 0 &&
         SegmentCount(total, segmentSize_) <= kMaxSegmentCount;
}

void DownloadManager::GrowFile(DownloadTask& task) {
  const std::string localPath = task.localPath;
  const int64_t planned = task.fileSize;
  const int64_t size = task.answerTotal;
  const std::vector<SegmentInfo> layout = SplitIntoSegments(size, segmentSize_);
  const int32_t oldLast = static_cast<int32_t>(SegmentCount(planned, segmentSize_) - 1);
  const auto learn = [&](DownloadTask& other) {
    if (other.localPath != localPath) return;
    other.fileSize = size;
    if (other.segmentIndex == oldLast) other.end = layout[oldLast].end;
  };
  learn(task);
  for (const TaskPointer& other : activeTasks_) learn(*other);
  for (const TaskPointer& other : pendingTasks_) learn(*other);

  std::vector<SegmentInfo> added;
  std::vector<SegmentInfo>& record = segmentRecords_[localPath];
  const auto last = std::find_if(record.begin(), record.end(),
                                 [oldLast](const SegmentInfo& segment) { return segment.index == oldLast; });
  if (last != record.end()) {
    last->end = layout[oldLast].end;
  } else {
    // The old last segment is complete: what lies beyond the planned size is fetched anew.
    added.push_back({oldLast, planned, layout[oldLast].end});
  }
  added.insert(added.end(), layout.begin() + oldLast + 1, layout.end());
  QueueSegments({task.urlPath, localPath, task.pathKey, task.md5, size, task.fileDone, task.speedCallback, task.user,
                 task.attempt, task.mirrorIndex, task.mirrors},
                added);
  totalBytes_ += size - planned;
  // The digest follows the file to its real size: it starts again, reading back what it has
  // not been handed.
  if (auto file = files_.find(localPath); file != files_.end() && file->second.digest) {
    file->second.digest = digester_.Begin(localPath, size);
    ExtendDigest(localPath);
  }
  RecordFile(localPath, task.md5);
}

void DownloadManager::VerifyFile(TaskPointer task) {
  std::shared_ptr<FileDigest> digest;
  if (auto found = files_.find(task->localPath); found != files_.end()) digest = std::move(found->second.digest);
  if (!digest) {
    std::string actualMd5;
    int64_t size = 0;
    FileMatchesMd5(task->localPath, task->md5, actualMd5, size);
    FinishVerifiedFile(std::move(task), actualMd5);
    return;
  }
  // Every segment's bytes were on disk when it ended; records may still be queued before this.
  if (FileWrites* writes = WritesOf(task->localPath)) {
    writes->ExtendDigest(digest, task->fileSize, false);
  } else {
    digest->Extend(task->fileSize);
  }
  verifyingFiles_.push_back({std::move(task), std::move(digest)});
}

void DownloadManager::CheckVerifiedFiles() {
  for (size_t i = 0; i < verifyingFiles_.size();) {
    std::string actualMd5;
    if (!verifyingFiles_[i].digest->Result(actualMd5)) {
      ++i;
      continue;
    }
    TaskPointer task = std::move(verifyingFiles_[i].task);
    verifyingFiles_.erase(verifyingFiles_.begin() + static_cast<std::ptrdiff_t>(i));
    FinishVerifiedFile(std::move(task), actualMd5);
  }
}

void DownloadManager::FinishVerifiedFile(TaskPointer task, const std::string& actualMd5) {
  if (actualMd5 == task->md5) {
    FinishTask(std::move(task), kDownloadSucceeded, "", running_);
    return;
  }
  AppendTrace(task->urlPath + ":" + task->md5 + "!=" + actualMd5 + "\n");
  RetryWholeFile(std::move(task));
}

void DownloadManager::CancelAll(int32_t mode) {
  std::vector<TaskPointer> cancelled;
  {
    zbase::AutoLock hold(lock_);
    cancelled.swap(activeTasks_);
  }
  waitingRequests_.clear();
  // What arrived since the records were last written stays usable for a later run.
  std::map<std::string, std::string> moved;
  const auto noteMoved = [&moved](const TaskPointer& task) {
    if (task->begin != task->recordedBegin) moved[task->localPath] = task->md5;
  };
  std::for_each(cancelled.begin(), cancelled.end(), noteMoved);
  std::vector<SettlingTransfer> settling;
  settling.swap(settlingTransfers_);
  for (const SettlingTransfer& transfer : settling) noteMoved(transfer.task);
  // Segments waiting for another attempt may have made progress before their transfer failed.
  std::for_each(pendingTasks_.begin(), pendingTasks_.end(), noteMoved);
  for (const auto& [localPath, md5] : moved) RecordFile(localPath, md5);
  // The records go to disk after the bytes they count; a later run resumes from them.
  SettleAllWrites();
  for (TaskPointer& task : cancelled) FinishTask(std::move(task), kDownloadSucceeded, "cancel", false);
  for (SettlingTransfer& transfer : settling) FinishTask(std::move(transfer.task), kDownloadSucceeded, "cancel", false);
  std::vector<VerifyingFile> verifying;
  verifying.swap(verifyingFiles_);
  for (VerifyingFile& file : verifying) FinishTask(std::move(file.task), kDownloadSucceeded, "cancel", false);
  std::vector<CheckingFile> checking;
  checking.swap(checkingFiles_);
  for (const CheckingFile& file : checking) ReleasePath(file.request.pathKey, file.request.localPath);
  while (!pendingTasks_.empty()) {
    TaskPointer task = std::move(pendingTasks_.front());
    pendingTasks_.pop_front();
    FinishTask(std::move(task), kDownloadSucceeded, "cancel", false);
  }
  segmentRecords_.clear();
  SettleAllWrites();
  files_.clear();
  transfersHeldForWrites_ = false;
  paused_ = false;
  totalBytes_ = 0;
  downloadedBytes_ = 0;
  bytesOnDisk_ = 0;
  speedSamples_.clear();
  lastProgressTick_ = 0;
  notifiedBytes_ = 0;
  lastSpeedTick_ = 0;
  ResetStatistics();
  mode_ = mode;
}

void DownloadManager::Pause() {
  paused_ = true;
  zbase::AutoLock hold(lock_);
  for (const TaskPointer& task : activeTasks_) curl_easy_pause(task->handle.get(), CURLPAUSE_ALL);
}

void DownloadManager::Resume() {
  paused_ = false;
  {
    zbase::AutoLock hold(lock_);
    for (const TaskPointer& task : activeTasks_) {
      // The time paused is no credit for a burst.
      task->meter.Restart();
      curl_easy_pause(task->handle.get(), CURLPAUSE_CONT);
    }
  }
  ResetStatistics();
  if (host_) host_->NotifyResumed();
}

bool DownloadManager::HasResumeFile(const std::string& path, const std::string& md5) const {
  return ResumeRecordMatches(path, md5);
}

void DownloadManager::SettleAllWrites() {
  for (const auto& [localPath, file] : files_) {
    if (file.writes) file.writes->Drain();
  }
}

std::shared_ptr<FileDigest> DownloadManager::DigestFile(const std::string& path, int64_t size) {
  return digester_.DigestWholeFile(path, size);
}

void DownloadManager::AppendTrace(const std::string& line) {
  if (traceLogPath_.empty()) return;
  FileHandle log(CreateFileW(WidePath(traceLogPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER atEnd{};
  if (!log.valid() || !SetFilePointerEx(log.get(), atEnd, nullptr, FILE_END)) return;
  DWORD written = 0;
  WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void DownloadManager::AddDownloadedBytes(int64_t bytes) {
  downloadedBytes_ = std::max<int64_t>(0, downloadedBytes_ + bytes);
  ApplyProgressRule();
}

void DownloadManager::CreditBytesOnDisk(int64_t bytes) {
  bytesOnDisk_ += bytes;
  downloadedBytes_ = std::max<int64_t>(0, downloadedBytes_ + bytes);
  if (host_) host_->StoreDownloadSize(downloadedBytes_);
  ApplyProgressRule();
}

void DownloadManager::ApplyProgressRule() {
  if (paused_) return;
  if (!TickElapsed(tick_, lastProgressTick_, 1000) && downloadedBytes_ < totalBytes_) return;
  NotifyProgressNow();
}

void DownloadManager::ShowLateProgress() {
  if (paused_ || downloadedBytes_ == notifiedBytes_ || !TickElapsed(tick_, lastProgressTick_, 1000)) return;
  NotifyProgressNow();
}

void DownloadManager::NotifyProgressNow() {
  lastProgressTick_ = tick_;
  notifiedBytes_ = downloadedBytes_;
  if (host_) host_->NotifyProgress(totalBytes_, downloadedBytes_);
}
