#include "platform/cef/browser_window.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/cef/browser_impl.h"
#include "platform/cef/library.h"

namespace cefstub {
namespace {

// Posted to the window by the library when its browser has closed: only the window's own
// thread may destroy it.
constexpr UINT kDestroyMessage = WM_APP + 0x4CE;

CefRefPtr<Browser> WindowBrowser(HWND window) {
  return Library::Get().FindBrowser(static_cast<ViewId>(GetWindowLongPtrW(window, GWLP_USERDATA)));
}

LRESULT CALLBACK BrowserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

}  // namespace cefstub
