// The one source of drawing objects: every pen, brush, matrix, path, bitmap, render context
// and text effect of the UI framework comes from the factory that UiGlobals holds, and belongs
// to whoever asked for it.
#pragma once

#include <windows.h>

#include <memory>

namespace ui {

class IBitmap;
class IBrush;
class IMatrix;
class IPath;
class IPen;
class IRenderContext;
class ITextEffect;

class IRenderFactory {
 public:
  virtual std::unique_ptr<IPen> CreatePen(DWORD color, int width = 1) = 0;
  // Tiles a copy of the bitmap: the caller keeps (and may delete) its HBITMAP.
  virtual std::unique_ptr<IBrush> CreateTextureBrush(HBITMAP bitmap) = 0;
  virtual std::unique_ptr<IBrush> CreateSolidBrush(DWORD color) = 0;
  virtual std::unique_ptr<IMatrix> CreateMatrix() = 0;
  virtual std::unique_ptr<IPath> CreatePath() = 0;
  virtual std::unique_ptr<IBitmap> CreateBitmap() = 0;
  virtual std::unique_ptr<IRenderContext> CreateRenderContext() = 0;
  virtual std::unique_ptr<ITextEffect> CreateTextEffect() = 0;

  // The factory is deleted through this interface when the framework shuts down.
  virtual ~IRenderFactory() = default;
};

}  // namespace ui
