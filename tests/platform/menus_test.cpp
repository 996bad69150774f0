/*
 * Checks the modal loop of TrackPopupMenuEx, which blocks its thread until the menu is chosen from
 * or dismissed. A second thread therefore plays the user: it waits for the menu to be tracked,
 * then chooses or dismisses, while the owner window logs what the loop sends it. Each such thread
 * is joined before the windows and menus it uses go away.
 */
#include "platform/testing/menus.h"

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/thread_helpers.h"
#include "tests/platform/window_helpers.h"

namespace {

using platformtest::LoggingWindowClass;
using Numbers = std::vector<UINT>;

constexpr UINT_PTR kOpen = 101;
constexpr UINT_PTR kExit = 102;
constexpr UINT_PTR kGrayed = 103;

class PopupMenu {
 public:
  PopupMenu() : menu_(CreatePopupMenu()) {
    AppendMenuW(menu_, MF_STRING, kOpen, L"open");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kGrayed, L"grayed");
    AppendMenuW(menu_, MF_STRING, kExit, L"exit");
  }
  ~PopupMenu() { DestroyMenu(menu_); }
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

// Plays the user of the menu the calling thread is about to track: `play` runs on another
// thread once the menu is up.
template <class Play>
platformtest::StartedThread PlayUser(Play play) {
  // Read here because inside the lambda the id would be that of the new thread. Callers' `play`
  // functions capture locals by reference, so they must join the returned thread before those
  // locals end.
  DWORD menuThread = GetCurrentThreadId();
  return platformtest::StartThread([menuThread, play] {
    std::optional<platform::testing::TrackedMenu> menu =
        platform::testing::WaitForTrackedMenu(menuThread);
    ASSERT_TRUE(menu.has_value());
    play(menuThread, *menu);
  });
}

TEST(TrackedMenus, DispatchTheThreadsMessagesUntilTheUserChooses) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  PopupMenu menu;
  windows.ClearLog();
  auto user = PlayUser([&](DWORD thread, const platform::testing::TrackedMenu& tracked) {
    EXPECT_EQ(tracked.owner, owner);
    EXPECT_EQ(tracked.at.x, 30);
    // The separator counts as an item, so exit is at index 3.
    ASSERT_EQ(tracked.items.size(), 4u);
    EXPECT_EQ(tracked.items[0].text, L"open");
    EXPECT_EQ(tracked.items[3].id, kExit);
    // A refused choice leaves the menu open; the later choice of exit still succeeds.
    EXPECT_FALSE(platform::testing::ChooseMenuItem(thread, kGrayed));
    EXPECT_FALSE(platform::testing::ChooseMenuItem(thread, 999));
    PostMessageW(owner, WM_APP, 0, 0);
    // The list names messages to leave out, so this waits until the owner has logged something
    // else, here the posted WM_APP. Choosing earlier could close the menu before WM_APP was
    // dispatched inside the loop.
    while (windows.MessagesOf(owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP}).empty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    EXPECT_TRUE(platform::testing::ChooseMenuItem(thread, kExit));
  });
  // With TPM_RETURNCMD the result is the chosen id, 102, and no WM_COMMAND appears in the log
  // below.
  EXPECT_EQ(TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_BOTTOMALIGN, 30, 40, owner, nullptr),
            static_cast<BOOL>(kExit));
  platformtest::Join(user);
  EXPECT_EQ(windows.MessagesOf(owner), (Numbers{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_APP,
                                                WM_UNINITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_FALSE(platform::testing::TrackedMenuOf(GetCurrentThreadId()).has_value());
  DestroyWindow(owner);
}

TEST(TrackedMenus, WithoutReturnCmdAChoiceIsPostedAsACommandAndADismissalIsNot) {
  struct Case {
    UINT_PTR choice;  // 0: dismiss
    Numbers commands;
  };
  for (const Case& c : {Case{kOpen, {WM_COMMAND}}, Case{0, {}}}) {
    LoggingWindowClass windows;
    HWND owner = windows.Create();
    PopupMenu menu;
    auto user = PlayUser([&](DWORD thread, const platform::testing::TrackedMenu&) {
      if (c.choice) {
        EXPECT_TRUE(platform::testing::ChooseMenuItem(thread, c.choice));
      } else {
        EXPECT_TRUE(platform::testing::DismissMenu(thread));
      }
    });
    EXPECT_TRUE(TrackPopupMenuEx(menu.get(), 0, 0, 0, owner, nullptr));
    platformtest::Join(user);
    // The command is posted, so it is still queued after tracking ends. Clearing the log first
    // removes the menu loop's own messages.
    windows.ClearLog();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(windows.MessagesOf(owner), c.commands);
    for (const auto& entry : windows.log()) {
      if (entry.message == WM_COMMAND) {
        EXPECT_EQ(entry.wParam, kOpen);
      }
    }
    DestroyWindow(owner);
  }
}

TEST(TrackedMenus, AQuitDismissesTheMenuAndIsPostedAgain) {
  LoggingWindowClass windows;
  HWND owner = windows.Create();
  PopupMenu menu;
  // The quit is pending before tracking starts, so no second thread is needed to end the menu.
  PostQuitMessage(3);
  EXPECT_EQ(TrackPopupMenuEx(menu.get(), TPM_RETURNCMD, 0, 0, owner, nullptr), 0);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  DestroyWindow(owner);
}

}  // namespace
