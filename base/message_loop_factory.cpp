#include "base/message_loop_factory.h"

namespace zbase {

std::unique_ptr<MessageLoop> CreateMessageLoop(MessageLoop::Kind) {
  return std::make_unique<MessageLoop>();
}

}  // namespace zbase
