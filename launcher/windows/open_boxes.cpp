/*
 * Keeps one process-wide table from a window handle to a copy of that box's view. Recording,
 * forgetting and the test queries take the same mutex, and the queries return copies, so a caller
 * sees a snapshot that later changes do not touch.
 */
#include "launcher/windows/open_boxes.h"

#include "launcher/windows/box_testing.h"

#include <map>
#include <mutex>
#include <variant>

namespace {

struct OpenBoxTable {
  std::mutex lock;
  // In opening order: window handles are never reused, and grow.
  std::map<HWND, std::variant<MessageBoxView, OptionsBoxView>> boxes;
};

OpenBoxTable& Table() {
  static OpenBoxTable* table = new OpenBoxTable;  // boxes may close during static destruction
  return *table;
}

template <class View>
void Record(const View& view) {
  OpenBoxTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Assignment rather than insertion: a second view for the same window replaces the first.
  table.boxes[view.window] = view;
}

template <class View>
std::vector<View> ViewsOf() {
  OpenBoxTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::vector<View> views;
  for (const auto& [window, box] : table.boxes) {
    // An entry holds one kind of view, so boxes of the other kind are skipped.
    if (const View* view = std::get_if<View>(&box)) views.push_back(*view);
  }
  return views;
}

}  // namespace

void RecordOpenBox(const MessageBoxView& view) { Record(view); }
void RecordOpenBox(const OptionsBoxView& view) { Record(view); }

void ForgetOpenBox(HWND window) {
  OpenBoxTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.boxes.erase(window);
}

namespace launcher_testing {

std::vector<MessageBoxView> OpenMessageBoxes() { return ViewsOf<MessageBoxView>(); }
std::vector<OptionsBoxView> OpenOptionsBoxes() { return ViewsOf<OptionsBoxView>(); }

}  // namespace launcher_testing
