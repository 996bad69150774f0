// The simulated user on the headless desktop: how many mouse moves per second reach a window
// through the whole road Windows' take (hit test, cursor question, queued WM_MOUSEMOVE taken
// and dispatched), with a procedure that answers like a skinned window's.
#include <windows.h>

#include <benchmark/benchmark.h>

#include "platform/testing/user_input.h"

namespace {

constexpr const wchar_t* kClassName = L"BenchInputWindow";

int64_t g_moves = 0;

LRESULT CALLBACK SkinnedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &point);
      return point.y < 30 ? HTCAPTION : HTCLIENT;
    }
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_MOUSEMOVE:
      ++g_moves;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void BM_MouseMoveRoutedToAWindow(benchmark::State& state) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &SkinnedProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, kClassName, L"", WS_POPUP | WS_VISIBLE, 100, 100, 1280, 720,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  platform::testing::PumpMessages();
  g_moves = 0;
  LONG x = 0;
  for (auto _ : state) {
    x = (x + 7) % 1000;  // every point on the window, each one away from the last
    platform::testing::MoveMouse({200 + x, 400});
    platform::testing::PumpMessages();
  }
  if (g_moves != static_cast<int64_t>(state.iterations())) state.SkipWithError("moves were lost");
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(window);
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}
BENCHMARK(BM_MouseMoveRoutedToAWindow);

}  // namespace

BENCHMARK_MAIN();
