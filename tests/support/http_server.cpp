/*
 * Runs a small HTTP/1.x server on the loopback address, with faults a test can order. The accept
 * thread starts a thread per connection; each reads a request, logs it, picks a fault, prepares an
 * answer and sends it, then loops while the connection may stay open. Setup calls, the request log
 * and the counters share mutex_, and changed_ wakes tests waiting for requests or stalls as well
 * as stalled or slowed answers. Stop ends the accept thread first, then shuts down and joins the
 * connections.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Checked before each receive while the head is still incomplete, so a head may pass this limit by
// up to one chunk before it is refused.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// A larger declared length is answered 400 before the server waits for the body.
constexpr uint64_t kMaxBodyBytes = 1ull << 30;
constexpr size_t kIoChunkBytes = 64 * 1024;
// A slow answer goes out in this many slices a second, so its rate is even at any scale.
constexpr int64_t kSlowSlicesPerSecond = 50;

const char kContinueAnswer[] = "HTTP/1.1 100 Continue\r\n\r\n";
// After this answer and the next one the connection ends: without a readable request there is no
// telling where the following one would begin.
const char kBadRequestAnswer[] =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kNotImplementedAnswer[] =
    "HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The four-iterator form also compares lengths, so a mere prefix is not equal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the cast.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Decimal digits only, at most INT64_MAX.
bool ParseCount(std::string_view text, int64_t* value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // from_chars stops at the first character that does not fit, so "12x" parses as 12 and is
  // refused by the end check. The sign test is there for "-0", which would pass as 0. On failure
  // *value may already have been overwritten.
  return error == std::errc() && end == text.data() + text.size() && *value >= 0 && text[0] != '-';
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      // Handlers may choose any status; an unlisted one still gets a well-formed status line.
      return "Status";
  }
}

// Makes the coming close of `fd` send a reset instead of an orderly end.
void ArmReset(int fd) {
  // Lingering switched on with a zero timeout makes close drop unsent data and send RST. It acts
  // at the close, so the caller must end the connection afterwards.
  const linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a write to a
    // connection the peer has closed into an error; otherwise SIGPIPE would end the whole test
    // process.
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Appends what the peer sent next; false when the connection ended or failed.
bool ReceiveMore(int fd, std::string* buffer) {
  char chunk[kIoChunkBytes];
  for (;;) {
    ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer->append(chunk, static_cast<size_t>(got));
    return true;
  }
}

// kClosed covers both a peer that ends between requests and one that leaves halfway through one;
// neither gets an answer. kMalformed leads to 400 and kUnsupported to 501.
enum class ReadResult { kRequest, kClosed, kMalformed, kUnsupported };

// Reads the next request from `buffer` and the connection (a keep-alive connection carries
// several; bytes past this request stay in `buffer`).
ReadResult ReadRequest(int fd, std::string* buffer, HttpRequest* request, bool* keepAlive) {
  size_t headEnd;
  while ((headEnd = buffer->find("\r\n\r\n")) == std::string::npos) {
    if (buffer->size() > kMaxHeaderBytes) return ReadResult::kMalformed;
    if (!ReceiveMore(fd, buffer)) return ReadResult::kClosed;
  }
  // A copy, because the views below point into it while the buffer is erased and later grows with
  // the body.
  const std::string head = buffer->substr(0, headEnd);
  buffer->erase(0, headEnd + 4);

  size_t lineEnd = head.find("\r\n");
  // With no header lines lineEnd is npos: substr then takes the whole head and the header loop
  // below does not run.
  const std::string_view requestLine = std::string_view(head).substr(0, lineEnd);
  const size_t firstBlank = requestLine.find(' ');
  // If no blank was found, npos + 1 wraps to 0 and the search just starts over; the check below
  // rejects the line either way.
  const size_t secondBlank = requestLine.find(' ', firstBlank + 1);
  if (firstBlank == std::string_view::npos || secondBlank == std::string_view::npos) {
    return ReadResult::kMalformed;
  }
  request->method = requestLine.substr(0, firstBlank);
  const std::string_view target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  const std::string_view version = requestLine.substr(secondBlank + 1);
  // The path must start with a slash: PrepareAnswer appends it directly to the served folder's
  // name. This also refuses absolute-form targets such as a proxy would get.
  if (target.empty() || target[0] != '/' || !version.starts_with("HTTP/1.")) {
    return ReadResult::kMalformed;
  }
  const size_t question = target.find('?');
  request->path = target.substr(0, question);
  request->query = question == std::string_view::npos ? "" : target.substr(question + 1);

  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = std::string_view(head).substr(start, lineEnd - start);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return ReadResult::kMalformed;
    // Repeated names are all kept, in order; Header returns the first.
    request->headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
  request->range = request->Header("Range");

  *keepAlive = version == "HTTP/1.1" && !EqualsNoCase(request->Header("Connection"), "close");
  // Bodies are delimited by Content-Length alone, so the end of a chunked one could not be found.
  if (!request->Header("Transfer-Encoding").empty()) return ReadResult::kUnsupported;

  int64_t length = 0;
  const std::string lengthText = request->Header("Content-Length");
  if (!lengthText.empty() &&
      (!ParseCount(lengthText, &length) || static_cast<uint64_t>(length) > kMaxBodyBytes)) {
    return ReadResult::kMalformed;
  }
  const size_t bodyLength = static_cast<size_t>(length);
  // A client that sent this header may hold its body back until told to go on, and both sides
  // would wait. When the whole body has already arrived, the interim answer is skipped. The size
  // minus one leaves out the terminating NUL.
  if (bodyLength > buffer->size() && EqualsNoCase(request->Header("Expect"), "100-continue") &&
      !SendAll(fd, kContinueAnswer, sizeof kContinueAnswer - 1)) {
    return ReadResult::kClosed;
  }
  while (buffer->size() < bodyLength) {
    if (!ReceiveMore(fd, buffer)) return ReadResult::kClosed;
  }
  request->body = buffer->substr(0, bodyLength);
  buffer->erase(0, bodyLength);
  return ReadResult::kRequest;
}

// What a Range header asks of a body of `size` bytes. Anything but one well-formed range of
// the "bytes" unit is ignored, and the whole body is answered.
struct RangeRequest {
  enum Kind { kWhole, kPart, kUnsatisfiable } kind = kWhole;
  int64_t first = 0;
  int64_t last = 0;
};

// For a body of 10 bytes, "bytes=4-" and "bytes=4-100" both give 4 to 9, "bytes=-3" gives 7 to 9,
// "bytes=10-" is unsatisfiable, and "bytes=5-2" is ignored. Both ends are inclusive.
RangeRequest ParseRange(std::string_view header, int64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (!StartsWithNoCase(header, kUnit)) return {};
  const std::string_view spec = Trim(header.substr(kUnit.size()));
  const size_t dash = spec.find('-');
  if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return {};
  const std::string_view firstText = Trim(spec.substr(0, dash));
  const std::string_view lastText = Trim(spec.substr(dash + 1));

  if (firstText.empty()) {  // "bytes=-n": the last n bytes
    int64_t suffix = 0;
    if (!ParseCount(lastText, &suffix)) return {};
    if (suffix == 0 || size == 0) return {RangeRequest::kUnsatisfiable};
    // A suffix longer than the body means all of it: with size 10, "bytes=-20" gives 0 to 9.
    return {RangeRequest::kPart, size - std::min(suffix, size), size - 1};
  }
  int64_t first = 0;
  int64_t last = size - 1;
  if (!ParseCount(firstText, &first)) return {};
  if (!lastText.empty() && !ParseCount(lastText, &last)) return {};
  if (!lastText.empty() && last < first) return {};
  // This also catches an empty body, where last started at -1 and no first byte exists.
  if (first >= size) return {RangeRequest::kUnsatisfiable};
  return {RangeRequest::kPart, first, std::min(last, size - 1)};
}

// A URL path as a path below a served folder: percent escapes decoded, no "." or ".."
// segment, no NUL. Empty when the path does not qualify.
std::string FolderRelativePath(std::string_view urlPath) {
  std::string decoded;
  for (size_t i = 0; i < urlPath.size(); ++i) {
    if (urlPath[i] != '%') {
      decoded += urlPath[i];
      continue;
    }
    unsigned value = 0;
    // Two characters must follow the percent sign: in "/a%4" i is 2 and the size 4, so 4 >= 4
    // refuses it, while "/%41" passes.
    if (i + 2 >= urlPath.size()) return {};
    auto [end, error] = std::from_chars(urlPath.data() + i + 1, urlPath.data() + i + 3, value, 16);
    if (error != std::errc() || end != urlPath.data() + i + 3 || value == 0) return {};
    decoded += static_cast<char>(value);
    i += 2;
  }
  size_t start = 0;
  while (start <= decoded.size()) {
    size_t end = std::min(decoded.find('/', start), decoded.size());
    const std::string_view segment = std::string_view(decoded).substr(start, end - start);
    // Checked after decoding, so "%2e%2e" is refused like a literal "..". An escaped slash has
    // become a separator by now and splits segments too.
    if (segment == "." || segment == "..") return {};
    start = end + 1;
  }
  return decoded;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  // The first match wins. A missing header and an empty one look the same to callers.
  for (const auto& [headerName, value] : headers) {
    if (EqualsNoCase(headerName, name)) return value;
  }
  return {};
}

// The bytes an answer carries: held in memory or read from an open file as they are sent.
class HttpServer::Body {
 public:
  Body() = default;
  explicit Body(std::string bytes)
      : memory_(std::make_shared<const std::string>(std::move(bytes))) {}
  explicit Body(std::shared_ptr<const std::string> bytes) : memory_(std::move(bytes)) {}
  Body(int fileFd, int64_t size) : fileFd_(fileFd), fileSize_(size) {}
  // The member initializers run first, so the assignment finds fileFd_ at -1 and closes nothing.
  Body(Body&& other) noexcept { *this = std::move(other); }
  Body& operator=(Body&& other) noexcept {
    if (this == &other) return *this;
    if (fileFd_ >= 0) close(fileFd_);
    memory_ = std::move(other.memory_);
    // The source gives up the descriptor; otherwise both destructors would close it, the second
    // perhaps hitting an unrelated file that had reused the number.
    fileFd_ = std::exchange(other.fileFd_, -1);
    fileSize_ = other.fileSize_;
    return *this;
  }
  ~Body() {
    if (fileFd_ >= 0) close(fileFd_);
  }

  int64_t Size() const {
    if (fileFd_ >= 0) return fileSize_;
    return memory_ ? static_cast<int64_t>(memory_->size()) : 0;
  }

  // Reads exactly count bytes or fails. The caller keeps offset + count within Size(): the memory
  // branch does not check it, and a default Body has no memory to read.
  bool Read(int64_t offset, char* out, size_t count) const {
    if (fileFd_ < 0) {
      std::memcpy(out, memory_->data() + offset, count);
      return true;
    }
    while (count > 0) {
      // pread takes its position from the argument, so the descriptor's own file position plays no
      // part.
      ssize_t got = pread(fileFd_, out, count, offset);
      if (got < 0 && errno == EINTR) continue;
      // Zero means the file became shorter after its size was taken. The promised length can no
      // longer be met, so the answer has to be abandoned.
      if (got <= 0) return false;
      out += got;
      offset += got;
      count -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  std::shared_ptr<const std::string> memory_;
  int fileFd_ = -1;
  int64_t fileSize_ = 0;
};

// Status, headers and the chosen slice of the body, ready to send. An untouched offset and length
// mean that no body follows.
struct HttpServer::Answer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the length
  Body body;
  int64_t offset = 0;  // the part of the body that is answered
  int64_t length = 0;
};

// Writes to a connection, at most at `bytesPerSecond` when that is above 0.
class HttpServer::Writer {
 public:
  Writer(HttpServer* server, int fd, int64_t bytesPerSecond)
      : server_(server), fd_(fd), bytesPerSecond_(bytesPerSecond) {}

  // The head passes through here as well, so it counts towards the rate. At 1000 bytes a second a
  // slice is 20 bytes and falls due every 20 ms; at 10 bytes a second the slice would round to 0
  // and is raised to 1. False means the peer is gone or the server is stopping.
  bool Write(const char* data, size_t size) {
    if (bytesPerSecond_ <= 0) return SendAll(fd_, data, size);
    const size_t slice =
        static_cast<size_t>(std::max<int64_t>(1, bytesPerSecond_ / kSlowSlicesPerSecond));
    while (size > 0) {
      // Due times follow from the total sent since the start, not from the previous slice, so late
      // wake-ups do not add up and slow the answer further.
      const std::chrono::duration<double> due(static_cast<double>(sent_) / bytesPerSecond_);
      if (!server_->SleepUntil(start_ +
                               std::chrono::duration_cast<std::chrono::nanoseconds>(due))) {
        return false;
      }
      const size_t now = std::min(size, slice);
      if (!SendAll(fd_, data, now)) return false;
      data += now;
      size -= now;
      sent_ += static_cast<int64_t>(now);
    }
    return true;
  }

 private:
  HttpServer* server_;
  int fd_;
  int64_t bytesPerSecond_;
  int64_t sent_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

HttpServer::HttpServer(uint16_t port) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  const int on = 1;
  // Lets a fixed port be bound again while earlier connections on it are still in TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t addressLength = sizeof address;
  // With port 0 the system picks a free one, and getsockname writes it into the address for port_.
  // The pipe is created last, so a failure at any step leaves just the socket to close.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 128) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
      pipe2(wakePipe_, O_CLOEXEC) != 0) {
    // Taken before close, which may change errno.
    const std::string reason = std::strerror(errno);
    close(listenFd_);
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the loop uses the socket and pipe at once. Clients can connect even before
  // it runs, as the socket is already listening.
  acceptor_ = std::thread(&HttpServer::AcceptLoop, this);
}

HttpServer::~HttpServer() { Stop(); }

std::string HttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The path must bring its own leading slash.
std::string HttpServer::Url(std::string_view path) const { return BaseUrl() + std::string(path); }

void HttpServer::ServeFolder(std::string hostFolder) {
  std::lock_guard lock(mutex_);
  // Give the folder without a trailing slash, as request paths begin with one. An empty name turns
  // folder serving off.
  folder_ = std::move(hostFolder);
}

void HttpServer::AddFile(std::string path, std::string bytes) {
  std::lock_guard lock(mutex_);
  // A fresh string replaces the old one rather than changing it, so an answer already being sent
  // keeps the bytes it started with.
  files_[std::move(path)] = std::make_shared<const std::string>(std::move(bytes));
}

void HttpServer::RemoveFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

void HttpServer::SetHandler(std::string path, HttpHandler handler) {
  std::lock_guard lock(mutex_);
  // The handler runs on connection threads, possibly several at once, so it must guard whatever it
  // shares. It takes precedence over a file at the same path; an empty handler lets the file
  // through again.
  handlers_[std::move(path)] = std::move(handler);
}

void HttpServer::AddFault(HttpFaultRule rule) {
  std::lock_guard lock(mutex_);
  // Order matters: when several rules would fire for one request, the earliest added wins.
  faults_.push_back({std::move(rule)});
}

void HttpServer::ClearFaults() {
  std::lock_guard lock(mutex_);
  // An answer under way holds its own copy of the rule and carries on with it; a stalled one still
  // needs ReleaseStalls.
  faults_.clear();
}

void HttpServer::ReleaseStalls() {
  {
    std::lock_guard lock(mutex_);
    // Frees the answers stalled at this moment. A later stall notes the new number and waits for
    // the next release.
    ++releaseGeneration_;
  }
  changed_.notify_all();
}

std::vector<HttpRequest> HttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<HttpRequest> HttpServer::RequestsFor(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<HttpRequest> found;
  std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(found),
               [&](const HttpRequest& request) { return request.path == path; });
  return found;
}

int HttpServer::RequestCount(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return CountRequestsLocked(path);
}

int HttpServer::StallCount() const {
  std::lock_guard lock(mutex_);
  return stallCount_;
}

int HttpServer::MaxConcurrentAnswers() const {
  std::lock_guard lock(mutex_);
  return maxConcurrentAnswers_;
}

bool HttpServer::WaitForRequests(std::string_view path, int count,
                                 std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Counts from the server's start, not from this call, so requests that came earlier satisfy it
  // at once. False when the limit passes first.
  return changed_.wait_for(lock, limit, [&] { return CountRequestsLocked(path) >= count; });
}

bool HttpServer::WaitForStalls(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // stallCount_ is a running total that a release does not lower; to wait for a second stall, ask
  // for 2.
  return changed_.wait_for(lock, limit, [&] { return stallCount_ >= count; });
}

void HttpServer::Stop() {
  {
    std::lock_guard lock(mutex_);
    // A repeated call, such as the destructor's after an explicit Stop, must not join or close
    // anything twice.
    if (stopping_) return;
    stopping_ = true;
  }
  // Wakes stalled and slowed answers, which see stopping_ and give up. The accept thread sleeps in
  // poll instead and needs the byte in the pipe.
  changed_.notify_all();
  const char wake = 0;
  [[maybe_unused]] ssize_t written = write(wakePipe_[1], &wake, 1);
  // Once this thread has ended no connection can be added, so the list handled below is complete.
  acceptor_.join();

  std::list<Connection> connections;
  {
    std::lock_guard lock(mutex_);
    for (Connection& connection : connections_) {
      // Unblocks threads waiting in recv or send. Serve closes the descriptor and sets it to -1
      // under this same lock, so a number already reused elsewhere is not shut down.
      if (connection.fd >= 0) shutdown(connection.fd, SHUT_RDWR);
    }
    // Splicing moves the list nodes without copying, so the Connection pointers held by the
    // threads stay valid.
    connections.splice(connections.end(), connections_);
  }
  // Joined without the lock, because Serve takes mutex_ to finish and would otherwise wait for it
  // forever. A handler still running is waited for.
  for (Connection& connection : connections) connection.thread.join();
  close(listenFd_);
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

void HttpServer::AcceptLoop() {
  for (;;) {
    pollfd watched[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listener, so stopping wins over connections still queued.
    if (watched[1].revents != 0) return;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    // Small writes leave at once instead of being gathered, which would blur the slices of a
    // slowed answer.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ReapFinishedConnections();
    // Held until the thread object is stored: Serve needs this lock to set done, so a finished
    // connection cannot be reaped before its thread can be joined.
    std::lock_guard lock(mutex_);
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.thread = std::thread(&HttpServer::Serve, this, &connection);
  }
}

void HttpServer::ReapFinishedConnections() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      // Taken before the splice, after which the iterator walks the other list.
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (Connection& connection : finished) connection.thread.join();
}

void HttpServer::Serve(Connection* connection) {
  const int fd = connection->fd;
  std::string buffer;
  for (;;) {
    HttpRequest request;
    bool keepAlive = false;
    const ReadResult read = ReadRequest(fd, &buffer, &request, &keepAlive);
    if (read == ReadResult::kMalformed)
      SendAll(fd, kBadRequestAnswer, sizeof kBadRequestAnswer - 1);
    if (read == ReadResult::kUnsupported) {
      SendAll(fd, kNotImplementedAnswer, sizeof kNotImplementedAnswer - 1);
    }
    if (read != ReadResult::kRequest) break;
    // Logged before the answer goes out, so a test that has its answer also finds the request in
    // the log.
    RecordRequest(request);
    const bool keepOpen = AnswerRequest(fd, request, keepAlive);
    FinishAnswer();
    if (!keepOpen) break;
  }
  std::lock_guard lock(mutex_);
  // Closing and marking happen in one locked step, so Stop sees either an open descriptor or -1.
  // After done is set the connection may be reaped, so nothing here may touch it later.
  close(fd);
  connection->fd = -1;
  connection->done = true;
}

// Returns whether the connection can carry another request; false makes Serve close it.
bool HttpServer::AnswerRequest(int fd, const HttpRequest& request, bool keepAlive) {
  const std::optional<HttpFaultRule> fault = MatchFault(request.path);
  const auto is = [&](HttpFault kind) { return fault && fault->fault == kind; };

  if (is(HttpFault::kReset) && fault->bodyBytes == HttpFaultRule::kBeforeHeaders) {
    ArmReset(fd);
    return false;
  }
  const Answer answer = PrepareAnswer(request, fault);
  // HEAD gets the length a GET would, but no body bytes.
  const int64_t length = request.method == "HEAD" ? 0 : answer.length;
  // For a body of 100 bytes, a delta of 10 declares 110 and one of -200 declares 0; the real 100
  // are sent in either case.
  const int64_t declared =
      std::max<int64_t>(0, answer.length + (is(HttpFault::kWrongLength) ? fault->lengthDelta : 0));

  std::string head =
      "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) + "\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(declared) + "\r\n";
  if (!keepAlive) head += "Connection: close\r\n";
  head += "\r\n";

  Writer writer(this, fd, is(HttpFault::kSlow) ? fault->bytesPerSecond : 0);
  if (!writer.Write(head.data(), head.size())) return false;

  // The bytes sent before the fault strikes. Without such a fault this is everything, and the
  // second SendBody below has nothing left to do.
  int64_t beforeFault = length;
  // At least one byte stays unsent if there is a body: for 100 bytes, a request to cut after 500
  // sends 99.
  if (is(HttpFault::kCutShort))
    beforeFault = std::clamp<int64_t>(fault->bodyBytes, 0, std::max<int64_t>(length - 1, 0));
  if (is(HttpFault::kStall) || is(HttpFault::kReset))
    beforeFault = std::clamp<int64_t>(fault->bodyBytes, 0, length);
  if (!SendBody(writer, answer.body, answer.offset, beforeFault)) return false;

  if (is(HttpFault::kCutShort)) return false;
  if (is(HttpFault::kReset)) {
    ArmReset(fd);
    return false;
  }
  // With 100 bytes and a stall after 40, the client gets 40, waits for the release, then gets the
  // other 60.
  if (is(HttpFault::kStall) && !StallUntilReleased()) return false;
  if (!SendBody(writer, answer.body, answer.offset + beforeFault, length - beforeFault))
    return false;
  // After a wrong length the client no longer knows where the next answer starts, so the
  // connection is not reused.
  return keepAlive && !is(HttpFault::kWrongLength);
}

std::optional<HttpFaultRule> HttpServer::MatchFault(const std::string& path) {
  std::lock_guard lock(mutex_);
  std::optional<HttpFaultRule> fired;
  for (CountedRule& counted : faults_) {
    const std::string& pattern = counted.rule.path;
    const bool matches =
        pattern.empty() || pattern == path ||
        (pattern.back() == '*' &&
         path.starts_with(std::string_view(pattern).substr(0, pattern.size() - 1)));
    if (!matches) continue;
    // Counted even if an earlier rule has already fired. With two rules on one path, nth 1 and nth
    // 2, the first request brings both to 1 and fires the first rule; the second brings both to 2
    // and fires the second. An nth of 0 fires on each match.
    ++counted.matched;
    if (!fired && (counted.rule.nth == 0 || counted.rule.nth == counted.matched))
      fired = counted.rule;
  }
  return fired;
}

HttpServer::Answer HttpServer::PrepareAnswer(const HttpRequest& request,
                                             const std::optional<HttpFaultRule>& fault) {
  const auto plain = [](int status) {
    Answer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", "text/plain"}};
    answer.body = Body(std::string(ReasonPhrase(status)) + "\n");
    answer.length = answer.body.Size();
    return answer;
  };
  // A forced error comes before any lookup, so the path's handler is not called.
  if (fault && fault->fault == HttpFault::kNotFound) return plain(404);
  if (fault && fault->fault == HttpFault::kServerError) return plain(500);

  HttpHandler handler;
  std::shared_ptr<const std::string> file;
  std::string folder;
  {
    // Only copies are taken under the lock. The handler then runs without it and may itself call
    // the server, and a slow one does not hold up other connections.
    std::lock_guard lock(mutex_);
    if (auto found = handlers_.find(request.path); found != handlers_.end())
      handler = found->second;
    if (auto found = files_.find(request.path); found != files_.end()) file = found->second;
    folder = folder_;
  }
  if (handler) {
    // A handler's answer is sent whole: Range is not applied, though the handler can read it from
    // the request.
    HttpResponse response = handler(request);
    Answer answer;
    answer.status = response.status;
    answer.headers = std::move(response.headers);
    answer.body = Body(std::move(response.body));
    answer.length = answer.body.Size();
    return answer;
  }

  Answer answer;
  if (file) {
    answer.body = Body(std::move(file));
  } else {
    const std::string relative = folder.empty() ? "" : FolderRelativePath(request.path);
    const int fd = relative.empty() ? -1 : open((folder + relative).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    // open also succeeds on a directory, which has no bytes to serve; that case is answered 404.
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
      close(fd);
      return plain(404);
    }
    if (fd < 0) return plain(404);
    // From here the Body owns the descriptor and closes it. The size is fixed now, so bytes
    // appended to the file later are not sent.
    answer.body = Body(fd, status.st_size);
  }

  const int64_t size = answer.body.Size();
  answer.headers = {{"Content-Type", "application/octet-stream"}, {"Accept-Ranges", "bytes"}};
  const bool rangeApplies = (request.method == "GET" || request.method == "HEAD") &&
                            !(fault && fault->fault == HttpFault::kIgnoreRange);
  const RangeRequest range = rangeApplies ? ParseRange(request.range, size) : RangeRequest{};
  switch (range.kind) {
    case RangeRequest::kWhole:
      answer.length = size;
      break;
    case RangeRequest::kPart:
      answer.status = 206;
      answer.offset = range.first;
      // Both ends count: 4 to 9 of 10 bytes is a length of 6, with "bytes 4-9/10" in the header.
      answer.length = range.last - range.first + 1;
      answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                       std::to_string(range.last) + "/" +
                                                       std::to_string(size));
      break;
    case RangeRequest::kUnsatisfiable:
      // Length stays 0, so no body is sent; the header tells the client the real size.
      answer.status = 416;
      answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      break;
  }
  return answer;
}

bool HttpServer::SendBody(Writer& writer, const Body& body, int64_t offset, int64_t length) {
  // One chunk is held at a time, so a large file is not loaded whole. False means that a read or a
  // write failed and the answer is incomplete.
  std::vector<char> chunk(kIoChunkBytes);
  while (length > 0) {
    const size_t now = static_cast<size_t>(std::min<int64_t>(length, kIoChunkBytes));
    if (!body.Read(offset, chunk.data(), now) || !writer.Write(chunk.data(), now)) return false;
    offset += static_cast<int64_t>(now);
    length -= static_cast<int64_t>(now);
  }
  return true;
}

bool HttpServer::StallUntilReleased() {
  std::unique_lock lock(mutex_);
  // Noted under the lock that the wait then gives up atomically, so a release cannot slip in
  // between unseen.
  const uint64_t generation = releaseGeneration_;
  ++stallCount_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
  return !stopping_;
}

bool HttpServer::SleepUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // Other events notify changed_ too; the condition puts the thread back to sleep until the
  // deadline or the stop. A deadline already past returns at once.
  changed_.wait_until(lock, deadline, [&] { return stopping_; });
  return !stopping_;
}

// The caller must hold mutex_; the wait in WaitForRequests does so whenever it tests its
// condition.
int HttpServer::CountRequestsLocked(std::string_view path) const {
  return static_cast<int>(
      std::count_if(requests_.begin(), requests_.end(),
                    [&](const HttpRequest& request) { return request.path == path; }));
}

void HttpServer::RecordRequest(const HttpRequest& request) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // An answer counts as in progress from here to FinishAnswer, including time spent stalled or
    // slowed, so overlapping ones raise the peak.
    maxConcurrentAnswers_ = std::max(maxConcurrentAnswers_, ++answersInProgress_);
  }
  changed_.notify_all();
}

void HttpServer::FinishAnswer() {
  std::lock_guard lock(mutex_);
  // Pairs with the increment in RecordRequest. No wait depends on this number, so nobody is
  // notified.
  --answersInProgress_;
}

}  // namespace testsupport
