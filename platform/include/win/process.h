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
