// Self-replacement. A running launcher cannot overwrite its own executable, nor the browser
// files and fonts it has loaded; a launcher update leaves them waiting in "update"
// (pending_updates.h) and sets the model's flags. The hand-off then runs in a second process: the
// launcher copies its executable to "launcher_temp.exe" and starts that copy with the verb
// "replace". The copy waits until the launcher has exited, puts the new executable and the
// waiting files in place, starts the launcher again when asked to, and deletes itself.
//
// The command line of the copy is the verb and three quoted arguments, any of them empty:
//   replace "<new executable>" "<executable it replaces>" "<program to start afterwards>"
//
// Paths are relative to the launcher's folder, which the entry point makes the working
// directory. The hand-off starts on the UI thread; the replace run is the copy's only thread.
#pragma once

#include <windows.h>

#include <string>

class LauncherData;

inline constexpr const wchar_t* kReplaceVerb = L"replace";
inline constexpr const wchar_t* kLauncherExeName = L"launcher.exe";
inline constexpr const wchar_t* kLauncherTempExeName = L"launcher_temp.exe";

// How long the replace run waits for the launcher that started it to let go of its executable,
// on the platform clock, and how often it looks.
inline constexpr DWORD kLauncherExitWaitMs = 30000;
inline constexpr DWORD kLauncherExitPollMs = 100;

// Copies ".\launcher.exe" to ".\launcher_temp.exe" and starts the copy in replace mode: with the
// new executable from "update" over ".\launcher.exe" when `newExe`, and with `restart` as the
// program to start at its end (empty: none). When the copy cannot be made, nothing is started:
// a "launcher_temp.exe" left from an earlier run may be another version.
void RestartIntoReplaceMode(const std::wstring& restart, bool newExe);

// The hand-off of the restart prompt after a launcher update: takes (and clears) the model's
// new-executable flag, starts the copy with ".\launcher.exe" as the program to start and records
// that the copy runs, so that the exit does not start a second one over the same files. The
// caller then closes the main window.
void RestartAfterLauncherUpdate(LauncherData& data);

// The replace verb with arguments 3, 4 and 5: ReplaceLauncherFiles, except when the run is the
// launcher it was asked to replace (the target, else ".\launcher.exe") or the new executable
// (`source`, when given) is missing: then nothing is done. The temporary copy then deletes
// itself (DeleteSelfAndExit); any other program that runs the verb only ends, its file kept.
[[noreturn]] void RunReplaceMode(const std::wstring& source, const std::wstring& target, const std::wstring& restart);

// The replace run without its end: waits until the launcher's executable (`target`, else
// ".\launcher.exe") is no longer in use, at most kLauncherExitWaitMs; copies `source` over
// `target` when both are given, trying again while the target is in use within the same time;
// applies the pending browser-file and font lists; starts `restart` when it is given.
void ReplaceLauncherFiles(const std::wstring& source, const std::wstring& target, const std::wstring& restart);

// Ends the process with 0 and has its executable's file deleted: a running program's file
// cannot be deleted, so the process raises its priority, tells the shell, starts a hidden
// command processor that deletes the file ("cmd.exe /c del /q") and exits at once, before that
// processor gets to it.
[[noreturn]] void DeleteSelfAndExit();
