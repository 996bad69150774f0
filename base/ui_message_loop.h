// The task loop of the UI thread: tasks interleaved with the thread's window messages
// (WinUIMessagePump). It ends on the loop's own quit, or at once on WM_QUIT.
#pragma once

#include "base/message_loop.h"
#include "base/win_ui_message_pump.h"

namespace zbase {

class UIMessageLoop : public MessageLoop {
 public:
  UIMessageLoop();

  WinUIMessagePump& ui_pump() { return static_cast<WinUIMessagePump&>(pump()); }
};

}  // namespace zbase
