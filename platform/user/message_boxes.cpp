// MessageBoxW on the headless desktop: the box is recorded in the session's shell log, where
// tests read what a person would have seen, and the simulated user presses its default button.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell/shell_log.h"

namespace {

struct ButtonSet {
  std::vector<int> ids;
  const wchar_t* labels;
};

// The buttons of the type's low four bits, in the order a box shows them; none for an unknown set.
ButtonSet Buttons(UINT type) {
  switch (type & 0xFu) {
    case MB_OK: return {{IDOK}, L"OK"};
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, L"OK Cancel"};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, L"Abort Retry Ignore"};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, L"Yes No Cancel"};
    case MB_YESNO: return {{IDYES, IDNO}, L"Yes No"};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, L"Retry Cancel"};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, L"Cancel Try Continue"};
    default: return {{}, L""};
  }
}

const wchar_t* IconName(UINT type) {
  switch (type & 0xF0u) {
    case MB_ICONERROR: return L"error";
    case MB_ICONQUESTION: return L"question";
    case MB_ICONWARNING: return L"warning";
    case MB_ICONINFORMATION: return L"information";
    default: return L"";
  }
}

}  // namespace

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const ButtonSet buttons = Buttons(type);
  if (buttons.ids.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The default button: MB_DEFBUTTONn names the n-th; beyond the last, the first.
  const size_t defaultIndex = (type & 0xF00u) >> 8;
  const int answer = buttons.ids[defaultIndex < buttons.ids.size() ? defaultIndex : 0];
  platform::AppendShellLog({platform::kMessageBoxKind,
                            {std::to_wstring(reinterpret_cast<uintptr_t>(owner)),
                             caption ? caption : L"Error", text ? text : L"", buttons.labels, IconName(type),
                             std::to_wstring(answer)}});
  return answer;
}
