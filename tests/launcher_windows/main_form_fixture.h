// The main window as the program makes it: the theme's layout from the carried archive, on the
// launcher's UI thread, with the model's box requests recorded instead of shown. Notices arrive
// as other threads send them; the clock is manual, so fades end when a test lets them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/core/launcher_data.h"
#include "launcher/core/launcher_fonts.h"
#include "launcher/core/launcher_message.h"
#include "launcher/patch/cancel_requested.h"
#include "launcher/update/state.h"
#include "launcher/windows/main_form.h"
#include "launcher/windows/ui_hooks.h"
#include "platform/testing/clock.h"
#include "platform/testing/monitors.h"
#include "platform/testing/user_input.h"
#include "tests/launcher_windows/ui_thread.h"
#include "tests/support/registered_thread.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/controls/progress.h"
#include "ui/controls/tab_box.h"
#include "ui/core/language_table.h"
#include "ui/core/timer_service.h"

namespace windowstest {

namespace fs = std::filesystem;

inline constexpr RECT kWorkArea = {0, 0, 1920, 1040};

class MainFormTest : public testing::Test {
 protected:
  MainFormTest() : model_(ownModel_) {}
  // The window made on another model: the process's own, which the engine's states use.
  explicit MainFormTest(LauncherData& model) : model_(model) {}

  void SetUp() override {
    CancelRequested = false;
    InstallUiHooks(model_, modelHooks_, launcherHooks_);
    modelHooks_.showMessageBox = [this](const MessageBoxRequest& request) { messageBoxes_.push_back(request); };
    modelHooks_.showOptionsBox = [this](const OptionsBoxRequest& request) { optionsBoxes_.push_back(request); };
    modelHooks_.downloadsPaused = [this] { return paused_.load(); };
    modelHooks_.pauseDownloads = [this] {
      pauseRequests_++;
      // The worker holds here while a test looks at the window before the pause is confirmed.
      WaitForSingleObject(pauseRelease_, INFINITE);
      paused_ = true;
    };
    modelHooks_.resumeDownloads = [this] {
      paused_ = false;
      model_.NotifyMainWindow(LauncherMessage::PauseChanged, 0, 0);
    };
    modelHooks_.makePrepareState = [this](int32_t stage) -> std::unique_ptr<State> {
      checksStarted_.push_back(stage);
      return nullptr;
    };
    model_.SetHooks(modelHooks_);
    model_.ChangeSettings([](EnvConfig& settings) {
      settings.gamePath = L"game";
      settings.closeToHide = false;
    });
    model_.stateMachineStarted = true;
    fs::create_directories("save");
    Open(L"en");
  }
  void TearDown() override {
    const auto shutdown = [this] {
      if (IsWindow(window_)) DestroyWindow(window_);
      launcherHooks_.shutdownUi();
      ui::LanguageTable::Instance().Clear();
      ui::LanguageTable::Instance().SetLanguage(L"");
    };
    // Once the UI loop has ended nothing else uses the framework.
    if (exited_) {
      shutdown();
    } else {
      ui_.RunAndWait(shutdown);
    }
    MainForm::showTrayBalloon = nullptr;
    CancelRequested = false;
  }

  void Open(const wchar_t* language) {
    ui_.RunAndWait([this, language] {
      model_.OpenResourceZip();
      InstallLauncherFonts();  // as launcher.exe does before the framework starts
      launcherHooks_.initializeUi(L"resources\\", L"themes\\default", language);
      form_ = MainForm::Create(model_);
      ASSERT_NE(form_, nullptr);
      form_->Show();
      window_ = form_->handle();
    });
    Settle();
  }

  // Lets the timers (fades, the close's delay) run for a while on the manual clock, and the UI
  // thread handle what they posted.
  void Settle(int frames = 40) {
    ui_.RunFrames(clock_, frames);
  }

  void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { SendMessageW(window_, message, wParam, lParam); }

  // The update machine's published state, then the notice every state change sends.
  void Enter(int32_t id, int32_t stage) {
    model_.PublishCurrentState(id, stage);
    Send(LauncherMessage::RefreshTexts);
  }

  // The control of that name, on the UI thread: the game area's own first (the pre-download
  // area's pages use some of the same names), else the window's.
  ui::Control* ByName(const wchar_t* name) {
    std::wstring wanted = name;
    if (auto* tabs = dynamic_cast<ui::TabBox*>(form_->ControlByName(L"tab_assets"))) {
      if (ui::Control* found = tabs->FindMatching(&ui::ExactNameVisitor, &wanted, 0)) return found;
    }
    return form_->ControlByName(name);
  }
  template <class T>
  T* Named(const wchar_t* name) {
    T* found = nullptr;
    ui_.RunAndWait([&] { found = dynamic_cast<T*>(ByName(name)); });
    return found;
  }
  // A label's text id and shown text, its enabled state; the game area's page.
  std::wstring TextId(const wchar_t* name) {
    std::wstring id;
    ui_.RunAndWait([&] {
      if (auto* label = dynamic_cast<ui::Label*>(ByName(name))) id = label->GetTextId();
    });
    return id;
  }
  std::wstring Text(const wchar_t* name) {
    std::wstring text;
    ui_.RunAndWait([&] {
      if (auto* label = dynamic_cast<ui::Label*>(ByName(name))) text = label->GetText();
    });
    // Figures are set as left-to-right runs between invisible marks; the words are compared.
    std::erase_if(text, [](wchar_t c) { return c == L'\u2066' || c == L'\u2069'; });
    return text;
  }
  bool Enabled(const wchar_t* name) {
    bool enabled = false;
    ui_.RunAndWait([&] { enabled = ByName(name) && ByName(name)->IsEnabled(); });
    return enabled;
  }
  int32_t AssetPage() {
    int32_t page = -1;
    ui_.RunAndWait([&] {
      if (auto* tabs = dynamic_cast<ui::TabBox*>(form_->ControlByName(L"tab_assets"))) page = tabs->GetSelectedIndex();
    });
    return page;
  }
  // The download page's bar; on the UI thread.
  ui::Progress* DownloadBarControl() {
    auto* tabs = dynamic_cast<ui::TabBox*>(form_->ControlByName(L"tab_assets"));
    ui::Control* page = tabs ? tabs->GetItemAt(MainForm::kAssetDownload) : nullptr;
    std::wstring name = L"progress";
    return page ? dynamic_cast<ui::Progress*>(page->FindMatching(&ui::ExactNameVisitor, &name, 0)) : nullptr;
  }
  double DownloadBar() {
    double value = -1;
    ui_.RunAndWait([&] {
      if (ui::Progress* bar = DownloadBarControl()) value = bar->GetValue();
    });
    return value;
  }
  // The bar's width as laid out, and the width of the text row above it.
  std::pair<LONG, LONG> DownloadBarAndRowWidths() {
    std::pair<LONG, LONG> widths{-1, -1};
    ui_.RunAndWait([&] {
      ui::Progress* bar = DownloadBarControl();
      ui::Control* row = ByName(L"text_download_info");
      if (!bar || !row || !row->GetParent()) return;
      const RECT barRect = bar->GetPosition();
      const RECT rowRect = row->GetParent()->GetPosition();
      widths = {barRect.right - barRect.left, rowRect.right - rowRect.left};
    });
    return widths;
  }
  // The simulated user clicks the middle of a control.
  void ClickOn(const wchar_t* name) {
    ui_.RunAndWait([&] {
      ui::Control* control = ByName(name);
      ASSERT_NE(control, nullptr) << name;
      const RECT r = control->GetPosition();
      platform::testing::Click(platform::testing::ScreenPoint(window_, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
      // Input waits behind posted messages: taken here, as the loop would take it later.
      platform::testing::PumpMessages();
    });
  }
  // The last box request answered, on the UI thread as the box would.
  void AnswerMessageBox(int result) {
    ASSERT_FALSE(messageBoxes_.empty());
    ui_.RunAndWait([&] { messageBoxes_.back().callback(result); });
  }
  void AnswerOptionsBox(int index) {
    ASSERT_FALSE(optionsBoxes_.empty());
    ui_.RunAndWait([&] { optionsBoxes_.back().callback(index); });
  }
  void CloseByTheUser() {
    Send(WM_SYSCOMMAND, SC_CLOSE, 0);
    ui_.RunAndWait();
  }
  // Whether the window closes and the UI loop ends once its fade-out is over. The clock moves
  // past the fade and on in frames until the loop ends (the exit's messages and timers may come
  // in either order); the loop may end at any moment, so no step waits on it.
  bool Exited() {
    for (int step = 0; step < 40 && !ui_.LoopEndedNow(); ++step) {
      clock_.Advance(std::chrono::milliseconds(step == 0 ? 400 : 16));
      ui_.RunUnlessEnded([] { ui::TimerService::Instance().Poll(); });
    }
    // A loop that has just quit may still be on its way out.
    exited_ = ui_.LoopEnded();
    return exited_ && !IsWindow(window_);
  }

  platform::testing::ScopedMonitors monitors_{{{RECT{0, 0, 1920, 1080}, kWorkArea, 96}}};
  platform::testing::ManualClock clock_;
  LauncherData ownModel_;
  LauncherData& model_;
  ModelHooks modelHooks_;
  LauncherHooks launcherHooks_;
  windowstest::UiThread ui_;
  testsupport::RegisteredThread worker_{kMiscThreadId, zbase::MessageLoop::kDefault};
  MainForm* form_ = nullptr;
  HWND window_ = nullptr;
  bool exited_ = false;
  // Written on the UI thread or the worker, read once they have settled.
  std::vector<MessageBoxRequest> messageBoxes_;
  std::vector<OptionsBoxRequest> optionsBoxes_;
  std::vector<int32_t> checksStarted_;
  std::atomic<bool> paused_{false};
  std::atomic<int> pauseRequests_{0};
  // Set: the worker pauses at once; reset by a test that looks at the window meanwhile.
  HANDLE pauseRelease_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
};

}  // namespace windowstest
