// Lets a test wait until another thread has nothing left to do but wait: it sleeps in a wait
// (WaitForSingleObject, Sleep, ...) that nothing satisfies and whose deadline has not passed on
// the platform clock. With a manual clock this is the moment to check what has run so far and
// to advance the clock.
#pragma once

#include <windows.h>

#include <chrono>

namespace platform::testing {

// Returns true as soon as the thread is blocked; false when it was not within `bound` (a
// generous limit against a hung test, never what decides the outcome).
bool WaitUntilThreadBlocked(DWORD threadId,
                            std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace platform::testing
