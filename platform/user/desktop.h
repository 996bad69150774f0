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
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
std::shared_ptr<WindowRecord> FindWindowRecordOrFail(HWND window);
void AddWindowRecord(std::shared_ptr<WindowRecord> record);
// Forgets the window: its handle is invalid from now on.
void RemoveWindowRecord(HWND window);
// Every window of this process.
std::vector<std::shared_ptr<WindowRecord>> AllWindowRecords();

// This process's top-level windows in the desktop's order, from the top down: topmost
// windows (WS_EX_TOPMOST) above the others, each group newest or last raised first.
const std::vector<HWND>& TopLevelOrder();
// Puts the window at the top of its group (HWND_BOTTOM: at the bottom of the order).
void RaiseTopLevel(HWND window, bool toBottom = false);

// Moves the window under another parent (null: the desktop), at the top of its siblings.
void Reparent(WindowRecord& record, HWND newParent);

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
