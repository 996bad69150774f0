// Start-up of the UI framework as the launcher starts it, up to a skinned window on the screen:
// the resource archive the executable carries opened from memory, the framework started from it
// ("global.xml", the language file, fonts, GDI+), the main window's layout built into a
// 1280 x 720 window and painted once. Each run starts the framework afresh after the previous
// run shut it down; the median of the runs is the figure (target: under 100 ms). Every run is
// listed: the first one also pays for what a process does once (the font configuration, the
// first text layout, the first touch of fresh window memory).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_hooks.h"
#include "launcher/core/model_hooks.h"
#include "launcher/windows/ui_hooks.h"
#include "ui/controls/window_impl_base.h"

namespace {

class MainLayoutWindow : public ui::WindowImplBase {
 public:
  std::wstring ClassName() const override { return L"BenchMainLayout"; }
  std::wstring LayoutFolder() const override { return L"main"; }
  std::wstring LayoutFile() const override { return L"skin.xml"; }
};

void BM_StartUpToAPaintedSkinnedWindow(benchmark::State& state) {
  LauncherData model;
  ModelHooks modelHooks;
  LauncherHooks launcherHooks;
  InstallUiHooks(model, modelHooks, launcherHooks);
  model.SetHooks(modelHooks);
  int64_t presented = 0;
  for (auto _ : state) {
    model.OpenResourceZip();
    launcherHooks.initializeUi(L"resources\\", L"themes\\default", L"en");
    auto* window = new MainLayoutWindow;  // deleted with its native window
    HWND hwnd = window->CreateNative(nullptr, L"", 0xCE0000, 0, true, RECT{0, 0, 0, 0});
    if (!hwnd) {
      state.SkipWithError("the main layout did not build");
      break;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 1280, 720, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    window->Show(true, false);
    InvalidateRect(hwnd, nullptr, FALSE);
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    ++presented;

    state.PauseTiming();
    DestroyWindow(hwnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    launcherHooks.shutdownUi();
    state.ResumeTiming();
  }
  state.counters["windows"] = static_cast<double>(presented);
}
BENCHMARK(BM_StartUpToAPaintedSkinnedWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(false);

}  // namespace

BENCHMARK_MAIN();
