// System information: free disk space and the system (UTC) time.
#pragma once

#include "win/types.h"

// The free space of the volume that holds the folder; a null folder means the current one.
BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                                PULARGE_INTEGER totalNumberOfBytes,
                                PULARGE_INTEGER totalNumberOfFreeBytes);

// The current date and time in UTC.
void WINAPI GetSystemTime(LPSYSTEMTIME systemTime);
