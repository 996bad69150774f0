// Windows error codes for failures of host system calls.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The Windows code that the same failure gives there. ENOENT becomes ERROR_FILE_NOT_FOUND;
// callers that know a folder of the path is missing use MissingPathError instead.
DWORD WindowsErrorFromErrno(int error);

// ERROR_FILE_NOT_FOUND when the folder that would hold the path exists, else
// ERROR_PATH_NOT_FOUND, as Windows tells the two apart.
DWORD MissingPathError(const std::string& hostPath);

// Sets the last error from errno and returns FALSE, for the common failure return.
BOOL FailWithErrno();
BOOL FailWith(DWORD error);

}  // namespace platform
