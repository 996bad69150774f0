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

namespace {

constexpr uint32_t kRecordIntervalMillis = 1000;
// One step waits for socket activity in slices of 500 microseconds and ends at the sixth
// slice without any, so an idle step holds the worker for about 3 ms.
constexpr long kActivityWaitMicros = 500;
constexpr int kMaxIdleWaits = 5;
// A step also ends after this long, so a fast stream neither holds the worker's other tasks
// nor keeps the resume records from being written.
constexpr DWORD kMaxStepMillis = 50;
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTransferTimeoutSeconds = 240;
// libcurl allocates the receive buffer for every transfer: a large one costs a small file more
// in fresh pages than it saves a large one in reads.
constexpr long kReceiveBufferBytes = 65536;
constexpr long kMaxRedirects = 10;
// The user's limit is for all transfers together: each of the five gets a fifth of it
// (1024 / 5 bytes per kilobyte, rounded down).
constexpr int64_t kSpeedLimitBytesPerKilobyte = 204;
// Mirrors come from the directory service: nothing but HTTP(S) is followed.
constexpr const char* kAllowedProtocols = "http,https";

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
  if (speedLimitChanged_.exchange(false)) ApplySpeedLimitChange();
  if (pendingTasks_.empty() && activeTasks_.empty() && verifyingFiles_.empty()) return;
  StartPendingTasks();
  ResumeDueTransfers();
  RunTransfers();
  RecordQuietTransfers();
  CheckVerifiedFiles();
}

void DownloadManager::RunTransfers() {
  const DWORD stepStart = GetTickCount();
  int idleWaits = 0;
  while (running_ && !activeTasks_.empty()) {
    int stillRunning = 0;
    if (curl_multi_perform(multiHandle_.get(), &stillRunning) != CURLM_OK) return;
    // Finished transfers free their slot at once, so queued segments and small files keep
    // all five slots busy.
    const bool finished = CollectFinishedTransfers();
    if (finished) StartPendingTasks();
    ResumeDueTransfers();
    if (GetTickCount() - stepStart >= kMaxStepMillis) return;
    if (finished) continue;
    if (stillRunning == 0) return;
    bool failed = false;
    if (WaitForActivity(failed)) continue;
    if (failed || ++idleWaits > kMaxIdleWaits) return;
  }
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
  task.file = std::move(file);
  task.handle = std::move(idleHandles_.front());
  idleHandles_.pop_front();

  std::string url = JoinUrl((*task.mirrors)[task.mirrorIndex], task.urlPath);
  if (host_ && host_->UseWebExtraParam()) url += "?t=" + std::to_string(tick_);
  if (!ConfigureTransfer(task, url)) return startFailed("cannot set up the transfer of " + url);
  if (curl_multi_add_handle(multiHandle_.get(), task.handle.get()) != CURLM_OK) {
    return startFailed("cannot add the transfer of " + url);
  }
  return true;
}

bool DownloadManager::ConfigureTransfer(DownloadTask& task, const std::string& url) {
  task.errorBuffer[0] = '\0';
  task.beginAtStart = task.begin;
  task.answerStart = -1;
  task.answerTotal = -1;
  task.answerChecked = false;
  task.answerAccepted = false;
  task.filePosition = -1;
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
         curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, task.errorBuffer) == CURLE_OK;
}

void DownloadManager::FillHandlePool() {
  for (int32_t i = 0; i < kHandlePoolBatch; ++i) {
    EasyHandle handle(curl_easy_init());
    if (!handle) return;
    CURL* easy = handle.get();
    // HTTP/2 where the mirror speaks it; transfers then share its connection once it is up.
    // No CURLOPT_PIPEWAIT: with it, every transfer to a plain HTTP/1.1 mirror waits until the
    // first one has ended, to learn whether it could share its connection.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2_0});
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (!caFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    // An error answer fails the transfer before its body could reach the file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DownloadManager::FileWriteCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &DownloadManager::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &DownloadManager::TransferProgressCallback);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    idleHandles_.push_back(std::move(handle));
  }
}

int64_t DownloadManager::TransferSpeedLimit() const {
  const int32_t kilobytes = host_ ? host_->SpeedLimitSetting(mode_) : 0;
  return kilobytes > 0 ? int64_t{kilobytes} * kSpeedLimitBytesPerKilobyte : 0;
}

void DownloadManager::ReleaseTransfer(DownloadTask& task) {
  task.file.Close();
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
  if (task->answerAccepted && GrowsBeyondPlan(*task)) {
    GrowFile(*task);
    // The segment ended where it was asked to; it goes on to its new end.
    if (task->begin <= task->end) {
      pendingTasks_.push_back(std::move(task));
      return;
    }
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
  // An attempt that moved the segment on shows the mirror works: it is not held against it.
  if (task->begin == task->beginAtStart) CountAttempt(*task);
  if (!MirrorsExhausted(*task)) {
    pendingTasks_.push_back(std::move(task));
    return;
  }
  if (code == kDownloadTransferFailed) AppendTrace(task->urlPath + ":" + failure + "\n");
  // What the segment got before it failed stays usable for a later run.
  if (task->begin != task->recordedBegin) RecordProgress(*task);
  FinishTask(std::move(task), code, failure, running_);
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
    const int32_t fileValue = static_cast<int32_t>(reinterpret_cast<uintptr_t>(task.file.get()));
    AppendTrace("non work task:" + std::to_string(fileValue) + ":begin:" + std::to_string(task.begin) +
                ":end:" + std::to_string(task.end) + "\n");
    return 0;
  }
  if (!AcceptsAnswer(task)) return 0;
  const int64_t room = task.end - task.begin + 1;
  const size_t wanted = room > 0 ? static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), room)) : 0;
  if (wanted == 0) return 0;
  // libcurl keeps a chunk it was told to pause for and offers it again when resumed.
  if (!task.meter.Admit(static_cast<int64_t>(wanted))) return CURL_WRITEFUNC_PAUSE;

  auto fail = [&](const char* what) {
    AppendTrace(std::string(what) + task.urlPath + ":" + std::to_string(wanted) + ":begin:" +
                std::to_string(task.begin) + ":end:" + std::to_string(task.end) + ":errno:" + std::to_string(GetLastError()) +
                "\n");
    return size_t{0};
  };
  // libcurl hands over at most 16 KiB at a time: the file stays where the last chunk ended.
  if (task.filePosition != task.begin) {
    LARGE_INTEGER offset;
    offset.QuadPart = task.begin;
    task.filePosition = -1;
    if (!SetFilePointerEx(task.file.get(), offset, nullptr, FILE_BEGIN)) return fail("recv seek failed:");
    task.filePosition = task.begin;
  }
  DWORD written = 0;
  const bool complete = WriteFile(task.file.get(), data, static_cast<DWORD>(wanted), &written, nullptr) &&
                        written == wanted;
  // Only what reached the file counts; a failed write ends the transfer, and the segment goes
  // on from its new begin in the next attempt.
  task.begin += written;
  task.filePosition = complete ? task.begin : -1;
  NoteProgress(task);
  if (!complete) {
    AddDownloadedBytes(written);
    return fail("recv write failed:");
  }
  if (TickElapsed(tick_, task.lastFlushTick, kRecordIntervalMillis) || (task.begin > task.end && !IsLastSegment(task))) {
    RecordProgress(task);
  }
  AddDownloadedBytes(written);
  // Less than libcurl offered, when the answer runs past the segment, ends the transfer.
  return wanted;
}

bool DownloadManager::AcceptsAnswer(DownloadTask& task) {
  if (task.answerChecked) return task.answerAccepted;
  task.answerChecked = true;
  long status = 0;
  curl_easy_getinfo(task.handle.get(), CURLINFO_RESPONSE_CODE, &status);
  // A 200 is the whole file: right only for a request from offset 0. A 206 must hold the
  // range that was asked for.
  task.answerAccepted = status == 206 ? task.answerStart == task.beginAtStart : status == 200 && task.beginAtStart == 0;
  return task.answerAccepted;
}

size_t DownloadManager::HeaderCallback(char* data, size_t size, size_t count, void* task) {
  const size_t length = size * count;
  if (!task) return length;
  auto* owner = static_cast<DownloadTask*>(task);
  const std::string_view line(data, length);
  // Every answer of a redirect chain starts with its status line.
  if (line.substr(0, 5) == "HTTP/") {
    owner->answerStart = -1;
    owner->answerTotal = -1;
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
    if (segment.index == task.segmentIndex) segment.begin = task.begin;
  }
  ExtendDigest(task.localPath);
}

void DownloadManager::StartDigest(const DownloadTask& task) {
  if (task.md5.empty() || digests_.count(task.localPath)) return;
  if (std::shared_ptr<FileDigest> digest = digester_.Begin(task.localPath, task.fileSize)) {
    digests_[task.localPath] = std::move(digest);
    ExtendDigest(task.localPath);
  }
}

void DownloadManager::ExtendDigest(const std::string& localPath) {
  auto digest = digests_.find(localPath);
  if (digest == digests_.end()) return;
  // Everything before the first byte that some segment still waits for is final.
  int64_t finalEnd = INT64_MAX;
  if (auto record = segmentRecords_.find(localPath); record != segmentRecords_.end()) {
    for (const SegmentInfo& segment : record->second) {
      if (segment.begin <= segment.end) finalEnd = std::min(finalEnd, segment.begin);
    }
  }
  digest->second->Extend(finalEnd);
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

void DownloadManager::RecordFile(const std::string& localPath, const std::string& md5) {
  auto record = segmentRecords_.find(localPath);
  if (record == segmentRecords_.end()) return;
  ReplaceResumeFile(localPath, md5, record->second);
  // The record holds every segment of the file as it stands now.
  for (const TaskPointer& task : activeTasks_) {
    if (task->localPath != localPath) continue;
    task->lastFlushTick = tick_;
    task->recordedBegin = task->begin;
  }
}
