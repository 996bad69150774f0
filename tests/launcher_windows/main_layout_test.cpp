// The theme's main-window layout, read from the archive the executable carries and built as a
// skinned window: the fonts, colours and classes of "global.xml" reach its controls, the
// window's root sets its size, caption and title, the user works its caption button and its
// borders, and its texts follow the language.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "platform/testing/clock.h"
#include "platform/testing/monitors.h"
#include "platform/testing/presented_windows.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/ui_hooks_fixture.h"
#include "ui/controls/label.h"
#include "ui/core/control.h"
#include "ui/core/resource_zip.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"

namespace {

using platform::testing::Click;
using platform::testing::PumpMessages;
using platform::testing::ScreenPoint;
using uihookstest::ThemeWindow;

constexpr LONG kPad = ui::kDefaultShadowPadding;
// Content 1340 x 750 with the shadow round it.
constexpr LONG kWidth = 1340 + 2 * kPad;
constexpr LONG kHeight = 750 + 2 * kPad;
const RECT kWorkArea = {0, 0, 1920, 1040};

class MainLayoutTest : public uihookstest::UiHooksTest {
 protected:
  void TearDown() override {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    UiHooksTest::TearDown();
  }

  // The main window as the program creates it: its style, layered, an empty rectangle that the
  // layout's size replaces.
  void Open() {
    window_ = new ThemeWindow(L"main");
    hwnd_ = window_->CreateNative(nullptr, L"", 0xCE0000, 0, true, RECT{0, 0, 0, 0});
    ASSERT_NE(hwnd_, nullptr);
    SetWindowPos(hwnd_, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window_->Show(true, true);
    Paint();
  }
  void Paint() {
    PumpMessages();
    InvalidateRect(hwnd_, nullptr, FALSE);
    SendMessageW(hwnd_, WM_PAINT, 0, 0);
  }
  RECT WindowRect() const {
    RECT rect = {};
    GetWindowRect(hwnd_, &rect);
    return rect;
  }
  LRESULT HitTest(POINT client) {
    const POINT screen = ScreenPoint(hwnd_, client);
    return SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  POINT Middle(const wchar_t* name) {
    ui::Control* control = window_->ControlByName(name);
    EXPECT_NE(control, nullptr) << name;
    if (!control) return POINT{};
    const RECT r = control->GetPosition();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::wstring Text(const wchar_t* name) {
    auto* label = dynamic_cast<ui::Label*>(window_->ControlByName(name));
    return label ? label->GetText() : L"<no label>";
  }
  uint32_t SeenAt(POINT client) {
    const auto presented = platform::testing::ReadPresentedWindow(hwnd_);
    return presented ? presented->seen.At(client.x, client.y) : 0;
  }

  platform::testing::ScopedMonitors monitors_{{{RECT{0, 0, 1920, 1080}, kWorkArea, 96}}};
  ThemeWindow* window_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(MainLayoutTest, TheCarriedLayoutBuildsWithTheThemesFontsColoursAndClasses) {
  StartUi(L"en");
  ASSERT_TRUE(ui::ResourceZip::IsOpen());
  platform::testing::ManualClock clock;  // the window fades in on it
  Open();
  const RECT rect = WindowRect();
  EXPECT_EQ(rect.right - rect.left, kWidth);
  EXPECT_EQ(rect.bottom - rect.top, kHeight);
  EXPECT_EQ(window_->Sizes().caption.bottom, 30);
  const auto presented = platform::testing::ReadPresentedWindow(hwnd_);
  ASSERT_TRUE(presented);
  EXPECT_EQ(presented->title, L"Corvanth") << "the root's text id";

  // The window's own class gives the caption buttons their size; "global.xml" the fonts.
  ASSERT_NE(window_->ControlByName(L"minbtn"), nullptr);
  const RECT minButton = window_->ControlByName(L"minbtn")->GetPosition();
  EXPECT_EQ(minButton.right - minButton.left, 46);
  EXPECT_EQ(minButton.bottom - minButton.top, 30);
  auto* gameButton = dynamic_cast<ui::Label*>(window_->ControlByName(L"btn_game"));
  ASSERT_NE(gameButton, nullptr);
  EXPECT_EQ(gameButton->GetFontId(), L"button_bold_24");
  EXPECT_NE(ui::UiGlobals::FontById(L"button_bold_24"), nullptr);
  EXPECT_EQ(Text(L"btn_game"), L"Install");
  // The web views are the main window's own controls: a plain skinned window skips them.
  EXPECT_EQ(window_->ControlByName(L"webview"), nullptr);

  // What a person sees once the window has faded in: the theme's colours, painted.
  for (int frame = 0; frame < 100; ++frame) {
    clock.Advance(std::chrono::milliseconds(16));
    ui::TimerService::Instance().Poll();
  }
  Paint();
  ASSERT_EQ(platform::testing::ReadPresentedWindow(hwnd_)->alpha, 255);
  EXPECT_EQ(SeenAt(POINT{kPad + 600, kPad + 300}), ui::UiGlobals::ColorByName(L"dark_gray"));
  const POINT gameCorner = {gameButton->GetPosition().left + 8, gameButton->GetPosition().top + 8};
  EXPECT_EQ(SeenAt(gameCorner), ui::UiGlobals::ColorByName(L"accent"));
}

TEST_F(MainLayoutTest, BordersCornersAndTheCaptionAnswerHitTests) {
  StartUi(L"en");
  Open();
  const LONG right = kPad + 1340;
  const LONG bottom = kPad + 750;
  struct Case {
    const char* where;
    POINT point;
    LRESULT expected;
  };
  const Case cases[] = {
      {"in the shadow", {kPad / 2, kPad / 2}, HTCLIENT},
      {"top left corner", {kPad + 2, kPad + 2}, HTTOPLEFT},
      {"top border", {kPad + 600, kPad + 1}, HTTOP},
      {"top right corner", {right - 2, kPad + 2}, HTTOPRIGHT},
      {"left border", {kPad + 1, kPad + 300}, HTLEFT},
      {"right border", {right - 2, kPad + 300}, HTRIGHT},
      {"bottom left corner", {kPad + 2, bottom - 2}, HTBOTTOMLEFT},
      {"bottom border", {kPad + 600, bottom - 1}, HTBOTTOM},
      {"bottom right corner", {right - 1, bottom - 1}, HTBOTTOMRIGHT},
      {"title", Middle(L"wnd_title"), HTCAPTION},
      {"empty caption", {kPad + 600, kPad + 15}, HTCAPTION},
      {"minimise button", Middle(L"minbtn"), HTCLIENT},
      {"close button", Middle(L"btn_close"), HTCLIENT},
      {"below the caption", {kPad + 600, kPad + 300}, HTCLIENT},
      {"main button", Middle(L"btn_game"), HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(HitTest(c.point), c.expected);
  }
}

TEST_F(MainLayoutTest, TheUserMinimisesItAndItMaximisesToTheWorkAreaAndRestores) {
  StartUi(L"en");
  Open();
  const RECT normal = WindowRect();
  Click(ScreenPoint(hwnd_, Middle(L"minbtn")));
  PumpMessages();
  EXPECT_TRUE(IsIconic(hwnd_));
  ShowWindow(hwnd_, SW_RESTORE);
  Paint();
  EXPECT_FALSE(IsIconic(hwnd_));
  EXPECT_EQ(WindowRect().left, normal.left);

  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Paint();
  ASSERT_TRUE(IsZoomed(hwnd_));
  const RECT maximised = WindowRect();
  EXPECT_EQ(maximised.right - maximised.left, kWorkArea.right - kWorkArea.left);
  EXPECT_EQ(maximised.bottom - maximised.top, kWorkArea.bottom - kWorkArea.top);
  // Maximised, the edges are no resize borders and the content fills the window.
  EXPECT_EQ(HitTest(POINT{1, 500}), HTCLIENT);
  EXPECT_EQ(HitTest(POINT{900, 2}), HTCAPTION);
  EXPECT_EQ(window_->ControlByName(L"btn_close")->GetPosition().right, kWorkArea.right - kWorkArea.left);

  SendMessageW(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  Paint();
  EXPECT_FALSE(IsZoomed(hwnd_));
  const RECT restored = WindowRect();
  EXPECT_EQ(restored.right - restored.left, kWidth);
  EXPECT_EQ(restored.bottom - restored.top, kHeight);
  EXPECT_EQ(HitTest(POINT{kPad + 1, kPad + 300}), HTLEFT);
}

// The main button's text follows a language switch; the painted window shows it.
TEST_F(MainLayoutTest, TextsFollowTheLanguage) {
  StartUi(L"en");
  Open();
  struct Case {
    const wchar_t* code;
    const wchar_t* install;
  };
  const Case cases[] = {{L"ja", L"\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb"},
                        {L"ar", L"\u062a\u062b\u0628\u064a\u062a"},
                        {L"th", L"\u0e15\u0e34\u0e14\u0e15\u0e31\u0e49\u0e07"},
                        {L"en", L"Install"}};
  for (const Case& c : cases) {
    model_.ApplyLanguageChange(c.code);
    Paint();
    EXPECT_EQ(Text(L"btn_game"), c.install) << c.code;
  }
}

}  // namespace
