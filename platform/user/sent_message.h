// A message sent to a window of another thread: queued on the receiving thread, handled
// there inside its message retrieval or waits, and completed with the answer. Who waits for
// the answer decides how completion reaches it: a thread of this process wakes on its own
// queue, another process gets it through its socket.
#pragma once

#include <windows.h>

namespace platform::user {

class SentMessage {
 public:
  explicit SentMessage(HWND window) : window_(window) {}
  virtual ~SentMessage() = default;
  SentMessage(const SentMessage&) = delete;
  SentMessage& operator=(const SentMessage&) = delete;

  HWND window() const { return window_; }

  // On the receiving thread, without the kernel lock: the answer, 0 when the window is gone
  // or belongs to another thread by now.
  virtual LRESULT Deliver() = 0;
  // Exactly once, without the kernel lock: hands the answer to the sender. A message that is
  // never delivered (its thread ended) completes with 0.
  virtual void Complete(LRESULT result) = 0;

 private:
  const HWND window_;
};

}  // namespace platform::user
