/*
 * Creates, copies and deletes the GDI+ brush behind one render-layer brush. The public
 * constructors set at most one of solid_ and texture_, a failed creation leaves both null, and
 * Clone copies whichever is set.
 */
#include "ui/render/brush_gdiplus.h"

namespace ui {

using namespace Gdiplus::DllExports;

Brush_Gdiplus::Brush_Gdiplus(DWORD color) : IBrush(color) {
  Gdiplus::GpSolidFill* solid = nullptr;
  Record(GdipCreateSolidFill(color, &solid));
  solid_ = solid;
}

Brush_Gdiplus::Brush_Gdiplus(HBITMAP bitmap) : IBrush(0) {
  Gdiplus::GpBitmap* image = nullptr;
  const Gdiplus::GpStatus made = GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image);
  Record(made);
  if (made != Gdiplus::Ok) return;
  Gdiplus::GpTexture* texture = nullptr;
  Record(GdipCreateTexture(image, Gdiplus::WrapModeTile, &texture));
  texture_ = texture;
  GdipDisposeImage(image);  // the texture holds its own copy
}

Brush_Gdiplus::~Brush_Gdiplus() {
  if (solid_) GdipDeleteBrush(solid_);
  if (texture_) GdipDeleteBrush(texture_);
}

// A failed copy is recorded on this brush, not on the clone: the clone then has a null brush and a
// status of Ok.
std::unique_ptr<IBrush> Brush_Gdiplus::Clone() const {
  Gdiplus::GpBrush* solid = nullptr;
  Gdiplus::GpBrush* texture = nullptr;
  if (solid_) Record(GdipCloneBrush(solid_, &solid));
  if (texture_) Record(GdipCloneBrush(texture_, &texture));
  return std::unique_ptr<IBrush>(new Brush_Gdiplus(color_, solid, texture));
}

}  // namespace ui
