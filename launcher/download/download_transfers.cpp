// DownloadManager: the transfers. Pump drives the multi handle, starts queued segments on
// pooled easy handles, writes what arrives at the segment's offset and decides, when a
// transfer ends, whether the segment is done, tried again or failed.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "launcher/download/download_host.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/download_tick.h"
#include "launcher/download/join_url.h"
#include "launcher/download/local_file.h"
#include "launcher/download/resume_record.h"
#include "launcher/download/url_escape.h"

namespace {

constexpr uint32_t kRecordIntervalMillis = 1000;
// A transfer holds still while its file has this much waiting to be written, and goes on once
// the queue is down to half: the memory a download takes does not grow with a slow disk.
constexpr size_t kMaxQueuedWriteBytes = size_t{4} << 20;
constexpr size_t kResumeQueuedWriteBytes = kMaxQueuedWriteBytes / 2;
// An attempt that ends short still shows a working mirror when it moved the segment on by an
// eighth of what it had left, or by this much: a mirror that drops every connection after a
// few bytes is left after its attempts, one that is merely slow or cuts long answers short is
// not.
constexpr int64_t kSteadyProgressBytes = int64_t{1} << 20;
constexpr int64_t kSteadyProgressShare = 8;
// One step waits for socket activity in slices of 500 microseconds and ends at the sixth
// slice without any, so an idle step holds the worker for about 3 ms.
constexpr long kActivityWaitMicros = 500;
constexpr int kMaxIdleWaits = 5;
// A step also ends after this long, so a fast stream neither holds the worker's other tasks
// (the states' ticks, the game client's answers) nor keeps the resume records from being
// written. Transfers whose data comes in after it hold still until the next step: libcurl
// would otherwise go on reading several megabytes per transfer within one call.
constexpr DWORD kMaxStepMillis = 20;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTransferTimeoutSeconds = 240;
// libcurl's usual receive buffer: a larger one saves a large file a few reads but costs every
// small file fresh pages, and the heap grows and shrinks for each of them.
constexpr long kReceiveBufferBytes = 16384;
constexpr long kMaxRedirects = 10;
// The user's limit is for all transfers together: each of the five gets a fifth of it
// (1024 / 5 bytes per kilobyte, rounded down).
constexpr int64_t kSpeedLimitBytesPerKilobyte = 204;

bool IsAnswerHeader(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  }
  return true;
}

// A decimal number at the start of `text`, with the count of its digits; -1 without digits or
// when it does not fit.
int64_t LeadingNumber(std::string_view text, size_t& digits) {
  int64_t number = 0;
  for (digits = 0; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    if (number > (INT64_MAX - 9) / 10) return -1;
    number = number * 10 + (text[digits] - '0');
  }
  return digits > 0 ? number : -1;
}

// The SIZE of "Content-Range: bytes FIRST-LAST/SIZE", -1 when it has none ("*").
int64_t ContentRangeTotal(std::string_view line) {
  const size_t slash = line.find('/');
  if (slash == std::string_view::npos) return -1;
  size_t digits = 0;
  return LeadingNumber(line.substr(slash + 1), digits);
}

// The first offset of "Content-Range: bytes FIRST-LAST/SIZE", -1 when it has none.
int64_t ContentRangeStart(std::string_view line) {
  constexpr std::string_view kName = "content-range";
  constexpr std::string_view kUnit = "bytes ";
  std::string_view value = line.substr(kName.size() + 1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (value.substr(0, kUnit.size()) != kUnit) return -1;
  value.remove_prefix(kUnit.size());
  size_t digits = 0;
  const int64_t first = LeadingNumber(value, digits);
  return first >= 0 && digits < value.size() && value[digits] == '-' ? first : -1;
}

}  // namespace

void DownloadManager::Pump() {
  if (!running_ || !multiHandle_) return;
  // The step's clock, also for the speed samples that the states bring between steps.
  tick_ = DownloadTickNow();
  // The step's time counts from here: starting and finishing files are part of it.
  stepStart_ = GetTickCount();
  if (speedLimitChanged_.exchange(false)) ApplySpeedLimitChange();
  if (pendingTasks_.empty() && activeTasks_.empty() && verifyingFiles_.empty() && checkingFiles_.empty() &&
      settlingTransfers_.empty()) {
    // Nothing left to run, but bytes credited while paused are still to be shown.
    ShowLateProgress();
    return;
  }
  CheckFoundFiles();
  ConcludeSettledTransfers();
  StartPendingTasks();
  ReleaseStepHolds();
  ReleaseWriteHolds();
  ResumeDueTransfers();
  RunTransfers();
  ShowLateProgress();
  RecordQuietTransfers();
  CheckVerifiedFiles();
  digester_.WakeThreads();
}

void DownloadManager::RunTransfers() {
  inStep_ = true;
  struct StepEnd {
    bool& inStep;
    ~StepEnd() { inStep = false; }
  } stepEnd{inStep_};
  int idleWaits = 0;
  while (running_ && !activeTasks_.empty()) {
    int stillRunning = 0;
    if (curl_multi_perform(multiHandle_.get(), &stillRunning) != CURLM_OK) return;
    StopSupersededTransfers();
    if (mirrorProtocolLearned_) StartWaitingTransfersAlone();
    // Finished transfers free their slot at once, so queued segments and small files keep
    // all five slots busy.
    const bool finished = CollectFinishedTransfers();
    if (finished) StartPendingTasks();
    ResumeDueTransfers();
    ReleaseWriteHolds();
    if (StepIsOver()) return;
    if (finished) continue;
    if (stillRunning == 0) return;
    bool failed = false;
    if (WaitForActivity(failed)) continue;
    if (failed || ++idleWaits > kMaxIdleWaits) return;
  }
}

void DownloadManager::StopSupersededTransfers() {
  // Transfers leave the multi handle here, after curl_multi_perform, never from its callbacks.
  for (size_t i = 0; i < activeTasks_.size();) {
    if (!activeTasks_[i]->superseded) {
      ++i;
      continue;
    }
    TaskPointer task;
    {
      zbase::AutoLock hold(lock_);
      task = std::move(activeTasks_[i]);
      activeTasks_.erase(activeTasks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    FinishTask(std::move(task), kDownloadSucceeded, "replace", false);
  }
}

void DownloadManager::NoteMirrorProtocol(const DownloadTask& task, std::string_view statusLine) {
  const std::string& mirror = (*task.mirrors)[task.mirrorIndex];
  if (mirrorMultiplexes_.count(mirror)) return;
  mirrorMultiplexes_[mirror] = !statusLine.starts_with("HTTP/1.");
  mirrorProtocolLearned_ = true;
}

void DownloadManager::StartWaitingTransfersAlone() {
  mirrorProtocolLearned_ = false;
  for (const TaskPointer& task : activeTasks_) {
    if (!task->waitsToShare || task->answerBegan) continue;
    auto known = mirrorMultiplexes_.find((*task->mirrors)[task->mirrorIndex]);
    if (known == mirrorMultiplexes_.end() || known->second) continue;
    // Only one that has not sent its request yet (it may have found a connection meanwhile)
    // starts over, on a connection of its own.
    CURL* handle = task->handle.get();
    long requestBytes = 0;
    if (curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes) != CURLE_OK || requestBytes != 0) continue;
    curl_multi_remove_handle(multiHandle_.get(), handle);
    curl_easy_setopt(handle, CURLOPT_PIPEWAIT, 0L);
    task->waitsToShare = false;
    curl_multi_add_handle(multiHandle_.get(), handle);
  }
}

bool DownloadManager::StepIsOver() const { return inStep_ && GetTickCount() - stepStart_ >= kMaxStepMillis; }

void DownloadManager::ReleaseStepHolds() {
  if (paused_) return;
  for (const TaskPointer& task : activeTasks_) {
    if (!task->heldForStep) continue;
    task->heldForStep = false;
    // libcurl hands over the chunk it kept at once, from within this call.
    curl_easy_pause(task->handle.get(), CURLPAUSE_CONT);
  }
}

void DownloadManager::ReleaseWriteHolds() {
  if (!transfersHeldForWrites_ || paused_) return;
  transfersHeldForWrites_ = false;
  for (const TaskPointer& task : activeTasks_) {
    if (!task->heldForWrites) continue;
    if (task->writes->QueuedBytes() > kResumeQueuedWriteBytes) {
      transfersHeldForWrites_ = true;
      continue;
    }
    task->heldForWrites = false;
    curl_easy_pause(task->handle.get(), CURLPAUSE_CONT);
  }
  // The threads must be at the queues that hold transfers back.
  if (transfersHeldForWrites_) digester_.WakeThreads();
}

void DownloadManager::ResumeDueTransfers() {
  if (paused_) return;
  for (const TaskPointer& task : activeTasks_) {
    if (!task->meter.IsDue()) continue;
    task->meter.Release();
    curl_easy_pause(task->handle.get(), CURLPAUSE_CONT);
  }
}

bool DownloadManager::WaitForActivity(bool& failed) {
  fd_set readable;
  fd_set writable;
  fd_set broken;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&broken);
  int highest = -1;
  if (curl_multi_fdset(multiHandle_.get(), &readable, &writable, &broken, &highest) != CURLM_OK) {
    failed = true;
    return false;
  }
  if (highest < 0) return false;
  timeval wait{0, kActivityWaitMicros};
  return select(highest + 1, &readable, &writable, &broken, &wait) > 0;
}

bool DownloadManager::CollectFinishedTransfers() {
  struct Finished {
    CURL* handle;
    CURLcode result;
  };
  std::vector<Finished> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multiHandle_.get(), &left)) {
    if (message->msg == CURLMSG_DONE) finished.push_back({message->easy_handle, message->data.result});
  }
  for (const Finished& transfer : finished) {
    if (!running_) break;
    OnTransferDone(transfer.handle, transfer.result);
  }
  return !finished.empty();
}

void DownloadManager::StartPendingTasks() {
  while (running_ && !paused_ && !pendingTasks_.empty() &&
         activeTasks_.size() < static_cast<size_t>(kMaxActiveTransfers)) {
    TaskPointer task = std::move(pendingTasks_.front());
    pendingTasks_.pop_front();
    std::string error;
    if (StartTask(*task, error)) {
      StartDigest(*task);
      zbase::AutoLock hold(lock_);
      activeTasks_.push_back(std::move(task));
      continue;
    }
    CountAttempt(*task);
    if (MirrorsExhausted(*task)) {
      FinishTask(std::move(task), kDownloadOpenFailed, error, running_);
      continue;
    }
    pendingTasks_.push_back(std::move(task));
  }
}

bool DownloadManager::StartTask(DownloadTask& task, std::string& error) {
  error.clear();
  ReleaseTransfer(task);
  auto open = [&] {
    return FileHandle(CreateFileW(WidePath(task.localPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
  };
  FileHandle file = open();
  if (!file.valid() && GetLastError() == ERROR_PATH_NOT_FOUND) {
    CreateParentFolder(task.localPath);
    file = open();
  }
  if (!file.valid()) {
    error = OpenFailureText(task.localPath);
    return false;
  }
  if (idleHandles_.empty()) FillHandlePool();
  auto startFailed = [&](const std::string& description) {
    ReleaseTransfer(task);
    error = description;
    AppendTrace("start task failed:" + task.urlPath + ":" + description + "\n");
    return false;
  };
  if (idleHandles_.empty()) return startFailed("no transfer handle");
  task.file = std::make_shared<FileHandle>(std::move(file));
  FileInProgress& inProgress = files_[task.localPath];
  if (!inProgress.writes) inProgress.writes = digester_.BeginWrites();
  task.writes = inProgress.writes;
  task.handle = std::move(idleHandles_.front());
  idleHandles_.pop_front();

  std::string url = JoinUrl((*task.mirrors)[task.mirrorIndex], EscapeUrlPath(task.urlPath));
  if (host_ && host_->UseWebExtraParam()) url += "?t=" + std::to_string(tick_);
  if (!ConfigureTransfer(task, url)) return startFailed("cannot set up the transfer of " + url);
  if (curl_multi_add_handle(multiHandle_.get(), task.handle.get()) != CURLM_OK) {
    return startFailed("cannot add the transfer of " + url);
  }
  return true;
}

bool DownloadManager::ConfigureTransfer(DownloadTask& task, const std::string& url) {
  task.errorBuffer[0] = '\0';
  task.heldForWrites = false;
  // The time since the last save counts from the transfer's start, not from its queueing.
  task.lastFlushTick = tick_;
  task.beginAtStart = task.begin;
  task.remainingAtStart = task.end - task.begin + 1;
  task.attemptProgress = 0;
  // A mirror known not to multiplex gets a connection per transfer at once.
  auto known = mirrorMultiplexes_.find((*task.mirrors)[task.mirrorIndex]);
  task.waitsToShare = known == mirrorMultiplexes_.end() || known->second;
  task.answerBegan = false;
  task.answerStart = -1;
  task.answerTotal = -1;
  task.answerChecked = false;
  task.answerAccepted = false;
  task.meter.Start(TransferSpeedLimit());
  const std::string range = std::to_string(task.begin) + "-" + std::to_string(task.end);
  CURL* handle = task.handle.get();
  return curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_WRITEDATA, &task) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_HEADERDATA, &task) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &task) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PIPEWAIT, task.waitsToShare ? 1L : 0L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, task.errorBuffer) == CURLE_OK;
}

void DownloadManager::FillHandlePool() {
  for (int32_t i = 0; i < kHandlePoolBatch; ++i) {
    EasyHandle handle(curl_easy_init());
    if (!handle) return;
    CURL* easy = handle.get();
    // HTTP/2 where the mirror speaks it, and then one connection that every transfer shares:
    // a transfer waits for the connection being set up rather than opening one of its own.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2_0});
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    SetPeerChecks(easy);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadManager::FileWriteCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &DownloadManager::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &DownloadManager::TransferProgressCallback);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    idleHandles_.push_back(std::move(handle));
  }
}

int64_t DownloadManager::TransferSpeedLimit() const {
  const int32_t kilobytes = host_ ? host_->SpeedLimitSetting(mode_) : 0;
  return kilobytes > 0 ? int64_t{kilobytes} * kSpeedLimitBytesPerKilobyte : 0;
}

void DownloadManager::ReleaseTransfer(DownloadTask& task) {
  // Closed once the writes queued through it are done.
  task.file.reset();
  if (!task.handle) return;
  CURL* handle = task.handle.get();
  curl_multi_remove_handle(multiHandle_.get(), handle);
  // The pooled handle must not point into a task that is about to go away.
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  idleHandles_.push_back(std::move(task.handle));
}

void DownloadManager::OnTransferDone(CURL* handle, CURLcode result) {
  auto found = std::find_if(activeTasks_.begin(), activeTasks_.end(),
                            [&](const TaskPointer& task) { return task->handle.get() == handle; });
  if (found == activeTasks_.end()) {
    AppendTrace("handle task but not found:" +
                std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))) + "\n");
    return;
  }
  TaskPointer task;
  {
    zbase::AutoLock hold(lock_);
    task = std::move(*found);
    activeTasks_.erase(found);
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  ReleaseTransfer(*task);
  // What the transfer handed over must be on disk before its outcome counts: the slot is free
  // at once, the outcome waits.
  if (task->writes) {
    const uint64_t mark = task->writes->Mark();
    if (!task->writes->Reached(mark)) {
      settlingTransfers_.push_back({std::move(task), result, status, mark});
      return;
    }
  }
  ConcludeTransfer(std::move(task), result, status);
}

void DownloadManager::ConcludeSettledTransfers() {
  for (size_t i = 0; i < settlingTransfers_.size();) {
    SettlingTransfer& settling = settlingTransfers_[i];
    if (!settling.task->writes->Reached(settling.mark)) {
      ++i;
      continue;
    }
    SettlingTransfer settled = std::move(settling);
    settlingTransfers_.erase(settlingTransfers_.begin() + static_cast<std::ptrdiff_t>(i));
    ConcludeTransfer(std::move(settled.task), settled.result, settled.status);
  }
}

void DownloadManager::TakeWriteFailure(DownloadTask& task, CURLcode& result) {
  if (!task.writes || !task.writes->Failed(task.segmentIndex)) return;
  // What other segments queued while this failure was pending (digest steps and records that
  // count this segment's lost bytes as written) runs first, and is skipped as the failure
  // requires; only then does the failure end.
  task.writes->Drain();
  FileWrites::Failure failure;
  if (!task.writes->TakeFailure(task.segmentIndex, failure)) return;
  AppendTrace(std::string(failure.seek ? "recv seek failed:" : "recv write failed:") + task.urlPath + ":" +
              std::to_string(failure.length) + ":begin:" + std::to_string(failure.offset) + ":end:" +
              std::to_string(task.end) + ":errno:" + std::to_string(failure.error) + "\n");
  if (failure.offset < task.begin) {
    // Only what reached the file counts; the segment goes on from there in the next attempt.
    const int64_t lost = task.begin - failure.offset;
    task.begin = failure.offset;
    task.attemptProgress -= lost;
    NoteProgress(task);
    AddDownloadedBytes(-lost);
  }
  if (result == CURLE_OK) {
    // The transfer ended before it heard of the failure: it ends as a failed write would have
    // ended it.
    result = CURLE_WRITE_ERROR;
    std::snprintf(task.errorBuffer, sizeof task.errorBuffer,
                  "Failure writing output to destination, passed %zu returned 0", failure.length);
  }
  // Records queued while a failure was pending were dropped; with the file's last failure taken,
  // one record counts what every segment has on disk.
  if (!task.writes->AnyFailed()) RecordFile(task.localPath, task.md5);
}

void DownloadManager::ConcludeTransfer(TaskPointer task, CURLcode result, long status) {
  TakeWriteFailure(*task, result);
  if (task->answerAccepted && GrowsBeyondPlan(*task)) {
    GrowFile(*task);
    // The segment ended where it was asked to; it goes on to its new end.
    if (task->begin <= task->end) {
      pendingTasks_.push_back(std::move(task));
      return;
    }
  }

  if (task->superseded) {
    FinishTask(std::move(task), kDownloadSucceeded, "replace", false);
    return;
  }
  // A complete segment counts whatever the transfer reported: a transfer that delivered more
  // than its range ends with a write error once the segment is full.
  if (task->begin <= task->end) {
    RetryOrFail(std::move(task), result, status);
    return;
  }
  if (RemoveSegment(*task) > 0) {
    FinishTask(std::move(task), kDownloadSucceeded, "waiting", false);
    return;
  }
  if (task->md5.empty()) {
    FinishTask(std::move(task), kDownloadSucceeded, "", running_);
    return;
  }
  VerifyFile(std::move(task));
}

void DownloadManager::RetryOrFail(TaskPointer task, CURLcode result, long status) {
  // An answer refused for its status was ended from the write callback so that its page never
  // reached the file: libcurl's part of the transfer went well, and the status tells the rest.
  const bool refusedStatus = task->answerChecked && !task->answerAccepted && status != 200 && status != 206;
  if (refusedStatus && result == CURLE_WRITE_ERROR) {
    result = CURLE_OK;
    task->errorBuffer[0] = '\0';
  }
  const bool answered = result == CURLE_OK && (status == 200 || status == 206);
  int32_t code = kDownloadIncomplete;
  std::string failure;
  if (answered) {
    AppendTrace(task->urlPath + ":" + std::to_string(task->begin) + "<=" + std::to_string(task->end) + "\n");
    failure = "incomplete:" + std::to_string(task->begin) + "-" + std::to_string(task->end);
  } else {
    code = kDownloadTransferFailed;
    failure = std::to_string(result) + "," + std::to_string(status);
    if (task->errorBuffer[0]) failure += std::string(",") + task->errorBuffer;
  }
  // An attempt that moved the segment on steadily shows the mirror works: it is not held
  // against it.
  if (!MadeSteadyProgress(*task)) CountAttempt(*task);
  if (!MirrorsExhausted(*task)) {
    pendingTasks_.push_back(std::move(task));
    return;
  }
  if (code == kDownloadTransferFailed) AppendTrace(task->urlPath + ":" + failure + "\n");
  // What the segment got before it failed stays usable for a later run.
  if (task->begin != task->recordedBegin) RecordProgress(*task);
  FinishTask(std::move(task), code, failure, running_);
}

bool DownloadManager::MadeSteadyProgress(const DownloadTask& task) {
  const int64_t steady = std::min(kSteadyProgressBytes, std::max<int64_t>(1, task.remainingAtStart / kSteadyProgressShare));
  return task.attemptProgress >= steady;
}

bool DownloadManager::IsTaskActive(const DownloadTask* task) {
  zbase::AutoLock hold(lock_);
  return std::any_of(activeTasks_.begin(), activeTasks_.end(),
                     [&](const TaskPointer& active) { return active.get() == task; });
}

size_t DownloadManager::FileWriteCallback(char* data, size_t size, size_t count, void* task) {
  DownloadManager& manager = Instance();
  if (!manager.running_ || !task) return 0;
  return manager.WriteTransferData(*static_cast<DownloadTask*>(task), data, size * count);
}

size_t DownloadManager::WriteTransferData(DownloadTask& task, const char* data, size_t length) {
  if (!IsTaskActive(&task)) {
    const int32_t fileValue =
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(task.file ? task.file->get() : nullptr));
    AppendTrace("non work task:" + std::to_string(fileValue) + ":begin:" + std::to_string(task.begin) +
                ":end:" + std::to_string(task.end) + "\n");
    return 0;
  }
  if (task.superseded || !AcceptsAnswer(task)) return 0;
  const int64_t room = task.end - task.begin + 1;
  const size_t wanted = room > 0 ? static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), room)) : 0;
  if (wanted == 0) return 0;
  // An earlier write of the segment did not reach the file: the transfer ends as failed.
  if (task.writes->Failed(task.segmentIndex)) return 0;
  // libcurl keeps a chunk it was told to pause for and offers it again when resumed. The user's
  // pause holds here too, not only through curl_easy_pause: whatever libcurl still hands over
  // after it waits for Resume, which unpauses every active transfer.
  if (paused_) return CURL_WRITEFUNC_PAUSE;
  if (StepIsOver()) {
    task.heldForStep = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (task.writes->QueuedBytes() >= kMaxQueuedWriteBytes) {
    task.heldForWrites = true;
    transfersHeldForWrites_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (!task.meter.Admit(static_cast<int64_t>(wanted))) return CURL_WRITEFUNC_PAUSE;

  // The bytes are written by the digest threads, in the order queued; the digest gets them
  // once they are on disk.
  task.writes->Write(task.file, task.segmentIndex, task.begin, data, wanted, DigestOf(task.localPath));
  task.begin += static_cast<int64_t>(wanted);
  task.attemptProgress += static_cast<int64_t>(wanted);
  NoteProgress(task);
  if (TickElapsed(tick_, task.lastFlushTick, kRecordIntervalMillis) || (task.begin > task.end && !IsLastSegment(task))) {
    RecordProgress(task);
  }
  AddDownloadedBytes(static_cast<int64_t>(wanted));
  // Less than libcurl offered, when the answer runs past the segment, ends the transfer.
  return wanted;
}

bool DownloadManager::AcceptsAnswer(DownloadTask& task) {
  if (task.answerChecked) return task.answerAccepted;
  task.answerChecked = true;
  long status = 0;
  curl_easy_getinfo(task.handle.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status == 206) {
    // A part must be the range that was asked for.
    task.answerAccepted = task.answerStart == task.beginAtStart;
  } else if (status == 200) {
    // The whole file: right at once for a request of the whole file; for any other range the
    // file starts again from offset 0 with this answer.
    if (task.beginAtStart != 0 || task.end != task.fileSize - 1) TakeWholeFile(task);
    task.answerAccepted = true;
  }
  return task.answerAccepted;
}

int64_t DownloadManager::CountedBytes(const DownloadTask& task) const {
  auto record = segmentRecords_.find(task.localPath);
  int64_t missing = 0;
  if (record != segmentRecords_.end()) {
    for (const SegmentInfo& segment : record->second) missing += std::max<int64_t>(0, segment.end - segment.begin + 1);
  }
  return std::max<int64_t>(0, task.fileSize - missing);
}

void DownloadManager::TakeWholeFile(DownloadTask& task) {
  const std::string& localPath = task.localPath;
  const int64_t counted = CountedBytes(task);
  // Called from a write callback: active transfers are only marked here and leave the multi
  // handle after curl_multi_perform; queued ones end at once.
  for (const TaskPointer& other : activeTasks_) {
    if (other.get() != &task && other->localPath == localPath) other->superseded = true;
  }
  for (auto other = pendingTasks_.begin(); other != pendingTasks_.end();) {
    if ((*other)->localPath != localPath) {
      ++other;
      continue;
    }
    TaskPointer stopped = std::move(*other);
    other = pendingTasks_.erase(other);
    FinishTask(std::move(stopped), kDownloadSucceeded, "replace", false);
  }
  // Nothing of the file counts any more: a fresh layout, no record, a digest from offset 0.
  segmentRecords_[localPath] =
      task.md5.empty() ? std::vector<SegmentInfo>{{0, 0, task.fileSize - 1}} : SplitIntoSegments(task.fileSize, segmentSize_);
  DropResumeFile(localPath);
  FileInProgress& file = files_[localPath];
  file.digest.reset();
  bytesOnDisk_ -= file.bytesFoundOnDisk;
  file.bytesFoundOnDisk = 0;
  AddDownloadedBytes(-counted);

  task.wholeFile = true;
  task.begin = 0;
  task.end = task.fileSize - 1;
  task.recordedBegin = 0;
  task.remainingAtStart = task.fileSize;
  // The attempt must win back what the file lost before it shows a working mirror.
  task.attemptProgress -= counted;
  StartDigest(task);
}

size_t DownloadManager::HeaderCallback(char* data, size_t size, size_t count, void* task) {
  const size_t length = size * count;
  if (!task) return length;
  auto* owner = static_cast<DownloadTask*>(task);
  const std::string_view line(data, length);
  // Every answer of a redirect chain starts with its status line.
  if (line.starts_with("HTTP/")) {
    owner->answerStart = -1;
    owner->answerTotal = -1;
    if (!owner->answerBegan) Instance().NoteMirrorProtocol(*owner, line);
    owner->answerBegan = true;
  }
  if (IsAnswerHeader(line, "content-range")) {
    owner->answerStart = ContentRangeStart(line);
    owner->answerTotal = ContentRangeTotal(line);
  }
  return length;
}

int DownloadManager::TransferProgressCallback(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* owner = static_cast<DownloadTask*>(task);
  if (!owner || !owner->speedCallback || !Instance().IsTaskActive(owner)) return 0;
  curl_off_t speed = 0;
  if (curl_easy_getinfo(owner->handle.get(), CURLINFO_SPEED_DOWNLOAD_T, &speed) != CURLE_OK) return 0;
  Instance().lastSpeedUrl_ = owner->urlPath;
  owner->speedCallback(owner->user, static_cast<double>(speed));
  return 0;
}

bool DownloadManager::IsLastSegment(const DownloadTask& task) const {
  if (task.wholeFile) return true;
  auto record = segmentRecords_.find(task.localPath);
  if (record == segmentRecords_.end()) return true;
  return std::none_of(record->second.begin(), record->second.end(), [&](const SegmentInfo& segment) {
    return segment.index != task.segmentIndex && segment.begin <= segment.end;
  });
}

void DownloadManager::NoteProgress(const DownloadTask& task) {
  auto record = segmentRecords_.find(task.localPath);
  if (record == segmentRecords_.end()) return;
  for (SegmentInfo& segment : record->second) {
    if (task.wholeFile) {
      // Recorded in the file's usual layout, so that a later run can resume it segment by
      // segment: every segment stands where the whole-file transfer has got to within it.
      const int64_t first = int64_t{segment.index} * segmentSize_;
      segment.begin = std::clamp(task.begin, first, segment.end + 1);
    } else if (segment.index == task.segmentIndex) {
      segment.begin = task.begin;
    }
  }
  ExtendDigest(task.localPath);
}

void DownloadManager::StartDigest(const DownloadTask& task) {
  if (task.md5.empty()) return;
  FileInProgress& file = files_[task.localPath];
  if (file.digest) return;
  if (std::shared_ptr<FileDigest> digest = digester_.Begin(task.localPath, task.fileSize)) {
    file.digest = std::move(digest);
    ExtendDigest(task.localPath);
  }
}

std::shared_ptr<FileDigest> DownloadManager::DigestOf(const std::string& localPath) const {
  auto file = files_.find(localPath);
  return file != files_.end() ? file->second.digest : nullptr;
}

FileWrites* DownloadManager::WritesOf(const std::string& localPath) const {
  auto file = files_.find(localPath);
  return file != files_.end() ? file->second.writes.get() : nullptr;
}

void DownloadManager::SettleWrites(const std::string& localPath) {
  if (FileWrites* writes = WritesOf(localPath)) writes->Drain();
}

void DownloadManager::ForgetFile(const std::string& localPath) {
  SettleWrites(localPath);
  files_.erase(localPath);
}

void DownloadManager::ExtendDigest(const std::string& localPath) {
  auto file = files_.find(localPath);
  if (file == files_.end() || !file->second.digest) return;
  // Everything before the first byte that some segment still waits for is final.
  int64_t finalEnd = INT64_MAX;
  if (auto record = segmentRecords_.find(localPath); record != segmentRecords_.end()) {
    for (const SegmentInfo& segment : record->second) {
      if (segment.begin <= segment.end) finalEnd = std::min(finalEnd, segment.begin);
    }
  }
  // Bytes still queued are not final yet: the digest hears of them after they are written.
  if (file->second.writes) {
    file->second.writes->ExtendDigest(file->second.digest, finalEnd, true);
  } else {
    file->second.digest->Extend(finalEnd);
  }
}

// The file is not flushed to the disk: after a crash of the system rather than the process,
// bytes the record counts may be missing, and the MD5 check at the end fetches the file again.
// Flushing every second would instead hold every transfer to the disk's write speed.
void DownloadManager::RecordProgress(DownloadTask& task) {
  task.lastFlushTick = tick_;
  task.recordedBegin = task.begin;
  RecordFile(task.localPath, task.md5);
}

void DownloadManager::RecordQuietTransfers() {
  // A transfer that stalls gets no write callback to record it: its progress is recorded here.
  for (const TaskPointer& task : activeTasks_) {
    if (task->begin != task->recordedBegin && TickElapsed(tick_, task->lastFlushTick, kRecordIntervalMillis)) {
      RecordProgress(*task);
    }
  }
}

void DownloadManager::DropResumeFile(const std::string& localPath) {
  auto file = files_.find(localPath);
  if (file == files_.end() || !file->second.recordOnDisk) return;
  file->second.recordOnDisk = false;
  // After any save still queued.
  if (file->second.writes) {
    file->second.writes->Then([localPath] { DeleteResumeFile(localPath); }, false);
  } else {
    DeleteResumeFile(localPath);
  }
}

void DownloadManager::RecordFile(const std::string& localPath, const std::string& md5) {
  auto record = segmentRecords_.find(localPath);
  if (record == segmentRecords_.end()) return;
  FileInProgress& file = files_[localPath];
  file.recordOnDisk = true;
  // Saved once the bytes it counts are on disk (not at all when some of them did not get there).
  if (file.writes) {
    file.writes->Then([localPath, md5, segments = record->second] { ReplaceResumeFile(localPath, md5, segments); },
                      true);
  } else {
    ReplaceResumeFile(localPath, md5, record->second);
  }
  // The record holds every segment of the file as it stands now.
  for (const TaskPointer& task : activeTasks_) {
    if (task->localPath != localPath) continue;
    task->lastFlushTick = tick_;
    task->recordedBegin = task->begin;
  }
}
