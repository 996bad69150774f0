// Presenting windows on the headless desktop: how many full presents of a 1280 x 720 layered
// window UpdateLayeredWindow makes per second from a render context's memory DC.
#include <windows.h>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

constexpr const wchar_t* kClassName = L"BenchPresentWindow";
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_PresentALayeredWindow(benchmark::State& state) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  // The default procedure is enough, since UpdateLayeredWindow supplies the window's pixels and no
  // WM_PAINT handler has to draw them.
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(WS_EX_LAYERED, kClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  // A negative height makes the bitmap top-down, with its first row in memory at the top.
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // AC_SRC_ALPHA expects premultiplied colour, so no channel may exceed alpha: here 0x40, 0x20 and
  // 0x10 under 0x80.
  std::fill_n(static_cast<uint32_t*>(bits), kWidth * kHeight, 0x80402010u);
  HGDIOBJ previous = SelectObject(source, bitmap);

  POINT position = {0, 0};
  SIZE size = {kWidth, kHeight};
  POINT origin = {0, 0};
  // A constant alpha of 255 leaves the per-pixel alpha as the only transparency.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) {
    if (!UpdateLayeredWindow(window, nullptr, &position, &size, source, &origin, 0, &blend,
                             ULW_ALPHA)) {
      // Leaving by break, not return, still runs the cleanup below.
      state.SkipWithError("UpdateLayeredWindow failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  // One present counts as 1280 * 720 * 4 = 3,686,400 bytes.
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);

  // The bitmap has to leave the DC before DeleteObject can free it.
  SelectObject(source, previous);
  DeleteObject(bitmap);
  DeleteDC(source);
  DestroyWindow(window);
  // Unregistering succeeds only once the class has no windows left, hence after DestroyWindow.
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}
BENCHMARK(BM_PresentALayeredWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
