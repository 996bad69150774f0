// What the window benchmarks share: GDI+ started, the real render layer installed as the
// framework's render factory with the benchmark's colours (and the "latin" font when asked),
// all undone at the end; a bare window filled by the control under test; and the messages a
// closed window leaves behind handled.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "ui/core/control.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"
#include "ui/render/render_factory_gdiplus.h"

namespace bench {

class RenderLayer {
 public:
  RenderLayer(std::map<std::wstring, DWORD> colors, bool latinFont) : latinFont_(latinFont) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    ui::UiGlobals::renderFactory = std::make_unique<ui::RenderFactory_GdiPlus>();
    ui::UiGlobals::colorTable = std::move(colors);
    if (latinFont_) ui::UiGlobals::AddFont(L"latin", L"DejaVu Sans", 14, false, false, false, true);
  }
  ~RenderLayer() {
    if (latinFont_) ui::UiGlobals::RemoveAllFonts();
    ui::UiGlobals::renderFactory.reset();
    ui::UiGlobals::colorTable.clear();
    Gdiplus::GdiplusShutdown(token_);
  }
  RenderLayer(const RenderLayer&) = delete;
  RenderLayer& operator=(const RenderLayer&) = delete;

 private:
  ULONG_PTR token_ = 0;
  bool latinFont_;
};

// A popup window of the framework at the screen's corner, without a shadow, that one root
// control fills.
class BenchWindow : public ui::Window {
 public:
  explicit BenchWindow(std::wstring className) : className_(std::move(className)) {}
  std::wstring ClassName() const override { return className_; }

  // Creates the window `width` by `height` with `root` (owned from now on), shows it and
  // paints it once.
  HWND Open(ui::Control* root, int width, int height) {
    HWND hwnd = CreateNative(nullptr, L"", WS_POPUP, 0, false, RECT{0, 0, width, height});
    AttachNativeHandle(hwnd);
    SetShadowAttached(false);
    SetRoot(root);
    Show(true, false);
    InvalidateRect(hwnd, nullptr, FALSE);
    PaintWindow();
    return hwnd;
  }

 private:
  std::wstring className_;
};

// Handles what is left in the thread's queue, such as the messages of a destroyed window.
inline void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace bench
