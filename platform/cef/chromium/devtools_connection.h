// One Chromium browser process driven over its DevTools protocol on a pipe: the process reads
// commands on its fd 3 and writes answers and events on its fd 4, each message JSON ended by
// a NUL byte. No socket is opened.
//
// The process runs in a process group of its own. It ends by itself when the pipe closes,
// so it also ends when this process dies; Stop() closes the pipe and, should the group
// outlive a grace period, kills it.
//
// Threads: Send and Call from any thread; answers' callbacks, events and the closed report
// run on the connection's reader thread, which must not block on an answer.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <json/value.h>

namespace cefstub {

// CORVANTH_DEVTOOLS_TRACE=1 shows the protocol's commands, answers and events, and what became
// of each picture, on standard error: one line each, "devtools", the milliseconds of the steady
// clock, then `text`.
bool DevToolsTracing();
void DevToolsTrace(const std::string& text);

struct ChromiumLaunch {
  std::string executable;
  std::vector<std::string> arguments;  // after the executable's name
  std::string logFile;                 // the process's standard error; empty: discarded
};

class DevToolsConnection {
 public:
  using EventHandler = std::function<void(const std::string& method, const Json::Value& params,
                                          const std::string& sessionId)>;
  using Answer = std::function<void(const Json::Value& result, const std::string& error)>;

  DevToolsConnection() = default;
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Starts the process; false when it could not be started. `closed` runs once when the pipe
  // ends without Stop() (the process died).
  bool Start(const ChromiumLaunch& launch, EventHandler events, std::function<void()> closed);
  void Stop();
  pid_t pid() const { return pid_; }

  // Sends the command; `answer` (may be empty) runs on the reader thread with the result, or
  // with an error text when the command failed or the connection ended.
  void Send(const std::string& method, Json::Value params, const std::string& sessionId = std::string(),
            Answer answer = nullptr);
  // Sends and waits at most `limit` for the answer; never on the reader thread.
  bool Call(const std::string& method, Json::Value params, const std::string& sessionId, Json::Value* result,
            std::string* error = nullptr, std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  void ReadLoop();
  void Dispatch(const std::string& text);
  void FailPending(const std::string& error);

  pid_t pid_ = -1;
  int commandFd_ = -1;  // our end of the process's fd 3
  int eventFd_ = -1;    // our end of the process's fd 4
  std::thread reader_;
  EventHandler events_;
  std::function<void()> closed_;
  std::atomic<bool> stopping_{false};

  std::mutex writeLock_;
  std::mutex pendingLock_;
  int lastId_ = 0;
  std::map<int, Answer> pending_;
};

}  // namespace cefstub
