// Processes and the module: CreateProcessW, command line, module file name, current directory, environment.
#pragma once

#include "win/types.h"

// The module's file in Windows form ("Z:\...\launcher.exe"); a null module is the executable.
// Returns the number of characters copied without the terminator; when the buffer is too
// small the text is cut, terminated, and the buffer size is returned with
// ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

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
