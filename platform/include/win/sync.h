// Synchronisation objects: events, critical sections, semaphores, mutexes, interlocked operations.
#pragma once

#include "win/types.h"
