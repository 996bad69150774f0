// ui::ScrollBar: the bar a scrollable box scrolls by. Two optional arrow buttons at its ends,
// a thumb whose length shows how much of the content is in view, and the rail between. A
// press on a part acts at once and, held, repeats on a 50 ms timer; the thumb follows a drag.
// With an owner box the bar asks the box to scroll (and hands it every event it does not
// use); without one it moves its own position. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/weak_callback.h"
#include "ui/core/control.h"

namespace ui {

class ScrollableBox;

// The side of a bar and of its square buttons, before any class sets it.
inline constexpr int32_t kScrollBarDefaultSize = 16;
// The repeat timer of a held press, and the ticks that pass before a held button repeats.
inline constexpr uint32_t kScrollRepeatMilliseconds = 50;
inline constexpr int32_t kScrollRepeatDelayTicks = 6;

class ScrollBar : public Control {
 public:
  ScrollBar();
  ~ScrollBar() override;

  void SetPosition(const RECT& rect) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void RequestFocus() override;
  bool HasHotLook() const override { return true; }
  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void Paint(IRenderContext* context, const RECT& dirty) override;
  void ClearImageCache() override;
  void HandleEvent(EventArgs& event) override;
  bool OnMouseEnter(EventArgs& event) override;
  bool OnMouseLeave(EventArgs& event) override;
  bool OnButtonUp(EventArgs& event) override;

  // A negative range becomes 0; range 0 hides the bar.
  void SetScrollRange(int64_t range);
  // Clamped to [0, range].
  void SetScrollPos(int64_t position);
  void SetHorizontal(bool horizontal);
  void SetButton1StateImage(ControlState state, const std::wstring& text);
  void SetButton2StateImage(ControlState state, const std::wstring& text);
  void SetThumbStateImage(ControlState state, const std::wstring& text);
  void SetRailStateImage(ControlState state, const std::wstring& text);
  void SetBkStateImage(ControlState state, const std::wstring& text);

  int64_t GetScrollRange() const { return range_; }
  int64_t GetScrollPos() const { return position_; }
  bool IsHorizontal() const { return horizontal_; }
  bool IsAutoHide() const { return autoHide_; }
  ScrollableBox* GetOwnerBox() const { return ownerBox_; }
  void SetOwnerBox(ScrollableBox* box) { ownerBox_ = box; }
  int32_t GetLineSize() const { return lineSize_; }
  int32_t GetThumbMinLength() const { return thumbMinLength_; }

  // The parts as placed, in window coordinates.
  const RECT& Button1Rect() const { return button1Rect_; }
  const RECT& Button2Rect() const { return button2Rect_; }
  const RECT& ThumbRect() const { return thumbRect_; }
  ControlState ThumbState() const { return thumbState_; }
  ControlState Button1State() const { return button1State_; }
  ControlState Button2State() const { return button2State_; }

 private:
  // The side of the square buttons: the fixed width of a vertical bar, the height of a
  // horizontal one.
  int32_t ButtonSide() const { return horizontal_ ? fixedHeight : fixedWidth; }
  void PlaceParts() { SetPosition(position); }
  void OnPress(EventArgs& event);
  void OnThumbDrag(POINT point);
  void OnRelease(EventArgs& event);
  void OnRepeatTick();
  // Scrolls as a press at `point` would: a button by a line, the rail by a page.
  void PressAt(POINT point);
  void LineBackward();
  void LineForward();
  void PageBackward();
  void PageForward();
  void SetPartStates(ControlState state);
  // A button or the rail: the state's image, falling back as the look allows.
  void PaintPart(IRenderContext* context, StateImageSet& images, ControlState state, const RECT& rect);
  std::wstring DestinationOf(const RECT& rect) const;

  bool horizontal_ = false;
  bool showButton1_ = true;
  bool showButton2_ = true;
  bool autoHide_ = true;
  int64_t range_ = 100;
  int64_t position_ = 0;
  int32_t lineSize_ = 8;
  int32_t thumbMinLength_ = 30;
  int64_t dragStartPosition_ = 0;
  int64_t dragOffset_ = 0;
  int32_t repeatTicks_ = 0;
  ScrollableBox* ownerBox_ = nullptr;
  POINT dragStartPoint_ = {0, 0};
  RECT button1Rect_ = {0, 0, 0, 0};
  RECT button2Rect_ = {0, 0, 0, 0};
  RECT thumbRect_ = {0, 0, 0, 0};
  ControlState button1State_ = ControlState::Normal;
  ControlState button2State_ = ControlState::Normal;
  ControlState thumbState_ = ControlState::Normal;
  StateImageSet bkImages_;
  StateImageSet button1Images_;
  StateImageSet button2Images_;
  StateImageSet thumbImages_;
  StateImageSet railImages_;
  zbase::WeakCallbackFlag repeatTimerFlag_;
};

}  // namespace ui
