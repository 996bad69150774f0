// Pop-up menus: CreatePopupMenu, AppendMenuW, DestroyMenu, and TrackPopupMenuEx, the system's
// modal menu loop. Nobody clicks on the headless desktop: the loop runs until the menu is
// ended through platform/testing/menus.h (or a WM_QUIT arrives).
#include <windows.h>

#include <unordered_map>

#include "platform/user/desktop.h"
#include "platform/user/menu_table.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_calls.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

namespace platform::user {
namespace {

// Handles are counted numbers, not pointers, so a handle kept after its menu is destroyed finds
// nothing instead of a newer menu.
struct MenuTable {
  std::unordered_map<HMENU, std::vector<MenuItem>> menus;
  uintptr_t nextHandle = 0x30000;  // never reused within a run
};

// Allocated once and never freed, so the table outlives static destructors.
MenuTable& Menus() {
  static auto* table = new MenuTable;
  return *table;
}

// Dispatches the thread's messages until the menu has ended.
void RunMenuLoop(ThreadQueue& queue, TrackedMenuState& state) {
  const MessageFilter everything;
  for (;;) {
    {
      // The lock covers only the look at the flag; messages are dispatched further down without
      // it.
      KernelLock lock = LockKernel();
      if (state.ended) return;
    }
    MSG message;
    if (TakeMessage(queue, everything, true, message)) {
      if (message.message == WM_QUIT) {
        // The loops below the menu must end too.
        PostQuitMessage(static_cast<int>(message.wParam));
        KernelLock lock = LockKernel();
        state.ended = true;
        // A quit counts as no choice, so TrackPopupMenuEx then posts no WM_COMMAND.
        state.choice = 0;
        return;
      }
      // A message that a filter handled is neither translated nor dispatched; the loop goes back
      // to check whether the menu has ended.
      if (CallMsgFilterW(&message, MSGF_MENU)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    uint64_t nextTimer;
    {
      KernelLock lock = LockKernel();
      nextTimer = queue.NextTimerDue();
    }
    // The condition tests the ended flag as well as the queue, because a menu can end without any
    // message arriving. The next timer's due time bounds the wait.
    WaitOnQueue(
        queue, {}, nextTimer, [&] { return state.ended || queue.HasMessageFor(everything); }, true);
  }
}

}  // namespace

// The result points into the table. Adding other menus leaves it valid, but destroying this one
// does not, so it must be used under the kernel lock.
const std::vector<MenuItem>* FindMenuItems(HMENU menu) {
  auto it = Menus().menus.find(menu);
  return it == Menus().menus.end() ? nullptr : &it->second;
}

}  // namespace platform::user

HMENU WINAPI CreateMenu() { return CreatePopupMenu(); }

HMENU WINAPI CreatePopupMenu() {
  KernelLock lock = LockKernel();
  user::MenuTable& table = user::Menus();
  HMENU menu = reinterpret_cast<HMENU>(table.nextHandle);
  table.nextHandle += 4;
  // Indexing creates the empty entry, which makes a menu without items a valid one.
  table.menus[menu];
  return menu;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  KernelLock lock = LockKernel();
  auto it = user::Menus().menus.find(menu);
  if (it == user::Menus().menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  user::MenuItem item{flags, id, {}};
  // A separator's text is dropped even if the caller passes one, and a null text is stored as
  // empty.
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  it->second.push_back(std::move(item));
  return TRUE;
}

BOOL WINAPI DestroyMenu(HMENU menu) {
  KernelLock lock = LockKernel();
  auto& menus = user::Menus().menus;
  auto it = menus.find(menu);
  if (it == menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Sub-menus go with the menu that holds them; one destroyed before is simply gone.
  std::vector<HMENU> doomed = {menu};
  // The items are read before the erase that frees them. A sub-menu held twice, or a menu that
  // holds itself, is not found the second time and is skipped, so the loop ends.
  while (!doomed.empty()) {
    auto found = menus.find(doomed.back());
    doomed.pop_back();
    if (found == menus.end()) continue;
    for (const user::MenuItem& item : found->second) {
      // For an MF_POPUP item the id is the sub-menu's handle.
      if (item.flags & MF_POPUP) doomed.push_back(reinterpret_cast<HMENU>(item.id));
    }
    menus.erase(found);
  }
  return TRUE;
}

// Returns only once the menu has ended. The state lives in this stack frame while the queue points
// to it, so every path that sets the pointer must clear it before returning.
BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  user::ThreadQueue& queue = user::CurrentQueue();
  user::TrackedMenuState state{menu, owner, {x, y}, flags};
  {
    KernelLock lock = LockKernel();
    if (!user::FindMenuItems(menu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    auto record = user::FindWindowRecord(owner);
    // The owner's procedure is called directly below, so the window must belong to the calling
    // thread.
    if (!record || record->queue.get() != &queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // A thread tracks one menu at a time; a nested call fails and leaves the outer menu's state in
    // place.
    if (queue.trackedMenu) {
      SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
      return FALSE;
    }
    queue.trackedMenu = &state;
  }
  WPARAM menuParam = reinterpret_cast<WPARAM>(menu);
  user::CallLocalProcedure(owner, WM_ENTERMENULOOP, TRUE, 0);
  user::CallLocalProcedure(owner, WM_INITMENUPOPUP, menuParam, 0);
  user::RunMenuLoop(queue, state);
  user::CallLocalProcedure(owner, WM_UNINITMENUPOPUP, menuParam, 0);
  user::CallLocalProcedure(owner, WM_EXITMENULOOP, TRUE, 0);
  UINT_PTR choice;
  {
    KernelLock lock = LockKernel();
    // The pointer is cleared and the choice read under one lock, so the choice cannot change in
    // between.
    queue.trackedMenu = nullptr;
    choice = state.choice;
  }
  // With TPM_RETURNCMD the choice itself is the result and no WM_COMMAND is posted; otherwise the
  // result is TRUE even when nothing was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice && !(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, choice, 0);
  return TRUE;
}
