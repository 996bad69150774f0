// The launcher's message box: a title, a content text, a detail text and up to two buttons,
// "btn_yes" and "btn_no", over an owner window. "btn_yes" answers 1; "btn_no", "btn_close",
// Escape and the system close command answer 0 (LauncherDialog: once, on the UI thread). A
// button without a text is hidden. Closing the box marks that no message box is open and tells
// the main window to refresh its texts.
//
// The launcher never builds one directly: every box is requested through
// LauncherData::ShowMessageBox, from any thread, and shown on the UI thread (box_presenter.h).
// UI thread only; the object deletes itself with its window.
#pragma once

#include <functional>
#include <string>

#include "launcher/windows/launcher_dialog.h"
#include "ui/controls/button.h"

class LauncherData;

class MsgBox : public LauncherDialog {
 public:
  static constexpr const wchar_t* kClassName = L"MsgBox";
  static constexpr const wchar_t* kLayoutFolder = L"msgbox";
  static constexpr const wchar_t* kLayoutFile = L"skin.xml";

  explicit MsgBox(LauncherData& model);

  void SetTitle(BoxText title) { title_ = std::move(title); }
  void SetContent(BoxText content) { content_ = std::move(content); }
  void SetDetail(BoxText detail) { detail_ = std::move(detail); }
  // The buttons' texts as language-table keys; an empty one hides its button.
  void SetButtonTextIds(const std::wstring& noKey, const std::wstring& yesKey);
  // The buttons' texts as literal texts; an empty one hides its button.
  void SetButtonTexts(const std::wstring& noText, const std::wstring& yesText);

  // Creates and shows the box over `owner`; with `swapButtonLooks` the yes button wears the no
  // button's look and the other way round. The window owns the box from here on; false when it
  // could not be made: the box is then gone and the callback is never called.
  bool Show(HWND owner, ResultCallback callback, bool swapButtonLooks);
  // Answer 1 or 0 (only the first answer counts).
  void Confirm();
  void Cancel();

  // Any message box open in this process.
  static bool AnyOpen() { return openCount_ > 0; }

  bool Close(UINT code) override;
  void OnLayoutReady() override;

 protected:
  void OnCloseCommand() override;
  bool OnDialogKey(WPARAM key) override;
  ~MsgBox() override;

 private:
  bool OnButtonClick(ui::EventArgs* event);
  // Exchanges the two buttons' images and text colours of every state.
  void SwapButtonLooks();
  // Clears the model's mark when no other box is open, and has the main window refresh.
  void MarkClosed();

  LauncherData& model_;
  BoxText title_;
  BoxText content_;
  BoxText detail_;
  bool buttonsAreIds_ = false;
  std::wstring noText_;
  std::wstring yesText_;
  ui::Button* noButton_ = nullptr;
  ui::Button* yesButton_ = nullptr;
  bool closed_ = false;

  static int openCount_;
};
