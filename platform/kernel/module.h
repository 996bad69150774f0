// Which module handles name the executable.
#pragma once

#include <windows.h>

namespace platform {

// Null, the handle given to wWinMain and the executable's load address all name the
// executable (the stand-in loads no modules of its own).
bool IsExecutableModule(HMODULE module);

}  // namespace platform
