// The windows and window classes of this process. Every function here is called with the
// kernel lock held (platform/kernel/wait.h), which guards all of the desktop's state.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/kernel/wait.h"
#include "platform/user/window_record.h"

namespace platform::user {

// The handle GetDesktopWindow returns; never a record of its own.
HWND DesktopHandle();

// The live record of a window of this process, or null (also for the desktop and for
// windows of other processes).
std::shared_ptr<WindowRecord> FindWindowRecord(HWND window);
void AddWindowRecord(std::shared_ptr<WindowRecord> record);
// Forgets the window: its handle is invalid from now on.
void RemoveWindowRecord(HWND window);
// Every window of this process.
std::vector<std::shared_ptr<WindowRecord>> AllWindowRecords();

// Whether `window` is `ancestor` or one of its descendants.
bool IsSameOrDescendant(HWND window, HWND ancestor);
// The top-level window that holds `window` (itself when it is top-level).
HWND TopLevelAncestor(HWND window);

std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name, HINSTANCE instance);
// False when a class of the name is already registered for the instance.
bool AddWindowClass(std::shared_ptr<WindowClass> windowClass);
void RemoveWindowClass(const std::shared_ptr<WindowClass>& windowClass);
// The atom of a class name; 0 when the atom table is full.
ATOM ClassAtom(std::wstring_view name);

}  // namespace platform::user
