// send-message from another process: it finds the launcher's main window of the session by its
// property and posts the message there, as the tray menu's items reach it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"

namespace {

using testsupport::RunProgram;

std::string SendMessageTool() { return testsupport::BinDir() + "/send-message"; }

struct Posted {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Posted> g_posted;

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) {
    g_posted.push_back({window, message, wParam, lParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window of this thread that records what reaches it; marked as the launcher's when asked.
HWND MakeWindow(bool launcherMark) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &RecordingProcedure;
  windowClass.lpszClassName = L"SendMessageTarget";
  RegisterClassExW(&windowClass);
  HWND window = CreateWindowExW(0, L"SendMessageTarget", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (launcherMark) SetPropW(window, kLauncherWindowProperty, window);
  return window;
}

// Handles what reaches this thread's windows until `count` messages were recorded; the bound
// only guards against a lost message.
void HandlePosted(size_t count) {
  constexpr DWORD kGenerousWaitMs = 60000;
  const DWORD start = GetTickCount();
  while (g_posted.size() < count && GetTickCount() - start < kGenerousWaitMs) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (g_posted.size() < count) MsgWaitForMultipleObjectsEx(0, nullptr, kGenerousWaitMs, QS_ALLINPUT, 0);
  }
}

TEST(SendMessageTool, PostsTheMessageToTheLauncherWindowOnly) {
  g_posted.clear();
  HWND other = MakeWindow(false);
  HWND launcher = MakeWindow(true);
  ASSERT_NE(launcher, nullptr);

  EXPECT_EQ(RunProgram({SendMessageTool(), "2026", "1", "1"}).exitStatus, 0);
  EXPECT_EQ(RunProgram({SendMessageTool(), "2028"}).exitStatus, 0);
  HandlePosted(2);
  ASSERT_EQ(g_posted.size(), 2u);
  EXPECT_EQ(g_posted[0].message, LauncherMessage::ShowMain);
  EXPECT_EQ(g_posted[0].wParam, 1u);
  EXPECT_EQ(g_posted[0].lParam, 1);
  EXPECT_EQ(g_posted[1].message, LauncherMessage::ExitLauncher);
  EXPECT_EQ(g_posted[1].wParam, 0u);
  EXPECT_EQ(g_posted[1].lParam, 0);
  for (const Posted& posted : g_posted) EXPECT_EQ(posted.window, launcher);
  DestroyWindow(launcher);
  DestroyWindow(other);
}

TEST(SendMessageTool, SaysWhenNoLauncherRunsOrTheRequestIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
  } cases[] = {
      {{"2026", "1", "1"}, 1},
      {{"--wait", "0", "2026"}, 1},
      {{}, 2},
      {{"ShowMain"}, 2},
      {{"2026", "1x"}, 2},
      {{"70000"}, 2},
      {{"2026", "1", "1", "1"}, 2},
      {{"--wait", "-1", "2026"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command = {SendMessageTool()};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(RunProgram(command).exitStatus, c.exitStatus) << testing::PrintToString(c.arguments);
  }
}

}  // namespace
