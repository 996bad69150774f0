// A window-sized control tree (rows of cells) laid out and painted into a 1280 x 720 context:
// the time of a full paint, of a full layout, and of the relayout after one leaf changes size,
// which re-arranges only that leaf's fixed-size ancestor and so must not grow with the tree.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/ui_core/recording_context.h"
#include "ui/core/box.h"
#include "ui/core/ui_globals.h"

namespace {

struct Tree {
  std::unique_ptr<ui::Box> root;
  ui::Control* leaf = nullptr;
  ui::Box* leafRow = nullptr;
};

// rows x cells controls under a vertical root; each row is a plain box whose cells float by
// their margins, each cell with a background colour and a border.
Tree MakeTree(int rows, int cells) {
  Tree tree;
  tree.root = std::make_unique<ui::Box>(std::make_unique<ui::VLayout>());
  for (int r = 0; r < rows; ++r) {
    auto* row = new ui::Box;
    row->ApplyAttribute(L"height", L"7");
    for (int c = 0; c < cells; ++c) {
      auto* cell = new ui::Control;
      cell->ApplyAttribute(L"width", L"12");
      cell->ApplyAttribute(L"height", L"6");
      cell->SetMargin(RECT{c * 12, 0, 0, 0}, false);
      cell->ApplyAttribute(L"bkcolor", L"cell");
      cell->ApplyAttribute(L"bordercolor", L"line");
      cell->ApplyAttribute(L"bordersize", L"1");
      row->Add(cell);
      tree.leaf = cell;
    }
    tree.root->Add(row);
    tree.leafRow = row;
  }
  tree.root->SetPosition(RECT{0, 0, 1280, 720});
  return tree;
}

void SetUpColors() { ui::UiGlobals::colorTable = {{L"cell", 0xFF336699}, {L"line", 0xFF000000}}; }

void BM_FullPaint(benchmark::State& state) {
  SetUpColors();
  Tree tree = MakeTree(static_cast<int>(state.range(0)), 100);
  uitest::RecordingContext context;
  context.Resize(1280, 720, true);
  for (auto _ : state) {
    context.calls.clear();
    tree.root->Paint(&context, RECT{0, 0, 1280, 720});
    tree.root->PaintChildren(&context, RECT{0, 0, 1280, 720});
    benchmark::DoNotOptimize(context.calls.data());
  }
  state.counters["controls"] = static_cast<double>(state.range(0) * 101 + 1);
}
BENCHMARK(BM_FullPaint)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FullLayout(benchmark::State& state) {
  SetUpColors();
  Tree tree = MakeTree(static_cast<int>(state.range(0)), 100);
  int height = 720;
  for (auto _ : state) {
    height = height == 720 ? 719 : 720;  // a real change, so every child is placed again
    tree.root->SetPosition(RECT{0, 0, 1280, height});
  }
  state.counters["controls"] = static_cast<double>(state.range(0) * 101 + 1);
}
BENCHMARK(BM_FullLayout)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// One leaf changes its width: the relayout request climbs to the leaf's row (fixed size), which
// arranges its own cells again; nothing else of the tree is touched.
void BM_RelayoutAfterOneLeafChanges(benchmark::State& state) {
  SetUpColors();
  Tree tree = MakeTree(static_cast<int>(state.range(0)), 100);
  int width = 12;
  for (auto _ : state) {
    width = width == 12 ? 13 : 12;
    tree.leaf->SetFixedWidth(width, true, false);
    tree.leafRow->SetPosition(tree.leafRow->position);
  }
  state.counters["controls"] = static_cast<double>(state.range(0) * 101 + 1);
}
BENCHMARK(BM_RelayoutAfterOneLeafChanges)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
