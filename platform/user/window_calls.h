// Calling window procedures, on the window's own thread or by sending to it.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/kernel/wait.h"
#include "platform/user/window_record.h"

namespace platform::user {

// Calls the procedure of a window of the calling thread; 0 when the window is gone or
// belongs to another thread. Without the kernel lock.
LRESULT CallLocalProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs `action` on the thread of a window of this process (at once on that thread itself),
// waiting for it as SendMessageW waits; 0 when the window is gone before it ran. Without the
// kernel lock.
LRESULT RunOnWindowThread(HWND window, std::function<LRESULT()> action);

// Ends a change of a record under `lock`: a top-level window's new state is published to
// the session after the lock is released. `lock` is released either way.
void ReleaseAndPublish(KernelLock& lock, WindowRecord& record);

}  // namespace platform::user
