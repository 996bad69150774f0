/*
 * Recognises a request to run "cmd.exe" and carries out its "/c del" form. RunCommandProcessor
 * checks the words and turns the names into host paths, then DeleteAfterCaller forks twice and
 * returns without waiting for the deletion. The second process, in DeleteOnceCallerHasEnded, waits
 * on a pidfd of the caller and then unlinks the files, so the caller does not learn which ones
 * were removed.
 */
#include "platform/shell/command_processor.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/kernel/command_line.h"
#include "platform/kernel/file_info.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/running_images.h"

namespace platform {
namespace {

constexpr int kCallerEndWaitMs = 5000;

bool SameWord(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// In the detached process: only calls that are safe after a fork from a process with threads.
[[noreturn]] void DeleteOnceCallerHasEnded(int callerEnd, const std::vector<const char*>& files, bool force) {
  // Nothing of the caller's is held: its named objects end with it.
  if (callerEnd > 0) syscall(SYS_close_range, 0u, static_cast<unsigned>(callerEnd) - 1, 0u);
  syscall(SYS_close_range, static_cast<unsigned>(callerEnd) + 1, UINT_MAX, 0u);
  // A pidfd becomes readable when its process ends, so poll returns then or after five seconds,
  // and the files are tried in either case. A signal starts the wait afresh.
  pollfd ended{callerEnd, POLLIN, 0};
  while (poll(&ended, 1, kCallerEndWaitMs) < 0 && errno == EINTR) {
  }
  const pid_t self = static_cast<pid_t>(syscall(SYS_getpid));
  for (const char* file : files) {
    struct stat info;
    // lstat does not follow a symbolic link, so a link is skipped and its target stays.
    if (lstat(file, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if ((IsReadOnly(info) && !force) || IsRunningImage(info, self)) continue;
    unlink(file);
  }
  _exit(0);
}

void DeleteAfterCaller(const std::vector<std::string>& files, bool force) {
  // The pointers are made before the fork because the detached process must not allocate; it reads
  // them in its own copy of the caller's memory.
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  // Opened before the forks, while getpid still gives the caller's id.
  const int callerEnd = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0u));
  if (callerEnd < 0) return;
  // Twice: the process that waits is nobody's child here, so the caller has nothing to reap.
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) DeleteOnceCallerHasEnded(callerEnd, names, force);
    _exit(0);
  }
  if (child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(callerEnd);
}

}  // namespace

bool IsCommandProcessor(std::wstring_view file) {
  const size_t separator = file.find_last_of(L"\\/");
  return SameWord(separator == std::wstring_view::npos ? file : file.substr(separator + 1), L"cmd.exe");
}

bool RunCommandProcessor(std::wstring_view parameters) {
  std::vector<std::wstring> words = SplitCommandLine(L"cmd " + std::wstring(parameters));
  if (words.size() < 3 || !SameWord(words[1], L"/c") || !SameWord(words[2], L"del")) return false;
  bool force = false;
  std::vector<std::string> files;
  for (size_t i = 3; i < words.size(); ++i) {
    if (SameWord(words[i], L"/q")) continue;
    if (SameWord(words[i], L"/f")) {
      force = true;
      continue;
    }
    files.push_back(HostPathFromWindows(words[i]));
  }
  if (files.empty()) return false;
  DeleteAfterCaller(files, force);
  return true;
}

}  // namespace platform
