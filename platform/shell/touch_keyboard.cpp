// The Windows touch keyboard as far as a program sees it: its window of class
// "IPTip_Main_Window", which the SC_CLOSE system command hides, and its invocation object, made
// by CoCreateInstance, whose one method after IUnknown's toggles the keyboard: shown when it
// was hidden or disabled, hidden when it was shown. The tests decide whether the object can be
// made and read how often it toggled (platform/testing/touch_keyboard.h).
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/testing/touch_keyboard.h"

namespace {

// No window handle is stored; the functions here find the keyboard by this class name.
constexpr const wchar_t* kKeyboardWindowClass = L"IPTip_Main_Window";
// The invocation object's class and interface.
constexpr CLSID kTipInvocationClass = {0x4ce576fa, 0x83dc, 0x4f88, {0x95, 0x1c, 0x9d, 0x07, 0x82, 0xb4, 0xe3, 0x76}};
constexpr IID kTipInvocationInterface = {0x37c994e7, 0x432b, 0x4834, {0xa2, 0xf7, 0xdc, 0xe1, 0xf1, 0x3b, 0x83, 0x4b}};
constexpr IID kUnknownInterface = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Off at first, so CoCreateInstance fails until a ScopedTouchKeyboard turns it on.
std::atomic<bool> invocationAvailable{false};
std::atomic<int> toggleCount{0};

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

LRESULT CALLBACK KeyboardWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The low four bits of wParam are masked off because the system uses them itself: 0xF062 becomes
  // 0xF060, which is SC_CLOSE. Returning without DefWindowProcW keeps the window alive, merely
  // hidden, so it can be found and shown again.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    ShowWindow(window, SW_HIDE);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterKeyboardClass() {
  // Registering the same class name twice fails, so the first result is kept for later calls, a
  // failure included.
  static const bool registered = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &KeyboardWindowProc;
    windowClass.lpszClassName = kKeyboardWindowClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

HWND CreateKeyboardWindow() {
  if (!RegisterKeyboardClass()) return nullptr;
  // Without WS_VISIBLE in the style the window starts hidden; the callers decide whether to show
  // it.
  return CreateWindowExW(WS_EX_TOOLWINDOW, kKeyboardWindowClass, L"", WS_POPUP, 0, 0, 800, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

// The invocation object's interface: IUnknown, then Toggle.
struct TipInvocation : public IUnknown {
  // Callers reach this by its place in the virtual table, so it must remain the first method after
  // IUnknown's three.
  virtual HRESULT Toggle(HWND desktop) = 0;
};

class TipInvocationObject final : public TipInvocation {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!SameGuid(iid, kTipInvocationInterface) && !SameGuid(iid, kUnknownInterface)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Toggle(HWND) override {
    // Counted before the window is looked for, so a toggle that ends in E_FAIL counts too.
    ++toggleCount;
    HWND keyboard = FindWindowW(kKeyboardWindowClass, nullptr);
    if (!keyboard) keyboard = CreateKeyboardWindow();
    if (!keyboard) return E_FAIL;
    const LONG_PTR style = GetWindowLongPtrW(keyboard, GWL_STYLE);
    // A visible but disabled keyboard counts as not shown, so toggling enables it instead of
    // hiding it. KeyboardShown uses the same test.
    const bool shown = (style & WS_VISIBLE) && !(style & WS_DISABLED);
    if (shown) {
      ShowWindow(keyboard, SW_HIDE);
    } else {
      EnableWindow(keyboard, TRUE);
      // Shown without activation, so the program's window stays the active one.
      ShowWindow(keyboard, SW_SHOWNOACTIVATE);
    }
    return S_OK;
  }

 private:
  // Private, so outside code cannot delete the object and has to go through Release.
  ~TipInvocationObject() = default;
  std::atomic<ULONG> references_{1};
};

}  // namespace

HRESULT WINAPI CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // When the tests withhold the object, the answer is the same as for an unknown class.
  if (!SameGuid(classId, kTipInvocationClass) || !invocationAvailable) return REGDB_E_CLASSNOTREG;
  if (outer) return E_NOINTERFACE;
  auto* created = new TipInvocationObject();
  const HRESULT result = created->QueryInterface(iid, object);
  // Drops the creation reference. After a successful query the count goes from 2 to 1, the
  // caller's; after a refused interface it reaches 0 and the object deletes itself.
  created->Release();
  return result;
}

namespace platform::testing {

// The earlier setting is saved before it is overwritten, so nested scopes restore it in turn. The
// toggle count restarts at zero and is not restored.
ScopedTouchKeyboard::ScopedTouchKeyboard(bool invocationObject) : previous_(invocationAvailable.load()) {
  invocationAvailable = invocationObject;
  toggleCount = 0;
}

ScopedTouchKeyboard::~ScopedTouchKeyboard() {
  invocationAvailable = previous_;
  // Removing the window keeps its state from leaking into the next scope.
  if (HWND keyboard = FindWindowW(kKeyboardWindowClass, nullptr)) DestroyWindow(keyboard);
}

HWND ScopedTouchKeyboard::ShowKeyboardWindow(bool visible, bool enabled) {
  HWND keyboard = FindWindowW(kKeyboardWindowClass, nullptr);
  if (!keyboard) keyboard = CreateKeyboardWindow();
  if (!keyboard) return nullptr;
  // The enabled state is set before showing, and applies to a hidden window too.
  EnableWindow(keyboard, enabled ? TRUE : FALSE);
  ShowWindow(keyboard, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
  return keyboard;
}

bool ScopedTouchKeyboard::KeyboardShown() {
  HWND keyboard = FindWindowW(kKeyboardWindowClass, nullptr);
  if (!keyboard) return false;
  const LONG_PTR style = GetWindowLongPtrW(keyboard, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

int ScopedTouchKeyboard::Toggles() { return toggleCount; }

}  // namespace platform::testing
