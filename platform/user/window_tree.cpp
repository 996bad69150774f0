// The desktop's windows as a tree: GetDesktopWindow, GetWindow, EnumWindows, SetParent, GetParent,
// GetAncestor, FindWindowW, GetWindowThreadProcessId. Top-level windows of every process of the session are the
// desktop's children, in their order from the top down.
#include <unistd.h>
#include <windows.h>

#include <algorithm>

#include "platform/user/desktop.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"
#include "platform/user/window_calls.h"
#include "platform/user/window_painting.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace {

std::vector<HWND> TopLevelHandles() {
  std::vector<HWND> handles;
  for (const auto& window : user::ListTopLevelWindows()) handles.push_back(window.handle);
  return handles;
}

// `relation` must be first, last, next or previous. Among A, B, C, next of B is C and previous of
// A is null; first and last work even when `window` is not in the list.
HWND Relative(const std::vector<HWND>& siblings, HWND window, UINT relation) {
  if (siblings.empty()) return nullptr;
  if (relation == GW_HWNDFIRST) return siblings.front();
  if (relation == GW_HWNDLAST) return siblings.back();
  auto it = std::find(siblings.begin(), siblings.end(), window);
  if (it == siblings.end()) return nullptr;
  if (relation == GW_HWNDNEXT) return it + 1 == siblings.end() ? nullptr : *(it + 1);
  return it == siblings.begin() ? nullptr : *(it - 1);  // GW_HWNDPREV
}

// What GetWindow needs to know of a window: its siblings (null for the top-level list,
// read without the kernel lock), first child and owner.
struct Family {
  bool found = false;
  bool topLevel = false;
  std::vector<HWND> siblings;
  HWND firstChild = nullptr;
  HWND owner = nullptr;
};

// Asks three sources in turn: the desktop itself, this process's records and the published
// top-level windows.
Family FamilyOf(HWND window) {
  Family family;
  if (window == user::DesktopHandle()) {
    family.found = true;
    std::vector<HWND> all = TopLevelHandles();
    family.firstChild = all.empty() ? nullptr : all.front();
    return family;
  }
  {
    KernelLock lock = LockKernel();
    if (auto record = user::FindWindowRecord(window)) {
      family.found = true;
      family.topLevel = record->IsTopLevel();
      family.firstChild = record->children.empty() ? nullptr : record->children.front();
      family.owner = record->owner;
      if (auto parent = user::FindWindowRecord(record->parent)) family.siblings = parent->children;
    }
  }
  // A window of another process has no record here, only its published entry, so its first child
  // stays null.
  if (!family.found) {
    auto published = user::FindPublishedWindow(window);
    if (!published) return family;
    family.found = true;
    family.topLevel = true;
    family.owner = published->owner;
  }
  if (family.topLevel) family.siblings = TopLevelHandles();
  return family;
}

// A null `wanted` matches everything; case is folded on both sides, so "NOTES" finds "Notes".
bool Matches(LPCWSTR wanted, const std::wstring& actual) {
  return !wanted || user::FoldCase(wanted) == user::FoldCase(actual);
}

}  // namespace

HWND WINAPI GetDesktopWindow() { return user::DesktopHandle(); }

HWND WINAPI GetWindow(HWND window, UINT relation) {
  if (relation > GW_CHILD) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Family family = FamilyOf(window);
  if (!family.found) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (relation == GW_CHILD) return family.firstChild;
  if (relation == GW_OWNER) return family.owner;
  return Relative(family.siblings, window, relation);
}

BOOL WINAPI EnumWindows(WNDENUMPROC procedure, LPARAM data) {
  if (!procedure) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The handles are copied first, so the procedure may create or destroy windows while the loop
  // runs; those gone by their turn are skipped below.
  for (HWND window : TopLevelHandles()) {
    if (!IsWindow(window)) continue;
    if (!procedure(window, data)) return FALSE;
  }
  return TRUE;
}

// Null and the desktop both make the window top-level. Returns the former parent, the desktop for
// a top-level window, so null means failure only.
HWND WINAPI SetParent(HWND window, HWND newParent) {
  if (newParent == user::DesktopHandle()) newParent = nullptr;
  bool wasTopLevel;
  bool topLevel;
  HWND previous;
  {
    KernelLock lock = LockKernel();
    auto record = user::FindWindowRecord(window);
    if (!record || (newParent && !user::FindWindowRecord(newParent))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Hanging a window under itself or a descendant would close a loop, and walks up the parents
    // would not end.
    if (newParent && user::IsSameOrDescendant(newParent, window)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    previous = record->parent ? record->parent : user::DesktopHandle();
    // The state before and after decides on the published list: a window that ends top-level is
    // published, one that stops being top-level is withdrawn, one that stays a child needs
    // neither.
    wasTopLevel = record->IsTopLevel();
    user::Reparent(*record, newParent);
    topLevel = record->IsTopLevel();
    if (topLevel) {
      user::ReleaseAndPublish(lock, *record);
    }
  }
  if (wasTopLevel && !topLevel) user::WithdrawWindow(window);
  // Comes last, because it looks up the top-level window through the new parent.
  user::FollowWindowGeometry(window);
  return previous;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  // A class atom is a small number in place of a pointer; Matches would read it as a string.
  if (className && IS_INTRESOURCE(className)) {
    SetLastError(ERROR_NOT_SUPPORTED);  // classes are found by name only
    return nullptr;
  }
  for (const auto& window : user::ListTopLevelWindows()) {
    if (Matches(className, window.className) && Matches(windowName, window.title)) {
      return window.handle;
    }
  }
  return nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  DWORD threadId = 0;
  DWORD process = 0;
  {
    KernelLock lock = LockKernel();
    if (auto record = user::FindWindowRecord(window)) {
      threadId = record->queue->thread_id();
      process = static_cast<DWORD>(getpid());
    }
  }
  // Thread id 0 stands for "no record here", so windows of other processes are looked up next.
  // `processId` is written only on success.
  if (!threadId) {
    auto published = user::FindPublishedWindow(window);
    if (!published) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    threadId = published->threadId;
    process = published->processId;
  }
  if (processId) *processId = process;
  return threadId;
}

HWND WINAPI GetParent(HWND window) {
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return nullptr;
  // A window with neither WS_CHILD nor WS_POPUP gets null even when it has an owner, and that null
  // comes without an error set here.
  if (record->style & WS_CHILD) return record->parent;
  return (record->style & WS_POPUP) ? record->owner : nullptr;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
  if (window == user::DesktopHandle()) return nullptr;
  KernelLock lock = LockKernel();
  auto record = user::FindWindowRecordOrFail(window);
  if (!record) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return record->parent ? record->parent : user::DesktopHandle();
    case GA_ROOT:
      return user::TopLevelAncestor(window);
    case GA_ROOTOWNER: {
      // Climbs the parents first, then the owners: a dialog owned by a palette owned by the main
      // window gives the main window. The climb ends at an owner that has no record in this
      // process.
      auto root = user::FindWindowRecord(user::TopLevelAncestor(window));
      while (auto owner = user::FindWindowRecord(root->owner)) root = owner;
      return root->handle;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}
