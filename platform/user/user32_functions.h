// The functions of user32 that the launcher looks up at run time, because older Windows
// versions lack them: touch and pointer input and DPI awareness.
#pragma once

#include <span>

#include "platform/kernel/system_modules.h"

namespace platform::user {

std::span<const SystemFunction> User32Functions();

// Whether the machine has the function, as GetProcAddress would find it.
bool User32Has(const char* name);

}  // namespace platform::user
