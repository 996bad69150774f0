// A dispatcher takes over the window messages of one run of a window-message loop: every
// message taken goes to it instead of being translated and dispatched, and a false answer ends
// that run. Loops without window messages ignore it.
#pragma once

struct tagMSG;

namespace zbase {

class MessageDispatcher {
 public:
  virtual ~MessageDispatcher() = default;
  virtual bool ProcessMessage(const tagMSG& message) = 0;
};

}  // namespace zbase
