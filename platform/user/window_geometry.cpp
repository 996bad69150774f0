// Where windows are: GetWindowRect, GetClientRect, ClientToScreen, ScreenToClient,
// MapWindowPoints, and the record helpers behind them.
#include "platform/user/window_geometry.h"

#include "platform/user/desktop.h"
#include "platform/user/rects.h"
#include "platform/user/top_level_windows.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace platform::user {

// Each client rectangle is kept in the client coordinates of the parent, so the origins are added
// up the chain until no parent is found. A top-level client at (100, 130) with a child's client at
// (10, 20) gives (110, 150).
POINT ClientOrigin(const WindowRecord& record) {
  POINT origin{record.client.left, record.client.top};
  if (auto parent = FindWindowRecord(record.parent)) {
    POINT above = ClientOrigin(*parent);
    origin.x += above.x;
    origin.y += above.y;
  }
  return origin;
}

RECT ScreenRectOf(const WindowRecord& record, bool restoredWhenMinimised) {
  // Both rectangles are relative to the parent's client area, so the same shift to the screen
  // applies to either.
  RECT rect = restoredWhenMinimised && (record.style & WS_MINIMIZE) ? record.restored : record.rect;
  if (auto parent = FindWindowRecord(record.parent)) {
    POINT above = ClientOrigin(*parent);
    rect = Offset(rect, above.x, above.y);
  }
  return rect;
}

RECT ClientRectOf(const WindowRecord& record) {
  return RECT{0, 0, Width(record.client), Height(record.client)};
}

POINT ScreenToClientPoint(HWND window, POINT screen) {
  auto record = FindWindowRecord(window);
  if (!record) return screen;
  POINT origin = ClientOrigin(*record);
  return POINT{screen.x - origin.x, screen.y - origin.y};
}

// Each coordinate keeps its low 16 bits, x in the lower half: (-1, 5) becomes 0x0005FFFF. The cast
// through DWORD stops a negative y from filling the upper half of a 64-bit LPARAM.
LPARAM PointToParam(POINT point) {
  return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(point.x, point.y)));
}

POINT ParamToPoint(LPARAM param) {
  // The casts to short restore the sign, so 0x0005FFFF gives (-1, 5) again and not x = 65535.
  // Points left of or above the origin depend on this.
  return POINT{static_cast<short>(LOWORD(param)), static_cast<short>(HIWORD(param))};
}

bool IsShown(const WindowRecord& record) {
  for (const WindowRecord* current = &record; current;) {
    if (!(current->style & WS_VISIBLE)) return false;
    auto parent = FindWindowRecord(current->parent);
    // `parent` ends with each round, so the raw pointer is good only while the record stays
    // registered. The kernel lock must therefore be held for the whole walk.
    current = parent.get();
  }
  return true;
}

bool WantsPaintMessage(const WindowRecord& record) {
  return !record.update.empty() && !(record.exStyle & WS_EX_LAYERED) && !record.destroying &&
         IsShown(record);
}

RECT FrameInsets(DWORD style) {
  int frame = 0;
  // The strongest frame wins and the widths are not added up. WS_CAPTION contains the WS_DLGFRAME
  // bit, so a captioned window without a sizing frame gets the dialog frame.
  if (style & WS_THICKFRAME) {
    frame = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if (style & WS_DLGFRAME) {
    frame = GetSystemMetrics(SM_CXFIXEDFRAME);
  } else if (style & WS_BORDER) {
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; a plain non-zero test would give a merely
  // bordered window a caption.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // These are distances from each edge, not a rectangle: with a frame of 4 and a caption of 23
  // they are 4, 27, 4, 4.
  return RECT{frame, frame + caption, frame, frame};
}

}  // namespace platform::user

namespace {

// Runs `read` on the record of a window of this process under the kernel lock; false with
// ERROR_INVALID_WINDOW_HANDLE when there is none.
template <class Read>
bool ReadRecord(HWND window, Read read) {
  // `read` runs with the lock held, so it should only copy values out and must not call anything
  // that needs the lock released.
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return false;
  read(*record);
  return true;
}

// The client origin on the screen; the desktop (and null) count as the screen itself.
bool OriginOf(HWND window, POINT& origin) {
  if (!window || window == user::DesktopHandle()) {
    origin = POINT{};
    return true;
  }
  return ReadRecord(window, [&](const user::WindowRecord& r) { origin = user::ClientOrigin(r); });
}

}  // namespace

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (window == user::DesktopHandle()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  // ReadRecord has released the kernel lock when it returns, as the lookup of published windows
  // below requires.
  if (ReadRecord(window, [&](const user::WindowRecord& r) { *rect = user::ScreenRectOf(r); })) return TRUE;
  // A top-level window of another process: where it last published itself.
  auto published = user::FindPublishedWindow(window);
  if (!published) return FALSE;
  *rect = published->rect;
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (window == user::DesktopHandle()) return GetWindowRect(window, rect);
  return ReadRecord(window, [&](const user::WindowRecord& r) { *rect = user::ClientRectOf(r); });
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  POINT origin;
  // OriginOf would take null for the screen, so null is refused here first; the desktop handle is
  // accepted and leaves the point unchanged.
  if (!point || !window || !OriginOf(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  POINT origin;
  if (!point || !window || !OriginOf(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT fromOrigin;
  POINT toOrigin;
  if (!OriginOf(from, fromOrigin) || !OriginOf(to, toOrigin)) return 0;
  // A result of 0 can also mean that the origins coincide; clearing the error lets the caller tell
  // that from a failure.
  SetLastError(ERROR_SUCCESS);
  // With origins (100, 50) and (30, 20) every point moves by (70, 30). The same shift is returned
  // with x in the low word, even when `points` is null.
  LONG dx = fromOrigin.x - toOrigin.x;
  LONG dy = fromOrigin.y - toOrigin.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
