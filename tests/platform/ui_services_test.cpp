// The user32, kernel32 and winmm services the UI framework relies on: multimedia timers on
// the platform clock, cursors, update regions, the version test and MulDiv.
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/testing/clock.h"
#include "platform/testing/cursor.h"
#include "platform/testing/version.h"
#include "tests/platform/window_helpers.h"

namespace {

using namespace std::chrono_literals;

// Written by the timer's callback and read by the test thread, hence atomic. Tests set the count
// back to 0 before counting afresh.
std::atomic<int> g_calls{0};
std::atomic<DWORD_PTR> g_user{0};

// The user value is stored before the count goes up, so a test that sees the new count also sees
// the value that belongs to it.
void CALLBACK CountCall(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_user = user;
  ++g_calls;
}

// Waits (bounded) until the timer thread has made `count` calls.
bool WaitForCalls(int count) {
  // At 1 ms or more per round this gives up after some 20 seconds, and it returns at once when the
  // count is reached.
  for (int i = 0; i < 20000 && g_calls < count; ++i) std::this_thread::sleep_for(1ms);
  return g_calls >= count;
}

TEST(MultimediaTimers, RunOnTheManualClock) {
  platform::testing::ManualClock clock;
  g_calls = 0;
  UINT once = timeSetEvent(300, 1, CountCall, 7, TIME_ONESHOT);
  ASSERT_NE(once, 0u);
  clock.Advance(299ms);
  // That no call comes can just be shown by waiting. This is real time, giving the timer thread a
  // chance to make a wrong call.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(g_calls, 0);
  // 299 + 1 reaches the 300 ms the timer was set for.
  clock.Advance(1ms);
  ASSERT_TRUE(WaitForCalls(1));
  EXPECT_EQ(g_user, 7u);
  EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM) << "a one-shot timer is gone after its call";

  g_calls = 0;
  UINT periodic = timeSetEvent(16, 1, CountCall, 0, TIME_PERIODIC);
  // Each step waits for its call before the clock moves again. Without the wait several periods
  // could run together into one call and the count would fall short.
  for (int tick = 1; tick <= 3; ++tick) {
    clock.Advance(16ms);
    ASSERT_TRUE(WaitForCalls(tick));
  }
  // A jump of many periods gives one call, not one per missed period.
  clock.Advance(1600ms);
  // 1600 ms is 100 periods of 16 ms, yet the count goes from 3 to 4.
  ASSERT_TRUE(WaitForCalls(4));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(g_calls, 4);
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
  // More than 60 periods pass after the kill, and none may bring a call.
  clock.Advance(1000ms);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(g_calls, 4);
  // A delay of 0 is refused, and the id 0 means failure.
  EXPECT_EQ(timeSetEvent(0, 1, CountCall, 0, TIME_ONESHOT), 0u);
}

// These three flags let the callback's thread, the test and the releasing thread follow one
// another's progress.
std::atomic<bool> g_inCallback{false};
std::atomic<bool> g_releaseCallback{false};
std::atomic<bool> g_callbackDone{false};

// Sets the done flag as its last act, so the flag proves that the callback ran to its end.
void CALLBACK SlowCall(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  g_inCallback = true;
  while (!g_releaseCallback) std::this_thread::sleep_for(1ms);
  g_callbackDone = true;
}

TEST(MultimediaTimers, KillWaitsForARunningCallback) {
  platform::testing::ManualClock clock;
  UINT id = timeSetEvent(10, 1, SlowCall, 0, TIME_PERIODIC);
  clock.Advance(10ms);
  // The kill must come while the callback is running, otherwise there would be nothing for it to
  // wait for.
  for (int i = 0; i < 20000 && !g_inCallback; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(g_inCallback);
  // A second thread has to release the callback, because the test thread is itself blocked in
  // timeKillEvent. The 30 ms let that call begin first.
  std::thread releaser([] {
    std::this_thread::sleep_for(30ms);
    g_releaseCallback = true;
  });
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_TRUE(g_callbackDone) << "timeKillEvent returned while the callback still ran";
  releaser.join();
}

TEST(Cursors, SystemCursorsAreSharedAndReadable) {
  platform::testing::ResetCursor();
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  // SetCursor returns the cursor that was set before. It is null here because of the reset at the
  // start.
  EXPECT_EQ(SetCursor(hand), nullptr);
  EXPECT_EQ(platform::testing::CurrentCursorName(), L"hand");
  EXPECT_EQ(SetCursor(LoadCursorW(nullptr, IDC_IBEAM)), hand);
  EXPECT_EQ(platform::testing::CurrentCursorName(), L"ibeam");
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
}

TEST(UpdateRegion, GrowsToTheBoundsOfWhatWasInvalidatedWithinTheClient) {
  platformtest::LoggingWindowClass windowClass;
  HWND window = windowClass.Create(WS_POPUP);  // all client area
  RECT update;
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  RECT a{10, 10, 20, 20}, b{50, 5, 200, 30};
  InvalidateRect(window, &a, FALSE);
  InvalidateRect(window, &b, FALSE);
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  // The bounds of both rectangles, cut to the client area: left is the smaller of 10 and 50, top
  // of 10 and 5, bottom the larger of 20 and 30, and right is 200 cut to 100.
  EXPECT_EQ((std::vector<LONG>{update.left, update.top, update.right, update.bottom}),
            (std::vector<LONG>{10, 5, 100, 30}));
  ValidateRect(window, nullptr);
  // Without a rectangle to fill in, the call just answers whether anything needs painting.
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  // Lies wholly outside the client area, so cutting it leaves nothing to update.
  RECT outside{150, 150, 160, 160};
  InvalidateRect(window, &outside, FALSE);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.right, 100);
  DestroyWindow(window);
  EXPECT_FALSE(InvalidateRect(window, nullptr, FALSE));
}

// The service pack stays 0 in the request. Fields are compared from major downwards, and a lower
// one matters when those above are equal: 6.2 is met by 10.0 although the minor version 0 is less
// than 2.
bool AtLeast(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  ULONGLONG mask = 0;
  // Every call returns the mask with one condition added, so the result has to be fed into the
  // next.
  mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask);
}

TEST(VersionTest, ComparesMajorMinorAndServicePackAsOneVersion) {
  EXPECT_TRUE(AtLeast(6, 2));
  EXPECT_TRUE(AtLeast(10, 0));
  // Together with the line above this pins the version at the start to 10.0.
  EXPECT_FALSE(AtLeast(10, 1));
  platform::testing::SetWindowsVersion(6, 1);
  EXPECT_TRUE(AtLeast(6, 0));
  // On 6.1 the major version 6 beats 5, so the minor 9 against 1 doesn't count.
  EXPECT_TRUE(AtLeast(5, 9));
  EXPECT_FALSE(AtLeast(6, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION));
  platform::testing::SetWindowsVersion(5, 1);
  EXPECT_FALSE(AtLeast(6, 0));
  // The version outlives this test, so it is put back for those that run later.
  platform::testing::ResetWindowsVersion();
}

TEST(MulDiv, RoundsToNearestAndRejectsZeroAndOverflow) {
  EXPECT_EQ(MulDiv(14, 150, 100), 21);
  EXPECT_EQ(MulDiv(100, 125, 100), 125);
  EXPECT_EQ(MulDiv(10, 125, 100), 13);  // 12.5 rounds up
  // Halves round away from zero: -12.5 becomes -13, not -12.
  EXPECT_EQ(MulDiv(-10, 125, 100), -13);
  EXPECT_EQ(MulDiv(144, 100, 96), 150);
  // -1 reports a zero divisor. It can also be a genuine result, so callers can't tell the two
  // apart by the value.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  // The product is 2 to the power of 32, which doesn't fit a 32-bit int.
  EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
}

}  // namespace
