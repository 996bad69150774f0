// What the headless desktop keeps per window class and per window. Records live in the
// desktop (desktop.h) and are read and changed under the kernel lock only; window procedures
// are always called without it.
//
// A window's shown, enabled, minimised and maximised states are the WS_VISIBLE, WS_DISABLED,
// WS_MINIMIZE and WS_MAXIMIZE bits of its style, as on Windows, so GWL_STYLE and the state
// functions never disagree. Focus, activation and capture are kept by the thread's queue
// (thread_queue.h), the mouse and keyboard by the desktop's input state (input_state.h).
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
  // As registered; the names are not kept here (`name` is the class's, there is no menu).
  WNDCLASSEXW info = {};
  int liveWindows = 0;  // UnregisterClassW waits until it is 0
};

// The part of a client area that needs painting: a union of rectangles in client
// coordinates. Kept small: past a few rectangles they merge into their bounding rectangle,
// which only ever paints more, never less.
struct UpdateRegion {
  std::vector<RECT> rects;  // not empty, may overlap
  bool erase = false;       // WM_ERASEBKGND is due at the next BeginPaint

  bool empty() const { return rects.empty(); }
  RECT Bounds() const;
  void Add(const RECT& rect);
  void Subtract(const RECT& rect);
  void Clear() { rects.clear(); }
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
  RECT client = {};            // the client area, in the same coordinates as `rect`
  RECT restored = {};          // `rect` to go back to while minimised or maximised
  bool restoreToMaximized = false;  // minimised from the maximised state
  bool sizeMovePending = true;  // the first WM_SIZE and WM_MOVE are still to come
  std::vector<HWND> children;  // topmost first
  UpdateRegion update;
  HRGN region = nullptr;       // SetWindowRgn's, owned; window coordinates
  bool touchRegistered = false;
  HICON bigIcon = nullptr;    // WM_SETICON's; the window does not own them
  HICON smallIcon = nullptr;
  std::map<std::wstring, HANDLE> properties;  // by case-folded name
  HWND lastActivePopup = nullptr;
  bool destroying = false;  // DestroyWindow has begun; the handle is still valid
  uint64_t revision = 0;    // grows with every change other processes can see

  bool IsTopLevel() const { return !parent && !messageOnly; }
};

// Names of classes and properties compare without regard to case, as Windows atoms do.
std::wstring FoldCase(std::wstring_view text);

}  // namespace platform::user
