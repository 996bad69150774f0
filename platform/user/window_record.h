// What the headless desktop keeps per window class and per window. Records live in the
// desktop (desktop.h) and are read and changed under the kernel lock only; window procedures
// are always called without it.
//
// A window's shown, enabled, minimised and maximised states are the WS_VISIBLE, WS_DISABLED,
// WS_MINIMIZE and WS_MAXIMIZE bits of its style, as on Windows, so GWL_STYLE and the state
// functions never disagree. Input, focus, painting and surfaces extend this record when the
// UI framework needs them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::user {

class ThreadQueue;

struct WindowClass {
  ATOM atom = 0;
  std::wstring name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;  // the class cursor (GCLP_HCURSOR)
  int liveWindows = 0;  // UnregisterClassW waits until it is 0
};

struct WindowRecord {
  HWND handle = nullptr;
  std::shared_ptr<ThreadQueue> queue;  // of the thread that created the window
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  std::wstring title;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;  // GWLP_ID: the control id of a child window
  LONG_PTR userData = 0;
  HWND parent = nullptr;  // child windows only
  HWND owner = nullptr;   // owned top-level windows only
  bool messageOnly = false;
  RECT rect = {};              // in the parent's client coordinates (screen for top-level)
  std::vector<HWND> children;  // topmost first
  std::map<std::wstring, HANDLE> properties;  // by case-folded name
  HWND lastActivePopup = nullptr;
  RECT updateRect = {};     // client coordinates; empty when nothing needs painting
  bool destroying = false;  // DestroyWindow has begun; the handle is still valid
  uint64_t revision = 0;    // grows with every change other processes can see

  bool IsTopLevel() const { return !parent && !messageOnly; }
};

// Names of classes and properties compare without regard to case, as Windows atoms do.
std::wstring FoldCase(std::wstring_view text);

}  // namespace platform::user
