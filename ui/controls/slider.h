// A progress bar with a thumb that the user drags, clicks beside or turns with the wheel to
// change the value; the filled part ends at the thumb's centre. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/controls/progress.h"
#include "ui/core/state_images.h"

namespace ui {

class Slider : public Progress {
 public:
  Slider();

  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void ClearImageCache() override;
  void HandleEvent(EventArgs& event) override;
  void PaintStateImage(IRenderContext* context) override;
  RECT GetProgressRect() override;

  // The thumb in window coordinates, from the control's whole rectangle.
  virtual RECT GetThumbRect();
  virtual void SetThumbStateImage(ControlState state, const std::wstring& text);

  int32_t GetStep() const { return step_; }
  SIZE GetThumbSize() const { return SIZE{thumbWidth_, thumbHeight_}; }
  RECT GetBarPadding() const { return barPadding_; }

 private:
  // The value a mouse point (window coordinates) stands for.
  double ValueAtPoint(POINT point);

  int32_t step_ = 1;
  int32_t thumbWidth_ = 10;
  int32_t thumbHeight_ = 10;
  StateImageSet thumbImages_;
  RECT barPadding_ = {0, 0, 0, 0};
  std::wstring thumbPlacement_;
};

}  // namespace ui
