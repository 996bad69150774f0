#include "base/message_loop_factory.h"

#include "base/ui_message_loop.h"

namespace zbase {

std::unique_ptr<MessageLoop> CreateMessageLoop(MessageLoop::Kind kind) {
  switch (kind) {
    case MessageLoop::kUI:
      return std::make_unique<UIMessageLoop>();
    default:
      return std::make_unique<MessageLoop>();
  }
}

}  // namespace zbase
