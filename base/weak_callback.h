// Weak callbacks: a deferred call that lapses once its target object is destroyed.
//
// An object whose deferred calls must lapse derives from SupportWeakCallback and binds them
// with BindWeak. The object's WeakFlag is alive exactly as long as the object (or until a
// WeakCallbackFlag is cancelled); a WeakCallback tests it on each call and calls nothing once
// it is gone. The test and the call are not one atomic step: a callback is called on the
// thread that destroys its object (windows and controls on the UI thread), so the object
// cannot die while the callback runs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace zbase {

// The liveness flag of one SupportWeakCallback: its shared ownership count is the flag.
class WeakFlag {};

template <class F>
class WeakCallback;

class SupportWeakCallback {
 public:
  SupportWeakCallback() = default;
  // A copy is another object: callbacks bound to the original do not follow it.
  SupportWeakCallback(const SupportWeakCallback&) {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  // Releases the flag: every callback bound to the object expires.
  virtual ~SupportWeakCallback() = default;

  // The object's flag, made on first use. Any thread: a thread being stopped binds its quit
  // task on the stopping thread while its own thread may bind callbacks too.
  std::weak_ptr<WeakFlag> ShareWeakFlag();

  template <class F>
  WeakCallback<std::decay_t<F>> BindWeak(F&& callable) {
    return WeakCallback<std::decay_t<F>>(ShareWeakFlag(), std::forward<F>(callable));
  }

 protected:
  // Expires every callback bound so far; the next ShareWeakFlag makes a fresh flag.
  void ReleaseWeakFlag();

 private:
  std::mutex lock_;
  std::shared_ptr<WeakFlag> flag_;
};

// A callable that calls the wrapped callable only while its flag lives; otherwise it returns
// the result type's default value (false for a bool handler, nothing for a task).
template <class F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<WeakFlag> flag, F callable)
      : flag_(std::move(flag)), callable_(std::move(callable)) {}

  // From a callback of another callable type, e.g. a bound lambda to WeakCallback<Task>.
  template <class G>
    requires(!std::is_same_v<F, G> && std::is_constructible_v<F, const G&>)
  WeakCallback(const WeakCallback<G>& other) : flag_(other.flag_), callable_(other.callable_) {}

  bool Expired() const { return flag_.expired(); }

  template <class... Args>
  std::invoke_result_t<const F&, Args...> operator()(Args&&... args) const {
    using Result = std::invoke_result_t<const F&, Args...>;
    if (flag_.expired()) return Result();
    return std::invoke(callable_, std::forward<Args>(args)...);
  }

 private:
  template <class>
  friend class WeakCallback;

  std::weak_ptr<WeakFlag> flag_;
  F callable_;
};

// Held as a member by an object that must cancel one group of its callbacks (timers,
// animations) apart from its own lifetime.
class WeakCallbackFlag : public SupportWeakCallback {
 public:
  void Cancel() { ReleaseWeakFlag(); }
};

}  // namespace zbase
