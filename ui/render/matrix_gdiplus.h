// The matrix of the render layer: owns one GDI+ matrix; every step is prepended.
#pragma once

#include "ui/core/render/matrix.h"

#include <objidl.h>
#include <gdiplus.h>

namespace ui {

class Matrix_Gdiplus : public IMatrix {
 public:
  // The identity.
  Matrix_Gdiplus();
  ~Matrix_Gdiplus() override;
  Matrix_Gdiplus(const Matrix_Gdiplus&) = delete;
  Matrix_Gdiplus& operator=(const Matrix_Gdiplus&) = delete;

  void Translate(int offsetX, int offsetY) override;
  void Scale(int scaleX, int scaleY) override;
  void Rotate(float angle) override;
  void RotateAt(float angle, const POINT& center) override;

  Gdiplus::GpMatrix* GetGpMatrix() const { return matrix_; }
  Gdiplus::GpStatus LastStatus() const { return lastStatus_; }

 private:
  void Record(Gdiplus::GpStatus status) {
    if (status != Gdiplus::Ok) lastStatus_ = status;
  }

  Gdiplus::GpMatrix* matrix_ = nullptr;
  Gdiplus::GpStatus lastStatus_ = Gdiplus::Ok;
};

}  // namespace ui
