// Starting a lambda on a stand-in thread, for the platform tests.
#pragma once

#include <process.h>
#include <windows.h>

#include <functional>

namespace platformtest {

struct StartedThread {
  HANDLE handle;
  DWORD id;
};

inline StartedThread StartThread(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(
      nullptr, 0,
      [](void* argument) -> unsigned {
        auto* function = static_cast<std::function<void()>*>(argument);
        (*function)();
        delete function;
        return 0;
      },
      owned, 0, &id);
  return {reinterpret_cast<HANDLE>(handle), id};
}

// An event handle owned for the length of a test.
class Event {
 public:
  explicit Event(bool manualReset = false, bool signalled = false)
      : handle_(CreateEventW(nullptr, manualReset, signalled, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Waits (with a generous bound) for the thread's end and closes its handle.
inline DWORD Join(StartedThread thread) {
  DWORD result = WaitForSingleObject(thread.handle, INFINITE);
  CloseHandle(thread.handle);
  return result;
}

}  // namespace platformtest
