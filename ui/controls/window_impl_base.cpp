/*
 * Gives a window its own frame in place of the system's and fills it with controls built from a
 * layout file. HandleWindowMessage picks a handler by message; a message without one, or whose
 * handler clears the handled flag, goes on to the Window base class. WM_CREATE sets up the style,
 * resource folder, control tree, shadow and caption buttons, in that order. The non-client
 * handlers suppress the system frame and answer hit tests from the configured sizes and the shadow
 * padding. The object deletes itself when its window is gone, so it must be created with new.
 */
#include "ui/controls/window_impl_base.h"

#include <memory>

#include "ui/controls/button.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/event_args.h"
#include "ui/core/layout.h"
#include "ui/core/layout_builder.h"
#include "ui/core/shadow_box.h"

namespace ui {

namespace {

// The style bits of the system caption; the window draws its own caption.
constexpr LONG kWithoutCaption = static_cast<LONG>(0xFF3FFFFF);

// The halves are read as signed, since a monitor left of or above the primary has negative
// coordinates: 0xFFF6 is -10, not 65526.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

RECT WorkAreaOf(HMONITOR monitor, RECT* monitorArea = nullptr) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  if (monitorArea) *monitorArea = info.rcMonitor;
  return info.rcWork;
}

}  // namespace

WindowImplBase::ErrorBoxFn WindowImplBase::errorBox;

// The base class finishes its own work first, because nothing may touch a member after the delete.
void WindowImplBase::OnNcDestroyed(HWND hwnd) {
  Window::OnNcDestroyed(hwnd);
  // The destructor deletes the root with the rest of the tree.
  delete this;
}

LRESULT WindowImplBase::FilterMessage(UINT, WPARAM, LPARAM, bool&) { return 0; }

LONG WindowImplBase::WindowStyle() const {
  return static_cast<LONG>(GetWindowLongPtrW(GetHWND(), GWL_STYLE)) & kWithoutCaption;
}

Control* WindowImplBase::CreateCustomControl(const std::wstring&) { return nullptr; }

LRESULT WindowImplBase::IgnoreMessage(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

LRESULT WindowImplBase::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool&);
  Handler handler = nullptr;
  switch (message) {
    case WM_CREATE: handler = &WindowImplBase::OnCreate; break;
    case WM_DESTROY: handler = &WindowImplBase::OnDestroy; break;
    case WM_SIZE: handler = &WindowImplBase::OnSize; break;
    case WM_SETFOCUS: handler = &WindowImplBase::OnSetFocus; break;
    case WM_KILLFOCUS: handler = &WindowImplBase::OnKillFocus; break;
    case WM_CLOSE: handler = &WindowImplBase::OnClose; break;
    case WM_GETMINMAXINFO: handler = &WindowImplBase::OnGetMinMaxInfo; break;
    case WM_WINDOWPOSCHANGING: handler = &WindowImplBase::OnWindowPosChanging; break;
    case WM_NCCALCSIZE: handler = &WindowImplBase::OnNcCalcSize; break;
    case WM_NCHITTEST: handler = &WindowImplBase::OnNcHitTest; break;
    case WM_NCPAINT: handler = &WindowImplBase::OnNcPaint; break;
    case WM_NCACTIVATE: handler = &WindowImplBase::OnNcActivate; break;
    case WM_NCLBUTTONDBLCLK: handler = &WindowImplBase::OnNcLButtonDblClk; break;
    case WM_KEYDOWN: handler = &WindowImplBase::OnKeyDown; break;
    case WM_CHAR: handler = &WindowImplBase::OnChar; break;
    case WM_SYSCOMMAND: handler = &WindowImplBase::OnSysCommand; break;
    case WM_MOUSEMOVE: handler = &WindowImplBase::OnMouseMove; break;
    case WM_LBUTTONDOWN: handler = &WindowImplBase::OnLButtonDown; break;
    case WM_LBUTTONUP: handler = &WindowImplBase::OnLButtonUp; break;
    case WM_MOUSEWHEEL: handler = &WindowImplBase::OnMouseWheel; break;
    case WM_MOUSEHOVER: handler = &WindowImplBase::OnMouseHover; break;
    case WM_DPICHANGED: handler = &WindowImplBase::OnDpiChanged; break;
    default: break;
  }
  if (handler) {
    // A handler may end the window and with it this object.
    const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
    // Starts as true, so a handler that leaves the flag alone consumes the message and its result
    // is final.
    bool handled = true;
    const LRESULT result = (this->*handler)(message, wParam, lParam, handled);
    // When the object is gone the result is returned at once, as the base call below would run on
    // freed memory.
    if (handled || alive.expired()) return result;
  }
  return Window::HandleWindowMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  HWND hwnd = GetHWND();
  SetWindowLongPtrW(hwnd, GWL_STYLE, WindowStyle());
  AttachNativeHandle(hwnd);
  SetResourceFolder(LayoutFolder());

  const std::wstring path = GetResourceFolder() + LayoutFile();
  LayoutBuilder builder;
  auto hook = BindWeak([this](const std::wstring& tag) { return CreateCustomControl(tag); });
  Control* root = builder.Build(path, hook, this, nullptr, nullptr);
  if (!root) {
    // The whole path is shown, however long it is.
    if (errorBox) errorBox(L"Failed to load xml file " + path, L"Vantry");
    // Returning -1 from WM_CREATE makes the system destroy the window, and the creating call
    // yields a null handle.
    return -1;
  }

  WindowShadow& shadow = Shadow();
  Control* wrapped = ShadowBox::WrapRoot(
      ShadowLook{shadow.attached, shadow.defaultImage, shadow.image, shadow.padding}, root);
  // WrapRoot may hand back the root itself; only a different control is the shadow's box. A null
  // box makes OnDpiChanged leave the shadow padding alone.
  shadow.box = wrapped != root ? static_cast<Box*>(wrapped) : nullptr;
  SetRoot(wrapped);
  OnLayoutReady();

  Control* top = GetRoot();
  // One automatic dimension is enough for both to be taken from RootAutoSize. The move also puts
  // the window at 0, 0, so any placement has to come later.
  if (top && (top->fixedWidth == kSizeAuto || top->fixedHeight == kSizeAuto)) {
    const SIZE size = RootAutoSize();
    MoveWindow(hwnd, 0, 0, size.cx, size.cy, FALSE);
  }
  WireCaptionButtons();
  return 0;
}

// Buttons the layout lacks are skipped. Only buttons based on Control are matched; one based on
// Box gets no click handler here.
void WindowImplBase::WireCaptionButtons() {
  for (const wchar_t* name : {L"closebtn", L"minbtn", L"maxbtn", L"restorebtn"}) {
    auto* button = dynamic_cast<ButtonTemplate<Control>*>(ControlByName(name));
    if (!button) continue;
    button->AttachEvent(EventKind::Click, BindWeak([this](EventArgs* event) { return OnCaptionButtonClick(event); }));
  }
}

// The name is a reference into the sender, which closing the window may destroy, so nothing reads
// it once a branch has acted.
bool WindowImplBase::OnCaptionButtonClick(EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->name;
  HWND hwnd = GetHWND();
  // Swaps the maximise and restore buttons when the layout has both.
  const auto swapButtons = [this](bool maximised) {
    Control* maxButton = ControlByName(L"maxbtn");
    Control* restoreButton = ControlByName(L"restorebtn");
    // With only one of the two present nothing is hidden, so the layout does not lose its sole
    // button.
    if (!maxButton || !restoreButton) return;
    maxButton->SetVisibleAnimated(!maximised);
    restoreButton->SetVisibleAnimated(maximised);
  };
  if (name == L"closebtn") {
    Close(1);
  } else if (name == L"minbtn") {
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"maxbtn") {
    swapButtons(true);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == L"restorebtn") {
    swapButtons(false);
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  return true;
}

LRESULT WindowImplBase::OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

// Keeping the message from the default procedure stops it drawing a system caption. On
// deactivation (wParam 0) the result must be nonzero, or the system refuses the change; on
// activation the result is ignored.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled) {
  if (IsIconic(GetHWND())) {
    handled = false;
    return 0;
  }
  return wParam ? 0 : 1;
}

// Returning 0 with the proposed rectangle unchanged makes the whole window client area, leaving no
// room for a system frame.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnWindowPosChanging(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = false;
  HWND hwnd = GetHWND();
  auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
  // Only a maximised window whose frame is changing is corrected, and only off the primary
  // monitor, which is the one containing point 0, 0. A work area from 1920 to 3840 gives x = 1920
  // and cx = 1920. The base class then sees the edited values.
  if (!position || !IsZoomed(hwnd) || !(position->flags & SWP_FRAMECHANGED)) return 0;
  HMONITOR nearest = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
  if (nearest == MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)) return 0;
  const RECT work = WorkAreaOf(nearest);
  position->x = work.left;
  position->y = work.top;
  position->cx = work.right - work.left;
  position->cy = work.bottom - work.top;
  return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

// Consumed, so a double click on the caption area does not maximise or restore the window.
LRESULT WindowImplBase::OnNcLButtonDblClk(UINT, WPARAM, LPARAM, bool&) { return 0; }

RECT WindowImplBase::ContentRect() const {
  RECT rect = {};
  GetClientRect(GetHWND(), &rect);
  if (IsShadowAttached()) {
    const RECT padding = GetShadowPadding();
    rect.left += padding.left;
    rect.top += padding.top;
    rect.right -= padding.right;
    rect.bottom -= padding.bottom;
  }
  return rect;
}

// With content from 10 to 490 both ways and a size box of 4 on each side, point 12, 12 is the
// top-left corner, 200, 12 the top edge and 200, 5 lies in the shadow and counts as client. The
// corners are tested within the top and bottom bands, before the plain sides.
LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  HWND hwnd = GetHWND();
  POINT point = PointOf(lParam);
  ScreenToClient(hwnd, &point);
  const RECT r = ContentRect();
  const LONG x = point.x;
  const LONG y = point.y;

  // A maximised window has no sizing edges, so its border pixels fall through to the caption test.
  if (!IsZoomed(hwnd)) {
    const RECT& box = Sizes().sizeBox;
    const bool leftCorner = x >= r.left && x < r.left + box.left;
    const bool rightCorner = x > r.right - box.right && x <= r.right;
    if (y < r.top + box.top) {
      if (y < r.top) return HTCLIENT;
      if (leftCorner) return HTTOPLEFT;
      if (rightCorner) return HTTOPRIGHT;
      return HTTOP;
    }
    if (y > r.bottom - box.bottom) {
      if (y > r.bottom) return HTCLIENT;
      if (leftCorner) return HTBOTTOMLEFT;
      if (rightCorner) return HTBOTTOMRIGHT;
      return HTBOTTOM;
    }
    if (x < r.left + box.left) return x < r.left ? HTCLIENT : HTLEFT;
    if (x > r.right - box.right) return x > r.right ? HTCLIENT : HTRIGHT;
  }

  // The left, top and right values are insets from the content edges, but bottom is measured down
  // from the content's top. Buttons in this band stay client area so that they receive clicks;
  // other controls drag the window.
  const RECT& caption = Sizes().caption;
  if (x >= r.left + caption.left && x < r.right - caption.right && y >= r.top + caption.top &&
      y < r.top + caption.bottom) {
    Control* control = ControlAtPoint(point);
    if (control && !dynamic_cast<ButtonTemplate<Control>*>(control) && !dynamic_cast<ButtonTemplate<Box>*>(control)) {
      return HTCAPTION;
    }
  }
  return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = false;
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (!info) return 0;
  RECT monitor = {};
  const RECT work = WorkAreaOf(MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor);
  // The position is relative to the monitor, not the desktop: a work area starting at 1920, 40 on
  // a monitor at 1920, 0 gives 0, 40.
  info->ptMaxPosition = POINT{work.left - monitor.left, work.top - monitor.top};
  info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};

  const WindowSizes& sizes = Sizes();
  const RECT padding = GetShadowPadding();
  const LONG paddingX = padding.left + padding.right;
  const LONG paddingY = padding.top + padding.bottom;
  // A configured size equal to the padding alone means no content: it limits nothing.
  const auto apply = [](LONG configured, LONG padding, LONG& target) {
    // A configured 0 keeps the system's value. With 10 of padding on each side, a configured 20 is
    // skipped as well.
    if (configured != 0 && configured != padding) target = configured;
  };
  apply(sizes.maximum.cx, paddingX, info->ptMaxTrackSize.x);
  apply(sizes.maximum.cy, paddingY, info->ptMaxTrackSize.y);
  apply(sizes.minimum.cx, paddingX, info->ptMinTrackSize.x);
  apply(sizes.minimum.cy, paddingY, info->ptMinTrackSize.y);
  return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnDpiChanged(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  DpiScale& scale = DpiScale::Instance();
  if (scale.IsEnabled()) scale.SetDpi(LOWORD(wParam));
  WindowShadow& shadow = Shadow();
  // The new DPI is set before this, and both calls start from the unscaled padding, so repeated
  // DPI changes do not scale an already scaled value.
  if (shadow.attached && shadow.box) {
    SetShadowCorner(shadow.unscaledPadding);
    shadow.box->GetLayout()->SetPadding(shadow.unscaledPadding, true);
  }
  // The window keeps its size; the suggested rectangle is not used.
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  const SIZE corner = Sizes().roundCorner;
  if (wParam == SIZE_MINIMIZED || (corner.cx == 0 && corner.cy == 0)) return 0;
  HWND hwnd = GetHWND();
  RECT window = {};
  GetWindowRect(hwnd, &window);
  // Region coordinates are relative to the window, hence the 0, 0 origin. The added 1 makes up for
  // the right and bottom edges, which the region leaves out. Once SetWindowRgn succeeds the system
  // owns the region, so it must not be deleted here.
  HRGN region = CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1, corner.cx,
                                   corner.cy);
  SetWindowRgn(hwnd, region, TRUE);
  return 0;
}

LRESULT WindowImplBase::OnChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
  // The low four bits of wParam are used by the system and have to be masked off before comparing.
  // Closing is sent as WM_CLOSE so that it passes through OnClose; the object may be gone
  // afterwards, so no member is used.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessageW(GetHWND(), WM_CLOSE, 0, 0);
    return 0;
  }
  // Called directly with the handled flag still true, which keeps the dispatcher from running the
  // base class a second time.
  return Window::HandleWindowMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

LRESULT WindowImplBase::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  return IgnoreMessage(message, wParam, lParam, handled);
}

// Does nothing for a null or destroyed handle. Restoring a minimised window also activates it, so
// that path returns early; a hidden window is shown before it is brought forward.
void WindowImplBase::BringToFront() {
  HWND hwnd = GetHWND();
  if (!IsWindow(hwnd)) return;
  if (IsIconic(hwnd)) {
    ShowWindow(hwnd, SW_RESTORE);
    return;
  }
  if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
}

void WindowImplBase::SetCaptionText(const std::wstring& text) { SetWindowTextW(GetHWND(), text.c_str()); }

}  // namespace ui
