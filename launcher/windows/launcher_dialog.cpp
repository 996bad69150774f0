/*
 * Runs the shared life of a modal-style dialog, from disabling its owner to giving it back and
 * reporting one result. OpenOver creates the window, stores the callback and disables the owner.
 * Answer and Dismiss share the answered_ flag, so whichever comes first decides the outcome, and
 * both end in Close. Close and OnDestroy both go through ReleaseOwner, where ownerReleased_ lets
 * the work happen once.
 */
#include "launcher/windows/launcher_dialog.h"

#include <memory>
#include <utility>

#include "base/thread_registry.h"
#include "ui/controls/label.h"

void ShowBoxText(ui::Control* control, const BoxText& text) {
  auto* label = dynamic_cast<ui::Label*>(control);
  if (!label) return;
  if (text.isId) {
    label->SetTextId(text.text, false);
  } else {
    label->SetText(text.text);
  }
}

bool LauncherDialog::OpenOver(HWND owner, const wchar_t* windowName, ResultCallback callback) {
  // A window whose layout cannot be built deletes its object while it is being created.
  const std::weak_ptr<zbase::WeakFlag> alive = ShareWeakFlag();
  if (!CreateNative(owner, windowName, kStyle, 0, true, RECT{0, 0, 0, 0})) {
    // An expired flag means the failed creation has already deleted the object, so a second delete
    // would hit freed memory; a live flag leaves the deletion to this line.
    if (!alive.expired()) delete this;
    return false;
  }
  callback_ = std::move(callback);
  if (owner) {
    EnableWindow(owner, FALSE);
    ownerReleased_ = false;
  }
  CenterOverOwner();
  Show(true, true);
  // Painted at once: its controls are arranged before any input that follows reaches them (a
  // layered window's paint request waits behind the input in its queue).
  PaintWindow();
  return true;
}

LRESULT LauncherDialog::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Windows uses the low four bits of wParam itself, so they are masked off first: 0xF063 becomes
  // 0xF060, which is SC_CLOSE.
  if ((wParam & 0xFFF0) != SC_CLOSE) return ui::WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
  OnCloseCommand();
  return 0;
}

LRESULT LauncherDialog::OnKeyDown(UINT message, WPARAM wParam, LPARAM, bool& handled) {
  if (message == WM_KEYDOWN && OnDialogKey(wParam)) return 0;
  handled = false;
  return 0;
}

bool LauncherDialog::Close(UINT code) {
  // The owner is enabled before the dialog goes, because Windows cannot activate a disabled window
  // and would bring another one forward.
  ReleaseOwner();
  return WindowImplBase::Close(code);
}

void LauncherDialog::Answer(int result) {
  if (answered_) return;
  answered_ = true;
  ResultCallback callback = std::move(callback_);
  callback_ = nullptr;
  Close(0);
  if (!callback) return;
  ThreadRegistry::PostTask(kMainThreadId, [callback = std::move(callback), result] { callback(result); });
}

void LauncherDialog::Dismiss() {
  if (answered_) return;
  answered_ = true;
  callback_ = nullptr;
  Close(0);
}

LRESULT LauncherDialog::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  ReleaseOwner();
  return WindowImplBase::OnDestroy(message, wParam, lParam, handled);
}

void LauncherDialog::ReleaseOwner() {
  if (ownerReleased_) return;
  ownerReleased_ = true;
  HWND owner = GetWindow(GetHWND(), GW_OWNER);
  if (!owner) return;
  EnableWindow(owner, TRUE);
  SetFocus(owner);
}
