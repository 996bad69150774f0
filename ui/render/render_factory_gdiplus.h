// The one render factory of the framework, over GDI and GDI+. Stateless.
#pragma once

#include "ui/core/render/render_factory.h"

namespace ui {

class RenderFactory_GdiPlus : public IRenderFactory {
 public:
  std::unique_ptr<IPen> CreatePen(DWORD color, int width = 1) override;
  std::unique_ptr<IBrush> CreateTextureBrush(HBITMAP bitmap) override;
  std::unique_ptr<IBrush> CreateSolidBrush(DWORD color) override;
  std::unique_ptr<IMatrix> CreateMatrix() override;
  std::unique_ptr<IPath> CreatePath() override;
  std::unique_ptr<IBitmap> CreateBitmap() override;
  std::unique_ptr<IRenderContext> CreateRenderContext() override;
  std::unique_ptr<ITextEffect> CreateTextEffect() override;
};

}  // namespace ui
