// Many windows opened, used and closed in a random order, their roots replaced at random while
// the user moves, clicks, types and taps: nothing is touched after it is gone (the address
// sanitizer build checks) and nothing is left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/clock.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::testing::PumpMessages;
using wintest::NativeWindow;
using wintest::SelfDeletingWindow;

// Takes windows through 1500 random steps drawn from one fixed seed, so every run starts from the
// same sequence of numbers. A step picks a handle from handles_, which also keeps those of windows
// already gone, and Live looks up its object among the live windows, so no stored object pointer
// is used after its window has died. RandomTree supplies roots whose controls replace the root or
// close the window in the middle of an event. At the end the native windows go first, then the
// objects in owned_, and the live list must be empty.
class WindowStress : public wintest::WindowTest {
 protected:
  // A random tree of boxes and controls; names repeat across trees on purpose, and some
  // controls join option groups, close their window or replace its root when clicked.
  ui::Box* RandomTree(ui::Window* window, int depth = 0) {
    // Two of the six names are empty, so about a third of the boxes and controls have no name at
    // all.
    static const wchar_t* kNames[] = {L"closebtn", L"ok", L"list", L"", L"", L"tab"};
    auto* box = new ui::Box;
    box->name = kNames[random_() % 6];
    const int children = static_cast<int>(random_() % 8);
    for (int i = 0; i < children; ++i) {
      // The root is built at depth 0 and nesting stops at depth 3, so there are at most four
      // levels of boxes and the recursion ends.
      if (depth < 3 && random_() % 4 == 0) {
        box->Add(RandomTree(window, depth + 1));
        continue;
      }
      auto* control = new ui::Control;
      control->name = kNames[random_() % 6];
      // With x up to 349 and a width up to 89, a control can reach 438 in a window 400 wide: some
      // controls overlap and some hang over the edge.
      const LONG x = static_cast<LONG>(random_() % 350), y = static_cast<LONG>(random_() % 250);
      control->SetFixedWidth(static_cast<int32_t>(10 + random_() % 80), false, false);
      control->SetFixedHeight(static_cast<int32_t>(10 + random_() % 60), false);
      control->SetMargin(RECT{x, y, 0, 0}, false);
      control->buttonUpOnKillFocus = random_() % 3 == 0;
      switch (random_() % 5) {
        case 0:
          control->AttachEvent(ui::EventKind::ButtonUp, [window](ui::EventArgs*) {
            window->SetRoot(nullptr);
            return true;
          });
          break;
        case 1:
          // The handler runs while its own control belongs to the root being replaced. It captures
          // the fixture as well, because the new tree draws from random_.
          control->AttachEvent(ui::EventKind::ButtonDown, [this, window](ui::EventArgs*) {
            window->SetRoot(RandomTree(window));
            return true;
          });
          break;
        case 2:
          control->AttachEvent(ui::EventKind::ButtonUp, [window](ui::EventArgs*) {
            window->Close(1);
            return true;
          });
          break;
        default:
          break;
      }
      box->Add(control);
      // RandomTree runs before SetRoot gets its result, so a replacement tree joins the group
      // while the old root is still in place.
      if (random_() % 4 == 0) window->AddToOptionGroup(L"group", control);
    }
    return box;
  }

  ui::Window* Open() {
    NativeWindow* window = random_() % 2 ? new SelfDeletingWindow : new NativeWindow;
    const LONG x = static_cast<LONG>(random_() % 800), y = static_cast<LONG>(random_() % 500);
    HWND hwnd = window->CreateNative(nullptr, L"", WS_POPUP, 0, random_() % 2 == 0, RECT{x, y, x + 400, y + 300});
    window->AttachNativeHandle(hwnd);
    window->SetShadowAttached(false);
    window->SetRoot(RandomTree(window));
    window->Show(true, random_() % 2 == 0);
    handles_.push_back(hwnd);
    // Self-deleting windows belong to their native window; the others to the test.
    if (!dynamic_cast<SelfDeletingWindow*>(window)) owned_.push_back(window);
    return window;
  }

  // The object of a live native window, or null.
  ui::Window* Live(HWND hwnd) {
    for (ui::Window* window : ui::UiGlobals::liveWindows) {
      if (window->GetHWND() == hwnd && IsWindow(hwnd)) return window;
    }
    return nullptr;
  }

  HWND AnyHandle() { return handles_.empty() ? nullptr : handles_[random_() % handles_.size()]; }

  POINT AnyPointOf(HWND hwnd) {
    // Gives -10 to 409 across and -10 to 309 down, so some points fall just outside the 400 by 300
    // window.
    return platform::testing::ScreenPoint(hwnd, POINT{static_cast<LONG>(random_() % 420) - 10,
                                                      static_cast<LONG>(random_() % 320) - 10});
  }

  std::mt19937 random_{20240611};
  std::vector<HWND> handles_;
  std::vector<ui::Window*> owned_;
};

TEST_F(WindowStress, RandomWindowsRootsAndInputLeaveNothingBehind) {
  platform::testing::ManualClock clock;
  for (int step = 0; step < 1500; ++step) {
    HWND hwnd = AnyHandle();
    ui::Window* window = hwnd ? Live(hwnd) : nullptr;
    switch (random_() % 12) {
      case 0:
        if (ui::UiGlobals::liveWindows.size() < 12) Open();
        break;
      case 1:
        if (window) window->SetRoot(RandomTree(window));
        break;
      case 2:
        if (window) window->Close(0);
        break;
      case 3:
        // Takes the native window away directly, without going through Close.
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        break;
      case 4:
      case 5:
        if (hwnd && IsWindow(hwnd)) platform::testing::MoveMouse(AnyPointOf(hwnd));
        break;
      case 6:
        if (hwnd && IsWindow(hwnd)) platform::testing::Click(AnyPointOf(hwnd));
        break;
      case 7:
        if (hwnd && IsWindow(hwnd)) {
          // Down and up draw separate points, so the pen can rise over another control than the
          // one it touched.
          platform::testing::PenDown(AnyPointOf(hwnd));
          platform::testing::PenUp(AnyPointOf(hwnd));
        }
        break;
      case 8:
        platform::testing::TypeKey(random_() % 2 ? VK_TAB : 'A');
        break;
      case 9:
        if (window) wintest::PaintNow(*window);
        break;
      case 10:
        uitest::AdvanceAndPoll(clock, 64ms);
        break;
      default:
        if (window && window->GetRoot()) window->SetFocusControl(window->ControlAtPoint(POINT{50, 50}));
        break;
    }
    // Messages posted by this step are handled before the next step chooses its window.
    PumpMessages();
  }

  // Destroying the native windows lets the self-deleting objects delete themselves; only the
  // objects in owned_ are left for the loop below.
  for (HWND hwnd : handles_) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
  for (ui::Window* window : owned_) delete window;
  PumpMessages();
  EXPECT_TRUE(ui::UiGlobals::liveWindows.empty());
}

}  // namespace
