// The desktop's mouse and keyboard as this process sees them: where the cursor is and which
// cursor shows, which keys and buttons are down, the mouse-tracking request, the click that a
// second one may make a double click, the window being moved or sized by its frame, and the
// touch and pen contacts. Guarded by the kernel lock, like everything of the desktop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/user/thread_queue.h"

namespace platform::user {

// What TrackMouseEvent asked for. Hover and leave are one-shot: each ends when its message
// is posted.
struct MouseTracking {
  HWND window = nullptr;
  DWORD flags = 0;       // TME_HOVER, TME_LEAVE, TME_NONCLIENT
  DWORD hoverTime = 0;   // milliseconds
  uint64_t hoverDue = 0;  // platform clock
  POINT anchor = {};     // screen point the hover rectangle is centred on
};

// The last button press, which a second one soon enough and near enough makes a double click.
struct LastClick {
  HWND window = nullptr;
  UINT button = 0;  // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
  bool nonClient = false;
  uint64_t time = 0;  // platform clock
  POINT at = {};      // screen
};

// A window moved by its caption or sized by its border while a button stays down.
struct FrameDrag {
  HWND window = nullptr;
  int hit = HTNOWHERE;  // HTCAPTION moves; a border code sizes that edge
  POINT start = {};     // cursor when it began
  RECT startRect = {};  // the window's rectangle then
};

// A touch or pen contact on the screen.
struct PointerContact {
  HWND target = nullptr;  // the window it went down on, which keeps it until it ends
  bool primary = false;
  bool ended = false;
  PointerFrame frame;  // the latest
};

struct InputState {
  // The thread whose window was activated last: keys go to its focus window.
  std::weak_ptr<ThreadQueue> keyboardQueue;
  HWND capture = nullptr;  // mouse input goes there, whichever thread asks
  POINT cursor = {};
  HCURSOR cursorShape = nullptr;
  KeyStates keys = {};            // now, whatever threads have taken
  HWND mouseWindow = nullptr;     // the window the mouse was last in
  int mouseHit = HTNOWHERE;       // and where in it
  MouseTracking tracking;
  LastClick lastClick;
  bool doubleClickUsed = false;   // the last press was a double click: the next starts anew
  FrameDrag drag;
  std::map<UINT32, PointerContact> pointers;
  uint32_t nextFrameId = 1;
  std::map<HTOUCHINPUT, std::vector<TOUCHINPUT>> touchInputs;  // handles not yet closed
  uintptr_t nextTouchHandle = 0x40000;
};

// Under the kernel lock.
InputState& Input();

// The key flags of mouse messages (MK_) from a key state.
WPARAM MouseKeyFlags(const KeyStates& keys);

// Whether the window is a window of this process that takes input: it and every window
// above it are visible and enabled. Under the kernel lock.
bool TakesInput(HWND window);

// Drops what the input state holds of a window that is going away. Under the kernel lock.
void ForgetWindowInput(HWND window);

}  // namespace platform::user
