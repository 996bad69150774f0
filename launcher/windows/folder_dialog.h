// The folder picker: the shell's folder browser, which blocks the thread that shows it, run on
// a thread of its own by the modal runner (zav_comp::AsyncModalRunnerManager) so that the UI
// thread goes on. The answer comes back to the UI thread as a posted task: 1 and the chosen
// folder, or 0 and an empty text when the user cancelled, chose an item that has no
// file-system path (a virtual folder), or the launcher exited meanwhile (the runner ends the
// browser with WM_QUIT).
//
// The opener makes one with its own window as owner and a callback bound weakly to itself (an
// opener that has closed ignores a late answer), and hands it to StartModal. RunModal runs on
// the runner's thread and touches nothing of the UI thread's.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <utility>

#include "base/modal_wnd_base.h"

class FolderDialog : public ModalWndBase {
 public:
  // 1 with the folder, or 0 with an empty text.
  using ResultCallback = std::function<void(int chosen, const std::wstring& folder)>;

  // File-system folders only, no further than the domain, the resizable browser.
  static constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_NEWDIALOGSTYLE;

  explicit FolderDialog(HWND owner);

  void SetTitle(const std::wstring& title) { title_ = title; }
  void SetCallback(ResultCallback callback) { callback_ = std::move(callback); }

  // Shows the browser and posts the answer to the UI thread.
  void RunModal() override;

 private:
  // The chosen item's file-system path; empty when it has none.
  static std::wstring PathOf(PIDLIST_ABSOLUTE item);
  void PostAnswer(int chosen, const std::wstring& folder) const;

  std::wstring title_;
  std::wstring resultPath_;
  BROWSEINFOW browseInfo_ = {};
  ResultCallback callback_;
};
