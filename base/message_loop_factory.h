// Making a thread's loop by kind. A thread of kind kCustom brings its own factory.
#pragma once

#include <memory>

#include "base/message_loop.h"

namespace zbase {

class MessageLoopFactory {
 public:
  virtual ~MessageLoopFactory() = default;
  // Makes the loop on the calling thread (a loop is the current loop of the thread that makes it).
  virtual std::unique_ptr<MessageLoop> CreateLoop() = 0;
};

// The loop a framework thread of `kind` runs, made on the calling thread. Every kind with a
// pump of its own (window messages, completion ports) is made here; other kinds, kCustom
// without a factory's loop among them, run the plain task loop.
std::unique_ptr<MessageLoop> CreateMessageLoop(MessageLoop::Kind kind);

}  // namespace zbase
