/*
 * Runs a box's life from Open to the destruction of its window, around one window procedure. Open
 * hands the object to the window it creates; from then on commands and close requests reach the
 * derived class through that procedure, and WM_NCDESTROY deletes the object.
 */
#include "launcher/windows/box_window.h"

#include "base/thread_registry.h"
#include "launcher/windows/native_window_class.h"
#include "launcher/windows/open_boxes.h"

namespace {

constexpr DWORD kBoxStyle = 0xCE0000;

}  // namespace

BoxWindow::~BoxWindow() { ForgetOpenBox(window_); }

bool BoxWindow::Open(std::unique_ptr<BoxWindow> box, const wchar_t* className,
                     const wchar_t* windowName, HWND owner) {
  if (!EnsureWindowClass(className, &Procedure)) return false;
  box->owner_ = owner;
  // The procedure accepts every creation it sees, so a failure leaves the box to `box`.
  if (!CreateWindowExW(WS_EX_LAYERED, className, windowName, kBoxStyle, 0, 0, 0, 0, owner,
                       nullptr, GetModuleHandleW(nullptr), box.get())) {
    return false;
  }
  BoxWindow* shown = box.release();  // its window owns it now
  EnableWindow(owner, FALSE);
  ShowWindow(shown->window_, SW_SHOW);
  SetForegroundWindow(shown->window_);
  shown->RecordView();
  return true;
}

void BoxWindow::Close() {
  // The owner is enabled before the box goes, because Windows would otherwise activate some other
  // window while the owner is still disabled.
  EnableWindow(owner_, TRUE);
  SetForegroundWindow(owner_);
  // The object is deleted during this call, so no member may be touched afterwards.
  DestroyWindow(window_);
}

void BoxWindow::PostResult(std::function<void(int)> callback, int result) {
  if (!callback) return;
  ThreadRegistry::PostTask(kMainThreadId,
                           [callback = std::move(callback), result] { callback(result); });
}

LRESULT CALLBACK BoxWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxWindow* box = WindowOwner<BoxWindow>(window, message, lParam);
  // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no box is tied to the
  // window yet.
  if (!box) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      box->window_ = window;
      break;
    case WM_COMMAND:
      box->OnCommand(wParam);
      return 0;
    case WM_CLOSE:
      box->OnSystemClose();
      return 0;
    case WM_NCDESTROY:
      delete box;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
