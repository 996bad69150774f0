// The main window's pre-download area as a test sees it: the page the engine's notices selected,
// the texts and look of its controls, clicks on them, and the answers a real game client
// (ZEPH.exe, run in the game folder) receives when it asks about the pre-download.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <json/json.h>

#include "base/json_file.h"
#include "launcher/update/pre_download_state.h"
#include "launcher/windows/tab_predlc.h"
#include "platform/kernel/paths.h"
#include "tests/launcher_windows/main_form_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_dirs.h"
#include "ui/core/ui_globals.h"

namespace windowstest {

inline constexpr int64_t kGiB = int64_t{1} << 30;

struct Reply {
  UINT message;
  uint64_t wParam;
  int64_t lParam;
  bool operator==(const Reply&) const = default;
};

inline void PrintTo(const Reply& reply, std::ostream* out) {
  *out << "{" << reply.message << ", " << reply.wParam << ", " << reply.lParam << "}";
}

class PreDlcAreaTest : public MainFormTest {
 protected:
  PreDlcAreaTest() = default;
  explicit PreDlcAreaTest(LauncherData& model) : MainFormTest(model) {}

  void SetUp() override {
    MainFormTest::SetUp();
    // The game client knows the launcher by its window's mark, and is found by its own.
    std::filesystem::create_directories(GameFolder());
    std::filesystem::copy_file(testsupport::BinDir() + "/ZEPH.exe", GameFolder() + "/ZEPH.exe");
  }

  static std::string GameFolder() { return testsupport::WorkDir() + "/game"; }

  // The engine's notice, as the worker sends it, with the machine's published step.
  void Select(int32_t page, int32_t phase) { Send(LauncherMessage::PreDownloadPage, static_cast<WPARAM>(page), phase); }
  void MachineIn(int32_t step) {
    model_.preDownloadExists = step != kPreDownloadIdle;
    model_.preDownloadStep = step;
  }

  int32_t Page() {
    int32_t page = -1;
    ui_.RunAndWait([&] {
      if (ui::TabBox* tabs = form_->PreDownloadArea().Tabs()) page = tabs->GetSelectedIndex();
    });
    return page;
  }
  // A control of the current pre-download page.
  template <class T>
  T* OnPage(const wchar_t* name) {
    T* found = nullptr;
    ui_.RunAndWait([&] {
      ui::Control* page = form_->PreDownloadArea().CurrentPage();
      std::wstring wanted = name;
      if (page) found = dynamic_cast<T*>(page->FindMatching(&ui::ExactNameVisitor, &wanted, 0));
    });
    return found;
  }
  std::wstring PageText(const wchar_t* name) {
    std::wstring text;
    auto* label = OnPage<ui::Label>(name);
    ui_.RunAndWait([&] {
      if (label) text = label->GetText().empty() ? label->GetTextId() : label->GetText();
    });
    std::erase_if(text, [](wchar_t c) { return c == L'\u2066' || c == L'\u2069'; });
    return text;
  }
  std::wstring ButtonLook() {
    std::wstring look;
    auto* button = OnPage<ui::Button>(L"btn_download_ctrl");
    ui_.RunAndWait([&] {
      ui::StateImageSet* images = button ? button->stateImages.Group(0) : nullptr;
      ui::ImageRef* image = images ? images->Find(ui::ControlState::Normal) : nullptr;
      if (image) look = image->spec.attributeString;
    });
    return look;
  }
  // The simulated user clicks the middle of a control of the current page.
  void ClickOnPage(const wchar_t* name) {
    auto* control = OnPage<ui::Control>(name);
    ASSERT_NE(control, nullptr) << name;
    ui_.RunAndWait([&] {
      // The page just shown is arranged by the paint.
      InvalidateRect(window_, nullptr, FALSE);
      SendMessageW(window_, WM_PAINT, 0, 0);
      const RECT r = control->GetPosition();
      platform::testing::Click(platform::testing::ScreenPoint(window_, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
      platform::testing::PumpMessages();
    });
    // What the click asked for on the UI thread.
    ui_.RunAndWait();
  }
  // The screen point in the middle of a named control of another window of the UI thread (a
  // dialog); (0, 0) when there is none.
  POINT CentreInWindow(HWND window, const wchar_t* name) {
    POINT point = {};
    ui_.RunAndWait([&] {
      for (ui::Window* live : ui::UiGlobals::liveWindows) {
        if (live->GetHWND() != window) continue;
        ui::Control* control = live->ControlByName(name);
        if (!control) continue;
        const RECT r = control->GetPosition();
        point = platform::testing::ScreenPoint(window, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      }
    });
    return point;
  }
  MainComponents::TabPreDlcDownload* DownloadPage() {
    MainComponents::TabPreDlcDownload* page = nullptr;
    ui_.RunAndWait([&] { page = dynamic_cast<MainComponents::TabPreDlcDownload*>(form_->PreDownloadArea().CurrentPage()); });
    return page;
  }
  std::wstring LanguageText(const wchar_t* key) { return ui::LanguageTable::Instance().Snapshot()->Text(key); }

  // Runs the real game client: it registers its window and asks the three pre-download
  // questions and a ping; the replies it received, in order.
  std::vector<Reply> AskAsTheGame() {
    const std::string record = testsupport::TestDir() + "/zeph-" + std::to_string(++games_) + ".json";
    setenv("ZEPH_RECORD_FILE", record.c_str(), 1);
    std::wstring commandLine = L"\"" + platform::WindowsPathFromHost(GameFolder() + "/ZEPH.exe") + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    unsetenv("ZEPH_RECORD_FILE");
    EXPECT_TRUE(started);
    if (!started) return {};
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Json::Value root;
    std::string error;
    EXPECT_TRUE(ParseJson(testsupport::FileBytes(record), root, error)) << error;
    std::vector<Reply> replies;
    for (const Json::Value& answer : root["answers"]) {
      if (answer["message"].asUInt() == LauncherMessage::GamePing) continue;
      replies.push_back({answer["message"].asUInt(), answer["wParam"].asUInt64(), answer["lParam"].asInt64()});
    }
    return replies;
  }
  static std::vector<Reply> Told(int64_t code, uint64_t total, int64_t done, uint64_t seconds, int64_t speed) {
    return {{LauncherMessage::PreDownloadCode, 0, code},
            {LauncherMessage::PreDownloadSize, total, done},
            {LauncherMessage::PreDownloadSpeed, seconds, speed}};
  }

  int games_ = 0;
};

}  // namespace windowstest
