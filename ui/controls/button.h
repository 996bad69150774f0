// Buttons: labels with a centred text that take the tab focus, activate by Space and Enter and
// raise the context-menu event. Button over a plain control, ButtonBox over a box. UI thread
// only.
#pragma once

#include "ui/controls/label.h"

namespace ui {

// The label's style plus DT_CENTER and DT_VCENTER.
inline constexpr UINT kButtonDefaultTextStyle = 0x8125;
// Room under a button's text, before DPI scaling.
inline constexpr LONG kButtonTextPaddingBottom = 5;

template <typename Base>
class ButtonTemplate : public LabelTemplate<Base> {
 public:
  ButtonTemplate();

  bool AcceptsTabFocus() const override;
  void HandleEvent(EventArgs& event) override;
};

extern template class ButtonTemplate<Control>;
extern template class ButtonTemplate<Box>;

using Button = ButtonTemplate<Control>;
using ButtonBox = ButtonTemplate<Box>;

}  // namespace ui
