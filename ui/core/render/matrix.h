// An affine transformation for paths (IPath::Transform). Each step is prepended to the
// transformation built so far. Created by the render factory and owned by the caller.
#pragma once

#include <windows.h>

#include "base/weak_callback.h"

namespace ui {

class IMatrix : public zbase::SupportWeakCallback {
 public:
  virtual ~IMatrix() = default;

  virtual void Translate(int offsetX, int offsetY) = 0;
  virtual void Scale(int scaleX, int scaleY) = 0;
  // Degrees, clockwise on screen (y grows downwards), about the origin.
  virtual void Rotate(float angle) = 0;
  virtual void RotateAt(float angle, const POINT& center) = 0;
};

}  // namespace ui
