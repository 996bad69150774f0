/*
 * Window classes, frames, placement, show states and coordinates are checked against the results
 * Windows gives. Most tests create a logging window, optionally with a handler that answers layout
 * messages, act on it through Win32 calls, then compare rectangles and the order of logged
 * messages. Handlers are set before creation because creation already asks them about size and
 * client area. Several tests carry state from one step to the next, so their steps can't be
 * reordered freely.
 */
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/monitors.h"
#include "tests/platform/window_helpers.h"

namespace {

using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

// RECT has no comparison operator; as vectors, two rectangles can be compared in one check and a
// failure prints all four edges.
std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Starts from zeros, so a failed call gives an empty rectangle and not leftover memory.
RECT WindowRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

// A client rectangle starts at (0, 0), so its right and bottom edges are the width and height.
RECT ClientRect(HWND window) {
  RECT rect = {};
  GetClientRect(window, &rect);
  return rect;
}

// Must be set before a window of the derived class is created, because SuperclassProcedure passes
// the creation messages on to it.
WNDPROC g_baseProcedure = nullptr;
std::vector<UINT> g_baseMessages;

// Records the message before default handling, so messages sent from within that handling are
// listed after the one that caused them.
LRESULT CALLBACK BaseProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_baseMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Answers WM_APP itself, so that message doesn't reach the original procedure or its record.
// Everything else is passed on.
LRESULT CALLBACK SuperclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) return 7;
  return CallWindowProcW(g_baseProcedure, window, message, wParam, lParam);
}

TEST(Superclassing, CopiesAClassUnderItsOwnNameAroundTheOriginalProcedure) {
  WNDCLASSEXW base = {};
  base.cbSize = sizeof(base);
  base.style = CS_DBLCLKS;
  base.lpfnWndProc = &BaseProcedure;
  base.hInstance = GetModuleHandleW(nullptr);
  base.hCursor = LoadCursorW(nullptr, IDC_HAND);
  base.lpszClassName = L"BaseClass";
  ASSERT_NE(RegisterClassExW(&base), 0);
  WNDCLASSEXW found = {};
  found.cbSize = sizeof(found);
  // Without an instance just system classes are searched, so the application's own class isn't
  // found.
  EXPECT_FALSE(GetClassInfoExW(nullptr, L"BaseClass", &found))
      << "an application's class is not a system class";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // Found although the case differs: class names are compared without regard to case.
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"baseclass", &found));
  EXPECT_EQ(found.lpfnWndProc, &BaseProcedure);
  EXPECT_EQ(found.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(found.hCursor, LoadCursorW(nullptr, IDC_HAND));
  // Saved before the member is overwritten below. Taking it afterwards would make
  // SuperclassProcedure call itself without end.
  g_baseProcedure = found.lpfnWndProc;

  found.lpfnWndProc = &SuperclassProcedure;
  // The filled-in structure is reused with a new name and procedure, so style, cursor and the
  // other members carry over from the base class.
  found.lpszClassName = L"DerivedClass";
  ASSERT_NE(RegisterClassExW(&found), 0);
  EXPECT_EQ(RegisterClassExW(&found), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  HWND window = CreateWindowExW(0, L"DerivedClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, WM_APP, 0, 0), 7);
  // The window is never shown, so creation brings these three messages. WM_APP was sent as well
  // but is missing, because the superclass kept it.
  EXPECT_EQ(g_baseMessages, (Numbers{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}))
      << "the superclass passed the creation on to the original procedure";
  // The window goes first, since a class can't be unregistered while a window of it exists.
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassW(L"DerivedClass", GetModuleHandleW(nullptr)));
  EXPECT_TRUE(UnregisterClassW(L"BaseClass", GetModuleHandleW(nullptr)));
}

TEST(Superclassing, OfAMissingClassFindsNothingButSystemClassesAreFoundWithoutAnInstance) {
  WNDCLASSEXW found = {};
  found.cbSize = sizeof(found);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"NoSuchClass", &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // The tooltip class belongs to the common controls library and has to be registered before it
  // can be looked up.
  InitCommonControls();
  EXPECT_TRUE(GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &found));
  EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), TOOLTIPS_CLASSW, &found))
      << "a global class is found for any instance";
}

TEST(WindowFrames, DefaultHandlingLeavesTheClientAreaInsideTheFrameTheStyleGives) {
  struct Case {
    const char* name;
    DWORD style;
    bool allClient;  // the procedure answers WM_NCCALCSIZE itself without changing anything
    // The expected client edges, measured from the client area's own corner.
    std::vector<LONG> client;
    // Creation may add style bits: an overlapped window gets a caption and WS_CLIPSIBLINGS even if
    // it didn't ask for them.
    DWORD styleAfter;
  };
  // The window is 300 by 200. A thin border takes 1 on each side, giving 298 by 198. The caption
  // window loses 6 across and 29 down: 3 on each side and 23 for the caption. The sizable one
  // loses 16 and 39: 8 on each side and the same 23.
  const Case cases[] = {
      {"pop-up", WS_POPUP, false, {0, 0, 300, 200}, WS_POPUP},
      {"bordered pop-up", WS_POPUP | WS_BORDER, false, {0, 0, 298, 198}, WS_POPUP | WS_BORDER},
      {"overlapped gets a caption", WS_OVERLAPPED, false, {0, 0, 294, 171},
       WS_CAPTION | WS_CLIPSIBLINGS},
      {"sizable", WS_OVERLAPPEDWINDOW, false, {0, 0, 284, 161},
       WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS},
      {"skinned", WS_OVERLAPPEDWINDOW, true, {0, 0, 300, 200},
       WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS},
  };
  for (const Case& c : cases) {
    LoggingWindowClass windows;
    if (c.allClient) {
      windows.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Answering 0 without changing the proposed rectangle makes the whole window client area.
        if (message == WM_NCCALCSIZE) return 0;
        return std::nullopt;
      });
    }
    HWND window = windows.CreateAt({40, 30, 340, 230}, c.style);
    EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{40, 30, 340, 230})) << c.name;
    EXPECT_EQ(Edges(ClientRect(window)), c.client) << c.name;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), c.styleAfter) << c.name;
    DestroyWindow(window);
  }
}

TEST(WindowPosition, SetWindowPosAsksChangesAndReportsInWindowsOrder) {
  LoggingWindowClass windows;
  HWND window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
  // WM_GETMINMAXINFO is watched although no case expects it: this window has no sizing frame, so
  // it must not be asked for track sizes.
  const Numbers watched = {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCCALCSIZE,
                           WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
  struct Case {
    const char* name;
    RECT to;
    UINT flags;
    Numbers expected;
  };
  // The cases share one window, and each starts from the rectangle the previous one left.
  const Case cases[] = {
      {"move and size",
       {10, 20, 210, 170},
       SWP_NOZORDER | SWP_NOACTIVATE,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
      {"move only",
       {30, 40, 0, 0},
       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
      {"size only",
       {0, 0, 50, 60},
       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE,
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
      {"nothing changes", {0, 0, 0, 0}, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER,
       {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
  };
  for (const Case& c : cases) {
    windows.ClearLog();
    // Where a flag excludes the size or the position, the numbers passed for it are ignored. "Move
    // only" gives a width of 0 - 30, which must have no effect.
    ASSERT_TRUE(SetWindowPos(window, nullptr, c.to.left, c.to.top, c.to.right - c.to.left,
                             c.to.bottom - c.to.top, c.flags));
    EXPECT_EQ(windows.MessagesOnly(window, watched), c.expected) << c.name;
  }
  // The position is from "move only" and the size from "size only": 30 + 50 = 80 and 40 + 60 =
  // 100.
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{30, 40, 80, 100}));
  windows.ClearLog();
  // The position stays the same and the size goes from 50 by 60 to 70 by 80. This function takes
  // width and height, not edges.
  MoveWindow(window, 30, 40, 70, 80, TRUE);
  auto size = windows.Last(window, WM_SIZE);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  // The new client width is in the low word and the height in the high word. For a plain pop-up
  // they equal the window's size.
  EXPECT_EQ(size->lParam, MAKELPARAM(70, 80));
  DestroyWindow(window);
}

TEST(WindowPosition, ASizableWindowStaysWithinTheTrackSizesItsProcedureGives) {
  LoggingWindowClass windows;
  // Answers the query for limits, and everything else gets default handling. The system passes a
  // structure to fill in, and the values left in it are the ones applied.
  windows.SetHandler([](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMinTrackSize = {200, 150};
    limits->ptMaxTrackSize = {400, 300};
    return 0;
  });
  // Asks for 100 by 100, less than the minimum in both directions. The sizing frame is what makes
  // the limits apply.
  HWND window = windows.CreateAt({0, 0, 100, 100}, WS_POPUP | WS_THICKFRAME);
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{0, 0, 200, 150}))
      << "creation keeps the minimum";
  MoveWindow(window, 10, 10, 1000, 1000, FALSE);
  // The requested 1000 by 1000 is cut to 400 by 300, so the edges end at 10 + 400 and 10 + 300.
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{10, 10, 410, 310}));
  DestroyWindow(window);
}

TEST(WindowPosition, TheFirstShowBringsTheFirstMoveAndSizeAndActivates) {
  LoggingWindowClass windows;
  HWND window = windows.CreateAt({10, 10, 110, 60}, WS_POPUP);
  windows.ClearLog();
  // The result tells whether the window was visible before, not whether the call succeeded.
  EXPECT_FALSE(ShowWindow(window, SW_SHOW));
  // Activation and focus happen between the two position messages. The first move and size are
  // reported here, although neither changed since creation.
  EXPECT_EQ(windows.MessagesOnly(window, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE,
                                          WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED, WM_MOVE,
                                          WM_SIZE}),
            (Numbers{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                     WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), window);
  windows.ClearLog();
  // Hiding and showing again doesn't repeat WM_MOVE and WM_SIZE, which belong to the first show.
  ShowWindow(window, SW_HIDE);
  ShowWindow(window, SW_SHOWNA);
  EXPECT_EQ(windows.MessagesOnly(window, {WM_MOVE, WM_SIZE, WM_ACTIVATE}), Numbers{WM_ACTIVATE})
      << "the active window was deactivated by hiding it, and SW_SHOWNA does not activate";
  DestroyWindow(window);
}

TEST(WindowPosition, MaximisingFillsTheMonitorsWorkAreaAndMinimisingRemembersWhereItWas) {
  // The second monitor begins at x = 1920 and is 1280 by 1024. Its work area is 40 shorter, which
  // is how the test tells work area from monitor.
  platform::testing::ScopedMonitors monitors({
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
      {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, 96},
  });
  LoggingWindowClass windows;
  // Like a skinned window: all client area, maximised to the work area of its own monitor.
  windows.SetHandler([](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NCCALCSIZE) return 0;
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    // The position is relative to the monitor's own corner, not to the desktop: for the second
    // monitor it is 1920 - 1920 = 0.
    limits->ptMaxPosition = {info.rcWork.left - info.rcMonitor.left,
                             info.rcWork.top - info.rcMonitor.top};
    // For the second monitor this is 3200 - 1920 = 1280 by 984.
    limits->ptMaxSize = {info.rcWork.right - info.rcWork.left,
                         info.rcWork.bottom - info.rcWork.top};
    return 0;
  });
  // Lies on the second monitor, so a mistake that used the primary one would show in the maximised
  // rectangle.
  HWND window = windows.CreateAt({2000, 100, 2400, 400}, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
  windows.ClearLog();
  ShowWindow(window, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{1920, 0, 3200, 984}));
  auto size = windows.Last(window, WM_SIZE);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  EXPECT_EQ(size->lParam, MAKELPARAM(1280, 984));

  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(windows.Last(window, WM_SIZE)->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  // Minimised windows are parked far off the desktop, so the current position says nothing about
  // the monitor they belong to.
  EXPECT_EQ(WindowRect(window).left, -32000);
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  // This flag gives no monitor when none matches, so the answer can't come from falling back to
  // the nearest one.
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &info);
  EXPECT_EQ(info.rcMonitor.left, 1920) << "a minimised window counts where it was";

  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(window)) << "restored to the maximised state it was minimised from";
  // The first restore undid the minimising and the second undoes the maximising, returning to the
  // rectangle from creation.
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{2000, 100, 2400, 400}));
  EXPECT_EQ(windows.Last(window, WM_SIZE)->wParam, static_cast<WPARAM>(SIZE_RESTORED));
  DestroyWindow(window);
}

TEST(WindowPosition, SystemCommandsMinimiseMaximiseRestoreAndClose) {
  LoggingWindowClass windows;
  HWND window = windows.CreateAt({10, 10, 210, 110}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(window));
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT rect = WindowRect(window);
  EXPECT_EQ(rect.left, work.left - 8) << "the frame hangs over the work area's edge";
  // The frame of 8 hangs over on the left and on the right, which adds 16 to the work area's
  // width.
  EXPECT_EQ(rect.right - rect.left, work.right - work.left + 16);
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(window));
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  // Restoring twice is needed because the window was minimised while maximised.
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Edges(WindowRect(window)), (std::vector<LONG>{10, 10, 210, 110}));
  // Closing destroys the window by default, so no DestroyWindow call follows in this test.
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(window)) << "WM_CLOSE reached DefWindowProcW";
}

TEST(Coordinates, ClientPointsOfNestedWindowsMapToTheScreenAndBack) {
  LoggingWindowClass windows;
  HWND top = windows.CreateAt({100, 50, 500, 450}, WS_OVERLAPPEDWINDOW);  // client at (108, 81)
  // Child rectangles are given in the parent's client area: 108 + 10 = 118 and 81 + 20 = 101 on
  // the screen.
  HWND child = windows.CreateAt({10, 20, 110, 120}, WS_CHILD | WS_BORDER, 0, top);
  HWND grandchild = windows.CreateAt({5, 5, 25, 25}, WS_CHILD, 0, child);

  EXPECT_EQ(Edges(WindowRect(child)), (std::vector<LONG>{118, 101, 218, 201}));
  EXPECT_EQ(Edges(ClientRect(child)), (std::vector<LONG>{0, 0, 98, 98}));
  // The child's border of 1 moves its client area to (119, 102), and adding 5 to both gives (124,
  // 107).
  EXPECT_EQ(Edges(WindowRect(grandchild)), (std::vector<LONG>{124, 107, 144, 127}));

  POINT point = {0, 0};
  ASSERT_TRUE(ClientToScreen(grandchild, &point));
  EXPECT_EQ(point.x, 124);
  EXPECT_EQ(point.y, 107);
  ASSERT_TRUE(ScreenToClient(top, &point));
  // 124 - 108 = 16 and 107 - 81 = 26.
  EXPECT_EQ(point.x, 16);
  EXPECT_EQ(point.y, 26);

  POINT points[2] = {{0, 0}, {3, 4}};
  int offsets = MapWindowPoints(grandchild, top, points, 2);
  // The shift is the same for each point: 3 + 16 = 19, and below 4 + 26 = 30.
  EXPECT_EQ(points[1].x, 19);
  EXPECT_EQ(points[1].y, 30);
  // The result packs the shift in x and y into two words. They are signed, because a mapping can
  // also go left or up.
  EXPECT_EQ(static_cast<short>(LOWORD(offsets)), 16);
  EXPECT_EQ(static_cast<short>(HIWORD(offsets)), 26);

  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());

  // The point lookups below pass over hidden windows, so the whole chain has to be shown first.
  ShowWindow(top, SW_SHOW);
  ShowWindow(child, SW_SHOW);
  ShowWindow(grandchild, SW_SHOW);
  // (130, 110) lies inside all three windows and the innermost wins. (210, 110) is right of the
  // grandchild's edge at 144, (300, 300) is outside the child, and 600 is beyond the top window's
  // edge at 500.
  EXPECT_EQ(WindowFromPoint({130, 110}), grandchild);
  EXPECT_EQ(WindowFromPoint({210, 110}), child);
  EXPECT_EQ(WindowFromPoint({300, 300}), top);
  EXPECT_EQ(WindowFromPoint({600, 300}), nullptr);
  // Disabling the child also takes the grandchild out of the lookup, although that window is
  // itself still enabled.
  EnableWindow(child, FALSE);
  EXPECT_EQ(WindowFromPoint({130, 110}), top) << "disabled children are passed over";

  // SetParent returns the former parent. The window keeps its position of (5, 5), now counted from
  // (108, 81), which gives (113, 86).
  EXPECT_EQ(SetParent(grandchild, top), child);
  EXPECT_EQ(Edges(WindowRect(grandchild)), (std::vector<LONG>{113, 86, 133, 106}))
      << "the same numbers, in the new parent's client area";
  // The window that was moved in comes before the existing child in the order of siblings.
  EXPECT_EQ(GetWindow(top, GW_CHILD), grandchild);
  EXPECT_EQ(SetParent(top, grandchild), nullptr) << "not under its own descendant";
  // Destroys the child windows too, so the child's handle is no longer valid in the check that
  // follows.
  DestroyWindow(top);
  EXPECT_FALSE(ClientToScreen(child, &point));
}

}  // namespace
