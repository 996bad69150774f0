// Test API: the cursor that the program set last with SetCursor.
#pragma once

#include <string>

namespace platform::testing {

// "arrow", "hand", "ibeam", "wait", "cross", "sizeall", "no" or "help"; empty when none is set.
std::wstring CurrentCursorName();
void ResetCursor();

}  // namespace platform::testing
