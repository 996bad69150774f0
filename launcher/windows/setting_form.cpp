/*
 * Builds the settings dialog's three tabs, keeps labels and scroll position in step, and turns
 * buttons and keys into one answer. OnLayoutReady copies the model's settings first, because the
 * pages made by BuildTabs read that copy through the form pointer they get. A chosen label leads
 * to SelectTab, which scrolls the pages; a scroll leads to OnPageScroll, which marks the label in
 * turn, and currentTab_ is shared by both.
 */
#include "launcher/windows/setting_form.h"

#include <string>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/setting_pages.h"
#include "ui/controls/list_box.h"
#include "ui/core/box.h"
#include "ui/core/event_args.h"
#include "ui/core/language_table.h"
#include "ui/core/ui_globals.h"

namespace {

constexpr const wchar_t* kTabLabelsName = L"setting_btns";
constexpr const wchar_t* kPagesName = L"setting_pages";
constexpr const wchar_t* kConfirmName = L"btn_confirm";
constexpr const wchar_t* kCancelName = L"btn_cancel";
constexpr const wchar_t* kCloseName = L"btn_close";
// The download speed field: Enter and Escape only leave it.
constexpr const wchar_t* kSpeedFieldName = L"text_speed";
constexpr const wchar_t* kTabLabelLayout = L"setting/tab_label.xml";
constexpr const wchar_t* kTabNameLabel = L"tab_name";
// These texts go by tab index, the same index that picks the class in MakePage and the number in
// the page's layout name, so a new tab order must change in all three places.
constexpr const wchar_t* kTabTextKeys[SettingForm::kPageCount] = {L"STRING_TAB_NORMAL", L"STRING_TAB_RESOURCE",
                                                                  L"STRING_TAB_VERSION"};

SettingComponents::TabPage* MakePage(int32_t index) {
  switch (index) {
    case 0: return new SettingComponents::TabPageNormal();
    case 1: return new SettingComponents::TabPageResource();
    default: return new SettingComponents::TabPageVersion();
  }
}

}  // namespace

SettingForm* SettingForm::Open(LauncherData& model, HWND owner, std::function<void(int32_t)> closed) {
  auto* form = new SettingForm(model);
  // A failed creation deletes the form.
  if (!form->OpenOver(owner, kWindowName, [closed = std::move(closed)](int result) {
        if (closed) closed(result);
      })) {
    // The form is already deleted here, so the pointer must not be used again.
    return nullptr;
  }
  return form;
}

// Null stands both for an index out of range, such as the -1 of an empty selection, and for a page
// that BuildTabs could not add.
SettingComponents::TabPage* SettingForm::Page(int32_t index) const {
  return index >= 0 && index < kPageCount ? pageList_[index] : nullptr;
}

void SettingForm::OnLayoutReady() {
  settings = model_.Settings();
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    root->AttachBubbledEvent(ui::EventKind::Click,
                             BindWeak([this](ui::EventArgs* event) { return OnButtonClick(event); }));
  }
  tabLabels_ = dynamic_cast<ui::ListBox*>(ControlByName(kTabLabelsName));
  if (tabLabels_) {
    tabLabels_->AttachEvent(ui::EventKind::Select,
                            BindWeak([this](ui::EventArgs* event) { return OnTabLabelSelect(event); }));
  }
  pages_ = dynamic_cast<ui::ListBox*>(ControlByName(kPagesName));
  if (pages_) {
    pages_->SetAcceptsKeyboard(false);
    pages_->AttachEvent(ui::EventKind::ScrollChange,
                        BindWeak([this](ui::EventArgs* event) { return OnPageScroll(event); }));
  }
  currentTab_ = -1;
  // Without both lists no tab is built: labels_ and pageList_ keep their nulls, which MarkLabels
  // and RefreshPages skip.
  if (!tabLabels_ || !pages_) return;
  BuildTabs();
  tabLabels_->SelectItem(0, false, false);
  pages_->SelectItem(0, false, false);
  // Shown at once at full strength: the pages were built during the creation.
  OnFadeFrame(255);
  SelectTab(0);
}

void SettingForm::BuildTabs() {
  for (int32_t index = 0; index < kPageCount; ++index) {
    auto* label = new SettingComponents::TabLabel();
    // Labels and pages are as high as their layouts make them.
    label->SetFixedHeight(ui::kSizeAuto, false);
    ui::UiGlobals::BuildIntoBoxCached(label, kTabLabelLayout, nullptr);
    // A refused label still belongs to this loop, hence the delete. The continue skips the page of
    // this index too, so both array slots stay null.
    if (!tabLabels_->AddItemAt(label, index)) {
      delete label;
      continue;
    }
    label->name = std::to_wstring(index);
    std::wstring nameKey = kTabNameLabel;
    label->nameLabel = dynamic_cast<ui::Label*>(label->FindMatching(&ui::MatchNameVisitor, &nameKey, 0));
    if (label->nameLabel) label->nameLabel->SetText(ui::LanguageTable::Instance().Snapshot()->Text(kTabTextKeys[index]));
    labels_[index] = label;

    SettingComponents::TabPage* page = MakePage(index);
    page->SetFixedHeight(ui::kSizeAuto, false);
    ui::UiGlobals::BuildIntoBox(page, L"setting/tab_page" + std::to_wstring(index) + L".xml", nullptr);
    if (!pages_->AddItemAt(page, index)) {
      delete page;
      continue;
    }
    pageList_[index] = page;
    // This comes last because InitControls searches the page for named controls, so the layout
    // must already be built into it.
    page->InitControls(std::to_wstring(index), this);
  }
}

void SettingForm::MarkLabels(int32_t index) {
  for (int32_t i = 0; i < kPageCount; ++i) {
    SettingComponents::TabLabel* label = labels_[i];
    if (!label) continue;
    if (i == index) label->SelectAsOption(false);
    label->SetSelectedFlag(i == index);
    label->Invalidate();
    // The current tab's name shows in the colour the layout gives its disabled state.
    if (label->nameLabel) label->nameLabel->SetEnabled(i != index);
  }
  // The list is told only when its selection differs, so a choice that started in the label list
  // is not selected a second time.
  if (tabLabels_ && tabLabels_->GetSelectedIndex() != index) tabLabels_->SelectItem(index, false, false);
}

void SettingForm::SelectTab(int32_t index) {
  if (index < 0 || index >= kPageCount) return;
  MarkLabels(index);
  if (pages_) {
    const std::vector<int32_t>& offsets = pages_->ChildOffsets();
    // A page without an offset scrolls to the top. LineDown and LineUp take distances: at y 300, a
    // target of 500 moves down by 200 and a target of 0 moves up by 300.
    const int32_t target = index < static_cast<int32_t>(offsets.size()) ? offsets[index] : 0;
    const int32_t y = pages_->GetScrollPos().y;
    if (target > y) {
      pages_->LineDown(target - y, true);
    } else {
      pages_->LineUp(y - target, true);
    }
  }
  currentTab_ = index;
}

bool SettingForm::OnTabLabelSelect(ui::EventArgs* event) {
  if (!event || !event->sender || event->sender->GetName() != kTabLabelsName || !pages_ || !tabLabels_) return false;
  pages_->noScrollEvent = true;
  const int32_t selected = tabLabels_->GetSelectedIndex();
  if (selected >= 0) SelectTab(selected);
  return false;
}

bool SettingForm::OnPageScroll(ui::EventArgs* event) {
  if (!event || !event->sender || event->sender->GetName() != kPagesName || !pages_) return false;
  if (SettingComponents::TabPage* page = Page(pages_->GetSelectedIndex())) page->CloseDropDowns();
  const int32_t y = pages_->GetScrollPos().y;
  const std::vector<int32_t>& offsets = pages_->ChildOffsets();
  int32_t index = 0;
  // Going from the last page back finds the lowest one that starts at or above the top of the
  // view. With offsets 0, 400 and 900 and y 450, 900 is too far and 400 fits, so index becomes 1;
  // if none fits it stays 0.
  for (int32_t i = static_cast<int32_t>(offsets.size()) - 1; i >= 0; --i) {
    if (offsets[i] <= y) {
      index = i;
      break;
    }
  }
  // Scrolling within one page leaves the labels alone; they are marked again only when another
  // page reaches the top.
  if (index != currentTab_) {
    currentTab_ = index;
    MarkLabels(index);
  }
  return false;
}

bool SettingForm::OnButtonClick(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->GetName();
  if (name == kConfirmName) {
    Confirm();
  } else if (name == kCancelName || name == kCloseName) {
    Cancel();
  }
  return true;
}

void SettingForm::Confirm() {
  // A second Confirm while the window fades out applies nothing again.
  if (Answered()) return;
  // The copy is handed over before the answer, so the owner's callback finds the settings already
  // applied.
  model_.ApplySettings(settings);
  Answer(1);
}

void SettingForm::Cancel() { Answer(0); }

void SettingForm::RefreshPages() {
  for (SettingComponents::TabPage* page : pageList_) {
    if (page) page->Refresh();
  }
}

LRESULT SettingForm::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LauncherMessage::RefreshTexts) {
    RefreshPages();
    return 0;
  }
  return LauncherDialog::HandleWindowMessage(message, wParam, lParam);
}

bool SettingForm::OnDialogKey(WPARAM key) {
  ui::Control* focus = GetFocusControl();
  if (key == VK_TAB && !focus) {
    // Nothing focused (the window just opened, or Escape left a field): Tab enters the
    // controls from the first (Shift+Tab from the last), as in any dialog.
    MoveFocusForTabKey();
    return true;
  }
  if (key != VK_ESCAPE && key != VK_RETURN) return false;
  const bool inSpeedField = focus && focus->GetName() == kSpeedFieldName;
  if (key == VK_ESCAPE) {
    if (focus) SetFocusControl(nullptr);
    if (inSpeedField) {
      // Leaving the field commits it; the window stays.
      SetKeyDownControl(nullptr);
      return true;
    }
    Cancel();
    return false;
  }
  if (inSpeedField) {
    SetKeyDownControl(focus);
    // The field gets the Enter as a key event and then loses the focus, so its commit handler may
    // run twice; the second run reads the corrected text and stores the same value.
    focus->RaiseEvent(ui::EventKind::KeyDown, VK_RETURN, 0, VK_RETURN);
    SetFocusControl(nullptr);
    return true;
  }
  // Leaving the focused control before Confirm lets its KillFocus handler put a typed value into
  // the copy that Confirm applies.
  if (focus) SetFocusControl(nullptr);
  Confirm();
  return false;
}

void ConnectSettingsWindow(LauncherData& model) {
  // The hook holds the model by reference, so the model must live as long as the hook can be
  // called.
  MainForm::openSettingsWindow = [&model](HWND owner, std::function<void(int32_t)> closed) {
    return SettingForm::Open(model, owner, std::move(closed)) != nullptr;
  };
}
