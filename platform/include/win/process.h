// Processes and the module: CreateProcessW, command line, module file name, current directory, environment.
#pragma once

#include "win/types.h"

// The module's file in Windows form ("Z:\...\launcher.exe"); a null module is the executable.
// Returns the number of characters copied without the terminator; when the buffer is too
// small the text is cut, terminated, and the buffer size is returned with
// ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// The process's command line as the program was started with it: the program path in Windows
// form, then the arguments, each quoted so that CommandLineToArgvW gives them back. The text
// lives as long as the process.
LPWSTR WINAPI GetCommandLineW();

// The current directory in Windows form, without a trailing separator except at a drive's root.
// Returns the number of characters copied without the terminator, or, when the buffer is too
// small, the size needed including the terminator (nothing is copied).
DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// Relative paths of every later call are relative to the new directory.
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path);

// Environment variables as the program sees them: names compare without regard to case, and a
// value set here stays in this process's own view; the host environment, which child programs
// inherit, is never changed (a Windows PATH with ";" would mean nothing to them).
// Returns the length of the value without the terminator, or, when the buffer is too small,
// the size needed including the terminator; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

// Frees memory the system handed out in one block (CommandLineToArgvW's result). Returns null
// on success, the block itself on failure.
HLOCAL WINAPI LocalFree(HLOCAL memory);

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001u

// The exit code GetExitCodeProcess reports while the process runs.
#define STILL_ACTIVE 259u

// Starts a program as a real host process. It inherits the caller's environment (and with it
// the session folder) and standard streams, and no other open file.
// - applicationName: the executable's path (Windows form, relative to the current directory),
//   used as it is. When null, the command line names it: its first part when that is quoted,
//   else the shortest prefix ending before a blank that names a file, ".exe" added to a name
//   without extension (how Windows reads an unquoted C:\Program Files\x.exe).
// - commandLine: the process's argv, cut as CommandLineToArgvW cuts it; null means the
//   application name alone.
// - currentDirectory: the child's working directory (Windows form), else the caller's.
// - creationFlags must be 0 and environment null; the start-up information is not needed
//   (there is no console, and windows show as they are told).
// Fails with ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_BAD_EXE_FORMAT for the
// executable and ERROR_DIRECTORY for a working directory that is not a folder. Both returned
// handles are signalled once the process has ended; close them with CloseHandle.
BOOL WINAPI CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                           LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                           DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                           LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
// The pseudo handle of the calling process: valid in every call that takes a process handle
// of the caller, and never closed.
HANDLE WINAPI GetCurrentProcess();

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
// Priority classes are accepted for the calling process and have no effect: every process runs
// at the host's default. FALSE with ERROR_INVALID_PARAMETER for an unknown class, with
// ERROR_INVALID_HANDLE for another process.
BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);

// STILL_ACTIVE while the process runs; then its exit status, the code given to
// TerminateProcess, or 128 plus the number of the signal that ended it.
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Ends the process at once; its exit code becomes `exitCode`.
BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);

#define MEM_COMMIT 0x00001000u
#define MEM_FREE 0x00010000u
#define MEM_PRIVATE 0x00020000u
#define MEM_IMAGE 0x01000000u
#define PAGE_READONLY 0x02u
#define PAGE_EXECUTE_READ 0x20u

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;
  DWORD AllocationProtect;
  WORD PartitionId;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

// What is mapped at an address. For an address inside a loaded module the allocation base is
// the module's handle, so code finds the module it lives in.
SIZE_T WINAPI VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length);

// Ends the process at once with the exit code; the program's own static objects are not
// destroyed (as on Windows, where only the libraries are told). Open files are flushed.
__attribute__((noreturn)) void WINAPI ExitProcess(UINT exitCode);
