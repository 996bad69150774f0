#include "platform/cef/browser_window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/cef/browser_impl.h"
#include "platform/cef/library.h"

namespace cefstub {
namespace {

// Posted to the window by the library when its browser has closed: only the window's own
// thread may destroy it.
constexpr UINT kDestroyMessage = WM_APP + 0x4CE;

// Posted to the window to give it the keyboard focus (SetFocus works on the window's own
// thread only).
constexpr UINT kFocusMessage = WM_APP + 0x4CF;

CefRefPtr<Browser> WindowBrowser(HWND window) {
  return Library::Get().FindBrowser(static_cast<ViewId>(GetWindowLongPtrW(window, GWLP_USERDATA)));
}

// What the window remembers of the mouse between messages. Each window's messages are handled
// on its own thread, so each thread keeps the state of its windows.
struct MouseState {
  bool tracking = false;  // a WM_MOUSELEAVE was asked for
  bool inside = false;    // the page was told the pointer is over it
  int clickCount = 1;     // of the last press, which its release repeats
  POINT last = {};        // the last position, in client coordinates
  bool releasing = false; // the window lets the mouse go itself: the page lost nothing
};
thread_local std::map<HWND, MouseState> mouseStates;

bool IsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
bool IsToggled(int virtualKey) { return (GetKeyState(virtualKey) & 0x0001) != 0; }

// The modifier keys and locks as the thread's key state has them for the message in hand.
uint32_t KeyboardFlags() {
  uint32_t flags = 0;
  if (IsDown(VK_SHIFT)) flags |= EVENTFLAG_SHIFT_DOWN;
  if (IsDown(VK_CONTROL)) flags |= EVENTFLAG_CONTROL_DOWN;
  if (IsDown(VK_MENU)) flags |= EVENTFLAG_ALT_DOWN;
  if (IsToggled(VK_CAPITAL)) flags |= EVENTFLAG_CAPS_LOCK_ON;
  if (IsToggled(VK_NUMLOCK)) flags |= EVENTFLAG_NUM_LOCK_ON;
  return flags;
}

// A mouse message's flags: its MK_ bits, with Alt and the locks from the key state.
uint32_t MouseFlags(WPARAM wParam) {
  uint32_t flags = KeyboardFlags() & ~(EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN);
  if (wParam & MK_SHIFT) flags |= EVENTFLAG_SHIFT_DOWN;
  if (wParam & MK_CONTROL) flags |= EVENTFLAG_CONTROL_DOWN;
  if (wParam & MK_LBUTTON) flags |= EVENTFLAG_LEFT_MOUSE_BUTTON;
  if (wParam & MK_MBUTTON) flags |= EVENTFLAG_MIDDLE_MOUSE_BUTTON;
  if (wParam & MK_RBUTTON) flags |= EVENTFLAG_RIGHT_MOUSE_BUTTON;
  return flags;
}

// Where a key is: the numeric keypad, or the left or right one of a pair. The extended-key
// bit tells the keypad's Enter from the main one, and the main block's navigation keys from
// the keypad's (which come without it).
uint32_t KeyLocationFlags(WPARAM key, LPARAM lParam) {
  const bool extended = (lParam & (LPARAM{1} << 24)) != 0;
  const UINT scanCode = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  constexpr UINT kRightShiftScanCode = 0x36;
  switch (key) {
    case VK_RETURN:
      return extended ? EVENTFLAG_IS_KEY_PAD : 0;
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
      return extended ? 0 : EVENTFLAG_IS_KEY_PAD;
    case VK_NUMLOCK: case VK_MULTIPLY: case VK_ADD: case VK_SUBTRACT: case VK_DECIMAL: case VK_DIVIDE:
      return EVENTFLAG_IS_KEY_PAD;
    case VK_SHIFT:
      return scanCode == kRightShiftScanCode ? EVENTFLAG_IS_RIGHT : EVENTFLAG_IS_LEFT;
    case VK_CONTROL:
    case VK_MENU:
      return extended ? EVENTFLAG_IS_RIGHT : EVENTFLAG_IS_LEFT;
    case VK_LWIN:
      return EVENTFLAG_IS_LEFT;
    case VK_RWIN:
      return EVENTFLAG_IS_RIGHT;
    default:
      return key >= VK_NUMPAD0 && key <= VK_NUMPAD9 ? EVENTFLAG_IS_KEY_PAD : 0;
  }
}

// A keyboard message as the library's key event: key messages carry the virtual key,
// character messages the UTF-16 unit (a character beyond U+FFFF comes as its two halves).
CefKeyEvent KeyEventOf(UINT message, WPARAM wParam, LPARAM lParam) {
  CefKeyEvent event;
  const bool character = message == WM_CHAR || message == WM_SYSCHAR;
  const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  event.type = character ? KEYEVENT_CHAR : up ? KEYEVENT_KEYUP : KEYEVENT_RAWKEYDOWN;
  event.windows_key_code = static_cast<int>(wParam);
  event.native_key_code = static_cast<int>(lParam);
  event.is_system_key = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
  event.modifiers = KeyboardFlags() | (character ? 0 : KeyLocationFlags(wParam, lParam));
  if (character) event.character = event.unmodified_character = static_cast<char16_t>(wParam);
  return event;
}

CefMouseEvent MouseEventAt(POINT client, WPARAM wParam) {
  CefMouseEvent event;
  event.x = client.x;
  event.y = client.y;
  event.modifiers = MouseFlags(wParam);
  return event;
}

POINT ClientPoint(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Tells the page the pointer has left it, once.
void LeavePage(const CefRefPtr<CefBrowserHost>& host, MouseState& mouse) {
  if (!mouse.inside) return;
  mouse.inside = false;
  const WPARAM keys = (IsDown(VK_SHIFT) ? MK_SHIFT : 0) | (IsDown(VK_CONTROL) ? MK_CONTROL : 0);
  host->SendMouseMoveEvent(MouseEventAt(mouse.last, keys), true);
}

bool AnyButtonDown(WPARAM wParam) { return (wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0; }

// The mouse, the wheel, the keyboard and the focus the window gets go to its page, as the
// off-screen host's Send*Event calls bring a windowless browser's; true when it was one of them.
bool ForwardInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  cef_mouse_button_type_t button = MBT_LEFT;
  bool up = false;
  bool doubleClick = false;
  switch (message) {
    case WM_LBUTTONDOWN: break;
    case WM_LBUTTONDBLCLK: doubleClick = true; break;
    case WM_LBUTTONUP: up = true; break;
    case WM_MBUTTONDOWN: button = MBT_MIDDLE; break;
    case WM_MBUTTONDBLCLK: button = MBT_MIDDLE, doubleClick = true; break;
    case WM_MBUTTONUP: button = MBT_MIDDLE, up = true; break;
    case WM_RBUTTONDOWN: button = MBT_RIGHT; break;
    case WM_RBUTTONDBLCLK: button = MBT_RIGHT, doubleClick = true; break;
    case WM_RBUTTONUP: button = MBT_RIGHT, up = true; break;
    case WM_MOUSEMOVE: case WM_MOUSELEAVE: case WM_MOUSEWHEEL: case WM_CAPTURECHANGED:
    case WM_SETFOCUS: case WM_KILLFOCUS: case kFocusMessage:
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
      break;
    default:
      return false;
  }
  CefRefPtr<Browser> browser = WindowBrowser(window);
  if (!browser || browser->closing) return true;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  MouseState& mouse = mouseStates[window];
  switch (message) {
    case WM_MOUSEMOVE: {
      if (!mouse.tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
        mouse.tracking = TrackMouseEvent(&track) != FALSE;
      }
      mouse.last = ClientPoint(lParam);
      mouse.inside = true;
      host->SendMouseMoveEvent(MouseEventAt(mouse.last, wParam), false);
      return true;
    }
    case WM_MOUSELEAVE:
      mouse.tracking = false;
      // A drag holds the pointer in the page until its release.
      if (GetCapture() != window) LeavePage(host, mouse);
      return true;
    case WM_MOUSEWHEEL: {
      // The wheel's point is on the screen.
      POINT point = ClientPoint(lParam);
      ScreenToClient(window, &point);
      host->SendMouseWheelEvent(MouseEventAt(point, GET_KEYSTATE_WPARAM(wParam)), 0, GET_WHEEL_DELTA_WPARAM(wParam));
      return true;
    }
    case WM_CAPTURECHANGED:
      if (!mouse.releasing && reinterpret_cast<HWND>(lParam) != window) host->SendCaptureLostEvent();
      return true;
    case kFocusMessage:
      if (GetFocus() != window) SetFocus(window);
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      host->SendFocusEvent(message == WM_SETFOCUS);
      return true;
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
      host->SendKeyEvent(KeyEventOf(message, wParam, lParam));
      return true;
    default:
      break;
  }
  // A button: a press takes the focus and the mouse (a drag goes on outside the window), the
  // release of the last button lets the mouse go.
  const POINT point = ClientPoint(lParam);
  mouse.last = point;
  if (!up) {
    if (GetFocus() != window) SetFocus(window);
    if (GetCapture() != window) SetCapture(window);
    mouse.clickCount = doubleClick ? 2 : 1;
  }
  host->SendMouseClickEvent(MouseEventAt(point, wParam), button, up, mouse.clickCount);
  if (up && !AnyButtonDown(wParam) && GetCapture() == window) {
    mouse.releasing = true;
    ReleaseCapture();
    mouse.releasing = false;
    // A drag that ended outside the window leaves the page.
    RECT client = {};
    POINT cursor = {};
    GetClientRect(window, &client);
    const bool over = GetCursorPos(&cursor) && ScreenToClient(window, &cursor) && cursor.x >= client.left &&
                      cursor.x < client.right && cursor.y >= client.top && cursor.y < client.bottom;
    if (!over) LeavePage(host, mouse);
  }
  return true;
}

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ForwardInput(window, message, wParam, lParam)) {
    // The system keys keep their meaning for the window around the page (Alt+F4 closes it).
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) return DefWindowProcW(window, message, wParam, lParam);
    return 0;
  }
  switch (message) {
    case WM_SIZE:
      // The page follows the window: the engine draws at its new size.
      if (CefRefPtr<Browser> browser = WindowBrowser(window)) ApplyViewRect(browser, false);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the next frame covers the window
    case kDestroyMessage:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      // A window destroyed with its parent takes its browser with it.
      if (CefRefPtr<Browser> browser = WindowBrowser(window); browser && !browser->closing) {
        browser->GetHost()->CloseBrowser(true);
      }
      return 0;
    case WM_NCDESTROY:
      mouseStates.erase(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterBrowserWindowClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = BrowserWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kBrowserWindowClass;
    RegisterClassExW(&windowClass);
  });
}

}  // namespace

bool IsWindowed(const CefWindowInfo& info) { return !info.windowless_rendering_enabled && info.parent_window; }

HWND CreateBrowserWindow(const CefWindowInfo& info, ViewId view) {
  if (!IsWindow(info.parent_window)) return nullptr;
  RegisterBrowserWindowClass();
  const DWORD style = (info.style ? info.style : WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP) |
                      WS_CHILD;
  HWND window = CreateWindowExW(info.ex_style, kBrowserWindowClass, info.window_name.ToWString().c_str(), style,
                                info.x, info.y, info.width, info.height, info.parent_window, info.menu,
                                GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(view));
  return window;
}

bool BrowserWindowSize(HWND window, int& width, int& height) {
  RECT client = {};
  if (!GetClientRect(window, &client)) return false;
  width = client.right - client.left;
  height = client.bottom - client.top;
  return true;
}

void PaintBrowserWindow(HWND window, const Pixels& frame) {
  if (frame.width <= 0 || frame.height <= 0) return;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = frame.width;
  info.bmiHeader.biHeight = -frame.height;  // top-down, as the engine's rows come
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return;
  std::memcpy(bits, frame.bytes.data(), std::min(frame.bytes.size(), size_t(frame.width) * frame.height * 4));
  HDC target = GetDC(window);
  if (target) {
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(target, 0, 0, frame.width, frame.height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    ReleaseDC(window, target);
  }
  DeleteObject(bitmap);
}

void DestroyBrowserWindow(HWND window) {
  if (window) PostMessageW(window, kDestroyMessage, 0, 0);
}

void FocusBrowserWindow(HWND window) {
  if (window) PostMessageW(window, kFocusMessage, 0, 0);
}

}  // namespace cefstub
