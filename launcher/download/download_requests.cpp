// DownloadManager: synchronous requests for small documents and existence probes. Each
// attempt runs on a fresh easy handle while the worker waits for its answer; a request over
// the mirrors walks them in order, three attempts each. A stop (the process is ending)
// abandons the attempt in progress and reports nothing.
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/core/version_map.h"
#include "launcher/download/download_manager.h"
#include "launcher/download/join_url.h"

namespace {

constexpr const char* kUserAgent = "libcurl-agent/1.0";
constexpr long kKeepAliveIdleSeconds = 120;
constexpr long kKeepAliveIntervalSeconds = 20;
constexpr long kMaxRedirects = 10;
// Every URL comes from configuration or the directory service: nothing but HTTP(S) is asked
// or followed, by requests and file transfers alike.
constexpr const char* kAllowedProtocols = "http,https";
// A memory answer is a small document; anything larger is refused rather than held.
constexpr size_t kMaxMemoryAnswerBytes = 256u * 1024 * 1024;
constexpr const char* kEmptyAnswerText = "empty answer";

// What a probe learns from an answer: the status, known once the body begins.
struct ProbeAnswer {
  bool bodyBegan = false;
};

size_t EndProbeAtBody(char*, size_t, size_t, void* answer) {
  static_cast<ProbeAnswer*>(answer)->bodyBegan = true;
  // The status is all a probe wants: the transfer ends at the body's first bytes, so a server
  // that ignores the range never sends a whole file.
  return 0;
}

// A probe asks for the first byte: an empty file has none, and a server says so with 416, which
// still means the file is there.
bool IsFound(long status) { return status == 200 || status == 206; }
bool IsProbeFound(long status) { return IsFound(status) || status == 416; }

// A failed request's text: libcurl's, or the HTTP status when the transfer itself worked (where
// libcurl's text would read "No error").
std::string FailureText(CURLcode result, long status) {
  return result == CURLE_OK ? std::to_string(status) : curl_easy_strerror(result);
}

}  // namespace

void DownloadManager::SetPeerChecks(CURL* handle) const {
  // Peers are verified (libcurl's default) against the system's authorities: a Windows build
  // has no CA file of its own and takes the operating system's certificate store. Tests add
  // their own certificate authority.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, long{CURLSSLOPT_NATIVE_CA});
#endif
  if (!caFile_.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, caFile_.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}

void DownloadManager::SetRequestSecurity(CURL* handle) const {
  SetPeerChecks(handle);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &DownloadManager::RequestProgressCallback);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

EasyHandle DownloadManager::NewRequest(const std::string& url, const std::string& body, RequestTimes times) const {
  EasyHandle handle(curl_easy_init());
  if (!handle) return handle;
  CURL* easy = handle.get();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  SetRequestSecurity(easy);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, times.connectSeconds);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, times.totalSeconds);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  if (!body.empty()) {
    // The body lives until the request has its answer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
  }
  return handle;
}

DownloadManager::RequestOutcome DownloadManager::Perform(CURL* handle) const {
  RequestOutcome outcome;
  outcome.result = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
  return outcome;
}

DownloadManager::RequestOutcome DownloadManager::RequestIntoMemory(const std::string& url, const std::string& body,
                                                                   RequestTimes times, std::string& answer) const {
  answer.clear();
  EasyHandle handle = NewRequest(url, body, times);
  if (!handle) return {CURLE_OUT_OF_MEMORY, 0};
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &DownloadManager::MemoryWriteCallback);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &answer);
  return Perform(handle.get());
}

DownloadManager::RequestOutcome DownloadManager::Probe(const std::string& url, const std::string& body) const {
  EasyHandle handle = NewRequest(url, body, kProbeTimes);
  if (!handle) return {CURLE_OUT_OF_MEMORY, 0};
  ProbeAnswer answer;
  curl_easy_setopt(handle.get(), CURLOPT_RANGE, "0-0");
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &EndProbeAtBody);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &answer);
  RequestOutcome outcome = Perform(handle.get());
  if (outcome.result == CURLE_WRITE_ERROR && answer.bodyBegan) outcome.result = CURLE_OK;
  return outcome;
}

bool DownloadManager::ProbeFile(const std::string& path, const std::string& body, ProbeDoneCallback done,
                                int32_t user) {
  if (mirrors_.empty()) return false;
  const std::vector<std::string> mirrors = mirrors_;
  int32_t code = -2;
  bool found = false;
  std::string error;
  for (size_t mirror = 0; mirror < mirrors.size() && running_ && code != 0; ++mirror) {
    for (int32_t attempt = 0; attempt < attemptsPerMirror_ && running_; ++attempt) {
      const RequestOutcome outcome = Probe(JoinUrl(mirrors[mirror], path), body);
      const bool answered = outcome.result == CURLE_OK && (outcome.status == 404 || IsProbeFound(outcome.status));
      if (outcome.result == CURLE_REMOTE_FILE_NOT_FOUND || answered) {
        code = 0;
        found = answered && IsProbeFound(outcome.status);
        error.clear();
        break;
      }
      code = -2;
      error = FailureText(outcome.result, outcome.status);
    }
  }
  if (done && running_) done(user, code, JoinUrl(path, body), found, error);
  return true;
}

bool DownloadManager::FetchUrl(const std::string& url, const std::string& body, MemoryDoneCallback done,
                               int32_t user) {
  std::string answer;
  const RequestOutcome outcome = RequestIntoMemory(url, body, kFetchTimes, answer);
  int32_t code = 0;
  std::string error;
  if (outcome.result != CURLE_OK || outcome.status != 200) {
    code = -2;
    error = FailureText(outcome.result, outcome.status);
  }
  if (done && running_) {
    done(user, code, JoinUrl(url, body), answer.c_str(), static_cast<int32_t>(answer.size()), error);
  }
  return true;
}

bool DownloadManager::DownloadMemory(const std::string& path, const std::string& body, MemoryDoneCallback done,
                                     int32_t user) {
  if (mirrors_.empty()) {
    if (done) done(user, -1, JoinUrl(path, body), nullptr, 0, kNoMemoryMirrorMessage);
    return false;
  }
  const std::vector<std::string> mirrors = mirrors_;
  int32_t code = -2;
  std::string error;
  std::string answer;
  for (size_t mirror = 0; mirror < mirrors.size() && running_ && code != 0; ++mirror) {
    for (int32_t attempt = 0; attempt < attemptsPerMirror_ && running_; ++attempt) {
      const RequestOutcome outcome = RequestIntoMemory(JoinUrl(mirrors[mirror], path), body, kMemoryTimes, answer);
      if (outcome.result == CURLE_OK && outcome.status == 200) {
        code = 0;
        error.clear();
        // A body that is not JSON is still the answer; the caller learns why it does not parse.
        if (!ValidateJsonBody(answer.data(), answer.size(), error) && error.empty()) error = kEmptyAnswerText;
        break;
      }
      code = -2;
      error = FailureText(outcome.result, outcome.status);
    }
  }
  if (done && running_) {
    done(user, code, JoinUrl(path, body), answer.c_str(), static_cast<int32_t>(answer.size()), error);
  }
  return true;
}

size_t DownloadManager::MemoryWriteCallback(char* data, size_t size, size_t count, void* answer) {
  if (!Instance().running_ || !answer) return 0;
  auto* bytes = static_cast<std::string*>(answer);
  const size_t length = size * count;
  if (length > kMaxMemoryAnswerBytes - bytes->size()) return 0;
  try {
    bytes->append(data, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return length;
}

int DownloadManager::RequestProgressCallback(void* manager, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero answer abandons the transfer: the process is ending.
  return static_cast<DownloadManager*>(manager)->running_ ? 0 : 1;
}
