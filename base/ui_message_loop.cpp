/*
 * Gives the loop a WinUIMessagePump, the type ui_pump() casts to.
 */
#include "base/ui_message_loop.h"

namespace zbase {

UIMessageLoop::UIMessageLoop() : MessageLoop(kUI, std::make_shared<WinUIMessagePump>()) {}

}  // namespace zbase
