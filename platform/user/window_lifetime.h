// Destroying windows, shared by DestroyWindow and by a creation that its window refuses.
#pragma once

#include <windows.h>

namespace platform::user {

// Destroys a window of the calling thread with its owned windows and children, sending
// WM_DESTROY and WM_NCDESTROY in Windows' order. Without the kernel lock.
void DestroyWindowTree(HWND window);

}  // namespace platform::user
