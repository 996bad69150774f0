// The virtual-key codes of X key symbols, as a Windows keyboard names the same keys.
#pragma once

#include <windows.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::display {

// The virtual key of the symbol a key makes at its first level (what it shows without Shift);
// 0 for a symbol no virtual key names, which is then typed as its character.
UINT VirtualKeyOfKeysym(xkb_keysym_t symbol);

}  // namespace platform::display
