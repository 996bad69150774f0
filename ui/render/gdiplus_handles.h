// Owners for the GDI+ objects that a drawing call makes and deletes before it returns.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>

namespace ui {

// Lets one deleter type release each kind of GDI+ object listed here: the static pointer type
// picks the overload, and with it the matching flat delete function. The returned status is
// dropped. Owners must be gone before GDI+ is shut down, since these calls need it running.
struct GdiplusDeleter {
  void operator()(Gdiplus::GpGraphics* graphics) const { Gdiplus::DllExports::GdipDeleteGraphics(graphics); }
  void operator()(Gdiplus::GpPen* pen) const { Gdiplus::DllExports::GdipDeletePen(pen); }
  void operator()(Gdiplus::GpBrush* brush) const { Gdiplus::DllExports::GdipDeleteBrush(brush); }
  void operator()(Gdiplus::GpSolidFill* brush) const { Gdiplus::DllExports::GdipDeleteBrush(brush); }
  void operator()(Gdiplus::GpPath* path) const { Gdiplus::DllExports::GdipDeletePath(path); }
  void operator()(Gdiplus::GpStringFormat* format) const { Gdiplus::DllExports::GdipDeleteStringFormat(format); }
  void operator()(Gdiplus::GpImageAttributes* attributes) const {
    Gdiplus::DllExports::GdipDisposeImageAttributes(attributes);
  }
  void operator()(Gdiplus::GpImage* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
  void operator()(Gdiplus::GpBitmap* image) const { Gdiplus::DllExports::GdipDisposeImage(image); }
  void operator()(Gdiplus::GpFont* font) const { Gdiplus::DllExports::GdipDeleteFont(font); }
  void operator()(Gdiplus::GpFontFamily* family) const { Gdiplus::DllExports::GdipDeleteFontFamily(family); }
};

// The deleter has no state, so an owner needs only the raw pointer that a flat create function
// returned; a null one is never passed to the deleter.
template <class T>
using GdiplusPtr = std::unique_ptr<T, GdiplusDeleter>;

}  // namespace ui
