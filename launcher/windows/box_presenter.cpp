#include "launcher/windows/box_presenter.h"

#include <memory>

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
  HWND owner = OwnerOf(request.owner, *request.model);
  if (!owner) return;
  auto box = std::make_unique<MsgBox>(*request.model);
  box->SetTitle(TextOf(request.titleKey, request.titleText));
  box->SetContent(TextOf(request.contentKey, request.contentText));
  box->SetDetail(TextOf(request.detailKey, request.detailText));
  if (!request.noKey.empty() || !request.yesKey.empty()) {
    box->SetButtonTextIds(request.noKey, request.yesKey);
  } else {
    box->SetButtonTexts(request.noText, request.yesText);
  }
  MsgBox::Show(std::move(box), owner, request.callback, request.swapButtonLooks);
}

void ShowOptionsBoxRequest(const OptionsBoxRequest& request) {
  HWND owner = OwnerOf(request.owner, *request.model);
  if (!owner) return;
  auto box = std::make_unique<OptionsBox>(request.contentKey, request.groupName,
                                          request.optionKeys, request.selected,
                                          request.confirmKey);
  OptionsBox::Show(std::move(box), owner, request.callback);
}
