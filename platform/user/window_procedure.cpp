// The default window procedure and calling a procedure: DefWindowProcW, CallWindowProcW.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/user/default_handling.h"
#include "platform/user/desktop.h"
#include "platform/user/input_state.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"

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

// WM_SETICON: the new icon of that size in, the previous one out.
HICON SwapIcon(HWND window, WPARAM which, HICON icon) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return nullptr;
  HICON& slot = which == ICON_BIG ? record->bigIcon : record->smallIcon;
  HICON previous = slot;
  slot = icon;
  user::ReleaseAndPublish(lock, *record);
  return previous;
}

// WM_GETICON: the icons set with WM_SETICON only (ICON_SMALL2 falls back to the big one), as
// on Windows; the class's icons are not answered here.
HICON OwnIcon(HWND window, WPARAM which) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecord(window);
  if (!record) return nullptr;
  if (which == ICON_BIG) return record->bigIcon;
  if (which == ICON_SMALL2 && !record->smallIcon) return record->bigIcon;
  return record->smallIcon;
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
    case WM_NCCALCSIZE:
      return user::DefaultNcCalcSize(window, wParam, lParam);
    case WM_NCHITTEST:
      return user::DefaultNcHitTest(window, lParam);
    case WM_WINDOWPOSCHANGING:
      if (lParam) user::DefaultWindowPosChanging(window, *reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (lParam) user::DefaultWindowPosChanged(window, *reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_ACTIVATE:
      // The window being activated takes the keyboard focus, unless it is minimised.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
      return 0;
    case WM_MOUSEACTIVATE:
      return user::DefaultMouseActivate(window, wParam, lParam);
    case WM_SETCURSOR:
      return user::DefaultSetCursor(window, wParam, lParam);
    case WM_CANCELMODE:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND:
      return user::DefaultSysCommand(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return user::DefaultNcButton(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
      return user::DefaultSysKeyDown(window, wParam, lParam);
    case WM_RBUTTONUP: {
      // A right click asks for a context menu at the screen point.
      POINT point = user::ParamToPoint(lParam);
      ClientToScreen(window, &point);
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                   user::PointToParam(point));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      return user::PassToParent(window, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return user::DefaultEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      return user::DefaultPointer(window, message, wParam, lParam);
    case WM_TOUCH:
      return user::DefaultTouch(window, wParam, lParam);
    case WM_SETTEXT:
      SetTitle(window, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_SETICON:
      if (wParam != ICON_BIG && wParam != ICON_SMALL) return 0;
      return reinterpret_cast<LRESULT>(SwapIcon(window, wParam, reinterpret_cast<HICON>(lParam)));
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(OwnIcon(window, wParam));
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
