#include "platform/user/process_messages.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/user/desktop.h"
#include "platform/user/desktop_session.h"
#include "platform/user/pending_answer.h"
#include "platform/user/thread_queue.h"
#include "platform/user/ui_watch.h"
#include "platform/user/window_calls.h"

namespace platform::user {
namespace {

constexpr uint32_t kRequestMagic = 0x43574D31;  // "CWM1"
// A peer that stops halfway through a request does not hold the receiver longer than this.
constexpr int kRequestTimeoutSeconds = 10;

enum class RequestKind : uint32_t { kPost = 1, kSend = 2, kShow = 3 };
enum class ReplyStatus : uint32_t { kDone = 0, kNoWindow = 1, kFailed = 2 };

// Both ends run on one host: the records go in the host's byte order.
struct Request {
  uint32_t magic = kRequestMagic;
  RequestKind kind = RequestKind::kPost;
  uint64_t window = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint64_t copyDataTag = 0;  // COPYDATASTRUCT::dwData
  uint32_t message = 0;
  uint32_t hasCopyData = 0;   // WM_COPYDATA with its structure; lParam is not used
  uint32_t copyDataSize = 0;  // the bytes that follow the request
  uint32_t reserved = 0;
};

struct Reply {
  ReplyStatus status = ReplyStatus::kDone;
  uint32_t error = ERROR_SUCCESS;
  int64_t result = 0;
};

// FNV-1a: a stable digest of the desktop folder, so that sessions never share sockets.
uint64_t Digest(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The process's socket: in the abstract namespace, so it needs no file and goes with the
// process.
socklen_t SocketAddress(const std::string& folder, const std::string& key, sockaddr_un& address) {
  char digest[17];
  snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(folder)));
  std::string name = std::string("corvanth-desktop-") + digest + "-" + key;
  address = {};
  address.sun_family = AF_UNIX;
  size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t read = recv(fd, bytes, size, 0);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    bytes += read;
    size -= static_cast<size_t>(read);
  }
  return true;
}

void SendReply(int fd, ReplyStatus status, DWORD error, LRESULT result = 0) {
  Reply reply{status, error, result};
  WriteAll(fd, &reply, sizeof reply);
}

// A send from another process, queued on the window's thread; the answer goes back through
// the request's connection.
class ProcessSentMessage : public SentMessage {
 public:
  ProcessSentMessage(UniqueFd connection, const Request& request, std::vector<char> data, uint64_t accepted,
                     uint64_t locked)
      : SentMessage(reinterpret_cast<HWND>(request.window)),
        connection_(std::move(connection)),
        request_(request),
        data_(std::move(data)),
        accepted_(accepted),
        locked_(locked),
        queued_(watch::Enabled() ? watch::Now() : 0) {}

  LRESULT Deliver() override {
    if (watch::Enabled()) delivering_ = watch::Now();
    if (request_.kind == RequestKind::kShow) {
      return ShowWindow(window(), static_cast<int>(request_.wParam));
    }
    if (request_.hasCopyData) {
      COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(request_.copyDataTag), request_.copyDataSize,
                             data_.empty() ? nullptr : data_.data()};
      return CallLocalProcedure(window(), WM_COPYDATA, request_.wParam,
                                reinterpret_cast<LPARAM>(&copy));
    }
    return CallLocalProcedure(window(), request_.message, request_.wParam, request_.lParam);
  }

  void Complete(LRESULT result) override {
    if (watch::Enabled() && delivering_) {
      watch::AnsweredProcessSend(request_.message, accepted_, locked_, queued_, delivering_, watch::Now());
    }
    SendReply(connection_.get(), ReplyStatus::kDone, ERROR_SUCCESS, result);
    connection_.Reset();
  }

 private:
  UniqueFd connection_;
  const Request request_;
  std::vector<char> data_;  // the copy the receiving procedure sees
  // When the receiver accepted the connection, got the kernel lock and queued the message, and
  // when the window's thread began handling it (ui_watch.h).
  const uint64_t accepted_;
  const uint64_t locked_;
  const uint64_t queued_;
  uint64_t delivering_ = 0;
};

// Carries out one request of another process.
void HandleRequest(UniqueFd connection, uint64_t accepted) {
  // The socket has no file whose permissions would keep other users out: their requests
  // are refused here.
  ucred peer{};
  socklen_t peerSize = sizeof peer;
  if (getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 ||
      peer.uid != getuid()) {
    return;
  }
  timeval timeout{kRequestTimeoutSeconds, 0};
  setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  Request request;
  if (!ReadAll(connection.get(), &request, sizeof request)) return;
  bool known = request.kind == RequestKind::kPost || request.kind == RequestKind::kSend ||
               request.kind == RequestKind::kShow;
  if (request.magic != kRequestMagic || !known) return;
  bool copyData =
      request.kind == RequestKind::kSend && request.message == WM_COPYDATA && request.hasCopyData;
  if ((request.hasCopyData && !copyData) || request.copyDataSize > kMaxCopyData ||
      (!copyData && request.copyDataSize != 0) ||
      (request.kind != RequestKind::kShow && !CrossesProcesses(request.message))) {
    SendReply(connection.get(), ReplyStatus::kFailed, ERROR_NOT_SUPPORTED);
    return;
  }
  std::vector<char> data(request.copyDataSize);
  if (!ReadAll(connection.get(), data.data(), data.size())) return;

  KernelLock lock = LockKernel();
  const uint64_t locked = watch::Enabled() ? watch::Now() : 0;
  auto record = FindWindowRecord(reinterpret_cast<HWND>(request.window));
  if (!record) {
    lock.unlock();
    SendReply(connection.get(), ReplyStatus::kNoWindow, ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  if (request.kind == RequestKind::kPost) {
    MSG posted = {record->handle, request.message, request.wParam,
                  request.lParam, GetTickCount(),  {}};
    bool queued = record->queue->Post(posted);
    DWORD error = queued ? ERROR_SUCCESS : GetLastError();
    lock.unlock();
    SendReply(connection.get(), queued ? ReplyStatus::kDone : ReplyStatus::kFailed, error);
    return;
  }
  int fd = connection.get();
  auto sent = std::make_shared<ProcessSentMessage>(std::move(connection), request, std::move(data), accepted, locked);
  if (!record->queue->Receive(sent)) {
    lock.unlock();
    SendReply(fd, ReplyStatus::kNoWindow, ERROR_INVALID_WINDOW_HANDLE);
  }
}

// The calling side of one request: connects to the window's process and sends the request.
class Call {
 public:
  Call(const PublishedWindow& target, const Request& request, const void* data) {
    sockaddr_un address;
    socklen_t length = SocketAddress(DesktopFolder(), target.processKey, address);
    connection_ = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!connection_.valid()) return;
    bool sent = connect(connection_.get(), reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                WriteAll(connection_.get(), &request, sizeof request) &&
                WriteAll(connection_.get(), data, request.copyDataSize);
    if (!sent) connection_.Reset();
  }

  // Reads the reply; a closed connection (the process ended) reads as a vanished window.
  Reply Finish() {
    Reply reply{ReplyStatus::kNoWindow, ERROR_INVALID_WINDOW_HANDLE, 0};
    if (connection_.valid() && !ReadAll(connection_.get(), &reply, sizeof reply)) {
      reply = Reply{ReplyStatus::kNoWindow, ERROR_INVALID_WINDOW_HANDLE, 0};
    }
    connection_.Reset();
    return reply;
  }

 private:
  UniqueFd connection_;
};

// Sends a request whose answer may take long, waiting as SendMessageW waits.
LRESULT CallAndWait(const PublishedWindow& target, const Request& request, const void* data) {
  auto call = std::make_shared<Call>(target, request, data);
  auto answer = std::make_shared<PendingAnswer>();
  std::shared_ptr<Reply> reply = std::make_shared<Reply>();
  // The reply is read on a thread of its own, so that this one can handle what is sent to it
  // meanwhile (the other process may well send to it while it handles this message).
  std::thread reader;
  try {
    reader = std::thread([call, answer, reply] {
      *reply = call->Finish();
      answer->Answer(reply->result);
    });
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  LRESULT result = answer->Wait();
  reader.join();
  if (reply->status != ReplyStatus::kDone) SetLastError(reply->error);
  return result;
}

// The request that carries a message; nullopt (with the last error) for one that may not
// cross.
std::optional<Request> MessageRequest(RequestKind kind, const PublishedWindow& target, UINT message,
                                      WPARAM wParam, LPARAM lParam) {
  if (!CrossesProcesses(message)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return std::nullopt;
  }
  Request request;
  request.kind = kind;
  request.window = reinterpret_cast<uint64_t>(target.handle);
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  return request;
}

}  // namespace

bool CrossesProcesses(UINT message) {
  if (message >= WM_USER) return true;
  switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_COPYDATA:
    // Plain values, which Windows posts to any process's window: what tests and tools send as
    // a user's keys, clicks and the system menu's commands.
    case WM_SYSCOMMAND:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return true;
    default:
      return false;  // the rest carry pointers, or are the system's own
  }
}

BOOL PostToProcess(const PublishedWindow& target, UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<Request> request =
      MessageRequest(RequestKind::kPost, target, message, wParam, lParam);
  if (!request) return FALSE;
  Reply reply = Call(target, *request, nullptr).Finish();
  if (reply.status == ReplyStatus::kDone) return TRUE;
  SetLastError(reply.error);
  return FALSE;
}

LRESULT SendToProcess(const PublishedWindow& target, UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<Request> made = MessageRequest(RequestKind::kSend, target, message, wParam, lParam);
  if (!made) return 0;
  Request& request = *made;
  const void* data = nullptr;
  if (message == WM_COPYDATA && lParam) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy->cbData > kMaxCopyData || (copy->cbData && !copy->lpData)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    request.lParam = 0;
    request.hasCopyData = 1;
    request.copyDataTag = copy->dwData;
    request.copyDataSize = copy->cbData;
    data = copy->lpData;
  }
  return CallAndWait(target, request, data);
}

BOOL ShowInProcess(const PublishedWindow& target, int command) {
  Request request;
  request.kind = RequestKind::kShow;
  request.window = reinterpret_cast<uint64_t>(target.handle);
  request.wParam = static_cast<uint64_t>(command);
  return static_cast<BOOL>(CallAndWait(target, request, nullptr));
}

std::unique_ptr<MessageReceiver> MessageReceiver::Start(const std::string& folder) {
  UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  UniqueFd stop(eventfd(0, EFD_CLOEXEC));
  if (!listener.valid() || !stop.valid()) return nullptr;
  sockaddr_un address;
  socklen_t length = SocketAddress(folder, OwnProcessKey(), address);
  if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener.get(), SOMAXCONN) != 0) {
    return nullptr;
  }
  std::unique_ptr<MessageReceiver> receiver(
      new MessageReceiver(std::move(listener), std::move(stop)));
  receiver->thread_ = std::thread([raw = receiver.get()] { raw->Serve(); });
  return receiver;
}

MessageReceiver::MessageReceiver(UniqueFd listener, UniqueFd stop)
    : listener_(std::move(listener)), stop_(std::move(stop)) {}

MessageReceiver::~MessageReceiver() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(stop_.get(), &one, sizeof one);
  thread_.join();
}

void MessageReceiver::Serve() {
  for (;;) {
    pollfd watched[] = {{listener_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents) return;
    int fd = accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) HandleRequest(UniqueFd(fd), watch::Enabled() ? watch::Now() : 0);
  }
}

}  // namespace platform::user
