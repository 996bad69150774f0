/*
 * These tests check that tray icons, window flashes, sounds and menus behave as the shell's do,
 * and that what happened can be read back. The icon tests fill a NOTIFYICONDATAW, pass it to
 * Shell_NotifyIconW and compare both the icons now present and the history of accepted commands.
 * Clicks by the simulated user arrive as posted messages, so they have to be dispatched before the
 * window's log is read. Tests delete the icons and windows they add.
 */
#include "platform/testing/tray.h"

#include <shellapi.h>
#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/thread_helpers.h"
#include "tests/platform/window_helpers.h"

namespace {

using platform::testing::TrayClick;
using platformtest::LoggingWindowClass;

// WM_APP and above is the range for an application's own messages, so this can't be mistaken for a
// system message in the log.
constexpr UINT kCallback = WM_APP + 25;

// The flags name the message, icon and tip members as valid. Balloon members are ignored until a
// caller sets NIF_INFO. An id of 0 is as good as any other.
NOTIFYICONDATAW IconData(HWND window, UINT id) {
  NOTIFYICONDATAW data = {};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  // A made-up handle value; the tests compare it for equality and don't draw with it.
  data.hIcon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x70));
  wcscpy(data.szTip, L"Corvanth");
  return data;
}

// Empties the calling thread's queue and returns without waiting, so it must run after the
// messages were posted.
void TakePosted() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(NotifyIcons, AddChangeAndRemoveAreRecordedWithWhatAPersonSees) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  NOTIFYICONDATAW data = IconData(owner, 0);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // Window and id together identify an icon, so the same pair can't be added twice.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "the icon is there already";
  data.uVersion = NOTIFYICON_VERSION_4;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));

  // A balloon: only the info members change; the tooltip stays.
  data.uFlags = NIF_INFO;
  // NIF_TIP isn't among the flags now, so this text must be ignored. The check for the old tip
  // would fail if the member were copied regardless.
  wcscpy(data.szTip, L"not shown");
  wcscpy(data.szInfoTitle, L"ดาวน์โหลดเสร็จแล้ว");
  wcscpy(data.szInfo, L"The update is ready");
  data.dwInfoFlags = NIIF_RESPECT_QUIET_TIME;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));

  ASSERT_EQ(platform::testing::TrayIcons().size(), 1u);
  EXPECT_EQ(platform::testing::TrayIcons()[0].tip, L"Corvanth");
  EXPECT_EQ(platform::testing::TrayIcons()[0].version, NOTIFYICON_VERSION_4);

  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data)) << "gone already";
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_TRUE(platform::testing::TrayIcons().empty());

  const auto events = platform::testing::TrayIconEvents();
  // Seven calls were made and three refused: the second add, the second delete and the modify
  // after it. Refused calls leave no event, which leaves four.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].command, L"add");
  EXPECT_EQ(events[0].icon.window, owner);
  EXPECT_EQ(events[0].icon.callbackMessage, kCallback);
  EXPECT_EQ(events[0].icon.icon, reinterpret_cast<HICON>(static_cast<uintptr_t>(0x70)));
  EXPECT_EQ(events[0].balloonTitle, L"");
  EXPECT_EQ(events[1].command, L"version");
  EXPECT_EQ(events[2].command, L"modify");
  // The event holds the icon as it stood after the command, not the structure that was passed,
  // whose tip read differently.
  EXPECT_EQ(events[2].icon.tip, L"Corvanth");
  EXPECT_EQ(events[2].balloonTitle, L"ดาวน์โหลดเสร็จแล้ว");
  EXPECT_EQ(events[2].balloonText, L"The update is ready");
  EXPECT_EQ(events[2].infoFlags, NIIF_RESPECT_QUIET_TIME);
  EXPECT_EQ(events[3].command, L"delete");
  DestroyWindow(owner);
}

TEST(NotifyIcons, RefuseWhatTheShellRefuses) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  NOTIFYICONDATAW data = IconData(owner, 0);
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
  // cbSize tells the shell how much of the structure the caller filled in; 100 bytes is too little
  // to be accepted.
  data.cbSize = 100;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "a short structure";
  data.cbSize = sizeof(data);
  data.hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "no such window";
  // A tooltip without its zero ends at the member's end.
  data.hWnd = owner;
  // Fills all 128 characters and leaves no terminator. Reading the tip as an ordinary string would
  // run on into the next member.
  std::fill(std::begin(data.szTip), std::end(data.szTip), L'x');
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_EQ(platform::testing::TrayIcons().at(0).tip, std::wstring(128, L'x'));
  Shell_NotifyIconW(NIM_DELETE, &data);
  // One accepted add and its delete; the three refused adds are not recorded.
  EXPECT_EQ(platform::testing::TrayIconEvents().size(), 2u);
  DestroyWindow(owner);
}

// The shell reports the user's clicks to the icon's window as the icon's version asks.
TEST(NotifyIcons, TheSimulatedUserClicksAsTheIconsVersionReports) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  NOTIFYICONDATAW data = IconData(owner, 3);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // Clears what creation logged, so the callback messages compared below come from the click.
  windows.ClearLog();
  ASSERT_TRUE(platform::testing::ClickTrayIcon(owner, 3, TrayClick::kDoubleClick));
  TakePosted();
  std::vector<LPARAM> seen;
  for (const auto& entry : windows.log()) {
    if (entry.message != kCallback) continue;
    EXPECT_EQ(entry.wParam, 3u) << "before version 4 the id comes in wParam";
    seen.push_back(entry.lParam);
  }
  // A double click is a full click followed by WM_LBUTTONDBLCLK in place of the second press, and
  // then a second release.
  EXPECT_EQ(seen, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  data.uVersion = NOTIFYICON_VERSION_4;
  // The version is changed on the existing icon, so the same icon reports its clicks in the new
  // form from here on.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  windows.ClearLog();
  ASSERT_TRUE(platform::testing::ClickTrayIcon(owner, 3, TrayClick::kRightClick));
  TakePosted();
  seen.clear();
  for (const auto& entry : windows.log()) {
    if (entry.message != kCallback) continue;
    // In the older form lParam was the mouse message alone. Now the low word holds the message and
    // the high word the id, so the two have to be separated before comparing.
    EXPECT_EQ(HIWORD(entry.lParam), 3u) << "version 4 puts the id in the high word";
    seen.push_back(LOWORD(entry.lParam));
  }
  // Version 4 adds WM_CONTEXTMENU after the release, which tells the application when to open its
  // menu.
  EXPECT_EQ(seen, (std::vector<LPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
  EXPECT_FALSE(platform::testing::ClickTrayIcon(owner, 4, TrayClick::kClick)) << "no such icon";
  Shell_NotifyIconW(NIM_DELETE, &data);
  DestroyWindow(owner);
}

TEST(Attention, FlashesAreRecordedForLiveWindowsOnly) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  // Flash five times; a timeout of 0 asks for the default rate.
  FLASHWINFO flash = {sizeof(flash), owner, FLASHW_TRAY | FLASHW_TIMERNOFG, 5, 0};
  // The result isn't checked because it tells whether the window was drawn active before the call,
  // not whether the call succeeded. The record below is the check.
  FlashWindowEx(&flash);
  FLASHWINFO dead = {sizeof(dead), reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5000)), FLASHW_ALL, 1, 0};
  EXPECT_FALSE(FlashWindowEx(&dead));
  EXPECT_FALSE(FlashWindowEx(nullptr));
  // One entry: the flash of the dead window and the null pointer left nothing behind.
  EXPECT_EQ(platform::testing::WindowFlashes(),
            (std::vector<platform::testing::WindowFlash>{{owner, FLASHW_TRAY | FLASHW_TIMERNOFG, 5, 0}}));
  DestroyWindow(owner);
}

// A synchronous sound keeps its caller until it has played; an asynchronous one never does.
TEST(Attention, OnlyASynchronousSoundKeepsItsCaller) {
  std::atomic<bool> returned{false};
  // Declared outside the block so that the join happens after the hold has ended. Joining inside
  // it would wait for a sound that can't finish.
  platformtest::StartedThread player;
  {
    platform::testing::ScopedSoundHold hold;
    EXPECT_TRUE(PlaySoundW(L"C:\\Windows\\Media\\notify.wav", nullptr, SND_FILENAME | SND_ASYNC));
    // The asynchronous call came back although sounds are held, and it isn't counted as keeping a
    // caller.
    EXPECT_EQ(hold.Playing(), 0u);
    player = platformtest::StartThread([&returned] {
      PlaySoundW(L"C:\\Windows\\Media\\ding.wav", nullptr, SND_FILENAME | SND_SYSTEM);
      returned = true;
    });
    // Polls for up to about a minute (6000 times 10 ms) and stops as soon as the thread is inside
    // PlaySoundW.
    for (int i = 0; i < 6000 && hold.Playing() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(hold.Playing(), 1u);
    // Checked while the hold is still in force; after the block the thread may return at any time.
    EXPECT_FALSE(returned);
  }
  platformtest::Join(player);
  EXPECT_TRUE(returned);
  const auto sounds = platform::testing::SoundsPlayed();
  // The order is certain, because the second sound starts in a thread created after the first call
  // returned.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].sound, L"C:\\Windows\\Media\\notify.wav");
  EXPECT_EQ(sounds[1].flags, SND_FILENAME | SND_SYSTEM);
}

TEST(Menus, AMenuBarTakesItsPopUpMenuWithIt) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 2026, L"Open"));
  // With MF_POPUP the id parameter carries the submenu's handle, and the bar becomes its owner.
  ASSERT_TRUE(AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"PopMenu"));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(DestroyMenu(popup)) << "destroyed with its menu bar";
}

}  // namespace
