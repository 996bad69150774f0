// What the program asked of the input method (imm32), in order, for tests to read.
#pragma once

#include <imm.h>

#include <vector>

namespace platform::testing {

struct ImmCall {
  enum class Kind { GetContext, ReleaseContext, SetCompositionWindow };
  Kind kind;
  HWND window;
  HIMC context;
  COMPOSITIONFORM form;  // SetCompositionWindow's
};

std::vector<ImmCall> RecordedImmCalls();
void ClearRecordedImmCalls();

}  // namespace platform::testing
