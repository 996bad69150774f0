// ui::Box, the container control: it owns an ordered list of children and one arranging
// strategy. This is the part of it the control core relies on: the children and their
// ownership, attaching them to the window, measuring and arranging through the layout, event
// bubbling to the box's handlers, searching and painting the subtree. The lists, tabs and
// scrolling containers build on it.
#pragma once

#include <memory>
#include <vector>

#include "ui/core/control.h"
#include "ui/core/layout.h"

namespace ui {

class Box : public Control {
 public:
  explicit Box(std::unique_ptr<Layout> layout = nullptr);
  ~Box() override;

  void SetOwner(Window* window, Box* parent, bool initialize) override;
  SIZE MeasureSize(SIZE available) override;
  void SetPosition(const RECT& rect) override;
  void SetInternalVisible(bool visible) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  bool AcceptsTabFocus() const override { return false; }
  Control* FindMatching(FindControlProc visitor, void* data, uint32_t flags, POINT offset = {0, 0}) override;
  void DispatchEvent(EventArgs& event) override;
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintChildren(IRenderContext* context, const RECT& dirty) override;
  void PreloadBkImage() override;
  void ReleaseBkImage() override;
  void ClearImageCache() override;

  // Null for an index that is not below the count.
  virtual Control* GetItemAt(int32_t index) const;
  virtual int32_t GetItemIndex(Control* child) const;
  // Moves a child to `index` (below the count); false for an absent child or a bad index.
  virtual bool SetItemIndex(Control* child, int32_t index);
  virtual int32_t GetCount() const;
  // Takes ownership on success; on false the caller keeps the control.
  virtual bool Add(Control* child);
  virtual bool AddAt(Control* child, int32_t index);
  virtual bool Remove(Control* child);
  virtual bool RemoveAt(int32_t index);
  virtual void RemoveAll();
  virtual bool IsAutoDestroy() const { return autoDestroy_; }
  virtual void SetAutoDestroy(bool value) { autoDestroy_ = value; }
  virtual bool IsDelayedDestroy() const { return delayedDestroy_; }
  virtual void SetDelayedDestroy(bool value) { delayedDestroy_ = value; }
  virtual bool IsMouseChildEnabled() const { return mouseChild_; }
  virtual void SetMouseChildEnabled(bool value) { mouseChild_ = value; }
  virtual Layout* GetLayout() const { return layout_.get(); }
  virtual void SetLayout(std::unique_ptr<Layout> layout);
  // The stored position shrunk by the layout's padding.
  virtual RECT GetContentRect() const;

  // How far this box shifts `child` on screen: the view offset of a scrolling box, which
  // moves its laid-out children but not the parts it paints unshifted (its own bars).
  virtual POINT ScrollOffsetOf(const PlaceHolder* child) const;
  // Brings `area`, in the coordinates of this box's children, into view: a scrolling box
  // moves its view as little as it must; every box passes the area on to its parent.
  virtual void ScrollIntoView(const RECT& area);

  // Exchanges the places of two children, without a layout pass; false when either is absent.
  bool SwapChildren(Control* a, Control* b);

  void AttachBubbledEvent(EventKind kind, EventHandlerFn handler);
  void AttachLayoutBubbledEvent(EventKind kind, EventHandlerFn handler);

 protected:
  void DestroyChild(Control* child);

  EventHandlerMap layoutBubbledHandlers_;
  std::unique_ptr<Layout> layout_;
  bool autoDestroy_ = true;
  bool delayedDestroy_ = true;
  bool mouseChild_ = true;
  std::vector<Control*> children_;
  EventHandlerMap bubbledHandlers_;
};

}  // namespace ui
