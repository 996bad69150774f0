/*
 * Checks that the model, given the main window, keeps its handle and also stores it as a property
 * on the window, and that null clears both while the window still exists.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_message.h"
#include "tests/platform/window_helpers.h"

namespace {

TEST(MainWindowRecord, MarksTheWindowWithItsOwnHandleUntilItIsForgotten) {
  platformtest::LoggingWindowClass windows;
  HWND window = windows.Create();
  LauncherData model;
  model.SetMainWindow(window);
  EXPECT_EQ(model.MainWindow(), window);
  EXPECT_EQ(GetPropW(window, kLauncherInstanceName), window);

  model.SetMainWindow(nullptr);
  EXPECT_EQ(model.MainWindow(), nullptr);
  EXPECT_EQ(GetPropW(window, kLauncherInstanceName), nullptr);
  DestroyWindow(window);
}

}  // namespace
