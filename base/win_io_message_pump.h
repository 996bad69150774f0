// The pump of an I/O thread: interleaves completions of a completion port with the loop's
// tasks. Tasks announce themselves with a wake packet (key and overlapped pointer both the
// pump); every other packet completes an I/O operation whose OVERLAPPED starts an IOContext.
//
// Threads: made, run and destroyed on its thread; Wake from any thread.
#pragma once

#include <windows.h>

#include <vector>

#include "base/win_message_pump.h"

namespace zbase {

class IOHandler;

// The record an I/O operation is started with: the port hands its address back as the
// overlapped pointer. An operation whose handler has been cleared is abandoned: the pump
// deletes its context when it completes.
struct IOContext {
  OVERLAPPED overlapped;
  IOHandler* handler;
};

// Handles the completions of the operations started with it as the completion key.
class IOHandler {
 public:
  virtual ~IOHandler() = default;
  virtual void OnIOCompleted(IOContext* context, DWORD bytesTransferred, DWORD error) = 0;
};

class WinIOMessagePump : public WinMessagePump {
 public:
  // Told before and after each completion the pump hands to a handler.
  class IOObserver {
   public:
    virtual ~IOObserver() = default;
    virtual void WillProcessIOEvent() = 0;
    virtual void DidProcessIOEvent() = 0;
  };

  // Creates the completion port (INVALID_HANDLE_VALUE when that fails).
  WinIOMessagePump();
  ~WinIOMessagePump() override;
  WinIOMessagePump(const WinIOMessagePump&) = delete;
  WinIOMessagePump& operator=(const WinIOMessagePump&) = delete;

  // Any thread: posts the wake packet unless one is outstanding.
  void Wake() override;
  void WakeAt(const int64_t& dueTime) override;

  void AddIOObserver(IOObserver* observer);
  void RemoveIOObserver(IOObserver* observer);

  HANDLE port() const { return port_; }

 protected:
  void PumpUntilQuit() override;

 private:
  // Takes one packet, waiting up to `milliseconds`, and handles it; false when none came.
  bool WaitForCompletion(DWORD milliseconds);

  HANDLE port_ = INVALID_HANDLE_VALUE;
  std::vector<IOObserver*> observers_;
};

}  // namespace zbase
