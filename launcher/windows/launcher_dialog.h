// The common part of the launcher's dialogs: a skinned window over an owner window. Opening it
// disables the owner, centres the dialog over it and shows it with the focus; closing enables
// the owner again, gives it the focus and fades the dialog out.
//
// A dialog answers at most once. The first answer closes the dialog and posts the result
// callback, with its own copy of the callback, to the UI thread, so the caller hears of it on a
// later turn of the loop even when the dialog is gone by then. Whatever reaches the dialog during
// the fade-out that follows (a second click, Escape, Enter, the system close command) answers
// nothing: the callers rely on hearing once (two applied settings, two exits otherwise).
//
// UI thread only. The object deletes itself when its native window is destroyed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/controls/window_impl_base.h"

namespace ui {
class Control;
}

// A text of a dialog: a language-table key, shown as that key's text, or a literal text.
struct BoxText {
  bool isId = false;
  std::wstring text;
};

// Shows the text on the control when it is a label (the key's text follows language changes);
// nothing for another control or none.
void ShowBoxText(ui::Control* control, const BoxText& text);

class LauncherDialog : public ui::WindowImplBase {
 public:
  // Caption, system menu, sizing frame and minimise box; the skinned base removes the caption.
  static constexpr DWORD kStyle = 0xCE0000;
  using ResultCallback = std::function<void(int result)>;

  // Enables and focuses the owner, then fades out and closes (Window::Close).
  bool Close(UINT code) override;

  // True once the dialog has answered or been dismissed.
  bool Answered() const { return answered_; }

  std::wstring ClassName() const override { return className_; }
  std::wstring LayoutFolder() const override { return layoutFolder_; }
  std::wstring LayoutFile() const override { return layoutFile_; }
  // The system close command answers as the dialog's OnCloseCommand says; other commands go to
  // the base.
  LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // A key goes to the dialog's OnDialogKey first, then on to the focused control unless the
  // dialog kept it.
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 protected:
  // The window class and the layout file ("<folder>/<file>" of the theme) of the dialog.
  LauncherDialog(const wchar_t* className, const wchar_t* layoutFolder, const wchar_t* layoutFile)
      : className_(className), layoutFolder_(layoutFolder), layoutFile_(layoutFile) {}

  // The answer to the system close command.
  virtual void OnCloseCommand() = 0;
  // The dialog's answer to a key pressed in it (Escape, Enter); true keeps the key from the
  // focused control.
  virtual bool OnDialogKey(WPARAM key) = 0;

  // Creates the native window over `owner` (layered, an empty rectangle; the layout sizes it).
  // On success keeps the callback, disables the owner, centres the dialog over it and shows it
  // with the focus. The window owns the object from this call on: on failure the object is
  // deleted here and the callback dropped.
  bool OpenOver(HWND owner, const wchar_t* windowName, ResultCallback callback);

  // The first answer closes the dialog and posts the callback with `result`; later ones do
  // nothing.
  void Answer(int result);
  // The first answer closes the dialog without calling the callback; later ones do nothing.
  void Dismiss();

  // A dialog destroyed without closing (its owner went first) still gives the owner back.
  LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // Enables the owner and gives it the focus, once.
  void ReleaseOwner();

  const wchar_t* className_;
  const wchar_t* layoutFolder_;
  const wchar_t* layoutFile_;
  ResultCallback callback_;
  bool answered_ = false;
  bool ownerReleased_ = true;  // nothing to give back until the owner is disabled
};
