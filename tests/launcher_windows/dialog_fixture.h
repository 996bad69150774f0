// The set-up the dialog tests share: the launcher's UI thread with the framework started from
// the carried archive, a main window that logs its notices, the worker thread the core asks
// from, and a manual clock. A dialog that has answered stays in its fade-out until a test lets
// time pass.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/windows/box_presenter.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/testing/clock.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/platform/window_helpers.h"
#include "tests/support/registered_thread.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"
#include "ui/core/ui_globals.h"

namespace windowstest {

// Checks until the condition holds; the bound only guards against a hang.
inline bool Eventually(const std::function<bool()>& condition) {
  using namespace std::chrono_literals;
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class DialogFixture : public testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetUserInput();
    ui_.RunAndWait([this] {
      InstallUiHooks(model_, modelHooks_, launcherHooks_);
      modelHooks_.showMessageBox = &ShowMessageBoxRequest;
      modelHooks_.showOptionsBox = &ShowOptionsBoxRequest;
      model_.SetHooks(modelHooks_);
      model_.OpenResourceZip();
      InstallLauncherFonts();  // as launcher.exe does before the framework starts
      launcherHooks_.initializeUi(L"resources\\", L"themes\\default", L"en");
      mainWindow_ = windows_.CreateAt(RECT{100, 100, 1100, 700}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
      model_.SetMainWindow(mainWindow_);
      uiThread_ = GetCurrentThreadId();
    });
  }
  void TearDown() override {
    ui_.RunAndWait([this] {
      DestroyWindow(mainWindow_);
      model_.SetMainWindow(nullptr);
      launcherHooks_.shutdownUi();
      ui::LanguageTable::Instance().Clear();
    });
  }

  // The timer service's own window belongs to the first thread that used it, so the UI thread
  // polls it itself.
  void LetTimePass() {
    using namespace std::chrono_literals;
    clock_.Advance(1s);
    ui_.RunAndWait([] {
      ui::TimerService::Instance().Poll();
      platform::testing::PumpMessages();
    });
  }

  // The user's action is handled, and the answers it posted have run.
  void Settle() {
    ui_.RunAndWait([] { platform::testing::PumpMessages(); });
    ui_.RunAndWait();
  }

  // Lets the fade-out end; the dialog's window is then gone.
  bool FadeOut(HWND dialog) {
    return Eventually([&] {
      LetTimePass();
      return !IsWindow(dialog);
    });
  }

  // Runs `work` with the window's object on the UI thread.
  template <class T>
  void With(HWND window, const std::function<void(T&)>& work) {
    ui_.RunAndWait([&] {
      for (ui::Window* live : ui::UiGlobals::liveWindows) {
        if (live->GetHWND() != window) continue;
        if (auto* object = dynamic_cast<T*>(live)) work(*object);
      }
    });
  }

  // The screen point at the middle of the named control.
  POINT CentreOf(HWND window, const std::wstring& name) {
    POINT centre = {-1, -1};
    With<ui::Window>(window, [&](ui::Window& live) {
      if (ui::Control* control = live.ControlByName(name)) {
        const RECT rect = control->GetPosition();
        centre = platform::testing::ScreenPoint(window, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
      }
    });
    return centre;
  }

  platform::testing::ManualClock clock_;
  LauncherData model_;
  ModelHooks modelHooks_;
  LauncherHooks launcherHooks_;
  platformtest::LoggingWindowClass windows_;
  UiThread ui_;
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  HWND mainWindow_ = nullptr;
  DWORD uiThread_ = 0;
  std::vector<int> answers_;  // written on the UI thread, read after Settle
};

}  // namespace windowstest
