// What the scrolling and list tests share: the text-control fixture with a manual clock for
// the repeat timers and the line animation, and lists of fixed-height items.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/testing/clock.h"
#include "tests/ui_controls/controls_fixture.h"
#include "ui/controls/list_box.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/scrollable_box.h"
#include "ui/core/timer_service.h"

namespace scrolltest {

using namespace std::chrono_literals;

class ScrollTest : public controlstest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ui::ScrollableBox::ResetFirstPaintImagePass();
  }

  // Runs the timer service over `total` of the manual clock in 10 ms steps.
  void Advance(std::chrono::milliseconds total) { uitest::AdvanceAndPoll(clock_, total, 10ms); }

  // A vertical (or horizontal) list of `count` items, each `extent` pixels along the list,
  // named "item<i>", with a vertical (horizontal) scroll bar, placed at `rect`.
  ui::ListBox* MakeList(int count, int extent, RECT rect, bool horizontal = false) {
    auto* list = new ui::ListBox(horizontal ? std::unique_ptr<ui::Layout>(std::make_unique<ui::HLayout>())
                                            : std::unique_ptr<ui::Layout>(std::make_unique<ui::VLayout>()));
    list->ApplyAttribute(horizontal ? L"hscrollbar" : L"vscrollbar", L"true");
    for (int i = 0; i < count; ++i) {
      auto* item = new ui::ListContainerElement();
      item->name = L"item" + std::to_wstring(i);
      if (horizontal) {
        item->SetFixedWidth(extent, true, false);
      } else {
        item->SetFixedHeight(extent, false);
      }
      list->Add(item);
    }
    return Place(list, rect);
  }

  platform::testing::ManualClock clock_;
};

// The public events a control raises, with their parameters.
struct Logged {
  ui::EventKind kind;
  ui::Control* sender;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Logged&) const = default;
};

inline void LogEvents(ui::Control* control, std::vector<Logged>& log, std::vector<ui::EventKind> kinds) {
  control->AttachEvent(ui::EventKind::All, [&log, kinds](ui::EventArgs* event) {
    for (ui::EventKind kind : kinds) {
      if (event->kind == kind) log.push_back(Logged{event->kind, event->sender, event->wParam, event->lParam});
    }
    return true;
  });
}

}  // namespace scrolltest
