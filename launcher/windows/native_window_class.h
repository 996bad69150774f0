// The window classes of the launcher's plain native windows: each is registered once per
// process with the procedure that routes its messages to the window's object.
#pragma once

#include <windows.h>

// Registers the class on first use; true when it is registered afterwards.
bool EnsureWindowClass(const wchar_t* className, WNDPROC procedure);

// The object a window was created for (its lpCreateParams), kept in GWLP_USERDATA from
// WM_NCCREATE on; null before.
template <class Owner>
Owner* WindowOwner(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}
