/*
 * Starts small shell scripts through CreateProcessW and checks what they were given and how they
 * ended. MakeRecorder writes a script that stores its arguments and working directory in files,
 * Start launches it, and WaitForExitCode waits for its end, after which the files can be read.
 * Other tests cover termination, a missing execute permission and the error codes of failed
 * starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/kernel/paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"

namespace {

using testsupport::FileBytes;
using testsupport::WriteFileBytes;

// In milliseconds. Only an upper bound: a wait returns as soon as the process ends.
constexpr DWORD kGenerousWait = 60000;

// A program (a shell script) that writes its arguments, one per line in brackets, and its
// working directory into files of the test's folder, then runs `then`.
std::wstring MakeRecorder(const std::string& hostPath, const std::string& then = "exit 7") {
  // Quoting "$@" keeps blanks and empty arguments intact, and printf repeats its format for each
  // argument. Both files are written before `then` runs, so they are complete once the script has
  // exited.
  const std::string record = testsupport::TestDir() + "/record";
  WriteFileBytes(hostPath, "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > '" + record + ".args'\npwd > '" + record +
                               ".cwd'\n" + then + "\n");
  chmod(hostPath.c_str(), 0755);
  return platform::WindowsPathFromHost(hostPath);
}

// Every recorder in a test writes to the same two files, so read them after waiting for one
// process and before starting the next.
std::string RecordedArguments() { return FileBytes(testsupport::TestDir() + "/record.args"); }
std::string RecordedDirectory() { return FileBytes(testsupport::TestDir() + "/record.cwd"); }

struct Started {
  BOOL ok = FALSE;
  DWORD error = 0;
  PROCESS_INFORMATION info{};
};

Started Start(const wchar_t* application, std::wstring commandLine, const wchar_t* directory = nullptr) {
  Started started;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  // CreateProcessW may write to the command line buffer, hence the parameter taken by value. An
  // empty string is passed as null, which leaves the application name to stand alone.
  started.ok = CreateProcessW(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr,
                              nullptr, FALSE, 0, nullptr, directory, &startup, &started.info);
  started.error = started.ok ? 0 : GetLastError();
  return started;
}

// Closes both handles, so `info` must not be used afterwards.
DWORD WaitForExitCode(const PROCESS_INFORMATION& info) {
  EXPECT_EQ(WaitForSingleObject(info.hProcess, kGenerousWait), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return code;
}

TEST(CreateProcess, TheChildGetsItsArgumentsWorkingDirectoryAndExitCode) {
  const std::string folder = testsupport::WorkDir() + "/Game Folder";
  const std::wstring program = MakeRecorder(folder + "/prog.exe");
  std::filesystem::create_directories(testsupport::WorkDir() + "/run here");

  // The first word is the program itself and is not among the recorded arguments. The empty quotes
  // give an empty argument, and the escaped quote gives a"q. The relative directory is resolved
  // against the caller's own.
  Started started = Start(program.c_str(), L"\"" + program + L"\" abc \"two words\" \"\" a\\\"q",
                          L"run here");
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_NE(started.info.dwProcessId, 0u);
  EXPECT_EQ(WaitForExitCode(started.info), 7u);
  EXPECT_EQ(RecordedArguments(), "[abc]\n[two words]\n[]\n[a\"q]\n");
  EXPECT_EQ(RecordedDirectory(), testsupport::WorkDir() + "/run here\n");
}

TEST(CreateProcess, WithoutApplicationNameTheCommandLineNamesTheProgram) {
  const std::string folder = testsupport::WorkDir() + "/Game Folder";
  MakeRecorder(folder + "/prog.exe");
  const std::wstring windowsFolder = platform::WindowsPathFromHost(folder);

  // Unquoted, the shortest prefix before a blank that names a file wins and ".exe" is implied;
  // the program still sees its own path cut at the blank.
  Started unquoted = Start(nullptr, windowsFolder + L"\\prog one");
  ASSERT_TRUE(unquoted.ok) << unquoted.error;
  EXPECT_EQ(WaitForExitCode(unquoted.info), 7u);
  EXPECT_EQ(RecordedArguments(), "[Folder\\prog]\n[one]\n");

  Started quoted = Start(nullptr, L"\"" + windowsFolder + L"\\prog.exe\" two");
  ASSERT_TRUE(quoted.ok) << quoted.error;
  EXPECT_EQ(WaitForExitCode(quoted.info), 7u);
  EXPECT_EQ(RecordedArguments(), "[two]\n");
  EXPECT_EQ(RecordedDirectory(), testsupport::WorkDir() + "\n") << "the caller's directory";
}

TEST(CreateProcess, ARunningProcessIsStillActiveUntilTerminated) {
  // With exec the sleep replaces the shell, so terminating the process ends the sleep itself and
  // leaves no orphan behind.
  const std::wstring program = MakeRecorder(testsupport::WorkDir() + "/wait.exe", "exec sleep 600");
  Started started = Start(program.c_str(), L"");
  ASSERT_TRUE(started.ok) << started.error;
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(started.info.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(started.info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  ASSERT_TRUE(TerminateProcess(started.info.hProcess, 42));
  // The thread handle is signalled when the process ends as well. The second termination can only
  // be expected to fail after this wait.
  EXPECT_EQ(WaitForSingleObject(started.info.hThread, kGenerousWait), WAIT_OBJECT_0);
  EXPECT_FALSE(TerminateProcess(started.info.hProcess, 1)) << "it has ended";
  // Still 42: the failed second call did not replace the exit code.
  EXPECT_EQ(WaitForExitCode(started.info), 42u);
}

TEST(CreateProcess, AReadableProgramRunsWithoutAnExecutePermission) {
  // As a downloaded game client arrives: written as a plain file.
  const std::string path = testsupport::WorkDir() + "/downloaded.exe";
  MakeRecorder(path, "exit 3");
  chmod(path.c_str(), 0640);
  const std::wstring program = platform::WindowsPathFromHost(path);

  Started started = Start(program.c_str(), L"\"" + program + L"\" first");
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_EQ(WaitForExitCode(started.info), 3u);
  EXPECT_EQ(RecordedArguments(), "[first]\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Execute permission is added wherever read permission exists: the owner's 6 becomes 7, the
  // group's 4 becomes 5, and others stay at 0.
  EXPECT_EQ(info.st_mode & 07777, 0750u) << "who may read it may run it";
}

TEST(CreateProcess, FailuresAreReportedWithTheWindowsCodes) {
  const std::string work = testsupport::WorkDir();
  const std::wstring program = MakeRecorder(work + "/prog.exe");
  // Nobody may read it, so nobody may run it.
  WriteFileBytes(work + "/unreadable.exe", "#!/bin/sh\nexit 0\n");
  chmod((work + "/unreadable.exe").c_str(), 0200);
  WriteFileBytes(work + "/garbage.exe", "not a program");
  // Marked executable, so the start fails because of the content and not the permissions.
  chmod((work + "/garbage.exe").c_str(), 0755);

  // The first two cases differ in what is missing: a file in an existing folder gives
  // ERROR_FILE_NOT_FOUND, a missing folder ERROR_PATH_NOT_FOUND.
  struct Case {
    std::wstring application;
    const wchar_t* directory;
    DWORD error;
  } cases[] = {
      {program + L"x", nullptr, ERROR_FILE_NOT_FOUND},
      {platform::WindowsPathFromHost(work + "/missing/prog.exe"), nullptr, ERROR_PATH_NOT_FOUND},
      {program, L"no such folder", ERROR_DIRECTORY},
      {platform::WindowsPathFromHost(work + "/unreadable.exe"), nullptr, ERROR_ACCESS_DENIED},
      {platform::WindowsPathFromHost(work + "/garbage.exe"), nullptr, ERROR_BAD_EXE_FORMAT},
  };
  for (const Case& c : cases) {
    Started started = Start(c.application.c_str(), L"", c.directory);
    EXPECT_FALSE(started.ok) << platform::HostPathFromWindows(c.application);
    EXPECT_EQ(started.error, c.error) << platform::HostPathFromWindows(c.application);
  }
  // Without an application name the program is taken from the command line, and a name that cannot
  // be found there gives the same code as a missing file.
  Started unnamed = Start(nullptr, L"no-such-program arg");
  EXPECT_FALSE(unnamed.ok);
  EXPECT_EQ(unnamed.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
