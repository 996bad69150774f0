#include "ui/core/window.h"

#include <algorithm>

#include "ui/core/control.h"
#include "ui/core/dpi_scale.h"

namespace ui {
namespace {

Control* RegisterNameVisitor(Control* control, void* data) {
  static_cast<Window*>(data)->RegisterName(control);
  return nullptr;
}

}  // namespace

Window::Window() { DpiScale::Instance().ScaleRect(shadowPadding_); }

Window::~Window() {
  DeleteDelayedControls();
  Control* root = root_;
  root_ = nullptr;
  delete root;
}

bool Window::SetRoot(Control* root) {
  SetFocusControl(nullptr);
  hover_ = nullptr;
  pushed_ = nullptr;
  if (root_) {
    root_->SetOwner(this, nullptr, false);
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
      focus_ = nullptr;
      EventArgs event;
      event.kind = EventKind::KillFocus;
      event.sender = leaving;
      event.timestamp = GetTickCount();
      event.mousePoint = lastMousePoint_;
      leaving->DispatchEvent(event);
    }
  }
  if (!control || control->window != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  EventArgs internal;
  internal.kind = EventKind::InternalSetFocus;
  internal.sender = control;
  internal.timestamp = GetTickCount();
  control->DispatchEvent(internal);
  if (Control* arrived = focus_) {
    EventArgs event;
    event.kind = EventKind::SetFocus;
    event.sender = arrived;
    event.timestamp = GetTickCount();
    event.mousePoint = lastMousePoint_;
    arrived->DispatchEvent(event);
  }
}

void Window::ForgetControl(Control* control) {
  if (focus_ == control) focus_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
  if (root_ == control) root_ = nullptr;
  if (!control->name.empty()) names_.erase(control->name);
}

void Window::SetResourceFolder(const std::wstring& folder) {
  resourceFolder_ = folder;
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
  if (hwnd_) PostMessageW(hwnd_, kDeleteControlsMessage, 0, 0);
}

void Window::DeleteDelayedControls() {
  std::vector<Control*> queued;
  queued.swap(delayedDeletes_);
  for (Control* control : queued) delete control;
}

}  // namespace ui
