// Threads and thread-local storage: CreateThread, GetCurrentThreadId, Sleep, TlsAlloc, priorities.
#pragma once

#include "win/types.h"
