// Closing and waiting on kernel handles: CloseHandle, WaitForSingleObject, WaitForMultipleObjects.
#pragma once

#include "win/types.h"
