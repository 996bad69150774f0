// The presenter of a real display. The headless desktop is all tests need; when the
// environment names an X display (DISPLAY) and CORVANTH_HEADLESS is not set, every visible
// top-level window of this process also gets an X11 window of its own that shows its
// presented surface, follows its place, size, visibility and stacking, and feeds X input into
// the road the simulated user's input takes (platform/user/input_delivery.h).
//
// The desktop tells the presenter what changed; the presenter reads the desktop itself on its
// own thread, so no window thread ever waits on the display. Every call here is cheap and
// callable from any thread, with or without the kernel lock; without a display they do nothing.
#pragma once

#include <windows.h>

#include <string>

namespace platform::display {

// The environment variable that keeps the desktop headless even where there is a display.
// The test executables set it; a test that wants a display unsets it for the process it starts.
constexpr const char* kHeadlessVariable = "CORVANTH_HEADLESS";

// The property of each X window that holds the handle of its window (two CARDINALs: the
// handle's low and high 32 bits).
constexpr const char* kWindowHandleProperty = "_CORVANTH_WINDOW";

// Whether this process shows its windows on a display (there is one, and the desktop was not
// told to stay headless).
bool Presenting();

// Something a person sees of a top-level window changed: its pixels, place, size, visibility,
// stacking, title, or it went away.
void NoteWindowsChanged();
// SetCursor set another cursor.
void NoteCursorChanged();
// DefWindowProcW is to move (HTCAPTION) or size (a border's hit code) the window by its frame
// while the left button is down. True when the display's window manager takes the drag (the
// presenter asks it to, and lets the desktop's button go up): the desktop then runs none of its
// own, and follows where the window manager puts the window.
bool NoteFrameDrag(HWND window, int hit);

// The program put text on its clipboard: the display's CLIPBOARD selection offers it to other
// applications (as UTF8_STRING, TEXT and the TARGETS list) until one of them takes it over.
void NoteClipboardText(const std::wstring& text);
// The text another application of the display offers on CLIPBOARD, with Windows line ends.
// False at once when there is no display or no other application owns CLIPBOARD; false too
// when its answer (or the next piece of a big text that comes in pieces) does not come within a
// bound.
bool ForeignClipboardText(std::wstring& text);

// The display's screen, for the desktop's one monitor: its area and its work area (what the
// window manager leaves free, _NET_WORKAREA, else the whole screen). Read from the display the
// first time it is asked for and followed afterwards (a screen resized by RandR, a window
// manager that reserves a panel). False when the desktop is headless or the display cannot be
// reached: the desktop then keeps its own monitor.
bool ScreenLayout(RECT& area, RECT& work);

}  // namespace platform::display
