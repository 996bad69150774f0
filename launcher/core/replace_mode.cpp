#include "launcher/core/replace_mode.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>

#include "base/file_name_key.h"
#include "base/file_replace.h"
#include "base/launcher_dirs.h"
#include "base/module_path.h"
#include "base/path_text.h"
#include "base/whole_file.h"
#include "launcher/core/launcher_data.h"
#include "launcher/core/pending_updates.h"
#include "launcher/core/program_start.h"

namespace {

std::wstring LauncherPath() { return NormalizePath(std::wstring(L"."), true) + kLauncherExeName; }

bool InUse(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Runs `attempt` until it succeeds, fails for another reason than a file in use, or the wait
// that began at `start` (GetTickCount) has lasted kLauncherExitWaitMs.
template <class Attempt>
bool RetryWhileInUse(Attempt attempt, DWORD start) {
  for (;;) {
    if (attempt()) return true;
    if (!InUse(GetLastError()) || GetTickCount() - start >= kLauncherExitWaitMs) return false;
    Sleep(kLauncherExitPollMs);
  }
}

// A program's executable cannot be opened for writing while the program runs. A file that is
// not there is not in use either.
bool NotInUse(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring FullPath(const std::wstring& path) {
  wchar_t* full = _wfullpath(nullptr, path.c_str(), 0);
  if (!full) return path;
  std::wstring result = full;
  free(full);
  return result;
}

// A replace run acts only for a launcher that has exited: one that runs as the launcher it was
// asked to replace would wait for itself and copy over itself, and one whose new executable is
// not there has nothing to put in place.
bool MayReplace(const std::wstring& source, const std::wstring& target) {
  const std::wstring launcher = target.empty() ? LauncherPath() : target;
  if (SameFileName(FullPath(zbase::GetModuleFilePath(nullptr)), FullPath(launcher))) return false;
  return source.empty() || FileOpensForReading(source);
}

// The temporary copy the hand-off runs: "launcher_temp.exe" in the launcher's folder.
bool RunsAsTemporaryCopy() {
  const std::wstring temporaryCopy = NormalizePath(std::wstring(L"."), true) + kLauncherTempExeName;
  return SameFileName(FullPath(zbase::GetModuleFilePath(nullptr)), FullPath(temporaryCopy));
}

// Starts the program (its path unquoted on the command line) without waiting for it; a program
// that cannot be started is not reported: nobody is left to tell.
void RunProgram(const std::wstring& program, const std::wstring& arguments) {
  if (program.empty()) return;
  StartProgram(L"", arguments.empty() ? program : program + L" " + arguments, L"");
}

}  // namespace

void RestartIntoReplaceMode(const std::wstring& restart, bool newExe) {
  const std::wstring launcher = LauncherPath();
  const std::wstring copy = NormalizePath(std::wstring(L"."), true) + kLauncherTempExeName;
  if (!CopyFileW(launcher.c_str(), copy.c_str(), FALSE)) return;
  const std::wstring source = newExe ? NormalizePath(GetUpdateDirW(), true) + kLauncherExeName : std::wstring();
  const std::wstring target = newExe ? launcher : std::wstring();
  const std::wstring arguments =
      std::wstring(kReplaceVerb) + L" " + Quoted(source) + L" " + Quoted(target) + L" " + Quoted(restart);
  RunProgram(copy, arguments);
}

void RestartAfterLauncherUpdate(LauncherData& data) {
  const bool newExe = data.newLauncherExe.exchange(false);
  data.replaceModeStarted = true;
  RestartIntoReplaceMode(LauncherPath(), newExe);
}

void ReplaceLauncherFiles(const std::wstring& source, const std::wstring& target, const std::wstring& restart) {
  const DWORD start = GetTickCount();
  const std::wstring launcher = target.empty() ? LauncherPath() : target;
  RetryWhileInUse([&] { return NotInUse(launcher); }, start);
  if (!source.empty() && !target.empty()) {
    // A copy that fails leaves the old executable; the new one stays in "update".
    RetryWhileInUse([&] { return CopyFileIntoPlace(source, target); }, start);
  }
  ApplyPendingCefUpdate();
  ApplyPendingFontUpdate();
  RunProgram(restart, L"");
}

void RunReplaceMode(const std::wstring& source, const std::wstring& target, const std::wstring& restart) {
  if (MayReplace(source, target)) ReplaceLauncherFiles(source, target, restart);
  if (RunsAsTemporaryCopy()) DeleteSelfAndExit();
  ExitProcess(0);
}

void DeleteSelfAndExit() {
  // A running program's file cannot be deleted: a command processor deletes it once this
  // process has ended, which at the highest priority it does before that processor has started.
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  const std::wstring self = zbase::GetModuleFilePath(nullptr);
  SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, self.c_str(), nullptr);
  const std::wstring command = L"/c del /q " + Quoted(self);
  ShellExecuteW(nullptr, L"open", L"cmd.exe", command.c_str(), nullptr, SW_HIDE);
  ExitProcess(0);
}
