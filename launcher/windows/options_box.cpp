#include "launcher/windows/options_box.h"

#include "launcher/windows/open_boxes.h"

OptionsBox::OptionsBox(std::wstring contentKey, std::wstring groupName,
                       std::vector<std::wstring> optionKeys, int32_t selected,
                       std::wstring confirmKey) {
  view_.contentKey = std::move(contentKey);
  view_.groupName = std::move(groupName);
  view_.optionKeys = std::move(optionKeys);
  view_.selected = selected;
  view_.confirmKey = std::move(confirmKey);
}

bool OptionsBox::Show(std::unique_ptr<OptionsBox> box, HWND owner,
                      std::function<void(int)> callback) {
  box->callback_ = std::move(callback);
  return Open(std::move(box), kClassName, kWindowName, owner);
}

void OptionsBox::RecordView() {
  view_.window = handle();
  view_.owner = owner();
  RecordOpenBox(view_);
}

void OptionsBox::OnCommand(WPARAM command) {
  switch (command) {
    case kBoxOk:
      Answer();
      return;
    case kBoxCloseButton:
    case kBoxEscape:
      Close();
      return;
    default:
      if (command >= kBoxFirstOption) Choose(command - kBoxFirstOption);
      return;
  }
}

void OptionsBox::OnSystemClose() { Answer(); }

void OptionsBox::Choose(size_t index) {
  if (index >= view_.optionKeys.size()) return;
  view_.selected = static_cast<int32_t>(index);
  RecordView();
}

void OptionsBox::Answer() {
  PostResult(std::move(callback_), view_.selected);
  callback_ = nullptr;
  Close();
}
