// imm32: the stand-in has no input method. Each window has one input context; the calls are
// recorded for tests (platform/testing/imm.h).
#include <imm.h>

#include <mutex>

#include "platform/testing/imm.h"

namespace platform::testing {
namespace {

std::mutex callsLock;
std::vector<ImmCall>& Calls() {
  static std::vector<ImmCall> calls;
  return calls;
}

void Record(ImmCall call) {
  std::lock_guard guard(callsLock);
  Calls().push_back(call);
}

}  // namespace

std::vector<ImmCall> RecordedImmCalls() {
  std::lock_guard guard(callsLock);
  return Calls();
}

void ClearRecordedImmCalls() {
  std::lock_guard guard(callsLock);
  Calls().clear();
}

}  // namespace platform::testing

using platform::testing::ImmCall;

HIMC WINAPI ImmGetContext(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The window's own context: its handle serves as the context's.
  HIMC context = reinterpret_cast<HIMC>(window);
  platform::testing::Record(ImmCall{ImmCall::Kind::GetContext, window, context, {}});
  return context;
}

BOOL WINAPI ImmReleaseContext(HWND window, HIMC context) {
  platform::testing::Record(ImmCall{ImmCall::Kind::ReleaseContext, window, context, {}});
  return context != nullptr;
}

BOOL WINAPI ImmSetCompositionWindow(HIMC context, LPCOMPOSITIONFORM form) {
  if (!context || !form) return FALSE;
  platform::testing::Record(ImmCall{ImmCall::Kind::SetCompositionWindow, nullptr, context, *form});
  return TRUE;
}
