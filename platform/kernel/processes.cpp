// Processes: CreateProcessW, GetExitCodeProcess, TerminateProcess, GetCurrentProcess,
// SetPriorityClass. A started program is a real
// host process; its handle is a wait source that a reaper thread signals when it has ended.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/kernel/command_line.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text.h"
#include "platform/kernel/wait.h"

extern char** environ;

namespace platform {
namespace {

class ProcessObject : public WaitableObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}

  pid_t pid() const { return pid_; }

  // Under the kernel lock.
  bool IsSignalled() const override { return ended_; }
  DWORD ExitCode() const { return ended_ ? exitCode_ : STILL_ACTIVE; }

  // False when the process has already ended. Under the kernel lock, so the process is at
  // worst a zombie that has not been reaped: its id cannot name another process yet.
  bool Terminate(UINT exitCode) {
    if (ended_) return false;
    terminateCode_ = exitCode;
    kill(pid_, SIGKILL);
    return true;
  }

  // On the reaper thread: waits for the end, records it, then frees the process id.
  void AwaitEnd() {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
      KernelLock lock = LockKernel();
      exitCode_ = ExitCodeOf(info);
      ended_ = true;
      NotifyWaiters();
    }
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

 private:
  DWORD ExitCodeOf(const siginfo_t& info) const {
    if (info.si_code == CLD_EXITED) return static_cast<DWORD>(info.si_status);
    if (terminateCode_) return *terminateCode_;
    return 128u + static_cast<DWORD>(info.si_status);
  }

  const pid_t pid_;
  // Under the kernel lock.
  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  std::optional<UINT> terminateCode_;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsHostFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsHostFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host path of a Windows path, made absolute: the child changes its directory before the
// executable is opened.
std::string AbsoluteHostPath(std::wstring_view windowsPath) {
  std::string path = HostPathFromWindows(windowsPath);
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) return path;
  return std::string(buffer.data()) + "/" + path;
}

std::wstring WithDefaultExtension(std::wstring name) {
  const size_t lastSeparator = name.find_last_of(L"\\/");
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || (lastSeparator != std::wstring::npos && dot < lastSeparator)) {
    name += L".exe";
  }
  return name;
}

// The executable a command line names when no application name is given: its quoted first
// part, or else the shortest prefix ending before a blank that names a file.
std::optional<std::string> ExecutableOfCommandLine(std::wstring_view line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.remove_prefix(start);
  if (!line.empty() && line[0] == L'"') {
    const size_t close = line.find(L'"', 1);
    const std::wstring name(line.substr(1, close == std::wstring_view::npos ? close : close - 1));
    std::string path = AbsoluteHostPath(WithDefaultExtension(name));
    if (IsHostFile(path)) return path;
    return std::nullopt;
  }
  for (size_t end = 0; end <= line.size(); ++end) {
    if (end < line.size() && !IsBlank(line[end])) continue;
    if (end == 0 || IsBlank(line[end - 1])) continue;
    std::string path = AbsoluteHostPath(WithDefaultExtension(std::wstring(line.substr(0, end))));
    if (IsHostFile(path)) return path;
  }
  return std::nullopt;
}

// Windows starts any readable program file; the host asks for an execute permission that a
// downloaded or copied program never got. Whoever may read the file may run it, as there.
void MakeRunnable(const std::string& executable) {
  if (access(executable.c_str(), X_OK) == 0) return;
  struct stat info;
  if (stat(executable.c_str(), &info) != 0) return;
  const mode_t readBits = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  // Each read bit's execute bit sits two places lower.
  chmod(executable.c_str(), (info.st_mode & 07777) | (readBits >> 2));
}

// Starts the executable with the arguments in `directory` (empty: the caller's); the process
// id, or the errno value of the failure.
std::pair<pid_t, int> Spawn(const std::string& executable, const std::vector<std::wstring>& arguments,
                            const std::string& directory) {
  std::vector<std::string> narrow;
  for (const std::wstring& argument : arguments) narrow.push_back(Utf8FromWide(argument));
  std::vector<char*> argv;
  for (std::string& argument : narrow) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // Handles are not inherited: the child must not hold the caller's files, sockets or the locks
  // behind its named objects.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);  // the caller may ignore it; a new program starts plain
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int error = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return {error == 0 ? pid : 0, error};
}

}  // namespace
}  // namespace platform

BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD creationFlags, LPVOID environment,
                           LPCWSTR currentDirectory, LPSTARTUPINFOW,
                           LPPROCESS_INFORMATION processInformation) {
  using namespace platform;
  const bool hasLine = commandLine && commandLine[0];
  if ((!applicationName && !hasLine) || creationFlags != 0 || environment || !processInformation) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }

  std::string executable;
  if (applicationName) {
    executable = AbsoluteHostPath(applicationName);
    if (!IsHostFile(executable)) return FailWith(IsHostFolder(executable) ? ERROR_ACCESS_DENIED : MissingPathError(executable));
  } else {
    std::optional<std::string> found = ExecutableOfCommandLine(commandLine);
    if (!found) return FailWith(ERROR_FILE_NOT_FOUND);
    executable = *found;
  }

  std::string directory;
  if (currentDirectory && currentDirectory[0]) {
    directory = AbsoluteHostPath(currentDirectory);
    if (!IsHostFolder(directory)) return FailWith(ERROR_DIRECTORY);
  }

  std::vector<std::wstring> arguments =
      hasLine ? SplitCommandLine(commandLine) : std::vector<std::wstring>{applicationName};
  MakeRunnable(executable);
  const auto [pid, error] = Spawn(executable, arguments, directory);
  if (error != 0) return FailWith(WindowsErrorFromErrno(error));

  auto process = std::make_shared<ProcessObject>(pid);
  try {
    std::thread([process] { process->AwaitEnd(); }).detach();
  } catch (const std::system_error&) {
    // Without its reaper the handle would never be signalled: end the process again.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  }
  processInformation->hProcess = AddHandle(process);
  processInformation->hThread = AddHandle(process);
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto object = platform::LookUpHandleAs<platform::ProcessObject>(process);
  if (!object || !exitCode) return platform::FailWith(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  platform::KernelLock lock = platform::LockKernel();
  *exitCode = object->ExitCode();
  return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode) {
  auto object = platform::LookUpHandleAs<platform::ProcessObject>(process);
  if (!object) return platform::FailWith(ERROR_INVALID_HANDLE);
  platform::KernelLock lock = platform::LockKernel();
  if (!object->Terminate(exitCode)) return platform::FailWith(ERROR_ACCESS_DENIED);
  return TRUE;
}

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass) {
  if (process != GetCurrentProcess()) return platform::FailWith(ERROR_INVALID_HANDLE);
  switch (priorityClass) {
    case NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
      return TRUE;
    default:
      return platform::FailWith(ERROR_INVALID_PARAMETER);
  }
}
