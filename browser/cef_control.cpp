/*
 * Carries pictures from a windowless browser to the screen and user input back to it. Initialize
 * hooks the window's messages and starts the browser, whose later creation arrives in
 * HandleAfterCreated. Each frame then goes through HandlePaint and CopyFrame into a memory device
 * context, and Paint copies that to the window when the framework next draws. FilterMessage works
 * in the other direction, shifting window coordinates by the control's position before it hands
 * events to the browser host. Both directions depend on Browser() being non-null, so frames are
 * not drawn and input is not forwarded before creation.
 */
#include "browser/cef_control.h"

#include <algorithm>
#include <cstring>

#include "base/thread_registry.h"
#include "ui/core/event_args.h"
#include "ui/core/render/render_context.h"

namespace zav_comp {

namespace {

// The high bit of GetKeyState means held down and the low bit means toggled on, as for Caps Lock.
// The state matches the message being processed, not the keyboard at this instant.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }
bool KeyToggled(int key) { return (GetKeyState(key) & 1) != 0; }

// The side of a key that exists twice.
uint32_t SideFlag(int left, int right) {
  // The left key wins when both sides are held, and no side flag is given when neither reads as
  // down.
  if (KeyDown(left)) return EVENTFLAG_IS_LEFT;
  if (KeyDown(right)) return EVENTFLAG_IS_RIGHT;
  return 0;
}

constexpr LPARAM kExtendedKeyBit = 0x01000000;

// The button of a press or release message.
cef_mouse_button_type_t ButtonOf(UINT message) {
  // Left button messages have no case of their own and take the default.
  switch (message) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return MBT_RIGHT;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return MBT_MIDDLE;
    default:
      return MBT_LEFT;
  }
}

}  // namespace

// ---- BufferDC

void BufferDC::Release() {
  // A bitmap cannot be deleted while it is selected into a device context, so the original one
  // goes back in first. Every handle is cleared afterwards, which makes a second call harmless.
  // Width and height keep their old values, so valid is what tells a released buffer from a live
  // one.
  if (previousBitmap) {
    SelectObject(dc, previousBitmap);
    previousBitmap = nullptr;
  }
  if (bitmap) DeleteObject(bitmap);
  if (dc) DeleteDC(dc);
  bitmap = nullptr;
  dc = nullptr;
  description = {};
  valid = false;
}

bool BufferDC::Init(HDC compatible, int32_t newWidth, int32_t newHeight) {
  Release();
  if (!compatible || newWidth <= 0 || newHeight <= 0) return false;
  // Either of the two creations may fail alone. The joint check below passes whatever was made to
  // Release, so a failed Init holds no handles.
  dc = CreateCompatibleDC(compatible);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = newWidth;
  info.bmiHeader.biHeight = -newHeight;  // rows top-down, as the library delivers them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // A row of 32-bit pixels is a multiple of four bytes by nature, so rows need no padding and the
  // size is exactly width * height * 4. For 800 x 600 that is 1,920,000 bytes, the same figure
  // CopyFrame computes.
  info.bmiHeader.biSizeImage = static_cast<DWORD>(newWidth) * static_cast<DWORD>(newHeight) * 4;
  void* bits = nullptr;
  bitmap = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap) {
    Release();
    return false;
  }
  previousBitmap = SelectObject(dc, bitmap);
  // CopyFrame writes pixels straight through description.bmBits, so the pointer must be filled in
  // here; the one from CreateDIBSection stands in if GetObjectW leaves it null.
  GetObjectW(bitmap, sizeof description, &description);
  if (!description.bmBits) description.bmBits = bits;
  width = newWidth;
  height = newHeight;
  valid = true;
  std::memset(description.bmBits, 0, static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * 4);
  return true;
}

// ---- Flags

uint32_t MouseEventFlags(WPARAM wParam) {
  // The message's wParam has bits for Shift, Control and the buttons but none for Alt, Caps Lock
  // or Num Lock, so those three are asked from the keyboard state.
  uint32_t flags = 0;
  if (KeyToggled(VK_CAPITAL)) flags |= EVENTFLAG_CAPS_LOCK_ON;
  if (wParam & MK_SHIFT) flags |= EVENTFLAG_SHIFT_DOWN;
  if (wParam & MK_CONTROL) flags |= EVENTFLAG_CONTROL_DOWN;
  if (KeyDown(VK_MENU)) flags |= EVENTFLAG_ALT_DOWN;
  if (wParam & MK_LBUTTON) flags |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (wParam & MK_MBUTTON) flags |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  if (wParam & MK_RBUTTON) flags |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  if (KeyToggled(VK_NUMLOCK)) flags |= EVENTFLAG_NUM_LOCK_ON;
  return flags;
}

uint32_t KeyEventFlags(WPARAM virtualKey, LPARAM lParam) {
  uint32_t flags = 0;
  if (KeyDown(VK_SHIFT)) flags |= EVENTFLAG_SHIFT_DOWN;
  if (KeyDown(VK_CONTROL)) flags |= EVENTFLAG_CONTROL_DOWN;
  if (KeyDown(VK_MENU)) flags |= EVENTFLAG_ALT_DOWN;
  if (KeyToggled(VK_NUMLOCK)) flags |= EVENTFLAG_NUM_LOCK_ON;
  if (KeyToggled(VK_CAPITAL)) flags |= EVENTFLAG_CAPS_LOCK_ON;
  // Bit 24 of lParam separates keys that share a virtual key code. The key pad's Enter has it set,
  // while the arrows and the Insert to Page Down group have it set only on the dedicated keys. An
  // Enter with lParam 0x011C0001 therefore counts as key pad, and a Home without the bit does too.
  const bool extended = (lParam & kExtendedKeyBit) != 0;
  switch (virtualKey) {
    case VK_RETURN:
      if (extended) flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
      if (!extended) flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_NUMLOCK:
    case 0x0C:  // VK_CLEAR
      flags |= EVENTFLAG_IS_KEY_PAD;
      break;
    case VK_SHIFT:
      flags |= SideFlag(VK_LSHIFT, VK_RSHIFT);
      break;
    case VK_CONTROL:
      flags |= SideFlag(VK_LCONTROL, VK_RCONTROL);
      break;
    case VK_MENU:
      flags |= SideFlag(VK_LMENU, VK_RMENU);
      break;
    case VK_LWIN:
      flags |= EVENTFLAG_IS_LEFT;
      break;
    case VK_RWIN:
      flags |= EVENTFLAG_IS_RIGHT;
      break;
    default:
      // The two ranges cover 0x60 to 0x6B and 0x6D to 0x6F; VK_SEPARATOR (0x6C) lies between them
      // and gets no key pad flag.
      if ((virtualKey >= VK_NUMPAD0 && virtualKey <= VK_ADD) ||
          (virtualKey >= VK_SUBTRACT && virtualKey <= VK_DIVIDE)) {
        flags |= EVENTFLAG_IS_KEY_PAD;
      }
      break;
  }
  return flags;
}

// ---- The control

CefControl::~CefControl() {
  // The filter comes off first, so the window sends no more messages to a control that is being
  // torn down. Closing is requested while the handler is still attached to this control.
  if (browserHandler) {
    if (window) window->RemoveMessageFilter(this);
    // The handler closes its browsers on the library's UI thread.
    if (browserHandler->GetMainBrowser()) browserHandler->CloseAllBrowser();
  }
  // Detach is needed even without a handler, because FinishInitialize makes the script bridge in
  // either case. BufferDC has no destructor, so its GDI handles would leak without the two
  // explicit releases that follow.
  Detach();
  viewBuffer.Release();
  popupBuffer.Release();
}

void CefControl::SetOwner(ui::Window* newWindow, ui::Box* newParent, bool initialize) {
  // Before Initialize there is no filter to move and no handler to tell. Afterwards the filter
  // must leave the old window before the base call replaces the window member.
  if (!browserHandler) {
    Control::SetOwner(newWindow, newParent, initialize);
    return;
  }
  if (window) window->RemoveMessageFilter(this);
  Control::SetOwner(newWindow, newParent, initialize);
  if (window) {
    window->AddMessageFilter(this);
    browserHandler->SetOwnerWindow(window->GetHWND());
  }
}

void CefControl::Initialize() {
  // The handler check keeps a repeated call from adding the filter twice or starting a second
  // browser. Without a window no browser is started, but the bridge and the framework's step still
  // follow.
  if (!browserHandler && window) {
    window->AddMessageFilter(this);
    StartBrowser();
  }
  FinishInitialize();
}

void CefControl::DoCreateBrowser() {
  // Creation is asynchronous: Browser() stays null when this returns, and the new browser is
  // reported through HandleAfterCreated.
  if (!browserHandler || browserHandler->GetMainBrowser()) return;
  CefWindowInfo info;
  info.SetAsWindowless(window ? window->GetHWND() : nullptr, transparentPainting);
  CefBrowserSettings settings;
  CefBrowserHost::CreateBrowser(info, browserHandler.get(), CefString(), settings, nullptr);
}

void CefControl::SetPosition(const RECT& rect) {
  Control::SetPosition(rect);
  // The handler gets the rectangle as the base class stored it, not the argument. The library lays
  // out and draws the page to the size it is told here.
  if (browserHandler) browserHandler->UpdateViewRect(position);
}

void CefControl::HandleAfterCreated(CefRefPtr<CefBrowser> browser) {
  // Size and hidden state are settled before the base call, so the attached callback receives a
  // browser that already matches the control.
  if (browserHandler) browserHandler->UpdateViewRect(position);
  // A control hidden before its browser existed: the page draws nothing until it is shown.
  if (browser && !IsVisible()) browser->GetHost()->WasHidden(true);
  CefControlBase::HandleAfterCreated(browser);
}

void CefControl::SetVisibleAnimated(bool show) {
  Control::SetVisibleAnimated(show);
  // Both visibility setters tell the library, which can stop drawing a hidden page. With no
  // browser yet, HandleAfterCreated catches up on the hidden state.
  if (CefRefPtr<CefBrowser> browser = Browser()) browser->GetHost()->WasHidden(!show);
}

void CefControl::SetInternalVisible(bool show) {
  Control::SetInternalVisible(show);
  if (CefRefPtr<CefBrowser> browser = Browser()) browser->GetHost()->WasHidden(!show);
}

void CefControl::HandleEvent(ui::EventArgs& event) {
  if (CefRefPtr<CefBrowser> browser = Browser()) {
    if (event.kind == ui::EventKind::InternalSetFocus) browser->GetHost()->SendFocusEvent(true);
    if (event.kind == ui::EventKind::InternalKillFocus) browser->GetHost()->SendFocusEvent(false);
  }
  Control::HandleEvent(event);
}

// ---- Frames

void CefControl::CopyFrame(BufferDC& target, const std::string& buffer, int width, int height) {
  // The bitmap is rebuilt only when the frame size changes or no valid one exists. A failed Init
  // leaves valid false, so the next frame tries again even if its size equals the stored one.
  if (target.width != width || target.height != height || !target.valid) {
    HWND owner = window ? window->GetHWND() : nullptr;
    // The window's DC serves only as a model for the memory DC and is returned at once. Without a
    // window Init gets null and fails, and the frame is dropped.
    HDC windowDc = owner ? GetDC(owner) : nullptr;
    target.Init(windowDc, width, height);
    if (windowDc) ReleaseDC(owner, windowDc);
  }
  // Widening before multiplying keeps the product out of int range limits. A buffer shorter than
  // this is not copied, since memcpy would read past its end.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (target.Usable() && target.description.bmBits && buffer.size() >= bytes) {
    std::memcpy(target.description.bmBits, buffer.data(), bytes);
  }
}

void CefControl::HandlePaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t type, const CefRenderHandler::RectList&,
                             const std::string* buffer, int width, int height) {
  if (!buffer) return;
  // A pop-up frame is kept only when a view frame exists to lie under it and HandlePopupSize has
  // already given its place.
  if (type == PET_VIEW) {
    CopyFrame(viewBuffer, *buffer, width, height);
  } else if (type == PET_POPUP && viewBuffer.Usable() && !popupRect.IsEmpty()) {
    CopyFrame(popupBuffer, *buffer, width, height);
  }
  Invalidate();
}

void CefControl::HandlePopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  // Showing needs no work here, as the size report and the frame follow. On hiding, the empty
  // rectangle alone stops Paint from drawing the pop-up; its buffer stays allocated for the next
  // one.
  if (show) return;
  popupRect = CefRect();
  if (browser) browser->GetHost()->Invalidate(PET_VIEW);
}

void CefControl::HandlePopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) {
  if (!rect.IsEmpty()) popupRect = rect;
}

void CefControl::Paint(ui::IRenderContext* context, const RECT& dirty) {
  Control::Paint(context, dirty);
  if (!context || !viewBuffer.Usable() || !Browser()) return;
  HDC target = context->GetDC();
  if (!target) return;
  const RECT& place = position;
  // The frame may lag the control's size by one frame: only what both have is copied.
  const int width = std::min<int>(place.right - place.left, viewBuffer.width);
  const int height = std::min<int>(place.bottom - place.top, viewBuffer.height);
  // If the control has grown to 1000 pixels while the frame is still 800 wide, 800 columns are
  // copied and the rest keeps what the base class painted.
  BitBlt(target, place.left, place.top, width, height, viewBuffer.dc, 0, 0, SRCCOPY);
  if (!popupRect.IsEmpty() && popupBuffer.Usable()) {
    // The pop-up goes on top, so it must come after the view. With popupRect.x at -5 it starts at
    // the control's left edge and its first 5 columns are skipped in the source.
    BitBlt(target, place.left + std::max(popupRect.x, 0), place.top + std::max(popupRect.y, 0), popupRect.width,
           popupRect.height, popupBuffer.dc, std::max(-popupRect.x, 0), std::max(-popupRect.y, 0), SRCCOPY);
  }
}

// ---- Input

bool CefControl::Inside(int x, int y) const {
  // The right and bottom edges are exclusive: with left 10 and right 110, x = 109 is inside and x
  // = 110 is not.
  return x >= position.left && x < position.right && y >= position.top && y < position.bottom;
}

CefMouseEvent CefControl::MouseEvent(int x, int y, WPARAM wParam) const {
  CefMouseEvent event;
  // With position.left at 100, a window x of 130 becomes 30 in the page. During capture the result
  // may be negative or beyond the page's size.
  event.x = x - position.left;
  event.y = y - position.top;
  event.modifiers = MouseEventFlags(wParam);
  return event;
}

void CefControl::SendWheel(CefRefPtr<CefBrowserHost> host, WPARAM wParam, LPARAM lParam, bool& handled) {
  HWND owner = window->GetHWND();
  // Wheel messages carry screen coordinates, unlike the other mouse messages. The casts to short
  // keep the sign on monitors left of or above the primary one: 0xFFF6 is -10, not 65526.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // Windows may send the wheel to the focused window while the pointer is over another, so the
  // window under the pointer is checked.
  if (WindowFromPoint(point) != owner) return;
  ScreenToClient(owner, &point);
  if (!Inside(point.x, point.y)) return;
  const int delta = static_cast<short>(HIWORD(wParam));
  const bool sideways = KeyDown(VK_SHIFT);
  // Shift turns vertical scrolling into horizontal: a high word of 0xFF88 is a delta of -120, sent
  // as (-120, 0) with Shift and (0, -120) without.
  host->SendMouseWheelEvent(MouseEvent(point.x, point.y, LOWORD(wParam)), sideways ? delta : 0, sideways ? 0 : delta);
  handled = true;
}

LRESULT CefControl::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (!IsVisible() || !IsEnabled() || !window) return 0;
  CefRefPtr<CefBrowser> browser = Browser();
  if (!browser) return 0;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // The point is in client coordinates and may be negative while the mouse is captured, hence the
  // signed casts. For key messages these two values mean nothing and are not used.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  const bool captured = window->IsCaptured();
  switch (message) {
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      host->SendCaptureLostEvent();
      handled = true;
      return 0;
    case WM_SETCURSOR: {
      POINT cursor = {};
      GetCursorPos(&cursor);
      ScreenToClient(window->GetHWND(), &cursor);
      if (!Inside(cursor.x, cursor.y)) return 0;
      // The default procedure applies the window class's cursor, which the handler set from
      // the page's own.
      DefWindowProcW(window->GetHWND(), message, wParam, lParam);
      handled = true;
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
      if (!HasFocus()) return 0;
      CefKeyEvent key;
      // For character messages wParam is no key code: the letter "a" is 0x61, which is also
      // VK_NUMPAD1, and would be flagged as key pad if KeyEventFlags received it.
      const bool character = message == WM_CHAR || message == WM_SYSCHAR;
      const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
      key.type = character ? KEYEVENT_CHAR : up ? KEYEVENT_KEYUP : KEYEVENT_RAWKEYDOWN;
      // A character message carries a character, not a key: only the modifiers apply.
      key.modifiers = character ? KeyEventFlags(0, 0) : KeyEventFlags(wParam, lParam);
      key.windows_key_code = static_cast<int>(wParam);
      key.native_key_code = static_cast<int>(lParam);
      // The three system messages (0x104 to 0x106) all follow the plain ones (0x100 to 0x102), so
      // one comparison tells them apart.
      key.is_system_key = message >= WM_SYSKEYDOWN ? 1 : 0;
      // A character message carries the UTF-16 unit the page should insert.
      if (character) key.character = key.unmodified_character = static_cast<char16_t>(wParam);
      host->SendKeyEvent(key);
      handled = true;
      return 0;
    }
    case WM_MOUSEMOVE:
      // While the window has the mouse captured, moves outside the control still count, so a drag
      // such as a text selection goes on past the edge.
      if (Inside(x, y) || captured) {
        lastMouse_ = {x, y};
        host->SendMouseMoveEvent(MouseEvent(x, y, wParam), false);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!Inside(x, y)) return 0;
      // Focus comes before the click because the key messages above are forwarded only while this
      // control has it.
      RequestFocus();
      host->SendMouseClickEvent(MouseEvent(x, y, wParam), ButtonOf(message), false, 1);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // A release outside is still reported under capture; otherwise the page would believe the
      // button is held after a drag that ends elsewhere.
      if (!Inside(x, y) && !captured) return 0;
      // Every release, the right one too, reports the point within the page.
      host->SendMouseClickEvent(MouseEvent(x, y, wParam), ButtonOf(message), true, 1);
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      if (!Inside(x, y)) return 0;
      host->SendMouseClickEvent(MouseEvent(x, y, wParam), MBT_LEFT, false, 2);
      handled = true;
      return 0;
    case WM_MOUSEWHEEL:
      SendWheel(host, wParam, lParam, handled);
      return 0;
    case WM_MOUSELEAVE:
      // The message carries no point: the page learns the mouse left from where it last was.
      if (lastMouse_.x == INT32_MIN || !Inside(lastMouse_.x, lastMouse_.y)) return 0;
      host->SendMouseMoveEvent(MouseEvent(lastMouse_.x, lastMouse_.y, 0), true);
      // Forgetting the point keeps a second leave message from being reported before the mouse has
      // moved over the control again.
      lastMouse_.x = INT32_MIN;
      handled = true;
      return 0;
    default:
      return 0;
  }
}

// ---- Developer tools

bool CefControl::OpenDevTools(ui::Control* viewControl) {
  auto* view = dynamic_cast<CefControl*>(viewControl);
  // True is returned on every path, so it does not tell the caller that the tools are open;
  // IsDevToolsOpen does.
  if (!view || devToolsOpen) return true;
  CefRefPtr<CefBrowser> browser = Browser();
  CefRefPtr<CefBrowser> viewBrowser = view->Browser();
  if (browser && viewBrowser) {
    CefWindowInfo info;
    info.SetAsWindowless(window ? window->GetHWND() : nullptr, transparentPainting);
    CefBrowserSettings settings;
    // The inspected page is this control's, but the client is the one of the view's browser, so
    // the tools' frames and reports go to the view's handler.
    browser->GetHost()->ShowDevTools(info, viewBrowser->GetHost()->GetClient(), settings, CefPoint());
    SetDevToolsOpen(true);
    return true;
  }
  if (!view->browserHandler) return true;
  // The tools need a browser on both sides, so the request waits on the view's handler. The wait
  // is tied to the view and the posted retry to this control. The retry runs the whole method
  // again on the main thread, where tools opened in the meantime end it.
  view->browserHandler->RunAfterCreated(view->BindWeak([this, view, alive = ShareWeakFlag()] {
    ThreadRegistry::PostTask(kMainThreadId, zbase::WeakCallback<std::function<void()>>(alive, [this, view] {
                               OpenDevTools(view);
                             }));
  }));
  return true;
}

}  // namespace zav_comp
