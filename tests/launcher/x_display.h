// A private X display for tests of the display presenter: an Xvfb server on a display number
// it picks itself (so runs never collide), optionally a window manager on it, and what a test
// reads of it: the X window of a launcher window, its place, the pixels of the screen, and
// xdotool playing the user.
#pragma once

#include <windows.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace launchertest {

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Starts Xvfb (a screen of the size, "WIDTHxHEIGHT", 24 bits) and connects to it; false
  // with `error` saying why.
  bool Start(std::string& error, const std::string& size = "1920x1080");
  // Starts openbox on the display and waits (bounded) until it manages windows; false when
  // there is none.
  bool StartWindowManager();
  // ":N".
  const std::string& name() const { return name_; }

  // The X window that shows the launcher window; 0 when there is none.
  xcb_window_t WindowOf(HWND window);
  // Where the X window lies on the root window; whether it is mapped.
  RECT PlaceOf(xcb_window_t window);
  bool Mapped(xcb_window_t window);
  // The window's property of 32-bit CARDINALs; empty when it has none.
  std::vector<uint32_t> Cardinals(xcb_window_t window, const char* property);
  // The root window's pixels in the rectangle (0x00RRGGBB, top row first).
  std::vector<uint32_t> Screen(const RECT& rect);
  // The root window's children (and their frames' clients) from the bottom up.
  std::vector<xcb_window_t> Stacking();
  // Runs xdotool with the arguments on this display; true when it succeeded.
  bool Xdotool(const std::string& arguments) const;

 private:
  xcb_window_t FindIn(xcb_window_t parent, uint64_t handle);
  bool HandleOf(xcb_window_t window, uint64_t& handle);

  int serverPid_ = -1;
  int managerPid_ = -1;
  std::string name_;
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_atom_t handleAtom_ = 0;
};

}  // namespace launchertest
