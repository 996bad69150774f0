/*
 * Builds up a GDI+ transform step by step. Since each step is prepended, the step added last acts
 * on a point first. Failures are kept in the status, and later successes don't clear it.
 */
#include "ui/render/matrix_gdiplus.h"

namespace ui {

using namespace Gdiplus::DllExports;

Matrix_Gdiplus::Matrix_Gdiplus() { Record(GdipCreateMatrix(&matrix_)); }

Matrix_Gdiplus::~Matrix_Gdiplus() {
  if (matrix_) GdipDeleteMatrix(matrix_);
}

void Matrix_Gdiplus::Translate(int offsetX, int offsetY) {
  Record(GdipTranslateMatrix(matrix_, static_cast<Gdiplus::REAL>(offsetX), static_cast<Gdiplus::REAL>(offsetY),
                             Gdiplus::MatrixOrderPrepend));
}

void Matrix_Gdiplus::Scale(int scaleX, int scaleY) {
  Record(GdipScaleMatrix(matrix_, static_cast<Gdiplus::REAL>(scaleX), static_cast<Gdiplus::REAL>(scaleY),
                         Gdiplus::MatrixOrderPrepend));
}

void Matrix_Gdiplus::Rotate(float angle) { Record(GdipRotateMatrix(matrix_, angle, Gdiplus::MatrixOrderPrepend)); }

// For 90 degrees about (10, 0), the point (12, 0) is shifted to (2, 0), turned to (0, 2) and
// shifted back to (10, 2).
void Matrix_Gdiplus::RotateAt(float angle, const POINT& center) {
  Translate(center.x, center.y);
  Rotate(angle);
  Translate(-center.x, -center.y);
}

}  // namespace ui
