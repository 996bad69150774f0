// ui::OnScreenKeyboardManager shows the Windows touch keyboard while a text field has the
// keyboard focus and hides it when the field loses it, on Windows 8 and later. Requests are
// not acted on at once: the wanted state is recorded and compared with the keyboard 10 ms
// later, so that a hide and a show that follow each other (the focus moving from one field to
// the next) end in one decision on the last wanted state.
//
// UI thread only (the check runs from the timer service); the singleton's creation is
// thread-safe. It lives from its first use to process exit.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <string>

#include "base/weak_callback.h"

namespace ui {

// The touch keyboard's invocation object, made by the system: IUnknown, then the toggle. Not
// local to one file: the object comes from elsewhere, which a local type would let the
// compiler assume impossible.
struct ITipInvocation : public IUnknown {
  virtual HRESULT Toggle(HWND desktop) = 0;
};

// The touch keyboard's window class.
inline constexpr const wchar_t* kTouchKeyboardWindowClass = L"IPTip_Main_Window";
// The delay before a request is compared with the keyboard.
inline constexpr uint32_t kKeyboardCheckDelayMs = 10;
// The keyboard program, below the common program files folder.
inline constexpr const wchar_t* kKeyboardProgramVariable = L"CommonProgramW6432";
inline constexpr const wchar_t* kKeyboardProgramSubPath = L"\\microsoft shared\\ink\\TabTip.exe";
inline constexpr const wchar_t* kKeyboardProgramDefaultPath =
    L"C:\\\\Program Files\\Common Files\\microsoft shared\\ink\\TabTip.exe";

class OnScreenKeyboardManager : public zbase::SupportWeakCallback {
 public:
  static OnScreenKeyboardManager& Instance();

  // Made for one process by Instance; tests make their own. Reads the Windows version once.
  OnScreenKeyboardManager();

  // Records the wanted state and checks it 10 ms later; nothing before Windows 8.
  void ShowKeyboard(bool show);
  // Shows or hides the keyboard when it is not as wanted.
  void ApplyKeyboardState();

  bool WantedVisible() const { return wantedVisible_; }

 private:
  // Starts "TabTip.exe", for a machine without the invocation object.
  static void LaunchKeyboardProgram();
  // The keyboard is toggled through its invocation object; false when there is none.
  static bool ToggleThroughInvocation();

  bool supported_ = false;
  bool wantedVisible_ = false;
};

}  // namespace ui
