// Skinned windows built from real layout files: creation and its failure, the caption buttons
// clicked by the user, hit-testing of the borderless window, maximising and restoring, the
// track sizes and a DPI change.
#include "ui/controls/window_impl_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/monitors.h"
#include "platform/testing/user_input.h"
#include "tests/support/file_bytes.h"
#include "tests/ui_core/ui_test_support.h"
#include "tests/ui_core/window_test_support.h"
#include "ui/controls/control_tags.h"
#include "ui/core/box.h"
#include "ui/core/dpi_scale.h"
#include "ui/core/layout.h"
#include "ui/core/ui_globals.h"

namespace {

using platform::testing::Click;
using platform::testing::PumpMessages;
using platform::testing::ScreenPoint;

// A title label and the four caption buttons along the top of a 400 x 300 root, and a tag only
// the window itself knows.
const char kCaptionLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window shadowattached="%SHADOW%">
  <Box width="400" height="300" bkcolor="#ff202020">
    <Label name="title" width="200" height="30" margin="10,0,0,0"/>
    <Button name="minbtn" width="20" height="20" margin="300,5,0,0"/>
    <Button name="maxbtn" width="20" height="20" margin="325,5,0,0"/>
    %RESTORE%
    <Button name="closebtn" width="20" height="20" margin="350,5,0,0"/>
    <Marker name="marker" width="10" height="10" margin="100,100,0,0"/>
  </Box>
</Window>
)";

// 400 x 300, the same size as the box in the caption layout, so client coordinates and layout
// margins agree when there is no shadow.
const RECT kWindowRect = {100, 100, 500, 400};
// The first monitor is 900 high, so this leaves 40 pixels at its bottom that a maximised window
// must not cover.
const RECT kWorkArea = {0, 0, 1600, 860};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced, and it has to exist: with find returning npos, replace
  // throws std::out_of_range.
  text.replace(text.find(from), from.size(), to);
  return text;
}

// What a skinned window did; kept by the test, as the window deletes itself.
struct Record {
  // Filled by Close, while closeMessages is filled by OnClose, so a test can tell which of the two
  // ways a close request took.
  std::vector<UINT> closeCodes;
  std::vector<WPARAM> closeMessages;
  std::vector<std::wstring> customTags;
  int layoutsReady = 0;
};

class SkinnedWindow : public ui::WindowImplBase {
 public:
  // The record is borrowed and has to outlive the window. The callback is optional; the test of
  // failing layouts passes none.
  SkinnedWindow(std::wstring folder, Record* record, std::function<void(SkinnedWindow&)> ready = {})
      : folder_(std::move(folder)), record_(record), ready_(std::move(ready)) {}

  std::wstring ClassName() const override { return L"UiControlsSkinnedWindow"; }
  std::wstring LayoutFolder() const override { return folder_; }
  std::wstring LayoutFile() const override { return L"skin.xml"; }
  void OnLayoutReady() override {
    ++record_->layoutsReady;
    // This runs while CreateNative is still at work, so Open can set the size box and caption
    // before the window is shown.
    if (ready_) ready_(*this);
  }
  ui::Control* CreateCustomControl(const std::wstring& tag) override {
    record_->customTags.push_back(tag);
    // A null answer means the window does not know the tag either. The tag is recorded in both
    // cases.
    return tag == L"Marker" ? new ui::Control : nullptr;
  }
  bool Close(UINT code) override {
    // The close is only recorded and the window stays open, so a test can go on looking at it;
    // TearDown destroys it.
    record_->closeCodes.push_back(code);
    return true;
  }
  LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    // The message is recorded and then passed to IgnoreMessage, so a system close does not end the
    // window in the middle of a test.
    record_->closeMessages.push_back(wParam);
    return IgnoreMessage(message, wParam, lParam, handled);
  }

 private:
  std::wstring folder_;
  Record* record_;
  std::function<void(SkinnedWindow&)> ready_;
};

class SkinnedWindowTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ui::RegisterTextControls();
    std::filesystem::create_directories("res");
    // The root matches the folder created above, relative to the current directory, where
    // WriteLayout puts its files.
    ui::UiGlobals::SetResourceRoot(L"res/");
    // The restore button has the same margin as the maximise button and starts hidden, so the two
    // can take turns in one spot.
    WriteLayout("caption", Replace(Replace(kCaptionLayout, "%SHADOW%", "false"), "%RESTORE%",
                                   R"(<Button name="restorebtn" width="20" height="20" margin="325,5,0,0" visible="false"/>)"));
    WriteLayout("norestore", Replace(Replace(kCaptionLayout, "%SHADOW%", "false"), "%RESTORE%", ""));
    // A root that takes its content's size; a "stretch" maximum height limits nothing.
    WriteLayout("autosize", R"(<Window shadowattached="false">
  <Box width="auto" height="auto" minwidth="150" maxheight="stretch">
    <Control width="120" height="80"/>
  </Box>
</Window>)");
    WriteLayout("shadowed", Replace(Replace(kCaptionLayout, "%SHADOW%", "true"), "%RESTORE%", ""));
  }
  void TearDown() override {
    // Destroying the native window deletes the object.
    if (window_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    ui::UiGlobals::resourceRoot.clear();
    // errorBox is static, and one test sets it to a lambda that refers to a local vector. Left in
    // place, it would refer to a dead object in later tests.
    ui::WindowImplBase::errorBox = nullptr;
    WindowTest::TearDown();
  }

  static void WriteLayout(const std::string& folder, const std::string& text) {
    std::filesystem::create_directories("res/" + folder);
    // Each layout gets a folder of its own under the one file name LayoutFile returns, so the
    // folder name alone picks the layout.
    testsupport::WriteFileBytes("res/" + folder + "/skin.xml", text);
  }

  // Creates, shows and paints the window (the paint arranges its controls). Size box 4 on
  // every side and a caption 40 high.
  SkinnedWindow* Open(const std::wstring& folder, RECT rect = kWindowRect) {
    // There is no matching delete: the object goes when its native window is destroyed, or by
    // itself when creation fails.
    window_ = new SkinnedWindow(folder, &record_, [](SkinnedWindow& window) {
      window.Sizes().sizeBox = RECT{4, 4, 4, 4};
      window.Sizes().caption = RECT{0, 0, 0, 40};
    });
    // WS_CAPTION and WS_MAXIMIZEBOX are passed on purpose: one test checks that the caption style
    // is removed, another that a double click does not maximise in spite of the box.
    hwnd_ = window_->CreateNative(nullptr, L"", WS_POPUP | WS_CAPTION | WS_MAXIMIZEBOX, 0, false, rect);
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a pointer.
    EXPECT_NE(hwnd_, nullptr);
    if (!hwnd_) {
      // After a failed creation the object has deleted itself, so the pointer must not be kept.
      window_ = nullptr;
      return nullptr;
    }
    window_->Show(true, true);
    PumpMessages();
    wintest::PaintNow(*window_);
    return window_;
  }

  // The user clicks the middle of the named control.
  void ClickControl(const std::wstring& name) {
    ui::Control* control = window_->ControlByName(name);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(control, nullptr);
    const RECT r = control->GetPosition();
    Click(ScreenPoint(hwnd_, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    PumpMessages();
    // The click may have ended the window, and then window_ must not be touched.
    if (IsWindow(hwnd_)) wintest::PaintNow(*window_);
  }

  LRESULT HitTest(POINT client) {
    // WM_NCHITTEST carries screen coordinates, while the cases are written in client coordinates.
    const POINT screen = ScreenPoint(hwnd_, client);
    return SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }

  // A missing control counts as not visible, so a false result alone does not show that the
  // control exists.
  static bool Visible(ui::Control* control) { return control && control->IsVisible(); }

  // A fixed monitor at 96 DPI makes the maximised sizes independent of the machine that runs the
  // tests.
  platform::testing::ScopedMonitors monitors_{{{RECT{0, 0, 1600, 900}, kWorkArea, 96}}};
  Record record_;
  SkinnedWindow* window_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(SkinnedWindowTest, CreationBuildsTheLayoutAsRootWithTheWindowsOwnControls) {
  ASSERT_NE(Open(L"caption"), nullptr);
  EXPECT_EQ(record_.layoutsReady, 1);
  // The folder name given as "caption" comes back with a backslash added.
  EXPECT_EQ(window_->GetResourceFolder(), L"caption\\");
  // The layout's tag no library knows came from the window.
  ASSERT_NE(window_->ControlByName(L"marker"), nullptr);
  EXPECT_EQ(record_.customTags, std::vector<std::wstring>{L"Marker"});
  // No shadow: the layout's box is the root itself and fills the window.
  ASSERT_NE(window_->GetRoot(), nullptr);
  EXPECT_EQ(window_->Shadow().box, nullptr);
  EXPECT_EQ(uitest::Values(window_->GetRoot()->GetPosition()), uitest::Values(RECT{0, 0, 400, 300}));
  // The system caption is gone from the style.
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(SkinnedWindowTest, AnAutoSizedRootSizesTheWindowWithinItsLimits) {
  ASSERT_NE(Open(L"autosize"), nullptr);
  RECT rect = {};
  GetWindowRect(hwnd_, &rect);
  // The content is 120 wide, and the minimum width of 150 raises that; the height stays at the
  // content's 80. The 400 x 300 asked for in Open is overridden.
  EXPECT_EQ(rect.right - rect.left, 150);
  EXPECT_EQ(rect.bottom - rect.top, 80);
}

TEST_F(SkinnedWindowTest, ALayoutThatCannotBeReadCreatesNoWindowAndShowsTheWholePath) {
  std::vector<std::wstring> shown;
  ui::WindowImplBase::errorBox = [&shown](const std::wstring& text, const std::wstring& caption) {
    EXPECT_EQ(caption, L"Vantry");
    shown.push_back(text);
  };
  // A folder name far past the 260 characters of a classic path is still reported whole.
  for (const std::wstring& folder : {std::wstring(L"missing"), std::wstring(300, L'x')}) {
    SCOPED_TRACE(folder.size());
    // Each failing window gets its own record, so the zero count of ready layouts below belongs to
    // this attempt alone.
    Record record;
    auto* window = new SkinnedWindow(folder, &record);  // deletes itself when creation fails
    EXPECT_EQ(window->CreateNative(nullptr, L"", WS_POPUP, 0, false, kWindowRect), nullptr);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), L"Failed to load xml file " + folder + L"\\skin.xml");
    EXPECT_EQ(record.layoutsReady, 0);
  }
  // Both windows that failed have also left the global list, so nothing there points at a deleted
  // object.
  EXPECT_TRUE(ui::UiGlobals::liveWindows.empty());
}

TEST_F(SkinnedWindowTest, CaptionButtonsMinimiseMaximiseRestoreAndClose) {
  ASSERT_NE(Open(L"caption"), nullptr);
  ui::Control* maxButton = window_->ControlByName(L"maxbtn");
  ui::Control* restoreButton = window_->ControlByName(L"restorebtn");

  ClickControl(L"maxbtn");
  EXPECT_TRUE(IsZoomed(hwnd_));
  EXPECT_FALSE(Visible(maxButton));
  EXPECT_TRUE(Visible(restoreButton));
  RECT rect = {};
  GetWindowRect(hwnd_, &rect);
  // The maximised window covers the work area exactly, without the overhang a normal sizing frame
  // would have.
  EXPECT_EQ(uitest::Values(rect), uitest::Values(kWorkArea));

  ClickControl(L"restorebtn");
  EXPECT_FALSE(IsZoomed(hwnd_));
  EXPECT_TRUE(Visible(maxButton));
  EXPECT_FALSE(Visible(restoreButton));
  GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(uitest::Values(rect), uitest::Values(kWindowRect));

  ClickControl(L"minbtn");
  EXPECT_TRUE(IsIconic(hwnd_));
  // A minimised window shows no buttons to click, so it is restored before the close button is
  // tried.
  ShowWindow(hwnd_, SW_RESTORE);
  PumpMessages();
  wintest::PaintNow(*window_);

  // The close button goes through the window's own (virtual) Close with the code 1.
  ClickControl(L"closebtn");
  EXPECT_EQ(record_.closeCodes, std::vector<UINT>{1});
  // No WM_CLOSE arrives, so the button calls Close directly and does not go through the message.
  EXPECT_TRUE(record_.closeMessages.empty());
}

TEST_F(SkinnedWindowTest, MaximiseButtonWithoutRestoreButtonKeepsItsVisibility) {
  ASSERT_NE(Open(L"norestore"), nullptr);
  ClickControl(L"maxbtn");
  EXPECT_TRUE(IsZoomed(hwnd_));
  // With no restore button to take its place, hiding this one would leave the user without any
  // button there.
  EXPECT_TRUE(Visible(window_->ControlByName(L"maxbtn")));
}

TEST_F(SkinnedWindowTest, SystemCloseReachesOnCloseAsWmClose) {
  ASSERT_NE(Open(L"caption"), nullptr);
  // The default handling of SC_CLOSE sends WM_CLOSE with a wParam of 0, which is the value
  // recorded.
  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(record_.closeMessages, std::vector<WPARAM>{0});
}

TEST_F(SkinnedWindowTest, DoubleClickOnTheCaptionDoesNotMaximise) {
  // The window has a maximise box, so the system would maximise it.
  ASSERT_NE(Open(L"caption"), nullptr);
  const POINT title = ScreenPoint(hwnd_, POINT{50, 15});
  SendMessageW(hwnd_, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(title.x, title.y));
  EXPECT_FALSE(IsZoomed(hwnd_));
}

struct HitCase {
  // Names the case in the failure trace; the point is in client coordinates.
  const char* where;
  POINT point;
  LRESULT expected;
};

TEST_F(SkinnedWindowTest, HitTestingFindsBordersCornersAndTheCaption) {
  ASSERT_NE(Open(L"caption"), nullptr);
  // With a size box of 4 in a 400 x 300 window, x = 2 falls in the left border (0 to 3) and x =
  // 397 in the right one (396 to 399). The title label counts as caption, so it can drag the
  // window, while a button must answer HTCLIENT to receive its clicks.
  const HitCase cases[] = {
      {"top left corner", {2, 2}, HTTOPLEFT},
      {"top border", {200, 2}, HTTOP},
      {"top right corner", {397, 2}, HTTOPRIGHT},
      {"left border", {2, 150}, HTLEFT},
      {"right border", {397, 150}, HTRIGHT},
      {"bottom left corner", {2, 297}, HTBOTTOMLEFT},
      {"bottom border", {200, 297}, HTBOTTOM},
      {"bottom right corner", {397, 297}, HTBOTTOMRIGHT},
      {"title label", {50, 15}, HTCAPTION},
      {"empty caption over the root box", {250, 30}, HTCAPTION},
      {"close button in the caption", {360, 15}, HTCLIENT},
      {"below the caption", {200, 150}, HTCLIENT},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(HitTest(c.point), c.expected);
  }

  // Maximised, the borders are no resize borders.
  ShowWindow(hwnd_, SW_MAXIMIZE);
  PumpMessages();
  wintest::PaintNow(*window_);
  EXPECT_EQ(HitTest(POINT{2, 150}), HTCLIENT);
  // The same point was HTTOP before. With the resize border gone, y = 2 simply lies in the 40
  // pixel caption.
  EXPECT_EQ(HitTest(POINT{200, 2}), HTCAPTION);
}

TEST_F(SkinnedWindowTest, HitTestingOfAShadowedWindowLeavesOutThePadding) {
  const LONG pad = ui::kDefaultShadowPadding;
  // The window grows by the padding on both sides, so the content inside keeps its 400 x 300 and
  // each case below is a content point shifted by pad.
  ASSERT_NE(Open(L"shadowed", RECT{100, 100, 500 + 2 * pad, 400 + 2 * pad}), nullptr);
  ASSERT_NE(window_->Shadow().box, nullptr);
  EXPECT_EQ(window_->GetRoot(), window_->Shadow().box);
  const HitCase cases[] = {
      {"in the shadow", {pad / 2, pad / 2}, HTCLIENT},
      {"shadow beside the left border", {pad - 1, 150}, HTCLIENT},
      {"content's top left corner", {pad + 2, pad + 2}, HTTOPLEFT},
      {"content's bottom right corner", {pad + 397, pad + 297}, HTBOTTOMRIGHT},
      {"content's left border", {pad + 1, 150}, HTLEFT},
      {"title label", {pad + 50, pad + 15}, HTCAPTION},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(HitTest(c.point), c.expected);
  }
}

TEST_F(SkinnedWindowTest, TrackSizesComeFromTheWorkAreaAndTheConfiguredLimits) {
  ASSERT_NE(Open(L"caption"), nullptr);
  // Each limit has one side set and the other zero, so the checks cover both the replaced and the
  // untouched value in each pair.
  window_->Sizes().minimum = SIZE{200, 0};
  window_->Sizes().maximum = SIZE{0, 700};
  MINMAXINFO info = {};
  // These values stand in for what the system would have filled in before the window sees the
  // message.
  info.ptMinTrackSize = POINT{1, 1};
  info.ptMaxTrackSize = POINT{5000, 5000};
  SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxPosition.x, 0);
  EXPECT_EQ(info.ptMaxPosition.y, 0);
  EXPECT_EQ(info.ptMaxSize.x, 1600);
  EXPECT_EQ(info.ptMaxSize.y, 860);
  // Zero limits leave the system's values.
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 1);
  EXPECT_EQ(info.ptMaxTrackSize.x, 5000);
  EXPECT_EQ(info.ptMaxTrackSize.y, 700);
}

TEST_F(SkinnedWindowTest, AMaximisedWindowOnASecondMonitorKeepsToItsWorkArea) {
  // This work area is 850 high, not 860, so taking the limits from the wrong monitor would show in
  // the height as well as in the position.
  const RECT secondWork = {1600, 0, 3200, 850};
  platform::testing::ScopedMonitors two({{RECT{0, 0, 1600, 900}, kWorkArea, 96}, {RECT{1600, 0, 3200, 900}, secondWork, 96}});
  // The rectangle starts at x = 1700, wholly on the second monitor, which is where maximising must
  // keep it.
  ASSERT_NE(Open(L"caption", RECT{1700, 100, 2100, 400}), nullptr);
  ShowWindow(hwnd_, SW_MAXIMIZE);
  PumpMessages();
  ASSERT_TRUE(IsZoomed(hwnd_));
  // A frame change while maximised cannot move the window off its monitor's work area.
  SetWindowPos(hwnd_, nullptr, 5, 5, 10, 10, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT rect = {};
  GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(uitest::Values(rect), uitest::Values(secondWork));
}

TEST_F(SkinnedWindowTest, DpiChangeRescalesTheShadowAndKeepsTheWindowSize) {
  uitest::ScopedDpi dpi(100);
  const LONG pad = ui::kDefaultShadowPadding;
  const RECT rect = {100, 100, 500 + 2 * pad, 400 + 2 * pad};
  ASSERT_NE(Open(L"shadowed", rect), nullptr);
  ui::Box* box = window_->Shadow().box;
  ASSERT_NE(box, nullptr);

  // A rectangle unlike the current one, so following the suggestion would show in the last check.
  RECT suggested = {0, 0, 900, 900};
  SendMessageW(hwnd_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // 144 / 96 = 1.5, that is 150 percent.
  EXPECT_EQ(ui::DpiScale::Instance().Percent(), 150);
  const RECT scaled = {21, 21, 21, 21};
  // The padding is held in three places, the window, the saved shadow value and the box's layout,
  // and all of them have to follow the new scale together.
  EXPECT_EQ(uitest::Values(window_->GetShadowPadding()), uitest::Values(scaled));
  EXPECT_EQ(uitest::Values(window_->Shadow().savedPadding), uitest::Values(scaled));
  EXPECT_EQ(uitest::Values(box->GetLayout()->GetPadding()), uitest::Values(scaled));
  RECT now = {};
  GetWindowRect(hwnd_, &now);
  EXPECT_EQ(uitest::Values(now), uitest::Values(rect));
}

}  // namespace
