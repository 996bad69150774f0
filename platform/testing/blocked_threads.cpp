/*
 * Polls another thread's blocked state about every 50 microseconds, checking before the deadline
 * so that even a zero bound gets one look.
 */
#include "platform/testing/blocked_threads.h"

#include <thread>

#include "platform/kernel/wait.h"

namespace platform::testing {

bool WaitUntilThreadBlocked(DWORD threadId, std::chrono::milliseconds bound) {
  auto giveUp = std::chrono::steady_clock::now() + bound;
  while (!IsThreadBlocked(threadId)) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

}  // namespace platform::testing
