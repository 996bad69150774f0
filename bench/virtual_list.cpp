// A virtual list of 10,000 or 1,000,000 rows scrolled from the top to the bottom page by page,
// the window painted after every page: pages per second, and the memory the list needs. The
// list keeps a dozen element controls whatever the number of rows, so neither the time of a
// page nor the memory may grow with the rows: compare the two sizes.
//
// Memory: the heap the open, painted window with its list holds (list_heap_kb), the peak of the
// heap in use during the pass (heap_peak_kb, sampled after every page; both above what the heap
// held before the window opened), and the process's peak resident size (VmHWM) after the run.
// The peak also holds what painting accumulates per painted page, and the long pass paints a
// hundred times the pages of the short one. The heap figures are the process's: run each size
// in a process of its own (--benchmark_filter=rows:10000/ and rows:1000000/), since a first run
// leaves the next one a heap that the framework's caches have already filled and emptied.
#include <windows.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/render_layer.h"
#include "ui/controls/virtual_list_box.h"
#include "ui/core/window.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 300;
constexpr int kRowHeight = 30;
constexpr int kElements = 12;

// Rows "Row <i>" on white elements with the row's text.
class Rows : public ui::IVirtualListProvider {
 public:
  explicit Rows(int32_t count) : count_(count) {}
  ui::Control* CreateElement() override {
    auto* element = new ui::ListContainerElement();
    element->SetFixedHeight(kRowHeight, false);
    element->ApplyAttribute(L"bkcolor", L"row");
    element->ApplyAttribute(L"textpadding", L"8,0,8,0");
    return element;
  }
  void FillElement(ui::Control* element, int32_t index) override {
    static_cast<ui::ListContainerElement*>(element)->SetText(L"Row " + std::to_wstring(index));
  }
  int32_t GetElementCount() override { return count_; }

 private:
  int32_t count_;
};

size_t HeapInUse() { return mallinfo2().uordblks; }

// The process's peak resident size in KiB, from /proc/self/status.
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) return kb;
  }
  return 0;
}

void BM_VirtualListPageByPage(benchmark::State& state) {
  bench::RenderLayer renderLayer({{L"back", 0xFFF4F4F4}, {L"row", 0xFFFFFFFF}, {L"textdefaultcolor", 0xFF202020}},
                                 true);
  const size_t heapBefore = HeapInUse();
  size_t heapPeak = heapBefore;
  Rows rows(static_cast<int32_t>(state.range(0)));
  auto window = std::make_unique<bench::BenchWindow>(L"BenchVirtualListWindow");
  auto* list = new ui::VirtualListBox();
  list->ApplyAttribute(L"bkcolor", L"back");
  list->SetDataProvider(&rows);
  list->SetElementHeight(kRowHeight);
  list->InitElements(kElements);
  HWND hwnd = window->Open(list, kWidth, kHeight);
  const int32_t range = list->GetScrollRange().y;
  const size_t heapOpened = HeapInUse();

  int64_t pages = 0;
  for (auto _ : state) {
    list->HomeUp();
    window->PaintWindow();
    while (list->GetScrollPos().y < range) {
      list->PageDown();
      window->PaintWindow();
      ++pages;
      heapPeak = std::max(heapPeak, HeapInUse());
    }
  }
  state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["elements"] = benchmark::Counter(list->GetCount());
  state.counters["list_heap_kb"] = benchmark::Counter(static_cast<double>(heapOpened - heapBefore) / 1024.0);
  state.counters["heap_peak_kb"] = benchmark::Counter(static_cast<double>(heapPeak - heapBefore) / 1024.0);
  DestroyWindow(hwnd);
  window.reset();
  bench::DrainMessages();
  state.counters["process_peak_rss_kb"] = benchmark::Counter(static_cast<double>(PeakResidentKb()));
}
// Argument: the number of rows. One pass from the top to the bottom per iteration.
BENCHMARK(BM_VirtualListPageByPage)->Arg(10000)->Arg(1000000)->ArgName("rows")->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
