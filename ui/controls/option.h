// Options: check boxes that belong to a named group of their window, in which selecting one
// member deselects the others. Clicking an option selects it; it cannot be deselected by a
// click. Option over a plain control, OptionBox over a box. UI thread only.
#pragma once

#include <string>

#include "ui/controls/check_box.h"

namespace ui {

template <typename Base>
class OptionTemplate : public CheckBoxTemplate<Base> {
 public:
  OptionTemplate() = default;
  // Leaves its group.
  ~OptionTemplate() override;

  // Joins the window's group once it has a window and a group name.
  void SetOwner(Window* window, Box* parent, bool initialize) override;
  // Raises Click, then selects the option.
  void Activate() override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  // Stores the flag even when it does not change. Selecting deselects the other members of the
  // group and raises Select when `notify` is set; deselecting always raises Unselect.
  void SetSelected(bool selected, bool notify) override;

  virtual std::wstring GetGroup() const;
  // Leaves the old group, joins the new one (none for an empty name) and applies the current
  // selection there.
  virtual void SetGroup(const std::wstring& group);

 private:
  std::wstring group_;
};

extern template class OptionTemplate<Control>;
extern template class OptionTemplate<Box>;

using Option = OptionTemplate<Control>;
using OptionBox = OptionTemplate<Box>;

}  // namespace ui
