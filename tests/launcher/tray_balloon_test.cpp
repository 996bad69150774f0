// A running launcher.exe asked for tray balloons by another program, as a game asks: the
// send-message tool sends the request record with WM_COPYDATA from its own process, and what a
// person would see and hear is read from the session's shell log.
#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "launcher/core/launcher_message.h"
#include "platform/testing/tray.h"
#include "tests/launcher/launcher_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/http_server.h"
#include "tests/support/patch_files.h"
#include "tests/support/test_dirs.h"

namespace {

using launchertest::Eventually;
using launchertest::LauncherProcess;
using platform::testing::TrayIconEvent;
using testsupport::RunProgram;

std::string SendMessageTool() { return testsupport::BinDir() + "/send-message"; }

std::vector<TrayIconEvent> EventsOf(HWND window, const wchar_t* command) {
  std::vector<TrayIconEvent> events;
  for (const TrayIconEvent& event : platform::testing::TrayIconEvents()) {
    if (event.icon.window == window && event.command == command) events.push_back(event);
  }
  return events;
}

class LauncherTrayTest : public testing::Test {
 protected:
  void SetUp() override {
    // The launcher's own checks ask this server only.
    server_ = std::make_unique<testsupport::HttpServer>(0);
    testsupport::WriteFileBytes("save/setting.json", "{\"GateURLs\": [\"" + server_->BaseUrl() + "/gate/\"]}");
    launcher_ = std::make_unique<LauncherProcess>();
    window_ = launchertest::WaitForLauncherWindow();
  }

  std::unique_ptr<testsupport::HttpServer> server_;
  std::unique_ptr<LauncherProcess> launcher_;
  HWND window_ = nullptr;
};

TEST_F(LauncherTrayTest, AnotherProcesssBalloonIsShownOnTheIconWithItsFlashAndSound) {
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(Eventually([&] { return !EventsOf(window_, L"add").empty(); })) << "the icon is there from the start";

  // The send returns once the launcher has handled the request.
  const std::string sound = "C:\\Games\\Corvanth\\ready.wav";
  EXPECT_EQ(RunProgram({SendMessageTool(), "--balloon", "Corvanth", "ดาวน์โหลดเสร็จแล้ว", sound}).exitStatus, 0);
  EXPECT_EQ(RunProgram({SendMessageTool(), "--balloon", "كورفانث", "اكتمل التنزيل المسبق"}).exitStatus, 0);

  const std::vector<TrayIconEvent> balloons = EventsOf(window_, L"modify");
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[0].balloonTitle, L"Corvanth");
  EXPECT_EQ(balloons[0].balloonText, L"ดาวน์โหลดเสร็จแล้ว");
  EXPECT_EQ(balloons[1].balloonTitle, L"كورفانث");
  EXPECT_EQ(balloons[1].balloonText, L"اكتمل التنزيل المسبق");
  for (const TrayIconEvent& balloon : balloons) {
    EXPECT_TRUE(balloon.infoFlags & NIIF_RESPECT_QUIET_TIME);
    EXPECT_EQ(balloon.icon.callbackMessage, LauncherMessage::TrayNotify) << "the icon keeps its registration";
  }
  const platform::testing::WindowFlash flash = {window_, FLASHW_TRAY | FLASHW_TIMERNOFG, 5, 0};
  EXPECT_EQ(platform::testing::WindowFlashes(), (std::vector<platform::testing::WindowFlash>{flash, flash}));
  const auto sounds = platform::testing::SoundsPlayed();
  ASSERT_EQ(sounds.size(), 1u) << "only the first asked for a sound";
  EXPECT_EQ(sounds[0].sound, L"C:\\Games\\Corvanth\\ready.wav");
  EXPECT_TRUE(sounds[0].flags & SND_ASYNC);

  PostMessageW(window_, LauncherMessage::ExitLauncher, 0, 0);
  EXPECT_EQ(launcher_->Wait(), 0);
  EXPECT_EQ(EventsOf(window_, L"delete").size(), 1u) << "the icon goes with the exit";
}

// Without a launcher the request has nowhere to go, and the tool says so.
TEST(LauncherTrayTool, ABalloonWithoutALauncherFails) {
  EXPECT_EQ(RunProgram({SendMessageTool(), "--balloon", "Corvanth", "text"}).exitStatus, 1);
  EXPECT_EQ(RunProgram({SendMessageTool(), "--balloon", "only a title"}).exitStatus, 2);
  EXPECT_TRUE(platform::testing::TrayIconEvents().empty());
}

}  // namespace
