/*
 * Runs a browser process and exchanges NUL-terminated JSON messages with it over two pipes, which
 * the child sees as descriptors 3 and 4. Start spawns the child and a reader thread. Send numbers
 * a command and files its callback under that number; the reader cuts the incoming bytes into
 * messages and hands each to the matching callback, or to the event handler when it carries no
 * integer id. Callbacks therefore mostly run on the reader thread. pendingLock_ guards the table
 * of callbacks, writeLock_ the command pipe, and neither is held while a callback runs.
 */
#include "platform/cef/chromium/devtools_connection.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include <json/json.h>

extern char** environ;

namespace cefstub {
namespace {

// The line is put together only when tracing is on, so a silent run skips the concatenation.
void Trace(const char* what, int id, const std::string& text) {
  if (DevToolsTracing()) DevToolsTrace(std::string(what) + " " + std::to_string(id) + " " + text);
}

// Grace the process gets to end by itself once its pipe closed.
constexpr std::chrono::milliseconds kExitGrace{3000};

// A descriptor moved above the ones the child uses (3 and 4), close-on-exec.
int HighDescriptor(int fd) {
  // With 0 to 2 open, a new pipe can land on 3 and 4, where the child's dup2 steps could overwrite
  // an end still needed. The copy gets the lowest free number from 10 up.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return moved;
}

// A pipe may take only part of a long message, so this loops until all of it is written. The
// caller holds writeLock_ throughout, which keeps two commands from mixing.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Waits for the child, at most `limit`; true when it was reaped.
bool ReapWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t done = waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child left to wait for, so it counts as reaped.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool DevToolsTracing() {
  // The environment is read once, at the first call; any value switches tracing on, even an empty
  // one.
  static const bool trace = std::getenv("CORVANTH_DEVTOOLS_TRACE") != nullptr;
  return trace;
}

void DevToolsTrace(const std::string& text) {
  // Steady clock milliseconds: good for the time between two lines, not for the time of day.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "devtools %lld %s\n", static_cast<long long>(now), text.c_str());
}

DevToolsConnection::~DevToolsConnection() { Stop(); }

bool DevToolsConnection::Start(const ChromiumLaunch& launch, EventHandler events, std::function<void()> closed) {
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  const int childRead = HighDescriptor(toChild[0]);
  const int childWrite = HighDescriptor(fromChild[1]);
  commandFd_ = HighDescriptor(toChild[1]);
  eventFd_ = HighDescriptor(fromChild[0]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childRead, 3);
  posix_spawn_file_actions_adddup2(&actions, childWrite, 4);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string log = launch.logFile.empty() ? "/dev/null" : launch.logFile;
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 makes the child leader of a new group numbered by its own pid, which is what lets Stop
  // signal the helpers through -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  // A spawned child inherits blocked and ignored signals; the empty mask and the defaults below
  // keep this process's settings out of the browser.
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(launch.executable.c_str()));
  for (const std::string& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, launch.executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must drop its copies of the child's ends: while it held the write end itself, the
  // reader would never see end of file.
  close(childRead);
  close(childWrite);
  if (failed != 0) {
    close(commandFd_);
    close(eventFd_);
    commandFd_ = eventFd_ = -1;
    return false;
  }
  Trace("spawned", pid, launch.executable);
  pid_ = pid;
  // The handlers are stored before the thread starts, because the reader may use them at once.
  events_ = std::move(events);
  closed_ = std::move(closed);
  stopping_ = false;
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

// Does nothing when no process runs, so the destructor may follow an explicit call. It joins the
// reader, so it must not be called from an event handler, an answer or the closed callback running
// on that thread.
void DevToolsConnection::Stop() {
  if (pid_ < 0) return;
  // Set before the pipe closes, so that the reader takes the coming end of file as intended and
  // does not call closed_.
  stopping_ = true;
  {
    std::lock_guard<std::mutex> hold(writeLock_);
    if (commandFd_ >= 0) close(commandFd_);
    commandFd_ = -1;
  }
  // A closed pipe ends the browser; a group that lingers is ended by force.
  if (!ReapWithin(pid_, kExitGrace)) {
    kill(-pid_, SIGKILL);
    ReapWithin(pid_, kExitGrace);
  }
  kill(-pid_, SIGKILL);  // helpers of the group that outlived their browser
  // The reader ends only when every write end of the event pipe is closed, hence the group is
  // killed first.
  if (reader_.joinable()) reader_.join();
  if (eventFd_ >= 0) close(eventFd_);
  eventFd_ = -1;
  pid_ = -1;
  // Catches commands filed after the reader had already failed its own batch.
  FailPending("The browser has ended.");
}

void DevToolsConnection::Send(const std::string& method, Json::Value params, const std::string& sessionId,
                              Answer answer) {
  Json::Value message;
  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    message["id"] = ++lastId_;
    // Filed before writing, since the reply can reach the reader before the write returns. Without
    // a callback nothing is filed, and the reply is dropped.
    if (answer) pending_.emplace(lastId_, std::move(answer));
  }
  const int id = message["id"].asInt();
  message["method"] = method;
  if (!params.isNull()) message["params"] = std::move(params);
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  std::string text = Json::writeString(writer, message);
  text.push_back('\0');
  Trace("->", id, method);
  bool sent = false;
  {
    std::lock_guard<std::mutex> hold(writeLock_);
    sent = commandFd_ >= 0 && WriteAll(commandFd_, text.data(), text.size());
  }
  if (sent) return;
  Answer failed;
  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    auto found = pending_.find(id);
    // Whoever removes the entry calls it, so an answer already taken by the reader is not called
    // twice.
    if (found == pending_.end()) return;
    failed = std::move(found->second);
    pending_.erase(found);
  }
  failed(Json::Value(), "The browser does not run.");
}

// Blocks until the reader delivers the answer. Called on the reader thread itself, it could only
// run into the limit.
bool DevToolsConnection::Call(const std::string& method, Json::Value params, const std::string& sessionId,
                              Json::Value* result, std::string* error, std::chrono::milliseconds limit) {
  // Shared with the callback, because an answer may still arrive after the wait has timed out and
  // this call has returned.
  auto promise = std::make_shared<std::promise<std::pair<Json::Value, std::string>>>();
  std::future<std::pair<Json::Value, std::string>> answer = promise->get_future();
  Send(method, std::move(params), sessionId, [promise](const Json::Value& value, const std::string& failure) {
    promise->set_value({value, failure});
  });
  if (answer.wait_for(limit) != std::future_status::ready) {
    if (error) *error = "No answer from the browser.";
    return false;
  }
  auto [value, failure] = answer.get();
  if (result) *result = std::move(value);
  if (error) *error = failure;
  return failure.empty();
}

void DevToolsConnection::ReadLoop() {
  std::string buffer;
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = read(eventFd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t start = buffer.size();
    buffer.append(chunk, static_cast<size_t>(got));
    size_t begin = 0;
    // Only new bytes are searched first, as the kept rest holds no NUL. If "A\0B\0C" arrives, A
    // and B are dispatched and C waits for the next read.
    for (size_t end = buffer.find('\0', start); end != std::string::npos; end = buffer.find('\0', begin)) {
      Dispatch(buffer.substr(begin, end - begin));
      begin = end + 1;
    }
    buffer.erase(0, begin);
  }
  // Waiting callers are released before closed_ hears of the end.
  FailPending("The browser has ended.");
  if (!stopping_ && closed_) closed_();
}

void DevToolsConnection::Dispatch(const std::string& text) {
  Json::Value message;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string ignored;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &message, &ignored) || !message.isObject()) return;
  } catch (const std::exception&) {
    return;
  }
  const Json::Value& id = message["id"];
  if (id.isInt()) {
    Trace("<-", id.asInt(), std::string());
    Answer answer;
    {
      std::lock_guard<std::mutex> hold(pendingLock_);
      auto found = pending_.find(id.asInt());
      if (found == pending_.end()) return;
      answer = std::move(found->second);
      pending_.erase(found);
    }
    const Json::Value& error = message["error"];
    if (error.isObject()) {
      answer(Json::Value(), error["message"].isString() ? error["message"].asString() : "The command failed.");
    } else {
      answer(message["result"], std::string());
    }
    return;
  }
  if (!message["method"].isString() || !events_) return;
  const Json::Value& session = message["sessionId"];
  events_(message["method"].asString(), message["params"], session.isString() ? session.asString() : std::string());
}

void DevToolsConnection::FailPending(const std::string& error) {
  std::map<int, Answer> pending;
  {
    std::lock_guard<std::mutex> hold(pendingLock_);
    // Swapped out so the callbacks run without the lock and may send again; a plain loop under it
    // would deadlock there.
    pending.swap(pending_);
  }
  for (auto& [id, answer] : pending) answer(Json::Value(), error);
}

}  // namespace cefstub
