// A pointer with one value per thread, kept in a thread-local storage slot. The slot is
// allocated when the object is made and never released: keep these objects for the life of
// the process (function-local statics).
#pragma once

#include <windows.h>

namespace zbase {

template <class T>
class ThreadLocalPointer {
 public:
  ThreadLocalPointer() : index_(TlsAlloc()) {}
  ThreadLocalPointer(const ThreadLocalPointer&) = delete;
  ThreadLocalPointer& operator=(const ThreadLocalPointer&) = delete;

  T* Get() const { return static_cast<T*>(TlsGetValue(index_)); }
  void Set(T* value) const { TlsSetValue(index_, value); }

 private:
  const DWORD index_;
};

}  // namespace zbase
