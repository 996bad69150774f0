/*
 * Checks monitor lookup, screen metrics, DPI awareness and function lookup in user32.dll against a
 * simulated desktop. ScopedMonitors replaces the layout until it goes out of scope, and the
 * Windows calls then answer from it. DPI awareness is state of the whole process and can be set
 * once, so the test that changes it resets it before, between and after its steps.
 */
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/monitors.h"
#include "platform/testing/system_functions.h"

namespace {

using platform::testing::ScopedMonitors;

// RECT has no equality operator; a vector can be compared and is printed in full when a check
// fails.
std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A full-HD primary monitor and, to its right and a little higher, a 1280 x 1024 one at
// 144 DPI with its task bar on the left.
ScopedMonitors TwoMonitors() {
  return ScopedMonitors({
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
      {{1920, -200, 3200, 824}, {1980, -200, 3200, 824}, 144},
  });
}

MONITORINFOEXW InfoOf(HMONITOR monitor) {
  MONITORINFOEXW info = {};
  // The size tells GetMonitorInfoW that this is the longer structure, so that it also fills in the
  // device name.
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetMonitorInfoW(monitor, reinterpret_cast<LPMONITORINFO>(&info)));
  return info;
}

TEST(Monitors, TheDefaultDesktopIsOneFullHdScreenWithATaskBar) {
  HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(monitor, nullptr);
  MONITORINFOEXW info = InfoOf(monitor);
  EXPECT_EQ(Edges(info.rcMonitor), (std::vector<LONG>{0, 0, 1920, 1080}));
  EXPECT_EQ(Edges(info.rcWork), (std::vector<LONG>{0, 0, 1920, 1040}));
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  EXPECT_STREQ(info.szDevice, L"\\\\.\\DISPLAY1");
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST(Monitors, PointsAndRectanglesFindTheMonitorTheyAreOnAndEdgesBelongToOneSide) {
  ScopedMonitors monitors = TwoMonitors();
  HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  HMONITOR second = MonitorFromPoint({1920, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, primary);
  struct Case {
    const char* name;
    RECT rect;  // a point when empty
    DWORD flags;
    HMONITOR expected;
  };
  // The larger shared area decides: columns 1900 to 1960 put 20 on the primary and 40 on the
  // second, while 1900 to 1940 put 20 on each. Right edges are exclusive, so a rectangle ending at
  // 1920 does not touch the second monitor.
  const Case cases[] = {
      {"last column of the primary", {1919, 500, 1919, 500}, MONITOR_DEFAULTTONULL, primary},
      {"first column of the second", {1920, 500, 1920, 500}, MONITOR_DEFAULTTONULL, second},
      {"above the primary, beside the second", {100, -100, 100, -100}, MONITOR_DEFAULTTONULL,
       nullptr},
      {"off every screen, to the primary", {-50, 0, -50, 0}, MONITOR_DEFAULTTOPRIMARY, primary},
      {"off every screen, nearest", {5000, 0, 5000, 0}, MONITOR_DEFAULTTONEAREST, second},
      {"below the second, nearest", {2500, 900, 2500, 900}, MONITOR_DEFAULTTONEAREST, second},
      {"mostly on the second", {1900, 100, 1960, 200}, MONITOR_DEFAULTTONULL, second},
      {"half on each: the first wins", {1900, 100, 1940, 200}, MONITOR_DEFAULTTONULL, primary},
      {"right edge on the boundary", {1800, 100, 1920, 200}, MONITOR_DEFAULTTONULL, primary},
  };
  for (const Case& c : cases) {
    // Equal left and right edges mark a point; the real rectangles in the table all have a width.
    bool point = c.rect.left == c.rect.right;
    HMONITOR found = point ? MonitorFromPoint({c.rect.left, c.rect.top}, c.flags)
                           : MonitorFromRect(&c.rect, c.flags);
    EXPECT_EQ(found, c.expected) << c.name;
  }
}

TEST(Monitors, WorkAreasAndScreenMetricsFollowTheLayout) {
  ScopedMonitors monitors = TwoMonitors();
  MONITORINFOEXW second = InfoOf(MonitorFromPoint({3000, 0}, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(Edges(second.rcWork), (std::vector<LONG>{1980, -200, 3200, 824}));
  EXPECT_EQ(second.dwFlags, 0u);
  EXPECT_STREQ(second.szDevice, L"\\\\.\\DISPLAY2");

  RECT work = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(Edges(work), (std::vector<LONG>{0, 0, 1920, 1040})) << "the primary monitor's";
  // The virtual screen encloses both monitors. It runs from the second one's top at -200 to the
  // primary's bottom at 1080, so its 1280 rows are more than either monitor has.
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -200);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);

  MONITORINFO small = {};
  // One byte too few matches no known structure size, so the call must fail even though the
  // monitor exists.
  small.cbSize = sizeof(small) - 1;
  EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL), &small));
  small.cbSize = sizeof(small);
  EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(0x1234), &small));
}

TEST(Monitors, SystemSizesFollowThePrimaryMonitorsDpi) {
  struct Case {
    UINT dpi;
    int icon, smallIcon, caption;
  };
  // Sizes grow by dpi / 96: an icon of 32 becomes 48 at 144. The caption of 23 would be 28.75 at
  // 120 and 34.5 at 144, and is expected as 29 and 35.
  const Case cases[] = {{96, 32, 16, 23}, {120, 40, 20, 29}, {144, 48, 24, 35}};
  for (const Case& c : cases) {
    ScopedMonitors monitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, c.dpi}});
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon) << c.dpi;
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), c.smallIcon) << c.dpi;
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption) << c.dpi;
  }
}

using SetAwarenessFunction = HRESULT(WINAPI*)(int);
using DpiForMonitorFunction = BOOL(WINAPI*)(HMONITOR, UINT, UINT*, UINT*);

// GetProcAddress's result as the function it is (through the one function type GCC lets any
// function pointer become without a warning).
template <class Function>
Function Found(const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

UINT DpiOf(HMONITOR monitor) {
  auto function = Found<DpiForMonitorFunction>("GetDpiForMonitorInternal");
  UINT x = 0;
  UINT y = 0;
  // Testing the pointer first turns a missing function into a failed check instead of a crash; x
  // then stays 0.
  EXPECT_TRUE(function && function(monitor, 0, &x, &y));
  EXPECT_EQ(x, y);
  return x;
}

TEST(Dpi, MonitorsReportTheirDpiAsTheProcesssAwarenessAllows) {
  ScopedMonitors monitors = TwoMonitors();
  platform::testing::ResetDpiAwareness();
  HMONITOR second = MonitorFromPoint({3000, 0}, MONITOR_DEFAULTTONULL);
  EXPECT_EQ(DpiOf(second), 96u) << "an unaware process sees 96 everywhere";

  // The name without extension and in capitals must lead to the same module handle.
  HMODULE user32 = LoadLibraryW(L"USER32");
  ASSERT_EQ(user32, GetModuleHandleW(L"user32.dll"));
  auto setAwareness = Found<SetAwarenessFunction>("SetProcessDpiAwarenessInternal");
  ASSERT_NE(setAwareness, nullptr);
  // With awareness 2 a monitor reports its own DPI, so the second one changes from 96 to 144 while
  // the primary stays at 96.
  EXPECT_EQ(setAwareness(2), S_OK);
  EXPECT_NE(setAwareness(1), S_OK) << "the awareness is chosen once";
  EXPECT_EQ(platform::testing::ProcessDpiAwareness(), 2);
  EXPECT_EQ(DpiOf(second), 144u);
  EXPECT_EQ(DpiOf(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL)), 96u);

  // Without this reset the next call would come up against the choice already made.
  platform::testing::ResetDpiAwareness();
  EXPECT_TRUE(SetProcessDPIAware());
  EXPECT_EQ(DpiOf(second), 96u) << "system aware: the primary monitor's";
  platform::testing::ResetDpiAwareness();
}

TEST(Dpi, FunctionsAreFoundOrMissingAsTheTestChooses) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  ASSERT_NE(user32, nullptr);
  const char* names[] = {"GetDpiForMonitorInternal", "SetProcessDpiAwarenessInternal",
                         "SetProcessDPIAware", "GetPointerType", "RegisterTouchWindow"};
  for (const char* name : names) EXPECT_NE(GetProcAddress(user32, name), nullptr) << name;
  {
    // Library names match regardless of case: "USER32.DLL" hides its function too. Functions not
    // listed are still found, and the hidden ones return when this scope ends.
    platform::testing::ScopedMissingFunctions missing(
        {{"user32.dll", "GetDpiForMonitorInternal"}, {"USER32.DLL", "GetPointerType"}});
    EXPECT_EQ(GetProcAddress(user32, "GetDpiForMonitorInternal"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(user32, "GetPointerType"), nullptr);
    EXPECT_NE(GetProcAddress(user32, "SetProcessDPIAware"), nullptr);
  }
  EXPECT_NE(GetProcAddress(user32, "GetPointerType"), nullptr);
  EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
  // The lookup does not load anything, so a library that is not loaded gives null.
  EXPECT_EQ(GetModuleHandleW(L"shcore.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
