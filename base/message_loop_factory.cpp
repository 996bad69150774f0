/*
 * Turns a loop kind into a new loop owned by the caller, constructed on the calling thread because
 * construction registers it there.
 */
#include "base/message_loop_factory.h"

#include "base/io_message_loop.h"
#include "base/ui_message_loop.h"

namespace zbase {

std::unique_ptr<MessageLoop> CreateMessageLoop(MessageLoop::Kind kind) {
  switch (kind) {
    case MessageLoop::kUI:
      return std::make_unique<UIMessageLoop>();
    case MessageLoop::kIO:
      return std::make_unique<IOMessageLoop>();
    default:
      return std::make_unique<MessageLoop>();
  }
}

}  // namespace zbase
