/*
 * Makes each drawing object of the render layer on the heap and returns it behind its interface,
 * with the caller as sole owner. No GDI+ status is checked here, so a non-null result does not
 * prove that the GDI+ object inside it was created.
 */
#include "ui/render/render_factory_gdiplus.h"

#include "ui/core/render/text_effect.h"
#include "ui/render/brush_gdiplus.h"
#include "ui/render/gdi_bitmap.h"
#include "ui/render/matrix_gdiplus.h"
#include "ui/render/path_gdiplus.h"
#include "ui/render/pen_gdiplus.h"
#include "ui/render/render_context_gdiplus.h"
#include "ui/render/text_effect_gdiplus.h"

namespace ui {

// Default arguments follow the static type: the width of 1 declared in this class does not apply
// to calls through IRenderFactory.
std::unique_ptr<IPen> RenderFactory_GdiPlus::CreatePen(DWORD color, int width) {
  return std::make_unique<Pen_GdiPlus>(color, width);
}

std::unique_ptr<IBrush> RenderFactory_GdiPlus::CreateTextureBrush(HBITMAP bitmap) {
  // The HBITMAP argument selects the texture constructor; a DWORD would select the solid one.
  return std::make_unique<Brush_Gdiplus>(bitmap);
}

std::unique_ptr<IBrush> RenderFactory_GdiPlus::CreateSolidBrush(DWORD color) {
  return std::make_unique<Brush_Gdiplus>(color);
}

std::unique_ptr<IMatrix> RenderFactory_GdiPlus::CreateMatrix() { return std::make_unique<Matrix_Gdiplus>(); }

std::unique_ptr<IPath> RenderFactory_GdiPlus::CreatePath() { return std::make_unique<Path_Gdiplus>(); }

// The bitmap starts empty, with null bits and zero size, until Init is called.
std::unique_ptr<IBitmap> RenderFactory_GdiPlus::CreateBitmap() { return std::make_unique<GdiBitmap>(); }

std::unique_ptr<IRenderContext> RenderFactory_GdiPlus::CreateRenderContext() {
  // Bitmap and clip are members of the context, so each call yields a separate surface.
  return std::make_unique<RenderContext_GdiPlus>();
}

std::unique_ptr<ITextEffect> RenderFactory_GdiPlus::CreateTextEffect() {
  return std::make_unique<TextEffect_GdiPlus>();
}

}  // namespace ui
