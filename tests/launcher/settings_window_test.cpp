// The settings window of a running launcher.exe, used from outside as a person would: opened
// by the main window's settings button, changed and confirmed or cancelled with input sent to
// its window at the places its layout gives its controls (themes/default/setting, English).
// What it leaves is read where the launcher keeps it: "save/EnvConfig.json" and the auto-start
// value in the session's registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "launcher/core/auto_start.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/setup_path_form.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"

namespace {

using launchertest::Eventually;
using launchertest::LauncherProcess;
using testsupport::FileBytes;
using testsupport::WriteFileBytes;

constexpr const char* kEnvConfigPath = "save/EnvConfig.json";

// Client points of the 760 x 540 English settings window, from its layout: the caption's close
// box, the bottom row's Cancel and OK, and on the general page as it opens the check box
// "Start with Windows" and the option "Minimize to the system tray".
constexpr POINT kCloseBox{728, 32};
constexpr POINT kCancel{486, 501};
constexpr POINT kConfirm{654, 501};
constexpr POINT kStartWithWindows{300, 242};
constexpr POINT kCloseToTray{320, 322};
// The main window's settings button: 46 x 30, third from the right of the 1340-pixel caption.
constexpr POINT kSettingsButton{1225, 15};

std::wstring AutoStartValue() {
  for (const wchar_t* key : {kAutoStartKey, kAutoStartFallbackKey}) {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, kAutoStartValueName, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS) {
      return value;
    }
  }
  return L"";
}

void ClickAt(HWND window, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  // The pointer comes from elsewhere, as a person's does.
  PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(point.x + 40, point.y + 40));
  PostMessageW(window, WM_MOUSEMOVE, 0, at);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

class SettingsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The directory service answers nothing useful: the launcher's own check ends in an error
    // that it keeps to itself until asked, and the window stays usable.
    server_ = std::make_unique<testsupport::HttpServer>(0);
    WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
    WriteFileBytes(kEnvConfigPath,
                   "{\"languageType\": 0, \"gamePath\": \"game\", \"closeToHide\": false, \"autoUpdate\": true,"
                   " \"downloadLimit\": false, \"downloadSpeed\": 4096, \"predlcLimit\": false,"
                   " \"predlcSpeed\": 4096, \"automaticStart\": false}");
    StartLauncher();
  }
  void TearDown() override { StopLauncher(); }

  void StartLauncher() {
    launcher_ = std::make_unique<LauncherProcess>();
    main_ = launchertest::WaitForLauncherWindow();
    ASSERT_NE(main_, nullptr);
    PostMessageW(main_, LauncherMessage::ShowMain, kShowMainOnly, 0);
    ASSERT_TRUE(launchertest::WaitForVisibility(main_, true));
  }
  void StopLauncher() {
    if (main_) PostMessageW(main_, LauncherMessage::ExitLauncher, 0, 0);
    if (launcher_) launcher_->Wait();
    launcher_.reset();
    main_ = nullptr;
  }

  // Clicks the settings button until the window is there, modal over the main window, and
  // drawn.
  HWND OpenSettings() {
    HWND settings = nullptr;
    const bool open = Eventually([&] {
      // The offer of a first install, or a box about the failed check, may be up first: each is
      // answered away.
      for (const wchar_t* dialog : {SetupPathForm::kClassName, MsgBox::kClassName}) {
        if (HWND box = FindWindowW(dialog, nullptr)) PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
      }
      if (!(settings = FindWindowW(SettingForm::kClassName, nullptr))) ClickAt(main_, kSettingsButton);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return settings && IsWindowVisible(settings) && !IsWindowEnabled(main_);
    });
    if (!open) return nullptr;
    // Its messages so far are handled: it was drawn, so its layout is arranged, before the
    // clicks that follow.
    SendMessageW(settings, WM_NULL, 0, 0);
    return settings;
  }

  std::unique_ptr<testsupport::HttpServer> server_;
  std::unique_ptr<LauncherProcess> launcher_;
  HWND main_ = nullptr;
};

TEST_F(SettingsWindowTest, ConfirmedChangesReachTheSettingsFileAndTheRegistry) {
  HWND settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  ClickAt(settings, kStartWithWindows);
  ClickAt(settings, kCloseToTray);
  ClickAt(settings, kConfirm);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(settings); }));
  EXPECT_TRUE(Eventually([&] {
    const std::string file = FileBytes(kEnvConfigPath);
    return file.find("\"closeToHide\" : true") != std::string::npos &&
           file.find("\"automaticStart\" : true") != std::string::npos;
  })) << FileBytes(kEnvConfigPath);
  EXPECT_NE(AutoStartValue().find(L"launcher.exe"), std::wstring::npos) << "the Run value names the launcher";
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(SettingsWindowTest, EveryCancelLeavesTheSettingsFileByteIdentical) {
  const std::string before = FileBytes(kEnvConfigPath);
  struct Case {
    const char* name;
    void (*cancel)(HWND settings);
  } cases[] = {
      {"cancel button", [](HWND settings) { ClickAt(settings, kCancel); }},
      {"close box", [](HWND settings) { ClickAt(settings, kCloseBox); }},
      {"escape", [](HWND settings) { PostMessageW(settings, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"system close", [](HWND settings) { PostMessageW(settings, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each way out in a launcher of its own.
    if (!main_) StartLauncher();
    HWND settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ClickAt(settings, kStartWithWindows);
    ClickAt(settings, kCloseToTray);
    c.cancel(settings);
    ASSERT_TRUE(Eventually([&] { return !IsWindow(settings) && IsWindowEnabled(main_); }));
    EXPECT_EQ(FileBytes(kEnvConfigPath), before);
    EXPECT_TRUE(AutoStartValue().empty());
    StopLauncher();
  }
}

// Closed, the window opens again from the same button, as often as asked, and never twice at
// once.
TEST_F(SettingsWindowTest, TheSettingsButtonOpensTheWindowAgainAfterItClosed) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    HWND settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ClickAt(settings, round == 1 ? kConfirm : kCancel);
    ASSERT_TRUE(Eventually([&] { return !IsWindow(settings) && IsWindowEnabled(main_); }));
    // The clicks posted while the window was coming up reached the disabled main window too.
    EXPECT_EQ(FindWindowW(SettingForm::kClassName, nullptr), nullptr) << "a second window opened behind the first";
  }
}

}  // namespace
