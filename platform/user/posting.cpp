// Posting: PostMessageW, PostThreadMessageW, PostQuitMessage. A post to a window of another
// process of the session goes through that process's socket (process_messages.h).
#include <windows.h>

#include "platform/user/desktop.h"
#include "platform/user/process_messages.h"
#include "platform/user/thread_queue.h"
#include "platform/user/top_level_windows.h"

using platform::KernelLock;
using platform::LockKernel;
namespace user = platform::user;

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Its data lives only as long as the sender waits: it can only be sent.
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (window == HWND_BROADCAST) {
    // Every top-level window of the session, this process's own among them; a window that has
    // gone meanwhile is no failure of the broadcast.
    for (const user::PublishedWindow& target : user::ListTopLevelWindows()) {
      PostMessageW(target.handle, message, wParam, lParam);
    }
    return TRUE;
  }
  MSG posted = {window, message, wParam, lParam, GetTickCount(), {}};
  user::ThreadQueue& current = user::CurrentQueue();
  KernelLock lock = LockKernel();
  if (!window) return current.Post(posted);
  if (auto record = user::FindWindowRecord(window)) return record->queue->Post(posted);
  lock.unlock();
  if (auto published = user::FindPublishedWindow(window)) {
    return user::PostToProcess(*published, message, wParam, lParam);
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  KernelLock lock = LockKernel();
  auto queue = user::QueueOfThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return queue->Post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {}});
}

void WINAPI PostQuitMessage(int exitCode) {
  user::ThreadQueue& current = user::CurrentQueue();
  KernelLock lock = LockKernel();
  current.quitRequested = true;
  current.quitCode = exitCode;
  current.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  current.NotifyWaiters();
}
