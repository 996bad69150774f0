// The calling thread's message filters, which CallMsgFilterW offers messages to. The
// headless desktop has no hooks of its own; tests install filters through
// platform/testing/message_filter.h.
#pragma once

#include <windows.h>

#include <functional>

namespace platform::user {

// True when the filter handled the message (it is then not dispatched).
using MessageFilterFunction = std::function<bool(MSG& message, int code)>;

// The newest filter is asked first. The function must outlive its installation.
void InstallMessageFilter(const MessageFilterFunction* filter);
void RemoveMessageFilter(const MessageFilterFunction* filter);

}  // namespace platform::user
