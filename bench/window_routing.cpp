// A window's own work per input and per frame: mouse moves routed over a window of 2,000
// controls (the hit test, the hover change with its leave and enter events, the cursor), and
// full presents of a 1280 x 720 layered window through the GDI+ render layer.
#include <windows.h>

#include <memory>

#include <benchmark/benchmark.h>

#include "bench/render_layer.h"
#include "ui/core/box.h"
#include "ui/core/ui_globals.h"
#include "ui/core/window.h"

namespace {

class BenchWindow : public ui::Window {
 public:
  std::wstring ClassName() const override { return L"BenchRoutedWindow"; }
};

// A window at (0, 0) of the size, attached, shown and painted once with a root of rows of
// cells: 40 rows of 50 cells of 24 x 16 pixels make 2,000 controls.
std::unique_ptr<BenchWindow> OpenGrid(int width, int height, bool layered, int rows, int cells) {
  auto window = std::make_unique<BenchWindow>();
  HWND hwnd = window->CreateNative(nullptr, L"", WS_POPUP, 0, layered, RECT{0, 0, width, height});
  window->AttachNativeHandle(hwnd);
  window->SetShadowAttached(false);
  auto* root = new ui::Box;
  root->SetBkColor(L"back");
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cells; ++c) {
      auto* cell = new ui::Control;
      cell->SetFixedWidth(24, false, false);
      cell->SetFixedHeight(16, false);
      cell->SetMargin(RECT{c * 25, r * 17, 0, 0}, false);
      cell->SetBkColor(L"cell");
      cell->cursorType = ui::kCursorHand;
      root->Add(cell);
    }
  }
  window->SetRoot(root);
  window->Show(true, false);
  InvalidateRect(hwnd, nullptr, FALSE);
  window->PaintWindow();
  return window;
}

void CloseGrid(std::unique_ptr<BenchWindow> window) {
  DestroyWindow(window->GetHWND());
  window.reset();
  bench::DrainMessages();
}

// Each iteration is one mouse move to the next cell (a hover change) and the cursor query
// that precedes it on Windows.
void BM_MouseMoveOver2000Controls(benchmark::State& state) {
  bench::RenderLayer renderLayer({{L"back", 0xFF202830}, {L"cell", 0xFF336699}}, false);
  auto window = OpenGrid(1280, 720, false, 40, 50);
  int step = 0;
  for (auto _ : state) {
    const int cell = (step++ * 37) % 2000;
    const LPARAM point = MAKELPARAM((cell % 50) * 25 + 5, (cell / 50) * 17 + 5);
    bool handled = false;
    window->RouteMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window->GetHWND()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
                         handled);
    window->RouteMessage(WM_MOUSEMOVE, 0, point, handled);
  }
  state.SetItemsProcessed(state.iterations());
  CloseGrid(std::move(window));
}
BENCHMARK(BM_MouseMoveOver2000Controls);

void BM_FullPresentOfLayered1280x720(benchmark::State& state) {
  bench::RenderLayer renderLayer({{L"back", 0xFF202830}, {L"cell", 0xFF336699}}, false);
  auto window = OpenGrid(1280, 720, true, 40, 50);
  for (auto _ : state) {
    InvalidateRect(window->GetHWND(), nullptr, FALSE);
    window->PaintWindow();
  }
  state.SetItemsProcessed(state.iterations());
  CloseGrid(std::move(window));
}
BENCHMARK(BM_FullPresentOfLayered1280x720)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
