// Moving and sizing windows: SetWindowPos, MoveWindow.
#include "platform/user/window_position.h"

#include <algorithm>

#include "platform/user/activation.h"
#include "platform/user/desktop.h"
#include "platform/user/monitor_layout.h"
#include "platform/user/rects.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_painting.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace platform::user {
namespace {

struct Before {
  RECT rect;
  RECT client;
  DWORD style;
  UINT classStyle;
  bool topLevel;
  bool pending;
};

// The parts of `now` that `before` did not cover, both in client coordinates.
void InvalidateExposed(WindowRecord& record, const RECT& before, const RECT& now) {
  if (Width(now) > Width(before)) {
    RECT right{before.right, 0, now.right, now.bottom};
    Invalidate(record, &right, true);
  }
  if (Height(now) > Height(before)) {
    RECT bottom{0, before.bottom, now.right, now.bottom};
    Invalidate(record, &bottom, true);
  }
}

void ApplyZOrder(WindowRecord& record, HWND insertAfter) {
  if (!record.IsTopLevel()) return;
  if (insertAfter == HWND_TOPMOST) {
    record.exStyle |= WS_EX_TOPMOST;
  } else if (insertAfter == HWND_NOTOPMOST) {
    record.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  }
  RaiseTopLevel(record.handle, insertAfter == HWND_BOTTOM);
}

}  // namespace

bool SendsMinMaxInfo(DWORD style) {
  return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
}

MINMAXINFO QueryMinMaxInfo(HWND window, DWORD style) {
  RECT frame = FrameInsets(style & ~static_cast<DWORD>(WS_CAPTION));
  RECT work = Monitors().front().work;
  MINMAXINFO info = {};
  info.ptMaxSize = {Width(work) + frame.left + frame.right, Height(work) + frame.top + frame.bottom};
  info.ptMaxPosition = {work.left - frame.left, work.top - frame.top};
  info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  CallLocalProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

bool PositionWindow(WINDOWPOS pos) {
  HWND window = pos.hwnd;
  Before before;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record || record->destroying) return false;
    before = {record->rect,     record->client,          record->style,
              record->windowClass->info.style, record->IsTopLevel(), record->sizeMovePending};
  }
  if (pos.flags & SWP_NOMOVE) {
    pos.x = before.rect.left;
    pos.y = before.rect.top;
  }
  if (pos.flags & SWP_NOSIZE) {
    pos.cx = Width(before.rect);
    pos.cy = Height(before.rect);
  }
  if (!(pos.flags & SWP_NOSENDCHANGING)) {
    CallLocalProcedure(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  RECT rect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  if (pos.flags & SWP_NOMOVE) rect = Offset(rect, before.rect.left - rect.left, before.rect.top - rect.top);
  if (pos.flags & SWP_NOSIZE) {
    rect.right = rect.left + Width(before.rect);
    rect.bottom = rect.top + Height(before.rect);
  }
  bool sized = Width(rect) != Width(before.rect) || Height(rect) != Height(before.rect);
  bool moved = rect.left != before.rect.left || rect.top != before.rect.top;

  RECT client = Offset(before.client, rect.left - before.rect.left, rect.top - before.rect.top);
  if (sized || (pos.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS params = {{rect, before.rect, before.client}, &pos};
    CallLocalProcedure(window, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    client = params.rgrc[0];
  }

  bool showing = (pos.flags & SWP_SHOWWINDOW) && !(before.style & WS_VISIBLE);
  bool hiding = (pos.flags & SWP_HIDEWINDOW) && (before.style & WS_VISIBLE);
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record || record->destroying) return false;
    if (record->style & WS_MINIMIZE) client = RECT{rect.left, rect.top, rect.left, rect.top};
    RECT oldClient = ClientRectOf(*record);
    record->rect = rect;
    record->client = client;
    if (!(pos.flags & SWP_NOZORDER)) ApplyZOrder(*record, pos.hwndInsertAfter);
    if (showing) record->style |= WS_VISIBLE;
    if (hiding) record->style &= ~static_cast<DWORD>(WS_VISIBLE);
    RECT newClient = ClientRectOf(*record);
    bool redrawAll = (before.classStyle & CS_HREDRAW && Width(newClient) != Width(oldClient)) ||
                     (before.classStyle & CS_VREDRAW && Height(newClient) != Height(oldClient));
    if (showing || (redrawAll && !(pos.flags & SWP_NOREDRAW))) {
      Invalidate(*record, nullptr, true);
    } else if (!(pos.flags & SWP_NOREDRAW)) {
      InvalidateExposed(*record, oldClient, newClient);
    }
    bool clientSized = Width(oldClient) != Width(newClient) || Height(oldClient) != Height(newClient);
    bool clientMoved = client.left != before.client.left || client.top != before.client.top;
    if (!sized) pos.flags |= SWP_NOSIZE;
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!clientSized && !before.pending) pos.flags |= kNoClientSize;
    if (!clientMoved && !before.pending) pos.flags |= kNoClientMove;
    record->sizeMovePending = false;
    pos.x = rect.left;
    pos.y = rect.top;
    pos.cx = Width(rect);
    pos.cy = Height(rect);
    if (showing || hiding || sized || moved) {
      ReleaseAndPublish(lock, *record);
    }
  }
  if (sized || moved || (pos.flags & SWP_FRAMECHANGED)) FollowWindowGeometry(window);
  if (hiding) WindowLeaving(window);
  if (before.topLevel && !(pos.flags & SWP_NOACTIVATE) && (showing || (before.style & WS_VISIBLE)) &&
      !hiding) {
    ActivateWindow(window, WA_ACTIVE);
  }
  CallLocalProcedure(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

}  // namespace platform::user

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags) {
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecordOrFail(window);
    if (!record) return FALSE;
  }
  WINDOWPOS pos{window, insertAfter, x, y, width, height,
                flags & ~(user::kNoClientSize | user::kNoClientMove)};
  return static_cast<BOOL>(
      user::RunOnWindowThread(window, [pos] { return user::PositionWindow(pos) ? 1 : 0; }));
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
  return SetWindowPos(window, nullptr, x, y, width, height, flags);
}
