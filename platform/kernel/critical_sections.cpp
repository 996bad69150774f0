// Critical sections: re-entrant locks kept inside the CRITICAL_SECTION structure.
#include <windows.h>

#include <mutex>
#include <new>

namespace {

using HostLock = std::recursive_mutex;
// The lock is built inside the caller's structure, so it must fit the storage there.
static_assert(sizeof(HostLock) <= sizeof(CRITICAL_SECTION::hostLock));
static_assert(alignof(HostLock) <= 8);

HostLock& LockOf(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<HostLock*>(section->hostLock));
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  InitializeCriticalSectionAndSpinCount(section, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  // Starts the lock's lifetime in place; entering, leaving or deleting the section before this is
  // undefined.
  new (section->hostLock) HostLock;
  // Only recorded: entering the section does not read it.
  section->SpinCount = spinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).lock(); }

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).unlock(); }

// Ends the lock's lifetime without freeing memory; no thread may still hold it.
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) { LockOf(section).~HostLock(); }
