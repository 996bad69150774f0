// The lock of the base library: a critical section with the spin count every lock of the
// system uses. Re-entrant. Use with std::lock_guard / std::unique_lock (AutoLock).
#pragma once

#include <windows.h>

#include <mutex>

namespace zbase {

class Lock {
 public:
  static constexpr DWORD kSpinCount = 2000;

  Lock() { InitializeCriticalSectionAndSpinCount(&section_, kSpinCount); }
  ~Lock() { DeleteCriticalSection(&section_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void lock() { EnterCriticalSection(&section_); }
  void unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

using AutoLock = std::lock_guard<Lock>;

}  // namespace zbase
