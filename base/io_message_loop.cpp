/*
 * Gives the kIO loop the WinIOMessagePump that io_pump() casts to.
 */
#include "base/io_message_loop.h"

namespace zbase {

IOMessageLoop::IOMessageLoop() : MessageLoop(kIO, std::make_shared<WinIOMessagePump>()) {}

}  // namespace zbase
