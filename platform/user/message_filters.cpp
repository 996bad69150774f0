// CallMsgFilterW and the calling thread's message filters.
#include "platform/user/message_filters.h"

#include <algorithm>
#include <vector>

namespace platform::user {
namespace {

thread_local std::vector<const MessageFilterFunction*> t_filters;

}  // namespace

void InstallMessageFilter(const MessageFilterFunction* filter) { t_filters.push_back(filter); }

void RemoveMessageFilter(const MessageFilterFunction* filter) { std::erase(t_filters, filter); }

}  // namespace platform::user

BOOL WINAPI CallMsgFilterW(LPMSG message, int code) {
  if (!message) return FALSE;
  // A copy: a filter may remove itself while it runs.
  std::vector<const platform::user::MessageFilterFunction*> filters(
      platform::user::t_filters.rbegin(), platform::user::t_filters.rend());
  for (const auto* filter : filters) {
    if ((*filter)(*message, code)) return TRUE;
  }
  return FALSE;
}
