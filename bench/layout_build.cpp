// Layouts built per second from one parsed layout of 500 controls (25 rows of 19 cells and their
// containers, with classes and events), as the cached widget layouts of lists and tab pages are
// built again and again from the document their builder keeps.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ui/core/control.h"
#include "ui/core/layout_builder.h"
#include "ui/core/ui_globals.h"

namespace {

std::wstring LayoutOf500Controls() {
  std::wstring text = L"<Window><VBox name=\"root\" width=\"1280\" height=\"720\">";
  for (int row = 0; row < 25; ++row) {
    text += L"<Box name=\"row" + std::to_wstring(row) + L"\" height=\"28\" class=\"row\">";
    text += L"<Event type=\"mouseenter\" receiver=\"./c0\" applyattribute=\"bkcolor=&quot;hot&quot;\"/>";
    for (int cell = 0; cell < 19; ++cell) {
      text += L"<Control name=\"c" + std::to_wstring(cell) + L"\" width=\"60\" margin=\"" +
              std::to_wstring(cell * 64) + L",2,0,0\" bkcolor=\"cell\" tooltiptext=\"cell\"/>";
    }
    text += L"</Box>";
  }
  return text + L"</VBox></Window>";
}

void BM_BuildParsedLayout(benchmark::State& state) {
  ui::UiGlobals::classTable[L"row"] = L"bordersize=\"1\" bordercolor=\"line\"";
  ui::LayoutBuilder builder;
  std::unique_ptr<ui::Control> first(builder.Build(LayoutOf500Controls(), nullptr, nullptr, nullptr, nullptr));
  if (!first) {
    state.SkipWithError("the layout did not build");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<ui::Control> built(builder.BuildFromDocument(nullptr, nullptr, nullptr, nullptr));
    benchmark::DoNotOptimize(built.get());
  }
  state.SetItemsProcessed(state.iterations());
  ui::UiGlobals::classTable.clear();
}
BENCHMARK(BM_BuildParsedLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
