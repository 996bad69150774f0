/*
 * Tests the tooltip control through its window messages: creation, delay times, and a tracked tool
 * that is shown, changed and hidden. ShownTooltipText gives the text on display, or nothing, while
 * Tooltips lists the controls with their tools whether shown or not. Common controls are
 * initialised before a tooltip is created.
 */
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "platform/testing/tooltips.h"
#include "platform/testing/user_input.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::ShownTooltipText;
using platformtest::LoggingWindowClass;

HWND CreateTooltip(HWND owner) {
  return CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(Tooltips, TheClassExistsOnceCommonControlsAreInitialised) {
  // A structure size that does not match must be refused, so the count is made one too large.
  INITCOMMONCONTROLSEX wrongSize = {sizeof(wrongSize) + 1, ICC_BAR_CLASSES};
  EXPECT_FALSE(InitCommonControlsEx(&wrongSize));
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  HWND tooltip = CreateTooltip(nullptr);
  ASSERT_NE(tooltip, nullptr);
  // CreateTooltip passes no extended style, so the control adds the topmost style by itself.
  EXPECT_TRUE(GetWindowLongPtrW(tooltip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  DestroyWindow(tooltip);
}

TEST(Tooltips, DelayTimesStartFromTheDefaultsAndFollowWhatIsSet) {
  InitCommonControls();
  HWND tooltip = CreateTooltip(nullptr);
  struct Case {
    WPARAM kind;
    int set;  // -1: back to the default
    int initial, autopop, reshow;
  };
  // The rows run in order on one tooltip and build on each other: the second still expects the
  // initial 200 set by the first. The automatic kind derives all three times from one: 400 gives
  // 400, 400 * 10 = 4000 and 400 / 5 = 80.
  const Case cases[] = {
      {TTDT_INITIAL, 200, 200, 5000, 100},
      {TTDT_AUTOPOP, 3000, 200, 3000, 100},
      {TTDT_AUTOMATIC, 400, 400, 4000, 80},
      {TTDT_AUTOMATIC, -1, 500, 5000, 100},
  };
  EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
  for (const Case& c : cases) {
    // MAKELPARAM keeps only the low 16 bits, so -1 travels as 0xFFFF and must be read back as a
    // signed value.
    SendMessageW(tooltip, TTM_SETDELAYTIME, c.kind, MAKELPARAM(c.set, 0));
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), c.initial) << c.set;
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), c.autopop) << c.set;
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), c.reshow) << c.set;
  }
  DestroyWindow(tooltip);
}

TEST(Tooltips, ATrackedToolWithATextIsShownWhileTheControlIsActive) {
  InitCommonControls();
  LoggingWindowClass windows;
  HWND owner = windows.CreateAt({0, 0, 300, 300}, WS_POPUP | WS_VISIBLE);
  HWND tooltip = CreateTooltip(owner);
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(GetWindow(tooltip, GW_OWNER), owner);

  wchar_t play[] = L"Play";
  TOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  // With this flag uId holds a window handle instead of a number, hence the cast of the owner
  // below.
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  tool.rect = {10, 10, 50, 30};
  tool.lpszText = play;
  EXPECT_TRUE(SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  // The message returns the previous width, and -1 means that none was set.
  EXPECT_EQ(SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
  // Adding a tool does not show it; tracking has to be activated first.
  EXPECT_EQ(ShownTooltipText(), std::nullopt);

  // The position is packed as x in the low word and y in the high word, and is set before
  // activation so that the tooltip first appears there.
  SendMessageW(tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(40, 60));
  SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(ShownTooltipText(), L"Play");
  EXPECT_TRUE(IsWindowVisible(tooltip));
  EXPECT_EQ(GetActiveWindow(), owner) << "a tooltip never takes the activation";
  RECT rect = {};
  GetWindowRect(tooltip, &rect);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 60);

  wchar_t pause[] = L"Pause";
  tool.lpszText = pause;
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(ShownTooltipText(), L"Pause");
  // This switches the whole control off but leaves the tool tracked, so switching it on again
  // brings the text back without another TTM_TRACKACTIVATE.
  SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
  EXPECT_EQ(ShownTooltipText(), std::nullopt);
  EXPECT_FALSE(IsWindowVisible(tooltip));
  SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
  EXPECT_EQ(ShownTooltipText(), L"Pause");

  // The mouse passes through the tooltip to the window below.
  platform::testing::MoveMouse({45, 65});
  platform::testing::PumpMessages();
  // The point (45, 65) lies just inside the tooltip's corner at (40, 60) and also within the
  // owner's 300 by 300 area.
  EXPECT_TRUE(windows.Last(owner, WM_MOUSEMOVE));

  SendMessageW(tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(ShownTooltipText(), std::nullopt);
  std::vector<platform::testing::Tooltip> tooltips = platform::testing::Tooltips();
  // Ending the tracking hides the tool but does not remove it; its latest text, rectangle and
  // width are still listed.
  ASSERT_EQ(tooltips.size(), 1u);
  EXPECT_EQ(tooltips[0].owner, owner);
  ASSERT_EQ(tooltips[0].tools.size(), 1u);
  EXPECT_EQ(tooltips[0].tools[0].text, L"Pause");
  EXPECT_EQ(tooltips[0].tools[0].rect.right, 50);
  EXPECT_EQ(tooltips[0].maxWidth, 300);

  // Only the owner is destroyed here; the tooltip must follow without a call of its own.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(tooltip)) << "owned windows go with their owner";
  EXPECT_TRUE(platform::testing::Tooltips().empty());
}

}  // namespace
