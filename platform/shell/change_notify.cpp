// SHChangeNotify: the notification is recorded in the session's shell log.
#include <shlobj.h>

#include <string>

#include "platform/shell/shell_log.h"

namespace {

// Only an SHCNF_PATHW item is read as text. With other flags the pointer may be an item list, so
// it is not read and an empty text is logged.
std::wstring ItemText(UINT flags, LPCVOID item) {
  if (flags != SHCNF_PATHW || !item) return L"";
  return static_cast<LPCWSTR>(item);
}

}  // namespace

void WINAPI SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) {
  platform::AppendShellLog({platform::kChangeNotifyKind,
                            {std::to_wstring(eventId), std::to_wstring(flags), ItemText(flags, item1),
                             ItemText(flags, item2)}});
}
