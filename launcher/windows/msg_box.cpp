/*
 * Shows a message box with up to two buttons and turns a click, Escape or the close command into
 * the answer 1 or 0. The texts are set first; Show then opens the window, and OnLayoutReady puts
 * them into the controls. All boxes share one open count, and each box's `closed_` flag makes sure
 * it is counted down once, whether it ends through Close or through its destructor.
 */
#include "launcher/windows/msg_box.h"

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "ui/controls/label.h"
#include "ui/core/event_args.h"
#include "ui/core/state_images.h"

namespace {

constexpr ui::ControlState kButtonStates[] = {ui::ControlState::Normal, ui::ControlState::Hot,
                                              ui::ControlState::Pushed, ui::ControlState::Disabled};

// The image a button wears in a state, as its attribute string; empty when it has none.
std::wstring StateImage(ui::Button& button, ui::ControlState state) {
  // Either the image group or the state's entry may be absent; both cases give the empty string.
  ui::StateImageSet* images = button.stateImages.Group(0);
  ui::ImageRef* image = images ? images->Find(state) : nullptr;
  return image ? image->spec.attributeString : std::wstring();
}

}  // namespace

int MsgBox::openCount_ = 0;

MsgBox::MsgBox(LauncherData& model) : LauncherDialog(kClassName, kLayoutFolder, kLayoutFile), model_(model) {
  ++openCount_;
}

// Unlike MarkClosed, this sends the main window no refresh.
MsgBox::~MsgBox() {
  // A box destroyed without closing (its owner went first, or it was never shown) is no longer
  // open either.
  if (!closed_) {
    closed_ = true;
    --openCount_;
    if (openCount_ == 0) model_.messageBoxOpen = false;
  }
}

// Both setters take the no text first and the yes text second, and the last one called decides how
// both buttons are read.
void MsgBox::SetButtonTextIds(const std::wstring& noKey, const std::wstring& yesKey) {
  buttonsAreIds_ = true;
  noText_ = noKey;
  yesText_ = yesKey;
}

void MsgBox::SetButtonTexts(const std::wstring& noText, const std::wstring& yesText) {
  buttonsAreIds_ = false;
  noText_ = noText;
  yesText_ = yesText;
}

bool MsgBox::Show(HWND owner, ResultCallback callback, bool swapButtonLooks) {
  // On failure the box no longer exists, so nothing after this may touch a member.
  if (!OpenOver(owner, kClassName, std::move(callback))) return false;
  // Swapping needs the button pointers that OnLayoutReady finds, so it comes after opening.
  if (swapButtonLooks) SwapButtonLooks();
  return true;
}

void MsgBox::Confirm() { Answer(1); }

void MsgBox::Cancel() { Answer(0); }

bool MsgBox::Close(UINT code) {
  // Marked before the base class closes the window, because the object goes with its window and
  // its members must not be used afterwards.
  MarkClosed();
  return LauncherDialog::Close(code);
}

// With two boxes open, closing one brings the count to 1 and the model's mark stays; closing the
// other brings it to 0 and clears the mark. The refresh is sent both times.
void MsgBox::MarkClosed() {
  if (closed_) return;
  closed_ = true;
  --openCount_;
  if (openCount_ == 0) model_.messageBoxOpen = false;
  model_.NotifyMainWindow(LauncherMessage::RefreshTexts, 0, 0);
}

void MsgBox::OnLayoutReady() {
  if (auto* root = dynamic_cast<ui::Box*>(GetRoot())) {
    // One handler on the root receives the clicks that bubble up from the buttons, and
    // OnButtonClick tells them apart by name.
    root->AttachBubbledEvent(ui::EventKind::Click, BindWeak([this](ui::EventArgs* event) { return OnButtonClick(event); }));
  }
  ShowBoxText(ControlByName(L"title"), title_);
  ShowBoxText(ControlByName(L"content"), content_);
  ShowBoxText(ControlByName(L"detail"), detail_);

  yesButton_ = dynamic_cast<ui::Button*>(ControlByName(L"btn_yes"));
  noButton_ = dynamic_cast<ui::Button*>(ControlByName(L"btn_no"));
  // A layout without both buttons still shows its texts, but the button texts, visibility and
  // focus are left alone.
  if (!yesButton_ || !noButton_) return;
  ShowBoxText(yesButton_, BoxText{buttonsAreIds_, yesText_});
  ShowBoxText(noButton_, BoxText{buttonsAreIds_, noText_});
  yesButton_->SetVisibleAnimated(!yesText_.empty());
  noButton_->SetVisibleAnimated(!noText_.empty());
  // The focus goes to the yes button when it has a text, and otherwise to the no button.
  if (!yesText_.empty()) {
    yesButton_->RequestFocus();
  } else {
    noButton_->RequestFocus();
  }
}

bool MsgBox::OnButtonClick(ui::EventArgs* event) {
  if (!event || !event->sender) return true;
  const std::wstring& name = event->sender->name;
  if (name == L"btn_no" || name == L"btn_close") {
    Cancel();
  } else if (name == L"btn_yes") {
    Confirm();
  }
  return true;
}

void MsgBox::OnCloseCommand() { Cancel(); }

bool MsgBox::OnDialogKey(WPARAM key) {
  if (key == VK_ESCAPE) Cancel();
  // Every key goes on to the focused control as well.
  return false;
}

// Exchanges the looks state by state, while names, texts and answers stay: the yes button still
// answers 1.
void MsgBox::SwapButtonLooks() {
  if (!yesButton_ || !noButton_) return;
  for (ui::ControlState state : kButtonStates) {
    if (state == ui::ControlState::Hot) {
      yesButton_->animator.SetFadeHot(true);
      noButton_->animator.SetFadeHot(true);
    }
    // Both values are read before either is written; otherwise the second button would get back
    // its own image.
    const std::wstring yesImage = StateImage(*yesButton_, state);
    const std::wstring noImage = StateImage(*noButton_, state);
    yesButton_->stateImages.SetImage(0, state, noImage);
    noButton_->stateImages.SetImage(0, state, yesImage);
    const std::wstring yesColor = yesButton_->StateTextColor(state);
    const std::wstring noColor = noButton_->StateTextColor(state);
    yesButton_->SetStateTextColor(state, noColor);
    noButton_->SetStateTextColor(state, yesColor);
  }
  for (ui::Button* button : {yesButton_, noButton_}) {
    // A button sized by its content may need another size with the new image, so it is laid out
    // again; one with both sizes fixed needs just a repaint.
    if (button->fixedWidth == ui::kSizeAuto || button->fixedHeight == ui::kSizeAuto) {
      button->Relayout();
    } else {
      button->Invalidate();
    }
  }
}
