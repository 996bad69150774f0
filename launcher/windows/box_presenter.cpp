#include "launcher/windows/box_presenter.h"

#include "launcher/core/launcher_data.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/options_box.h"

namespace {

// The request's own owner, else the main window; null when that is no live window.
HWND OwnerOf(HWND owner, const LauncherData& model) {
  if (!owner) owner = model.MainWindow();
  return owner && IsWindow(owner) ? owner : nullptr;
}

// The key when there is one, else the literal text.
BoxText TextOf(const std::wstring& key, const std::wstring& text) {
  return key.empty() ? BoxText{false, text} : BoxText{true, key};
}

}  // namespace

void ShowMessageBoxRequest(const MessageBoxRequest& request) {
  LauncherData& model = *request.model;
  HWND owner = OwnerOf(request.owner, model);
  if (!owner) {
    // Nothing will close a box, so nothing else would clear the mark that one is open.
    if (!MsgBox::AnyOpen()) model.messageBoxOpen = false;
    return;
  }
  auto* box = new MsgBox(model);
  box->SetTitle(TextOf(request.titleKey, request.titleText));
  box->SetContent(TextOf(request.contentKey, request.contentText));
  box->SetDetail(TextOf(request.detailKey, request.detailText));
  if (!request.noKey.empty() || !request.yesKey.empty()) {
    box->SetButtonTextIds(request.noKey, request.yesKey);
  } else {
    box->SetButtonTexts(request.noText, request.yesText);
  }
  // A box that cannot be made is deleted there, which clears the mark as well.
  box->Show(owner, request.callback, request.swapButtonLooks);
}

void ShowOptionsBoxRequest(const OptionsBoxRequest& request) {
  HWND owner = OwnerOf(request.owner, *request.model);
  if (!owner) return;
  auto* box = new OptionsBox(BoxText{true, request.contentKey}, request.groupName, true, request.optionKeys,
                             request.selected, BoxText{true, request.confirmKey});
  box->Show(owner, request.callback);
}
