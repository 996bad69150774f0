// A label that shows a value between a minimum and a maximum as the filled part of its
// rectangle: from the left, or from the bottom when vertical; filled with a colour, a
// foreground image or both, with the label's text over it. The download and check pages show
// their progress through it; the slider and the circular progress build on it. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/controls/label.h"
#include "ui/core/image_spec.h"

namespace ui {

class Progress : public LabelTemplate<Control> {
 public:
  Progress();

  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  void ClearImageCache() override;
  // Paints the bar instead of the state images.
  void PaintStateImage(IRenderContext* context) override;
  // The filled part, relative to the control's top-left corner.
  virtual RECT GetProgressRect();

  // Stores the value and repaints; the paint keeps it within the range.
  void SetValue(double value);
  double GetValue() const { return value_; }
  int32_t GetMinimum() const { return minimum_; }
  int32_t GetMaximum() const { return maximum_; }
  void SetMinimum(int32_t minimum);
  void SetMaximum(int32_t maximum);
  bool IsHorizontal() const { return horizontal_; }
  const std::wstring& GetProgressColor() const { return progressColor_; }

 protected:
  // A span of maximum <= minimum becomes minimum + 1 (stored): every use of the range calls
  // this first, so nothing divides by a span of 0 or less.
  void RepairRange();
  // The range repaired and the value kept within it (stored).
  void ClampValue();
  // Maximum - minimum, after the repair.
  double Span();
  // Paints the colour and the image of the filled part.
  void PaintBar(IRenderContext* context);

  bool horizontal_ = true;
  bool stretchForeground_ = true;
  int32_t maximum_ = 100;
  int32_t minimum_ = 0;
  double value_ = 0;
  ImageRef progressImage_;
  std::wstring progressColor_;
  std::wstring imagePlacement_;
};

// A colour name as layout files write it: leading blanks and control characters skipped.
std::wstring TrimColorName(const std::wstring& value);

}  // namespace ui
