/*
 * Keeps a window's control tree and the raw pointers into it: root, focus, hover, pressed control,
 * names and option groups. SetRoot retires the old tree into a deletion queue and enters the new
 * tree's names. ForgetControl is the counterpart that removes a dying control from those tables.
 * Focus changes raise events whose handlers can change the same state, so the fields are read
 * again between steps.
 */
#include "ui/core/window.h"

#include <algorithm>

#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/render/render_context.h"
#include "ui/core/render/render_factory.h"
#include "ui/core/ui_globals.h"

namespace ui {
namespace {

// Returning null reports no match, so the walk goes on through the whole subtree instead of
// stopping at the first named control.
Control* RegisterNameVisitor(Control* control, void* data) {
  static_cast<Window*>(data)->RegisterName(control);
  return nullptr;
}

}  // namespace

Window::Window() { DpiScale::Instance().ScaleRect(shadowPadding_); }

// The root field is cleared before the delete, so code run by the controls' destructors finds no
// root in the window.
Window::~Window() {
  DeleteDelayedControls();
  Control* root = root_;
  root_ = nullptr;
  delete root;
}

void Window::AttachNativeHandle(HWND hwnd) {
  hwnd_ = hwnd;
  renderContext_.reset();
  if (UiGlobals::renderFactory) renderContext_ = UiGlobals::renderFactory->CreateRenderContext();
}

bool Window::SetRoot(Control* root) {
  // Focus leaves while the old tree is still attached, so its kill-focus handlers run against a
  // complete window.
  SetFocusControl(nullptr);
  hover_ = nullptr;
  pushed_ = nullptr;
  if (root_) {
    root_->SetOwner(this, nullptr, false);
    // Queued rather than deleted, because the call may come from a handler of a control in the old
    // tree.
    AddDelayedDelete(root_);
  }
  root_ = root;
  layoutNeeded_ = true;
  if (!root) return false;
  root->SetOwner(this, root->parent, true);
  RegisterNames(root);
  return true;
}

void Window::SetFocusControl(Control* control) {
  if (control == focus_) return;
  if (Control* old = focus_) {
    old->RaiseEvent(EventKind::InternalKillFocus, 0, 0, 0, POINT{0, 0});
    // The handlers may have moved the focus or destroyed the control: read the field again.
    if (Control* leaving = focus_) {
      // Cleared before the event goes out, so a KillFocus handler that asks for the focus control
      // gets null.
      focus_ = nullptr;
      EventArgs event;
      event.kind = EventKind::KillFocus;
      event.sender = leaving;
      event.timestamp = GetTickCount();
      event.mousePoint = lastMousePoint_;
      leaving->DispatchEvent(event);
    }
  }
  // A null or unsuitable target ends here, after the old control has lost the focus, which leaves
  // the window with none.
  if (!control || control->window != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  EventArgs internal;
  internal.kind = EventKind::InternalSetFocus;
  internal.sender = control;
  internal.timestamp = GetTickCount();
  control->DispatchEvent(internal);
  // The internal event may have moved or cleared the focus, so SetFocus goes to whichever control
  // holds it now.
  if (Control* arrived = focus_) {
    EventArgs event;
    event.kind = EventKind::SetFocus;
    event.sender = arrived;
    event.timestamp = GetTickCount();
    event.mousePoint = lastMousePoint_;
    arrived->DispatchEvent(event);
  }
}

// Reads the control's name, so it must run while the control's fields are still intact.
void Window::ForgetControl(Control* control) {
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
  if (root_ == control) root_ = nullptr;
  if (!control->name.empty()) names_.erase(control->name);
  // A group must not keep a pointer to a control that is gone.
  for (auto group = optionGroups_.begin(); group != optionGroups_.end();) {
    std::vector<Control*>& members = group->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    // Erasing returns the following group, which keeps the iteration valid when a group
    // disappears.
    group = members.empty() ? optionGroups_.erase(group) : std::next(group);
  }
}

bool Window::AddToOptionGroup(const std::wstring& group, Control* control) {
  // Creates the group on first use. The early return below needs an existing member, so it never
  // leaves an empty group.
  std::vector<Control*>& members = optionGroups_[group];
  if (std::find(members.begin(), members.end(), control) != members.end()) return false;
  members.push_back(control);
  return true;
}

// The pointer leads into the table itself and dangles once the group loses its last member.
const std::vector<Control*>* Window::OptionGroup(const std::wstring& group) const {
  auto found = optionGroups_.find(group);
  return found == optionGroups_.end() ? nullptr : &found->second;
}

void Window::RemoveFromOptionGroup(const std::wstring& group, Control* control) {
  auto found = optionGroups_.find(group);
  if (found == optionGroups_.end()) return;
  std::vector<Control*>& members = found->second;
  auto member = std::find(members.begin(), members.end(), control);
  if (member != members.end()) members.erase(member);
  if (members.empty()) optionGroups_.erase(found);
}

void Window::SetResourceFolder(const std::wstring& folder) {
  resourceFolder_ = folder;
  // "skin" is stored as "skin\", while "skin/" and an empty folder stay as given.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') resourceFolder_ += L'\\';
}

std::wstring Window::GetClassAttributes(const std::wstring& name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? std::wstring() : found->second;
}

Control* Window::ControlByName(const std::wstring& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void Window::RegisterName(Control* control) {
  if (!control->name.empty()) names_[control->name] = control;
}

void Window::RegisterNames(Control* subtree) { subtree->FindMatching(&RegisterNameVisitor, this, 0); }

void Window::AddDelayedDelete(Control* control) {
  delayedDeletes_.push_back(control);
  // Without a native handle nothing is posted, and the control waits for the next
  // DeleteDelayedControls call, at the latest the destructor's.
  if (hwnd_) PostMessageW(hwnd_, kDeleteControlsMessage, 0, 0);
}

void Window::DeleteDelayedControls() {
  std::vector<Control*> queued;
  // The queue is emptied first, so a destructor that queues another control does not disturb the
  // loop; that control waits for the next call.
  queued.swap(delayedDeletes_);
  for (Control* control : queued) delete control;
}

}  // namespace ui
