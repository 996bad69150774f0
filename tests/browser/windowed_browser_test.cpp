// A windowed browser against the scripted engine: the library makes the browser's child
// window in the parent at the asked place, the engine draws at the child's size, frames show
// in the parent's surface where the child is, the page follows the child's size, and the
// child and the browser end together.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/testing/browser_engine.h"
#include "tests/browser/browser_test_support.h"

namespace browsertest {
namespace {

using platform::testing::ScriptedBrowserEngine;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// A frame of one opaque colour (0xAARRGGBB), in the engine's BGRA byte order.
std::shared_ptr<cefstub::Pixels> Frame(int width, int height, uint32_t colour) {
  auto pixels = std::make_shared<cefstub::Pixels>();
  pixels->width = width;
  pixels->height = height;
  for (int at = 0; at < width * height; ++at) {
    for (int shift : {0, 8, 16, 24}) pixels->bytes.push_back(static_cast<uint8_t>(colour >> shift));
  }
  return pixels;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

class WindowedBrowserTest : public BrowserTest {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<ScriptedBrowserEngine>(platform::testing::UseScriptedBrowserEngine());
    ASSERT_TRUE(StartLibrary());
    parent_ = MakeParentWindow(120, 80);
    handler_ = MakeHandler();
    CreateWindowedBrowser(handler_, parent_, {10, 20, 50, 50});
    browser_ = WaitForBrowser(handler_);
    ASSERT_TRUE(browser_);
    child_ = browser_->GetHost()->GetWindowHandle();
  }

  RecordingDelegate& page() { return *delegates_[0]; }
  std::string View() { return std::to_string(browser_->GetIdentifier()); }
  void Paint(int width, int height, uint32_t colour) {
    engine_->Events().Painted(browser_->GetIdentifier(), PET_VIEW, {{0, 0, width, height}},
                              Frame(width, height, colour));
  }
  // Waits (bounded) until `done` holds.
  bool Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<ScriptedBrowserEngine> engine_;
  HWND parent_ = nullptr;
  CefRefPtr<zav_comp::BrowserHandler> handler_;
  CefRefPtr<CefBrowser> browser_;
  HWND child_ = nullptr;
};

TEST_F(WindowedBrowserTest, TheHostsWindowIsAChildOfTheParentAtTheAskedPlace) {
  ASSERT_TRUE(IsWindow(child_));
  EXPECT_EQ(ClassOf(child_), L"CefBrowserWindow");
  EXPECT_EQ(GetParent(child_), parent_);
  EXPECT_TRUE(GetWindowLongPtrW(child_, GWL_STYLE) & WS_CHILD);
  RECT place = {};
  GetWindowRect(child_, &place);
  EXPECT_EQ(place.left, 110);
  EXPECT_EQ(place.top, 120);
  EXPECT_EQ(place.right, 150);
  EXPECT_EQ(place.bottom, 150);
  EXPECT_TRUE(engine_->WaitForCommand("create " + View() + " 40x30"));
}

TEST_F(WindowedBrowserTest, FramesShowInTheParentWhereTheChildIsAndNotInThePaintCallback) {
  Paint(40, 30, kRed);
  struct Probe {
    int x, y;
    bool red;
  };
  const Probe probes[] = {{10, 20, true}, {49, 49, true}, {30, 35, true},
                          {9, 20, false}, {10, 19, false}, {50, 49, false}, {49, 50, false}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(PresentedPixel(parent_, probe.x, probe.y) == kRed, probe.red) << probe.x << "," << probe.y;
  }
  EXPECT_TRUE(page().Named("paint").empty());
}

TEST_F(WindowedBrowserTest, ResizingTheChildResizesThePage) {
  struct Resize {
    const char* how;
    std::function<void(HWND)> resize;
    std::string command;
    int right, bottom;  // the child's corner in the parent
  };
  const Resize cases[] = {
      {"MoveWindow", [](HWND child) { MoveWindow(child, 10, 20, 60, 50, TRUE); }, " 60x50", 70, 70},
      {"SetWindowPos", [](HWND child) { SetWindowPos(child, nullptr, 0, 0, 70, 55, SWP_NOMOVE | SWP_NOZORDER); },
       " 70x55", 80, 75},
  };
  uint32_t colour = kGreen;
  for (const Resize& resize : cases) {
    SCOPED_TRACE(resize.how);
    ui_.RunAndWait([&] { resize.resize(child_); });
    ASSERT_TRUE(engine_->WaitForCommand("resize " + View() + resize.command));
    Paint(resize.right - 10, resize.bottom - 20, colour);
    EXPECT_EQ(PresentedPixel(parent_, resize.right - 1, resize.bottom - 1), colour);
    EXPECT_NE(PresentedPixel(parent_, resize.right, resize.bottom), colour);
    colour = kRed;
  }
}

TEST_F(WindowedBrowserTest, ClosingTheBrowserDestroysTheChild) {
  ui_.RunAndWait([&] { handler_->CloseAllBrowser(); });
  ASSERT_TRUE(page().WaitFor("before-close"));
  EXPECT_TRUE(Until([&] {
    bool gone = false;
    ui_.RunAndWait([&] { gone = !IsWindow(child_); });
    return gone;
  }));
  EXPECT_TRUE(IsWindow(parent_));
}

TEST_F(WindowedBrowserTest, DestroyingTheParentClosesTheBrowser) {
  ui_.RunAndWait([&] { DestroyWindow(parent_); });
  EXPECT_FALSE(IsWindow(child_));
  EXPECT_TRUE(engine_->WaitForCommand("close " + View()));
  EXPECT_TRUE(page().WaitFor("before-close"));
  EXPECT_TRUE(Until([&] { return LiveBrowsers() == 0; }));
}

TEST_F(WindowedBrowserTest, AWindowlessBrowserHasNoWindow) {
  CefRefPtr<zav_comp::BrowserHandler> windowless = MakeHandler();
  CreateBrowser(windowless);
  CefRefPtr<CefBrowser> browser = WaitForBrowser(windowless);
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->GetHost()->GetWindowHandle(), nullptr);
}

}  // namespace
}  // namespace browsertest
