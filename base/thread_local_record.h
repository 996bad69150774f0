// What a running framework thread keeps about itself in thread-local storage.
#pragma once

#include <cstdint>

namespace zbase {

class FrameworkThread;

struct ThreadLocalRecord {
  FrameworkThread* thread = nullptr;
  bool quitRequested = false;
  // Successful ThreadRegistry::Register calls not yet undone, and the identifier they hold.
  int32_t registrations = 0;
  int32_t registeredId = -1;
};

// The calling thread's record: null outside FrameworkThread::Run.
ThreadLocalRecord* CurrentThreadRecord();
void SetCurrentThreadRecord(ThreadLocalRecord* record);

}  // namespace zbase
