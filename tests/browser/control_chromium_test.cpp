// The off-screen control in a window with the real engine against a page of the loopback
// server: the page's pixels reach the window's presented surface, the simulated user's click,
// typing and wheel change the page, the cursor follows it, and the page calls the application
// through the script bridge and gets its answer.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/browser_engine.h"
#include "platform/testing/cursor.h"
#include "tests/browser/control_window.h"
#include "tests/support/http_server.h"

namespace browsertest {
namespace {

// Runs the control in a real window with the Chromium engine and checks both directions between
// page and application. The page reports what happens to it by changing its title; the control
// passes each title to a callback on the UI thread, which stores it under lock_, and the test
// thread polls for the one it expects. Colours are checked on the window's presented surface,
// again by polling, since frames arrive some time after the change that causes them. Callbacks and
// bridge functions are attached before navigation, because the page reports and calls as soon as
// it loads.
constexpr const char* kPage = R"(<!doctype html><meta charset="utf-8"><title>start</title>
<style>
  body { margin: 0; height: 3000px; background: #0000ff; }
  #go { position: absolute; left: 0; top: 0; width: 100px; height: 40px; }
  #field { position: absolute; left: 0; top: 60px; width: 150px; height: 20px; }
</style>
<button id="go">go</button><input id="field">
<script>
  go.onclick = () => { document.body.style.background = '#ffff00'; document.title = 'clicked'; };
  field.oninput = () => { document.title = 'typed ' + field.value; };
  addEventListener('scroll', () => { document.title = 'scrolled'; });
  ZavCefWebInstance.call('hello', {n: 7, s: 'ไทย'}, (error, result) => {
    document.title = 'answer ' + error + ' ' + JSON.stringify(result);
  });
</script>)";

// A presented pixel mostly of that colour (the engine's frames are compressed).
bool Near(uint32_t pixel, uint32_t colour) {
  // Compares the three colour bytes and leaves out the top one, alpha. Each may differ by up to
  // 40: 0xFF1410F0 is near 0xFF0000FF, with differences of 15, 16 and 20.
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((colour >> shift) & 0xFF);
    if (a - b > 40 || b - a > 40) return false;
  }
  return true;
}

class ChromiumControlTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    // Chosen before StartLibrary, so that the library starts on the real engine.
    platform::testing::UseChromiumBrowserEngine();
    ASSERT_TRUE(StartLibrary());
    server_.SetHandler("/page.html", [](const testsupport::HttpRequest&) {
      testsupport::HttpResponse response;
      response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
      response.body = kPage;
      return response;
    });
  }
  // Waits until the newest title is the expected one; an older match further back does not count.
  bool TitleIs(const std::string& title) {
    return Until([&] {
      std::lock_guard<std::mutex> hold(lock_);
      return !titles_.empty() && titles_.back() == title;
    });
  }
  std::string LastTitle() {
    std::lock_guard<std::mutex> hold(lock_);
    return titles_.empty() ? std::string() : titles_.back();
  }

  testsupport::HttpServer server_;
  std::mutex lock_;
  std::vector<std::string> titles_;
  // Has no lock: it is written by the bridge function on the UI thread and must be read there too.
  std::string received_;
};

TEST_F(ChromiumControlTest, ThePageShowsInTheWindowAndAnswersTheUserAndTheApplication) {
  auto* control = Open(new zav_comp::CefControl());
  ui_.RunAndWait([&] {
    control->AttachTitleChange([this](const std::wstring& title) {
      std::string utf8;
      // Characters outside ASCII become a question mark, so expected titles should be plain ASCII.
      for (wchar_t c : title) utf8 += static_cast<char>(c < 0x80 ? c : '?');
      std::lock_guard<std::mutex> hold(lock_);
      titles_.push_back(utf8);
    });
    control->Bridge()->RegisterCppFunction("hello", [this](const std::string& parameters, auto report) {
      received_ = parameters;
      report(false, "{\"hi\":\"there\"}");
    });
    control->Navigate(server_.Url("/page.html"));
  });

  ASSERT_TRUE(TitleIs("answer false {\"hi\":\"there\"}")) << LastTitle();
  // The page passed an object, and the function receives it as compact JSON text with the Thai
  // letters unchanged.
  ui_.RunAndWait([&] { EXPECT_EQ(received_, "{\"n\":7,\"s\":\"ไทย\"}"); });
  // Page point (150, 90) lies clear of the button and the field, so it shows the body's
  // background.
  ASSERT_TRUE(Until([&] { return Near(Shown(kPlace.left + 150, kPlace.top + 90), 0xFF0000FF); }))
      << std::hex << Shown(kPlace.left + 150, kPlace.top + 90);

  // The middle of the 100 by 40 button; on the screen this is (170, 150), from the window's 100,
  // 100 and the control's 20, 30.
  platform::testing::Click(OnPage(50, 20));
  ASSERT_TRUE(TitleIs("clicked")) << LastTitle();
  EXPECT_TRUE(Until([&] { return Near(Shown(kPlace.left + 150, kPlace.top + 90), 0xFFFFFF00); }))
      << std::hex << Shown(kPlace.left + 150, kPlace.top + 90);

  // The click gives the field the focus, so the typed letters go there, and it leaves the mouse
  // over the field for the cursor check.
  platform::testing::Click(OnPage(50, 70));
  platform::testing::TypeText(L"abc");
  EXPECT_TRUE(TitleIs("typed abc")) << LastTitle();
  EXPECT_TRUE(Until([&] { return platform::testing::CurrentCursorName() == L"ibeam"; }))
      << "the cursor over the field";

  platform::testing::MoveMouse(OnPage(150, 90));
  // One notch towards the user scrolls down; the body is 3000 pixels high in a control of 100, so
  // there is room to scroll.
  platform::testing::TurnWheel(-120);
  EXPECT_TRUE(TitleIs("scrolled")) << LastTitle();
}

// A view whose browser came to be while the control was one pixel (as the main window's web
// view is before its layout gives it room), shown or hidden, then given its size: the page
// fills the whole control, up to its far corner.
struct FirstSizeCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool hiddenAtFirst;
};

class ChromiumFirstSizeTest : public ChromiumControlTest, public testing::WithParamInterface<FirstSizeCase> {};

TEST_P(ChromiumFirstSizeTest, AViewFirstDrawnAtOnePixelFillsTheControlOnceSized) {
  server_.SetHandler("/sized.html", [](const testsupport::HttpRequest&) {
    testsupport::HttpResponse response;
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    response.body = R"(<!doctype html><title>sized</title><style>
      body { margin: 0; background: #0000ff; }
      #corner { position: fixed; right: 0; bottom: 0; width: 20px; height: 20px; background: #ff0000; }
    </style><div id="corner"></div>)";
    return response;
  });
  auto* control = new zav_comp::CefControl();
  // The control is not in a window yet, so it is set up here directly; once Open has run, it is
  // used on the UI thread.
  control->AttachTitleChange([this](const std::wstring& title) {
    std::lock_guard<std::mutex> hold(lock_);
    titles_.push_back(std::string(title.begin(), title.end()));
  });
  // Hidden before Open, so that the browser is created while the control is hidden.
  if (GetParam().hiddenAtFirst) control->SetVisible(false);
  Open(control, SIZE{1, 1});
  // The browser must exist before the control grows, or the page would never have had the
  // one-pixel size.
  ASSERT_NE(WaitForControlBrowser(), nullptr);
  ui_.RunAndWait([&] { control->Navigate(server_.Url("/sized.html")); });
  ASSERT_TRUE(TitleIs("sized")) << LastTitle();
  // Only the visible control is expected to draw at this stage, so the hidden case skips the wait.
  if (!GetParam().hiddenAtFirst) {
    // The one pixel is the page's far corner.
    ASSERT_TRUE(Until([&] { return Near(Shown(kPlace.left, kPlace.top), 0xFFFF0000); }))
        << "drawn at one pixel first: " << std::hex << Shown(kPlace.left, kPlace.top);
  }

  // Size and visibility change in one go on the UI thread, followed by a paint. The control grows
  // from 1 by 1 to 200 by 100.
  ui_.RunAndWait([&] {
    control->SetFixedWidth(kPlace.right - kPlace.left, true, false);
    control->SetFixedHeight(kPlace.bottom - kPlace.top, false);
    control->SetVisibleAnimated(true);
    wintest::PaintNow(*window_);
  });
  const POINT middle = {(kPlace.left + kPlace.right) / 2, (kPlace.top + kPlace.bottom) / 2};
  // Five pixels in from the far edges, at (215, 125), which is inside the red 20-pixel square
  // covering 200 to 220 and 110 to 130.
  const POINT corner = {kPlace.right - 5, kPlace.bottom - 5};
  // Both points must be right at once: a stretched one-pixel frame would be red in the middle too,
  // and blue in the middle alone would not show that the page reaches the corner.
  EXPECT_TRUE(Until([&] {
    return Near(Shown(middle.x, middle.y), 0xFF0000FF) && Near(Shown(corner.x, corner.y), 0xFFFF0000);
  })) << std::hex << Shown(middle.x, middle.y) << " " << Shown(corner.x, corner.y);
}

INSTANTIATE_TEST_SUITE_P(Views, ChromiumFirstSizeTest,
                         testing::Values(FirstSizeCase{"Shown", false}, FirstSizeCase{"Hidden", true}),
                         [](const testing::TestParamInfo<FirstSizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace browsertest
