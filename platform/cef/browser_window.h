// The child window of a windowed browser: the library makes it in the parent the window
// information names, paints each of the engine's frames into it through its DC, follows its
// size with the page, passes the mouse, wheel, keyboard and focus it gets to the page and
// destroys it when the browser has closed.
#pragma once

#include <windows.h>

#include "include/cef_types.h"
#include "platform/cef/engine.h"

namespace cefstub {

// The browser's window class.
inline constexpr const wchar_t* kBrowserWindowClass = L"CefBrowserWindow";

// Whether the library draws into a window of its own: windowless rendering is off and a
// parent is named.
bool IsWindowed(const CefWindowInfo& info);

// Makes the browser's child window on the calling thread, which then handles its messages;
// null when the parent is no window.
HWND CreateBrowserWindow(const CefWindowInfo& info, ViewId view);

// The window's client size; false when it is gone.
bool BrowserWindowSize(HWND window, int& width, int& height);

// Draws a frame into the window's top-left corner through its DC; any thread.
void PaintBrowserWindow(HWND window, const Pixels& frame);

// Asks the window's own thread to give it the keyboard focus, which the page then gets; any
// thread.
void FocusBrowserWindow(HWND window);

// Asks the window's own thread to destroy it; any thread.
void DestroyBrowserWindow(HWND window);

}  // namespace cefstub
