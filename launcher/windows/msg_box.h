// The message box: a title, a content and a detail text, and the buttons "btn_no" and
// "btn_yes", over an owner window. "btn_yes" answers 1; "btn_no", the close button, the system
// close command and Escape answer 0. The answer is posted to the UI thread, exactly once, and
// closing the box marks that no message box is open and tells the main window to refresh its
// texts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "launcher/windows/box_view.h"
#include "launcher/windows/box_window.h"

class LauncherData;

class MsgBox : public BoxWindow {
 public:
  static constexpr const wchar_t* kClassName = L"MsgBox";

  explicit MsgBox(LauncherData& model) : model_(model) {}

  void SetTitle(BoxText title) { view_.title = std::move(title); }
  void SetContent(BoxText content) { view_.content = std::move(content); }
  void SetDetail(BoxText detail) { view_.detail = std::move(detail); }
  // The two buttons' texts as language-table keys; an empty one hides its button.
  void SetButtonTextIds(const std::wstring& noKey, const std::wstring& yesKey);
  // The two buttons' texts as literal texts; an empty one hides its button.
  void SetButtonTexts(const std::wstring& noText, const std::wstring& yesText);

  // Shows the box over `owner`, which is disabled until it closes; the window takes the box.
  // False when it could not be shown: the callback is then never called.
  static bool Show(std::unique_ptr<MsgBox> box, HWND owner, std::function<void(int)> callback,
                   bool swapButtonLooks);

 private:
  void OnCommand(WPARAM command) override;
  void OnSystemClose() override;
  void RecordView() override;
  // Posts the answer and closes.
  void Answer(int result);

  LauncherData& model_;
  MessageBoxView view_;
  std::function<void(int)> callback_;
};
