// DefWindowProcW for input: WM_SETCURSOR, WM_MOUSEACTIVATE, WM_SYSCOMMAND, WM_NCLBUTTONDOWN,
// WM_NCLBUTTONDBLCLK, WM_SYSKEYDOWN, WM_ERASEBKGND and what children pass to their parent.
#include <windows.h>

#include "platform/user/default_handling.h"
#include "platform/user/desktop.h"
#include "platform/user/frame_drag.h"
#include "platform/user/window_geometry.h"

using platform::KernelLock;
using platform::LockKernel;

namespace platform::user {
namespace {

// Hit-test codes of the sizing borders are the WMSZ_ edges plus this.
constexpr int kSizingHitOffset = HTLEFT - 1;

// Gives null for a window without WS_CHILD, which is where passing messages upwards ends.
HWND ParentOf(HWND window) {
  KernelLock lock = LockKernel();
  auto record = FindWindowRecord(window);
  return record && (record->style & WS_CHILD) ? record->parent : nullptr;
}

LPCWSTR CursorFor(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
      return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return IDC_SIZENESW;
    default:
      return IDC_ARROW;
  }
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

}  // namespace

LRESULT PassToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // ParentOf has released the kernel lock by the time it returns, so the parent's window procedure
  // is not called under it.
  HWND parent = ParentOf(window);
  return parent ? SendMessageW(parent, message, wParam, lParam) : 0;
}

LRESULT DefaultSetCursor(HWND window, WPARAM cursorWindow, LPARAM hitAndMessage) {
  // When the parent also leaves the message to the default, it asks its own parent in turn, so the
  // outermost ancestor decides first. A nonzero answer ends the handling here.
  if (PassToParent(window, WM_SETCURSOR, cursorWindow, hitAndMessage)) return TRUE;
  // Hit codes can be negative: HTERROR is -2 and arrives as 0xFFFE, so without the cast to short
  // it would read as 65534 and miss the test below.
  int hit = static_cast<short>(LOWORD(hitAndMessage));
  UINT mouseMessage = HIWORD(hitAndMessage);
  if (hit == HTERROR) {
    // A click on a window that a modal pop-up disabled brings the pop-up forward.
    if (IsButtonDown(mouseMessage)) {
      HWND root = GetAncestor(window, GA_ROOT);
      HWND popup = GetLastActivePopup(root);
      // GetLastActivePopup returns the window itself when it has no such pop-up, hence the
      // comparison with root.
      if (popup && popup != root) SetForegroundWindow(popup);
    }
    return FALSE;
  }
  // Over its client area a child sets its own cursor; the parent leaves it that.
  if (reinterpret_cast<HWND>(cursorWindow) != window) return FALSE;
  HCURSOR cursor = LoadCursorW(nullptr, CursorFor(hit));
  if (hit == HTCLIENT) {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    // The class cursor replaces the arrow loaded above. A class without one leaves the current
    // cursor alone and the answer is FALSE, so the program can set its own.
    cursor = record ? record->windowClass->info.hCursor : nullptr;
  }
  if (!cursor) return FALSE;
  SetCursor(cursor);
  return TRUE;
}

LRESULT DefaultMouseActivate(HWND window, WPARAM topLevel, LPARAM hitAndMessage) {
  // A zero from PassToParent means that there is no parent or that it gave no answer. Any other
  // value is the parent's decision and is returned unchanged.
  if (LRESULT answer = PassToParent(window, WM_MOUSEACTIVATE, topLevel, hitAndMessage)) {
    return answer;
  }
  return MA_ACTIVATE;
}

LRESULT DefaultSysCommand(HWND window, WPARAM command, LPARAM screenPoint) {
  // The low four bits carry a detail, not the command: SC_MOVE | HTCAPTION is 0xF012 and masks to
  // SC_MOVE, 0xF010.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      ShowWindow(window, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(window, SW_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(window, SW_RESTORE);
      return 0;
    case SC_CLOSE:
      SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case SC_MOVE:
      StartFrameDrag(window, HTCAPTION, ParamToPoint(screenPoint));
      return 0;
    case SC_SIZE:
      // The low bits name the edge, 1 to 8, which the offset of 9 turns into HTLEFT (10) to
      // HTBOTTOMRIGHT (17). A plain SC_SIZE has 0 there and starts no drag.
      if ((command & 0xF) >= 1 && (command & 0xF) <= 8) {
        StartFrameDrag(window, static_cast<int>(command & 0xF) + kSizingHitOffset, ParamToPoint(screenPoint));
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT DefaultNcButton(HWND window, UINT message, WPARAM hit, LPARAM screenPoint) {
  int code = static_cast<int>(hit);
  if (message == WM_NCLBUTTONDBLCLK) {
    // A double click on the caption of a window that can be maximised toggles it.
    if (code == HTCAPTION && (GetWindowLongPtrW(window, GWL_STYLE) & WS_MAXIMIZEBOX)) {
      SendMessageW(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE,
                   screenPoint);
    }
    // A double click ends here whatever it hit, so it never starts a move or a sizing drag.
    return 0;
  }
  if (code == HTCAPTION) {
    // The action is sent as WM_SYSCOMMAND and not carried out directly, so the window procedure
    // can handle or refuse it before DefaultSysCommand sees it.
    SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, screenPoint);
  } else if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
    // For HTTOPRIGHT, 14, this sends SC_SIZE | 5, and DefaultSysCommand adds the 9 back.
    SendMessageW(window, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(code - kSizingHitOffset),
                 screenPoint);
  }
  return 0;
}

LRESULT DefaultSysKeyDown(HWND window, WPARAM key, LPARAM flags) {
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  // WM_SYSKEYDOWN also arrives without Alt when no window has the focus, so the Alt bit is checked
  // as well as the key.
  if (key == VK_F4 && (flags & kAltDown)) {
    // The key may go to a child control, but the command goes to its root window, where
    // DefaultSysCommand turns it into WM_CLOSE.
    SendMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return 0;
}

LRESULT DefaultEraseBackground(HWND window, HDC) {
  KernelLock lock = LockKernel();
  auto record = FindWindowRecord(window);
  // This only reports whether there is a brush. Nothing is drawn here.
  return record && record->windowClass->info.hbrBackground ? TRUE : FALSE;
}

}  // namespace platform::user
