// The settings window of a running launcher.exe, used from outside as a person would: opened
// by the main window's settings button, changed and confirmed or cancelled with input sent to
// its window at the places its layout gives its controls (themes/default/setting, English).
// What it leaves is read where the launcher keeps it: "save/EnvConfig.json" and the auto-start
// value in the session's registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "launcher/core/auto_start.h"
#include "launcher/core/launcher_message.h"
#include "launcher/windows/msg_box.h"
#include "launcher/windows/setting_form.h"
#include "launcher/windows/setup_path_form.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/test_dirs.h"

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
// The general page's option "On" of automatic updates, and the Tab keys from there to the
// download speed field.
constexpr POINT kAutoUpdateOn{270, 436};
constexpr int kTabsToSpeedField = 6;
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

// The mouse messages of a click at the client point, each given to `deliver`.
template <class Deliver>
void ClickWith(Deliver deliver, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  // The pointer comes from elsewhere, as a person's does.
  deliver(WM_MOUSEMOVE, 0, MAKELPARAM(point.x + 40, point.y + 40));
  deliver(WM_MOUSEMOVE, 0, at);
  deliver(WM_LBUTTONDOWN, MK_LBUTTON, at);
  deliver(WM_LBUTTONUP, 0, at);
}

void ClickAt(HWND window, POINT point) {
  ClickWith([window](UINT message, WPARAM wParam, LPARAM lParam) { PostMessageW(window, message, wParam, lParam); },
            point);
}

// A click whose messages are each handled before the call returns, for input that keys sent
// after it must not overtake: a sent message is taken before any posted one.
void ClickNow(HWND window, POINT point) {
  ClickWith([window](UINT message, WPARAM wParam, LPARAM lParam) { SendMessageW(window, message, wParam, lParam); },
            point);
}

// Keys as the window takes them from a keyboard: each key, and the character a keyboard makes
// of it, handled before the next. (Posted key-downs would have their characters made by the
// launcher's loop and queued behind whatever was posted after them.)
void TypeKeyNow(HWND window, UINT key) { SendMessageW(window, WM_KEYDOWN, key, 0); }
void TypeCharsNow(HWND window, std::wstring_view characters) {
  for (wchar_t character : characters) SendMessageW(window, WM_CHAR, character, 0);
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
    main_ = launchertest::StartShownLauncher(launcher_);
    ASSERT_NE(main_, nullptr);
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

// A first install of the sample game from the content server, held by the download speed limit
// the settings file gives: 1 KiB/s, far below what the settings window accepts, so the
// engine takes its first chunk of a file only after more than a minute.
class SettingsDuringDownloadTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    const std::string content = testsupport::TestDir() + "/content";
    std::filesystem::create_directories(content);
    server_ = std::make_unique<testsupport::HttpServer>(0);
    server_->ServeFolder(content);
    const std::string command = "python3 '" CORVANTH_SOURCE_DIR "/tools/make-sample-content' --bin '" +
                                testsupport::BinDir() + "' --size-kib 64 '" + server_->BaseUrl() + "' '" +
                                content + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::copy_file(content + "/gate/answers/1_0_0.json", content + "/gate/get/urls",
                               std::filesystem::copy_options::overwrite_existing);
    game_ = testsupport::WorkDir() + "/game";
    WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
    WriteFileBytes(kEnvConfigPath,
                   "{\"languageType\": 0, \"gamePath\": \"game\", \"closeToHide\": false, \"autoUpdate\": true,"
                   " \"downloadLimit\": true, \"downloadSpeed\": 1, \"predlcLimit\": false,"
                   " \"predlcSpeed\": 4096, \"automaticStart\": false}");
    StartLauncher();
  }

  // Asks for the game check as the tray menu does until the download of the game's files has
  // begun.
  bool StartDownload() {
    return Eventually([&] {
      PostMessageW(main_, LauncherMessage::ShowMain, kShowMainThenGameCheck, 0);
      return Eventually([&] { return GameFileRequested(); }, std::chrono::seconds(2));
    });
  }

  bool GameFileRequested() const {
    for (const testsupport::HttpRequest& request : server_->Requests()) {
      if (request.path.rfind("/game/1_0_0/", 0) == 0 && request.path.find("version_map") == std::string::npos) return true;
    }
    return false;
  }

  bool BigFileInstalled() const {
    return FileBytes(game_ + "/Data/world.pak") == FileBytes(testsupport::TestDir() + "/content/game/1_0_0/Data/world.pak");
  }

  static constexpr const char* kBigFile = "/game/1_0_0/Data/world.pak";
  std::string game_;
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

// The limit confirmed in the settings window reaches the download that runs: the field typed
// into by keys (the Tab key walks there from the automatic-update option), the window
// confirmed, and the held download finishes under the new limit.
TEST_F(SettingsDuringDownloadTest, AConfirmedSpeedLimitAppliesToTheRunningDownload) {
  ASSERT_TRUE(StartDownload());
  HWND settings = OpenSettings();
  ASSERT_NE(settings, nullptr);
  ClickNow(settings, kAutoUpdateOn);
  for (int tab = 0; tab < kTabsToSpeedField; ++tab) TypeKeyNow(settings, VK_TAB);
  // The stored "1" gives way to the highest speed the field takes.
  TypeKeyNow(settings, VK_END);
  TypeCharsNow(settings, L"\b\b\b10240");
  EXPECT_FALSE(BigFileInstalled()) << "the old limit holds the download";
  ClickAt(settings, kConfirm);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(settings); }));
  EXPECT_NE(FileBytes(kEnvConfigPath).find("\"downloadSpeed\" : 10240"), std::string::npos) << FileBytes(kEnvConfigPath);
  EXPECT_TRUE(Eventually([&] { return BigFileInstalled(); })) << "the new limit lets the download go on";
  EXPECT_EQ(server_->RequestCount(kBigFile), 1) << "the transfer went on, not begun again";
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
