// A list box scrolled by the wheel with its line animation on the manual clock: each step is
// one wheel notch routed through the window, the animation's frames and a repaint of the
// window after each frame. The list holds 1,000, 10,000 or 100,000 items of which about ten
// are in view: the cost of a step must not grow with the items outside the view (painting,
// hit testing and the image pass look up the children near the view by position).
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/render_layer.h"
#include "platform/testing/clock.h"
#include "ui/controls/list_box.h"
#include "ui/core/timer_service.h"
#include "ui/core/window.h"

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 300;
constexpr int kItemHeight = 30;
constexpr int kWheelNotch = 120;

struct ListWindow {
  std::unique_ptr<bench::BenchWindow> window;
  ui::ListBox* list = nullptr;
};

// A window filled by a vertical list of `count` items with a scroll bar, with or without text.
ListWindow OpenList(int count, bool text) {
  ListWindow opened;
  opened.window = std::make_unique<bench::BenchWindow>(L"BenchListScrollWindow");
  auto* list = new ui::ListBox(std::make_unique<ui::VLayout>());
  list->ApplyAttribute(L"bkcolor", L"back");
  list->ApplyAttribute(L"vscrollbar", L"true");
  for (int i = 0; i < count; ++i) {
    auto* item = new ui::ListContainerElement();
    item->SetFixedHeight(kItemHeight, false);
    item->ApplyAttribute(L"bkcolor", i % 2 ? L"odd" : L"even");
    if (text) item->ApplyAttribute(L"text", L"Item " + std::to_wstring(i));
    list->Add(item);
  }
  opened.list = list;
  opened.window->Open(list, kWidth, kHeight);
  return opened;
}

void Close(ListWindow opened) {
  DestroyWindow(opened.window->GetHWND());
  opened.window.reset();
  bench::DrainMessages();
}

// One notch of the wheel over the list, then the animation's frames on the manual clock, each
// followed by the repaint the frame asked for. Returns the frames painted.
int WheelStep(ListWindow& opened, platform::testing::ManualClock& clock, int delta) {
  ui::Window& window = *opened.window;
  POINT screen{kWidth / 2, kHeight / 2};
  ClientToScreen(window.GetHWND(), &screen);
  bool handled = false;
  window.RouteMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                      MAKELPARAM(screen.x, screen.y), handled);
  int frames = 0;
  for (int tick = 0; tick < 64 && opened.list->LineAnimation().playing; ++tick) {
    clock.Advance(16ms);
    ui::TimerService::Instance().Poll();
    window.PaintWindow();
    ++frames;
  }
  return frames;
}

void BM_WheelStepWithLineAnimation(benchmark::State& state) {
  bench::RenderLayer renderLayer({{L"back", 0xFFF4F4F4}, {L"even", 0xFFFFFFFF}, {L"odd", 0xFFE8EEF6},
                                  {L"textdefaultcolor", 0xFF202020}},
                                 true);
  platform::testing::ManualClock clock;
  ListWindow opened = OpenList(static_cast<int>(state.range(0)), state.range(1) != 0);
  const int range = opened.list->GetScrollRange().y;
  // Half way down, so that every list scrolls through items on both sides of the view.
  const int middle = std::min(range / 2, 60000);
  opened.list->SetScrollPos(POINT{0, middle});
  int direction = -kWheelNotch;  // towards the user: down
  int64_t frames = 0;
  for (auto _ : state) {
    frames += WheelStep(opened, clock, direction);
    // Down to the end and back up, so that every step moves the view.
    const int at = opened.list->GetScrollPos().y;
    if (at >= range) direction = kWheelNotch;
    if (at <= 0) direction = -kWheelNotch;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_step"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  Close(std::move(opened));
}
// Arguments: the number of items, and whether they show text (1) or only their colours (0),
// which leaves the list's own work without the cost of laying out text.
BENCHMARK(BM_WheelStepWithLineAnimation)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"items", "text"})
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
