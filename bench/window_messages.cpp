// Window messages on the headless desktop: how many messages one thread posts to its own
// window and dispatches per second, and how many SendMessageW round trips per second reach a
// window of another thread and come back with the answer.
#include <process.h>
#include <windows.h>

#include <atomic>

#include <benchmark/benchmark.h>

namespace {

constexpr const wchar_t* kClassName = L"BenchWindow";

std::atomic<int64_t> g_handled{0};

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    g_handled.fetch_add(1, std::memory_order_relaxed);
    return static_cast<LRESULT>(wParam) + 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterBenchClass() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &CountingProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
}

HWND CreateBenchWindow() {
  return CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Posts a batch (at most a queue's worth) to the thread's own window, then takes and
// dispatches every message of it.
void BM_PostAndDispatchOnOneThread(benchmark::State& state) {
  RegisterBenchClass();
  HWND window = CreateBenchWindow();
  const int64_t batch = state.range(0);
  MSG message;
  for (auto _ : state) {
    for (int64_t i = 0; i < batch; ++i) PostMessageW(window, WM_APP, 0, 0);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  DestroyWindow(window);
}

// A thread that owns a window and pumps its messages until WM_QUIT.
unsigned __stdcall PumpWindow(void* created) {
  *static_cast<HWND*>(created) = CreateBenchWindow();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

void BM_SendToAnotherThread(benchmark::State& state) {
  RegisterBenchClass();
  std::atomic<HWND> window{nullptr};
  HWND created = nullptr;
  unsigned threadId = 0;
  auto thread =
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &PumpWindow, &created, 0, &threadId));
  while (!IsWindow(created)) Sleep(0);
  window = created;
  LRESULT answer = 0;
  for (auto _ : state) {
    answer = SendMessageW(window, WM_APP, static_cast<WPARAM>(answer), 0);
  }
  benchmark::DoNotOptimize(answer);
  state.SetItemsProcessed(state.iterations());
  PostThreadMessageW(threadId, WM_QUIT, 0, 0);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

BENCHMARK(BM_PostAndDispatchOnOneThread)->Arg(1)->Arg(1000)->Arg(10000)->UseRealTime();
BENCHMARK(BM_SendToAnotherThread)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
