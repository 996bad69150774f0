// A progress bar with a ring whose arc follows the value from the top, clockwise or not, with
// an optional gradient along the arc and an indicator image riding on the arc's end. UI thread
// only.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>

#include "ui/controls/progress.h"

namespace ui {

class CircleProgress : public Progress {
 public:
  CircleProgress() = default;
  ~CircleProgress() override;

  void ApplyAttribute(const std::wstring& name, const std::wstring& value) override;
  // Also deletes the indicator image, which the next paint loads again.
  void ClearImageCache() override;
  void PaintStateImage(IRenderContext* context) override;

  // Loads the indicator from the file system (the path as given, else under the resource root
  // and the window's resource folder), turned to point along the ring; nothing for the path
  // it already has.
  void SetIndicator(const std::wstring& path);

  // Where the ring goes, in window coordinates: the arc's rectangle, its sweep in degrees
  // from the top (negative: counter-clockwise) and the centre the indicator turns around.
  struct Ring {
    Gdiplus::RectF arc;
    float sweep = 0;
    POINT centre = {0, 0};
  };
  Ring RingGeometry();

  bool IsCircular() const { return circular_; }
  bool IsClockwise() const { return clockwise_; }
  int32_t GetCircleWidth() const { return circleWidth_; }
  DWORD GetBackgroundColor() const { return backgroundColor_; }
  DWORD GetForegroundColor() const { return foregroundColor_; }
  DWORD GetGradientColor() const { return gradientColor_; }
  Gdiplus::GpImage* GetIndicator() const { return indicator_; }

 private:
  void DeleteIndicator();
  // Loads and turns the indicator of the stored path; false when there is none.
  bool LoadIndicator();
  void PaintRing(IRenderContext* context);

  bool circular_ = true;
  bool clockwise_ = true;
  int32_t circleWidth_ = 1;
  DWORD backgroundColor_ = 0;
  DWORD foregroundColor_ = 0;
  DWORD gradientColor_ = 0;
  Gdiplus::GpImage* indicator_ = nullptr;  // owned
  std::wstring indicatorPath_;
  bool reloadIndicator_ = false;
};

}  // namespace ui
