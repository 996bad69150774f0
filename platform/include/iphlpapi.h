// Network adapter information: GetAdaptersInfo.
#pragma once

#include <windows.h>

#define MAX_ADAPTER_ADDRESS_LENGTH 8

// One adapter of the list GetAdaptersInfo writes; the records lie in the caller's buffer,
// linked in order through Next. Only the fields the launcher reads are carried.
typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

// Writes the list of network adapters that have a hardware address (loopback excluded) into
// AdapterInfo, a buffer of *SizePointer bytes. ERROR_BUFFER_OVERFLOW with *SizePointer set to
// the size needed when the buffer is missing or too small; ERROR_NO_DATA without adapters.
ULONG WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer);
