// Parsing a layout of 500 controls, as a window or a repeated widget is parsed before the layout
// builder turns it into controls: layouts parsed per second (items_per_second), from wide text
// (the parse alone) and from the UTF-8 bytes of an archive entry (with the conversion).
#include <benchmark/benchmark.h>

#include <string>

#include "base/text_encoding.h"
#include "ui/core/xml_document.h"

namespace {

constexpr int kControls = 500;
constexpr int kControlsPerBox = 10;

// A main-window-like layout: rows of boxes holding buttons and labels with the attributes that
// real layouts carry (images with quoted attribute strings, entities, comments).
std::string Layout() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Window size=\"1340,750\" caption=\"0,0,0,30\" sizebox=\"4,4,4,4\" shadowattached=\"true\">\n"
      "  <VBox bkcolor=\"bk_wnd_darkcolor\">\n";
  for (int i = 0; i < kControls; ++i) {
    const std::string n = std::to_string(i);
    if (i % kControlsPerBox == 0) text += "    <!-- row " + n + " -->\n    <HBox name=\"row_" + n + "\" height=\"auto\">\n";
    if (i % 2 == 0) {
      text += "      <Button name=\"btn_" + n + "\" width=\"120\" height=\"36\" margin=\"4,2,4,2\" text=\"STRING_" + n +
              "\" normalimage=\"file='../public/btn_normal.png' corner='8,8,8,8'\" hotimage=\"file='../public/btn_hot.png' "
              "corner='8,8,8,8'\" font=\"system_14\" tooltiptext=\"&quot;" + n + "&quot; &amp; more\"/>\n";
    } else {
      text += "      <Label name=\"label_" + n + "\" width=\"stretch\" align=\"left\" valign=\"center\" normaltextcolor=\"white\""
              " text=\"Label " + n + "\">text of " + n + "</Label>\n";
    }
    if (i % kControlsPerBox == kControlsPerBox - 1) text += "    </HBox>\n";
  }
  text += "  </VBox>\n</Window>\n";
  return text;
}

void BM_ParseLayoutText(benchmark::State& state) {
  const std::wstring text = WideFromMultiByte(Layout(), kUtf8CodePage);
  ui::XmlDocument document;
  document.SetPreserveWhitespace(true);
  for (auto _ : state) {
    if (!document.LoadText(text.c_str())) state.SkipWithError("the layout does not parse");
    benchmark::DoNotOptimize(document.Root());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["elements"] = document.ElementCount() - 1;
}
BENCHMARK(BM_ParseLayoutText);

void BM_ParseLayoutUtf8(benchmark::State& state) {
  const std::string bytes = Layout();
  ui::XmlDocument document;
  document.SetPreserveWhitespace(true);
  for (auto _ : state) {
    if (!document.LoadUtf8(bytes)) state.SkipWithError("the layout does not parse");
    benchmark::DoNotOptimize(document.Root());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseLayoutUtf8);

}  // namespace

BENCHMARK_MAIN();
