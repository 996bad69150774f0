// A small HTTP/1.1 server that runs inside a test process on 127.0.0.1, so download, request
// and patch tests talk to a real socket without an outside process. It serves a host folder
// and in-memory files with single byte ranges and keep-alive, answers custom handlers, records
// every request, and can be told to misbehave on chosen requests: wrong status, a range
// ignored, a body cut short or stalled, a wrong length, a reset, a slow rate.
//
// Every connection gets its own thread; Stop() (or the destructor) closes them all and joins
// every thread, also those held in a stall or a slow answer. All operations are thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// One request as the server read it.
struct HttpRequest {
  std::string method;
  std::string path;   // the target up to "?", as sent (not percent-decoded)
  std::string query;  // what follows "?", empty when there is none
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string range;  // the Range header, empty when there is none
  std::string body;

  // The first header of that name (compared without case), empty when there is none.
  std::string Header(std::string_view name) const;
};

// What a custom handler answers; Content-Length is added by the server.
struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

enum class HttpFault {
  kNotFound,     // 404 instead of the answer
  kServerError,  // 500 instead of the answer
  kIgnoreRange,  // 200 with the whole body, whatever Range asked for
  kCutShort,     // the declared length, then only `bodyBytes` bytes, then the connection closes
  kStall,        // the headers and `bodyBytes` bytes, then nothing until ReleaseStalls() or Stop()
  kWrongLength,  // Content-Length off by `lengthDelta`; the real body follows, then a close
  kReset,        // the headers and `bodyBytes` bytes, then a reset (RST) instead of a close
  kSlow,         // the whole answer at `bytesPerSecond`
};

// When and how a request misbehaves. A rule counts the requests whose path it matches (any
// method); it fires on the `nth` of them, or on every one when `nth` is 0. The first rule that
// fires decides; rules added later come later. The path is an exact path, a prefix when it
// ends in "*", or every path when empty. Made by the functions below, e.g.
// HttpFaultRule::CutShort("/game/a.pak", 4096, 2): the second request of that path stops after
// 4096 body bytes.
struct HttpFaultRule {
  // For Reset(): reset before the status line is sent.
  static constexpr int64_t kBeforeHeaders = -1;

  static HttpFaultRule NotFound(std::string path, int nth = 0) {
    return {HttpFault::kNotFound, std::move(path), nth};
  }
  static HttpFaultRule ServerError(std::string path, int nth = 0) {
    return {HttpFault::kServerError, std::move(path), nth};
  }
  static HttpFaultRule IgnoreRange(std::string path, int nth = 0) {
    return {HttpFault::kIgnoreRange, std::move(path), nth};
  }
  static HttpFaultRule CutShort(std::string path, int64_t bodyBytes, int nth = 0) {
    return {HttpFault::kCutShort, std::move(path), nth, bodyBytes};
  }
  static HttpFaultRule Stall(std::string path, int64_t bodyBytes, int nth = 0) {
    return {HttpFault::kStall, std::move(path), nth, bodyBytes};
  }
  static HttpFaultRule WrongLength(std::string path, int64_t lengthDelta, int nth = 0) {
    return {HttpFault::kWrongLength, std::move(path), nth, 0, lengthDelta};
  }
  static HttpFaultRule Reset(std::string path, int64_t bodyBytes, int nth = 0) {
    return {HttpFault::kReset, std::move(path), nth, bodyBytes};
  }
  static HttpFaultRule Slow(std::string path, int64_t bytesPerSecond, int nth = 0) {
    return {HttpFault::kSlow, std::move(path), nth, 0, 0, bytesPerSecond};
  }

  HttpFault fault = HttpFault::kNotFound;
  std::string path;
  int nth = 0;
  int64_t bodyBytes = 0;       // kCutShort, kStall, kReset
  int64_t lengthDelta = 0;     // kWrongLength: declared length = real length + lengthDelta
  int64_t bytesPerSecond = 0;  // kSlow
};

class HttpServer {
 public:
  // How long the Wait* calls wait at most; they return as soon as their condition holds.
  static constexpr std::chrono::milliseconds kWaitLimit{30000};

  // Listens on 127.0.0.1 at `port`, or at an ephemeral port when it is 0 (a test restarts a
  // server on the port of one it stopped to mimic a server that comes back).
  explicit HttpServer(uint16_t port = 0);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string BaseUrl() const;                   // "http://127.0.0.1:<port>"
  std::string Url(std::string_view path) const;  // BaseUrl() + path

  // Content. A handler for a path wins over a file of that path, which wins over the folder.
  // Every method (GET, HEAD, POST, ...) is answered the same way; HEAD gets no body. Ranges
  // apply to files only. A handler runs on the connection's thread without the server's lock;
  // it may call anything here but Stop().
  void ServeFolder(std::string hostFolder);
  void AddFile(std::string path, std::string bytes);
  void RemoveFile(const std::string& path);
  void SetHandler(std::string path, HttpHandler handler);

  // Misbehaviour.
  void AddFault(HttpFaultRule rule);
  void ClearFaults();
  // Lets every answer that is stalled now go on with the rest of its body.
  void ReleaseStalls();

  // Records.
  std::vector<HttpRequest> Requests() const;
  std::vector<HttpRequest> RequestsFor(std::string_view path) const;
  int RequestCount(std::string_view path) const;
  int StallCount() const;  // answers that have reached their stall so far
  // The most answers that were in progress at one moment.
  int MaxConcurrentAnswers() const;
  bool WaitForRequests(std::string_view path, int count,
                       std::chrono::milliseconds limit = kWaitLimit) const;
  bool WaitForStalls(int count, std::chrono::milliseconds limit = kWaitLimit) const;

  // Closes the listening socket and every connection and joins every thread. Idempotent; any
  // thread but a connection's own (a handler) may call it.
  void Stop();

 private:
  struct Connection {
    std::thread thread;
    int fd = -1;  // owned by the connection's thread; -1 once it closed it
    bool done = false;
  };
  class Body;
  struct Answer;
  class Writer;

  void AcceptLoop();
  void ReapFinishedConnections();
  void Serve(Connection* connection);
  // False when the connection must close after the answer.
  bool AnswerRequest(int fd, const HttpRequest& request, bool keepAlive);
  std::optional<HttpFaultRule> MatchFault(const std::string& path);
  Answer PrepareAnswer(const HttpRequest& request, const std::optional<HttpFaultRule>& fault);
  bool SendBody(Writer& writer, const Body& body, int64_t offset, int64_t length);
  // False when the server stopped while the answer stalled.
  bool StallUntilReleased();
  // Waits until `deadline`; false when the server stopped first.
  bool SleepUntil(std::chrono::steady_clock::time_point deadline);
  int CountRequestsLocked(std::string_view path) const;
  void RecordRequest(const HttpRequest& request);
  void FinishAnswer();

  uint16_t port_ = 0;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::list<Connection> connections_;

  std::string folder_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
  std::map<std::string, HttpHandler, std::less<>> handlers_;
  struct CountedRule {
    HttpFaultRule rule;
    int matched = 0;
  };
  std::vector<CountedRule> faults_;

  std::vector<HttpRequest> requests_;
  int stallCount_ = 0;
  uint64_t releaseGeneration_ = 0;
  int answersInProgress_ = 0;
  int maxConcurrentAnswers_ = 0;
};

}  // namespace testsupport
