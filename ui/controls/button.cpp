/*
 * Gives a label the input handling of a button. Mouse events are judged first, so a button that
 * takes no mouse hands them to its parent; then come the activating keys and the menu event, and
 * whatever is left goes to Control or Box.
 */
#include "ui/controls/button.h"

#include "ui/core/dpi_scale.h"

namespace ui {
namespace {

constexpr uint16_t kSpaceKey = 0x20;
constexpr uint16_t kEnterKey = 0x0D;

}  // namespace

template <typename Base>
ButtonTemplate<Base>::ButtonTemplate() {
  this->textStyle_ = kButtonDefaultTextStyle;
  RECT padding{0, 0, 0, kButtonTextPaddingBottom};
  DpiScale::Instance().ScaleRect(padding);
  this->SetTextPadding(padding);
}

template <typename Base>
bool ButtonTemplate<Base>::AcceptsTabFocus() const {
  return this->AcceptsKeyboard() && this->IsEnabled();
}

template <typename Base>
void ButtonTemplate<Base>::HandleEvent(EventArgs& event) {
  if (IsMouseEvent(event.kind) && !this->AcceptsMouse()) {
    if (this->parent) {
      this->parent->DispatchEvent(event);
    } else {
      Base::HandleEvent(event);
    }
    return;
  }
  if (event.kind == EventKind::KeyDown && this->AcceptsKeyboard() &&
      (event.keyChar == kSpaceKey || event.keyChar == kEnterKey)) {
    // A derived class changes what the keys do by overriding Activate, as the check box does to
    // toggle.
    this->Activate();
    return;
  }
  if (event.kind == EventKind::InternalMenu) {
    if (this->UsesContextMenu()) this->RaiseEvent(EventKind::Menu, event.wParam, event.lParam);
    return;
  }
  Base::HandleEvent(event);
}

template class ButtonTemplate<Control>;
template class ButtonTemplate<Box>;

}  // namespace ui
