// Stands in for a message hook: while a ScopedMessageFilter lives, CallMsgFilterW on the
// thread that made it offers every message to its function first.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/user/message_filters.h"

namespace platform::testing {

class ScopedMessageFilter {
 public:
  // `filter` returns true to swallow the message.
  explicit ScopedMessageFilter(std::function<bool(MSG& message, int code)> filter)
      : filter_(std::move(filter)) {
    user::InstallMessageFilter(&filter_);
  }
  ~ScopedMessageFilter() { user::RemoveMessageFilter(&filter_); }
  ScopedMessageFilter(const ScopedMessageFilter&) = delete;
  ScopedMessageFilter& operator=(const ScopedMessageFilter&) = delete;

 private:
  const user::MessageFilterFunction filter_;
};

}  // namespace platform::testing
