/*
 * Makes selection exclusive within a named group that the window keeps. Membership needs both a
 * window and a group name, so SetOwner, SetGroup and the destructor keep the window's group in
 * step with the two. SetSelected then walks the group to deselect the other members.
 */
#include "ui/controls/option.h"

#include <vector>

#include "ui/core/window.h"

namespace ui {

template <typename Base>
OptionTemplate<Base>::~OptionTemplate() {
  if (!group_.empty() && this->window) this->window->RemoveFromOptionGroup(group_, this);
}

template <typename Base>
void OptionTemplate<Base>::SetOwner(Window* window, Box* parent, bool initialize) {
  // A move to another window takes the membership along.
  if (this->window && this->window != window && !group_.empty()) this->window->RemoveFromOptionGroup(group_, this);
  CheckBoxTemplate<Base>::SetOwner(window, parent, initialize);
  if (!group_.empty() && this->window) this->window->AddToOptionGroup(group_, this);
}

template <typename Base>
void OptionTemplate<Base>::Activate() {
  if (this->CanActivate() && this->window) this->RaiseEvent(EventKind::Click);
  // Asked again because a Click handler may have changed whether the option can be activated.
  if (this->CanActivate()) SetSelected(true, true);
}

template <typename Base>
void OptionTemplate<Base>::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"group") {
    SetGroup(value);
    return;
  }
  CheckBoxTemplate<Base>::ApplyAttribute(name, value);
}

template <typename Base>
void OptionTemplate<Base>::SetSelected(bool selected, bool notify) {
  // Stored before the events, so handlers see the new state. Without a window only the flag
  // changes: no member is deselected and no event is raised.
  this->selected_ = selected;
  if (Window* window = this->window) {
    if (selected) {
      if (!group_.empty()) {
        // A copy: the members' event handlers may change the group.
        const std::vector<Control*>* members = window->OptionGroup(group_);
        const std::vector<Control*> others = members ? *members : std::vector<Control*>();
        for (Control* member : others) {
          if (member == this) continue;
          // Deselecting does not walk the group, so this call goes no deeper for an option. The
          // others' Unselect events come before this option's own Select.
          if (auto* option = dynamic_cast<ISelectable*>(member)) option->SetSelected(false, notify);
        }
      }
      if (notify) this->RaiseSelection(true);
    } else {
      this->RaiseSelection(false);
    }
  }
  this->Invalidate();
}

template <typename Base>
std::wstring OptionTemplate<Base>::GetGroup() const {
  return group_;
}

template <typename Base>
void OptionTemplate<Base>::SetGroup(const std::wstring& group) {
  if (group == group_) return;
  if (this->window && !group_.empty()) this->window->RemoveFromOptionGroup(group_, this);
  group_ = group;
  if (!group_.empty() && this->window) this->window->AddToOptionGroup(group_, this);
  // A selected option that joins a group deselects the members already there, which keeps the
  // group to one selection.
  SetSelected(this->selected_, true);
}

template class OptionTemplate<Control>;
template class OptionTemplate<Box>;

}  // namespace ui
