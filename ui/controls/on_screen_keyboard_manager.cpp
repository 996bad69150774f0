/*
 * Brings the touch keyboard to a wanted state in two steps: a request stores the state and starts
 * a one-shot timer, then the check compares it with the keyboard's window. Hiding posts a close
 * command to that window; showing toggles the system's invocation object and falls back to
 * starting the keyboard program.
 */
#include "ui/controls/on_screen_keyboard_manager.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "ui/core/dpi_scale.h"
#include "ui/core/timer_service.h"

namespace ui {

namespace {

// Windows 8 is 6.2.
constexpr unsigned short kWindows8Minor = 2;
// The keyboard's invocation object: its class, the interface and the contexts it is made in.
constexpr CLSID kTipInvocationClass = {0x4ce576fa, 0x83dc, 0x4f88, {0x95, 0x1c, 0x9d, 0x07, 0x82, 0xb4, 0xe3, 0x76}};
constexpr IID kTipInvocationInterface = {0x37c994e7, 0x432b, 0x4834, {0xa2, 0xf7, 0xdc, 0xe1, 0xf1, 0x3b, 0x83, 0x4b}};
constexpr DWORD kInvocationContext = CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

bool KeyboardShown() {
  HWND keyboard = FindWindowW(kTouchKeyboardWindowClass, nullptr);
  if (!keyboard) return false;
  const LONG_PTR style = GetWindowLongPtrW(keyboard, GWL_STYLE);
  // The window can exist while the keyboard is not on screen, so finding it is not enough: it must
  // be visible and not disabled.
  return (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

}  // namespace

OnScreenKeyboardManager& OnScreenKeyboardManager::Instance() {
  static OnScreenKeyboardManager manager;
  return manager;
}

OnScreenKeyboardManager::OnScreenKeyboardManager() : supported_(IsWindowsVersionAtLeast(kWindows8Minor)) {}

void OnScreenKeyboardManager::ShowKeyboard(bool show) {
  if (!supported_) return;
  wantedVisible_ = show;
  TimerService::Instance().AddTimer(ShareWeakFlag(), BindWeak([this] { ApplyKeyboardState(); }),
                                    kKeyboardCheckDelayMs, 1);
}

void OnScreenKeyboardManager::ApplyKeyboardState() {
  const bool shown = KeyboardShown();
  if (shown == wantedVisible_) return;
  if (shown) {
    PostMessageW(FindWindowW(kTouchKeyboardWindowClass, nullptr), WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // Toggle flips the keyboard rather than showing it, so it is reached only once the check has
  // found the keyboard hidden and wanted.
  if (!ToggleThroughInvocation()) LaunchKeyboardProgram();
}

bool OnScreenKeyboardManager::ToggleThroughInvocation() {
  ITipInvocation* invocation = nullptr;
  const HRESULT result = CoCreateInstance(kTipInvocationClass, nullptr, kInvocationContext, kTipInvocationInterface,
                                          reinterpret_cast<void**>(&invocation));
  if (FAILED(result) || !invocation) return false;
  invocation->Toggle(GetDesktopWindow());
  invocation->Release();
  return true;
}

void OnScreenKeyboardManager::LaunchKeyboardProgram() {
  std::wstring path;
  const DWORD needed = GetEnvironmentVariableW(kKeyboardProgramVariable, nullptr, 0);
  // The size counts the terminator: 0 means the variable is missing and 1 that it is empty. A
  // value of 10 characters needs 11, and the second call then returns 10. Should the value have
  // grown in between, that call returns a larger size and the path is emptied, which selects the
  // default.
  if (needed > 1) {
    path.assign(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(kKeyboardProgramVariable, path.data(), needed);
    path.resize(length < needed ? length : 0);
  }
  path = path.empty() ? std::wstring(kKeyboardProgramDefaultPath) : path + kKeyboardProgramSubPath;
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}

}  // namespace ui
