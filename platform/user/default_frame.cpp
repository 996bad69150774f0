// DefWindowProcW for frames and positions: WM_NCCALCSIZE, WM_NCHITTEST,
// WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED.
#include <windows.h>

#include <algorithm>

#include "platform/user/default_handling.h"
#include "platform/user/desktop.h"
#include "platform/user/rects.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_geometry.h"
#include "platform/user/window_position.h"

using platform::KernelLock;
using platform::LockKernel;

namespace platform::user {
namespace {

// A copy of what hit-testing needs, taken under one lock so that style and rectangles agree. When
// found is false the other fields keep their zeros.
struct Frame {
  DWORD style = 0;
  RECT rect = {};    // screen
  RECT client = {};  // screen
  bool found = false;
};

Frame FrameOf(HWND window) {
  KernelLock lock = LockKernel();
  Frame frame;
  auto record = FindWindowRecord(window);
  if (!record) return frame;
  frame.found = true;
  frame.style = record->style;
  frame.rect = ScreenRectOf(*record);
  POINT origin = ClientOrigin(*record);
  // ClientRectOf is relative to the client area itself, so it is shifted by the client origin to
  // be comparable with the screen rectangle and the mouse point.
  frame.client = Offset(ClientRectOf(*record), origin.x, origin.y);
  return frame;
}

RECT Inset(const RECT& rect, const RECT& by) {
  RECT inner{rect.left + by.left, rect.top + by.top, rect.right - by.right, rect.bottom - by.bottom};
  // A rectangle smaller than its insets collapses to zero size instead of turning inside out: left
  // 0, right 10 with insets of 8 gives left 8 and right 2, which is raised to 8.
  inner.right = std::max(inner.right, inner.left);
  inner.bottom = std::max(inner.bottom, inner.top);
  return inner;
}

// The sizing border's code at a point of the frame: corners take in the caption's height
// along each edge, as Windows' do.
int SizingHit(const Frame& frame, POINT p, int thickness) {
  // With a thickness of 4 and a caption height of 20, corner is 24: a point 2 pixels below the top
  // edge and 15 from the left is top and nearLeft, hence HTTOPLEFT.
  int corner = thickness + GetSystemMetrics(SM_CYCAPTION);
  bool left = p.x < frame.rect.left + thickness;
  // Right and bottom edges are exclusive: with right at 100 and a thickness of 4, the border is x
  // 96 to 99.
  bool right = p.x >= frame.rect.right - thickness;
  bool top = p.y < frame.rect.top + thickness;
  bool bottom = p.y >= frame.rect.bottom - thickness;
  bool nearLeft = p.x < frame.rect.left + corner;
  bool nearRight = p.x >= frame.rect.right - corner;
  bool nearTop = p.y < frame.rect.top + corner;
  bool nearBottom = p.y >= frame.rect.bottom - corner;
  // Corners are tested before edges, because a point in a corner also satisfies the plain edge
  // tests below.
  if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTNOWHERE;
}

}  // namespace

LRESULT DefaultNcCalcSize(HWND window, WPARAM calcValidRects, LPARAM rects) {
  if (!rects) return 0;
  DWORD style;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return 0;
    style = record->style;
  }
  // Both forms of the message start with the proposed window rectangle, which is turned into the
  // client rectangle in place. In the NCCALCSIZE_PARAMS form the other two rectangles stay as they
  // came.
  RECT* proposed = calcValidRects ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(rects)->rgrc[0]
                                  : reinterpret_cast<RECT*>(rects);
  *proposed = Inset(*proposed, FrameInsets(style));
  return 0;
}

LRESULT DefaultNcHitTest(HWND window, LPARAM screenPoint) {
  Frame frame = FrameOf(window);
  POINT p = ParamToPoint(screenPoint);
  if (!frame.found || !Contains(frame.rect, p)) return HTNOWHERE;
  // The client area is tested first, so what follows deals only with points of the frame.
  if (Contains(frame.client, p)) return HTCLIENT;
  if (frame.style & WS_THICKFRAME && !(frame.style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    RECT insets = FrameInsets(frame.style & ~static_cast<DWORD>(WS_CAPTION));
    // HTNOWHERE is 0, so a point off the sizing border falls through to the caption test.
    if (int hit = SizingHit(frame, p, insets.left)) return hit;
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a
  // window that has only a border from reporting a caption.
  if ((frame.style & WS_CAPTION) == WS_CAPTION && p.y < frame.client.top) return HTCAPTION;
  return HTBORDER;
}

void DefaultWindowPosChanging(HWND window, WINDOWPOS& pos) {
  DWORD style;
  {
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return;
    style = record->style;
  }
  // With SWP_NOSIZE the cx and cy fields carry no size, and a minimised or maximised window is not
  // held to its track sizes.
  if ((pos.flags & SWP_NOSIZE) || !SendsMinMaxInfo(style) ||
      (style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    return;
  }
  MINMAXINFO limits = QueryMinMaxInfo(window, style);
  // std::clamp needs its upper bound to be no less than the lower one, so the minimum wins when
  // the limits cross: minimum 200 and maximum 150 give a width of 200.
  pos.cx = std::clamp<int>(pos.cx, limits.ptMinTrackSize.x,
                           std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
  pos.cy = std::clamp<int>(pos.cy, limits.ptMinTrackSize.y,
                           std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
}

void DefaultWindowPosChanged(HWND window, const WINDOWPOS& pos) {
  RECT client;
  POINT origin;
  DWORD style;
  {
    // Everything the two messages report is copied before either is sent. The window procedure
    // then runs without the lock, and a WM_MOVE handler that changes the window does not alter the
    // WM_SIZE that follows.
    KernelLock lock = LockKernel();
    auto record = FindWindowRecord(window);
    if (!record) return;
    client = ClientRectOf(*record);
    origin = POINT{record->client.left, record->client.top};
    style = record->style;
  }
  if (!(pos.flags & kNoClientMove)) {
    CallLocalProcedure(window, WM_MOVE, 0, PointToParam(origin));
  }
  if (!(pos.flags & kNoClientSize)) {
    // Minimised is tested first, so a window with both style bits set reports SIZE_MINIMIZED.
    WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    CallLocalProcedure(window, WM_SIZE, kind, PointToParam(POINT{client.right, client.bottom}));
  }
}

}  // namespace platform::user
