/*
 * Looks up the touch and pointer functions of user32 by name and keeps them in one process-wide
 * table, filled on first use.
 */
#include "ui/core/input_functions.h"

namespace ui {
namespace {

template <class Function>
void Find(HMODULE user32, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

InputFunctions LookUp() {
  InputFunctions functions;
  // Takes no reference on the module, so there is nothing to release.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return functions;
  Find(user32, "RegisterTouchWindow", functions.registerTouchWindow);
  Find(user32, "UnregisterTouchWindow", functions.unregisterTouchWindow);
  Find(user32, "GetTouchInputInfo", functions.getTouchInputInfo);
  Find(user32, "CloseTouchInputHandle", functions.closeTouchInputHandle);
  Find(user32, "GetPointerType", functions.getPointerType);
  Find(user32, "GetPointerTouchInfo", functions.getPointerTouchInfo);
  Find(user32, "GetPointerPenInfo", functions.getPointerPenInfo);
  return functions;
}

InputFunctions& Stored() {
  static InputFunctions functions = LookUp();
  return functions;
}

}  // namespace

const InputFunctions& SystemInputFunctions() { return Stored(); }

// Overwrites the table in place: references handed out earlier see the new addresses. No other
// thread may be reading it meanwhile.
void ReloadSystemInputFunctionsForTesting() { Stored() = LookUp(); }

}  // namespace ui
