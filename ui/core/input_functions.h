// The touch and pointer functions of user32, which older Windows versions lack: looked up
// once per process and called through the saved addresses; a missing one is null and its
// input is skipped.
#pragma once

#include <windows.h>

namespace ui {

struct InputFunctions {
  BOOL(WINAPI* registerTouchWindow)(HWND, ULONG) = nullptr;
  BOOL(WINAPI* unregisterTouchWindow)(HWND) = nullptr;
  BOOL(WINAPI* getTouchInputInfo)(HTOUCHINPUT, UINT, PTOUCHINPUT, int) = nullptr;
  BOOL(WINAPI* closeTouchInputHandle)(HTOUCHINPUT) = nullptr;
  BOOL(WINAPI* getPointerType)(UINT32, POINTER_INPUT_TYPE*) = nullptr;
  BOOL(WINAPI* getPointerTouchInfo)(UINT32, POINTER_TOUCH_INFO*) = nullptr;
  BOOL(WINAPI* getPointerPenInfo)(UINT32, POINTER_PEN_INFO*) = nullptr;
};

// The functions this process found (thread-safe; looked up on first use).
const InputFunctions& SystemInputFunctions();

// Looks them up again, for tests that take functions away from the machine.
void ReloadSystemInputFunctionsForTesting();

}  // namespace ui
