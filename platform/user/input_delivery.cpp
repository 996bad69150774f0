#include "platform/user/input_delivery.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/display/presenter.h"
#include "platform/kernel/clock.h"
#include "platform/user/activation.h"
#include "platform/user/desktop.h"
#include "platform/user/frame_drag.h"
#include "platform/user/input_state.h"
#include "platform/user/keyboard_layout.h"
#include "platform/user/rects.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"

namespace platform::user {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

DWORD MessageTime() { return static_cast<DWORD>(ClockNanos() / kNanosPerMilli); }

bool IsDown(const KeyStates& keys, int key) { return (keys[key] & 0x80) != 0; }

// Presses or releases a key in the desktop's state; a press toggles it. The left and right
// keys of Shift, Ctrl and Alt move their shared key too.
void SetKey(KeyStates& keys, UINT key, bool down) {
  auto set = [&](UINT k) {
    if (down && !IsDown(keys, static_cast<int>(k))) keys[k] ^= 0x01;
    keys[k] = static_cast<BYTE>(down ? (keys[k] | 0x80) : (keys[k] & ~0x80));
  };
  set(key);
  struct Pair {
    UINT shared, left, right;
  };
  for (Pair pair : {Pair{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, Pair{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                    Pair{VK_MENU, VK_LMENU, VK_RMENU}}) {
    if (key == pair.shared) set(pair.left);
    if (key == pair.left || key == pair.right) {
      bool either = IsDown(keys, static_cast<int>(pair.left)) ||
                    IsDown(keys, static_cast<int>(pair.right));
      if (either != IsDown(keys, static_cast<int>(pair.shared))) {
        keys[pair.shared] = static_cast<BYTE>(either ? (keys[pair.shared] | 0x80)
                                                     : (keys[pair.shared] & ~0x80));
      }
    }
  }
}

HWND DeepestChild(const WindowRecord& record, POINT screen) {
  for (HWND child : record.children) {
    auto found = FindWindowRecord(child);
    if (!found || !(found->style & WS_VISIBLE) || (found->style & WS_DISABLED)) continue;
    if (Contains(ScreenRectOf(*found), screen)) return DeepestChild(*found, screen);
  }
  return record.handle;
}

HWND WindowUnderExcept(POINT screen, const std::vector<HWND>& skipped) {
  for (HWND top : TopLevelOrder()) {
    auto record = FindWindowRecord(top);
    if (!record || record->destroying || !(record->style & WS_VISIBLE)) continue;
    if (std::find(skipped.begin(), skipped.end(), top) != skipped.end()) continue;
    RECT rect = ScreenRectOf(*record);
    if (!Contains(rect, screen)) continue;
    if (!WindowRegionHolds(*record, POINT{screen.x - rect.left, screen.y - rect.top})) continue;
    // A disabled window takes the mouse itself, to refuse it; its children are disabled too.
    return (record->style & WS_DISABLED) ? top : DeepestChild(*record, screen);
  }
  return nullptr;
}

// Where mouse input at the screen point goes and what part of the window it is in: the
// capture window's client area whatever the point, else the window under it as it answers
// WM_NCHITTEST (HTERROR for a disabled one, which is not asked). A window that answers
// HTTRANSPARENT lets the ones below have it.
struct MouseTarget {
  HWND window = nullptr;
  int hit = HTNOWHERE;
  bool captured = false;
};

MouseTarget FindMouseTarget(POINT screen, bool captured = true) {
  std::vector<HWND> skipped;
  for (;;) {
    HWND window;
    {
      KernelLock lock = LockKernel();
      HWND capture = Input().capture;
      if (captured && FindWindowRecord(capture)) return {capture, HTCLIENT, true};
      window = WindowUnderExcept(screen, skipped);
      if (!window) return {};
      auto record = FindWindowRecord(window);
      if (record->style & WS_DISABLED) return {window, HTERROR, false};
    }
    int hit = static_cast<int>(SendMessageW(window, WM_NCHITTEST, 0, PointToParam(screen)));
    if (hit != HTTRANSPARENT) return {window, hit, false};
    KernelLock lock = LockKernel();
    skipped.push_back(TopLevelAncestor(window));
  }
}

bool InClientArea(HWND window, POINT screen) {
  auto record = FindWindowRecord(window);
  if (!record) return false;
  POINT origin = ClientOrigin(*record);
  return Contains(Offset(ClientRectOf(*record), origin.x, origin.y), screen);
}

// Ends the mouse-tracking requests the move has answered: leave when the mouse is no longer
// in the tracked part of the tracked window, and a restarted hover when it left the hover
// rectangle. Under the kernel lock.
void FollowTracking(const MouseTarget& target, POINT screen) {
  MouseTracking& tracking = Input().tracking;
  if (!tracking.window || !(tracking.flags & (TME_HOVER | TME_LEAVE))) return;
  bool nonClientTracking = tracking.flags & TME_NONCLIENT;
  bool inClient = target.captured ? InClientArea(tracking.window, screen) : target.hit == HTCLIENT;
  bool inside = (target.window == tracking.window || target.captured) && inClient != nonClientTracking;
  if (!inside) {
    if (tracking.flags & TME_LEAVE) {
      auto record = FindWindowRecord(tracking.window);
      if (record) {
        record->queue->Post(MSG{tracking.window, nonClientTracking ? 0x02A2u : WM_MOUSELEAVE, 0,
                                0, MessageTime(), screen});
      }
    }
    tracking = MouseTracking{};
    return;
  }
  UINT width = 0;
  UINT height = 0;
  SystemParametersInfoW(SPI_GETMOUSEHOVERWIDTH, 0, &width, 0);
  SystemParametersInfoW(SPI_GETMOUSEHOVERHEIGHT, 0, &height, 0);
  if (static_cast<UINT>(std::abs(screen.x - tracking.anchor.x)) * 2 > width ||
      static_cast<UINT>(std::abs(screen.y - tracking.anchor.y)) * 2 > height) {
    tracking.anchor = screen;
    tracking.hoverDue = ClockNanos() + uint64_t{tracking.hoverTime} * kNanosPerMilli;
  }
}

// Queues the mouse message for the target: a client message with key flags and the client
// point, or the non-client one with the hit code and the screen point. Under the kernel lock.
void QueueMouseMessage(const MouseTarget& target, UINT clientMessage, POINT screen) {
  auto record = FindWindowRecord(target.window);
  if (!record) return;
  const KeyStates& keys = Input().keys;
  QueuedInput queued;
  queued.keys = keys;
  if (target.hit == HTCLIENT) {
    queued.message = MSG{target.window, clientMessage, MouseKeyFlags(keys),
                         PointToParam(ScreenToClientPoint(target.window, screen)), MessageTime(),
                         screen};
  } else {
    UINT nonClient = clientMessage - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    queued.message = MSG{target.window, nonClient, static_cast<WPARAM>(target.hit),
                         PointToParam(screen), MessageTime(), screen};
  }
  record->queue->PostInput(queued);
}

void SetCursorFor(const MouseTarget& target, UINT mouseMessage) {
  if (target.captured || !target.window) return;
  SendMessageW(target.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(target.window),
               MAKELONG(static_cast<WORD>(target.hit), mouseMessage));
}

// The messages of a button: down, up and double click of the client area.
struct ButtonMessages {
  UINT down, up, doubleClick;
};

ButtonMessages MessagesOf(UINT button) {
  switch (button) {
    case VK_RBUTTON:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case VK_MBUTTON:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  }
}

// Whether this press and the last one make a double click: the same button on the same
// window and part of it, within the double-click time and rectangle. Under the kernel lock.
bool IsDoubleClick(const MouseTarget& target, UINT button, POINT screen) {
  const LastClick& last = Input().lastClick;
  bool nonClient = target.hit != HTCLIENT;
  return last.window == target.window && last.button == button && last.nonClient == nonClient &&
         ClockNanos() - last.time <= uint64_t{GetDoubleClickTime()} * kNanosPerMilli &&
         std::abs(screen.x - last.at.x) * 2 <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(screen.y - last.at.y) * 2 <= GetSystemMetrics(SM_CYDOUBLECLK);
}

// Activates the clicked window's top-level window when it is not the active one, as its
// answer to WM_MOUSEACTIVATE allows; true when the click is to be dropped.
bool ActivateByClick(const MouseTarget& target, UINT mouseMessage) {
  HWND topLevel;
  {
    KernelLock lock = LockKernel();
    topLevel = TopLevelAncestor(target.window);
    auto record = FindWindowRecord(topLevel);
    if (!record || record->queue->active == topLevel || (record->exStyle & WS_EX_NOACTIVATE)) {
      return false;
    }
  }
  LRESULT answer =
      SendMessageW(target.window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(topLevel),
                   MAKELONG(static_cast<WORD>(target.hit), mouseMessage));
  if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) {
    RunOnWindowThread(topLevel, [topLevel] {
      ActivateWindow(topLevel, WA_CLICKACTIVE);
      return 0;
    });
  }
  return answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
}

// While a frame drag runs the mouse moves or sizes that window. True when one runs.
bool FollowFrameDrag(POINT screen) {
  FrameDrag drag;
  {
    KernelLock lock = LockKernel();
    drag = Input().drag;
  }
  if (!drag.window) return false;
  LONG dx = screen.x - drag.start.x;
  LONG dy = screen.y - drag.start.y;
  RECT rect = drag.startRect;
  if (drag.hit == HTCAPTION) {
    rect = Offset(rect, dx, dy);
  } else {
    if (drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT) rect.left += dx;
    if (drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT) rect.right += dx;
    if (drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT) rect.top += dy;
    if (drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT) {
      rect.bottom += dy;
    }
  }
  SetWindowPos(drag.window, nullptr, rect.left, rect.top, Width(rect), Height(rect),
               SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool EndFrameDrag() {
  HWND window;
  {
    KernelLock lock = LockKernel();
    window = Input().drag.window;
    Input().drag = FrameDrag{};
  }
  if (!window) return false;
  SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
  return true;
}

}  // namespace

HWND WindowUnder(POINT screen) { return WindowUnderExcept(screen, {}); }

}  // namespace platform::user

HWND WINAPI WindowFromPoint(POINT point) {
  platform::user::MouseTarget target = platform::user::FindMouseTarget(point, false);
  return target.hit == HTERROR ? nullptr : target.window;
}

namespace platform::user {

void StartFrameDrag(HWND window, int hit, POINT start) {
  {
    KernelLock lock = LockKernel();
    if (!FindWindowRecord(window) || !IsDown(Input().keys, VK_LBUTTON)) return;
  }
  // A real display's window manager may run the drag itself.
  if (display::NoteFrameDrag(window, hit)) return;
  POINT cursor;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return;
    Input().drag = FrameDrag{window, hit, start, ScreenRectOf(*record)};
    cursor = Input().cursor;
  }
  CallLocalProcedure(window, WM_ENTERSIZEMOVE, 0, 0);
  // Catches up with the mouse moves made before the drag began.
  if (cursor.x != start.x || cursor.y != start.y) FollowFrameDrag(cursor);
}

void DeliverMouseMove(POINT screen) {
  {
    KernelLock lock = LockKernel();
    Input().cursor = screen;
  }
  if (FollowFrameDrag(screen)) return;
  MouseTarget target = FindMouseTarget(screen);
  {
    KernelLock lock = LockKernel();
    FollowTracking(target, screen);
    Input().mouseWindow = target.window;
    Input().mouseHit = target.hit;
  }
  if (!target.window) return;
  SetCursorFor(target, WM_MOUSEMOVE);
  if (target.hit == HTERROR) return;
  KernelLock lock = LockKernel();
  QueueMouseMessage(target, WM_MOUSEMOVE, screen);
}

void DeliverMouseButton(UINT button, bool down) {
  POINT screen;
  {
    KernelLock lock = LockKernel();
    SetKey(Input().keys, button, down);
    screen = Input().cursor;
  }
  if (!down && button == VK_LBUTTON && EndFrameDrag()) return;
  MouseTarget target = FindMouseTarget(screen);
  if (!target.window) return;
  ButtonMessages messages = MessagesOf(button);
  UINT message = down ? messages.down : messages.up;
  SetCursorFor(target, message);
  if (target.hit == HTERROR) return;
  if (down && ActivateByClick(target, message)) return;
  KernelLock lock = LockKernel();
  if (down) {
    bool doubleClick = IsDoubleClick(target, button, screen);
    auto record = FindWindowRecord(target.window);
    bool wantsDoubleClicks = record && (record->windowClass->info.style & CS_DBLCLKS);
    if (doubleClick && (target.hit != HTCLIENT || wantsDoubleClicks)) {
      message = messages.doubleClick;
      Input().lastClick = LastClick{};
    } else {
      Input().lastClick = LastClick{target.window, button, target.hit != HTCLIENT, ClockNanos(),
                                    screen};
    }
  }
  QueueMouseMessage(target, message, screen);
}

void DeliverWheel(int delta) {
  KernelLock lock = LockKernel();
  auto queue = Input().keyboardQueue.lock();
  if (!queue) return;
  HWND target = queue->focus ? queue->focus : queue->active;
  auto record = FindWindowRecord(target);
  if (!record || !TakesInput(target)) return;
  const KeyStates& keys = Input().keys;
  WPARAM wParam = MAKELONG(static_cast<WORD>(MouseKeyFlags(keys)), static_cast<WORD>(delta));
  QueuedInput queued;
  queued.keys = keys;
  queued.message = MSG{target, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(wParam)),
                       PointToParam(Input().cursor), MessageTime(), Input().cursor};
  record->queue->PostInput(queued);
}

void DeliverKey(UINT virtualKey, bool down, WCHAR character) {
  KernelLock lock = LockKernel();
  KeyStates& keys = Input().keys;
  bool wasDown = IsDown(keys, static_cast<int>(virtualKey));
  if (virtualKey != VK_PACKET) SetKey(keys, virtualKey, down);
  auto queue = Input().keyboardQueue.lock();
  if (!queue) return;
  bool alt = IsDown(keys, VK_MENU) || (virtualKey == VK_MENU && !down);
  bool system = (alt && !IsDown(keys, VK_CONTROL)) || virtualKey == VK_F10;
  HWND target = queue->focus;
  if (!target) {
    // Without a focus window keys go to the active window, as system keys.
    target = queue->active;
    system = true;
  }
  auto record = FindWindowRecord(target);
  if (!record || !TakesInput(target)) return;
  UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  QueuedInput queued;
  queued.keys = keys;
  queued.character = character;
  queued.message = MSG{target, message, virtualKey,
                       KeyMessageFlags(virtualKey, down, wasDown, IsDown(keys, VK_MENU)),
                       MessageTime(), Input().cursor};
  record->queue->PostInput(queued);
}

}  // namespace platform::user
