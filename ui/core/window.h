// ui::Window: one native top-level window of the UI thread and the control tree shown in it.
// This is the part the controls rely on: the native handle, the root, the focus and hover
// controls, the last mouse point, the shadow padding, the layout-needed flag, the name map,
// the class table, the resource folder and the delayed deletion of retired controls. Creating,
// painting and routing native messages build on it.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/weak_callback.h"

namespace ui {

class Control;
class IRenderContext;

// Posted to a window to delete the controls in its delayed-deletion queue.
inline constexpr UINT kDeleteControlsMessage = WM_APP + 1;
// The space between a shadowed window's edge and its content, before DPI scaling.
inline constexpr LONG kDefaultShadowPadding = 14;

class Window : public virtual zbase::SupportWeakCallback {
 public:
  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Deletes the queued controls, then the root.
  ~Window() override;

  HWND GetHWND() const { return hwnd_; }
  // Binds the window object to its native handle and makes its render context when the
  // framework has a render factory.
  void AttachNativeHandle(HWND hwnd);
  // What the window paints into and its controls measure text with; null without a factory.
  IRenderContext* GetRenderContext() const { return renderContext_.get(); }
  bool IsLayered() const { return layered_; }
  void SetLayered(bool layered) { layered_ = layered; }

  Control* GetRoot() const { return root_; }
  // Installs the root (the window owns it from now on): attaches it, registers every named
  // control of its tree and asks for a layout pass. The old root waits for delayed deletion.
  bool SetRoot(Control* root);

  Control* GetFocusControl() const { return focus_; }
  // Moves the keyboard focus: the old focus control gets the internal and public kill-focus
  // events, the new one (visible, enabled, of this window) the set-focus events.
  void SetFocusControl(Control* control);
  Control* GetHoverControl() const { return hover_; }
  void SetHoverControl(Control* control) { hover_ = control; }
  Control* GetPushedControl() const { return pushed_; }
  void SetPushedControl(Control* control) { pushed_ = control; }
  POINT GetLastMousePoint() const { return lastMousePoint_; }
  void SetLastMousePoint(POINT point) { lastMousePoint_ = point; }

  bool IsShadowAttached() const { return shadowAttached_; }
  void SetShadowAttached(bool attached) { shadowAttached_ = attached; }
  RECT GetShadowPadding() const { return shadowPadding_; }
  void SetShadowPadding(const RECT& padding) { shadowPadding_ = padding; }

  bool IsLayoutNeeded() const { return layoutNeeded_; }
  void SetLayoutNeeded(bool needed = true) { layoutNeeded_ = needed; }

  // Drops every reference the window keeps to a control that is being destroyed.
  void ForgetControl(Control* control);

  // The folder, under the resource root, of the window's layout and images; ends in "\"
  // unless empty.
  const std::wstring& GetResourceFolder() const { return resourceFolder_; }
  void SetResourceFolder(const std::wstring& folder);

  // Attribute strings registered by name for this window only.
  void AddClass(const std::wstring& name, const std::wstring& attributes) { classes_[name] = attributes; }
  std::wstring GetClassAttributes(const std::wstring& name) const;

  Control* ControlByName(const std::wstring& name) const;
  // Enters the control under its name; a later control of the same name replaces the entry.
  void RegisterName(Control* control);
  // Registers every named control of the subtree.
  void RegisterNames(Control* subtree);

  // False when the control is already in the group.
  bool AddToOptionGroup(const std::wstring& group, Control* control);
  // The group's members in insertion order; null for an unknown group.
  const std::vector<Control*>* OptionGroup(const std::wstring& group) const;
  // A group left empty is erased.
  void RemoveFromOptionGroup(const std::wstring& group, Control* control);

  // Queues a retired control (owned from now on) and posts kDeleteControlsMessage, so it is
  // deleted after the message that retired it, never while its own code runs.
  void AddDelayedDelete(Control* control);
  void DeleteDelayedControls();

 private:
  HWND hwnd_ = nullptr;
  bool layered_ = false;
  Control* root_ = nullptr;
  Control* focus_ = nullptr;
  Control* hover_ = nullptr;
  Control* pushed_ = nullptr;
  POINT lastMousePoint_ = {-1, -1};
  bool shadowAttached_ = true;
  RECT shadowPadding_ = {kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding, kDefaultShadowPadding};
  bool layoutNeeded_ = false;
  std::wstring resourceFolder_;
  std::map<std::wstring, std::wstring> classes_;
  std::map<std::wstring, Control*> names_;
  std::vector<Control*> delayedDeletes_;
  std::map<std::wstring, std::vector<Control*>> optionGroups_;
  std::unique_ptr<IRenderContext> renderContext_;
};

}  // namespace ui
