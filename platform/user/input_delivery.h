// The road that the user's input takes to windows, for the simulated user of
// platform/testing and for anything that feeds real input in. Each call is one event of the
// hardware; it updates the desktop's input state, asks the windows what Windows asks them
// (WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, sent to their threads) and queues the input
// message for the thread of the window it goes to. Callable from any thread, without the
// kernel lock; a window of the calling thread is asked directly.
#pragma once

#include <windows.h>

#include "platform/user/thread_queue.h"

namespace platform::user {

// The mouse moved to the screen point.
void DeliverMouseMove(POINT screen);
// VK_LBUTTON, VK_RBUTTON or VK_MBUTTON went down or up where the mouse is.
void DeliverMouseButton(UINT button, bool down);
// The wheel turned by `delta` (WHEEL_DELTA a notch; positive away from the user). It goes to
// the focus window.
void DeliverWheel(int delta);
// A key went down or up. VK_PACKET carries `character`, which TranslateMessage makes WM_CHAR;
// any other key may carry the character a real keyboard's layout made of it, else
// TranslateMessage makes the US layout's.
void DeliverKey(UINT virtualKey, bool down, WCHAR character = 0);

enum class ContactPhase { kDown, kMove, kUp };

// A touch contact (PT_TOUCH) or the pen (PT_PEN) went down on, moved on or left the screen
// at the point, with a pressure from 0 to 1024. The contact's window (the one under it when
// it went down) gets pointer messages while the machine has them, else what Windows 7 makes
// of it: WM_TOUCH for a window registered for touch, mouse input for the primary contact.
void DeliverContact(UINT32 id, POINTER_INPUT_TYPE type, ContactPhase phase, POINT screen,
                    UINT32 pressure);
// What Windows makes of a contact a window does not take as pointer messages: WM_TOUCH
// when the window is registered for touch, else mouse input for the primary contact.
void PromoteContact(HWND window, const PointerFrame& frame, ContactPhase phase, bool primary);

// The window the mouse would go to at the screen point (without asking it): the deepest
// visible window of this process there, skipping disabled children. Under the kernel lock.
HWND WindowUnder(POINT screen);

}  // namespace platform::user
