/*
 * Builds the options box from its layout and keeps the index of the chosen option in selected_.
 * OnLayoutReady fills in the question, the options and the OK text; an option's Select event then
 * overwrites selected_, which Submit hands to Answer. Clicks are handled on the root box, so a
 * button is told by its sender's name.
 */
#include "launcher/windows/options_box.h"

#include <charconv>
#include <string>

#include "ui/controls/button.h"
#include "ui/controls/option.h"
#include "ui/core/box_kinds.h"
#include "ui/core/event_args.h"

OptionsBox::OptionsBox(BoxText content, std::wstring groupName, bool optionsAreIds,
                       std::vector<std::wstring> options, int32_t selected, BoxText okText)
    : LauncherDialog(kClassName, kLayoutFolder, kLayoutFile),
      content_(std::move(content)),
      groupName_(std::move(groupName)),
      optionsAreIds_(optionsAreIds),
      options_(std::move(options)),
      selected_(selected),
      okText_(std::move(okText)) {}

bool OptionsBox::Show(HWND owner, ResultCallback callback) {
  return OpenOver(owner, kWindowName, std::move(callback));
}

void OptionsBox::Submit() { Answer(selected_); }

void OptionsBox::OnLayoutReady() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnButtonClick(event); }));
  }
  ShowBoxText(ControlByName(L"content"), content_);
  if (auto* list = dynamic_cast<ui::VBox*>(ControlByName(L"option_vlist"))) AddOptions(*list);
  if (auto* ok = dynamic_cast<ui::Button*>(ControlByName(L"btn_ok"))) {
    ShowBoxText(ok, okText_);
    ok->RequestFocus();
  }
}

void OptionsBox::AddOptions(ui::Box& list) {
  for (size_t i = 0; i < options_.size(); ++i) {
    const int32_t index = static_cast<int32_t>(i);
    auto* option = new ui::Option();
    option->ApplyClassNames(kOptionClass);
    // The option has no window yet: it joins the window's group when it is added.
    option->SetGroup(groupName_);
    ShowBoxText(option, BoxText{optionsAreIds_, options_[i]});
    // A refused option is still owned here and must be deleted. The later ones keep their own
    // index, so an answer still counts positions in options_.
    if (!list.AddAt(option, index)) {
      delete option;
      continue;
    }
    option->ApplyClassNames(kOptionWindowClass);
    // Marked before the Select handler is attached, so the initial choice does not pass through
    // the handler.
    option->SetSelected(index == selected_, false);
    option->SetDataIdUtf8(std::to_string(index));
    option->AttachEvent(ui::EventKind::Select, BindWeak([this](ui::EventArgs* event) {
      if (!event || !event->sender) return true;
      // The data id is the decimal index written above.
      const std::string id = event->sender->DataIdUtf8();
      int32_t value = 0;
      const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
      // The whole id must be a number: "12" selects 12, while "12x" or an empty id leaves the
      // earlier choice standing.
      if (error == std::errc() && end == id.data() + id.size()) selected_ = value;
      return true;
    }));
  }
}

bool OptionsBox::OnButtonClick(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->name;
  if (name == L"btn_ok") {
    Submit();
  } else if (name == L"btn_close") {
    Dismiss();
  }
  return true;
}

void OptionsBox::OnCloseCommand() { Submit(); }

bool OptionsBox::OnDialogKey(WPARAM key) {
  // False tells the caller that the key was not used up here.
  if (key != VK_ESCAPE) return false;
  Dismiss();
  return true;
}
