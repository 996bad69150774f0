// Plays the user of the headless desktop: the mouse, the wheel, the keyboard, touch and the
// pen. Each call is one thing the user does; it reaches windows of this process the way
// Windows' input does (win/input.h, win/touch.h): the windows are asked (WM_NCHITTEST,
// WM_SETCURSOR, WM_MOUSEACTIVATE) at once, and the input messages wait in the queue of the
// window's thread until it takes them, as a GetMessageW loop or PumpMessages() does. Double
// clicks and hovering go by the platform clock: with a ManualClock the test decides how much
// time passes between two calls. Callable from any thread.
#pragma once

#include <windows.h>

#include <string_view>

namespace platform::testing {

// The mouse moves to the screen point (one move, however far).
void MoveMouse(POINT screen);
// The screen point of a point in the window's client area.
POINT ScreenPoint(HWND window, POINT client);
// A button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) goes down or up where the mouse is.
void PressButton(UINT button = VK_LBUTTON);
void ReleaseButton(UINT button = VK_LBUTTON);
// Moves there, presses and releases.
void Click(POINT screen, UINT button = VK_LBUTTON);
// Turns the wheel by `delta` (WHEEL_DELTA per notch; positive: away from the user).
void TurnWheel(int delta);

// A key goes down or up; a key that is down and goes down again repeats.
void PressKey(UINT virtualKey);
void ReleaseKey(UINT virtualKey);
// Presses and releases.
void TypeKey(UINT virtualKey);
// Types the text: characters of the US layout as their keys (with Shift when they need it),
// any other as a VK_PACKET key, which TranslateMessage makes WM_CHAR (characters beyond
// U+FFFF as their two UTF-16 halves, as Windows sends them).
void TypeText(std::wstring_view text);

// A touch contact (`id` names it while it lasts) goes down, moves and goes up. The first
// contact while no other is down is the primary one.
void TouchDown(UINT32 id, POINT screen, UINT32 pressure = 512);
void TouchMove(UINT32 id, POINT screen, UINT32 pressure = 512);
void TouchUp(UINT32 id, POINT screen);
// The pen touches, moves on and leaves the screen, with a pressure from 0 to 1024.
void PenDown(POINT screen, UINT32 pressure = 512);
void PenMove(POINT screen, UINT32 pressure = 512);
void PenUp(POINT screen);

// Takes and dispatches (with TranslateMessage) every message that is there for the calling
// thread now or that handling them brings (sent, posted, input, WM_PAINT, due timers); the
// number dispatched. Stops after `limit` messages, against a window that never validates.
int PumpMessages(int limit = 10000);

// Lets go of every key, button and contact and ends captures, tracking and drags without a
// message, and puts the mouse at (0, 0): the user of a new test starts with clean hands.
void ResetUserInput();

// The keyboard focus, the active window and the mouse capture of a thread of this process.
HWND FocusWindowOf(DWORD threadId);
HWND ActiveWindowOf(DWORD threadId);
HWND CaptureWindow();

}  // namespace platform::testing
