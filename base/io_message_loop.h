// A task loop interleaved with the completions of a completion port (WinIOMessagePump).
#pragma once

#include "base/message_loop.h"
#include "base/win_io_message_pump.h"

namespace zbase {

class IOMessageLoop : public MessageLoop {
 public:
  IOMessageLoop();

  WinIOMessagePump& io_pump() { return static_cast<WinIOMessagePump&>(pump()); }
};

}  // namespace zbase
