// Check boxes: buttons with a selected flag that activation toggles, and a second set of
// images, state colours and text colour shown while selected. CheckBox over a plain control,
// CheckBoxBox over a box. UI thread only.
#pragma once

#include "ui/controls/button.h"

namespace ui {

// The image groups shown while selected, in place of groups 0 and 1.
inline constexpr int32_t kSelectedImageGroup = 2;
inline constexpr int32_t kSelectedForeImageGroup = 3;

// What an option group needs of each member, whichever base its class has.
class ISelectable {
 public:
  virtual ~ISelectable() = default;
  virtual void SetSelected(bool selected, bool notify) = 0;
  virtual bool IsSelected() const = 0;
};

template <typename Base>
class CheckBoxTemplate : public ButtonTemplate<Base>, public ISelectable {
 public:
  CheckBoxTemplate();

  ImageRef* SizingImage() override;
  // Toggles the selection, raising Select or Unselect; never Click.
  void Activate() override;
  bool HasHotLook() const override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintStateColor(IRenderContext* context) override;
  void PaintStateImage(IRenderContext* context) override;
  void PaintText(IRenderContext* context) override;

  // Nothing when the flag has that value already; otherwise raises Select or Unselect when
  // `notify` is set and the control is in a window.
  void SetSelected(bool selected, bool notify) override;
  bool IsSelected() const override { return selected_; }

  void SetSelectedStateColor(ControlState state, const std::wstring& colorName);
  const std::wstring& GetSelectedTextColor() const { return selectedTextColor_; }

 protected:
  // Select or Unselect on itself.
  void RaiseSelection(bool selected);

  bool selected_ = false;
  std::wstring selectedTextColor_;
  StateColorSet selectedStateColors_;
};

extern template class CheckBoxTemplate<Control>;
extern template class CheckBoxTemplate<Box>;

using CheckBox = CheckBoxTemplate<Control>;
using CheckBoxBox = CheckBoxTemplate<Box>;

}  // namespace ui
