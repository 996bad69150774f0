#include "launcher/windows/msg_box.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/open_boxes.h"

void MsgBox::SetButtonTextIds(const std::wstring& noKey, const std::wstring& yesKey) {
  view_.noButton = BoxText{true, noKey};
  view_.yesButton = BoxText{true, yesKey};
}

void MsgBox::SetButtonTexts(const std::wstring& noText, const std::wstring& yesText) {
  view_.noButton = BoxText{false, noText};
  view_.yesButton = BoxText{false, yesText};
}

bool MsgBox::Show(std::unique_ptr<MsgBox> box, HWND owner, std::function<void(int)> callback,
                  bool swapButtonLooks) {
  box->callback_ = std::move(callback);
  box->view_.swapButtonLooks = swapButtonLooks;
  return Open(std::move(box), kClassName, kClassName, owner);
}

void MsgBox::RecordView() {
  view_.window = handle();
  view_.owner = owner();
  RecordOpenBox(view_);
}

void MsgBox::OnCommand(WPARAM command) {
  switch (command) {
    case kBoxYes:
      if (!view_.yesButton.text.empty()) Answer(1);
      break;
    case kBoxNo:
      if (!view_.noButton.text.empty()) Answer(0);
      break;
    case kBoxCloseButton:
    case kBoxEscape:
      Answer(0);
      break;
    default:
      break;
  }
}

void MsgBox::OnSystemClose() { Answer(0); }

void MsgBox::Answer(int result) {
  PostResult(std::move(callback_), result);
  callback_ = nullptr;
  model_.messageBoxOpen = false;
  if (HWND mainWindow = model_.MainWindow()) {
    SendMessageW(mainWindow, LauncherMessage::RefreshTexts, 0, 0);
  }
  Close();
}
