// What the download manager tells its callers: the result codes of file downloads and the
// callbacks that carry results and speeds. Callbacks are plain functions; their first argument
// is the caller's 32-bit cookie (the update states pass their state id), so a result can be
// dropped when the state that asked is gone.
#pragma once

#include <cstdint>
#include <string>

// The code a FileDoneCallback receives.
enum DownloadResult : int32_t {
  // The file is in place: fetched and verified, already present, or empty.
  kDownloadSucceeded = 0,
  // No mirror was known, or a segment stayed short on every mirror.
  kDownloadIncomplete = -1,
  // The local file could not be opened, on every mirror.
  kDownloadOpenFailed = -2,
  // The transfer failed (a libcurl error, or an answer other than 200 or 206), on every mirror.
  kDownloadTransferFailed = -3,
  // The whole file's MD5 differed, on every mirror.
  kDownloadMd5Mismatch = -4,
};

inline constexpr const char* kNoMirrorMessage = "DownloadFile URL is empty";
inline constexpr const char* kMd5MismatchMessage = "check md5 error";

// The outcome of one DownloadFile: a DownloadResult code and its message.
using FileDoneCallback = void (*)(int32_t user, int32_t code, const std::string& urlPath,
                                  const std::string& message);
// A transfer's average download speed so far.
using SpeedCallback = void (*)(int32_t user, double bytesPerSecond);
// The answer of an in-memory request: `length` bytes at `data`, followed by a zero byte,
// valid only during the call (null when no request was made).
using MemoryDoneCallback = void (*)(int32_t user, int32_t code, const std::string& url,
                                    const char* data, int32_t length, const std::string& error);
// A MemoryDoneCallback's answer as bytes; empty when there is none.
inline std::string AnswerBody(const char* data, int32_t length) {
  return data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}
// The answer of an existence probe.
using ProbeDoneCallback = void (*)(int32_t user, int32_t code, const std::string& url, bool found,
                                   const std::string& error);
