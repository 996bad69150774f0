// The keyboard the headless desktop has: a US layout. Scan codes and flags of key messages,
// and the characters keys make.
#pragma once

#include <windows.h>

#include "platform/user/thread_queue.h"

namespace platform::user {

// The lParam of a key message: repeat count 1, scan code, extended-key bit, Alt held,
// previous state, transition.
LPARAM KeyMessageFlags(UINT virtualKey, bool down, bool wasDown, bool altDown);

// The character the key makes with the key state (Shift, Caps Lock, Ctrl, Num Lock); 0 for
// none.
WCHAR CharacterOf(UINT virtualKey, const KeyStates& keys);

}  // namespace platform::user
