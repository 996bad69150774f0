// The browser library's counted objects: every object the library hands out or takes from the
// program derives from CefBase and lives as long as someone holds a CefRefPtr to it. The count
// is changed atomically, so references may be taken and dropped on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

class CefBase {
 public:
  virtual void AddRef() const = 0;
  // True when this was the last reference and the object is gone.
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;

 protected:
  virtual ~CefBase() {}
};

// The counter behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // True when the count reached 0.
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }

 private:
  mutable std::atomic<int32_t> count_{0};
};

// Placed in the body of the most derived class: the one implementation of the counting
// operations shared by all of the class's library interfaces.
#define IMPLEMENT_REFCOUNTING(ClassName)                              \
 public:                                                              \
  void AddRef() const override { cef_ref_count_.AddRef(); }           \
  bool Release() const override {                                     \
    if (!cef_ref_count_.Release()) return false;                      \
    delete static_cast<const ClassName*>(this);                       \
    return true;                                                      \
  }                                                                   \
  bool HasOneRef() const override { return cef_ref_count_.HasOneRef(); } \
                                                                      \
 private:                                                             \
  CefRefCount cef_ref_count_

// A counted handle: holds one reference while it points at an object.
template <class T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* object) : object_(object) {
    if (object_) Counted(object_)->AddRef();
  }
  CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.object_) {}
  CefRefPtr(CefRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
  ~CefRefPtr() {
    if (object_) Counted(object_)->Release();
  }

  CefRefPtr& operator=(CefRefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  operator T*() const { return object_; }

 private:
  // Counting always goes through CefBase, whatever else the class calls AddRef or Release.
  static const CefBase* Counted(const T* object) { return object; }

  T* object_ = nullptr;
};
