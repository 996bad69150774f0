// The default window procedure and calling a procedure: DefWindowProcW, CallWindowProcW.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/user/desktop.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

void SetTitle(HWND window, LPCWSTR title) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return;
  record->title = title && !IS_INTRESOURCE(title) ? title : L"";
  user::ReleaseAndPublish(lock, *record);
}

std::wstring Title(HWND window) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  return record ? record->title : std::wstring();
}

}  // namespace

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      // The title of a new window is set here, as on Windows: a procedure that does not
      // pass WM_NCCREATE on makes a window without one.
      auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (creation) SetTitle(window, creation->lpszName);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETTEXT:
      SetTitle(window, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(Title(window).size());
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      std::wstring title = Title(window);
      size_t copied = std::min(title.size(), static_cast<size_t>(wParam - 1));
      std::wmemcpy(buffer, title.data(), copied);
      buffer[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    default:
      return 0;
  }
}

LRESULT WINAPI CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}
