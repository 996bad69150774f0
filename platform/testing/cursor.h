// Test API: the cursor that the program set last with SetCursor.
#pragma once

#include <string>

namespace platform::testing {

// The name of a system cursor ("arrow", "hand", "ibeam", "sizewe", ...); empty when none is set.
std::wstring CurrentCursorName();
void ResetCursor();

}  // namespace platform::testing
