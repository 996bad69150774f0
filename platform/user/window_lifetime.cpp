// Creating and destroying windows: CreateWindowExW, DestroyWindow.
#include "platform/user/window_lifetime.h"

#include <algorithm>

#include "platform/user/activation.h"
#include "platform/user/desktop.h"
#include "platform/user/drawn_texts.h"
#include "platform/user/rects.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_painting.h"
#include "platform/user/window_position.h"

namespace platform::user {
namespace {

// An overlapped window asking for the default size gets this one.
constexpr SIZE kDefaultSize = {800, 600};

// Windows gives every overlapped window a caption and makes it clip its siblings.
DWORD ImpliedStyle(DWORD style) {
  // Popup and child windows keep the style they asked for; a style with neither bit is an
  // overlapped window.
  if (style & (WS_POPUP | WS_CHILD)) return style;
  return style | WS_CAPTION | WS_CLIPSIBLINGS;
}

// A default x makes y irrelevant, and a default width makes the height irrelevant: (CW_USEDEFAULT,
// 50, CW_USEDEFAULT, 300) gives an overlapped window at (0, 0) of 800 by 600. For popup and child
// windows the default size is 0 by 0, and negative sizes become 0.
RECT InitialRect(DWORD style, int x, int y, int width, int height) {
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = overlapped ? kDefaultSize.cx : 0;
    height = overlapped ? kDefaultSize.cy : 0;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  return RECT{x, y, x + width, y + height};
}

// Applies the track sizes a WM_GETMINMAXINFO answer gave to the new window's size.
void ApplyTrackSizes(const MINMAXINFO& limits, CREATESTRUCTW& creation) {
  // std::clamp needs a lower bound no greater than the upper one, which an answer from a window
  // procedure does not guarantee, so the minimum wins: limits of 200 and 100 turn a width of 150
  // into 200.
  creation.cx = std::clamp<int>(creation.cx, limits.ptMinTrackSize.x,
                                std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  creation.cy = std::clamp<int>(creation.cy, limits.ptMinTrackSize.y,
                                std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
}

// Returns a copy, so that callers can run window procedures without the lock while those
// procedures change the list of children.
std::vector<HWND> ChildrenOf(HWND window) {
  KernelLock lock = LockKernel();
  auto record = FindWindowRecord(window);
  return record ? record->children : std::vector<HWND>();
}

// Needs the kernel lock. Marking the whole tree before any message goes out makes a DestroyWindow
// call from a handler on one of these windows return without a second round, and stops further
// publishing.
void MarkDestroying(HWND window) {
  auto record = FindWindowRecord(window);
  if (!record) return;
  record->destroying = true;
  for (HWND child : record->children) MarkDestroying(child);
}

// Parents hear WM_DESTROY before their children, while the records of the whole tree are still
// there for the handlers to use.
void SendDestroy(HWND window) {
  CallLocalProcedure(window, WM_DESTROY, 0, 0);
  for (HWND child : ChildrenOf(window)) SendDestroy(child);
}

void Forget(HWND window) {
  ForgetWindowSurface(window);
  ForgetDrawnTexts(window);
  bool published = false;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return;
    // Read before the record is removed, because afterwards nothing tells whether the window was
    // on the desktop. The withdrawal itself waits until the lock is released.
    published = record->IsTopLevel();
    RemoveWindowRecord(window);
  }
  if (published) WithdrawWindow(window);
}

// Runs the other way round from SendDestroy: children get their last message and are forgotten
// first, so a parent's record outlasts theirs.
void SendNcDestroy(HWND window) {
  for (HWND child : ChildrenOf(window)) SendNcDestroy(child);
  CallLocalProcedure(window, WM_NCDESTROY, 0, 0);
  Forget(window);
}

}  // namespace

// Destroys the windows this one owns, hides it, marks its tree and then sends the two rounds of
// destroy messages. The kernel lock is dropped around everything that may call a window procedure,
// so the record is looked up afresh after each gap.
void DestroyWindowTree(HWND window) {
  std::vector<HWND> owned;
  {
    KernelLock lock = LockKernel();
    for (const auto& record : AllWindowRecords()) {
      // Only windows of the calling thread are taken, since their procedures must run here. The
      // handles are collected first because destroying a window changes the set being walked.
      if (record->owner == window && !record->destroying &&
          record->queue.get() == &CurrentQueue()) {
        owned.push_back(record->handle);
      }
    }
  }
  for (HWND ownedWindow : owned) DestroyWindowTree(ownedWindow);
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record || record->destroying) return;
    bool visible = record->style & WS_VISIBLE;
    lock.unlock();
    // A window is hidden before it goes, which moves the activation and the focus away.
    if (visible) {
      PositionWindow({window, nullptr, 0, 0, 0, 0,
                      SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE});
    }
    WindowLeaving(window);
    lock.lock();
    record = FindWindowRecord(window);
    // The window may have been destroyed while the lock was released for hiding it; going on would
    // send the destroy messages twice.
    if (!record || record->destroying) return;
    MarkDestroying(window);
  }
  SendDestroy(window);
  SendNcDestroy(window);
}

}  // namespace platform::user

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

// Registers a record, then takes the window through its creation messages: size limits,
// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE, and finally shows it if asked. Any handler may destroy
// the window on the way; the local shared pointer keeps the record usable even then.
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  auto record = std::make_shared<user::WindowRecord>();
  // Taken before the kernel lock, which must not be held for calls on the session's window table.
  record->handle = user::NewWindowHandle();
  record->queue = user::CurrentQueueShared();
  record->instance = instance;
  style = user::ImpliedStyle(style);
  // The size state comes with showing the window.
  record->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  record->exStyle = exStyle;
  record->messageOnly = parent == HWND_MESSAGE;
  record->rect = user::InitialRect(style, x, y, width, height);
  // Until WM_NCCALCSIZE is answered, the client area is the whole window.
  record->client = record->rect;
  record->restored = record->rect;
  HWND window = record->handle;
  {
    KernelLock lock = LockKernel();
    record->windowClass = className ? user::FindWindowClass(className, instance) : nullptr;
    if (!record->windowClass) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    record->procedure = record->windowClass->info.lpfnWndProc;
    if (parent && !record->messageOnly) {
      if (!user::FindWindowRecord(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (style & WS_CHILD) {
        record->parent = parent;
        // For a child window the menu argument carries its identifier.
        record->id = reinterpret_cast<LONG_PTR>(menu);
      } else {
        // Without WS_CHILD the given window becomes the owner, not the parent, and is raised to
        // its top-level ancestor.
        record->owner = user::TopLevelAncestor(parent);
      }
    } else if ((style & WS_CHILD) && !record->messageOnly) {
      // A child needs a parent; a message-only window is exempt.
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    // The record must be registered before the first message: CallLocalProcedure answers 0 for an
    // unknown handle, which the WM_NCCREATE check below would take for a refusal.
    user::AddWindowRecord(record);
    user::ReleaseAndPublish(lock, *record);
  }

  CREATESTRUCTW creation = {param,
                            instance,
                            menu,
                            parent,
                            record->rect.bottom - record->rect.top,
                            record->rect.right - record->rect.left,
                            record->rect.top,
                            record->rect.left,
                            static_cast<LONG>(style),
                            windowName,
                            className,
                            exStyle};
  auto call = [window](UINT message, WPARAM wParam, auto* data) {
    return user::CallLocalProcedure(window, message, wParam, reinterpret_cast<LPARAM>(data));
  };
  if (user::SendsMinMaxInfo(style)) {
    MINMAXINFO limits = user::QueryMinMaxInfo(window, style);
    // The limited size goes into `creation` as well as into the record, so the handlers of
    // WM_NCCREATE and WM_CREATE see the size the window really has.
    user::ApplyTrackSizes(limits, creation);
    KernelLock lock = LockKernel();
    record->rect.right = record->rect.left + creation.cx;
    record->rect.bottom = record->rect.top + creation.cy;
    record->client = record->restored = record->rect;
  }
  // A refusal this early ends with WM_NCDESTROY alone; WM_DESTROY is not sent, as WM_CREATE never
  // was.
  if (!call(WM_NCCREATE, 0, &creation)) {
    user::CallLocalProcedure(window, WM_NCDESTROY, 0, 0);
    user::Forget(window);
    return nullptr;
  }
  RECT client = record->rect;
  // With wParam FALSE the message carries a single rectangle: the window's on the way in, the
  // client area's on the way out, both in the same coordinates. A handler that leaves it alone
  // gets a client area as large as the window.
  call(WM_NCCALCSIZE, FALSE, &client);
  {
    KernelLock lock = LockKernel();
    record->client = client;
  }
  user::FollowWindowGeometry(window);
  // Only -1 is a refusal; the window then goes through the full destruction, WM_DESTROY included.
  if (call(WM_CREATE, 0, &creation) == -1) {
    user::DestroyWindowTree(window);
    return nullptr;
  }
  // A WM_CREATE handler may have destroyed its own window and still have answered with success.
  if (!IsWindow(window)) return nullptr;
  // Tests the requested style, because the visible and size bits were kept out of the record
  // above. If both size bits are set, minimised wins.
  if (style & WS_VISIBLE) {
    int command = (style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                  : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                          : SW_SHOW;
    ShowWindow(window, command);
  }
  return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return FALSE;
    // Only the thread that owns a window may destroy it, because its procedure has to run on that
    // thread.
    if (record->queue.get() != &user::CurrentQueue()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  user::DestroyWindowTree(window);
  return TRUE;
}
